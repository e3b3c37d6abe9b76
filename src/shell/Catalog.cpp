/*
 * Keeps the catalogue as shops, brands and items, and reads and writes them as JSON, with
 * unreadable entries kept for the next save. Picture texts can be cut from a file before parsing
 * and replaced by numbered marks; items then take their texts from the cut pieces, and writing
 * puts stored texts back at the marks. A picture makes its missing text forms on demand, under a
 * lock. The dictionary owns the shops and indexes items by GUID, so a change made inside a shop
 * needs a reindex. Size estimates and the dialogs' text rules build on these types.
 */
#include "shell/Catalog.h"

#include "document/Backdrop.h"
#include "document/FileReplace.h"
#include "platform/Guid.h"
#include "platform/Json.h"
#include "platform/NumberText.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace skivora {

namespace {

constexpr const char* kEntryName = "image.bmp";

// A required value as text: a string, or a number's text. Nullopt when the key is missing.
std::optional<std::string> requiredText(JsonNode jo, std::string_view key)
{
  const JsonNode v = jo.find(key);
  if (!v) return std::nullopt;
  if (v.isString()) return std::string(v.string());
  if (v.isNumber()) return v.text();
  // A value of another kind, such as null or a list, counts as present but empty; just a missing
  // key makes the entry unreadable.
  return std::string();
}

// A stored single: a number or a number text with '.'; nullopt for anything else.
std::optional<float> storedFloat(JsonNode v)
{
  std::optional<double> d;
  if (v.isNumber())
    d = v.number();
  else if (v.isString())
    d = parseNumber(v.string());
  // The limit keeps the value well inside the range of a float, where the conversion below is
  // defined.
  if (!d || !std::isfinite(*d) || std::fabs(*d) > 1e15) return std::nullopt;
  return float(*d);
}

// Name, GUID, URL and memo of a brand or shop; false when one is missing or the GUID is no GUID.
template <typename T> bool loadHeader(T& target, JsonNode jo)
{
  const auto name = requiredText(jo, "Name");
  const auto guid = requiredText(jo, "GUID");
  const auto url = requiredText(jo, "URL");
  const auto memo = requiredText(jo, "Memo");
  if (!name || !guid || !url || !memo) return false;
  // The target is written after all checks, so a refused header leaves it unchanged.
  std::string normal = NormalizeGuid(*guid);
  if (normal.empty()) return false;
  target.FName = *name;
  target.FGUID = std::move(normal);
  target.FURL = *url;
  target.FMemo = *memo;
  return true;
}

// The entries of a list, as stored, with those that could not be read back at their places.
// The fields a brand and a shop share, for their copies.
template <typename T> void copyHeader(const T& source, T& copy)
{
  copy.FName = source.FName;
  copy.FGUID = source.FGUID;
  copy.FURL = source.FURL;
  copy.FMemo = source.FMemo;
}

template <typename List> JsonValue arrayWithUnread(List& list, const std::vector<KeptEntry>& unread)
{
  return withKeptEntries(list.size(), unread, [&list](size_t i) { return list[i]->ToJson(); });
}

// Reads each element of a stored array into a new entry of the list; an element that does not read
// is kept aside as it came.
template <typename List>
void readArray(JsonNode array, List& list, std::vector<KeptEntry>& unread, PictureBudget& budget,
               const StoredPictureTexts* stored)
{
  if (!array.isArray()) return;
  for (const JsonNode element : array.elements()) {
    auto entry = std::make_unique<typename List::value_type::element_type>();
    if (entry->loadJson(element, budget, stored)) {
      list.push_back(std::move(entry));
    } else {
      JsonValue value = toJsonValue(element);
      // The parsed element may hold marks in place of picture texts. They are resolved now,
      // because a mark means nothing without the table of this load.
      RestoreStoredPictures(value, stored);
      // The position is the number of entries read so far: when A and C are read and B between
      // them is not, B is kept at 1.
      unread.push_back({list.size(), std::move(value)});
    }
  }
}

// The end of the string whose opening quote is at open; npos when it does not end.
size_t stringEnd(std::string_view text, size_t open)
{
  for (size_t at = open + 1;;) {
    const size_t quote = text.find('"', at);
    if (quote == std::string_view::npos) return quote;
    // A quote belongs to the string when an odd number of backslashes stands before it: one
    // backslash escapes the quote, two are an escaped backslash and the string ends. The count
    // cannot run past the opening quote, which is no backslash itself.
    size_t slashes = 0;
    while (text[quote - 1 - slashes] == '\\') ++slashes;
    if (slashes % 2 == 0) return quote;
    at = quote + 1;
  }
}

size_t afterBlanks(std::string_view text, size_t at)
{
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r')) ++at;
  return at;
}

template <typename List, typename T> int indexIn(const List& list, const T* entry)
{
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == entry) return int(i);
  return -1;
}

// Moves the entry out and closes the gap, so ownership passes to the caller and the entry keeps
// its address. An entry that is not in the list gives a null pointer.
template <typename List, typename T> auto takeFrom(List& list, const T* entry)
{
  typename List::value_type out;
  const int i = indexIn(list, entry);
  if (i >= 0) {
    out = std::move(list[size_t(i)]);
    list.erase(list.begin() + i);
  }
  return out;
}

} // namespace

// A picture starts with the forms at hand: decoded bytes, zipped text, or that text as escaped in
// JSON. Empty bytes beside a text mean a picture that could not be decoded but is still to be
// written back.
CatalogPicture::CatalogPicture(std::string bytes, uint32_t width, uint32_t height, std::string zipbmp,
                               std::string stored)
    : m_bytes(std::move(bytes)), m_width(width), m_height(height), m_zipbmp(std::move(zipbmp)),
      m_stored(std::move(stored))
{
}

// The caller must hold m_encoding. A text that came from a file is unescaped first; the bytes are
// encoded when that gives nothing, so an unchanged picture is written as it was read.
const std::string& CatalogPicture::zipTextLocked() const
{
  if (m_zipbmp.empty() && !m_stored.empty()) m_zipbmp = UnescapedStoredText(m_stored);
  if (m_zipbmp.empty() && !m_bytes.empty()) m_zipbmp = EncodeZippedPicture(m_bytes, kEntryName);
  return m_zipbmp;
}

const std::string& CatalogPicture::zipText() const
{
  const std::lock_guard<std::mutex> once(m_encoding);
  return zipTextLocked();
}

const std::string& CatalogPicture::storedText() const
{
  const std::lock_guard<std::mutex> once(m_encoding);
  // Writing the text as JSON adds the escapes and a pair of quotes. The quotes are cut off,
  // because the result is spliced between quotes that already stand in the file. Once filled, a
  // text is not changed again, so the returned reference can be read after the lock is released.
  if (m_stored.empty() && !zipTextLocked().empty()) {
    const std::string quoted = writeJsonText(JsonValue(m_zipbmp));
    m_stored = quoted.substr(1, quoted.size() - 2);
  }
  return m_stored;
}

const std::string& CatalogPicture::storedTextDigest() const
{
  // storedText takes the same mutex, so it has to return before the lock below; one thread cannot
  // lock a std::mutex twice.
  const std::string& stored = storedText();
  const std::lock_guard<std::mutex> once(m_encoding);
  if (m_digest.empty()) m_digest = TextDigest(stored);
  return m_digest;
}

// Serves for comparing texts within one run: std::hash need not give the same value in another, so
// a digest does not belong in a file. The length in front tells texts of different sizes apart
// even when their hashes agree.
std::string TextDigest(std::string_view text)
{
  return std::to_string(text.size()) + ":" + std::to_string(std::hash<std::string_view>{}(text));
}

uint64_t CatalogPicture::storedTextBound() const
{
  std::unique_lock<std::mutex> once(m_encoding, std::try_to_lock);
  // Being made on another thread: what the bytes can take, rather than wait for it.
  if (!once.owns_lock() && !m_bytes.empty()) return PictureTextBound(m_bytes.size());
  // Without bytes there is nothing to estimate from, so this case does wait for the other thread.
  if (!once.owns_lock()) once.lock();
  if (!m_stored.empty()) return m_stored.size();
  // A character that may be written as an escape pair counts twice: a, b, a slash, a carriage
  // return and a line feed are 5 characters and give 8.
  if (!m_zipbmp.empty())
    return m_zipbmp.size() + uint64_t(std::count_if(m_zipbmp.begin(), m_zipbmp.end(), [](char c) {
             return c == '\r' || c == '\n' || c == '/' || c == '"' || c == '\\';
           }));
  return PictureTextBound(m_bytes.size());
}

uint64_t PictureTextBound(uint64_t pictureBytes)
{
  if (pictureBytes == 0) return 0;
  // Deflate's own bound, and the archive's headers and directory of one short entry name.
  const uint64_t zip = pictureBytes + (pictureBytes >> 12) + (pictureBytes >> 14) + (pictureBytes >> 25) + 13 + 256;
  const uint64_t base64 = (zip + 2) / 3 * 4;
  // Room is added for characters that escaping lengthens, and 4 for the escaped line break of each
  // 76-character line. For 3000 bytes, zip is 3269 and base64 4360, so the result is 4360 + 136 +
  // 232 = 4728.
  return base64 + base64 / 32 + (base64 / 76 + 1) * 4;
}

namespace {

// Cuts the picture texts of text into out (views into text); out.text stays empty when there
// are none.
void cutPictures(std::string_view text, StoredPictureTexts& out)
{
  static constexpr std::string_view kKey = "\"zipbmp\"";
  std::string cut;
  size_t copied = 0;
  for (size_t at = 0;;) {
    // Outside strings every quotation mark opens one.
    const size_t open = text.find('"', at);
    if (open == std::string_view::npos) break;
    const size_t close = stringEnd(text, open);
    // An unfinished string ends the search; the rest of the text is left for the parser to judge.
    if (close == std::string_view::npos) break;
    at = close + 1;
    if (text.substr(open, close + 1 - open) != kKey) continue;
    size_t value = afterBlanks(text, at);
    // A string value that happens to read zipbmp has no colon after it and is passed over.
    if (value >= text.size() || text[value] != ':') continue;
    value = afterBlanks(text, value + 1);
    if (value >= text.size() || text[value] != '"') continue;
    const size_t valueEnd = stringEnd(text, value);
    if (valueEnd == std::string_view::npos) break;
    at = valueEnd + 1;
    // Only a text the parser would keep byte for byte is cut (a picture's text is printable
    // ASCII); any other is left to the parser, which refuses controls and mends broken UTF-8.
    const auto printable = [](char c) { return c >= 0x20 && c < 0x7F; };
    if (!std::all_of(text.begin() + std::ptrdiff_t(value) + 1, text.begin() + std::ptrdiff_t(valueEnd), printable))
      continue;
    cut.append(text.substr(copied, value + 1 - copied));
    // The mark is written as a JSON escape, since the parser refuses a raw control character. An
    // escape takes exactly four hex digits, so the index after it stays separate: the first
    // picture gets 0, the third 2.
    cut += "\\u0001" + std::to_string(out.pictures.size());
    out.pictures.push_back(text.substr(value + 1, valueEnd - value - 1));
    // Copying resumes at the closing quote, so the mark stays a complete string.
    copied = valueEnd;
  }
  if (out.pictures.empty()) return;
  cut.append(text.substr(copied));
  out.text = std::move(cut);
}

} // namespace

StoredPictureTexts CutStoredPictures(std::string text)
{
  StoredPictureTexts out;
  // The views point into this string, so it lives on the heap and travels with the result. Moving
  // a short std::string directly could move its characters and leave the views dangling.
  auto source = std::make_shared<std::string>(std::move(text));
  cutPictures(*source, out);
  if (out.pictures.empty())
    out.text = std::move(*source);
  else
    out.source = std::move(source);
  return out;
}

// Takes no hold of the text: the caller must keep it alive and unchanged for as long as the views
// are used.
StoredPictureTexts CutStoredPictureViews(std::string_view text)
{
  StoredPictureTexts out;
  cutPictures(text, out);
  if (out.pictures.empty()) out.text = std::string(text);
  return out;
}

const std::string_view* StoredPictureOf(std::string_view value, const StoredPictureTexts* stored)
{
  if (!stored || value.size() < 2 || value.substr(0, kOwnPictureMark.size()) != kOwnPictureMark) return nullptr;
  size_t index = 0;
  for (const char c : value.substr(kOwnPictureMark.size())) {
    // Giving up once the index is past the count keeps a long row of digits from overflowing: with
    // 3 pictures, 4567 is refused at its second digit.
    if (c < '0' || c > '9' || index > stored->pictures.size()) return nullptr;
    index = index * 10 + size_t(c - '0');
  }
  return index < stored->pictures.size() ? &stored->pictures[index] : nullptr;
}

std::string UnescapedStoredText(std::string_view stored)
{
  std::string out;
  out.reserve(stored.size());
  for (size_t at = 0;;) {
    const size_t slash = stored.find('\\', at);
    out.append(stored.substr(at, slash == std::string_view::npos ? std::string_view::npos : slash - at));
    if (slash == std::string_view::npos) return out;
    // A written picture text breaks its lines every 76 characters: "\r\n" is met in every line.
    static constexpr std::string_view kEscaped = "/\\\"nrtbf";
    // The two strings pair up by position: n stands at index 3 above, the line feed at index 3
    // here.
    static constexpr std::string_view kMeant = "/\\\"\n\r\t\b\f";
    // A backslash at the very end reads as zero and goes to the parser, whose refusal makes the
    // result empty.
    const char next = slash + 1 < stored.size() ? stored[slash + 1] : '\0';
    const size_t known = next == '\0' ? std::string_view::npos : kEscaped.find(next);
    if (known == std::string_view::npos) {
      // Any other escape (\u): the parser's own reading.
      try {
        // The parser reads the whole text from its start, so what has been collected in out is
        // dropped.
        return std::string(JsonDocument::parse("\"" + std::string(stored) + "\"").root().string());
      } catch (const JsonError&) {
        return {};
      }
    }
    out += kMeant[known];
    at = slash + 2;
  }
}

std::string WithStoredPictures(std::string text, const StoredPictureTexts* stored, const std::string* own)
{
  // Matches compact JSON, with no blanks around the colon.
  static constexpr std::string_view kMarked = "\"zipbmp\":\"\\u0001";
  size_t at = text.find(kMarked);
  if (at == std::string::npos) return text;
  std::string out;
  size_t copied = 0;
  for (; at != std::string::npos; at = text.find(kMarked, at)) {
    // The escape is the last 6 characters of kMarked, so value stands on its backslash and the
    // opening quote before it is copied along.
    const size_t value = at + kMarked.size() - 6; // at the escape
    const size_t end = text.find('"', value);
    if (end == std::string::npos) break;
    const std::string digits = text.substr(value + 6, end - value - 6);
    const std::string_view* fromFile = StoredPictureOf(std::string(kOwnPictureMark) + digits, stored);
    // Digits name a picture cut from a file; a mark without digits stands for the picture handed
    // in as own.
    const std::string* mine = digits.empty() ? own : nullptr;
    // The search goes on in the original text, so the texts put in are not searched for marks
    // themselves.
    at = end;
    // A mark that matches no picture stays in the text as it is.
    if (!fromFile && !mine) continue;
    // The stored form is already escaped, so it goes between the quotes without another pass
    // through the JSON writer.
    out.append(text, copied, value - copied);
    if (mine)
      out += *mine;
    else
      out += *fromFile;
    copied = end;
  }
  out.append(text, copied);
  return out;
}

void RestoreStoredPictures(JsonValue& value, const StoredPictureTexts* stored)
{
  if (!stored || stored->pictures.empty()) return;
  if (value.is_array()) {
    for (JsonValue& element : value) RestoreStoredPictures(element, stored);
  } else if (value.is_object()) {
    for (auto& [key, member] : value.items()) {
      // Here the text is unescaped, unlike in WithStoredPictures: the value is still to be written
      // as JSON, and an escaped text would then be escaped twice.
      if (key == "zipbmp" && member.is_string()) {
        if (const std::string_view* text = StoredPictureOf(member.get_ref<const std::string&>(), stored))
          member = UnescapedStoredText(*text);
      } else {
        RestoreStoredPictures(member, stored);
      }
    }
  }
}

namespace {
// The getters return references, so the empty text for an item without a picture needs storage
// that outlives the call.
const std::string kNoText;
}

TSK_Catalog::TSK_Catalog() : FGUID(NewGuidString()) {}

TSK_Catalog::TSK_Catalog(std::string guid) : FGUID(std::move(guid)) {}

bool TSK_Catalog::setPicture(std::string png)
{
  // Bytes without an acceptable header also take away the picture the item had before.
  const auto header = CheckedPictureHeader(png);
  if (!header) {
    clearPicture();
    return false;
  }
  m_picture = std::make_shared<const CatalogPicture>(std::move(png), header->width, header->height, std::string());
  ++m_revision;
  m_pictureComing = false;
  return true;
}

void TSK_Catalog::clearPicture()
{
  // Releases this item's share alone. A copied item points to the same picture, which lives until
  // its last holder lets go.
  m_picture.reset();
  ++m_revision;
}

const std::string& TSK_Catalog::pictureBytes() const
{
  return m_picture ? m_picture->bytes() : kNoText;
}

const std::string& TSK_Catalog::storedPictureText() const
{
  return m_picture ? m_picture->storedText() : kNoText;
}

const std::string& TSK_Catalog::zippedBitmapText() const
{
  return m_picture ? m_picture->zipText() : kNoText;
}

// Encodes the bytes anew on each call, unlike zippedBitmapText, which returns the text kept with
// the picture.
std::string TSK_Catalog::convertBitmapToBase64Zip() const
{
  if (!hasPicture()) return {};
  return EncodeZippedPicture(m_picture->bytes(), kEntryName);
}

bool TSK_Catalog::decodeZippedBitmap(std::string_view text, PictureBudget& budget)
{
  // The old picture goes first, so a text that does not decode leaves the item without one.
  // loadJson differs: it keeps such a text for the next save.
  clearPicture();
  std::optional<std::string> png = DecodeZippedPicture(text, budget);
  return png && setPicture(std::move(*png));
}

bool TSK_Catalog::decodeZippedBitmap(std::string_view text)
{
  PictureBudget own;
  return decodeZippedBitmap(text, own);
}

namespace {

// An item's fields in their stored order, with its picture text where it has one.
JsonValue itemJson(const TSK_Catalog& item, const std::string& zipbmp)
{
  JsonValue jo = JsonValue::object();
  jo["Name"] = item.FName;
  jo["GUID"] = item.FGUID;
  jo["Category"] = item.FCategory;
  jo["UnitPrice"] = formatNumber(item.FUnitPrice);
  jo["UnitStr"] = item.FUnitStr;
  jo["URL"] = item.FURL;
  jo["Memo"] = item.FMemo;
  // Without a text the key is left out, not written empty.
  if (!zipbmp.empty()) jo["zipbmp"] = zipbmp;
  jo["dpi"] = formatNumber(item.FImageDPI);
  return jo;
}

} // namespace

uint64_t TSK_Catalog::fileBytesBound() const
{
  // The item's own keys as written, with the quotes and key of its picture, and a separator.
  constexpr uint64_t kPictureKey = 16;
  // The fields are written without the picture and its bound is added, so an estimate does not
  // have to encode anything. The key, colon, quotes and comma of a picture take 12 of the 16
  // bytes.
  return writeJsonText(itemJson(*this, {})).size() + 1 + (m_picture ? kPictureKey + m_picture->storedTextBound() : 0);
}

// Keeps the JSON small by putting the mark where the picture text belongs; WithStoredPictures can
// then splice the stored text into the written result.
JsonValue TSK_Catalog::ToJsonMarked(std::string_view mark)
{
  return itemJson(*this, m_picture ? std::string(mark) : std::string());
}

JsonValue TSK_Catalog::ToJson()
{
  return itemJson(*this, zippedBitmapText());
}

bool TSK_Catalog::loadJson(JsonNode jo)
{
  PictureBudget own;
  return loadJson(jo, own);
}

namespace {

constexpr size_t kItemKeyCount = 7;
// The readers use fixed positions in this list, so its order must not change alone: 1 is the GUID,
// and 3, the price, is required here but read again as a number.
constexpr const char* kItemKeys[kItemKeyCount] = {"Name", "GUID", "Category", "UnitPrice", "UnitStr", "URL", "Memo"};

// The required texts of an item, in kItemKeys order; false when one is missing.
bool requiredItemTexts(JsonNode jo, std::optional<std::string> (&values)[kItemKeyCount])
{
  if (!jo.isObject()) return false;
  for (size_t i = 0; i < kItemKeyCount; ++i) {
    values[i] = requiredText(jo, kItemKeys[i]);
    if (!values[i]) return false;
  }
  return true;
}

} // namespace

// Makes the same checks as loadJson, so an item that would be refused there gives an empty GUID
// here, without decoding its picture.
std::string StoredItemGuid(JsonNode jo)
{
  std::optional<std::string> values[kItemKeyCount];
  return requiredItemTexts(jo, values) ? NormalizeGuid(*values[1]) : std::string();
}

std::string StoredBrandGuid(JsonNode jo)
{
  // loadHeader needs just these four field names, so the GUID can be read without building a
  // brand.
  struct {
    std::string FName, FGUID, FURL, FMemo;
  } header;
  return jo.isObject() && loadHeader(header, jo) ? header.FGUID : std::string();
}

bool TSK_Catalog::loadJson(JsonNode jo, PictureBudget& budget, const StoredPictureTexts* stored)
{
  std::optional<std::string> values[kItemKeyCount];
  if (!requiredItemTexts(jo, values)) return false;
  std::string guid = NormalizeGuid(*values[1]);
  // No field has been set so far, so a refused item stays as it was.
  if (guid.empty()) return false;
  FName = *values[0];
  FGUID = std::move(guid);
  FCategory = *values[2];
  FUnitPrice = storedFloat(jo.find("UnitPrice")).value_or(0.0f);
  FUnitStr = *values[4];
  FURL = *values[5];
  FMemo = *values[6];
  const float dpi = storedFloat(jo.find("dpi")).value_or(0.0f);
  // A dpi of zero is treated like a missing or unreadable one.
  FImageDPI = dpi == 0.0f ? kDefaultCatalogDpi : dpi;
  if (const JsonNode zip = jo.find("zipbmp"); zip.isString() && !zip.string().empty()) {
    // The text read is what a write copies back: never encoded again while the picture stays.
    const std::string_view* storedText = StoredPictureOf(zip.string(), stored);
    std::string text = storedText ? UnescapedStoredText(*storedText) : std::string(zip.string());
    std::optional<std::string> bytes = DecodeZippedPicture(text, budget);
    std::optional<PictureHeader> header;
    if (bytes) header = CheckedPictureHeader(*bytes);
    // Bytes without an acceptable header are dropped like a failed decoding. The picture object is
    // still made, with size 0 by 0 and its text, so that saving the item does not lose it.
    if (!header) bytes.reset();
    // One text form is passed and the other left empty to be made on demand. The cut text is
    // copied, since its view points into the file's text, which may be gone before the picture is.
    m_picture = std::make_shared<const CatalogPicture>(
        bytes ? std::move(*bytes) : std::string(), header ? header->width : 0, header ? header->height : 0,
        storedText ? std::string() : std::move(text), storedText ? std::string(*storedText) : std::string());
    ++m_revision;
  } else {
    clearPicture();
  }
  return true;
}

namespace {

template <typename T> JsonValue headerJson(const T& source)
{
  JsonValue jo = JsonValue::object();
  jo["Name"] = source.FName;
  jo["GUID"] = source.FGUID;
  jo["URL"] = source.FURL;
  jo["Memo"] = source.FMemo;
  return jo;
}

} // namespace

JsonValue CatalogHeaderJson(const TSK_CatalogGroup& brand)
{
  return headerJson(brand);
}

JsonValue CatalogHeaderJson(const TSK_CatalogShop& shop)
{
  JsonValue jo = headerJson(shop);
  jo["Version"] = shop.FVersion;
  return jo;
}

TSK_CatalogGroup::TSK_CatalogGroup() : FGUID(NewGuidString()) {}

JsonValue TSK_CatalogGroup::ToJson()
{
  JsonValue jo = CatalogHeaderJson(*this);
  jo["Items"] = arrayWithUnread(Items, UnreadItems);
  return jo;
}

bool TSK_CatalogGroup::loadJson(JsonNode jo, PictureBudget& budget, const StoredPictureTexts* stored)
{
  if (!jo.isObject() || !loadHeader(*this, jo)) return false;
  // Entries are appended, so a brand should be loaded into a new object. A missing list still
  // gives a readable brand, with no items.
  readArray(jo.find("Items"), Items, UnreadItems, budget, stored);
  return true;
}

std::unique_ptr<TSK_CatalogGroup> TSK_CatalogGroup::clone() const
{
  auto copy = std::make_unique<TSK_CatalogGroup>();
  // Replaces the fresh GUID from the constructor, so the copy has the same identity as its source.
  copyHeader(*this, *copy);
  copy->UnreadItems = UnreadItems;
  copy->Items.reserve(Items.size());
  // Copying an item shares its picture instead of duplicating the bytes.
  for (const auto& item : Items) copy->Items.push_back(std::make_unique<TSK_Catalog>(*item));
  return copy;
}

int TSK_CatalogGroup::indexOf(const TSK_Catalog* item) const
{
  return indexIn(Items, item);
}

std::unique_ptr<TSK_Catalog> TSK_CatalogGroup::take(const TSK_Catalog* item)
{
  return takeFrom(Items, item);
}

TSK_CatalogShop::TSK_CatalogShop() : FGUID(NewGuidString()) {}

JsonValue TSK_CatalogShop::ToJson()
{
  JsonValue jo = CatalogHeaderJson(*this);
  // A shop stores its brands under the same key that a brand uses for its items.
  jo["Items"] = arrayWithUnread(Brands, UnreadBrands);
  return jo;
}

bool TSK_CatalogShop::loadJson(JsonNode jo)
{
  PictureBudget own;
  return loadJson(jo, own);
}

bool TSK_CatalogShop::loadHeaderJson(JsonNode jo)
{
  if (!jo.isObject() || !loadHeader(*this, jo)) return false;
  if (const JsonNode v = jo.find("Version")) {
    // An integer outside 32 bits, or a value of another kind, leaves the version as it was,
    // whereas a text that is no number sets it to 0.
    if (v.isInteger() && v.integer() >= INT32_MIN && v.integer() <= INT32_MAX)
      FVersion = int32_t(v.integer());
    else if (v.isString())
      FVersion = parseInt32(v.string()).value_or(0);
  }
  return true;
}

bool TSK_CatalogShop::loadJson(JsonNode jo, PictureBudget& budget, const StoredPictureTexts* stored)
{
  if (!loadHeaderJson(jo)) return false;
  readArray(jo.find("Items"), Brands, UnreadBrands, budget, stored);
  return true;
}

std::string TSK_CatalogShop::getFileName() const
{
  return "catalog_shop_" + FGUID + ".json";
}

std::unique_ptr<TSK_CatalogShop> TSK_CatalogShop::clone() const
{
  auto copy = std::make_unique<TSK_CatalogShop>();
  copyHeader(*this, *copy);
  copy->FVersion = FVersion;
  // The file state comes along too, so the copy stands for the same file and the same unsaved
  // changes.
  copy->FIsModified = FIsModified;
  copy->FFileName = FFileName;
  copy->FFileBaseline = FFileBaseline;
  copy->UnreadBrands = UnreadBrands;
  copy->Brands.reserve(Brands.size());
  for (const auto& brand : Brands) copy->Brands.push_back(brand->clone());
  return copy;
}

int TSK_CatalogShop::unreadCount() const
{
  // An unreadable brand counts as one, whatever it holds.
  size_t count = UnreadBrands.size();
  for (const auto& brand : Brands) count += brand->UnreadItems.size();
  return int(count);
}

uint64_t TSK_CatalogShop::fileBytesBound() const
{
  // The file's frame (its mark, meta and the brackets around the shop) and each list's.
  constexpr uint64_t kFrame = 256, kList = 16;
  uint64_t bytes = kFrame + writeJsonText(CatalogHeaderJson(*this)).size();
  // Unreadable entries are written back on a save, so they count with their full text and a comma
  // each.
  for (const KeptEntry& kept : UnreadBrands) bytes += writeJsonText(kept.stored).size() + 1;
  for (const auto& brand : Brands) {
    bytes += writeJsonText(CatalogHeaderJson(*brand)).size() + kList;
    for (const KeptEntry& kept : brand->UnreadItems) bytes += writeJsonText(kept.stored).size() + 1;
    for (const auto& item : brand->Items) bytes += item->fileBytesBound();
  }
  return bytes;
}

bool ShopFileFits(const TSK_CatalogShop& shop, uint64_t limit)
{
  return shop.fileBytesBound() <= limit;
}

bool ShopFileFitsWithPicture(const TSK_CatalogShop& shop, const TSK_Catalog* item, uint64_t pictureBytes,
                             uint64_t limit)
{
  // A new item's texts are those of a dialog: far below this.
  constexpr uint64_t kNewItemKeys = 64 << 10;
  // The shop already includes the item's present picture, so its share is taken off when another
  // replaces it: 900 for the shop, 300 for the new picture and 200 for the old give 1000. The
  // subtraction is capped, because an unsigned value below zero would wrap to a huge one. A null
  // item means a new one, which adds its own keys.
  uint64_t bytes = shop.fileBytesBound() + PictureTextBound(pictureBytes);
  if (!item)
    bytes += kNewItemKeys;
  else if (const auto picture = item->picture())
    bytes -= std::min(bytes, picture->storedTextBound());
  return bytes <= limit;
}

int TSK_CatalogShop::indexOf(const TSK_CatalogGroup* brand) const
{
  return indexIn(Brands, brand);
}

std::unique_ptr<TSK_CatalogGroup> TSK_CatalogShop::take(const TSK_CatalogGroup* brand)
{
  return takeFrom(Brands, brand);
}

TSK_CatalogDict::TSK_CatalogDict() : m_largestFile(maxCatalogFileBytes()) {}

TSK_CatalogShop& TSK_CatalogDict::addShop(std::unique_ptr<TSK_CatalogShop> shop)
{
  // Taken before the pointer is moved away. It stays valid as the list grows, because the list
  // holds pointers and not the shops themselves.
  TSK_CatalogShop& added = *shop;
  FShops.push_back(std::move(shop));
  reindex();
  return added;
}

void TSK_CatalogDict::reindex()
{
  // The index holds plain pointers, so it must be rebuilt after items come or go, or it would miss
  // some and point to freed ones. When a GUID occurs twice the first item in shop order is kept,
  // so moving a shop can change which one is found.
  m_items.clear();
  for (const auto& shop : FShops)
    for (const auto& brand : shop->Brands)
      for (const auto& item : brand->Items) m_items.try_emplace(item->FGUID, item.get());
}

std::unique_ptr<TSK_CatalogShop> TSK_CatalogDict::deleteShop(const TSK_CatalogShop* shop)
{
  // A shop that is not in the dictionary gives null and notes nothing. Otherwise its file name is
  // put on both lists; the file itself is not touched here.
  auto out = takeFrom(FShops, shop);
  if (out) {
    // Each name once: a release installed over a shop takes it out, and so does a delete of it.
    for (std::vector<std::string>* files : {&m_deletedFiles, &m_filesToRemove})
      if (std::find(files->begin(), files->end(), out->fileName()) == files->end()) files->push_back(out->fileName());
    m_deletedShopNames[out->fileName()] = out->FName;
  }
  // Runs before the shop is handed over, so the index no longer points to items the caller may
  // destroy.
  reindex();
  return out;
}

void TSK_CatalogDict::moveShop(const TSK_CatalogShop* shop, size_t index)
{
  auto taken = takeFrom(FShops, shop);
  if (!taken) return;
  // The index counts places after the shop has been taken out: moving A to 1 in A, B, C gives B,
  // A, C. A larger index than the list allows puts it last.
  FShops.insert(FShops.begin() + std::ptrdiff_t(std::min(index, FShops.size())), std::move(taken));
  reindex();
}

TSK_Catalog* TSK_CatalogDict::findCatalogItem(std::string_view guid) const
{
  // The GUID is compared as text. Loaded items carry it in normalized form, so a differently
  // written one has to be normalized first.
  const auto it = m_items.find(std::string(guid));
  return it == m_items.end() ? nullptr : it->second;
}

TSK_CatalogShop* TSK_CatalogDict::findShopByCatalogItem(const TSK_Catalog* item) const
{
  // Searches the lists by address instead of using the index, so it also finds an item that is not
  // indexed yet or whose GUID occurs twice.
  for (const auto& shop : FShops)
    for (const auto& brand : shop->Brands)
      if (brand->indexOf(item) >= 0) return shop.get();
  return nullptr;
}

TSK_CatalogShop* TSK_CatalogDict::findShopByGUID(std::string_view guid) const
{
  for (const auto& shop : FShops)
    if (shop->FGUID == guid) return shop.get();
  return nullptr;
}

TSK_CatalogShop* TSK_CatalogDict::findShopByGroup(const TSK_CatalogGroup* brand) const
{
  for (const auto& shop : FShops)
    if (shop->indexOf(brand) >= 0) return shop.get();
  return nullptr;
}

// ---- editing rules of the catalogue dialogs ----

namespace {

// The length of the white space character at the start of text (UTF-8), 0 for none.
size_t whiteSpaceAt(std::string_view text)
{
  // Plain char may be signed, and bytes from 0x80 up would then be negative and match none of the
  // values below.
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  if (text.empty()) return 0;
  const unsigned char c = byte(0);
  if (c == ' ' || (c >= 0x09 && c <= 0x0D)) return 1;
  if (c == 0xC2 && text.size() >= 2 && (byte(1) == 0x85 || byte(1) == 0xA0)) return 2;
  if (text.size() < 3) return 0;
  // The three bytes are joined into one number to compare: U+3000 is E3 80 80 in UTF-8 and becomes
  // 0xE38080.
  const uint32_t code = (uint32_t(c) << 16) | (uint32_t(byte(1)) << 8) | byte(2);
  switch (code) {
  case 0xE19A80: // U+1680
  case 0xE280A8: // U+2028
  case 0xE280A9: // U+2029
  case 0xE280AF: // U+202F
  case 0xE2819F: // U+205F
  case 0xE38080: // U+3000
    return 3;
  default:
    return code >= 0xE28080 && code <= 0xE2808A ? 3 : 0; // U+2000 to U+200A
  }
}

// The length of the white space character that ends text, 0 for none.
size_t whiteSpaceBefore(std::string_view text)
{
  // The length found must equal the length tried, or the white space is not what ends the text:
  // for a blank followed by b, the last two bytes give 1 and not 2, so b is kept.
  for (size_t length = 1; length <= 3 && length <= text.size(); ++length)
    if (whiteSpaceAt(text.substr(text.size() - length)) == length) return length;
  return 0;
}

} // namespace

std::string TrimCatalogText(std::string_view text)
{
  while (const size_t n = whiteSpaceAt(text)) text.remove_prefix(n);
  while (const size_t n = whiteSpaceBefore(text)) text.remove_suffix(n);
  return std::string(text);
}

std::string CatalogNameOrDefault(std::string_view typed)
{
  std::string name = TrimCatalogText(typed);
  // A name of nothing but white space is empty after trimming and gets the default too.
  return name.empty() ? "No name" : name;
}

void TakeDialogTexts(TSK_CatalogShop& shop, const CatalogEntryTexts& typed, CatalogDialogUse use)
{
  // Trimming and the default name apply when adding; in other uses the texts are taken as typed,
  // even an empty name.
  const bool adding = use == CatalogDialogUse::Adding;
  shop.FName = adding ? CatalogNameOrDefault(typed.name) : typed.name;
  shop.FURL = adding ? TrimCatalogText(typed.url) : typed.url;
  shop.FMemo = adding ? TrimCatalogText(typed.memo) : typed.memo;
}

void TakeDialogTexts(TSK_CatalogGroup& brand, const CatalogEntryTexts& typed, CatalogDialogUse use)
{
  const bool adding = use == CatalogDialogUse::Adding;
  brand.FName = adding ? CatalogNameOrDefault(typed.name) : typed.name;
  brand.FURL = adding ? TrimCatalogText(typed.url) : typed.url;
  // Taken as typed in both uses, unlike the memo of a shop.
  brand.FMemo = typed.memo;
}

// Items follow one rule for adding and editing: name, URL and unit are trimmed, while memo and
// category keep their blanks. Price, dpi and picture are not set here.
void TakeDialogTexts(TSK_Catalog& item, const CatalogItemTexts& typed)
{
  item.FName = CatalogNameOrDefault(typed.name);
  item.FURL = TrimCatalogText(typed.url);
  item.FMemo = typed.memo;
  item.FUnitStr = TrimCatalogText(typed.unit);
  item.FCategory = typed.category;
}

} // namespace skivora

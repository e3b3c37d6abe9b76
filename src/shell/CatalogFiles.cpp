#include "shell/CatalogFiles.h"

#include "document/DocumentFile.h"
#include "document/FileReplace.h"
#include "document/SideFileBaseline.h"
#include "document/SideFileError.h"
#include "platform/Base64.h"
#include "platform/Guid.h"
#include "platform/ZipArchive.h"
#include "translations/PhraseFormat.h"

#include <algorithm>
#include <functional>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace skivora {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// An index line names a file of the folder itself: no folder part, no way up.
bool isPlainFileName(std::string_view name)
{
  return !name.empty() && name.find('/') == std::string_view::npos && name.find('\\') == std::string_view::npos &&
         name.find("..") == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

// The names an index's text lists, in order, without trailing blanks or empty lines.
std::vector<std::string> linesOf(const std::string& text)
{
  std::vector<std::string> lines;
  size_t at = 0;
  while (at <= text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
    if (!line.empty()) lines.push_back(std::move(line));
    at = end + 1;
  }
  return lines;
}

std::vector<std::string> indexLines(const fs::path& indexFile)
{
  std::error_code ec;
  if (!fs::is_regular_file(indexFile, ec)) return {};
  try {
    return linesOf(decodeTextFileBytes(readFileBytes(indexFile, kMaxListFileBytes)));
  } catch (const FileIoError&) {
    return {};
  }
}

bool isShopFileName(const std::string& name)
{
  static constexpr std::string_view kPrefix = "catalog_shop_", kSuffix = ".json";
  return name.size() >= kPrefix.size() + kSuffix.size() && name.compare(0, kPrefix.size(), kPrefix) == 0 &&
         name.compare(name.size() - kSuffix.size(), kSuffix.size(), kSuffix) == 0;
}

JsonValue metaObject(const char* fileType, std::string_view versionText)
{
  JsonValue meta = JsonValue::object();
  meta["file_type"] = fileType;
  meta["version"] = std::string(versionText);
  return meta;
}

// ---- A shop file as a list of entries, for merging what two copies wrote ----
//
// Entries in file order: the shop's own keys ("S"), then each brand's own keys followed by its
// items. A brand's key is "B" + its GUID, an item's its brand's key, a separator, "I" + its GUID;
// an entry that cannot be read is known by a digest of its text ("K"), so that both copies, which
// keep it as read, name it alike. Repeated keys get "#" and a count.

constexpr char kEntryParent = '\x1f';

// A digest of a text: baselines hold these rather than every picture a second time.
std::string digestOf(std::string_view bytes)
{
  return TextDigest(bytes);
}

// What one write of a shop file works with. An entry's text holds no picture: each picture's
// value is a mark naming it in one of two lists, this copy's (the items' own texts, where they
// lie) or the file's (where they lie in the file read for the merge). So no picture's text is
// copied while a write merges and writes: the file is written piece by piece from where each
// picture lies.
constexpr std::string_view kPictureMark = "\"zipbmp\":\"\\u000"; // then '1' (file) or '2' (own), digits, '"'
constexpr char kFilePicture = '1', kOwnPicture = '2';

struct ShopWrite {
  // The texts of the entries a write meets (this copy's and the file's), by digest.
  std::unordered_map<std::string, std::string> texts;
  std::unordered_set<std::string> ownDigests;
  std::vector<std::string_view> own, file;
  std::vector<const std::string*> ownDigest;
  std::vector<std::string> fileDigest;
  std::string converted; // the text of a file not in UTF-8
};

// Hands each piece of a marked text to piece(text, digest): the text between marks (digest
// null), and each picture's text with its digest.
template <typename Piece> void forEachPiece(std::string_view marked, const ShopWrite& w, Piece&& piece)
{
  size_t copied = 0;
  for (size_t at = marked.find(kPictureMark); at != std::string_view::npos; at = marked.find(kPictureMark, at)) {
    const size_t kind = at + kPictureMark.size();
    size_t end = kind + 1;
    size_t index = 0;
    while (end < marked.size() && marked[end] >= '0' && marked[end] <= '9' && index < (size_t(1) << 40))
      index = index * 10 + size_t(marked[end++] - '0');
    const bool fromFile = kind < marked.size() && marked[kind] == kFilePicture;
    const bool mine = kind < marked.size() && marked[kind] == kOwnPicture;
    const std::vector<std::string_view>& list = fromFile ? w.file : w.own;
    at = kind;
    if ((!fromFile && !mine) || end == kind + 1 || end >= marked.size() || marked[end] != '"' || index >= list.size())
      continue;
    const size_t value = at - 5; // after the value's opening quote
    piece(marked.substr(copied, value - copied), static_cast<const std::string*>(nullptr));
    piece(list[index], fromFile ? &w.fileDigest[index] : w.ownDigest[index]);
    copied = end;
    at = end;
  }
  piece(marked.substr(copied), static_cast<const std::string*>(nullptr));
}

// The digest of a marked text: that of the text with its marks alike, and each picture's.
std::string markedDigest(std::string_view marked, const ShopWrite& w)
{
  std::string normal, pictures;
  normal.reserve(marked.size());
  forEachPiece(marked, w, [&](std::string_view text, const std::string* digest) {
    if (digest) {
      normal += '\x01';
      pictures += '|' + *digest;
    } else {
      normal += text;
    }
  });
  return digestOf(normal) + pictures;
}

// The object's members but one, as text.
std::string textWithout(JsonNode object, std::string_view left)
{
  JsonValue out = JsonValue::object();
  for (const auto member : object.members())
    if (member.key != left) out[std::string(member.key)] = toJsonValue(member.value);
  return writeJsonText(out);
}

// The entries of a shop read from a text whose pictures were cut out (marked as the file's). An
// entry kept whole as read (one that does not read) has its pictures put back, as this copy
// keeps such an entry.
SideFileEntries entriesOfShop(JsonNode shop, const StoredPictureTexts& stored)
{
  SideFileEntries out;
  SideFileEntryKeys keys("#", 1);
  const auto unique = [&keys](std::string key) { return keys.next(std::move(key)); };
  const auto whole = [&stored](JsonNode node) { return WithStoredPictures(node.text(), &stored); };
  out.push_back({"S", textWithout(shop, "Items")});
  const JsonNode brands = shop.find("Items");
  if (!brands.isArray()) return out;
  for (const JsonNode brand : brands.elements()) {
    const std::string brandGuid = StoredBrandGuid(brand);
    if (brandGuid.empty()) {
      std::string text = whole(brand);
      out.push_back({unique("K" + digestOf(text)), std::move(text)});
      continue;
    }
    const std::string brandKey = unique("B" + brandGuid);
    out.push_back({brandKey, textWithout(brand, "Items")});
    const JsonNode items = brand.find("Items");
    if (!items.isArray()) continue;
    for (const JsonNode item : items.elements()) {
      const std::string itemGuid = StoredItemGuid(item);
      if (itemGuid.empty()) {
        std::string text = whole(item);
        out.push_back({unique(brandKey + kEntryParent + "K" + digestOf(text)), std::move(text)});
        continue;
      }
      out.push_back({unique(brandKey + kEntryParent + "I" + itemGuid), item.text()});
    }
  }
  return out;
}

// The shop's entries as entriesOfShop finds them in the file the shop writes, made from the
// shop itself: each entry's text once, its picture marked as this copy's (in w).
SideFileEntries shopEntries(TSK_CatalogShop& shop, ShopWrite& w)
{
  SideFileEntries out;
  SideFileEntryKeys keys("#", 1);
  out.push_back({"S", writeJsonText(CatalogHeaderJson(shop))});
  const auto keptEntry = [&](const KeptEntry& kept, const std::string& prefix) {
    std::string text = writeJsonText(kept.stored);
    out.push_back({keys.next(prefix + "K" + digestOf(text)), std::move(text)});
  };
  forEachWithKept(
      shop.Brands.size(), shop.UnreadBrands,
      [&](size_t b) {
        TSK_CatalogGroup& brand = *shop.Brands[b];
        const std::string brandKey = keys.next("B" + brand.FGUID);
        out.push_back({brandKey, writeJsonText(CatalogHeaderJson(brand))});
        const std::string itemPrefix = brandKey + kEntryParent;
        forEachWithKept(
            brand.Items.size(), brand.UnreadItems,
            [&](size_t i) {
              TSK_Catalog& item = *brand.Items[i];
              const std::shared_ptr<const CatalogPicture> picture = item.picture();
              // Not written before the picture the user gave it is there.
              if (item.pictureComing() && !picture) return;
              std::string mark;
              if (picture) {
                // The picture's text goes in as it stands: never escaped again, never copied.
                mark = std::string(1, char(kOwnPicture - '0')) + std::to_string(w.own.size());
                w.own.push_back(picture->storedText());
                w.ownDigest.push_back(&picture->storedTextDigest());
              }
              out.push_back({keys.next(itemPrefix + "I" + item.FGUID), writeJsonText(item.ToJsonMarked(mark))});
            },
            [&](const KeptEntry& kept) { keptEntry(kept, itemPrefix); });
      },
      [&](const KeptEntry& kept) { keptEntry(kept, {}); });
  return out;
}

// The entries as digests; their texts go to the write's.
SideFileEntries digestsKeepingTexts(SideFileEntries entries, ShopWrite& w, bool own)
{
  SideFileEntries out;
  out.reserve(entries.size());
  for (SideFileEntry& e : entries) {
    std::string digest = markedDigest(e.bytes, w);
    out.push_back({std::move(e.key), digest});
    if (own) {
      w.ownDigests.insert(digest);
      w.texts.try_emplace(std::move(digest), std::move(e.bytes));
    } else if (!w.ownDigests.count(digest)) {
      // The file's marks name the file read by this pass.
      w.texts.insert_or_assign(std::move(digest), std::move(e.bytes));
    }
  }
  return out;
}

SideFileEntries shopEntryDigests(TSK_CatalogShop& shop)
{
  ShopWrite w;
  SideFileEntries out;
  for (const SideFileEntry& e : shopEntries(shop, w)) out.push_back({e.key, markedDigest(e.bytes, w)});
  return out;
}

// A file's bytes as UTF-8 text where they lie (a byte-order mark stays for the parser to step
// over); UTF-16 converted into converted.
std::string_view utf8Text(std::string_view bytes, std::string& converted)
{
  const bool utf16 =
      bytes.size() >= 2 && ((bytes[0] == '\xFF' && bytes[1] == '\xFE') || (bytes[0] == '\xFE' && bytes[1] == '\xFF'));
  if (!utf16) return bytes;
  converted = decodeTextFileBytes(bytes);
  return converted;
}

// The entries of the shop with that GUID in a shop file's bytes, their pictures marked as the
// file's (views into bytes, in w); nullopt when the file does not read or holds no such shop.
std::optional<SideFileEntries> shopEntriesInFile(std::string_view bytes, std::string_view guid, ShopWrite& w)
{
  StoredPictureTexts stored = CutStoredPictureViews(utf8Text(bytes, w.converted));
  const std::optional<JsonDocument> doc = parseProgramDocument(std::string_view(stored.text));
  if (!doc || !doc->root().isObject()) return std::nullopt;
  const JsonNode shops = doc->root().find("Shops");
  if (!shops.isArray()) return std::nullopt;
  for (const JsonNode shop : shops.elements()) {
    if (StoredBrandGuid(shop) != guid) continue;
    w.file = stored.pictures;
    w.fileDigest.clear();
    for (const std::string_view picture : w.file) w.fileDigest.push_back(digestOf(picture));
    return entriesOfShop(shop, stored);
  }
  return std::nullopt;
}

// The lists of a shop file whose order the user sets: the brands (with the shop's own keys), and
// each brand's items.
std::string shopEntryList(std::string_view key, std::string_view)
{
  const size_t cut = key.find(kEntryParent);
  return cut == std::string_view::npos ? std::string() : std::string(key.substr(0, cut));
}

// The shop file of merged entries (their texts by digest in w), piece by piece. An item whose
// brand the merge dropped goes with it. The entries' texts are joined as they are: a picture's
// text is handed on from where it lies, never parsed or copied.
void shopFilePieces(const SideFileEntries& entries, const ShopWrite& w, std::string_view versionText,
                    const std::function<void(std::string_view)>& sink)
{
  const auto textOf = [&w](const SideFileEntry& e) -> const std::string& { return w.texts.at(e.bytes); };
  const auto put = [&](std::string_view marked) {
    forEachPiece(marked, w, [&sink](std::string_view text, const std::string*) {
      if (!text.empty()) sink(text);
    });
  };
  // An object's text opened again after its last member, for one more to follow.
  const auto reopened = [&](std::string_view object) {
    put(object.substr(0, object.size() - 1));
    if (object.size() > 2) sink(",");
  };
  std::string_view shop = "{}";
  std::vector<const SideFileEntry*> brands;
  std::vector<std::vector<const std::string*>> items;
  std::unordered_map<std::string_view, size_t> brandAt;
  for (const SideFileEntry& e : entries) {
    if (e.key == "S") {
      shop = textOf(e);
    } else if (e.key.find(kEntryParent) == std::string::npos) {
      brandAt[e.key] = brands.size();
      brands.push_back(&e);
      items.emplace_back();
    }
  }
  for (const SideFileEntry& e : entries) {
    const size_t cut = e.key.find(kEntryParent);
    if (cut == std::string::npos) continue;
    const auto brand = brandAt.find(std::string_view(e.key).substr(0, cut));
    if (brand != brandAt.end()) items[brand->second].push_back(&textOf(e));
  }
  sink(kUtf8Bom);
  sink("{\"meta\":" + writeJsonText(metaObject("Skivora_CatalogShops", versionText)) + ",\"Shops\":[");
  reopened(shop);
  sink("\"Items\":[");
  for (size_t b = 0; b < brands.size(); ++b) {
    if (b > 0) sink(",");
    if (brands[b]->key[0] != 'B') {
      put(textOf(*brands[b])); // a brand kept as read, its items inside
      continue;
    }
    reopened(textOf(*brands[b]));
    sink("\"Items\":[");
    for (size_t i = 0; i < items[b].size(); ++i) {
      if (i > 0) sink(",");
      put(*items[b][i]);
    }
    sink("]}");
  }
  sink("]}]}\r\n");
}

// An index's file names as entries, each once.
SideFileEntries nameEntries(const std::vector<std::string>& names)
{
  SideFileEntries out;
  std::unordered_set<std::string_view> seen;
  for (const std::string& name : names)
    if (seen.insert(name).second) out.push_back({name, {}});
  return out;
}

// One shop's file as a shared side file. Its entries are digests, so that a baseline does not
// hold every picture a second time; the texts the write met turn the merged digests back into
// the file, written piece by piece. A file that does not hold the shop (it no longer parses, say)
// is damage: the shared write keeps it aside before the shop is written, and names the backup in
// the shop's baseline.
SideFileFormat shopFileFormat(const TSK_CatalogShop& shop, std::string versionText, uint64_t largest,
                              std::shared_ptr<ShopWrite> write)
{
  SideFileFormat format;
  format.entries = [guid = shop.FGUID, write](std::string_view bytes) -> std::optional<SideFileEntries> {
    std::optional<SideFileEntries> entries = shopEntriesInFile(bytes, guid, *write);
    if (!entries) return std::nullopt;
    return digestsKeepingTexts(std::move(*entries), *write, false);
  };
  format.write = [versionText = std::move(versionText), write, largest, name = shop.FName](
                     const SideFileEntries& digests, const std::function<void(std::string_view)>& sink) {
    // A file the program would not read back is never begun: the shop would vanish at the next
    // start.
    uint64_t size = 0;
    shopFilePieces(digests, *write, versionText, [&size](std::string_view piece) { size += piece.size(); });
    if (size > largest) throw CatalogShopTooLargeError(name, size, largest);
    shopFilePieces(digests, *write, versionText, sink);
  };
  format.rules = {shopEntryList, {}};
  return format;
}

// Thrown from within a write, under the shop's lock, when another copy deleted the shop and this
// copy did not change it: nothing is written.
struct ShopStaysDeleted {};

// The index as a shared side file: its file names, each once. Any text reads as an index.
SideFileFormat indexFileFormat()
{
  SideFileFormat format;
  format.entries = [](std::string_view bytes) -> std::optional<SideFileEntries> {
    return nameEntries(linesOf(decodeTextFileBytes(bytes)));
  };
  format.bytes = [](const SideFileEntries& entries) {
    std::string index(kUtf8Bom);
    for (const SideFileEntry& e : entries) index += e.key + "\r\n";
    return index;
  };
  return format;
}

// A baseline of entries this copy read, installed or holds nothing of yet. The file's bytes are
// not kept (a shop file holds every picture): a write then merges against these entries, which
// gives this copy's list whole as long as no other copy changed the file.
void rememberEntries(SharedSideFileBaseline& baseline, SideFileEntries entries)
{
  baseline = SharedSideFileBaseline();
  baseline.rememberRead(std::nullopt);
  baseline.rememberOwn(std::move(entries));
}

bool namesEntry(const SideFileEntries& entries, std::string_view key)
{
  return std::any_of(entries.begin(), entries.end(), [key](const SideFileEntry& e) { return e.key == key; });
}

bool catalogFolderHoldsShops(const fs::path& folder)
{
  std::error_code ec;
  if (fs::exists(folder / kShopIndexFileName, ec)) return true;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (isShopFileName(it->path().filename().string())) return true;
  return false;
}

} // namespace

bool TSK_CatalogDict::loadShop(const fs::path& file, int* refused)
{
  return loadShopFile(file, false, refused);
}

bool TSK_CatalogDict::loadOlderFile(const fs::path& file)
{
  return loadShopFile(file, true, nullptr);
}

bool TSK_CatalogDict::loadShopFile(const fs::path& file, bool shopsMoveOut, int* refused)
{
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return false;
  // A shop file that cannot be read is told, and keeps its place in the index: the shop is
  // back once the file reads again.
  const auto unreadable = [&](std::string reason) {
    if (!shopsMoveOut) noteUnreadFile(file.filename().string());
    m_unreadFiles.push_back({file, 0, std::move(reason)});
    return false;
  };
  // The pictures' texts are cut out before the text is parsed: kept as they stand, each is
  // decoded once and written back without being escaped again.
  std::optional<JsonDocument> doc;
  StoredPictureTexts stored;
  try {
    std::string bytes = readFileBytes(file, m_largestFile);
    std::string converted;
    if (utf8Text(bytes, converted).data() == converted.data()) bytes = std::move(converted);
    stored = CutStoredPictures(std::move(bytes));
    doc = parseProgramDocument(std::move(stored.text));
  } catch (const FileIoError& e) {
    return unreadable(e.what());
  }
  if (!doc) return unreadable({});
  const JsonNode shops = doc->root().find("Shops");
  if (!doc->root().isObject() || !shops.isArray()) return unreadable({});
  // A file of several shops is not written again: each shop goes to a file of its own.
  shopsMoveOut = shopsMoveOut || shops.size() > 1;
  bool any = false;
  int unread = 0;
  const size_t keptBefore = m_keptShops.size();
  PictureBudget budget;
  for (const JsonNode element : shops.elements()) {
    auto shop = std::make_unique<TSK_CatalogShop>();
    const int refusedBefore = budget.refused();
    if (!shop->loadJson(element, budget, &stored)) {
      ++unread;
      if (shopsMoveOut) {
        JsonValue value = toJsonValue(element);
        RestoreStoredPictures(value, &stored);
        m_keptShops.push_back({{}, std::move(value), false});
      }
      continue;
    }
    if (findShopByGUID(shop->FGUID)) continue;
    if (budget.refused() > refusedBefore) m_refusedByShop.emplace_back(shop->FName, budget.refused() - refusedBefore);
    unread += shop->unreadCount();
    if (shopsMoveOut) {
      shop->FIsModified = true;
    } else {
      shop->FFileName = file.filename().string();
      rememberEntries(shop->FFileBaseline, shopEntryDigests(*shop));
      m_filesFolder = file.parent_path();
    }
    m_lastListed = shop->fileName();
    ++m_listedCount;
    FShops.push_back(std::move(shop));
    any = true;
  }
  // A kept shop's file is named by its GUID where that reads and names no other shop's file.
  std::unordered_set<std::string> taken;
  if (m_keptShops.size() > keptBefore)
    for (const auto& shop : FShops) taken.insert(shop->fileName());
  for (size_t i = 0; i < m_keptShops.size() && m_keptShops.size() > keptBefore; ++i) {
    KeptShop& kept = m_keptShops[i];
    if (i >= keptBefore) {
      std::string name;
      if (kept.stored.is_object() && kept.stored.contains("GUID") && kept.stored["GUID"].is_string())
        if (const std::string normal = NormalizeGuid(kept.stored["GUID"].get<std::string>()); !normal.empty())
          name = "catalog_shop_" + normal + ".json";
      kept.fileName =
          name.empty() || taken.count(name) ? "catalog_shop_unread_" + std::to_string(i + 1) + ".json" : name;
    }
    taken.insert(kept.fileName);
  }
  if (!any && unread > 0 && !shopsMoveOut) noteUnreadFile(file.filename().string());
  reindex();
  if (unread > 0) m_unreadFiles.push_back({file, unread});
  if (refused) *refused = budget.refused();
  m_picturesRefused += budget.refused();
  return any;
}

bool TSK_CatalogDict::loadShops(const fs::path& folder)
{
  std::vector<fs::path> files;
  // Names are compared exactly: on a file system that tells case apart, an index line naming a
  // shop file in other case is another (missing) file and must not hide the real one.
  std::vector<std::string> seen;
  const auto add = [&](const fs::path& path) {
    std::string key = path.string();
    if (std::find(seen.begin(), seen.end(), key) != seen.end()) return;
    seen.push_back(std::move(key));
    files.push_back(path);
  };
  const std::vector<std::string> listed = indexLines(folder / kShopIndexFileName);
  m_indexBaseline = SharedSideFileBaseline();
  m_indexBaseline.rememberRead(readSideFile(folder / kShopIndexFileName, kMaxListFileBytes));
  m_indexBaseline.rememberOwn(nameEntries(listed));
  m_filesFolder = folder;
  for (const std::string& line : listed)
    if (isPlainFileName(line)) add(folder / line);

  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeEc;
    if (!it->is_regular_file(typeEc)) continue;
    std::string name = it->path().filename().string();
    if (isShopFileName(name)) names.push_back(std::move(name));
  }
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) add(folder / name);

  bool any = false;
  for (const fs::path& file : files) any = loadShop(file) || any;
  return any;
}

void TSK_CatalogDict::noteUnreadFile(std::string name)
{
  m_unreadShopFiles.push_back({name, m_lastListed, m_listedCount});
  m_lastListed = std::move(name);
  ++m_listedCount;
}

std::vector<std::string> TSK_CatalogDict::indexNames() const
{
  std::vector<std::string> names;
  for (const auto& shop : FShops) names.push_back(shop->fileName());
  for (const KeptShop& kept : m_keptShops) names.push_back(kept.fileName);
  // An unreadable file keeps its place, so that once mended its shop shows where it did.
  for (const UnreadShopFile& unread : m_unreadShopFiles) {
    auto at = names.begin() + std::ptrdiff_t(std::min(unread.place, names.size()));
    if (unread.after.empty())
      at = names.begin();
    else if (const auto before = std::find(names.begin(), names.end(), unread.after); before != names.end())
      at = before + 1;
    names.insert(at, unread.name);
  }
  return names;
}

bool TSK_CatalogDict::droppedFromIndex(const fs::path& folder, const std::string& fileName) const
{
  const std::optional<SideFileEntries>& known = m_indexBaseline.own();
  if (!known || !namesEntry(*known, fileName)) return false;
  const fs::path index = folder / kShopIndexFileName;
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(index, ec))) return false;
  const std::vector<std::string> listed = indexLines(index);
  return std::find(listed.begin(), listed.end(), fileName) == listed.end();
}

void TSK_CatalogDict::saveShopFile(const fs::path& folder, TSK_CatalogShop& shop, std::string_view versionText)
{
  // A shop too large is refused before its file is made: its pictures' texts, which the file
  // needs anyway, tell the size.
  for (const auto& brand : shop.Brands)
    for (const auto& item : brand->Items) item->storedPictureText();
  if (!ShopFileFits(shop, m_largestFile))
    throw CatalogShopTooLargeError(shop.FName, shop.fileBytesBound(), m_largestFile);
  auto write = std::make_shared<ShopWrite>();
  const SideFileEntries own = digestsKeepingTexts(shopEntries(shop, *write), *write, true);
  const bool changed = shop.FFileBaseline.own() != own;
  const fs::path path = folder / shop.fileName();
  std::error_code ec;
  // Nothing of this copy's to write: what another copy wrote stays.
  if (!changed && fs::exists(fs::symlink_status(path, ec))) return;
  // Gone from the folder and the index: another copy deleted the shop, and it stays deleted
  // unless this copy changed it since. A file gone otherwise is written whole, or the index
  // would name a file that is not there. Decided when the file's bytes are made, which the write
  // does again under the shop's lock: a delete holds that lock until the index no longer names
  // the shop.
  bool deletedElsewhere = false;
  SideFileFormat format = shopFileFormat(shop, std::string(versionText), m_largestFile, write);
  format.write = [this, &deletedElsewhere, changed, folder, path, name = shop.fileName(),
                  write = std::move(format.write)](const SideFileEntries& entries,
                                                   const std::function<void(std::string_view)>& sink) {
    std::error_code existsEc;
    deletedElsewhere = !fs::exists(fs::symlink_status(path, existsEc)) && droppedFromIndex(folder, name);
    if (deletedElsewhere && !changed) throw ShopStaysDeleted{};
    write(entries, sink);
  };
  try {
    writeSharedSideFile(path, m_largestFile, format, shop.FFileBaseline, own);
  } catch (const ShopStaysDeleted&) {
    return;
  }
  for (fs::path& backup : shop.FFileBaseline.takeKeptAside()) m_keptAside.push_back(std::move(backup));
  if (deletedElsewhere) {
    m_relisted.push_back(shop.fileName());
    m_broughtBack.push_back(shop.FName);
  }
}

void TSK_CatalogDict::saveIndex(const fs::path& folder, const std::vector<std::string>& leftOut)
{
  std::vector<std::string> names = indexNames();
  std::erase_if(names, [&leftOut](const std::string& name) {
    return std::find(leftOut.begin(), leftOut.end(), name) != leftOut.end();
  });
  const SideFileEntries own = nameEntries(names);
  if (!m_indexBaseline.own()) rememberEntries(m_indexBaseline, {});
  if (!m_relisted.empty() || !m_deletedFiles.empty()) {
    // A shop brought back is this copy's addition to the index; a shop this copy deleted is its
    // deletion, even when this copy had not seen it listed.
    SideFileEntries known = *m_indexBaseline.own();
    std::erase_if(known, [this](const SideFileEntry& e) {
      return std::find(m_relisted.begin(), m_relisted.end(), e.key) != m_relisted.end();
    });
    for (const std::string& name : m_deletedFiles)
      if (!namesEntry(own, name) && !namesEntry(known, name)) known.push_back({name, {}});
    m_indexBaseline.rememberOwn(std::move(known));
    m_relisted.clear();
    m_deletedFiles.clear();
  }
  const fs::path path = folder / kShopIndexFileName;
  std::error_code ec;
  if (own == m_indexBaseline.own() && fs::exists(fs::symlink_status(path, ec))) return; // nothing of this copy's
  writeSharedSideFile(path, kMaxListFileBytes, indexFileFormat(), m_indexBaseline, own);
}

std::vector<std::string> TSK_CatalogDict::takeShopsBroughtBack()
{
  return std::exchange(m_broughtBack, {});
}

void TSK_CatalogDict::saveShops(const fs::path& folder, std::string_view versionText)
{
  std::error_code sameEc;
  const bool elsewhere = m_filesFolder && !fs::equivalent(*m_filesFolder, folder, sameEc);
  if (elsewhere) {
    // The baselines tell what this copy read from or wrote to another folder, not what this one
    // holds: every shop is written here whole (or merged with a file of it already here), the
    // shops kept as read and the files of unreadable shops are carried over, and the index is
    // merged as one this copy never read.
    for (const auto& shop : FShops) rememberEntries(shop->FFileBaseline, {});
    for (KeptShop& kept : m_keptShops) kept.written = false;
    for (const UnreadShopFile& unread : m_unreadShopFiles) {
      std::error_code ec;
      if (fs::exists(folder / unread.name, ec)) continue;
      if (const std::optional<std::string> bytes = readSideFile(*m_filesFolder / unread.name, m_largestFile))
        replaceFileContent(folder / unread.name, *bytes);
    }
    rememberEntries(m_indexBaseline, {});
  }
  // One file that cannot be written leaves the others to be written: its shop stays marked, and
  // the failures are told together at the end.
  std::vector<CatalogWriteFailure> failures;
  // Files of shops not written that are not there: the index does not name them yet.
  std::vector<std::string> notThere;
  // Every file the index names is written before it: a crash in between leaves no name of a
  // file that does not exist.
  for (const auto& shop : FShops) {
    if (!shop->FIsModified && !elsewhere) continue;
    try {
      saveShopFile(folder, *shop, versionText);
      shop->FIsModified = false;
      continue;
    } catch (const CatalogShopTooLargeError& e) {
      failures.push_back({shop->FName, {}, true, e.limit});
    } catch (const std::exception& e) {
      failures.push_back(CatalogWriteFailure::of(shop->FName, e));
    }
    shop->FIsModified = true;
    std::error_code ec;
    if (!fs::is_regular_file(folder / shop->fileName(), ec)) notThere.push_back(shop->fileName());
  }
  for (KeptShop& kept : m_keptShops) {
    if (kept.written) continue;
    std::error_code ec;
    // A shop kept as read never replaces a file that is there.
    try {
      if (!fs::exists(folder / kept.fileName, ec)) {
        JsonValue root = JsonValue::object();
        root["meta"] = metaObject("Skivora_CatalogShops", versionText);
        root["Shops"] = JsonValue::array({kept.stored});
        replaceFileContent(folder / kept.fileName, jsonFileBytes(root));
      }
      kept.written = true;
    } catch (const std::exception& e) {
      failures.push_back(CatalogWriteFailure::of({}, e));
      failures.back().file = CatalogWriteFailure::File::KeptShop;
      notThere.push_back(kept.fileName);
    }
  }
  // A deleted shop's file goes under its lock, held until the index no longer names it: a write
  // of that shop in another copy, waiting for the lock, then finds it deleted. Each file's lock is
  // taken once: a second lock of this copy's would wait for the first.
  std::vector<std::unique_ptr<SideFileLock>> deleting;
  std::vector<std::string> notRemoved;
  std::unordered_set<std::string> locked;
  for (const std::string& name : m_filesToRemove) {
    if (std::any_of(FShops.begin(), FShops.end(), [&name](const auto& shop) { return shop->fileName() == name; }))
      continue; // a shop installed again in its place
    if (!locked.insert(name).second) continue;
    try {
      deleting.push_back(std::make_unique<SideFileLock>(folder / name));
    } catch (const std::exception& e) {
      const auto named = m_deletedShopNames.find(name);
      failures.push_back(CatalogWriteFailure::of(named != m_deletedShopNames.end() ? named->second : name, e));
      failures.back().file = CatalogWriteFailure::File::Removal;
      notRemoved.push_back(name);
      continue;
    }
    std::error_code ec;
    fs::remove(folder / name, ec);
  }
  m_filesToRemove = std::move(notRemoved);
  try {
    saveIndex(folder, notThere);
  } catch (const std::exception& e) {
    failures.push_back(CatalogWriteFailure::of({}, e));
    failures.back().file = CatalogWriteFailure::File::Index;
  }
  m_filesFolder = folder;
  if (!failures.empty()) throw CatalogSaveError(std::move(failures));
}

std::unique_ptr<TSK_CatalogDict> TSK_CatalogDict::takeWriteCopy()
{
  auto copy = std::make_unique<TSK_CatalogDict>();
  for (const auto& shop : FShops) {
    copy->FShops.push_back(shop->clone());
    shop->FIsModified = false;
  }
  copy->reindex();
  copy->m_keptShops = m_keptShops;
  copy->m_unreadShopFiles = m_unreadShopFiles;
  copy->m_indexBaseline = m_indexBaseline;
  copy->m_relisted = std::exchange(m_relisted, {});
  copy->m_deletedFiles = std::exchange(m_deletedFiles, {});
  copy->m_filesToRemove = std::exchange(m_filesToRemove, {});
  copy->m_deletedShopNames = m_deletedShopNames;
  copy->m_filesFolder = m_filesFolder;
  copy->m_largestFile = m_largestFile;
  return copy;
}

void TSK_CatalogDict::adoptFileState(TSK_CatalogDict& earlier, bool unfinished)
{
  for (const auto& shop : FShops)
    if (const TSK_CatalogShop* before = earlier.findShopByGUID(shop->FGUID)) {
      shop->FFileBaseline = before->FFileBaseline;
      if (unfinished && before->FIsModified) shop->FIsModified = true;
    }
  for (KeptShop& kept : m_keptShops)
    for (const KeptShop& before : earlier.m_keptShops)
      if (before.fileName == kept.fileName) kept.written = before.written;
  m_indexBaseline = earlier.m_indexBaseline;
  m_filesFolder = earlier.m_filesFolder;
  m_deletedShopNames.insert(earlier.m_deletedShopNames.begin(), earlier.m_deletedShopNames.end());
  if (!unfinished) return;
  // What the earlier copy left first, each name once.
  const auto carry = [](const std::vector<std::string>& from, std::vector<std::string>& to) {
    std::vector<std::string> both;
    for (const std::vector<std::string>* list : {&from, static_cast<const std::vector<std::string>*>(&to)})
      for (const std::string& name : *list)
        if (std::find(both.begin(), both.end(), name) == both.end()) both.push_back(name);
    to = std::move(both);
  };
  carry(earlier.m_relisted, m_relisted);
  carry(earlier.m_deletedFiles, m_deletedFiles);
  carry(earlier.m_filesToRemove, m_filesToRemove);
}

std::vector<fs::path> TSK_CatalogDict::takeFilesKeptAside()
{
  return std::exchange(m_keptAside, {});
}

bool LoadCatalogShops(TSK_CatalogDict& dict, const fs::path& catalogFolder, const fs::path& settingsFolder)
{
  std::error_code ec;
  const bool folderHoldsShops =
      !catalogFolder.empty() && fs::is_directory(catalogFolder, ec) && catalogFolderHoldsShops(catalogFolder);
  if (folderHoldsShops) return dict.loadShops(catalogFolder);
  // The older single file is read until the shops moved into the catalogs folder: once the index
  // or a shop file is there, its shops (deleted ones too) never come back from it.
  return !settingsFolder.empty() && dict.loadOlderFile(settingsFolder / kOlderCatalogFileName);
}

bool CatalogFilesExist(const fs::path& catalogFolder, const fs::path& settingsFolder)
{
  std::error_code ec;
  if (!settingsFolder.empty() && fs::exists(settingsFolder / kOlderCatalogFileName, ec)) return true;
  return !catalogFolder.empty() && fs::is_directory(catalogFolder, ec) && catalogFolderHoldsShops(catalogFolder);
}

int InstallCatalogArchive(TSK_CatalogDict& dict, std::string_view base64)
{
  // Exchange files are read whole; a starter shop is far below this.
  constexpr uint64_t kMaxExchangeBytes = 64ull << 20;
  int installed = 0;
  try {
    std::optional<std::string> bytes = Base64Decode(base64);
    if (!bytes) return 0;
    const ZipReader zip(std::move(*bytes));
    for (size_t i = 0; i < zip.entries().size(); ++i) {
      const std::string& name = zip.entries()[i].name;
      if (name.size() < 5 || name.compare(name.size() - 5, 5, ".ctlg") != 0) continue;
      const CatalogImportResult result = ImportCatalogShopJson(dict, zip.read(i, kMaxExchangeBytes));
      if (result.status != CatalogImportResult::Status::Installed) continue;
      // What was installed is the shop's baseline: a start installs the same shop in every window
      // that finds no catalogue, and only later changes are this window's own.
      rememberEntries(result.shop->FFileBaseline, shopEntryDigests(*result.shop));
      ++installed;
    }
  } catch (const ZipError&) {
  }
  return installed;
}

std::string CatalogShopFileBytes(TSK_CatalogShop& shop, std::string_view versionText)
{
  JsonValue root = JsonValue::object();
  root["meta"] = metaObject("Skivora_CatalogShops", versionText);
  root["Shops"] = JsonValue::array({shop.ToJson()});
  return jsonFileBytes(root);
}

std::string CatalogExchangeBytes(TSK_CatalogShop& shop, std::string_view versionText)
{
  JsonValue root = JsonValue::object();
  root["meta"] = metaObject("Skivora_Catalog_Data", versionText);
  root["shop"] = shop.ToJson();
  return jsonFileBytes(root);
}

std::string CatalogExportFileName(const TSK_CatalogShop& shop)
{
  return "skivora_catalog_" + shop.FGUID + "_" + shop.FName;
}

std::unique_ptr<TSK_CatalogShop> ParseCatalogExchange(std::string_view text, PictureBudget& budget)
{
  const std::optional<JsonDocument> doc = parseProgramDocument(text);
  if (!doc) return nullptr;
  const JsonNode shopNode = doc->root().find("shop");
  if (!shopNode.isObject()) return nullptr;
  auto shop = std::make_unique<TSK_CatalogShop>();
  if (!shop->loadJson(shopNode, budget)) return nullptr;
  return shop;
}

std::unique_ptr<TSK_CatalogShop> ParseCatalogExchange(std::string_view text)
{
  PictureBudget budget;
  return ParseCatalogExchange(text, budget);
}

std::optional<CatalogExchangeHeader> ReadCatalogExchangeHeader(std::string_view text)
{
  const std::optional<JsonDocument> doc = parseProgramDocument(text);
  if (!doc) return std::nullopt;
  // The shop without its brands: its pictures stay packed.
  TSK_CatalogShop shop;
  if (!shop.loadHeaderJson(doc->root().find("shop"))) return std::nullopt;
  return CatalogExchangeHeader{shop.FName, shop.FGUID, shop.FVersion};
}

std::string CatalogAlreadyInstalledText(std::string_view shopName)
{
  return "The latest catalog for " + std::string(shopName) + " is already installed.";
}

CatalogImportResult InstallCatalogShop(TSK_CatalogDict& dict, std::unique_ptr<TSK_CatalogShop> shop)
{
  CatalogImportResult result;
  if (!shop) return result;
  result.shopName = shop->FName;
  // What could never be written is not taken: it would be lost at the close.
  if (!ShopFileFits(*shop, dict.largestFile())) {
    result.status = CatalogImportResult::Status::TooLarge;
    result.limit = dict.largestFile();
    return result;
  }
  if (const TSK_CatalogShop* installed = dict.findShopByGUID(shop->FGUID)) {
    if (installed->FVersion > 0 && installed->FVersion >= shop->FVersion) {
      result.status = CatalogImportResult::Status::AlreadyInstalled;
      return result;
    }
    // The new release goes to the installed one's file, as a change of this copy to it.
    shop->FFileName = installed->FFileName;
    shop->FFileBaseline = installed->FFileBaseline;
    dict.deleteShop(installed);
  }
  shop->FIsModified = true;
  result.shop = &dict.addShop(std::move(shop));
  result.status = CatalogImportResult::Status::Installed;
  return result;
}

CatalogImportResult ImportCatalogShopJson(TSK_CatalogDict& dict, std::string_view text)
{
  PictureBudget budget;
  CatalogImportResult result = InstallCatalogShop(dict, ParseCatalogExchange(text, budget));
  if (result.status == CatalogImportResult::Status::Installed) result.picturesRefused = budget.refused();
  return result;
}

std::string UnreadCatalogEntriesText(const std::vector<UnreadCatalogFile>& files, const Translate& translate)
{
  std::string text = formatPhrase(translate("catalogEntriesUnread"),
                                  "Some entries of the leather catalog could not be read and are not shown. They stay "
                                  "in their files as they are.",
                                  {});
  for (const UnreadCatalogFile& f : files) {
    text += "\n" + f.file.string() + ": ";
    if (f.entries > 0) {
      text += formatPhrase(translate("catalogEntriesUnreadCount"), "%d item(s)", {f.entries});
      continue;
    }
    text += formatPhrase(translate("catalogFileUnread"), "the whole file cannot be read", {});
    if (!f.reason.empty()) text += " (" + f.reason + ")";
  }
  return text;
}

namespace {

std::string phraseOf(const PhraseLookup& lookup, const std::string& key)
{
  return lookup ? lookup(key) : std::string();
}

} // namespace

CatalogWriteFailure CatalogWriteFailure::of(std::string shop, const std::exception& e)
{
  CatalogWriteFailure failure;
  failure.shop = std::move(shop);
  if (const auto* told = dynamic_cast<const ToldFailure*>(&e))
    failure.told = told->told();
  else
    failure.told.english = e.what(); // told already, in the language messages are made in
  if (const auto* side = dynamic_cast<const SideFileError*>(&e)) failure.busy = side->busy();
  return failure;
}

CatalogSaveError::CatalogSaveError(std::vector<CatalogWriteFailure> failures)
    : std::runtime_error(CatalogWriteFailuresText(failures, {})), m_failures(std::move(failures))
{
}

std::string CatalogShopHeading(std::string_view shopName, const PhraseLookup& lookup)
{
  return formatPhrase(phraseOf(lookup, "catalogShopHeading"),
                      "The shop \"%s\" of the leather catalog:", {std::string(shopName)});
}

std::string CatalogWriteFailureText(const CatalogWriteFailure& failure, const PhraseLookup& lookup)
{
  if (failure.file == CatalogWriteFailure::File::Removal) {
    // The shop and its deletion are named, not the file the user never sees.
    if (failure.busy)
      return formatPhrase(phraseOf(lookup, "catalogShopRemovalBusy"),
                          "The shop \"%s\" is deleted from the leather catalog, but its file cannot be removed now: "
                          "another window of the program keeps it busy.",
                          {failure.shop});
    return formatPhrase(phraseOf(lookup, "catalogShopRemovalFailed"),
                        "The shop \"%s\" is deleted from the leather catalog, but its file cannot be removed now:",
                        {failure.shop}) +
           "\n" + failure.told.in(lookup);
  }
  std::string text = failure.shop.empty() ? std::string() : CatalogShopHeading(failure.shop, lookup) + "\n";
  if (!failure.tooLarge) return text + failure.told.in(lookup);
  return text + formatPhrase(phraseOf(lookup, "catalogShopTooLarge"),
                             "The leather catalog is not written: its file would be larger than the %d MB the program "
                             "reads back. Remove some of its leathers or pictures.",
                             {int(std::min<uint64_t>(failure.limit >> 20, INT32_MAX))});
}

std::string CatalogWriteFailuresText(const std::vector<CatalogWriteFailure>& failures, const PhraseLookup& lookup)
{
  std::string text;
  for (const CatalogWriteFailure& failure : failures)
    text += (text.empty() ? "" : "\n") + CatalogWriteFailureText(failure, lookup);
  return text;
}

std::string CatalogImportTooLargeText(const CatalogImportResult& result, const PhraseLookup& lookup)
{
  return CatalogShopHeading(result.shopName, lookup) + "\n" +
         formatPhrase(phraseOf(lookup, "catalogImportTooLarge"),
                      "The leather catalog is not imported: its file would be larger than the %d MB the program "
                      "reads back, so it could never be written.",
                      {int(std::min<uint64_t>(result.limit >> 20, INT32_MAX))});
}

std::string CatalogPicturesRefusedText(int count, std::string_view phrase)
{
  return PictureBudgetText(phrase,
                           "%d leather picture(s) of this catalog are not shown: the pictures of one catalog may hold "
                           "%d MB and %d million pixels in all. They stay in the catalog.",
                           {count});
}

} // namespace skivora

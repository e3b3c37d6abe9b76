#include "generators/LetterStamps.h"

#include "document/FileReplace.h"
#include "platform/Guid.h"
#include "platform/Json.h"
#include "platform/NumberText.h"
#include "platform/ShownText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <utility>

namespace skivora {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

bool isSurrogate(char16_t c)
{
  return c >= 0xD800 && c <= 0xDFFF;
}

// A width as the file writes it: the shortest decimal that reads back as the same single.
double shortestDouble(float value)
{
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return parseNumber(std::string_view(text, size_t(result.ptr - text))).value_or(double(value));
}

std::string fixed2(float value)
{
  return formatFixed(double(value), 2);
}

// The lines of a text box: split at line feeds, a carriage return before one dropped, no line
// after a final break.
std::vector<std::u16string_view> linesOf(std::u16string_view text)
{
  std::vector<std::u16string_view> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(u'\n', start);
    if (end == std::u16string_view::npos) end = text.size();
    std::u16string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == u'\r') line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

std::string labelOf(const TLetterStamp& stamp)
{
  return stamp.Letter == u" " ? utf16ToUtf8(kSpaceWord) : utf16ToUtf8(stamp.Letter);
}

std::string storedSetId(const JsonValue& element)
{
  if (!element.is_object()) return std::string();
  const auto id = element.find("id");
  return id != element.end() && id->is_string() ? NormalizeGuid(id->get<std::string>()) : std::string();
}

std::optional<std::string> setName(const JsonValue& element)
{
  if (!element.is_object()) return std::nullopt;
  const auto name = element.find("name");
  if (name == element.end() || !name->is_string()) return std::nullopt;
  return name->get<std::string>();
}

} // namespace

std::u16string utf8ToUtf16(std::string_view text)
{
  std::u16string out;
  for (char32_t c : utf8ToCodePoints(text)) {
    if (c >= 0x10000) {
      c -= 0x10000;
      out.push_back(char16_t(0xD800 + (c >> 10)));
      out.push_back(char16_t(0xDC00 + (c & 0x3FF)));
    } else {
      out.push_back(char16_t(c));
    }
  }
  return out;
}

std::string utf16ToUtf8(std::u16string_view text)
{
  std::u32string points;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      points.push_back(0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00));
      ++i;
    } else {
      points.push_back(isSurrogate(c) ? kReplacement : c);
    }
  }
  return codePointsToUtf8(points);
}

JsonValue TLetterStamp::toJson() const
{
  JsonValue o = JsonValue::object();
  o["lt"] = utf16ToUtf8(Letter);
  o["w"] = shortestDouble(Width);
  o["q"] = Quantity;
  return o;
}

std::optional<TLetterStamp> TLetterStamp::parseJson(const JsonValue& object)
{
  if (!object.is_object()) return std::nullopt;
  const auto lt = object.find("lt");
  const auto w = object.find("w");
  const auto q = object.find("q");
  if (lt == object.end() || !lt->is_string()) return std::nullopt;
  if (w == object.end() || !w->is_number()) return std::nullopt;
  if (q == object.end() || !q->is_number_integer()) return std::nullopt;
  const double width = w->get<double>();
  if (!std::isfinite(width) || std::abs(width) > std::numeric_limits<float>::max()) return std::nullopt;
  const int64_t quantity = q->get<int64_t>();
  if (quantity < std::numeric_limits<int>::min() || quantity > std::numeric_limits<int>::max()) return std::nullopt;
  TLetterStamp stamp;
  stamp.Letter = utf8ToUtf16(lt->get<std::string>());
  stamp.Width = float(width);
  stamp.Quantity = int(quantity);
  return stamp;
}

TLetterStamp* TLS_FontSet::findLetterStamp(std::u16string_view letter)
{
  for (TLetterStamp& stamp : LetterStamps)
    if (stamp.Letter == letter) return &stamp;
  return nullptr;
}

TLetterStamp* TLS_FontSet::addCount(std::u16string_view letter)
{
  TLetterStamp* stamp = findLetterStamp(letter);
  if (stamp) ++stamp->UsedCount;
  return stamp;
}

void TLS_FontSet::clearUsedCount()
{
  for (TLetterStamp& stamp : LetterStamps) stamp.UsedCount = 0;
}

TLS_FontSet::TLS_FontSet() : Id(NewGuidString()) {}

JsonValue TLS_FontSet::toJson() const
{
  JsonValue o = JsonValue::object();
  o["name"] = Name;
  o["font_face"] = FontFace;
  JsonValue stamps = JsonValue::array();
  for (const TLetterStamp& stamp : LetterStamps) stamps.push_back(stamp.toJson());
  o["stamps"] = std::move(stamps);
  o["id"] = Id;
  return o;
}

std::unique_ptr<TLS_FontSet> TLS_FontSet::parseJson(const JsonValue& object, int& skipped)
{
  if (!object.is_object()) return nullptr;
  const auto name = object.find("name");
  if (name == object.end() || !name->is_string()) return nullptr;
  auto set = std::make_unique<TLS_FontSet>();
  if (std::string id = storedSetId(object); !id.empty()) set->Id = std::move(id);
  set->Name = name->get<std::string>();
  const auto face = object.find("font_face");
  if (face != object.end() && face->is_string()) set->FontFace = face->get<std::string>();
  const auto stamps = object.find("stamps");
  if (stamps != object.end() && stamps->is_array()) {
    for (const JsonValue& element : *stamps) {
      // Elements that are not objects are no stamps at all.
      if (!element.is_object()) continue;
      if (auto stamp = TLetterStamp::parseJson(element))
        set->LetterStamps.push_back(std::move(*stamp));
      else
        ++skipped;
    }
  }
  return set;
}

TLS_FontSet* TLS_FontSets::findFontSetByName(std::string_view name) const
{
  for (auto it = items.rbegin(); it != items.rend(); ++it)
    if ((*it)->Name == name) return it->get();
  return nullptr;
}

LetterStampFileContent readLetterStampFile(const std::filesystem::path& file)
{
  LetterStampFileContent content;
  std::error_code error;
  if (!std::filesystem::exists(file, error)) return content;
  content.exists = true;
  content.bytes = readFileBytes(file, kMaxSettingsFileBytes);
  JsonValue root;
  try {
    root = parseJsonText(content.bytes);
  } catch (const JsonError&) {
    content.readCleanly = false;
    return content;
  }
  if (!root.is_object()) {
    content.readCleanly = false;
    return content;
  }
  content.isObject = true;
  const auto number = [&root](const char* key) -> std::optional<double> {
    const auto it = root.find(key);
    if (it == root.end() || !it->is_number()) return std::nullopt;
    const double v = it->get<double>();
    return std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
  };
  content.letterHeight = number("letter_height");
  content.gap = number("gap");
  const auto sets = root.find("font_sets");
  if (sets != root.end() && sets->is_array()) {
    const std::vector<std::string> ids = letterStampSetIds(*sets);
    for (size_t i = 0; i < sets->size(); ++i) {
      auto set = TLS_FontSet::parseJson((*sets)[i], content.skippedStamps);
      if (!set) {
        ++content.skippedSets;
        continue;
      }
      set->Id = ids[i];
      content.sets.push_back(std::move(set));
    }
  }
  content.readCleanly = content.skippedSets == 0 && content.skippedStamps == 0;
  return content;
}

std::string letterStampFileBytes(double letterHeight, double gap, const TLS_FontSets& sets)
{
  JsonValue root = JsonValue::object();
  root["letter_height"] = letterHeight;
  root["gap"] = gap;
  JsonValue list = JsonValue::array();
  for (const auto& set : sets.items) list.push_back(set->toJson());
  root["font_sets"] = std::move(list);
  return jsonFileBytes(root);
}

std::vector<std::string> letterStampSetIds(const JsonValue& list)
{
  return ListElementGuids(
      list.is_array() ? list.size() : 0, [&list](size_t i) { return storedSetId(list[i]); },
      [&list](size_t i) { return setName(list[i]); }, "letter stamp set");
}

void writeLetterStampFile(const std::filesystem::path& file, double letterHeight, double gap, const TLS_FontSets& sets)
{
  replaceFileContent(file, letterStampFileBytes(letterHeight, gap, sets));
}

namespace {

constexpr std::string_view kHeightAndGapKey = "H";

// A text that is not a JSON object; the sets of "font_sets" by identity ("S" + id, written into
// the set, so that a file of an older version reads as the same entries as its next write), and
// anything else in that list by its place ("X#" + place).
std::optional<SideFileEntries> letterStampEntries(std::string_view bytes)
{
  const std::optional<JsonValue> file = parseJsonObject(bytes);
  if (!file) return std::nullopt;
  const JsonValue& root = *file;
  SideFileEntries entries;
  JsonValue heightAndGap = JsonValue::object();
  for (const char* key : {"letter_height", "gap"})
    if (const auto it = root.find(key); it != root.end()) heightAndGap[key] = *it;
  entries.push_back({std::string(kHeightAndGapKey), writeJsonText(heightAndGap)});
  const auto sets = root.find("font_sets");
  if (sets == root.end() || !sets->is_array()) return entries;
  const std::vector<std::string> ids = letterStampSetIds(*sets);
  for (size_t i = 0; i < sets->size(); ++i) {
    JsonValue set = (*sets)[i];
    if (ids[i].empty()) {
      entries.push_back({"X#" + std::to_string(i), writeJsonText(set)});
      continue;
    }
    if (storedSetId(set) != ids[i]) set["id"] = ids[i];
    entries.push_back({"S" + ids[i], writeJsonText(set)});
  }
  return entries;
}

std::string letterStampBytes(const SideFileEntries& entries)
{
  JsonValue root = JsonValue::object();
  JsonValue list = JsonValue::array();
  for (const SideFileEntry& e : entries) {
    if (e.key == kHeightAndGapKey) {
      const JsonValue heightAndGap = parseJsonText(e.bytes);
      for (const char* key : {"letter_height", "gap"})
        if (const auto it = heightAndGap.find(key); it != heightAndGap.end()) root[key] = *it;
    } else {
      list.push_back(parseJsonText(e.bytes));
    }
  }
  root["font_sets"] = std::move(list);
  return jsonFileBytes(root);
}

} // namespace

SideFileFormat letterStampFileFormat()
{
  return {letterStampEntries, letterStampBytes, {}, {}};
}

void rememberLetterStampFile(const std::filesystem::path& file, SharedSideFileBaseline& baseline)
{
  baseline = SharedSideFileBaseline();
  const SharedSideFileRead read = readSharedSideFile(file, kMaxSettingsFileBytes, letterStampFileFormat(), baseline);
  // No file yet: every set this window saves is its own addition to what others write meanwhile.
  baseline.rememberOwn(read.entries.value_or(SideFileEntries{}));
}

std::vector<std::string> writeSharedLetterStampFile(const std::filesystem::path& file, SharedSideFileBaseline& baseline,
                                                    double letterHeight, double gap, const TLS_FontSets& sets)
{
  const SideFileEntries own = *letterStampEntries(letterStampFileBytes(letterHeight, gap, sets));
  const std::optional<SideFileEntries> before = baseline.own();
  // The file as the last pass of the write found it: each pass reads it (entries) before it makes
  // the bytes to write, and a pass that finds no file reads nothing.
  std::optional<SideFileEntries> seen, found;
  SideFileFormat format = letterStampFileFormat();
  format.entries = [&seen, entries = format.entries](std::string_view bytes) { return seen = entries(bytes); };
  format.bytes = [&seen, &found, bytes = format.bytes](const SideFileEntries& entries) {
    found = std::exchange(seen, std::nullopt);
    return bytes(entries);
  };
  const SideFileEntries written = writeSharedSideFile(file, kMaxSettingsFileBytes, format, baseline, own);
  // A set this window knew, missing from the file it wrote over and written again: deleted by
  // another window and brought back by this one's change. A file gone is no such deletion.
  std::vector<std::string> broughtBack;
  if (!before || !found) return broughtBack;
  const auto holds = [](const SideFileEntries& list, const std::string& key) {
    return std::any_of(list.begin(), list.end(), [&key](const SideFileEntry& e) { return e.key == key; });
  };
  for (const auto& set : sets.items) {
    const std::string key = "S" + set->Id;
    if (holds(*before, key) && !holds(*found, key) && holds(written, key)) broughtBack.push_back(set->Name);
  }
  return broughtBack;
}

namespace {

// The blanks a list entry does not show at its ends: ASCII white space, the no-break, the
// typographic and the ideographic spaces, and the zero-width ones.
constexpr std::string_view kUnseenBlanks[] = {" ",      "\t",     "\n",     "\r",     "\v",     "\f",     "\u00A0",
                                              "\u1680", "\u2000", "\u2001", "\u2002", "\u2003", "\u2004", "\u2005",
                                              "\u2006", "\u2007", "\u2008", "\u2009", "\u200A", "\u200B", "\u2028",
                                              "\u2029", "\u202F", "\u205F", "\u3000", "\uFEFF"};

} // namespace

std::string ShownSetName(std::string_view typed)
{
  const std::string shown = ShownText(typed);
  std::string_view name = shown;
  for (bool cut = true; cut && !name.empty();) {
    cut = false;
    for (const std::string_view blank : kUnseenBlanks) {
      if (name.starts_with(blank)) {
        name.remove_prefix(blank.size());
        cut = true;
      }
      if (name.ends_with(blank)) {
        name.remove_suffix(blank.size());
        cut = true;
      }
    }
  }
  return std::string(name);
}

std::vector<std::string> fontSetLabels(const TLS_FontSets& sets)
{
  // Labels are made of the names and faces as the list shows them, so that sets whose names
  // differ only in blanks at their ends ("Spezial", "Spezial "), in characters that show nothing
  // or in how an accent is written count as sharing their name.
  std::vector<std::string> names;
  std::vector<std::string> faces;
  for (const auto& set : sets.items) {
    names.push_back(ShownSetName(set->Name));
    faces.push_back(ShownSetName(set->FontFace));
  }
  std::map<std::string, int> ofName;
  std::map<std::pair<std::string, std::string>, int> ofNameAndFace;
  for (size_t i = 0; i < names.size(); ++i) {
    ++ofName[names[i]];
    ++ofNameAndFace[{names[i], faces[i]}];
  }
  const size_t count = sets.items.size();
  std::vector<std::string> labels(count);
  std::vector<bool> labelled(count, false);
  std::set<std::string> taken;
  const auto take = [&](size_t i, std::string label) {
    if (!taken.insert(label).second) return false;
    labels[i] = std::move(label);
    labelled[i] = true;
    return true;
  };
  // What the user typed comes first: a name of its own is shown as it reads. Names of their own
  // read apart, so these never clash with each other.
  for (size_t i = 0; i < count; ++i)
    if (ofName[names[i]] == 1) take(i, names[i]);
  // Then the face, where it alone tells a set apart and reads like no entry already there (a set
  // may be named "Custom (Arial)").
  for (size_t i = 0; i < count; ++i) {
    if (!labelled[i] && !faces[i].empty() && ofNameAndFace[{names[i], faces[i]}] == 1)
      take(i, names[i] + " (" + faces[i] + ")");
  }
  // Then numbers, counting up in list order and passing over those that would read like an entry
  // already there. One counter per text before the number, so each taken label is passed once.
  std::map<std::string, int> nextNumber;
  for (size_t i = 0; i < count; ++i) {
    if (labelled[i]) continue;
    const std::string stem = (names[i].empty() ? "(" : names[i] + " (") + (faces[i].empty() ? "" : faces[i] + ", ");
    int& n = nextNumber.try_emplace(stem, 1).first->second;
    while (!take(i, stem + std::to_string(n) + ")")) ++n;
    ++n;
  }
  return labels;
}

std::vector<std::u16string> DefaultStampLetters()
{
  std::vector<std::u16string> letters;
  for (char16_t c = u'A'; c <= u'Z'; ++c) letters.emplace_back(1, c);
  for (char16_t c = u'a'; c <= u'z'; ++c) letters.emplace_back(1, c);
  for (char16_t c = u'0'; c <= u'9'; ++c) letters.emplace_back(1, c);
  for (char16_t c : std::u16string_view(u"~!@#$%^&*()-+_=[]{}\\|:;'\",./<>?")) letters.emplace_back(1, c);
  letters.emplace_back(kSpaceWord);
  return letters;
}

StampGridResult StampsFromGrid(const std::vector<StampGridRow>& rows)
{
  StampGridResult result;
  for (size_t i = 0; i < rows.size(); ++i) {
    const StampGridRow& row = rows[i];
    if (row.letter.empty()) continue;
    const std::u16string letter = row.letter == kSpaceWord ? u" " : row.letter.substr(0, 1);
    bool seen = false;
    for (const TLetterStamp& s : result.stamps) seen = seen || s.Letter == letter;
    if (seen) continue;
    const std::optional<int32_t> quantity = parseInt32(row.quantity);
    const std::optional<double> width = parseNumber(row.width);
    if (!quantity || !width || !std::isfinite(*width) || std::abs(*width) > std::numeric_limits<float>::max()) {
      result.stamps.clear();
      result.badRow = int(i) + 1;
      return result;
    }
    TLetterStamp stamp;
    stamp.Letter = letter;
    stamp.Quantity = *quantity;
    stamp.Width = float(*width);
    result.stamps.push_back(std::move(stamp));
  }
  return result;
}

StampUsage calcUsage(TLS_FontSet& set, std::u16string_view text, float letterHeight, float gap)
{
  StampUsage usage;
  set.clearUsedCount();
  float widest = 0;
  int lineNumber = 0;
  for (std::u16string_view line : linesOf(text)) {
    ++lineNumber;
    usage.report.push_back("<LINE #" + std::to_string(lineNumber) + ">");
    usage.report.push_back("# of letters=" + std::to_string(line.size()));
    float lineWidth = 0;
    bool anyStamped = false;
    for (char16_t c : line) {
      const std::u16string_view letter(&c, 1);
      if (TLetterStamp* stamp = set.addCount(letter)) {
        lineWidth += stamp->Width;
        anyStamped = true;
      } else {
        usage.report.push_back("Letter " + utf16ToUtf8(letter) + " is not registered.");
      }
    }
    usage.report.push_back("Total: " + fixed2(lineWidth) + "mm");
    if (anyStamped) {
      widest = std::max(widest, lineWidth);
      ++usage.countedLines;
    }
    usage.report.emplace_back();
  }
  // With no counted line there is no block: its height is 0, not minus one gap.
  const float height =
      usage.countedLines > 0 ? letterHeight * float(usage.countedLines) + gap * float(usage.countedLines - 1) : 0.0f;
  usage.report.push_back(std::string(33, '-'));
  usage.report.push_back("Size: " + fixed2(widest) + "mm x " + fixed2(height) + "mm");
  usage.width = widest;
  usage.height = height;
  for (const TLetterStamp& stamp : set.LetterStamps) {
    if (stamp.UsedCount <= 0) continue;
    std::string line = "[" + labelOf(stamp) + "]=" + std::to_string(stamp.UsedCount);
    if (stamp.Quantity < stamp.UsedCount) line += " (" + std::to_string(stamp.Quantity - stamp.UsedCount) + ")";
    usage.report.push_back(std::move(line));
  }
  return usage;
}

} // namespace skivora

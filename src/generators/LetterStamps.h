#pragma once
// Letter stamps: the user's sets of single-letter stamps (a name, a font face and for each letter
// the stamp's width in millimetres and how many such stamps the user owns), their file, and the
// count of strikes a text needs with each stamp. Letters are UTF-16 code units, as the text box
// hands them out: a character beyond the Basic Multilingual Plane is two letters.
#include "document/SharedSideFile.h"
#include "platform/JsonFwd.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace skivora {

// One stamp.
struct TLetterStamp {
  std::u16string Letter; // " " for the space stamp
  float Width = 5.0f;    // millimetres
  int Quantity = 5;      // how many the user owns
  int UsedCount = 0;     // strikes of the last count; never stored

  JsonValue toJson() const;
  // Null when "lt", "w" or "q" is missing or of the wrong kind.
  static std::optional<TLetterStamp> parseJson(const JsonValue& object);
};

// The word the grid and the report show for the space stamp.
inline constexpr std::u16string_view kSpaceWord = u"SPACE";

// One set. Its identity keeps it apart from every other set, also of the same name, when several
// windows write the settings file: a new set gets a new one.
class TLS_FontSet {
public:
  TLS_FontSet();
  std::string Id; // a braced GUID, written as "id" after the keys older versions know
  std::string Name;
  std::string FontFace = "Arial";
  std::vector<TLetterStamp> LetterStamps;

  // The first stamp of exactly that letter (case matters), or null.
  TLetterStamp* findLetterStamp(std::u16string_view letter);
  // One more strike with the letter's stamp, which is returned; null when there is none.
  TLetterStamp* addCount(std::u16string_view letter);
  void clearUsedCount();
  void clearStamps() { LetterStamps.clear(); }

  JsonValue toJson() const;
  // A set object of the file. Stamps that do not read are left out and counted in skipped.
  // Null without a "name" string. The set keeps its "id" when that is a braced GUID, else it
  // gets a new one (see letterStampSetIds for a file's sets).
  static std::unique_ptr<TLS_FontSet> parseJson(const JsonValue& object, int& skipped);
};

// The sets in the order the user made them; the list owns them.
class TLS_FontSets {
public:
  std::vector<std::unique_ptr<TLS_FontSet>> items;

  // The last set of exactly that name, or null.
  TLS_FontSet* findFontSetByName(std::string_view name) const;
  void clearAll() { items.clear(); }
};

// The identity of each element of a file's "font_sets" array, in order: its "id" when that is a
// braced GUID no element before it holds, else one made from its name and its number among the
// sets of that name, so that every window reading a file of an older version knows its sets
// alike; empty for an element without a name (it cannot be read).
std::vector<std::string> letterStampSetIds(const JsonValue& list);

// The set file ("scrt_fontsets.skls" in the settings folder, and any file the user imports or
// exports).
inline constexpr const char* kLetterStampFileName = "scrt_fontsets.skls";

struct LetterStampFileContent {
  bool exists = false;                // there was a file to read
  bool isObject = false;              // its text was a JSON object (nothing else is read at all)
  bool readCleanly = true;            // everything in it was taken (a file that is not a JSON object was not)
  std::optional<double> letterHeight; // absent or null in the file: the caller's default
  std::optional<double> gap;
  // The sets in file order, each with its identity (letterStampSetIds); sets of one name are all
  // kept, as two windows may each have saved one.
  std::vector<std::unique_ptr<TLS_FontSet>> sets;
  int skippedSets = 0;   // without a name
  int skippedStamps = 0; // without their letter, width or quantity
  std::string bytes;     // the file as read
};

// Reads a set file. A missing file has no sets; a file whose text is not a JSON object has none
// either and did not read cleanly. Never throws for the content; an unreadable file throws
// FileIoError.
LetterStampFileContent readLetterStampFile(const std::filesystem::path& file);

// The file's bytes: {"letter_height", "gap", "font_sets"} in the program's JSON form.
std::string letterStampFileBytes(double letterHeight, double gap, const TLS_FontSets& sets);

// Writes the file through a temporary file renamed over it. Throws FileIoError.
void writeLetterStampFile(const std::filesystem::path& file, double letterHeight, double gap, const TLS_FontSets& sets);

// The settings folder's set file is shared by every window over that folder, each with the
// dialog open on its own copy of the sets. As a list of entries it is the stamp height and gap,
// then each set known by its identity, so that a write keeps the sets other windows saved,
// renamed, deleted or imported meanwhile, also those of a name this window uses. A text that is not a JSON object is no
// such list.
SideFileFormat letterStampFileFormat();

// What the dialog's opening read: the file's entries become this window's baseline.
void rememberLetterStampFile(const std::filesystem::path& file, SharedSideFileBaseline& baseline);

// Writes this window's height, gap and sets merged set by set with the file as it is now (see
// writeSharedSideFile). Returns the names of the sets another window had deleted that this
// window's change brought back, for the user to hear why they are there again. Throws
// FileIoError; the file and the baseline are then as they were.
std::vector<std::string> writeSharedLetterStampFile(const std::filesystem::path& file, SharedSideFileBaseline& baseline,
                                                    double letterHeight, double gap, const TLS_FontSets& sets);

// A name (or font face) as a list entry shows it (ShownText: accents composed, characters that
// show nothing left out, no-break spaces as spaces) and without the blanks at its ends, which no
// one sees there (spaces, tabs, typographic and ideographic spaces).
std::string ShownSetName(std::string_view name);

// What the list shows for each set, in order: its name, and where other sets share the name, its
// font face too ("Custom (Arial)"), and where they share that as well, its number among them
// ("Custom (Arial, 2)"; a set without a face gets its number alone). Names and faces are compared
// and shown as they read (ShownSetName): "Spezial", "Spezial " and "Spez" U+200B "ial" share
// their name, and so do "Café" and "Cafe" with U+0301. No two entries
// read alike: a name of its own is shown as it reads, and a face or number that would read like
// another entry (a set may be named "Custom (Arial)") gives way to the next free number. Stored
// names stay as they are.
std::vector<std::string> fontSetLabels(const TLS_FontSets& sets);

// The 94 letters a new set starts with: "A".."Z", "a".."z", "0".."9", 31 signs, then "SPACE".
std::vector<std::u16string> DefaultStampLetters();

// One row of the set editor's grid as typed.
struct StampGridRow {
  std::u16string letter;
  std::string quantity;
  std::string width;
};

// The stamps the grid describes: empty letter cells are skipped, "SPACE" is the space stamp, any
// other cell stands for its first letter, and the first row of a letter wins. A quantity that is
// not an integer or a width that is not a number ('.' as the separator) stops the reading: the
// 1-based number of the bad row comes back instead.
struct StampGridResult {
  std::vector<TLetterStamp> stamps;
  std::optional<int> badRow;
};
StampGridResult StampsFromGrid(const std::vector<StampGridRow>& rows);

// The count of one text with a set: the report lines (not translated) and the size of the
// stamped block. Lines are separated by line feeds (a carriage return before one is dropped); a
// final line break starts no further line.
struct StampUsage {
  std::vector<std::string> report; // UTF-8
  float width = 0;                 // the widest counted line, mm
  float height = 0;                // the counted lines with their gaps; 0 when none counted
  int countedLines = 0;            // lines with at least one stamped letter
};
StampUsage calcUsage(TLS_FontSet& set, std::u16string_view text, float letterHeight, float gap);

// UTF-8 and UTF-16 as the stamps need them; a lone surrogate becomes U+FFFD in UTF-8.
std::u16string utf8ToUtf16(std::string_view text);
std::string utf16ToUtf8(std::u16string_view text);

} // namespace skivora

#pragma once
// A small INI file that keeps its layout: sections and keys stay in the order they were read,
// new sections go to the end in the order of their first key, new keys go to the end of their
// section, and lines the program does not know (other sections, other keys, comments) survive a
// rewrite untouched. Section and key names match without regard to ASCII case; the first of
// duplicate keys wins, as the INI readers of other platforms do.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace skivora {

// Raised when an INI file cannot be read or written; the message names the file.
class IniFileError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class IniFile {
public:
  IniFile() = default;

  // Reads INI text: an optional UTF-8 byte-order mark, any line ending. Lines that are neither
  // a section header nor key=value are kept as they are.
  static IniFile parse(std::string_view text);
  // Reads a file; a missing file gives an empty INI. Throws IniFileError when it cannot be read.
  static IniFile load(const std::filesystem::path& path);

  // The value of the key, with blanks around it removed; nullopt when section or key is missing.
  std::optional<std::string> value(std::string_view section, std::string_view key) const;
  bool hasSection(std::string_view section) const;
  // Section names and the key names of one section, in file order.
  std::vector<std::string> sectionNames() const;
  std::vector<std::string> keyNames(std::string_view section) const;

  // Replaces the value in place, or appends the key (and its section when new).
  void setValue(std::string_view section, std::string_view key, std::string_view value);
  void removeKey(std::string_view section, std::string_view key);

  // The whole file as text, with the line ending the file was read with ("\n" for a new one).
  std::string text() const;
  // Writes the text as replaceFileContent does (a temporary file renamed over the target, the
  // folder synced), so a crash leaves either the old file or the new one, never half of it.
  // Throws IniFileError.
  void save(const std::filesystem::path& path) const;

private:
  struct Line {
    std::string raw;                // the line as read; rebuilt from key and value when changed
    std::optional<std::string> key; // set for key=value lines
    std::string value;
  };
  struct Section {
    std::string name;
    std::string headerRaw;
    std::vector<Line> lines;
  };

  Section* findSection(std::string_view name);
  const Section* findSection(std::string_view name) const;

  std::vector<Line> m_preamble; // lines before the first section
  std::vector<Section> m_sections;
  std::string m_lineEnding = "\n";
};

// Typed reading with the settings file's value rules. Every reader returns the default when the
// key is missing or its text is not a valid value of the type, so one bad value never stops the
// reading of the others.

// Booleans are integers: non-zero is true.
bool readIniBool(const IniFile& ini, std::string_view section, std::string_view key, bool defaultValue);
// Decimal integers (also "$"/"0x" hexadecimal, as older writers allowed).
int32_t readIniInteger(const IniFile& ini, std::string_view section, std::string_view key, int32_t defaultValue);
int64_t readIniInt64(const IniFile& ini, std::string_view section, std::string_view key, int64_t defaultValue);
// Colours are stored as 64-bit decimals of the 32-bit ARGB value; the low 32 bits are the colour.
uint32_t readIniColor(const IniFile& ini, std::string_view section, std::string_view key, uint32_t defaultValue);
// Floats: every ',' is read as '.', so a value written under a decimal-comma locale still reads.
// A text that is no finite single-precision number keeps the default.
float ReadIniFloat(const IniFile& ini, std::string_view section, std::string_view key, float defaultValue);
std::string readIniString(const IniFile& ini, std::string_view section, std::string_view key,
                          std::string_view defaultValue);

// Writing: Booleans as "1"/"0", integers in decimal, colours as 64-bit decimals, floats as the
// single widened to double in 15 significant digits with '.' (0.001 → "0.00100000004749745").
void writeIniBool(IniFile& ini, std::string_view section, std::string_view key, bool value);
void writeIniInteger(IniFile& ini, std::string_view section, std::string_view key, int64_t value);
void writeIniColor(IniFile& ini, std::string_view section, std::string_view key, uint32_t value);
void writeIniFloat(IniFile& ini, std::string_view section, std::string_view key, float value);
void writeIniString(IniFile& ini, std::string_view section, std::string_view key, std::string_view value);

} // namespace skivora

// The ordered INI file: layout kept on rewrite (unknown sections, keys and comments survive),
// case-insensitive names, first duplicate wins, atomic saving, and the settings value rules
// (Booleans as integers, 64-bit colours, ',' read as '.', one bad value keeps its default).
#include "document/IniFile.h"

#include "support/TestEnvironment.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using namespace skivora;

namespace {

std::string readFile(const std::filesystem::path& p)
{
  return skivora::test::readFileBytes(p);
}

} // namespace

// The input opens with a UTF-8 byte-order mark, uses CRLF line ends and puts blanks around a key
// and its value. None of that may reach a name or a value, so "  LangID = ja \r\n" must give
// exactly "ja".
TEST(IniFile, ReadsValuesIgnoringCaseAndBlanks)
{
  const auto ini = IniFile::parse("\xEF\xBB\xBF[General]\r\n  LangID = ja \r\n[svg]\r\nDotRadius=0,75\r\n");
  EXPECT_EQ(ini.value("General", "LangID"), "ja");
  EXPECT_EQ(ini.value("GENERAL", "langid"), "ja");
  // The value comes back as typed, comma included. Turning ',' into '.' is left to the float
  // reader, so value() can also serve text that contains a comma.
  EXPECT_EQ(ini.value("SVG", "DotRadius"), "0,75");
  EXPECT_FALSE(ini.value("SVG", "AsDots"));
  EXPECT_FALSE(ini.value("Missing", "LangID"));
  EXPECT_TRUE(ini.hasSection("Svg"));
}

// The second [A] block counts as a continuation of the first: k stays 1 against both later
// entries, while m, which occurs only in the second block, is still found. A lookup that stopped
// at the first block would miss it.
TEST(IniFile, FirstDuplicateKeyWins)
{
  const auto ini = IniFile::parse("[A]\nk=1\nk=2\n[A]\nk=3\nm=4\n");
  EXPECT_EQ(ini.value("A", "k"), "1");
  EXPECT_EQ(ini.value("A", "m"), "4");
}

// The blanks around '=' in "Custom = kept as typed" and the line without any '=' must come back
// too, so the lines themselves have to be kept. Rebuilding the text from section, key and value
// would lose them.
TEST(IniFile, UnchangedFileIsWrittenBackByteForByte)
{
  const std::string text = "; made by hand\r\n[MCP]\r\nEnableServer=1\r\n\r\n[Version]\r\nAppVersion=3.7.4\r\n"
                           "Custom = kept as typed\r\nnot a key line\r\n";
  EXPECT_EQ(IniFile::parse(text).text(), text);
}

// Regression: two byte-order marks before "!" were read as one mark and a line "<mark>!", which
// wrote back as a file whose first mark the next read dropped. Every leading mark goes.
TEST(IniFile, RepeatedByteOrderMarksReadBackAsWritten)
{
  // A hex escape in a C++ literal takes in every hex digit that follows. Here '!' and '[' end the
  // last \xBF; a letter from A to F in that place would be read as part of the escape.
  for (const std::string input : {"\xEF\xBB\xBF\xEF\xBB\xBF!", "\xEF\xBB\xBF\xEF\xBB\xBF\xEF\xBB\xBF[A]\nk=1\n"}) {
    SCOPED_TRACE(input);
    const std::string written = IniFile::parse(input).text();
    EXPECT_NE(written.substr(0, 3), "\xEF\xBB\xBF");
    // Writing has to be stable: reading the written text and writing it again gives the same
    // bytes.
    EXPECT_EQ(IniFile::parse(written).text(), written);
  }
  // The lone line gets a line end although the input had none.
  EXPECT_EQ(IniFile::parse("\xEF\xBB\xBF\xEF\xBB\xBF!").text(), "!\n");
}

TEST(IniFile, SetValueReplacesInPlaceAndAppendsNewKeysAndSections)
{
  auto ini = IniFile::parse("[MCP]\nEnableServer=1\n\n[Version]\nAppVersion=3.7.4\nOther=x\n\n");
  // The names differ in case from those in the file; the line is found all the same and keeps the
  // file's own spelling, AppVersion.
  ini.setValue("version", "appversion", "3.7.5");
  // A new key goes behind the section's last key, before the blank line that follows it.
  // LastLicVer thus lands under Other=x, and the blank line still separates the section from the
  // [General] added next.
  ini.setValue("Version", "LastLicVer", "20240908");
  ini.setValue("General", "LangID", "en");
  EXPECT_EQ(ini.text(), "[MCP]\nEnableServer=1\n\n[Version]\nAppVersion=3.7.5\nOther=x\nLastLicVer=20240908\n\n"
                        "[General]\nLangID=en\n");
  EXPECT_EQ(ini.sectionNames(), (std::vector<std::string>{"MCP", "Version", "General"}));
  EXPECT_EQ(ini.keyNames("Version"), (std::vector<std::string>{"AppVersion", "Other", "LastLicVer"}));
}

TEST(IniFile, ValueWithLineBreakStaysOnItsLine)
{
  IniFile ini;
  // Written as it is, the break would leave "FontFace=Bad" and a separate line "Name", and text
  // after a break could even pass for a section header. It becomes a blank, so the value reads
  // back as "Bad Name".
  ini.setValue("Text", "FontFace", "Bad\nName");
  EXPECT_EQ(IniFile::parse(ini.text()).value("Text", "FontFace"), "Bad Name");
  EXPECT_EQ(IniFile::parse(ini.text()).sectionNames().size(), 1u);
}

TEST(IniFile, RemoveKey)
{
  auto ini = IniFile::parse("[Font]\nfamily0=A\nfamily1=B\n");
  // The whole line goes, its line end included, so no empty line is left behind.
  ini.removeKey("font", "FAMILY1");
  EXPECT_EQ(ini.text(), "[Font]\nfamily0=A\n");
}

TEST(IniFile, SaveReplacesTheFileAndLeavesNoTemporaryFile)
{
  const auto dir = test::makeScratchFolder("ini-save");
  const auto path = dir / "sk_options.ini";
  {
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before load() reads it.
    std::ofstream(path) << "[Old]\nKey=1\n";
  }
  auto ini = IniFile::load(path);
  ini.setValue("Old", "Key", "2");
  ini.save(path);
  EXPECT_EQ(readFile(path), "[Old]\nKey=2\n");
  // The settings file must be the folder's sole entry after saving; a temporary file left behind
  // would make the count 2.
  int entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++entries;
  EXPECT_EQ(entries, 1);
}

TEST(IniFile, SaveIntoMissingFolderFailsWithTheFileName)
{
  const auto dir = test::makeScratchFolder("ini-fail");
  IniFile ini;
  ini.setValue("A", "b", "c");
  try {
    // The folder "nowhere" does not exist and save() does not create it. The failure has to arrive
    // as IniFileError with the file name in its text.
    ini.save(dir / "nowhere" / "sk_options.ini");
    FAIL() << "no error";
  } catch (const IniFileError& e) {
    EXPECT_NE(std::string(e.what()).find("sk_options.ini"), std::string::npos);
  }
}

// A missing file is no error: load() gives an object without sections, so a caller can read
// defaults from it without checking for the file first.
TEST(IniFile, LoadOfMissingFileIsEmpty)
{
  const auto dir = test::makeScratchFolder("ini-missing");
  EXPECT_TRUE(IniFile::load(dir / "none.ini").sectionNames().empty());
}

// One raw text with the result that each of the three readers must give for it. The readers judge
// separately, so a text can be good for one and bad for another.
struct ValueCase {
  const char* text;
  bool boolValue;
  int32_t intValue;
  float floatValue;
};

// "$10" and "0x1F" are hexadecimal for the Boolean and integer readers (16 and 31) but no number
// for the float reader, which keeps 9.5. "0,75" is the reverse case. 99999999999 does not fit 32
// bits, so the integer stays -7 while the float takes it; 1e40 is too large even for a float.
TEST(IniValues, BadValuesKeepTheirDefault)
{
  // Defaults: Boolean false, integer -7, float 9.5.
  const ValueCase cases[] = {
      {"1", true, 1, 1.0f},
      {"0", false, 0, 0.0f},
      {"-1", true, -1, -1.0f},
      {"2", true, 2, 2.0f},
      {" 12 ", true, 12, 12.0f},
      {"$10", true, 16, 9.5f},
      {"0x1F", true, 31, 9.5f},
      {"0,75", false, -7, 0.75f},
      {"0.75", false, -7, 0.75f},
      {"1e40", false, -7, 9.5f},
      {"abc", false, -7, 9.5f},
      {"", false, -7, 9.5f},
      {"99999999999", false, -7, 99999999999.0f},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << n++ << " \"" << c.text << "\"");
    IniFile ini;
    ini.setValue("S", "k", c.text);
    EXPECT_EQ(readIniBool(ini, "S", "k", false), c.boolValue);
    // No row has -7 as its integer or 9.5 as its float, so getting those back shows that the
    // default was used.
    EXPECT_EQ(readIniInteger(ini, "S", "k", -7), c.intValue);
    EXPECT_EQ(ReadIniFloat(ini, "S", "k", 9.5f), c.floatValue);
  }
  // With no key at all the caller's default is returned as given; the Boolean default is true
  // here, the opposite of the table above.
  IniFile empty;
  EXPECT_TRUE(readIniBool(empty, "S", "k", true));
  EXPECT_EQ(readIniInteger(empty, "S", "k", 5), 5);
  EXPECT_EQ(ReadIniFloat(empty, "S", "k", 0.45f), 0.45f);
  EXPECT_EQ(readIniString(empty, "S", "k", "x"), "x");
}

TEST(IniValues, ColoursAre64BitDecimals)
{
  IniFile ini;
  // 0xFF00FFFF is 4278255615, more than a signed 32-bit integer holds, so the colour must be
  // written and read through a wider type.
  writeIniColor(ini, "LinePallet0", "Color", 0xFF00FFFF);
  EXPECT_EQ(ini.value("LinePallet0", "Color"), "4278255615");
  EXPECT_EQ(readIniColor(ini, "LinePallet0", "Color", 0), 0xFF00FFFFu);
  // A negative number is reduced to its low 32 bits: -1 becomes 0xFFFFFFFF.
  ini.setValue("LinePallet0", "ColorW", "-1");
  EXPECT_EQ(readIniColor(ini, "LinePallet0", "ColorW", 0), 0xFFFFFFFFu);
  ini.setValue("LinePallet0", "ColorW", "red");
  EXPECT_EQ(readIniColor(ini, "LinePallet0", "ColorW", 0xFF000000), 0xFF000000u);
}

TEST(IniValues, FloatsAreWrittenWithFifteenDigitsAndDotUnderAnyLocale)
{
  // With a decimal comma in force, number formatting that followed the locale would write "0,5";
  // the file must hold "0.5" all the same.
  test::ScopedCommaLocale comma;
  IniFile ini;
  writeIniFloat(ini, "AutoPitch", "AutoPitchPrecision2", 0.001f);
  writeIniFloat(ini, "Stitch", "ThreadCycleMm", 1260.0f);
  writeIniFloat(ini, "Stitch", "ThreadDiameterMm", 0.45f);
  writeIniFloat(ini, "Stitch", "ThreadStartPhase", 0.5f);
  // The float 0.001f is really 0.00100000004749745..., and fifteen significant digits make that
  // visible. Whole numbers get no decimals: 1260.
  EXPECT_EQ(ini.value("AutoPitch", "AutoPitchPrecision2"), "0.00100000004749745");
  EXPECT_EQ(ini.value("Stitch", "ThreadCycleMm"), "1260");
  EXPECT_EQ(ini.value("Stitch", "ThreadDiameterMm"), "0.449999988079071");
  EXPECT_EQ(ini.value("Stitch", "ThreadStartPhase"), "0.5");
  // A float needs nine significant digits to be restored exactly, so fifteen bring back the same
  // 0.45f, and an exact comparison is right here.
  EXPECT_EQ(ReadIniFloat(ini, "Stitch", "ThreadDiameterMm", 0.0f), 0.45f);
  writeIniBool(ini, "SVG", "AsDots", true);
  writeIniBool(ini, "SVG", "WithTemplates", false);
  EXPECT_EQ(ini.value("SVG", "AsDots"), "1");
  EXPECT_EQ(ini.value("SVG", "WithTemplates"), "0");
}

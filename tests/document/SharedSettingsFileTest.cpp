// Two copies of the program over one settings file, each saving at its shut-down one after the
// other:
// - a key (or the font list) one copy changed and the other did not survives the other's save;
// - a key both changed ends as the copy that saved last left it, the font list whole;
// - copies that started before any settings file existed keep each other's changes;
// - one copy alone writes byte for byte what it wrote without the baseline, also when it saves
//   twice in one run.
#include "document/Options.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace skivora;

namespace {

constexpr const char* kAccepted = "[Version]\nAppVersion=3.7.5\nLastLicVer=20240908\n";
constexpr const char* kFontList = "[Font]\nRequireReset=0\ncount=3\nfamily0=Arial\nfamily1=Courier\nfamily2=Times\n";

class FakePalette : public PaletteSettingsAccess {
public:
  std::vector<PaletteEntrySettings> entries = std::vector<PaletteEntrySettings>(40);
  int paletteEntryCount() const override { return int(entries.size()); }
  PaletteEntrySettings paletteEntrySettings(int i) const override { return entries[size_t(i)]; }
  void setPaletteEntrySettings(int i, const PaletteEntrySettings& e) override { entries[size_t(i)] = e; }
};

// One copy of the program: its settings, the controls that store values, its palette.
struct Copy {
  explicit Copy(std::filesystem::path f) : folder(std::move(f)) {}
  std::filesystem::path folder;
  TSK_Options options;
  SettingsControls controls;
  FakePalette palette;
  SettingsFileBaseline baseline;

  SettingsWriteSources sources() { return {&controls, &palette, "en"}; }
  // Reads the file; remember() then marks the end of start-up.
  void load(bool withBaseline = true)
  {
    SettingsReadTargets targets;
    targets.controls = &controls;
    targets.palette = &palette;
    LoadOptions(folder, options, targets, withBaseline ? &baseline : nullptr);
  }
  void remember() { baseline.own = settingsAsWritten(options, sources()); }
  void start()
  {
    load();
    remember();
  }
  void close(bool withBaseline = true)
  {
    ASSERT_TRUE(SaveOptions(folder, options, sources(), withBaseline ? &baseline : nullptr));
  }
};

// The settings file as a fresh copy reads it.
Copy readBack(const std::filesystem::path& folder)
{
  Copy c(folder);
  c.load(false);
  return c;
}

} // namespace

TEST(SharedSettingsFile, ACopyClosingLastKeepsWhatTheOtherChangedAndItDidNot)
{
  const auto folder = test::makeScratchFolder("shared-settings-kept");
  test::writeFileBytes(folder / kSettingsFileName, std::string(kAccepted) + kFontList);
  Copy a(folder), b(folder);
  a.start();
  b.start();

  a.controls.cmbFontNames.items = {"Alpha", "Beta", "Gamma", "Delta"};
  a.options.SVGDotRadius = 0.75f;
  a.palette.entries[3].thickness = 0.7f;
  a.close();
  b.options.NotchDepth = 3.5f;
  b.close();

  const Copy back = readBack(folder);
  EXPECT_EQ(back.controls.cmbFontNames.items, (std::vector<std::string>{"Alpha", "Beta", "Gamma", "Delta"}));
  EXPECT_EQ(back.options.SVGDotRadius, 0.75f);
  EXPECT_EQ(back.palette.entries[3].thickness, 0.7f);
  EXPECT_EQ(back.options.NotchDepth, 3.5f) << "the last copy's own change is written too";
}

TEST(SharedSettingsFile, WhenBothChangedAKeyTheLastToCloseWins)
{
  for (const bool aLast : {false, true}) {
    SCOPED_TRACE(aLast ? "A closes last" : "B closes last");
    const auto folder = test::makeScratchFolder("shared-settings-both");
    test::writeFileBytes(folder / kSettingsFileName, std::string(kAccepted) + kFontList);
    Copy a(folder), b(folder);
    a.start();
    b.start();
    a.options.NotchDepth = 3.0f;
    a.controls.cmbFontNames.items = {"A1", "A2", "A3", "A4"};
    b.options.NotchDepth = 4.0f;
    b.controls.cmbFontNames.items = {"B1"};
    Copy& first = aLast ? b : a;
    Copy& last = aLast ? a : b;
    first.close();
    last.close();

    const Copy back = readBack(folder);
    EXPECT_EQ(back.options.NotchDepth, last.options.NotchDepth);
    EXPECT_EQ(back.controls.cmbFontNames.items, last.controls.cmbFontNames.items) << "the list whole, no left-overs";
    const std::string text = test::readFileBytes(folder / kSettingsFileName);
    EXPECT_EQ(text.find("family1=") != std::string::npos, last.controls.cmbFontNames.items.size() > 1) << text;
  }
}

TEST(SharedSettingsFile, CopiesStartedBeforeAnySettingsFileKeepEachOthersChanges)
{
  const auto folder = test::makeScratchFolder("shared-settings-fresh");
  Copy a(folder), b(folder);
  const std::vector<std::string> systemFonts = {"Arial", "Courier", "Helvetica", "Times", "Verdana"};
  for (Copy* c : {&a, &b}) {
    c->load();
    // What start-up settles: the system's fonts, the terms accepted.
    c->controls.cmbFontNames.items = systemFonts;
    c->options.LastLicenseVer = kCurrentLicenseVersion;
    c->remember();
  }
  a.controls.cmbFontNames.items = {"Arial", "Times"};
  a.close();
  b.options.UseAutoSave = true;
  b.close();

  const Copy back = readBack(folder);
  EXPECT_EQ(back.controls.cmbFontNames.items, (std::vector<std::string>{"Arial", "Times"}));
  EXPECT_TRUE(back.options.UseAutoSave);
  EXPECT_EQ(back.options.LastLicenseVer, kCurrentLicenseVersion);
}

TEST(SharedSettingsFile, OneCopyAloneWritesWhatItWroteWithoutTheBaseline)
{
  // An older file: another version, a decimal comma, a key and a section the program does not
  // know, families beyond the count.
  const std::string original = std::string("[Version]\r\nAppVersion=3.6.0\r\nLastLicVer=20240908\r\n") +
                               "[SVG]\r\nDotRadius=0,75\r\nOther=1\r\n[Mine]\r\nx=y\r\n" +
                               "[Font]\r\nRequireReset=0\r\ncount=1\r\nfamily0=Arial\r\nfamily1=Old\r\n";
  const auto withBaseline = test::makeScratchFolder("shared-settings-alone");
  const auto without = test::makeScratchFolder("shared-settings-plain");
  for (const auto& folder : {withBaseline, without}) test::writeFileBytes(folder / kSettingsFileName, original);

  Copy alone(withBaseline), plain(without);
  alone.start();
  plain.load(false);
  const auto change = [](Copy& c, float notch) {
    c.options.NotchDepth = notch;
    c.controls.cmbFontNames.items.push_back("Times");
    c.palette.entries[0].color = 0xFF123456;
  };
  // The first-run question saves once during the run, shut-down again.
  change(alone, 3.0f);
  change(plain, 3.0f);
  alone.close();
  plain.close(false);
  EXPECT_EQ(test::readFileBytes(withBaseline / kSettingsFileName), test::readFileBytes(without / kSettingsFileName));
  change(alone, 4.0f);
  change(plain, 4.0f);
  alone.close();
  plain.close(false);
  EXPECT_EQ(test::readFileBytes(withBaseline / kSettingsFileName), test::readFileBytes(without / kSettingsFileName));
}

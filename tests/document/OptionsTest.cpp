// Settings object and sk_options.ini: defaults, the reader's clamps and keep-rules, the writer's
// key order and value forms, writing only after the terms were accepted, keys the program does
// not know surviving a rewrite, one bad value not stopping the reading, and a full round trip;
// two copies of the program saving one after the other: a key (or the font list) one changed and
// the other did not survives, where both changed it the last to save wins, copies started before
// any file existed keep each other's changes, and one copy alone writes what it always wrote.
#include "document/Options.h"

#include "support/TestEnvironment.h"

#include <algorithm>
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

void writeFile(const std::filesystem::path& p, const std::string& text)
{
  skivora::test::writeFileBytes(p, text);
}

// Reads settings from a text without any file on disk. The options and controls live on between
// calls, so a second read() is laid over the result of the first, as the unit test below needs.
// Palette and system fonts are left unset.
struct Reader {
  TSK_Options options;
  SettingsControls controls;

  void read(const std::string& iniText)
  {
    SettingsReadTargets targets;
    targets.controls = &controls;
    readSettings(IniFile::parse(iniText), options, targets);
  }
};

// A palette held in memory, so that tests can set entries before a read and look at them
// afterwards. Indexes are not checked: callers have to stay below paletteEntryCount(), which is 40
// unless a test resizes the vector.
class FakePalette : public PaletteSettingsAccess {
public:
  std::vector<PaletteEntrySettings> entries = std::vector<PaletteEntrySettings>(40);
  int paletteEntryCount() const override { return int(entries.size()); }
  PaletteEntrySettings paletteEntrySettings(int i) const override { return entries[size_t(i)]; }
  void setPaletteEntrySettings(int i, const PaletteEntrySettings& e) override { entries[size_t(i)] = e; }
};

} // namespace

// These values matter beyond a first start: the reader leaves them in place when a key's value is
// unreadable, and other tests here count on 0.001, 0.45 and the thread code.
TEST(Options, DefaultsOfTheSettingsObject)
{
  const TSK_Options o;
  EXPECT_FALSE(o.IsFixedPitchDefault);
  EXPECT_TRUE(o.ForceFitLastPrick);
  EXPECT_EQ(o.AutoPitchSteps, 50);
  EXPECT_EQ(o.AutoPitchPrecision, 0.001f);
  EXPECT_EQ(o.SVGDotRadius, 0.5f);
  EXPECT_EQ(o.PrintCalibration.x, 100.0f);
  EXPECT_EQ(o.PrintCalibration.y, 100.0f);
  EXPECT_EQ(o.StitchColor, 0xFFFFFFFFu);
  EXPECT_EQ(o.ThreadCycleMm, 1260.0f);
  EXPECT_EQ(o.ThreadDiameterMm, 0.45f);
  EXPECT_EQ(o.LastThreadCode, "MEISI_SF:MS101");
  EXPECT_TRUE(o.ReverseCursorKeyGridAreaMove);
  EXPECT_EQ(o.WhiteBGColor, 0xFFF8F8F8u);
  EXPECT_TRUE(o.LoadDemoProjectAtStartup);
  EXPECT_TRUE(o.PinSideBar);
  EXPECT_EQ(o.NotchAngle, 45.0f);
  EXPECT_EQ(o.AutoPrickMode, 0);
  EXPECT_EQ(o.CornerAngleThreshold, 160.0f);
  // A new object has no accepted terms, and SaveOptions writes nothing in that state.
  EXPECT_FALSE(o.licenseAccepted());
}

TEST(Options, DotRadiusWrittenWithDecimalCommaReadsAsDecimal)
{
  // The result must be 0.75, neither the default 0.5 nor the 0 that a reader stopping at the comma
  // would give.
  Reader r;
  r.read("[SVG]\nDotRadius=0,75\n");
  EXPECT_EQ(r.options.SVGDotRadius, 0.75f);
}

TEST(Options, CornerModeIsClampedAndDrivesTheAngleBox)
{
  // Modes run from 0 to 2, and values outside are moved to the nearer end: 5 becomes 2, -3 becomes
  // 0. The angle box is enabled for mode 0 alone.
  struct Case {
    const char* value;
    int mode;
    bool angleEnabled;
  } cases[] = {{"5", 2, false}, {"-3", 0, true}, {"1", 1, false}, {"0", 0, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    Reader r;
    r.read(std::string("[AutoPricking]\nCornerMode=") + c.value + "\nCornerAngleThreshold=150\n");
    EXPECT_EQ(r.controls.cmbCornerMode, c.mode);
    EXPECT_EQ(r.options.AutoPrickMode, c.mode);
    EXPECT_EQ(r.controls.cornerAngleEnabled(), c.angleEnabled);
    // The angle is read even when its box is disabled, so a stored 150 is not lost under another
    // mode.
    EXPECT_EQ(r.controls.nbCornerAngle, 150.0f);
  }
}

TEST(Options, ThreadDiameterAndThreadCodeOnlyReplaceWithUsableValues)
{
  // Zero, a negative number and plain text are all refused as a diameter and leave 0.45.
  for (const char* diameter : {"0", "-1", "abc"}) {
    SCOPED_TRACE(diameter);
    Reader r;
    // A code other than the default is set first; otherwise keeping the old code could not be told
    // from resetting it. The empty LastThreadCode in the file must not wipe it.
    r.options.LastThreadCode = "FIL:123";
    r.read(std::string("[Stitch]\nThreadDiameterMm=") + diameter + "\nLastThreadCode=\n");
    EXPECT_EQ(r.options.ThreadDiameterMm, 0.45f);
    EXPECT_EQ(r.options.LastThreadCode, "FIL:123");
  }
  Reader r;
  r.read("[Stitch]\nThreadDiameterMm=0.6\nLastThreadCode=MEISI_SF:MS200\n");
  EXPECT_EQ(r.options.ThreadDiameterMm, 0.6f);
  EXPECT_EQ(r.options.LastThreadCode, "MEISI_SF:MS200");
}

TEST(Options, OneUnreadableValueKeepsItsDefaultAndReadingGoesOn)
{
  Reader r;
  // "fast" is no number, so that key keeps its default. The next key of the same section and the
  // two later sections must still be read.
  r.read("[AutoPitch]\nAutoPitchPrecision2=fast\nAutoPitchStopGap=0,2\n"
         "[Notch]\nNotchDepth=3.5\n[LeatherSim]\nNotifyNew=1\n");
  EXPECT_EQ(r.options.AutoPitchPrecision, 0.001f);
  EXPECT_EQ(r.options.AutoPitchStopGap, 0.2f);
  EXPECT_EQ(r.options.NotchDepth, 3.5f);
  EXPECT_TRUE(r.options.NotifyNewOrUpdatedSimImages);
}

TEST(Options, ReaderAppliesControlsAndDimensionLimits)
{
  Reader r;
  // Several numbers lie outside their limits on purpose: LineType 99 becomes 7, the dimension
  // FontSize 500 becomes 200, Precision 9 becomes 6, and a text FontSize of 0 becomes 1. Gap 1.25
  // is within range and passes unchanged.
  r.read("[AutoPricking]\nIsFixedPitchDefault=1\n[Stitch]\nShowStitchPattern=1\n"
         "[General]\nPinSidebar=0\nLangID=de\n[Demo]\nLoadAtStartup=0\n"
         "[Dimension]\nLineType=99\nGap=1.25\nFontSize=500\nPrecision=9\n[Text]\nFontFace=Noto Sans\nFontSize=0\n");
  EXPECT_TRUE(r.controls.rbFixedPitch);
  EXPECT_TRUE(r.options.ShowStitchPattern);
  EXPECT_TRUE(r.controls.chkShowStitchPattern);
  // The sidebar and demo switches must reach both the check box and the option, since the two are
  // stored separately.
  EXPECT_FALSE(r.controls.chkPinSideBar);
  EXPECT_FALSE(r.options.PinSideBar);
  EXPECT_FALSE(r.controls.chkOpenDemoAtStartup);
  EXPECT_FALSE(r.options.LoadDemoProjectAtStartup);
  EXPECT_EQ(r.options.LangID, "de");
  EXPECT_EQ(r.controls.cmbDim_Pallet, 7);
  EXPECT_EQ(r.controls.nbDim_Gap1, 1.25f);
  EXPECT_EQ(r.controls.nbDMS_FontSize, 200.0f);
  EXPECT_EQ(r.controls.nbDMS_Precision, 6.0f);
  EXPECT_EQ(r.options.DefaultFont, "Noto Sans");
  EXPECT_EQ(r.controls.nbFontSize, 1.0f);
}

TEST(Options, FontSectionFillsTheFontBox)
{
  SettingsReadTargets targets;
  SettingsControls controls;
  targets.controls = &controls;
  // The system's fonts come through a callback. The first read below takes its list from here, the
  // later ones from the file.
  targets.systemFontFamilies = [] { return std::vector<std::string>{"DejaVu Sans", "Yu Gothic UI"}; };

  TSK_Options o;
  readSettings(IniFile::parse("[Version]\nAppVersion=3.7.5\n"), o, targets); // RequireReset missing: rebuild
  EXPECT_EQ(controls.cmbFontNames.items, (std::vector<std::string>{"DejaVu Sans", "Yu Gothic UI"}));
  // The selected font is not simply the first of the list.
  EXPECT_EQ(controls.cmbFontNames.selectedName(), "Yu Gothic UI");

  // Starting from new controls keeps the names of the previous read out of the next comparison.
  controls = SettingsControls();
  // The list is taken from the file because RequireReset is 0. Of the three counted families the
  // empty family1 is skipped, so the box gets two names and no blank entry.
  readSettings(IniFile::parse("[Font]\nRequireReset=0\ncount=3\nfamily0=Arial\nfamily1=\nfamily2=Noto Serif\n"), o,
               targets);
  EXPECT_EQ(controls.cmbFontNames.items, (std::vector<std::string>{"Arial", "Noto Serif"}));

  // A damaged count must not make the reader walk two billion keys.
  controls = SettingsControls();
  readSettings(IniFile::parse("[Font]\nRequireReset=0\ncount=2000000000\nfamily0=Arial\n"), o, targets);
  EXPECT_EQ(controls.cmbFontNames.items, (std::vector<std::string>{"Arial"}));
}

TEST(Options, PaletteSectionsReadOverBuiltInValues)
{
  FakePalette palette;
  // Entry 3 starts with values of its own, so that a value kept and a value reset to the general
  // default give different results.
  palette.entries[3].dash = TStrokeDash::Dash;
  palette.entries[3].thickness = 1.1f;
  SettingsReadTargets targets;
  targets.palette = &palette;
  TSK_Options o;
  // Colours are stored as unsigned decimals: 4294901760 is 0xFFFF0000 and 4278190335 is
  // 0xFF0000FF.
  readSettings(IniFile::parse("[LinePallet3]\nThickness=0,8\nColor=4294901760\nColorW=4278190335\nDash=Wavy\n"
                              "NotForPrint=1\n"),
               o, targets);
  EXPECT_EQ(palette.entries[3].thickness, 0.8f);
  EXPECT_EQ(palette.entries[3].color, 0xFFFF0000u);
  EXPECT_EQ(palette.entries[3].colorW, 0xFF0000FFu);
  EXPECT_EQ(palette.entries[3].dash, TStrokeDash::Dash); // unknown name keeps the dash
  EXPECT_TRUE(palette.entries[3].notForPrint);
  EXPECT_EQ(palette.entries[4].thickness, 2.0f); // no section: built-in values stay

  // A missing Dash and an unknown one are treated differently. Entry 3 still has Dash from before;
  // "Wavy" left it alone, but a section without the key sets it to Solid.
  readSettings(IniFile::parse("[LinePallet3]\nThickness=1\n"), o, targets);
  EXPECT_EQ(palette.entries[3].dash, TStrokeDash::Solid); // a missing Dash reads as "Solid"
}

TEST(Options, NothingIsWrittenBeforeTheTermsAreAccepted)
{
  const auto dir = test::makeScratchFolder("options-unaccepted");
  TSK_Options o;
  SettingsControls c;
  // Refusing is reported by the return value, not by an exception, and not even an empty file may
  // appear.
  EXPECT_FALSE(SaveOptions(dir, o, {&c, nullptr, "en"}));
  EXPECT_FALSE(std::filesystem::exists(dir / "sk_options.ini"));
  // Having accepted an older version of the terms does not count: the stored version must be the
  // current one before anything is written.
  o.LastLicenseVer = "20200101";
  EXPECT_FALSE(SaveOptions(dir, o, {&c, nullptr, "en"}));
  EXPECT_FALSE(std::filesystem::exists(dir / "sk_options.ini"));
}

TEST(Options, FirstWriteStartsWithVersionAndResetsTheFontRequest)
{
  const auto dir = test::makeScratchFolder("options-first");
  TSK_Options o;
  SettingsControls c;
  FakePalette palette;
  // Without this, SaveOptions would return false and there would be no file to look at.
  o.LastLicenseVer = kCurrentLicenseVersion;
  ASSERT_TRUE(SaveOptions(dir, o, {&c, &palette, "en"}));
  const std::string text = readFile(dir / "sk_options.ini");
  // Searching backwards from position 0 can match at the start alone, so this checks what the file
  // begins with.
  EXPECT_EQ(text.rfind("[Version]\nAppVersion=3.7.5\n", 0), 0u) << text;

  const auto ini = IniFile::parse(text);
  // With "0" stored, the next start reads the font list from the file instead of rebuilding it.
  // The count is 0 because the controls hold no fonts in this test.
  EXPECT_EQ(ini.value("Font", "RequireReset"), "0");
  EXPECT_EQ(ini.value("Font", "count"), "0");
  EXPECT_EQ(ini.value("Text", "FontFace"), "Arial"); // no font selected
  EXPECT_EQ(ini.value("Version", "LastLicVer"), "20240908");
  EXPECT_EQ(ini.value("AutoPitch", "AutoPitchPrecision2"), "0.00100000004749745");
  EXPECT_EQ(ini.value("General", "LangID"), "en");
  EXPECT_FALSE(ini.value("MCP", "EnableServer")); // never written by the program

  // The order of a newly written file. The palette sections, one for each of the fake palette's 40
  // entries, stand between Notch and Font.
  std::vector<std::string> expected = {"Version",    "AutoSave",  "AutoPricking", "AutoPitch", "Edit", "SVG",
                                       "Print",      "BoxStitch", "DXF",          "Dimension", "Text", "Stitch",
                                       "ZoomScroll", "General",   "Demo",         "Notch"};
  for (int i = 0; i < 40; ++i) expected.push_back("LinePallet" + std::to_string(i));
  expected.insert(expected.end(), {"Font", "LeatherSim"});
  EXPECT_EQ(ini.sectionNames(), expected);
  EXPECT_EQ(ini.keyNames("Version"), (std::vector<std::string>{"AppVersion", "LastLicVer"}));
  EXPECT_EQ(ini.keyNames("AutoPitch"), (std::vector<std::string>{"ForceFitLastPrick", "AutoPitchSteps2",
                                                                 "AutoPitchPrecision2", "AutoPitchStopGap"}));
  EXPECT_EQ(ini.keyNames("Stitch"),
            (std::vector<std::string>{"ShowStitchPattern", "ThreadThickness", "ThreadCycleMm", "LeatherThicknessMm",
                                      "ThreadStartPhase", "ThreadDiameterMm", "LastThreadCode"}));
  EXPECT_EQ(ini.keyNames("LinePallet0"),
            (std::vector<std::string>{"Thickness", "Color", "ColorW", "Dash", "NotForPrint"}));
}

TEST(Options, UnknownSectionsAndKeysSurviveAWrite)
{
  const auto dir = test::makeScratchFolder("options-unknown");
  // The file mixes the program's own keys with a foreign section, a foreign key inside [Version],
  // and a font entry without a count.
  writeFile(dir / "sk_options.ini", "[MCP]\nEnableServer=1\n[Version]\nAppVersion=3.7.4\nLastLicVer=20240908\n"
                                    "BuildNote=keep me\n[Plugins]\nPath=/opt/x\n[Font]\nfamily7=Stale\n");
  TSK_Options o;
  SettingsControls c;
  // Loading also brings in LastLicVer from the file, which is why the save below is allowed
  // without setting the accepted version by hand.
  LoadOptions(dir, o, {&c, nullptr, {}});
  EXPECT_EQ(o.LastVersion, "3.7.4");
  EXPECT_TRUE(readAutomationServerEnabled(dir));
  ASSERT_TRUE(SaveOptions(dir, o, {&c, nullptr, "en"}));

  const auto ini = IniFile::load(dir / "sk_options.ini");
  EXPECT_EQ(ini.value("MCP", "EnableServer"), "1");
  EXPECT_EQ(ini.value("Plugins", "Path"), "/opt/x");
  EXPECT_EQ(ini.value("Version", "BuildNote"), "keep me");
  EXPECT_EQ(ini.value("Version", "AppVersion"), "3.7.5");
  EXPECT_FALSE(ini.value("Font", "family7")); // beyond the written count: the program's own left-over
  EXPECT_TRUE(readAutomationServerEnabled(dir));
}

TEST(Options, FontKeyWithAHugeNumberNoLongerStopsTheSettingsBeingSaved)
{
  // writeSettings removed left-over family keys with std::stoull, which threw out_of_range for
  // this key: every exit failed to save the settings, for ever.
  const auto dir = test::makeScratchFolder("options-huge-family");
  // The two numbers lie on either side of a limit: 18446744073709551615 is the largest unsigned
  // 64-bit value, and 99999999999999999999 no longer fits. Both are beyond count=1, so both keys
  // must be removed, while family0 stays.
  writeFile(dir / "sk_options.ini", "[Version]\nLastLicVer=" + std::string(kCurrentLicenseVersion) +
                                        "\n[Font]\nRequireReset=0\ncount=1\nfamily0=Arial\n"
                                        "family99999999999999999999=X\nfamily18446744073709551615=Y\n");
  TSK_Options o;
  SettingsControls c;
  LoadOptions(dir, o, {&c, nullptr, {}});
  EXPECT_EQ(c.cmbFontNames.items, (std::vector<std::string>{"Arial"}));
  // Flipping an option gives the save something to write, and the last check shows that it reached
  // the file.
  o.UseAutoSave = !o.UseAutoSave;
  ASSERT_NO_THROW(EXPECT_TRUE(SaveOptions(dir, o, {&c, nullptr, "en"})));

  const auto ini = IniFile::load(dir / "sk_options.ini");
  EXPECT_EQ(ini.value("Font", "family0"), "Arial");
  EXPECT_FALSE(ini.value("Font", "family99999999999999999999"));
  EXPECT_FALSE(ini.value("Font", "family18446744073709551615"));
  EXPECT_EQ(ini.value("AutoSave", "UseAutoSave"), o.UseAutoSave ? "1" : "0");
}

TEST(Options, OnlyIniFileErrorLeavesTheSettingsWriter)
{
  // Only the reading of an entry fails; the count is still 40, so the writer does get as far as
  // asking for one.
  class ThrowingPalette : public FakePalette {
  public:
    PaletteEntrySettings paletteEntrySettings(int) const override { throw std::out_of_range("palette"); }
  };
  const auto dir = test::makeScratchFolder("options-writer-throws");
  TSK_Options o;
  o.LastLicenseVer = kCurrentLicenseVersion;
  SettingsControls c;
  ThrowingPalette palette;
  // The out_of_range from the palette must come out as IniFileError, so a caller that catches this
  // one type has handled a failed save.
  EXPECT_THROW(SaveOptions(dir, o, {&c, &palette, "en"}), IniFileError);
}

// The switch is off in all three cases: no file, a value that is no integer, and an explicit 0.
// Only a readable number other than 0 can turn it on.
TEST(Options, AutomationSwitchIsOffWhenMissingOrUnreadable)
{
  const auto dir = test::makeScratchFolder("options-mcp");
  EXPECT_FALSE(readAutomationServerEnabled(dir));
  writeFile(dir / "sk_options.ini", "[MCP]\nEnableServer=yes\n");
  EXPECT_FALSE(readAutomationServerEnabled(dir));
  writeFile(dir / "sk_options.ini", "[MCP]\nEnableServer=0\n");
  EXPECT_FALSE(readAutomationServerEnabled(dir));
}

TEST(Options, StitchSimulationShownComesBackShown)
{
  const auto dir = test::makeScratchFolder("options-stitch");
  TSK_Options o;
  SettingsControls c;
  o.LastLicenseVer = kCurrentLicenseVersion;
  // Set on the options object alone; after loading, both the option and its check box must show
  // it.
  o.ShowStitchPattern = true;
  ASSERT_TRUE(SaveOptions(dir, o, {&c, nullptr, "en"}));

  TSK_Options again;
  SettingsControls againControls;
  LoadOptions(dir, again, {&againControls, nullptr, {}});
  EXPECT_TRUE(again.ShowStitchPattern);
  EXPECT_TRUE(againControls.chkShowStitchPattern);
}

TEST(Options, WriteThenReadGivesTheSameSettingsAndTheSameFile)
{
  const auto dir = test::makeScratchFolder("options-roundtrip");
  TSK_Options o;
  SettingsControls c;
  FakePalette palette;
  o.LastLicenseVer = kCurrentLicenseVersion;
  // The values are chosen away from the defaults where these are known, such as 77 steps against
  // 50 and a notch angle of 30 against 45, so a key that is not written or not read shows up as a
  // difference.
  o.UseAutoSave = true;
  o.AutoPitchSteps = 77;
  o.AutoPitchStopGap = 0.3f;
  o.PrintCalibration = {99.5f, 100.25f};
  o.StitchThickness = 2.5f;
  o.LastThreadCode = "X:1";
  o.NotchAngle = 30.0f;
  o.NewPrickingIronsAdded = true;
  o.LeatherSimImageChoiseMade = true;
  // The corner mode is set on the control while the option still holds 0. Reading back 2 shows
  // that the writer takes it from the control.
  c.cmbCornerMode = 2;
  c.nbCornerAngle = 120.0f;
  c.cmbDim_Pallet = 3;
  c.nbDim_Gap1 = 0.75f;
  c.nbDMS_FontSize = 3.5f;
  // Precision is stored as a whole number, so 2.4 comes back as 2.0 below.
  c.nbDMS_Precision = 2.4f;
  c.cmbFontNames.items = {"Noto Sans", "DejaVu Serif"};
  c.cmbFontNames.selected = 1;
  c.nbFontSize = 12.5f;
  // The options object still has its default true for the sidebar and the demo. False must come
  // back, so the controls decide what is written for these two.
  c.chkPinSideBar = false;
  c.chkOpenDemoAtStartup = false;
  palette.entries[5] = {1.8f, 0xFF808080, 0xFFA9A9A9, TStrokeDash::DashDot, true};
  // The language in the file comes from this argument; o.LangID is not set in this test.
  ASSERT_TRUE(SaveOptions(dir, o, {&c, &palette, "ja"}));
  const std::string first = readFile(dir / "sk_options.ini");

  TSK_Options o2;
  SettingsControls c2;
  FakePalette palette2;
  LoadOptions(dir, o2, {&c2, &palette2, {}});
  EXPECT_EQ(o2.LastVersion, "3.7.5");
  EXPECT_EQ(o2.LastLicenseVer, "20240908");
  EXPECT_TRUE(o2.UseAutoSave);
  EXPECT_EQ(o2.AutoPitchSteps, 77);
  EXPECT_EQ(o2.AutoPitchStopGap, 0.3f);
  EXPECT_EQ(o2.PrintCalibration.x, 99.5f);
  EXPECT_EQ(o2.PrintCalibration.y, 100.25f);
  EXPECT_EQ(o2.StitchThickness, 2.5f);
  EXPECT_EQ(o2.LastThreadCode, "X:1");
  EXPECT_EQ(o2.NotchAngle, 30.0f);
  EXPECT_TRUE(o2.NewPrickingIronsAdded);
  EXPECT_TRUE(o2.LeatherSimImageChoiseMade);
  EXPECT_EQ(o2.LangID, "ja");
  EXPECT_EQ(o2.AutoPrickMode, 2);
  EXPECT_EQ(c2.cmbCornerMode, 2);
  EXPECT_EQ(c2.nbCornerAngle, 120.0f);
  EXPECT_EQ(c2.cmbDim_Pallet, 3);
  EXPECT_EQ(c2.nbDim_Gap1, 0.75f);
  EXPECT_EQ(c2.nbDMS_FontSize, 3.5f);
  EXPECT_EQ(c2.nbDMS_Precision, 2.0f);
  EXPECT_EQ(c2.cmbFontNames.items, c.cmbFontNames.items);
  // The font with index 1 in the box is stored as the text font and comes back as DefaultFont.
  EXPECT_EQ(o2.DefaultFont, "DejaVu Serif");
  EXPECT_EQ(c2.nbFontSize, 12.5f);
  EXPECT_FALSE(c2.chkPinSideBar);
  EXPECT_FALSE(c2.chkOpenDemoAtStartup);
  EXPECT_EQ(palette2.entries[5].thickness, 1.8f);
  EXPECT_EQ(palette2.entries[5].color, 0xFF808080u);
  EXPECT_EQ(palette2.entries[5].dash, TStrokeDash::DashDot);
  EXPECT_TRUE(palette2.entries[5].notForPrint);

  // The writer takes FontFace from the selected font and falls back to Arial without one. The font
  // that was read must therefore be selected again before saving, or the second file could differ.
  c2.cmbFontNames.select(o2.DefaultFont);
  ASSERT_TRUE(SaveOptions(dir, o2, {&c2, &palette2, o2.LangID}));
  EXPECT_EQ(readFile(dir / "sk_options.ini"), first);
}

TEST(Options, UnitModeSetsTheLengthFormat)
{
  TSK_Options o;
  // Millimetres use tick intervals of 10 and 5, inches 8 and 4. Changing the unit has to change
  // the format settings with it, as the reads below check.
  EXPECT_EQ(o.UnitMode, TUnitMode::umMM);
  EXPECT_EQ(o.LengthFormatSettings.LargeTickInterval, 10);
  EXPECT_EQ(o.LengthFormatSettings.SmallTickInterval, 5);
  EXPECT_EQ(o.LengthFormatSettings.InchDisplayMode, TInchDisplayMode::idmHybrid);

  Reader r;
  r.read("[General]\nUnit=1\n");
  EXPECT_EQ(r.options.UnitMode, TUnitMode::umIN);
  EXPECT_EQ(r.options.LengthFormatSettings.UnitMode, TUnitMode::umIN);
  EXPECT_EQ(r.options.LengthFormatSettings.LargeTickInterval, 8);
  EXPECT_EQ(r.options.LengthFormatSettings.SmallTickInterval, 4);
  EXPECT_EQ(r.options.LengthFormatSettings.InchDecimalDigits, 6);
  EXPECT_EQ(r.options.LengthFormatSettings.InchFractionDenom, 64);
  EXPECT_EQ(r.options.LengthFormatSettings.MmDecimalDigits, 2);

  // The same Reader is used again, so inches are in force when the invalid 7 arrives. The unit
  // stays as it was and does not fall back to the default millimetres.
  r.read("[General]\nUnit=7\n"); // no such unit: the inches stay
  EXPECT_EQ(r.options.UnitMode, TUnitMode::umIN);

  IniFile ini;
  // writeSettings fills an IniFile in memory and does not ask for accepted terms, which these
  // options lack; that check belongs to SaveOptions.
  writeSettings(ini, r.options, {&r.controls, nullptr, "en"});
  EXPECT_EQ(ini.value("General", "Unit"), "1");
  EXPECT_EQ(ini.keyNames("General"), (std::vector<std::string>{"LangID", "PinSidebar", "Unit", "NewSet"}));
}

// One table drives reading and writing: a first write holds exactly the table's keys, each once,
// in the table's order, besides the palette sections and the font list.
TEST(Options, WrittenKeysAreTheTableOfKeys)
{
  const auto dir = test::makeScratchFolder("options-table");
  TSK_Options o;
  SettingsControls c;
  o.LastLicenseVer = kCurrentLicenseVersion;
  ASSERT_TRUE(SaveOptions(dir, o, {&c, nullptr, "en"}));
  const auto ini = IniFile::load(dir / "sk_options.ini");

  std::vector<std::pair<std::string, std::string>> written;
  for (const std::string& section : ini.sectionNames()) {
    // The font entries depend on the list's length and are not in the table. No palette is passed,
    // so there are no palette sections to skip.
    if (section == "Font") continue;
    for (const std::string& key : ini.keyNames(section)) written.emplace_back(section, key);
  }
  auto table = SettingsFileKeys();
  // Brings the table into the file's order of sections. The sort must be stable: keys of one
  // section compare equal and keep the table's order, which is the order being tested. A section
  // absent from the file sorts to the end and makes the comparison fail.
  std::stable_sort(table.begin(), table.end(), [&](const auto& a, const auto& b) {
    const auto sections = ini.sectionNames();
    // Both searches run over the same local copy, as iterators of two separate vectors could not
    // be compared.
    return std::find(sections.begin(), sections.end(), a.first) < std::find(sections.begin(), sections.end(), b.first);
  });
  EXPECT_EQ(written, table);
  auto unique = SettingsFileKeys();
  std::sort(unique.begin(), unique.end());
  // After sorting, equal pairs would stand side by side, so finding no neighbours alike means that
  // each key occurs once.
  EXPECT_EQ(std::adjacent_find(unique.begin(), unique.end()), unique.end());
}

// Two copies of the program over one settings file, each saving at its shut-down one after the
// other.
namespace {

// Start of a settings file with the current terms accepted; a copy that loads it is allowed to
// save.
constexpr const char* kAccepted = "[Version]\nAppVersion=3.7.5\nLastLicVer=20240908\n";
// RequireReset=0 makes a starting copy take these three names instead of building a list from the
// system.
constexpr const char* kFontList = "[Font]\nRequireReset=0\ncount=3\nfamily0=Arial\nfamily1=Courier\nfamily2=Times\n";

// One copy of the program: its settings, the controls that store values, its palette.
struct Copy {
  explicit Copy(std::filesystem::path f) : folder(std::move(f)) {}
  std::filesystem::path folder;
  TSK_Options options;
  SettingsControls controls;
  FakePalette palette;
  // What this copy held at the end of its start-up. A save compares against it to tell the values
  // this copy changed from those it merely still holds.
  SettingsFileBaseline baseline;

  // Made anew for each call because it holds addresses of this object's members; a stored one
  // would point to the old object after a Copy is returned by value.
  SettingsWriteSources sources() { return {&controls, &palette, "en"}; }
  // Reads the file; remember() then marks the end of start-up.
  void load(bool withBaseline = true)
  {
    SettingsReadTargets targets;
    targets.controls = &controls;
    targets.palette = &palette;
    // Without a baseline the file is read in the plain way, which the tests use for comparison and
    // for reading back.
    LoadOptions(folder, options, targets, withBaseline ? &baseline : nullptr);
  }
  // Must run after everything that start-up settles. A value set later counts as this copy's own
  // change and is written over what another copy has saved.
  void remember() { baseline.own = settingsAsWritten(options, sources()); }
  void start()
  {
    load();
    remember();
  }
  void close(bool withBaseline = true)
  {
    // ASSERT_TRUE needs a function returning void and leaves only this one; the calling test goes
    // on after a failed save.
    ASSERT_TRUE(SaveOptions(folder, options, sources(), withBaseline ? &baseline : nullptr));
  }
};

// The settings file as a fresh copy reads it.
Copy readBack(const std::filesystem::path& folder)
{
  Copy c(folder);
  // This copy never saves, so it needs no baseline.
  c.load(false);
  return c;
}

} // namespace

TEST(SharedSettingsFile, ACopyClosingLastKeepsWhatTheOtherChangedAndItDidNot)
{
  const auto folder = test::makeScratchFolder("shared-settings-kept");
  test::writeFileBytes(folder / kSettingsFileName, std::string(kAccepted) + kFontList);
  Copy a(folder), b(folder);
  // Both copies read the file before either saves, so B holds the old values while A changes the
  // file.
  a.start();
  b.start();

  a.controls.cmbFontNames.items = {"Alpha", "Beta", "Gamma", "Delta"};
  a.options.SVGDotRadius = 0.75f;
  a.palette.entries[3].thickness = 0.7f;
  a.close();
  b.options.NotchDepth = 3.5f;
  // B still has the old dot radius of 0.5, the three old fonts and the old palette in memory.
  // Having changed none of these, it must leave A's values in the file and add only its own notch
  // depth.
  b.close();

  const Copy back = readBack(folder);
  EXPECT_EQ(back.controls.cmbFontNames.items, (std::vector<std::string>{"Alpha", "Beta", "Gamma", "Delta"}));
  EXPECT_EQ(back.options.SVGDotRadius, 0.75f);
  EXPECT_EQ(back.palette.entries[3].thickness, 0.7f);
  EXPECT_EQ(back.options.NotchDepth, 3.5f) << "the last copy's own change is written too";
}

TEST(SharedSettingsFile, WhenBothChangedAKeyTheLastToCloseWins)
{
  // Both orders are tried, so that the result is shown to depend on who saves last and not on
  // which copy it is.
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
    // The font list is one unit. If B saves last, its single font replaces all four of A's;
    // merging by key would leave A2 to A4 behind B1.
    EXPECT_EQ(back.controls.cmbFontNames.items, last.controls.cmbFontNames.items) << "the list whole, no left-overs";
    const std::string text = test::readFileBytes(folder / kSettingsFileName);
    // The raw text is checked as well, since a reader that stops at count would not show left-over
    // keys. "family1=" may be present only if the last list has more than one font.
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
    // Called after the fonts and the terms are set, so neither counts as a change of this copy.
    // Otherwise B's five system fonts would replace the two that A kept.
    c->remember();
  }
  a.controls.cmbFontNames.items = {"Arial", "Times"};
  a.close();
  b.options.UseAutoSave = true;
  b.close();

  const Copy back = readBack(folder);
  EXPECT_EQ(back.controls.cmbFontNames.items, (std::vector<std::string>{"Arial", "Times"}));
  EXPECT_TRUE(back.options.UseAutoSave);
  // Both copies had this value before remember(), so neither sees it as its own change. It still
  // has to reach the file, which did not exist before the first save.
  EXPECT_EQ(back.options.LastLicenseVer, kCurrentLicenseVersion);
}

TEST(SharedSettingsFile, OneCopyAloneWritesWhatItWroteWithoutTheBaseline)
{
  // An older file: another version, a decimal comma, a key and a section the program does not
  // know, families beyond the count.
  const std::string original = std::string("[Version]\r\nAppVersion=3.6.0\r\nLastLicVer=20240908\r\n") +
                               "[SVG]\r\nDotRadius=0,75\r\nOther=1\r\n[Mine]\r\nx=y\r\n" +
                               "[Font]\r\nRequireReset=0\r\ncount=1\r\nfamily0=Arial\r\nfamily1=Old\r\n";
  // Two folders start from the same bytes; one copy works with a baseline and the other without.
  // With nobody else writing, the two files must stay equal.
  const auto withBaseline = test::makeScratchFolder("shared-settings-alone");
  const auto without = test::makeScratchFolder("shared-settings-plain");
  for (const auto& folder : {withBaseline, without}) test::writeFileBytes(folder / kSettingsFileName, original);

  Copy alone(withBaseline), plain(without);
  alone.start();
  plain.load(false);
  // Touches one value of each kind: a plain option, the font list and a palette entry. Each call
  // adds another "Times", so the list differs from the saved one in the second round too.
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
  // A second round from the same running copies checks that the first save left the baseline fit
  // for the next: the new notch depth of 4 and the longer font list must again be written just as
  // without it.
  change(alone, 4.0f);
  change(plain, 4.0f);
  alone.close();
  plain.close(false);
  EXPECT_EQ(test::readFileBytes(withBaseline / kSettingsFileName), test::readFileBytes(without / kSettingsFileName));
}

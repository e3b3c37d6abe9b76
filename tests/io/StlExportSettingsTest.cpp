// The STL export options and "STLExport.ini":
//  - without a file every option has its default, and the pipeline settings follow from them
//    (chamfers of size 0 make a plain extrusion);
//  - keys are written in the fixed order, numbers with '.', Booleans "1"/"0", the colour as
//    eight hexadecimal digits that read back exactly; unreadable text gives the default;
//  - "EngraveSide" and "OuterMode" outside their values read as none / margin and are written 0;
//  - stored values are limited to their boxes; in inch mode the pattern boxes are inches, and
//    lengths stored under the other unit (by "PatternUnit") are converted when read.
#include "io/StlExportSettings.h"

#include "document/IniFile.h"
#include "platform/NumberText.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

using namespace skivora;
using namespace skivora::test;

// Two stages are pinned: what loading a missing file gives, then what the extrusion, path and jig
// settings make of those values.
TEST(StlExportSettings, FirstShowingWithoutAFileHasTheDefaults)
{
  const TSTLExportOptions o = LoadSTLExportOptions(makeScratchFolder("stl-none") / "STLExport.ini");
  // Equality with a fresh struct would still hold if a default were changed in the struct itself,
  // so the lines below pin the numbers one by one.
  EXPECT_EQ(o, TSTLExportOptions{});
  EXPECT_EQ(o.Thickness, 2.5);
  EXPECT_EQ(ComboIndexToEdgeMode(o.EdgeTopMode), TSTLEdgeMode::semChamfer);
  EXPECT_EQ(ComboIndexToEdgeMode(o.EdgeBottomMode), TSTLEdgeMode::semChamfer);
  EXPECT_EQ(o.FilletSteps, 6);
  EXPECT_TRUE(o.StitchAsRound);
  EXPECT_EQ(o.StitchDiameter, 1.6);
  EXPECT_EQ(o.EngraveSide, TSTLEngraveSide::Top);
  EXPECT_EQ(o.EngraveDepth, 0.4);
  EXPECT_EQ(o.MaterialPreset, 0);
  EXPECT_EQ(o.Color, 0xFFCD853Fu);
  EXPECT_FALSE(o.TemplateMode);

  // Both edge modes default to chamfer, yet with sizes of 0 the edge kinds must come out as None:
  // the size decides as well as the mode.
  const TExtrudeSettings e = ExtrudeSettingsOf(o, TUnitMode::umMM);
  EXPECT_EQ(e.Height, 2.5);
  EXPECT_EQ(e.TopEdgeKind(), TEdgeKind::None) << "a chamfer of size 0 is a plain extrusion";
  EXPECT_EQ(e.BottomEdgeKind(), TEdgeKind::None);
  EXPECT_FALSE(e.SkipDegenerate);
  const TSTLPathPrepSettings p = PathPrepSettingsOf(o, TUnitMode::umMM);
  // The depth of 0.4 gets through because the default side is Top; with the side None the same
  // function gives 0.
  EXPECT_FLOAT_EQ(p.EngraveDepth, 0.4f);
  EXPECT_FLOAT_EQ(p.JoinTolerance, 0.2f);
  // The jig settings take no unit, unlike the two calls above, because the jig lengths stay in
  // millimetres in either display mode.
  const TSTLTemplateSettings j = JigSettingsOf(o);
  EXPECT_TRUE(j.FlipZForPreview);
  EXPECT_EQ(j.OuterMargin, 5.0);
  EXPECT_EQ(j.CentroidFingerDiameter, 8.0);
}

TEST(StlExportSettings, KeysAreWrittenInTableOrder)
{
  IniFile ini;
  WriteSTLExportOptions(ini, TSTLExportOptions{});
  // The object starts empty, so the order comes wholly from the writer. The whole text is
  // compared: a key that is added, moved or formatted differently fails here, and a new option
  // needs its line in this list.
  EXPECT_EQ(ini.text(), "[STL]\n"
                        "Thickness=2.5\n"
                        "EdgeTopMode=1\n"
                        "EdgeTopSize=0\n"
                        "EdgeBottomMode=1\n"
                        "EdgeBottomSize=0\n"
                        "FilletSteps=6\n"
                        "StitchAsRound=1\n"
                        "StitchDiameter=1.6\n"
                        "DiamondL=2.2\n"
                        "DiamondW=0.6\n"
                        "EuropeanL=2\n"
                        "EuropeanW=0.25\n"
                        "FlatL=2\n"
                        "FlatW=0.3\n"
                        "Color=FFCD853F\n"
                        "MaterialPreset=0\n"
                        "EngraveSide=1\n"
                        "MultiColorPrint=0\n"
                        "EngraveDepth=0.4\n"
                        "PatternUnit=mm\n"
                        "[JIG]\n"
                        "TemplateMode=0\n"
                        "OuterMode=0\n"
                        "OuterMargin=5\n"
                        "OuterWidth=100\n"
                        "OuterHeight=100\n"
                        "TotalHeight=5\n"
                        "PocketGap=0.2\n"
                        "PocketDepth=5\n"
                        "FingerAtCentroid=1\n"
                        "FingerDiameter=8\n"
                        "KeepNestedContours=0\n");
}

TEST(StlExportSettings, ColourRoundTripsAndUnreadableTextGivesTheDefault)
{
  struct Case {
    const char* text;
    uint32_t colour;
  };
  // Eight zeros are a valid colour and must not be taken for a missing one. Lower-case digits read
  // too, while ten digits are refused as a whole, not cut to the first eight.
  for (const Case& c :
       {Case{"80FF0000", 0x80FF0000u}, Case{"00000000", 0u}, Case{"ff3a2a20", 0xFF3A2A20u},
        Case{"brown", kSTLDefaultColor}, Case{"FFCD853F00", kSTLDefaultColor}, Case{"", kSTLDefaultColor}}) {
    SCOPED_TRACE(c.text);
    const IniFile ini = IniFile::parse(std::string("[STL]\nColor=") + c.text + "\n");
    EXPECT_EQ(ReadSTLExportOptions(ini).Color, c.colour);
  }
  // 0x01020304 needs its leading zero in the text: written with seven digits it would not have the
  // eight that a colour is stored with.
  for (uint32_t colour : {0x80FF0000u, 0x01020304u, 0xFFFFFFFFu}) {
    TSTLExportOptions o;
    o.Color = colour;
    IniFile ini;
    WriteSTLExportOptions(ini, o);
    EXPECT_EQ(ini.value("STL", "Color"), ColorToArgbHex(colour));
    EXPECT_EQ(ReadSTLExportOptions(ini).Color, colour);
  }
}

TEST(StlExportSettings, ValuesOutsideTheirChoicesReadAsTheFallbackAndAreWrittenZero)
{
  // A number outside the choices is not treated like a missing key: without the key EngraveSide
  // would be Top and the top edge a chamfer, but 5 and 7 both end as none.
  IniFile ini = IniFile::parse("[STL]\nEngraveSide=5\nEdgeTopMode=7\n[JIG]\nOuterMode=9\nTemplateMode=1\n");
  const TSTLExportOptions o = ReadSTLExportOptions(ini);
  EXPECT_EQ(o.EngraveSide, TSTLEngraveSide::None);
  EXPECT_EQ(ComboIndexToEdgeMode(o.EdgeTopMode), TSTLEdgeMode::semNone);
  EXPECT_EQ(o.OuterMode, TSTLTemplateOuterMode::omRectMargin);
  EXPECT_TRUE(o.TemplateMode);
  // The engrave depth still has its default of 0.4 here; the side None is what brings the result
  // to 0.
  EXPECT_EQ(PathPrepSettingsOf(o, TUnitMode::umMM).EngraveDepth, 0.0f) << "no engraving collects no text";
  // Writing into the same object shows that the bad 5 and 9 are replaced, so they do not survive a
  // load and a save.
  WriteSTLExportOptions(ini, o);
  EXPECT_EQ(ini.value("STL", "EngraveSide"), "0");
  EXPECT_EQ(ini.value("JIG", "OuterMode"), "0");
}

TEST(StlExportSettings, StoredValuesAreLimitedToTheirBoxesAndUnreadableOnesDefault)
{
  const IniFile ini = IniFile::parse("[STL]\nThickness=99\nStitchDiameter=0.1\nFilletSteps=40\nEngraveDepth=abc\n"
                                     "DiamondW=0,5\n[JIG]\nPocketGap=-3\nOuterWidth=5000\n");
  // A readable number beyond its box goes to the nearest limit, such as 99 to 50 or -3 to 0, while
  // text that is no number, such as abc, gives the default of 0.4.
  const TSTLExportOptions o = ReadSTLExportOptions(ini);
  EXPECT_EQ(o.Thickness, 50.0);
  EXPECT_EQ(o.StitchDiameter, 0.5);
  EXPECT_EQ(o.FilletSteps, 16);
  EXPECT_EQ(o.EngraveDepth, 0.4);
  EXPECT_EQ(o.DiamondW, 0.5) << "a decimal comma still reads";
  EXPECT_EQ(o.PocketGap, 0.0);
  EXPECT_EQ(o.OuterWidth, 1000.0);
}

TEST(StlExportSettings, InchModeReadsThePatternBoxesAsInchesAndStoresWhatTheyShow)
{
  TSTLExportOptions o;
  o.Thickness = 0.1;
  // Mode 2 is the fillet, so the edge size of 0.01 inch arrives in TopFillet as 0.254 mm.
  o.EdgeTopMode = 2;
  o.EdgeTopSize = 0.01;
  o.OuterMargin = 5.0;
  const TExtrudeSettings e = ExtrudeSettingsOf(o, TUnitMode::umIN);
  EXPECT_NEAR(e.Height, 2.54, 1e-12);
  EXPECT_NEAR(e.TopFillet, 0.254, 1e-12);
  EXPECT_EQ(JigSettingsOf(o).OuterMargin, 5.0) << "the jig boxes are millimetres";
  // The folder "sub" is not made beforehand; the save has to create it for the load below to find
  // the file.
  const auto file = makeScratchFolder("stl-inch") / "sub" / "STLExport.ini";
  SaveSTLExportOptions(file, o);
  const IniFile ini = IniFile::load(file);
  // PatternUnit is still millimetres here, and 0.1 is also the lowest thickness allowed in that
  // unit, so the value comes back unchanged.
  EXPECT_EQ(ini.value("STL", "Thickness"), "0.1");
  EXPECT_EQ(LoadSTLExportOptions(file), o);
  // Setting the unit converts nothing: the same 0.1 is stored, now with the record "in", and a
  // reader in inches gets it back as it stands.
  o.PatternUnit = TUnitMode::umIN;
  SaveSTLExportOptions(file, o);
  EXPECT_EQ(IniFile::load(file).value("STL", "Thickness"), "0.1");
  EXPECT_EQ(IniFile::load(file).value("STL", "PatternUnit"), "in");
  const TSTLExportOptions inch = LoadSTLExportOptions(file, TUnitMode::umIN);
  EXPECT_EQ(inch.Thickness, 0.1);
  EXPECT_EQ(inch.PatternUnit, TUnitMode::umIN);
}

// The file records the unit of its pattern lengths: read under the other unit they are
// converted, so the model stays the same; a file without the record (or with one that does not
// read) takes its numbers in the display unit, as before the record existed.
TEST(StlExportSettings, PatternLengthsStoredUnderTheOtherUnitAreConverted)
{
  struct Case {
    const char* file;
    TUnitMode unit;
    double thickness, europeanW;
  };
  // With a record the factor is 25.4: 0.09375 in becomes 2.38125 mm. Without one, 0.09375 counts
  // as millimetres and is raised to the lower limits, 0.1 for the thickness and 0.05 for a
  // EuropeanW of 0.01. Where EuropeanW is absent, its default of 0.25 mm is expressed in the unit
  // asked for.
  const Case cases[] = {
      {"Thickness=0.09375\nEuropeanW=0.01\nPatternUnit=in\n", TUnitMode::umMM, 2.38125, 0.254},
      {"Thickness=0.09375\nEuropeanW=0.01\nPatternUnit=in\n", TUnitMode::umIN, 0.09375, 0.01},
      {"Thickness=2.54\nEuropeanW=0.25\nPatternUnit=mm\n", TUnitMode::umIN, 0.1, 0.25 / 25.4},
      {"Thickness=0.09375\nEuropeanW=0.01\n", TUnitMode::umMM, 0.1, 0.05},
      {"Thickness=0.09375\nEuropeanW=0.01\n", TUnitMode::umIN, 0.09375, 0.01},
      {"Thickness=0.1\nPatternUnit=feet\n", TUnitMode::umIN, 0.1, 0.25 / 25.4},
      {"Thickness=3\nPatternUnit=in\n", TUnitMode::umMM, 50.0, 0.25}, // 76.2 mm, held at the limit
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const TSTLExportOptions o = ReadSTLExportOptions(IniFile::parse(std::string("[STL]\n") + c.file), c.unit);
    EXPECT_NEAR(o.Thickness, c.thickness, 1e-12);
    EXPECT_NEAR(o.EuropeanW, c.europeanW, 1e-12);
    // The options carry the unit they were read for, not the one in the file, so the next save
    // records the unit its numbers are in.
    EXPECT_EQ(o.PatternUnit, c.unit);
  }
  // There and back through the file: the model's thickness is kept.
  const auto file = makeScratchFolder("stl-unit") / "STLExport.ini";
  // An empty file read in inches gives the defaults converted, so the thickness is 2.5 / 25.4 and
  // not 2.5 inches.
  TSTLExportOptions inch = ReadSTLExportOptions(IniFile(), TUnitMode::umIN);
  EXPECT_NEAR(ExtrudeSettingsOf(inch, TUnitMode::umIN).Height, 2.5, 1e-12) << "the default is the 2.5 mm model";
  inch.Thickness = 3.0 / 32;
  SaveSTLExportOptions(file, inch);
  const TSTLExportOptions mm = LoadSTLExportOptions(file, TUnitMode::umMM);
  EXPECT_NEAR(ExtrudeSettingsOf(mm, TUnitMode::umMM).Height, 2.38125, 1e-12);
  // This save must replace the record "in" by "mm" together with the number. With the old record
  // left, 2.38125 would be read as inches in the next line instead of being divided back to
  // 0.09375.
  SaveSTLExportOptions(file, mm);
  EXPECT_NEAR(LoadSTLExportOptions(file, TUnitMode::umIN).Thickness, 3.0 / 32, 1e-12);
}

TEST(StlExportSettings, SavingKeepsWhatElseTheFileHolds)
{
  const auto file = makeScratchFolder("stl-keep") / "STLExport.ini";
  writeFileBytes(file, "; my notes\n[STL]\nThickness=3\nMine=1\n[Other]\nx=y\n");
  // These options are not loaded from the file, so the saved text can only keep the comment, Mine
  // and [Other] if the save merges into what is on disk.
  TSTLExportOptions o;
  o.Thickness = 4.0;
  SaveSTLExportOptions(file, o);
  const std::string text = readFileBytes(file);
  // Searching backwards from position 0 can match at the start alone, so this tests how the text
  // begins: Thickness changes in its own place and Mine stays right behind it.
  EXPECT_EQ(text.rfind("; my notes\n[STL]\nThickness=4\nMine=1\n", 0), 0u) << text;
  // The place of [Other] is left open, since the save also adds keys and the [JIG] section that
  // the file did not have.
  EXPECT_NE(text.find("[Other]\nx=y\n"), std::string::npos) << text;
}

} // namespace

// The line-type palette: the 40 defaults, the current entry and pen, the background switch,
// finding a shape's entry (holes, style matching, indices from damaged files), swatch clicks on
// a selection, hiding a line type, digit keys, "Default" after edits, the settings access and
// the hexadecimal colour text.
#include "canvas/LinePalette.h"

#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace skivora;

namespace {

// Exercises the palette directly and on small drawings held in memory. Document keeps its shapes
// in owned and gives list plain pointers to them, while a LinePalette finds a shape's entry,
// restyles the selection or hides a line type through that list. Entries are compared by address,
// since GetPalletOfShape returns a pointer into the palette or null. A fresh palette is in
// dark-background mode with entry 0 selected, and the expected colours build on that.
struct Document {
  TShapeList list;
  std::vector<std::unique_ptr<TSK_Path>> owned;

  // The returned reference stays good when more shapes are added: the vector may move its
  // unique_ptrs, but not the shapes they point to.
  TSK_Path& add(TShapeKind kind, int32_t palette = 0, TAlphaColor color = 0xFF123456,
                TStrokeDash dash = TStrokeDash::Solid)
  {
    owned.push_back(std::make_unique<TSK_Path>(palette, color, 1.0f, dash, list.getNextID()));
    owned.back()->FShapeType = kind;
    list.append(owned.back().get());
    return *owned.back();
  }
};

} // namespace

TEST(LinePalette, DefaultsAfterStartUp)
{
  const LinePalette p;
  ASSERT_EQ(p.size(), 40);
  struct Expected {
    int index;
    TAlphaColor dark;
    TAlphaColor white;
    float thickness;
    TStrokeDash dash;
  };
  // Each row holds the index, the colours on dark and on white, the thickness and the dash.
  // Entries 5 and 6 differ in dash alone, which the style matching below depends on.
  const Expected table[] = {
      {0, 0xFF00FFFF, 0xFF00008B, 1.5f, TStrokeDash::Solid},
      {2, 0xFFFFFFFF, 0xFF000000, 1.2f, TStrokeDash::Solid},
      {3, 0xFFFFFF00, 0xFFBDB76B, 1.1f, TStrokeDash::Dash},
      {4, 0xFFEE82EE, 0xFF9400D3, 1.5f, TStrokeDash::Dot},
      {5, 0xFF808080, 0xFFA9A9A9, 1.8f, TStrokeDash::DashDot},
      {6, 0xFF808080, 0xFFA9A9A9, 1.8f, TStrokeDash::DashDotDot},
      {10, 0xFFFF0000, 0xFFFF0000, 1.5f, TStrokeDash::Solid},
      {35, 0xFFBBBBBB, 0xFFBBBBBB, 1.5f, TStrokeDash::Solid},
      {36, 0xFFFFFFFF, 0xFFD2691E, 1.0f, TStrokeDash::Dot},
      {37, 0xFFEE82EE, 0xFFEE82EE, 1.5f, TStrokeDash::Dash},
      {38, 0xFFFFFFFF, 0xFF000000, 2.0f, TStrokeDash::Solid},
      {39, 0xFFFF00FF, 0xFFFF40FF, 1.5f, TStrokeDash::Solid},
  };
  for (const Expected& e : table) {
    // Adds the entry's index to failure messages, as the checks are the same for each row.
    SCOPED_TRACE(e.index);
    EXPECT_EQ(p[e.index].FColor_BlackMode, e.dark);
    EXPECT_EQ(p[e.index].FColor_WhiteMode, e.white);
    EXPECT_FLOAT_EQ(p[e.index].FThickness, e.thickness);
    EXPECT_EQ(p[e.index].FDash, e.dash);
  }
  for (int i = 0; i < p.size(); ++i) {
    EXPECT_TRUE(p[i].FIsVisible);
    EXPECT_FALSE(p[i].FIgnoreInPrinting);
    EXPECT_EQ(p[i].FIsSelected, i == 0);
  }
  EXPECT_EQ(p.GetSelectedPalletIndex(), 0);
  EXPECT_EQ(p.currentPen().color, 0xFF00FFFFu);
  EXPECT_FLOAT_EQ(p.currentPen().thickness, 1.5f);
}

TEST(LinePalette, WhiteBackgroundChangesTheColourInForce)
{
  LinePalette p;
  p.setBlackBackgroundMode(false);
  EXPECT_EQ(p[0].GetColor(), 0xFF00008Bu);
  // Selecting the entry again comes before reading the pen, so the pen is checked after taking the
  // colour for a white background.
  p.SelectPalette(p[0]);
  EXPECT_EQ(p.currentPen().color, 0xFF00008Bu);
  p[0].SetColor(0xFF010203);
  // SetColor writes only the colour of the background in force and leaves the other one alone.
  EXPECT_EQ(p[0].FColor_WhiteMode, 0xFF010203u);
  EXPECT_EQ(p[0].FColor_BlackMode, 0xFF00FFFFu);
}

TEST(LinePalette, EntryOfAShape)
{
  LinePalette p;
  Document doc;
  // A stitch hole belongs to entry 36 whatever index it carries, here 3.
  EXPECT_EQ(p.GetPalletOfShape(doc.add(TShapeKind::StitchHole, 3)), &p[36]);
  EXPECT_EQ(p.GetPalletOfShape(doc.add(TShapeKind::Line, 5)), &p[5]);
  // Index 0 is matched by style: colour and dash of entry 2 …
  EXPECT_EQ(p.GetPalletOfShape(doc.add(TShapeKind::Line, 0, 0xFFFFFFFF, TStrokeDash::Solid)), &p[2]);
  // … or by colour alone when no dash matches (entries 5 and 6 share a grey).
  EXPECT_EQ(p.GetPalletOfShape(doc.add(TShapeKind::Line, 0, 0xFF808080, TStrokeDash::Dot)), &p[5]);
  // With -1 and a colour that matches nothing the result is null, so callers must be ready for a
  // shape without an entry.
  EXPECT_EQ(p.GetPalletOfShape(doc.add(TShapeKind::Line, -1, 0xFF123456)), nullptr);
}

TEST(LinePalette, IndexBeyondThePaletteFromADamagedFileHasNoEntry)
{
  LinePalette p;
  Document doc;
  // Valid indices run from 0 to 39, so 40 is the first one that must be refused rather than used
  // to read past the entries.
  EXPECT_EQ(p.GetPalletOfShape(doc.add(TShapeKind::Line, 40)), nullptr);
  EXPECT_EQ(p.GetPalletOfShape(doc.add(TShapeKind::Line, 1000000)), nullptr);
}

TEST(LinePalette, SwatchClickGivesTheLineTypeToSelectedShapesButNotToHoles)
{
  LinePalette p;
  Document doc;
  TSK_Path& a = doc.add(TShapeKind::Line, 1);
  TSK_Path& b = doc.add(TShapeKind::Line, 2);
  TSK_Path& hole = doc.add(TShapeKind::StitchHole, 36);
  TSK_Path& other = doc.add(TShapeKind::Line, 1);
  for (TSK_Path* s : {&a, &b, &hole}) s->SetSelected(true);
  const auto changed = p.applyToSelection(4, doc.list);
  // The result names the shapes that were really changed, in list order. The selected hole is left
  // out, and so is the line that was not selected.
  EXPECT_EQ(changed, (std::vector<TSK_Path*>{&a, &b}));
  for (TSK_Path* s : {&a, &b}) {
    EXPECT_EQ(s->FPalletIndex, 4);
    // Entry 4's colour for a dark background, the mode a new palette starts in. The style is
    // copied into the shape together with the index.
    EXPECT_EQ(s->FColor, 0xFFEE82EEu);
    EXPECT_FLOAT_EQ(s->FThickness, 1.5f);
    EXPECT_EQ(s->FDash, TStrokeDash::Dot);
  }
  EXPECT_EQ(hole.FPalletIndex, 36);
  EXPECT_EQ(other.FPalletIndex, 1);
}

TEST(LinePalette, OnlyTheFirstSelectedCopyOfAMandalaIsChanged)
{
  LinePalette p;
  Document doc;
  TSK_Path& first = doc.add(TShapeKind::Line, 1);
  TSK_Path& second = doc.add(TShapeKind::Line, 1);
  // A shared FMandalaID marks the two as copies of one another. Both are selected, but only the
  // first in the list takes the new type, and the second keeps index 1.
  first.FMandalaID = second.FMandalaID = 7;
  first.SetSelected(true);
  second.SetSelected(true);
  EXPECT_EQ(p.applyToSelection(10, doc.list), std::vector<TSK_Path*>{&first});
  EXPECT_EQ(second.FPalletIndex, 1);
}

TEST(LinePalette, HidingALineTypeDeselectsItsShapes)
{
  LinePalette p;
  Document doc;
  TSK_Path& mine = doc.add(TShapeKind::Line, 3);
  TSK_Path& others = doc.add(TShapeKind::Line, 4);
  mine.SetSelected(true);
  others.SetSelected(true);
  p.TogglePaletteShapes(p[3], doc.list);
  EXPECT_FALSE(p[3].FIsVisible);
  // Hiding has to drop the selection too, or commands on the selection would reach shapes that
  // cannot be seen. Only shapes of this entry are touched.
  EXPECT_FALSE(mine.FSelected);
  EXPECT_TRUE(others.FSelected);
  p.TogglePaletteShapes(p[3], doc.list);
  EXPECT_TRUE(p[3].FIsVisible);
}

TEST(LinePalette, DigitKeysStandForTheFirstTenSwatches)
{
  // Digits follow the keyboard row: '1' to '9' give the digit less one, and '0' comes last as the
  // tenth swatch, index 9. A character that is no digit gives no entry.
  EXPECT_EQ(LinePalette::entryForDigitKey('1'), 0);
  EXPECT_EQ(LinePalette::entryForDigitKey('9'), 8);
  EXPECT_EQ(LinePalette::entryForDigitKey('0'), 9);
  EXPECT_EQ(LinePalette::entryForDigitKey('a'), std::nullopt);
}

TEST(LinePalette, DefaultRestoresColoursThicknessesAndNamedDashesOnly)
{
  LinePalette p;
  p[10].FDash = TStrokeDash::Dot;
  p[3].FDash = TStrokeDash::Solid;
  p[3].FColor_BlackMode = 0xFF000001;
  p[7].FThickness = 4.0f;
  p[7].FIsVisible = false;
  p[7].FIgnoreInPrinting = true;
  p.SelectPalette(p[12]);
  p.applyDefaults();
  // Entry 3 is dashed by default and gets its dash back. Entry 10 is solid by default, and its
  // dash is not reset, so the edited Dot stays.
  EXPECT_EQ(p[3].FDash, TStrokeDash::Dash);
  EXPECT_EQ(p[10].FDash, TStrokeDash::Dot);
  EXPECT_EQ(p[3].FColor_BlackMode, 0xFFFFFF00u);
  EXPECT_FLOAT_EQ(p[7].FThickness, 1.5f);
  // Visibility, the print switch and the selected entry are outside what applyDefaults restores.
  EXPECT_FALSE(p[7].FIsVisible);
  EXPECT_TRUE(p[7].FIgnoreInPrinting);
  EXPECT_EQ(p.GetSelectedPalletIndex(), 12);
  // The full reset goes further: it shows the hidden entry again and selects entry 0.
  p.ResetPalettes(true);
  EXPECT_TRUE(p[7].FIsVisible);
  EXPECT_EQ(p.GetSelectedPalletIndex(), 0);
}

TEST(LinePalette, SettingsRoundTrip)
{
  LinePalette p;
  // The values are given by position: thickness, colour on dark, colour on white, dash, not for
  // print. A field added in the middle of the struct would shift them.
  p.setPaletteEntrySettings(5, {2.5f, 0xFF112233, 0xFF445566, TStrokeDash::Dot, true});
  const PaletteEntrySettings s = p.paletteEntrySettings(5);
  EXPECT_FLOAT_EQ(s.thickness, 2.5f);
  EXPECT_EQ(s.color, 0xFF112233u);
  EXPECT_EQ(s.colorW, 0xFF445566u);
  EXPECT_EQ(s.dash, TStrokeDash::Dot);
  EXPECT_TRUE(s.notForPrint);
  EXPECT_EQ(p.paletteEntryCount(), 40);
}

TEST(LinePalette, Hints)
{
  // Hints count from 1 with two digits, so index 0 reads #01. The special entries at the end add
  // their purpose.
  EXPECT_EQ(LinePalette::hint(0), "#01");
  EXPECT_EQ(LinePalette::hint(35), "#36");
  EXPECT_EQ(LinePalette::hint(36), "#37 Stitching Hole");
  EXPECT_EQ(LinePalette::hint(39), "#40 Offset Preview");
}

TEST(HexColourText, ReadsSixDigitsWithOrWithoutHash)
{
  EXPECT_EQ(HexTextToColor("#1a2B3c"), 0xFF1A2B3Cu);
  EXPECT_EQ(HexTextToColor("1A2B3C"), 0xFF1A2B3Cu);
  EXPECT_EQ(HexTextToColor("#ffffff"), 0xFFFFFFFFu);
  EXPECT_EQ(HexTextToColor("#12345"), std::nullopt);
  EXPECT_EQ(HexTextToColor("#1234567"), std::nullopt);
  EXPECT_EQ(HexTextToColor(""), std::nullopt);
  // Just one hash is taken off, which leaves seven characters here, and that is the wrong length.
  EXPECT_EQ(HexTextToColor("##123456"), std::nullopt);
  // A pair that is not hexadecimal reads as 0.
  EXPECT_EQ(HexTextToColor("#zz8000"), 0xFF008000u);
  // The whole pair is lost, not just the bad digit: "1g" gives 00 and not 01. The alpha is FF for
  // any colour read.
  EXPECT_EQ(HexTextToColor("#1g2233"), 0xFF002233u);
}

TEST(HexColourText, WritesHashAndSixUpperCaseDigits)
{
  // The alpha 80 is dropped, so text and colour round-trip exactly only for opaque colours.
  EXPECT_EQ(ColorToHexText(0x801A2B3C), "#1A2B3C");
  EXPECT_EQ(ColorToHexText(0xFF000000), "#000000");
  EXPECT_EQ(ColorToHexText(*HexTextToColor("#abcdef")), "#ABCDEF");
}

// The print pages of the preview and what the print job reads from them:
//  - "Page -" stops at one page, and some page always keeps a calibration ruler;
//  - the ruler corner cycles 0, 1, 2, 3, none, 0, but the only ruler never goes;
//  - tiles of a grid overlap by the overlap length; a new page past the drawing starts a row;
//  - a drag with tiling moves the whole grid; a right click toggles the print flag only;
//  - every page edit, the print flag included, is due for the auto-save, also after a save, while
//    a tiled grid laid again where it stood is not;
//  - a page dragged or stored beyond the preview stays within reach;
//  - the printer resolution is the first of 300 dpi or more, else the last;
//  - calibration factors follow the paper's turn; lengths outside 50..150 mm count as 100;
//  - a printed page puts its top-left at the sheet's margin corner.
#include "io/PrintLayout.h"

#include "canvas/ViewTransform.h"
#include "document/AutoSave.h"
#include "document/DocumentState.h"
#include "geometry/ShapeList.h"

#include <functional>
#include <gtest/gtest.h>
#include <limits>

namespace {

using namespace skivora;

constexpr float kMmPerInch = 25.4f;

// A4 portrait with 15 mm margins over a drawing of 300 × 150 mm.
struct LaidOutPages {
  TShapeList document;
  PrintLayout layout;

  LaidOutPages()
  {
    layout.setProject(&document);
    PageSetupHundredths a4;
    a4.pageWidth = 21000;
    a4.pageHeight = 29700;
    layout.applyPageSetup(a4, 800.0f, 600.0f);
    layout.setBoundary({-5.0f, -5.0f, 310.0f, 160.0f});
    layout.sizeToPaintBox(800.0f, 600.0f, 0.0f);
    document.FIsChanged = false;
  }
  float pxPerMm() const { return layout.dpi() / kMmPerInch; }
  std::vector<int32_t>& corners() { return document.PrintScalePos(); }
};

TEST(PrintLayout, RemovingDownToOnePageDisablesPageMinus)
{
  LaidOutPages p;
  p.layout.addPage();
  p.layout.addPage();
  EXPECT_TRUE(p.layout.canRemovePage());
  EXPECT_TRUE(p.layout.removePage());
  EXPECT_TRUE(p.layout.removePage());
  EXPECT_FALSE(p.layout.canRemovePage());
  EXPECT_FALSE(p.layout.removePage()) << "a second press does nothing";
  EXPECT_EQ(p.layout.pageCount(), 1);
  EXPECT_EQ(p.document.PrintTarget().size(), 1u);
  EXPECT_EQ(p.document.PrintScalePos().size(), 1u);
  EXPECT_TRUE(p.document.FIsChanged);
}

TEST(PrintLayout, RemovingTheOnlyRulerPageGivesTheLastPageTheBottomRightRuler)
{
  LaidOutPages p;
  p.layout.addPage();
  p.layout.addPage();
  p.corners() = {kRulerCornerNone, kRulerCornerNone, 2};
  p.layout.removePage();
  EXPECT_EQ(p.corners(), (std::vector<int32_t>{kRulerCornerNone, 0}));
}

TEST(PrintLayout, RulerCornerCycle)
{
  LaidOutPages p;
  p.layout.addPage();
  p.corners() = {0, 0};
  std::vector<int32_t> seen;
  for (int i = 0; i < 6; ++i) {
    p.layout.stepRulerCorner(0);
    seen.push_back(p.corners()[0]);
  }
  EXPECT_EQ(seen, (std::vector<int32_t>{1, 2, 3, kRulerCornerNone, 0, 1}));

  // The only page with a ruler, at corner 3: the ruler moves to corner 0 instead of going.
  p.corners() = {3, kRulerCornerNone};
  p.layout.stepRulerCorner(0);
  EXPECT_EQ(p.corners()[0], 0);
}

TEST(PrintLayout, AClickWithoutMovingStepsTheRulerCornerOfThePageUnderIt)
{
  LaidOutPages p;
  p.corners() = {3};
  const TPointF inside{10.0f, 10.0f};
  p.layout.pressLeft(inside);
  EXPECT_TRUE(p.layout.releaseLeft(inside + TPointF{0.5f, 0.0f}));
  EXPECT_EQ(p.corners()[0], 0) << "the only ruler page";
  p.layout.pressLeft(inside);
  p.layout.moveTo(inside + TPointF{5.0f, 0.0f});
  p.layout.releaseLeft(inside + TPointF{5.0f, 0.0f});
  EXPECT_EQ(p.corners()[0], 0) << "a drag does not step the corner";
  EXPECT_EQ(p.document.PrintOffset()[0], (TPointF{5.0f, 0.0f}));
}

TEST(PrintLayout, TilesOverlapByTheOverlapLength)
{
  LaidOutPages p;
  p.layout.setTilePrint(true);
  p.layout.setTileColumns(2);
  p.layout.setOverlapLength(10.0f);
  p.document.PrintOffset()[0] = {12.0f, 7.0f};
  p.layout.addPage();
  p.layout.addPage();
  const auto& o = p.document.PrintOffset();
  const float f = p.pxPerMm();
  const TRectF area = p.layout.printAreaRect();
  EXPECT_NEAR(area.width(), 180.0f * f, 1e-3f) << "210 mm less two 15 mm margins";
  EXPECT_NEAR(o[1].x - o[0].x, area.width() - 10.0f * f, 1e-3f);
  EXPECT_FLOAT_EQ(o[1].y, o[0].y);
  EXPECT_FLOAT_EQ(o[2].x, o[0].x);
  EXPECT_NEAR(o[2].y - o[0].y, area.height() - 10.0f * f, 1e-3f);
  // In millimetres: page 1 starts 170 mm right of page 0, page 2 257 mm below it.
  EXPECT_NEAR(p.layout.getOffsetRealPt(1).x - p.layout.getOffsetRealPt(0).x, 170.0f, 1e-3f);
  EXPECT_NEAR(p.layout.getOffsetRealPt(2).y - p.layout.getOffsetRealPt(0).y, 257.0f, 1e-3f);
}

TEST(PrintLayout, ATileColumnCountBelowOneIsOne)
{
  LaidOutPages p;
  p.layout.setTileColumns(0);
  int col = -1;
  int row = -1;
  p.layout.getTileColRow(3, col, row);
  EXPECT_EQ(col, 0);
  EXPECT_EQ(row, 3);
  struct Case {
    const char* text;
    double value;
    int columns;
  };
  for (const Case& c : {Case{"3", 2.0, 3}, Case{"0", 2.0, 1}, Case{"-4", 2.0, 1}, Case{"2.6", 2.6, 3}, Case{"", 0.2, 1},
                        Case{"abc", 20.0, 20}})
    EXPECT_EQ(tileColumnsOf(c.text, c.value), c.columns) << '"' << c.text << '"';
}

TEST(PrintLayout, ANewPagePastTheDrawingStartsARowAtPageZero)
{
  LaidOutPages p; // printable width 180 mm over a 315 mm wide boundary from x = -5 mm
  p.document.PrintOffset()[0] = {20.0f, 4.0f};
  p.layout.addPage();
  const auto& o = p.document.PrintOffset();
  EXPECT_FLOAT_EQ(o[1].x, o[0].x + p.layout.printAreaRect().width()) << "right beside page 0";
  p.layout.addPage();
  EXPECT_GT(p.layout.getOffsetRealPt(1).x + 180.0f, p.layout.boundary().Right);
  EXPECT_FLOAT_EQ(o[2].x, o[0].x);
  EXPECT_FLOAT_EQ(o[2].y, o[1].y + p.layout.printAreaRect().height());
  EXPECT_EQ(p.document.PrintTarget()[2], true);
  EXPECT_EQ(p.document.PrintScalePos()[2], 0);
}

TEST(PrintLayout, ATiledDragMovesTheWholeGrid)
{
  LaidOutPages p;
  p.layout.setTilePrint(true);
  p.layout.addPage();
  p.layout.addPage();
  const std::vector<TPointF> before = p.document.PrintOffset();
  const TPointF onPage2 = before[2] + TPointF{5.0f, 5.0f};
  ASSERT_EQ(p.layout.pageAt(onPage2), 2);
  p.layout.pressLeft(onPage2);
  EXPECT_TRUE(p.layout.moveTo(onPage2 + TPointF{30.0f, 20.0f}));
  p.layout.releaseLeft(onPage2 + TPointF{30.0f, 20.0f});
  for (size_t i = 0; i < before.size(); ++i) {
    EXPECT_NEAR(p.document.PrintOffset()[i].x, before[i].x + 30.0f, 1e-3f) << i;
    EXPECT_NEAR(p.document.PrintOffset()[i].y, before[i].y + 20.0f, 1e-3f) << i;
  }
  EXPECT_TRUE(p.document.FIsChanged);
}

// Regression: a page dragged out of the preview could not be brought back (its offset is kept in
// the document, and the paint box never reaches above or left of the drawing). A drag keeps a
// quarter of the page on the preview's room, in every direction, with or without tiling; a page
// stored beyond it comes back when the preview is sized.
TEST(PrintLayout, APageDraggedOutOfThePreviewStaysWithinReach)
{
  struct Case {
    const char* name;
    TPointF drag;
    bool tiled;
  };
  const Case cases[] = {
      {"left and up", {-5000.0f, -4000.0f}, false}, {"right and down", {9000.0f, 7000.0f}, false},
      {"left, tiled", {-5000.0f, 0.0f}, true},      {"up, tiled", {0.0f, -1e30f}, true},
      {"a little", {-30.0f, 20.0f}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LaidOutPages p;
    p.layout.setTilePrint(c.tiled);
    const TRectF a = p.layout.printAreaRect();
    const TPointF start = p.document.PrintOffset()[0] + TPointF{a.width() / 2.0f, a.height() / 2.0f};
    p.layout.pressLeft(start);
    p.layout.moveTo(start + c.drag);
    p.layout.releaseLeft(start + c.drag);
    const TPointF o = p.document.PrintOffset()[0];
    // A quarter of the page lies on the 800 × 600 room, where a press finds it again.
    const TPointF inside{std::max(o.x, 0.0f) + 2.0f, std::max(o.y, 0.0f) + 2.0f};
    EXPECT_LE(inside.x, 800.0f - a.width() * 0.25f + 2.0f);
    EXPECT_LE(inside.y, 600.0f - a.height() * 0.25f + 2.0f);
    EXPECT_GE(o.x + a.width(), a.width() * 0.25f - 1e-3f);
    EXPECT_GE(o.y + a.height(), a.height() * 0.25f - 1e-3f);
    EXPECT_EQ(p.layout.pageAt(inside), 0);
    if (c.drag.length() < 100.0f) {
      EXPECT_NEAR(o.x, c.drag.x, 1e-3f) << "a drag within reach goes where the pointer goes";
      EXPECT_NEAR(o.y, c.drag.y, 1e-3f);
    }
  }

  // Pages a drag sent away before are brought back when the preview is sized; a page the layout
  // added below the others stays where it is.
  LaidOutPages p;
  p.layout.addPage();
  p.layout.addPage();
  const TPointF added = p.document.PrintOffset()[2];
  p.document.PrintOffset()[0] = {-90000.0f, -70000.0f};
  p.document.PrintOffset()[1] = {1e9f, 1e9f};
  p.layout.sizeToPaintBox(800.0f, 600.0f, 0.0f);
  const TRectF a = p.layout.printAreaRect();
  for (int page = 0; page < 2; ++page) {
    SCOPED_TRACE(page);
    const TPointF o = p.document.PrintOffset()[size_t(page)];
    EXPECT_GE(o.x + a.width(), a.width() * 0.25f - 1e-3f);
    EXPECT_GE(o.y + a.height(), a.height() * 0.25f - 1e-3f);
    EXPECT_LE(o.x, 800.0f + 2.0f * a.width());
    EXPECT_LE(o.y, 600.0f + 2.0f * a.height());
  }
  EXPECT_EQ(p.document.PrintOffset()[2], added);
}

// Regression: the print flag, which Save writes, did not mark the document changed: closing did
// not ask about it and the auto-save never wrote it.
TEST(PrintLayout, ARightClickTogglesThePrintFlagAndMarksTheDocumentChanged)
{
  LaidOutPages p;
  EXPECT_FALSE(p.layout.pressRight({-20.0f, -20.0f})) << "no page there";
  EXPECT_FALSE(p.document.FIsChanged);
  EXPECT_TRUE(p.layout.pressRight({3.0f, 3.0f}));
  EXPECT_FALSE(p.document.PrintTarget()[0]);
  EXPECT_TRUE(p.document.FIsChanged);
  p.document.FIsChanged = false;
  p.layout.pressRight({3.0f, 3.0f});
  EXPECT_TRUE(p.document.PrintTarget()[0]);
  EXPECT_TRUE(p.document.FIsChanged);
}

// Regression: page edits set only the changed flag, so once the document was saved (or
// auto-saved) its print pages were never auto-saved again. Each is stamped as every other edit.
TEST(PrintLayout, PageEditsAreDueForTheAutoSaveAfterASave)
{
  constexpr double kSecond = 1.0 / 86400.0;
  const struct {
    const char* name;
    bool tiled;
    std::function<void(LaidOutPages&)> edit;
    bool due;
  } cases[] = {
      {"Page +", false, [](LaidOutPages& p) { p.layout.addPage(); }, true},
      {"Page -", false, [](LaidOutPages& p) { p.layout.removePage(); }, true},
      {"a page dragged", false,
       [](LaidOutPages& p) {
         p.layout.pressLeft({5.0f, 5.0f});
         p.layout.moveTo({35.0f, 25.0f});
         p.layout.releaseLeft({35.0f, 25.0f});
       },
       true},
      {"the ruler corner clicked", false,
       [](LaidOutPages& p) {
         p.layout.pressLeft({5.0f, 5.0f});
         p.layout.releaseLeft({5.0f, 5.0f});
       },
       true},
      {"Page + while tiling", true, [](LaidOutPages& p) { p.layout.addPage(); }, true},
      {"the print flag", false,
       [](LaidOutPages& p) {
         p.layout.pressRight({5.0f, 5.0f});
       },
       true},
      {"the grid laid again where it stood", true, [](LaidOutPages& p) { p.layout.resetTile(); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LaidOutPages p;
    p.layout.setTilePrint(c.tiled);
    p.layout.addPage();
    // Saved a minute ago, and nothing done since.
    const double saved = currentDocumentTime() - 60.0 * kSecond;
    p.document.FIsChanged = false;
    p.document.FLastChangeTime = p.document.FLastOperatedTime = p.document.FLastSavedTime = saved;
    c.edit(p);
    EXPECT_EQ(autoSaveDue(p.document, currentDocumentTime() + 5.0 * kSecond), c.due);
  }
}

TEST(PrintLayout, PagesAreHitFromTheLastToTheFirst)
{
  LaidOutPages p;
  p.layout.addPage();
  p.document.PrintOffset()[1] = {10.0f, 10.0f};
  EXPECT_EQ(p.layout.pageAt({11.0f, 11.0f}), 1);
  EXPECT_EQ(p.layout.pageAt({5.0f, 5.0f}), 0);
  const TRectF a = p.layout.printAreaRect();
  EXPECT_EQ(p.layout.pageAt({a.width(), 5.0f}), -1) << "the right edge is outside";
}

TEST(PrintLayout, PrinterResolutionIsTheFirstOf300DpiOrMoreElseTheLast)
{
  EXPECT_EQ(chooseResolution({{150, 150}, {300, 300}, {600, 600}}).index, 1);
  EXPECT_EQ(chooseResolution({{150, 150}, {300, 300}, {600, 600}}).shownIndex, 1);
  const ResolutionChoice low = chooseResolution({{72, 72}, {150, 150}});
  EXPECT_EQ(low.index, 1);
  EXPECT_EQ(low.shownIndex, 1) << "the status names the resolution in use";
  EXPECT_EQ(activeDpiText(1, 3, {300.0f, 300.0f}, 2480, 3508),
            "Active DPI[1 of 2]=300.00, 300.00; Printer=[2480, 3508]");
}

TEST(PrintLayout, StatusNeverCountsPastThePrintersResolutions)
{
  // A printer offering one resolution below 300 dpi (as a PDF file does), or none at all.
  struct Case {
    std::vector<TPointF> offered;
    int index;
    const char* text;
  } cases[] = {
      {{{72, 72}}, 0, "Active DPI[0 of 0]=72.00, 72.00; Printer=[595, 842]"},
      {{}, -1, "Active DPI[0 of 0]=72.00, 72.00; Printer=[595, 842]"},
      {{{150, 150}, {600, 600}}, 1, "Active DPI[1 of 1]=72.00, 72.00; Printer=[595, 842]"},
  };
  for (const Case& c : cases) {
    const ResolutionChoice chosen = chooseResolution(c.offered);
    EXPECT_EQ(chosen.index, c.index);
    EXPECT_EQ(activeDpiText(chosen.shownIndex, int(c.offered.size()), {72.0f, 72.0f}, 595, 842), c.text);
  }
}

TEST(PrintLayout, CalibrationFactorsFollowThePaper)
{
  struct Case {
    TPointF calibration;
    float width;
    float height;
    TPointF factors;
  };
  const Case cases[] = {
      {{98, 100}, 210, 297, {100.0f / 98.0f, 1.0f}},
      {{98, 100}, 297, 210, {1.0f, 100.0f / 98.0f}},
      {{99, 101}, 297, 210, {100.0f / 101.0f, 100.0f / 99.0f}},
      {{0, 100}, 210, 297, {1.0f, 1.0f}},
      {{40, 151}, 210, 297, {1.0f, 1.0f}},
      {{50, 150}, 210, 297, {2.0f, 100.0f / 150.0f}},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const TPointF c = GetPrintScale(cases[i].calibration, cases[i].width, cases[i].height);
    EXPECT_FLOAT_EQ(c.x, cases[i].factors.x) << "case " << i;
    EXPECT_FLOAT_EQ(c.y, cases[i].factors.y) << "case " << i;
  }
  EXPECT_NEAR(GetPrintScale({98, 100}, 210, 297).x, 1.0204f, 1e-4f);
}

TEST(PrintLayout, PageSetupInWholeMillimetreMargins)
{
  TShapeList document;
  PrintLayout layout;
  layout.setProject(&document);
  EXPECT_EQ(layout.pageCount(), 1) << "a document without pages gets its default page";
  document.PrintOffset()[0] = {std::numeric_limits<float>::infinity(), 3.0f};
  layout.setProject(&document);
  EXPECT_EQ(document.PrintOffset()[0], (TPointF{0.0f, 0.0f})) << "a position from a file past the float range";
  EXPECT_FALSE(layout.sizeToPaintBox(800, 600, 0)) << "nothing before the first page setup";
  PageSetupHundredths setup;
  setup.pageWidth = 29700;
  setup.pageHeight = 21000;
  setup.margins = {1550, 1000, 1599, 2001};
  EXPECT_TRUE(layout.applyPageSetup(setup, 800, 600)) << "landscape";
  EXPECT_EQ(layout.margin(), (PageMargins{15, 10, 15, 20}));
  EXPECT_FLOAT_EQ(layout.pageWidth(), 297.0f);
  EXPECT_EQ(layout.printAreaWidth(), 267);
  EXPECT_EQ(layout.printAreaHeight(), 180);
  EXPECT_FLOAT_EQ(layout.dpi(), std::max(800.0f / (267.0f / 25.4f), 600.0f / (180.0f / 25.4f)));
}

TEST(PrintLayout, APrintedPageStartsAtTheMarginCorner)
{
  LaidOutPages p;
  p.document.PrintOffset()[0] = {40.0f, 25.0f};
  const TPointF topLeft = p.layout.getOffsetRealPt(0);
  EXPECT_NEAR(topLeft.x, 40.0f / p.pxPerMm() - 5.0f, 1e-4f);
  const TRectF r = p.layout.GetPrintPageRectMm(0);
  EXPECT_NEAR(r.width(), 180.0f, 1e-3f);
  EXPECT_NEAR(r.height(), 267.0f, 1e-3f);

  // 300 dpi on A4: 2480 × 3508 pixels.
  const PrintPageView v = p.layout.pageView(0, 2480.0f, 3508.0f, {1.0f, 1.0f});
  const ViewTransform view{v.scale, v.offset};
  const TPointF corner = view.worldToScreen(topLeft);
  EXPECT_NEAR(corner.x, 15.0f * 2480.0f / 210.0f, 1e-2f);
  EXPECT_NEAR(corner.y, 15.0f * 3508.0f / 297.0f, 1e-2f);
  const auto bands = p.layout.marginBands(2480.0f, 3508.0f, v.scale);
  EXPECT_NEAR(bands[0].Bottom, corner.y, 1e-2f) << "top band ends at the margin";
  EXPECT_NEAR(bands[2].Right, corner.x, 1e-2f) << "left band ends at the margin";
  EXPECT_FLOAT_EQ(bands[3].Right, 2480.0f);
  EXPECT_FLOAT_EQ(bands[1].Bottom, 3508.0f);
}

TEST(PrintLayout, CalibrationShrinksThePrintableAreaInDrawingMillimetres)
{
  LaidOutPages p;
  const TPointF c = GetPrintScale({98.0f, 100.0f}, 210.0f, 297.0f);
  p.layout.setCalibrationRatio(c);
  p.layout.sizeToPaintBox(800.0f, 600.0f, 0.0f);
  EXPECT_NEAR(p.layout.GetPrintPageRectMm(0).width(), 180.0f * 0.98f, 1e-3f);
  const TRectF ruler = p.layout.calibrationArea(0, c);
  EXPECT_NEAR(ruler.width(), 210.0f * 0.98f - 30.0f, 1e-3f);
  EXPECT_NEAR(ruler.height(), 267.0f, 1e-3f);
}

} // namespace

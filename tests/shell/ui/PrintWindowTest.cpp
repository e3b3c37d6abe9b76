// The print and PDF commands with the print job, offscreen, printing to PDF at 300 dpi and
// reading the pages back:
//  - an empty document says "There is nothing to print."; the PDF command first sends the user
//    to "Print to File (PDF)", and so does a printer that cannot be read;
//  - a page that cannot be printed is named in a message;
//  - a 100 mm line prints 100 mm long, starting at the sheet's margin corner; with the
//    calibration lengths (98, 100) it prints 102.04 mm across;
//  - only pages marked for printing come out, and with none marked no file is written;
//  - tiled pages have blank margins apart from the red overlap marks;
//  - the preview's colour box decides between red and black on the sheet and leaves the canvas's
//    own switches as they were;
//  - cancelling the preview prints nothing; either way the canvas view and flags are back;
//  - the preview and the sheets paint in views of their own: the screen's view and its next
//    frame are as they were before the print;
//  - afterwards the canvas frames the print pages, with overlap marks while tiling;
//  - a page added in the preview is auto-saved, also after the document was auto-saved once;
//  - arranged pages stay as they stand through the Undo and Redo of a shape edit, and the
//    auto-save after them writes them;
//  - a shown parts repository window is hidden first, also when there is nothing to print;
//  - while the active layer is independent its green banner shows in the preview and on paper,
//    inside the sheet's margins; otherwise neither shows one;
//  - the overlays whose state holds show in the preview and on paper in the page's view
//    (intersection marks, lint rings, banners, picked points, tool previews, the range frame, the
//    measuring ruler), while the symmetry banner and the selection handles stay on the screen;
//    the red mark of two crossing lines is in the preview's picture and on the printed sheet.
#include "canvas/CanvasInput.h"
#include "canvas/CanvasScene.h"
#include "canvas/IntersectionUpkeep.h"
#include "canvas/ui/CanvasController.h"
#include "canvas/ui/CanvasWidget.h"
#include "canvas/ui/QtCanvasPainter.h"
#include "document/DocumentFile.h"
#include "document/DocumentState.h"
#include "document/EditState.h"
#include "document/FileReplace.h"
#include "document/InputState.h"
#include "document/LayerState.h"
#include "document/PaintState.h"
#include "document/SettingsState.h"
#include "document/ViewState.h"
#include "document/ui/NumberBox.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "io/ui/TfrmPreview.h"
#include "platform/Json.h"
#include "shell/DocumentCommands.h"
#include "shell/ui/DocumentController.h"
#include "shell/ui/PrintController.h"
#include "shell/ui/RepositoryController.h"
#include "shell/ui/TfrmRepository.h"
#include "shell/ui/TfrmSkiv.h"
#include "support/CallRecordingPainter.h"
#include "support/ScriptedWindowPrompts.h"
#include "support/TestEnvironment.h"
#include "tools/ui/LintController.h"
#include "tools/ui/ToolsController.h"

#include <QAction>
#include <QCheckBox>
#include <QImage>
#include <QMenu>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QTimer>
#include <QtPdf/QPdfDocument>
#include <gtest/gtest.h>

using namespace skivora;
using namespace skivora::ui;
namespace fs = std::filesystem;

namespace {

using Answers = skivora::test::PromptAnswers;
using ScriptedPrompts = skivora::test::ScriptedWindowPrompts;

constexpr double kDpi = 300.0;
constexpr double kPxPerMm = kDpi / 25.4;
constexpr double kTolerance = 0.3; // millimetres

struct PrintWindow {
  Answers answers;
  fs::path folder;
  std::unique_ptr<TfrmSkiv> w;
  std::function<bool(TfrmPreview&)> inPreview = [](TfrmPreview&) { return true; };
  int previews = 0;

  explicit PrintWindow(const char* name) : folder(skivora::test::makeScratchFolder(name))
  {
    skivora::test::turnOffDemoAtStart(folder / "settings");
    w = std::make_unique<TfrmSkiv>(StartupEnvironment{folder / "settings", {}},
                                   std::make_unique<ScriptedPrompts>(answers));
    EXPECT_TRUE(w->FormCreate());
    answers.problems.clear();
    PrintController& p = w->printing();
    p.setRunPrinterDialog([this](QPrinter& printer) {
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setOutputFileName(QString::fromStdString(pdf().string()));
      printer.setPageSize(QPageSize(QPageSize::A4));
      printer.setPageOrientation(QPageLayout::Portrait);
      return true;
    });
    p.setRunPageSetup([](QPrinter&) { return true; });
    p.setRunPreview([this](TfrmPreview& preview) {
      ++previews;
      return inPreview(preview);
    });
  }
  fs::path pdf() const { return folder / "out.pdf"; }
  // What the canvas paints the screen with.
  PaintTarget screen() const { return w->canvas().canvasScene().screenTarget(); }
  TShapeList& document() { return *w->state().document.PathList; }
  TSK_Path* line(TPointF a, TPointF b, int32_t paletteIndex = 0)
  {
    auto s = std::make_unique<TSK_Path>(paletteIndex, 0xFF000000, 1.0f, TStrokeDash::Solid, document().getNextID());
    s->drawLinePath(a, b);
    TSK_Path* added = s.get();
    document().add(std::move(s), 0);
    return added;
  }
  // Two lines crossing at (50, 50) mm, their crossing listed and the marks shown.
  void crossingLines()
  {
    for (TSK_Path* l : {line({0.0f, 50.0f}, {100.0f, 50.0f}), line({50.0f, 0.0f}, {50.0f, 100.0f})})
      UpdateIntersectionsOf(document(), w->state().document.FIntersections, l);
    w->state().paint.FShow_intersections = true;
  }
  void print()
  {
    w->printing().actPrint->trigger();
    ASSERT_TRUE(w->printing().timerPrint->isActive());
    w->printing().timerPrintTimer();
  }
};

struct PdfPages {
  QPdfDocument pdf;
  explicit PdfPages(const fs::path& file) { pdf.load(QString::fromStdString(file.string())); }
  int count() const { return pdf.pageCount(); }
  // An A4 page at 300 dpi.
  QImage page(int i) { return pdf.render(i, QSize(2480, 3508)).convertToFormat(QImage::Format_RGB32); }
};

bool isDark(QRgb p)
{
  return qRed(p) < 128 && qGreen(p) < 128 && qBlue(p) < 128;
}

// The dark run across a band of rows around yMm, in millimetres from the sheet's left edge.
std::pair<double, double> darkRunAcross(const QImage& page, double yMm)
{
  const int y0 = int(yMm * kPxPerMm);
  int first = -1;
  int last = -1;
  for (int x = 0; x < page.width(); ++x)
    for (int y = y0 - 4; y <= y0 + 4; ++y)
      if (isDark(page.pixel(x, y))) {
        if (first < 0) first = x;
        last = x;
        break;
      }
  return {first / kPxPerMm, (last + 1) / kPxPerMm};
}

TEST(PrintWindow, AnEmptyDocumentHasNothingToPrintAndPdfExportPointsToPrintToFile)
{
  PrintWindow p("print-empty");
  EXPECT_TRUE(p.w->miFile->actions().contains(p.w->printing().actPrint));
  p.w->printing().actExportAsPDF->trigger();
  ASSERT_EQ(p.answers.problems.size(), 2u);
  EXPECT_NE(p.answers.problems[0].find("\"Print to File (PDF)\""), std::string::npos);
  EXPECT_EQ(p.answers.problems[1], "There is nothing to print.");
  EXPECT_FALSE(p.w->printing().timerPrint->isActive());
}

TEST(PrintWindow, AShownRepositoryWindowIsHiddenFirst)
{
  PrintWindow p("print-repository");
  TfrmRepository& repository = p.w->repository().form();
  repository.show();
  p.w->printing().actPrint->trigger();
  EXPECT_EQ(p.answers.problems, std::vector<std::string>{"There is nothing to print."});
  EXPECT_FALSE(repository.isVisible());

  repository.show();
  p.line({0.0f, 0.0f}, {100.0f, 0.0f});
  p.print();
  EXPECT_FALSE(repository.isVisible());
  EXPECT_EQ(p.previews, 1);
}

TEST(PrintWindow, AHundredMillimetreLinePrintsAtFullSizeFromTheMarginCorner)
{
  PrintWindow p("print-line");
  p.line({0.0f, 0.0f}, {100.0f, 0.0f});
  const TPointF scale = p.w->state().view.FScale;
  const TPointF offset = p.w->state().view.FOffset;
  p.print();
  ASSERT_FALSE(p.answers.notices.empty());
  EXPECT_EQ(p.answers.notices[0].rfind("100mm scales will be printed", 0), 0u);
  EXPECT_EQ(p.previews, 1);
  PdfPages pages(p.pdf());
  ASSERT_EQ(pages.count(), 1);
  // The page's top-left is the boundary's, 5 mm above and left of the line, at the 15 mm margin.
  const auto [from, to] = darkRunAcross(pages.page(0), 20.0);
  EXPECT_NEAR(from, 20.0, kTolerance);
  EXPECT_NEAR(to - from, 100.0, kTolerance);

  EXPECT_EQ(p.w->state().view.FScale, scale);
  EXPECT_EQ(p.w->state().view.FOffset, offset);
  EXPECT_EQ(p.screen(), PaintTarget::screen({scale, offset}));
  EXPECT_TRUE(p.w->state().paint.FIsPrintAreaAvailable);
  EXPECT_TRUE(p.answers.problems.empty());
}

TEST(PrintWindow, CalibrationStretchesThePrintAcross)
{
  PrintWindow p("print-calibrated");
  p.w->state().settings.FOptions.PrintCalibration = {98.0f, 100.0f};
  p.line({0.0f, 0.0f}, {100.0f, 0.0f});
  p.line({0.0f, 0.0f}, {0.0f, 100.0f});
  p.print();
  PdfPages pages(p.pdf());
  ASSERT_EQ(pages.count(), 1);
  const QImage page = pages.page(0);
  const auto [from, to] = darkRunAcross(page, 20.0);
  EXPECT_NEAR(to - from, 100.0 * 100.0 / 98.0, kTolerance);
  // Down the page the factor is 1: the vertical line is 100 mm long.
  const int x0 = int(from * kPxPerMm);
  int top = -1;
  int bottom = -1;
  for (int y = 0; y < page.height() / 2; ++y)
    for (int x = x0 - 3; x <= x0 + 3; ++x)
      if (isDark(page.pixel(x, y))) {
        if (top < 0) top = y;
        bottom = y;
        break;
      }
  EXPECT_NEAR((bottom + 1 - top) / kPxPerMm, 100.0, kTolerance);
}

TEST(PrintWindow, OnlyMarkedPagesComeOut)
{
  PrintWindow p("print-marked");
  p.line({0.0f, 0.0f}, {300.0f, 150.0f});
  p.inPreview = [](TfrmPreview& preview) {
    preview.btnAddPageClick();
    preview.btnAddPageClick();
    preview.layout().togglePrintTarget(1);
    return true;
  };
  p.print();
  EXPECT_EQ(PdfPages(p.pdf()).count(), 2);
  EXPECT_EQ(p.document().PrintOffset().size(), 3u) << "the pages stay with the document";
}

// Regression: a page added in the preview only set the changed flag, so a document auto-saved
// once never had its print pages auto-saved again and a crash lost them.
TEST(PrintWindow, APageAddedInThePreviewIsAutoSaved)
{
  PrintWindow p("print-page-autosave");
  p.line({0.0f, 0.0f}, {300.0f, 150.0f});
  p.w->tools().TakeUndoSnapshot();
  TShapeList& doc = p.document();
  const fs::path autoSave = p.w->documents().GetAutoSaveFileName();
  // The document's times moved back as if it had been left alone, then one tick of the timer.
  const auto pagesAutoSavedAfterAWhile = [&] {
    for (double* t : {&doc.FLastChangeTime, &doc.FLastOperatedTime, &doc.FLastSavedTime})
      if (*t != 0.0) *t -= 5.0 / 86400.0;
    p.w->documentPart().TimerAutoSave->timeout({});
    p.w->documents().waitForAutoSave();
    return parseJsonText(decodeTextFileBytes(readFileBytes(autoSave)))["printareas"].size();
  };
  ASSERT_EQ(pagesAutoSavedAfterAWhile(), 1u);
  p.inPreview = [](TfrmPreview& preview) {
    preview.btnAddPageClick();
    return false;
  };
  p.print();
  ASSERT_EQ(doc.PrintOffset().size(), 2u);
  EXPECT_EQ(pagesAutoSavedAfterAWhile(), 2u);
}

// Regression: an Undo or a Redo of an unrelated shape edit put the arranged print pages back to
// one page at (0, 0), and the auto-save then wrote that. The pages stay as they stand.
TEST(PrintWindow, ArrangedPagesStayThroughUndoAndRedoAndAreAutoSaved)
{
  PrintWindow p("print-pages-undo");
  p.line({0.0f, 0.0f}, {300.0f, 150.0f});
  p.w->tools().TakeUndoSnapshot();
  TShapeList& doc = p.document();
  // Two pages laid out (the second dragged and left out of the print), then a third added.
  p.inPreview = [](TfrmPreview& preview) {
    preview.btnAddPageClick();
    PrintLayout& layout = preview.layout();
    const TPointF second = preview.layout().project()->PrintOffset()[1] + TPointF{5.0f, 5.0f};
    layout.pressLeft(second);
    layout.moveTo(second + TPointF{30.0f, 20.0f});
    layout.releaseLeft(second + TPointF{30.0f, 20.0f});
    layout.togglePrintTarget(1);
    return false;
  };
  p.print();
  p.inPreview = [](TfrmPreview& preview) {
    preview.btnAddPageClick();
    return false;
  };
  p.print();
  const std::vector<TPointF> offsets = doc.PrintOffset();
  const std::vector<bool> targets = doc.PrintTarget();
  ASSERT_EQ(offsets.size(), 3u);
  ASSERT_EQ(targets, (std::vector<bool>{true, false, true}));

  // An unrelated shape edit, undone and redone.
  p.line({0.0f, 200.0f}, {50.0f, 200.0f});
  p.w->tools().TakeUndoSnapshot();
  for (QAction* step : {p.w->tools().actUndo, p.w->tools().actRedo}) {
    step->trigger();
    EXPECT_EQ(doc.PrintOffset(), offsets) << step->text().toStdString();
    EXPECT_EQ(doc.PrintTarget(), targets) << step->text().toStdString();
  }
  ASSERT_EQ(doc.count(), 2);

  // The tick once the document is left alone writes the pages as they stand.
  for (double* t : {&doc.FLastChangeTime, &doc.FLastOperatedTime, &doc.FLastSavedTime})
    if (*t != 0.0) *t -= 5.0 / 86400.0;
  p.w->documentPart().TimerAutoSave->timeout({});
  p.w->documents().waitForAutoSave();
  const JsonValue pages =
      parseJsonText(decodeTextFileBytes(readFileBytes(p.w->documents().GetAutoSaveFileName())))["printareas"];
  ASSERT_EQ(pages.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(pages[i]["offset"][0].get<double>(), double(offsets[i].x));
    EXPECT_EQ(pages[i]["offset"][1].get<double>(), double(offsets[i].y));
    EXPECT_EQ(pages[i]["target"].get<bool>(), bool(targets[i]));
  }
  doc.FIsChanged = false;
}

TEST(PrintWindow, WithNoPageMarkedNoDocumentIsOpened)
{
  PrintWindow p("print-none");
  p.line({0.0f, 0.0f}, {50.0f, 0.0f});
  const PaintTarget screen = p.screen();
  p.inPreview = [](TfrmPreview& preview) {
    preview.layout().togglePrintTarget(0);
    return true;
  };
  p.print();
  EXPECT_FALSE(fs::exists(p.pdf()));
  EXPECT_EQ(p.screen(), screen);
}

TEST(PrintWindow, CancellingThePreviewPrintsNothingAndKeepsTheChoices)
{
  PrintWindow p("print-cancel");
  p.line({0.0f, 0.0f}, {50.0f, 0.0f});
  const TPointF offset = p.w->state().view.FOffset;
  p.inPreview = [](TfrmPreview& preview) {
    preview.chkPrintInColor->setChecked(true);
    return false;
  };
  p.print();
  EXPECT_FALSE(fs::exists(p.pdf()));
  EXPECT_TRUE(p.w->state().settings.FOptions.PrintInColor);
  EXPECT_EQ(p.w->state().view.FOffset, offset);
  EXPECT_FALSE(p.screen().isPage());
}

TEST(PrintWindow, ThePreviewsColourBoxReachesTheSheetAndLeavesTheCanvasSwitchesAlone)
{
  for (bool colour : {false, true}) {
    SCOPED_TRACE(colour);
    PrintWindow p(colour ? "print-colour" : "print-black");
    p.line({0.0f, 0.0f}, {100.0f, 0.0f}, 10); // a red line type
    const CanvasSwitches switches = p.w->canvas().canvasScene().switches();
    p.inPreview = [colour](TfrmPreview& preview) {
      preview.chkPrintInColor->setChecked(colour);
      return true;
    };
    p.print();
    PdfPages pages(p.pdf());
    ASSERT_EQ(pages.count(), 1);
    const QImage page = pages.page(0);
    int red = 0;
    for (int x = int(25 * kPxPerMm); x < int(110 * kPxPerMm); ++x)
      for (int y = int(18 * kPxPerMm); y < int(22 * kPxPerMm); ++y) {
        const QRgb px = page.pixel(x, y);
        if (qRed(px) > 200 && qGreen(px) < 80 && qBlue(px) < 80) ++red;
      }
    EXPECT_EQ(red > 0, colour);
    EXPECT_EQ(darkRunAcross(page, 20.0).second > 0.0, !colour) << "black on paper without colour";
    EXPECT_EQ(p.w->canvas().canvasScene().switches(), switches);
  }
}

TEST(PrintWindow, TiledPagesHaveBlankMarginsAndOverlapMarks)
{
  PrintWindow p("print-tiles");
  const TPointF corners[] = {{0, 0}, {300, 0}, {300, 150}, {0, 150}};
  for (int i = 0; i < 4; ++i) p.line(corners[i], corners[(i + 1) % 4]);
  p.inPreview = [](TfrmPreview& preview) {
    preview.chkTilePrint->setChecked(true);
    preview.chkPreview_RulerInside->setChecked(true);
    preview.nbPreview_TileX->setValue(2);
    preview.btnAddPageClick();
    EXPECT_FALSE(preview.chkPrintIntoMergin->isChecked());
    EXPECT_FALSE(preview.chkPrintIntoMergin->isEnabled());
    return true;
  };
  p.print();
  PdfPages pages(p.pdf());
  ASSERT_EQ(pages.count(), 2);
  const int margin = int(14.5 * kPxPerMm);
  for (int i = 0; i < 2; ++i) {
    const QImage page = pages.page(i);
    int darkInMargins = 0;
    int red = 0;
    for (int y = 0; y < page.height(); ++y)
      for (int x = 0; x < page.width(); ++x) {
        const QRgb px = page.pixel(x, y);
        const bool inMargin = x < margin || y < margin || x >= page.width() - margin || y >= page.height() - margin;
        if (inMargin && isDark(px)) ++darkInMargins;
        if (qRed(px) > 200 && qGreen(px) < 80 && qBlue(px) < 80) ++red;
      }
    EXPECT_EQ(darkInMargins, 0) << "page " << i;
    EXPECT_GT(red, 0) << "overlap marks on page " << i;
  }
  // The right edge of the outline at x = 300 mm lies on the second page: its left edge is
  // 180 − 10 mm further right than the first page's, which starts 5 mm left of the outline.
  const QImage second = pages.page(1);
  const int x = int((15.0 + 300.0 + 5.0 - 170.0) * kPxPerMm);
  int dark = 0;
  for (int dx = -4; dx <= 4; ++dx) dark += isDark(second.pixel(x + dx, int(100 * kPxPerMm))) ? 1 : 0;
  EXPECT_GT(dark, 0);
}

// Pixels of the independent-layer banner's green ($FF008000) in a rectangle of the image.
int greenPixels(const QImage& image, QRect r)
{
  int n = 0;
  r = r.intersected(image.rect());
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) {
      const QRgb px = image.pixel(x, y);
      if (qGreen(px) > 100 && qGreen(px) < 160 && qRed(px) < 40 && qBlue(px) < 40) ++n;
    }
  return n;
}

TEST(PrintWindow, TheIndependentLayerBannerShowsInThePreviewAndOnPaper)
{
  for (bool independent : {true, false}) {
    SCOPED_TRACE(independent);
    PrintWindow p(independent ? "print-independent" : "print-dependent");
    p.line({0.0f, 50.0f}, {100.0f, 50.0f});
    p.document().SetIsIndependentLayer(p.w->state().layers.FActiveLayer, independent);
    int inPreview = -1;
    p.inPreview = [&inPreview](TfrmPreview& preview) {
      inPreview = greenPixels(preview.cache(), preview.cache().rect());
      return true;
    };
    p.print();
    EXPECT_EQ(inPreview > 0, independent) << inPreview;
    PdfPages pages(p.pdf());
    ASSERT_EQ(pages.count(), 1);
    const QImage page = pages.page(0);
    const int margin = int(15 * kPxPerMm);
    const int onPage = greenPixels(page, page.rect());
    EXPECT_EQ(onPage > 0, independent) << onPage;
    // From the margin corner, about as tall on paper as on the screen (15 pixels at 96 dpi).
    EXPECT_EQ(greenPixels(page, QRect(0, 0, page.width(), margin)), 0);
    EXPECT_EQ(greenPixels(page, QRect(0, 0, margin, page.height())), 0);
    EXPECT_EQ(greenPixels(page, QRect(margin, margin, int(80 * kPxPerMm), int(10 * kPxPerMm))), onPage);
    if (independent) {
      int rows = 0; // green rows, at least 4 mm of them: the screen's 22 pixels at 96 dpi are 5.8 mm
      for (int y = margin; y < margin + int(10 * kPxPerMm); ++y)
        if (greenPixels(page, QRect(margin, y, int(80 * kPxPerMm), 1)) > 0) ++rows;
      EXPECT_GE(rows, int(4 * kPxPerMm));
    }
  }
}

} // namespace

TEST(PrintWindow, AfterPrintingTheCanvasFramesThePagesWithTheirOverlapMarks)
{
  PrintWindow p("print-frames");
  p.line({0.0f, 0.0f}, {100.0f, 0.0f});
  p.inPreview = [](TfrmPreview& preview) {
    preview.chkTilePrint->setChecked(true);
    return true;
  };
  p.print();
  p.w->state().view.FScale = {1.0f, 1.0f};
  p.w->state().view.FOffset = {100.0f, 100.0f};
  QImage image(600, 600, QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&image);
  QtCanvasPainter canvas(painter, 600.0f, 600.0f);
  p.w->canvas().canvasScene().paint(canvas);
  painter.end();
  int blue = 0;
  int red = 0;
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 600; ++x) {
      const QColor c = image.pixelColor(x, y);
      if (c.blue() > 80 && c.red() < 40 && c.green() < 40) ++blue;
      if (c.red() > 80 && c.blue() < 40 && c.green() < 40) ++red;
    }
  EXPECT_GT(blue, 100) << "the page frame";
  EXPECT_GT(red, 20) << "the overlap marks";
}

TEST(PrintWindow, APageThatCannotBePrintedIsNamedAndTheViewComesBack)
{
  PrintWindow p("print-fails");
  p.line({0.0f, 0.0f}, {50.0f, 0.0f});
  const TPointF offset = p.w->state().view.FOffset;
  p.w->printing().setRunPrinterDialog([&p](QPrinter& printer) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString((p.folder / "no-such-folder" / "out.pdf").string()));
    return true;
  });
  p.print();
  ASSERT_EQ(p.answers.problems.size(), 1u);
  EXPECT_EQ(p.answers.problems[0].rfind("Page 1 could not be printed.\n", 0), 0u) << p.answers.problems[0];
  EXPECT_EQ(p.w->state().view.FOffset, offset);
  EXPECT_FALSE(p.screen().isPage());
}

TEST(PrintWindow, PrintingLeavesTheScreensViewAndFrameAsTheyWere)
{
  PrintWindow p("print-screen");
  p.line({0.0f, 0.0f}, {100.0f, 0.0f});
  p.line({0.0f, 0.0f}, {40.0f, 60.0f});
  p.print(); // the canvas frames the pages from now on
  p.w->state().view.FScale = {3.0f, 3.0f};
  p.w->state().view.FOffset = {40.0f, 30.0f};
  ui::CanvasWidget& canvas = *p.w->canvas().pbox;
  const QImage before = canvas.renderToImage(600, 400).copy();
  p.inPreview = [](TfrmPreview& preview) {
    preview.pbPreviewResize(); // the preview paints the drawing in its own view
    return true;
  };
  p.print();
  EXPECT_EQ(p.previews, 2);
  EXPECT_EQ(PdfPages(p.pdf()).count(), 1);
  EXPECT_EQ(p.w->state().view.FScale, (TPointF{3.0f, 3.0f}));
  EXPECT_EQ(p.w->state().view.FOffset, (TPointF{40.0f, 30.0f}));
  EXPECT_TRUE(canvas.renderToImage(600, 400) == before);
}

TEST(PrintWindow, APrinterThatCannotBeReadPointsToPrintToFile)
{
  PrintWindow p("print-no-printer");
  p.line({0.0f, 0.0f}, {50.0f, 0.0f});
  p.w->printing().setRunPrinterDialog([](QPrinter& printer) {
    printer.setOutputFormat(QPrinter::NativeFormat);
    printer.setPrinterName("skivora-no-such-printer");
    return true;
  });
  p.w->printing().actPrint->trigger();
  ASSERT_EQ(p.answers.problems.size(), 1u);
  EXPECT_EQ(
      p.answers.problems[0],
      "The printer could not be read. To print to a PDF file, choose \"Print to File (PDF)\" in the print dialog.");
  EXPECT_FALSE(p.w->printing().timerPrint->isActive());
}

TEST(PrintWindow, APageSetupInThePreviewKeepsAPdfAt300Dpi)
{
  PrintWindow p("print-setup-again");
  p.line({0.0f, 0.0f}, {100.0f, 0.0f});
  p.inPreview = [](TfrmPreview& preview) { return preview.pageSetup(); };
  p.print();
  EXPECT_EQ(p.w->printing().printer().resolution(), 300);
  PdfPages pages(p.pdf());
  ASSERT_EQ(pages.count(), 1);
  const auto [from, to] = darkRunAcross(pages.page(0), 20.0);
  EXPECT_NEAR(to - from, 100.0, kTolerance);
}

namespace {

using Op = skivora::test::CallRecordingPainter::Op;
using Calls = std::vector<skivora::test::CallRecordingPainter::Call>;

bool near(TPointF a, TPointF b)
{
  return std::fabs(a.x - b.x) < 0.05f && std::fabs(a.y - b.y) < 0.05f;
}

bool centredAt(const TRectF& r, TPointF c, float radius)
{
  return near(r.center(), c) && std::fabs(r.width() - 2 * radius) < 0.05f;
}

bool anyCall(const Calls& calls, const std::function<bool(const skivora::test::CallRecordingPainter::Call&)>& match)
{
  return std::any_of(calls.begin(), calls.end(), match);
}

} // namespace

// Each overlay state alone, painted for the screen, the preview and a sheet, each in a view of
// its own: the layers that follow their state show on every target at the places the target's
// view gives; the symmetry banner and the selection handles show on the screen only.
TEST(PrintWindow, OverlaysFollowTheirStateInThePreviewAndOnPaper)
{
  struct Row {
    const char* name;
    std::function<void(PrintWindow&)> set;
    std::function<bool(const Calls&, const ViewTransform&, PrintWindow&)> shown;
    bool onPage;
  };
  const TPointF p0{20.0f, 20.0f};
  const TPointF pointer{60.0f, 20.0f};
  const auto screenPx = [](PrintWindow& p, TPointF mm) { return p.w->canvas().canvasScene().view().worldToScreen(mm); };
  const Row rows[] = {
      {"intersection marks", [](PrintWindow& p) { p.crossingLines(); },
       [](const Calls& calls, const ViewTransform& v, PrintWindow&) {
         return anyCall(calls, [&](const auto& c) {
           return c.op == Op::FillEllipse && c.fill == 0xFFFF0000 &&
                  centredAt(c.rect, v.worldToScreen({50.0f, 50.0f}), 3.0f);
         });
       },
       true},
      {"lint ring",
       [](PrintWindow& p) {
         const float rad = 0.3f * float(M_PI) / 180.0f;
         p.line({10.0f, 10.0f}, {10.0f + 40.0f * std::cos(rad), 10.0f + 40.0f * std::sin(rad)});
         p.w->state().paint.FShow_intersections = true;
         p.w->tools().TakeUndoSnapshot();
         ASSERT_EQ(p.w->lint().FLintWarnings().size(), 1u);
         ASSERT_EQ(int(p.w->lint().FLintAnimPhase()) % 2, 0);
       },
       [](const Calls& calls, const ViewTransform& v, PrintWindow& p) {
         const TPointF at = v.worldToScreen(p.w->lint().FLintWarnings()[0].Point);
         return anyCall(calls, [&](const auto& c) {
           return c.op == Op::Ellipse && c.stroke.thickness == 3.0f && c.stroke.color == 0xFFFFFF00 &&
                  centredAt(c.rect, at, 12.0f);
         });
       },
       true},
      {"a busy banner", [](PrintWindow& p) { p.w->state().settings.FBusyMessage = "Working..."; },
       [](const Calls& calls, const ViewTransform&, PrintWindow&) {
         return anyCall(calls, [](const auto& c) { return c.op == Op::Text && c.text == "Working..."; }) &&
                anyCall(calls, [](const auto& c) { return c.op == Op::FillRect && c.fill == 0xFFFF0000; });
       },
       true},
      {"picked point and line preview",
       [&](PrintWindow& p) {
         CanvasInput& input = p.w->tools().canvasInput();
         input.pressTool(ToolButton::sbLine);
         input.sbToolsClick(std::nullopt);
         p.w->state().input.Clicked_Points = {p0};
         p.w->state().input.FLastMousePos = screenPx(p, pointer);
       },
       [&](const Calls& calls, const ViewTransform& v, PrintWindow& p) {
         const TPointF at = v.worldToScreen(p0);
         const bool mark = anyCall(calls, [&](const auto& c) {
           return c.op == Op::Ellipse && c.stroke.color == 0xFFFFFF00 && centredAt(c.rect, at, 1.0f);
         });
         const bool preview = anyCall(calls, [&](const auto& c) {
           return c.op == Op::Line && c.stroke.color == p.w->state().paint.FColor_Drawing &&
                  c.stroke.dash == TStrokeDash::Dot && near(c.b, at);
         });
         return mark && preview;
       },
       true},
      {"range frame",
       [&](PrintWindow& p) {
         p.w->state().input.FIsRangeSelecting = true;
         p.w->state().input.FFirstMousePos = screenPx(p, {10.0f, 60.0f});
         p.w->state().input.FLastMousePos = screenPx(p, {40.0f, 80.0f});
       },
       [](const Calls& calls, const ViewTransform& v, PrintWindow&) {
         const TPointF a = v.worldToScreen({10.0f, 60.0f});
         const TPointF b = v.worldToScreen({40.0f, 80.0f});
         return anyCall(calls, [&](const auto& c) {
           return c.op == Op::Rect && c.stroke.dash == TStrokeDash::Dot && near(c.rect.topLeft(), a) &&
                  near(c.rect.bottomRight(), b);
         });
       },
       true},
      {"measuring ruler",
       [&](PrintWindow& p) {
         p.w->state().paint.FShowRuler = true;
         p.w->state().paint.FRulerRealSt = {0.0f, 90.0f};
         p.w->state().input.FLastMousePos = screenPx(p, {40.0f, 90.0f});
       },
       [](const Calls& calls, const ViewTransform& v, PrintWindow& p) {
         const TStrokeDefs& defs = p.w->canvas().canvasScene().strokeDefs();
         const TPointF label = v.worldToScreen({40.0f, 90.0f}) + TPointF{20.0f, 0.0f};
         const TPointF middle = v.worldToScreen({20.0f, 90.0f});
         const bool ticks = anyCall(calls, [&](const auto& c) {
           return c.op == Op::Path && c.stroke.color == defs.RulerColor && c.rect.Left < middle.x &&
                  c.rect.Right > middle.x && c.rect.Top <= middle.y + 1 && c.rect.Bottom >= middle.y - 1;
         });
         const bool length =
             anyCall(calls, [&](const auto& c) { return c.op == Op::Text && near(c.rect.topLeft(), label); });
         return ticks && length;
       },
       true},
      {"symmetry banner", [](PrintWindow& p) { p.w->state().editing.FInLineSymmetryMode = true; },
       [](const Calls& calls, const ViewTransform&, PrintWindow&) {
         return anyCall(calls, [](const auto& c) { return c.op == Op::Text && c.text.rfind("Symmetry Mode", 0) == 0; });
       },
       false},
      {"selection handles",
       [](PrintWindow& p) {
         p.line({10.0f, 30.0f}, {40.0f, 30.0f})->SetSelected(true);
       },
       [](const Calls& calls, const ViewTransform& v, PrintWindow&) {
         return anyCall(calls, [&](const auto& c) {
           return c.op == Op::Rect && centredAt(c.rect, v.worldToScreen({10.0f, 30.0f}), 3.0f);
         });
       },
       false},
  };
  const ViewTransform previewView{{1.5f, 1.5f}, {12.0f, 9.0f}};
  const ViewTransform sheetView{{11.8f, 11.8f}, {177.0f, 177.0f}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    PrintWindow p("print-overlays");
    row.set(p);
    if (::testing::Test::HasFatalFailure()) return;
    CanvasScene& scene = p.w->canvas().canvasScene();
    skivora::test::CallRecordingPainter screen(1000.0f, 800.0f);
    scene.paint(screen);
    EXPECT_TRUE(row.shown(screen.calls, scene.view(), p)) << "on the screen";
    skivora::test::CallRecordingPainter preview(600.0f, 800.0f);
    scene.paint(preview, PaintTarget::preview(previewView));
    EXPECT_EQ(row.shown(preview.calls, previewView, p), row.onPage) << "in the preview";
    skivora::test::CallRecordingPainter sheet(2480.0f, 3508.0f);
    scene.paint(sheet, PaintTarget::sheet(sheetView));
    EXPECT_EQ(row.shown(sheet.calls, sheetView, p), row.onPage) << "on the sheet";
  }
}

// Two crossing lines with the marks shown while the preview is open (the print command's return
// to the select tool has hidden them): the red mark is in the preview's picture and on the
// printed sheet at the crossing, 15 + 5 + 50 mm from the sheet's corner; without the marks
// shown neither has one.
TEST(PrintWindow, TheMarkOfTwoCrossingLinesShowsInThePreviewAndOnPaper)
{
  const auto red = [](const QImage& image, QRect r) {
    int n = 0;
    r = r.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x) {
        const QRgb px = image.pixel(x, y);
        if (qRed(px) > 200 && qGreen(px) < 80 && qBlue(px) < 80) ++n;
      }
    return n;
  };
  for (bool shown : {true, false}) {
    SCOPED_TRACE(shown);
    PrintWindow p(shown ? "print-marks" : "print-no-marks");
    p.crossingLines();
    int inPreview = -1;
    p.inPreview = [&](TfrmPreview& preview) {
      preview.chkPrintInColor->setChecked(false);
      EXPECT_FALSE(p.w->state().paint.FShow_intersections) << "the select tool hides them";
      EXPECT_EQ(red(preview.cache(), preview.cache().rect()), 0);
      p.w->state().paint.FShow_intersections = shown;
      preview.pbPreviewResize(); // paints the picture again
      inPreview = red(preview.cache(), preview.cache().rect());
      return true;
    };
    p.print();
    EXPECT_EQ(inPreview > 0, shown) << inPreview;
    PdfPages pages(p.pdf());
    ASSERT_EQ(pages.count(), 1);
    const QImage page = pages.page(0);
    const int at = int(70.0 * kPxPerMm);
    const int reach = int(2.0 * kPxPerMm);
    EXPECT_EQ(red(page, QRect(at - reach, at - reach, 2 * reach, 2 * reach)) > 0, shown);
  }
}

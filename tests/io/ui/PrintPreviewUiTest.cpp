// The print preview dialog offscreen:
//  - the page setup's layout gives whole-millimetre margins, the sheet as it lies, and the
//    resolution label;
//  - the drawing is painted into the cache through the paint event, in the preview's view;
//  - Enter in a number box evaluates the typed expression; a typed column count of 0 tiles as 1;
//  - pages are blue, and red once a right click leaves them out; "Page -" follows the count;
//  - ticking "Tile Print" unticks and disables "Print shapes outside the print area";
//  - every page of a tiled print can be scrolled into sight, and the drawing reaches under it;
//  - a page dragged out of sight with the mouse can be grabbed and dragged back;
//  - "Page Settings" keeps a PDF file's 300 dpi.
#include "document/ui/NumberBox.h"
#include "geometry/ShapeList.h"
#include "io/ui/TfrmPreview.h"
#include "support/NumberBoxUiSupport.h"

#include <QCheckBox>
#include <QLabel>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <gtest/gtest.h>

using namespace skivora;
using namespace skivora::ui;

namespace {

struct Preview {
  TShapeList document;
  QPrinter printer{QPrinter::HighResolution};
  TfrmPreview form;
  std::optional<PrintPageView> view;
  QSize painted;

  Preview()
  {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setFullPage(true);
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                      QMarginsF(15.5, 10.0, 15.0, 20.9), QPageLayout::Millimeter));
    form.setViewSetter([this](const PrintPageView& v) { view = v; });
    form.SetPaintEvent([this](QPainter& painter, const QSize& size) {
      painted = size;
      painter.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    });
    form.setProject(&document);
    form.setBoundary({-5.0f, -5.0f, 310.0f, 160.0f});
    form.resize(900, 700);
    form.show();
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    form.applyPageSetup(printer);
    form.pbPreviewResize();
  }
  QColor pixelAtPageCentre(int page)
  {
    const QImage shot = form.pbPreview->grab().toImage();
    const TPointF o = document.PrintOffset()[size_t(page)];
    const TRectF a = form.layout().printAreaRect();
    // Beside the centre, away from the page number.
    return shot.pixelColor(int(o.x + a.width() * 0.25f), int(o.y + a.height() * 0.25f));
  }
};

TEST(PrintPreview, PageSetupGivesWholeMillimetreMarginsAndTheResolutionLabel)
{
  Preview p;
  EXPECT_EQ(p.form.layout().margin(), (PageMargins{15, 10, 15, 20}));
  EXPECT_NEAR(p.form.layout().pageWidth(), 297.0f, 0.01f);
  EXPECT_NEAR(p.form.layout().pageHeight(), 210.0f, 0.01f);
  EXPECT_EQ(p.form.layout().printAreaWidth(), 267);
  EXPECT_TRUE(p.form.lblActiveDPI->text().startsWith("Active DPI["));
  EXPECT_TRUE(p.form.lblActiveDPI->text().contains("; Printer=["));
  EXPECT_TRUE(p.form.lblDPI->text().contains('.'));
  EXPECT_GT(p.form.DPIxy().x, 0.0f);
}

TEST(PrintPreview, TheDrawingIsRenderedIntoTheCacheInThePreviewView)
{
  Preview p;
  ASSERT_TRUE(p.view);
  EXPECT_EQ(p.painted, p.form.pbPreview->size());
  EXPECT_EQ(p.form.cache().size(), p.form.pbPreview->size());
  const float f = p.form.layout().dpi() / 25.4f;
  EXPECT_FLOAT_EQ(p.view->scale.x, f);
  EXPECT_FLOAT_EQ(p.view->offset.x, 5.0f * f) << "the boundary's left edge at the box's left";
}

TEST(PrintPreview, EnterEvaluatesTheTypedExpression)
{
  Preview p;
  for (TNumberBox* box : {p.form.nbPreview_TileX, p.form.nbTileOverlapLen, p.form.nbPrintLineThickFactor}) {
    box->setFocus();
    box->selectAll();
    test::type(box, "1+2");
    test::pressKey(box, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(box->Value(), 3.0) << box->objectName().toStdString();
  }
  EXPECT_FLOAT_EQ(p.form.getPrintThicknessFactor(), 3.0f);
  EXPECT_TRUE(p.form.isVisible()) << "Enter does not close the preview";
  p.form.resetTile();
  EXPECT_EQ(p.form.layout().getNumTileX(), 3);
}

TEST(PrintPreview, ATypedColumnCountOfZeroTilesAsOneColumn)
{
  Preview p;
  p.form.chkTilePrint->setChecked(true);
  p.form.nbPreview_TileX->setText("0");
  p.form.btnAddPageClick();
  p.form.btnAddPageClick();
  const auto& o = p.document.PrintOffset();
  EXPECT_FLOAT_EQ(o[1].x, o[0].x) << "one column: the pages stand in a column";
  EXPECT_GT(o[2].y, o[1].y);
}

TEST(PrintPreview, PagesTurnRedWhenLeftOutAndPageMinusFollowsTheCount)
{
  Preview p;
  EXPECT_FALSE(p.form.btnRemovePage->isEnabled());
  const QColor printed = p.pixelAtPageCentre(0);
  EXPECT_GT(printed.blue(), printed.red());
  const TPointF o = p.document.PrintOffset()[0];
  const QPointF inside(o.x + 20.0, o.y + 20.0);
  QMouseEvent press(QEvent::MouseButtonPress, inside, p.form.pbPreview->mapToGlobal(inside), Qt::RightButton,
                    Qt::RightButton, Qt::NoModifier);
  QCoreApplication::sendEvent(p.form.pbPreview, &press);
  EXPECT_FALSE(p.document.PrintTarget()[0]);
  const QColor leftOut = p.pixelAtPageCentre(0);
  EXPECT_GT(leftOut.red(), leftOut.blue());

  p.form.btnAddPage->click();
  EXPECT_TRUE(p.form.btnRemovePage->isEnabled());
  p.form.btnRemovePage->click();
  EXPECT_FALSE(p.form.btnRemovePage->isEnabled());
}

TEST(PrintPreview, TilePrintTakesOverTheMargins)
{
  Preview p;
  EXPECT_TRUE(p.form.chkPrintIntoMergin->isChecked());
  p.form.chkTilePrint->setChecked(true);
  EXPECT_FALSE(p.form.chkPrintIntoMergin->isChecked());
  EXPECT_FALSE(p.form.chkPrintIntoMergin->isEnabled());
  p.form.chkTilePrint->setChecked(false);
  EXPECT_TRUE(p.form.chkPrintIntoMergin->isEnabled());
}

TEST(PrintPreview, EveryPageOfATiledPrintCanBeScrolledTo)
{
  Preview p;
  p.form.chkTilePrint->setChecked(true);
  for (int i = 0; i < 3; ++i) p.form.btnAddPageClick();
  ASSERT_EQ(p.form.layout().pageCount(), 4);
  auto* scroll = p.form.findChild<QScrollArea*>();
  ASSERT_NE(scroll, nullptr) << "the pages scroll";
  const TRectF area = p.form.layout().printAreaRect();
  const QRect box = p.form.pbPreview->rect();
  EXPECT_EQ(p.form.cache().size(), box.size()) << "the drawing is rendered under every page";
  for (int page = 0; page < 4; ++page) {
    SCOPED_TRACE("page " + std::to_string(page + 1));
    const TPointF o = p.document.PrintOffset()[size_t(page)];
    const QRect r(int(o.x), int(o.y), int(area.width()), int(area.height()));
    EXPECT_TRUE(box.contains(r)) << "page at " << o.x << ", " << o.y << " in a box of " << box.width() << " x "
                                 << box.height();
    // Scrolled to, a quarter into the page (away from its number) shows in the viewport, blue.
    const QPoint quarter(int(o.x + area.width() * 0.25f), int(o.y + area.height() * 0.25f));
    scroll->ensureVisible(quarter.x(), quarter.y(), 20, 20);
    QCoreApplication::processEvents();
    const QPoint inView = p.form.pbPreview->mapTo(scroll->viewport(), quarter);
    ASSERT_TRUE(scroll->viewport()->rect().contains(inView));
    const QColor shown = scroll->viewport()->grab().toImage().pixelColor(inView);
    EXPECT_GT(shown.blue(), shown.red());
  }
  // Pages 3 and 4 lie below the room of the first sight: the box scrolls down to them.
  EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
}

// Regression: a page dragged far up and left of the preview could not be brought back. After
// the drag part of it still shows, and a drag from there brings it home.
TEST(PrintPreview, APageDraggedOutOfSightCanBeDraggedBack)
{
  Preview p;
  const auto drag = [&](QPointF from, QPointF to) {
    QWidget* box = p.form.pbPreview;
    QMouseEvent press(QEvent::MouseButtonPress, from, box->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(box, &press);
    QMouseEvent move(QEvent::MouseMove, to, box->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(box, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, to, box->mapToGlobal(to), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(box, &release);
  };
  const TPointF home = p.document.PrintOffset()[0];
  const QPointF grab(home.x + 30.0, home.y + 30.0);
  drag(grab, grab - QPointF(3000.0, 2000.0));
  const TPointF away = p.document.PrintOffset()[0];
  EXPECT_LT(away.x, home.x);
  EXPECT_LT(away.y, home.y);
  // The corner of the page that is left in sight is blue and takes the next press.
  const QPointF corner(std::max(away.x, 0.0f) + 5.0, std::max(away.y, 0.0f) + 5.0);
  const QImage shot = p.form.pbPreview->grab().toImage();
  const QColor shown = shot.pixelColor(corner.toPoint());
  EXPECT_GT(shown.blue(), shown.red());
  drag(corner, corner + QPointF(home.x - away.x, home.y - away.y));
  EXPECT_NEAR(p.document.PrintOffset()[0].x, home.x, 1e-3f);
  EXPECT_NEAR(p.document.PrintOffset()[0].y, home.y, 1e-3f);
}

// Regression: after "Page Settings" → OK the preview's printer fell from 300 dpi to 72 on a PDF
// file, whose resolution list offers only 72. The printer keeps its resolution.
TEST(PrintPreview, PageSettingsKeepsTheResolutionOfAPdfFile)
{
  Preview p;
  p.printer.setResolution(300);
  p.form.setDPIxy({300.0f, 300.0f});
  p.form.setPageSetupDialog(&p.printer);
  p.form.setRunPageSetup([](QPrinter&) { return true; });
  p.form.btnPageSetup->click();
  EXPECT_EQ(p.printer.resolution(), 300);
  EXPECT_EQ(p.form.DPIxy(), TPointF(300.0f, 300.0f));
  const QRect sheet = p.printer.paperRect(QPrinter::DevicePixel).toRect();
  EXPECT_EQ(sheet.width(), 3508) << "A4 landscape at 300 dpi";
  EXPECT_TRUE(p.form.lblActiveDPI->text().contains("=300.00, 300.00; Printer=[3508, "))
      << p.form.lblActiveDPI->text().toStdString();
}

} // namespace

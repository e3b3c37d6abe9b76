/*
 * Shows print pages as coloured rectangles over a cached image of the drawing and passes the
 * user's mouse and control input to m_layout, which places the pages. A change of scale or of the
 * drawing's look takes the full path, pbPreviewResize: lay out, set the view, size the paint box,
 * render FCache. A change of the pages alone only repaints over the same cache, unless the pages
 * now need a box of another size. Offsets, print marks and ruler corners are read from the
 * project, so a project has to be set, and a page setup applied, before pages appear.
 */
#include "io/ui/TfrmPreview.h"

#include "document/ui/MainWindowFrame.h"
#include "document/ui/NumberBox.h"
#include "geometry/ShapeList.h"
#include "io/ui/PrinterDialogs.h"
#include "platform/NumberText.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace skivora::ui {
namespace {

const QColor kPrintedPage(0, 0, 255);
const QColor kLeftOutPage(255, 0, 0);
constexpr int kPageNumberFontSize = 40;
// Ruler mark ticks on a preview page, pixels.
constexpr qreal kRulerTickLength = 8.0;

// Hands the same pointer back so that creating, naming and adding a widget fit in one expression.
// The design text is stored as a property only when one is given.
template <class T> T* named(T* object, const char* name, const QString& designText = {})
{
  object->setObjectName(name);
  if (!designText.isEmpty()) object->setProperty(kDesignTextProperty, designText);
  return object;
}

// The tick is set before the constructor connects any signal, so the starting values trigger no
// rendering.
QCheckBox* checkBox(const char* name, const QString& text, bool checked)
{
  auto* box = named(new QCheckBox(text), name, text);
  box->setChecked(checked);
  return box;
}

QPushButton* button(const char* name, const QString& text)
{
  auto* b = named(new QPushButton(text), name, text);
  b->setAutoDefault(false); // Enter in a number box evaluates it; it does not close the dialog
  return b;
}

// One step serves both increments: the thickness factor moves by 0.1 between 0.1 and 10, the tile
// count by 1 with no decimals.
TNumberBox* numberBox(const char* name, double min, double max, double value, int decimals, double step)
{
  auto* box = named(new TNumberBox, name);
  box->setDecimalDigits(decimals);
  box->setRange(min, max);
  box->setVertIncrement(step);
  box->setHorzIncrement(step);
  box->setValue(value);
  box->setMaximumWidth(80);
  box->setMinimumWidth(56); // its value shows whole however long the captions beside it
  evaluateExpressionOnEnter(*box, 2);
  return box;
}

// The box's value, also while its text is still being typed.
double liveValue(const TNumberBox& box)
{
  // Text that does not parse as a number falls back to Value(); a number that does parse is not
  // limited to the box's range here.
  return parseNumber(box.text().toStdString()).value_or(box.Value());
}

} // namespace

// The paint box: hands its paint, size and mouse events to the dialog.
class PreviewBox : public QWidget {
public:
  explicit PreviewBox(TfrmPreview& form) : QWidget(&form), m_form(form)
  {
    setObjectName("pbPreview");
    resize(320, 240);
  }

protected:
  void paintEvent(QPaintEvent*) override
  {
    QPainter painter(this);
    m_form.pbPreviewPaint(painter);
  }
  // The layout answers whether the press changed anything, so a click that hits nothing costs no
  // repaint. Buttons other than left and right are ignored.
  void mousePressEvent(QMouseEvent* e) override
  {
    const TPointF p = pointOf(e);
    bool repaint = false;
    if (e->button() == Qt::RightButton)
      repaint = m_form.m_layout.pressRight(p);
    else if (e->button() == Qt::LeftButton)
      repaint = m_form.m_layout.pressLeft(p);
    if (repaint) update();
  }
  // Mouse tracking is not switched on, so Qt sends moves only while a button is held down.
  void mouseMoveEvent(QMouseEvent* e) override
  {
    if (m_form.m_layout.moveTo(pointOf(e))) update();
  }
  void mouseReleaseEvent(QMouseEvent* e) override
  {
    // The box is fitted on release and not during the drag, so the scroll range does not shift
    // under the moving page.
    if (e->button() == Qt::LeftButton && m_form.m_layout.releaseLeft(pointOf(e))) {
      update();
      m_form.fitBoxToPages(); // a page dragged beyond the box stays in reach
    }
  }

private:
  TfrmPreview& m_form;
  // Positions are relative to the paint box, which the scroll area moves as a whole. They match
  // the page offsets without adding the scroll position.
  static TPointF pointOf(const QMouseEvent* e) { return {float(e->position().x()), float(e->position().y())}; }
};

// Scrolls the paint box; the preview's scale follows the room it offers.
class PreviewScroll : public QScrollArea {
public:
  PreviewScroll(TfrmPreview& form, QWidget* box) : QScrollArea(&form), m_form(form)
  {
    setObjectName("sbPreviewPages");
    setWidget(box);
    // The dialog chooses the box's size from the pages; a resizable widget would be stretched to
    // the viewport instead.
    setWidgetResizable(false);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setMinimumSize(320, 240);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  }

protected:
  void resizeEvent(QResizeEvent* e) override
  {
    // The base class goes first so that the scroll area has settled its own geometry before the
    // preview is laid out again.
    QScrollArea::resizeEvent(e);
    m_form.pbPreviewResize();
  }

private:
  TfrmPreview& m_form;
};

TfrmPreview::TfrmPreview(QWidget* parent) : QDialog(parent)
{
  setObjectName("frmPreview");
  setWindowTitle("Print Preview");
  setProperty(kDesignTextProperty, QString("Print Preview"));
  resize(1000, 700); // fits a 1366 × 768 screen with its title bar

  pbPreview = new PreviewBox(*this);
  m_pages = new PreviewScroll(*this, pbPreview);

  m_firstPanel = named(new QWidget(this), "pnlPreviewOptions");
  auto* first = new QGridLayout(m_firstPanel);
  nbPrintLineThickFactor = numberBox("nbPrintLineThickFactor", 0.1, 10.0, 1.0, 1, 0.1);
  chkPrintStitchingHoleAsDot = checkBox("chkPrintStitchingHoleAsDot", "Print stitching holes as dots", false);
  chkShowNotForPrintLines = checkBox("chkShowNotForPrintLines", "Show shapes to be ignored at printing", true);
  chkPreview_RulerInside = checkBox("chkPreview_RulerInside", "Print ruler inside", true);
  chkPrintIntoMergin = checkBox("chkPrintIntoMergin", "Print shapes outside the print area", true);
  chkPrintSelectedShapesOnly = checkBox("chkPrintSelectedShapesOnly", "Print selected shapes only", false);
  chkPrintInColor = checkBox("chkPrintInColor", "Color Print", false);
  auto* thickness = new QHBoxLayout;
  thickness->addWidget(named(new QLabel("Thickness: x"), "lblPPV_LineThickness", "Thickness: x"));
  thickness->addWidget(nbPrintLineThickFactor);
  thickness->addStretch();
  first->addLayout(thickness, 0, 0);
  first->addWidget(chkPrintStitchingHoleAsDot, 0, 1);
  first->addWidget(chkShowNotForPrintLines, 0, 2);
  first->addWidget(chkPreview_RulerInside, 1, 0);
  first->addWidget(chkPrintIntoMergin, 1, 1);
  first->addWidget(chkPrintSelectedShapesOnly, 1, 2);
  first->addWidget(chkPrintInColor, 1, 3);

  m_secondPanel = named(new QWidget(this), "pnlPreviewTiles");
  auto* second = new QHBoxLayout(m_secondPanel);
  chkTilePrint = checkBox("chkTilePrint", "Tile Print", false);
  nbPreview_TileX = numberBox("nbPreview_TileX", 1.0, 20.0, 2.0, 0, 1.0);
  nbTileOverlapLen = numberBox("nbTileOverlapLen", 0.0, 20.0, 10.0, 1, 1.0);
  btnAddPage = button("btnAddPage", "Page +");
  btnRemovePage = button("btnRemovePage", "Page -");
  // Without a project there is no page to remove; setProject asks the layout and sets the button
  // anew.
  btnRemovePage->setEnabled(false);
  btnPageSetup = button("btnPageSetup", "Page Settings");
  btnExecutePrint = button("btnExecutePrint", "Print");
  btnClosePrintPreview = button("btnClosePrintPreview", "Cancel");
  second->addWidget(chkTilePrint);
  second->addWidget(named(new QLabel("# of horizontal tiles:"), "lblNumTilesX", "# of horizontal tiles:"));
  second->addWidget(nbPreview_TileX);
  second->addWidget(named(new QLabel("Overlap length (mm):"), "lblTilesOverlap", "Overlap length (mm):"));
  second->addWidget(nbTileOverlapLen);
  second->addWidget(btnAddPage);
  second->addWidget(btnRemovePage);
  second->addStretch();
  second->addWidget(btnPageSetup);
  second->addWidget(btnExecutePrint);
  second->addWidget(btnClosePrintPreview);

  auto* status = new QHBoxLayout;
  lblDPI = named(new QLabel, "lblDPI");
  lblActiveDPI = named(new QLabel, "lblActiveDPI");
  status->addWidget(lblDPI);
  status->addStretch();
  status->addWidget(lblActiveDPI);

  auto* column = new QVBoxLayout(this);
  column->addWidget(m_pages, 1);
  column->addWidget(m_firstPanel);
  column->addWidget(m_secondPanel);
  column->addLayout(status);

  // The line thickness and the dots change how the drawing itself looks, so these two need the
  // cache rendered again and not just a repaint.
  const auto rerender = [this] { pbPreviewResize(); };
  nbPrintLineThickFactor->setOnChangeTracking([rerender](TNumberBox&) { rerender(); });
  connect(chkPrintStitchingHoleAsDot, &QCheckBox::toggled, this, rerender);
  for (QCheckBox* box :
       {chkShowNotForPrintLines, chkPrintIntoMergin, chkPrintSelectedShapesOnly, chkTilePrint, chkPrintInColor})
    connect(box, &QCheckBox::toggled, this, [this] { checkBoxChanged(); });
  // Tile count and overlap move pages but leave the drawing as it is. The cached image is kept,
  // and fitBoxToPages renders again only if the box changes size.
  for (TNumberBox* box : {nbPreview_TileX, nbTileOverlapLen})
    box->setOnChangeTracking([this](TNumberBox&) {
      resetTile();
      pbPreview->update();
      fitBoxToPages();
    });
  connect(btnAddPage, &QPushButton::clicked, this, [this] { btnAddPageClick(); });
  connect(btnRemovePage, &QPushButton::clicked, this, [this] { btnRemovePageClick(); });
  connect(btnPageSetup, &QPushButton::clicked, this, [this] {
    if (pageSetup()) pbPreviewResize();
  });
  // Print only closes the dialog with Accepted; nothing is sent to the printer here.
  connect(btnExecutePrint, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnClosePrintPreview, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmPreview::setProject(TShapeList* project)
{
  m_layout.setProject(project);
  btnRemovePage->setEnabled(m_layout.canRemovePage());
}

float TfrmPreview::getPrintThicknessFactor() const
{
  return float(nbPrintLineThickFactor->Value());
}

bool TfrmPreview::tilePrint() const
{
  return chkTilePrint->isChecked();
}

float TfrmPreview::overlapLength() const
{
  return float(liveValue(*nbTileOverlapLen));
}

// The settings go into the layout before it lays the pages out, so the order of these calls
// matters. The column count is worked out from the box's text as well as its value, and the
// overlap from the live text.
void TfrmPreview::resetTile()
{
  m_layout.setTilePrint(chkTilePrint->isChecked());
  m_layout.setTileColumns(tileColumnsOf(nbPreview_TileX->text().toStdString(), nbPreview_TileX->Value()));
  m_layout.setOverlapLength(overlapLength());
  m_layout.resetTile();
}

// Tiling and printing outside the print area exclude each other. Clearing a ticked
// chkPrintIntoMergin emits toggled and enters this method a second time; the inner call finds the
// box already clear, so it ends there. Switching tiling off enables the box again but does not
// bring its tick back.
void TfrmPreview::checkBoxChanged()
{
  if (chkTilePrint->isChecked()) chkPrintIntoMergin->setChecked(false);
  chkPrintIntoMergin->setEnabled(!chkTilePrint->isChecked());
  pbPreviewResize();
}

void TfrmPreview::enableSecondPanel(bool on)
{
  m_secondPanel->setEnabled(on);
}

// The layout's margins are written to the printer first, so the page setup starts from the values
// in use. Without a printer the answer is false, as after a cancel.
bool TfrmPreview::pageSetup()
{
  if (!FPrinter) return false;
  const PageMargins& m = m_layout.margin();
  FPrinter->setPageMargins(QMarginsF(m.Left, m.Top, m.Right, m.Bottom), QPageLayout::Millimeter);
  const bool confirmed = confirmOnPrinter<QPageSetupDialog>(m_runPageSetup, *FPrinter, this);
  if (confirmed) applyPageSetup(*FPrinter);
  return confirmed;
}

void TfrmPreview::applyPageSetup(QPrinter& printer)
{
  // The printer is kept by address for later page setups and for the status label, so it has to
  // outlive its use by the dialog.
  FPrinter = &printer;
  // Qt's layout already carries the orientation chosen in the dialog: its full rectangle is the
  // sheet as it lies.
  const QPageLayout page = printer.pageLayout();
  const QRectF sheet = page.fullRect(QPageLayout::Millimeter);
  const QMarginsF margins = page.margins(QPageLayout::Millimeter);
  // Lengths become whole hundredths of a millimetre, rounded to the nearest: 210 mm gives 21000
  // and 6.35 mm gives 635, even if the product falls a hair short in floating point.
  const auto hundredths = [](qreal mm) { return int(std::lround(mm * 100.0)); };
  PageSetupHundredths setup;
  setup.pageWidth = hundredths(sheet.width());
  setup.pageHeight = hundredths(sheet.height());
  setup.margins = {hundredths(margins.left()), hundredths(margins.top()), hundredths(margins.right()),
                   hundredths(margins.bottom())};
  const QSize room = m_pages->maximumViewportSize();
  m_layout.applyPageSetup(setup, float(room.width()), float(room.height()));

  // A PDF file takes any resolution though its list offers only 72 dpi: the printer keeps the
  // resolution it has (the job's 300 dpi), as it does without a list.
  const QList<int> resolutions =
      printer.outputFormat() == QPrinter::PdfFormat ? QList<int>{} : printer.supportedResolutions();
  std::vector<TPointF> offered;
  // Each resolution stands for both axes. The order is kept, so an index into the offered list
  // also fits the printer's own list.
  for (int r : resolutions) offered.push_back({float(r), float(r)});
  m_resolution = chooseResolution(offered);
  m_resolutionCount = int(resolutions.size());
  // A negative index means nothing was chosen, and the printer's resolution is left alone.
  if (m_resolution.index >= 0) printer.setResolution(resolutions[m_resolution.index]);
  showDpi();
  // The value is read back from the printer, so the label shows what is in force, also when no
  // resolution was set above.
  setDPIxy({float(printer.resolution()), float(printer.resolution())});
}

void TfrmPreview::setDPIxy(TPointF dpi)
{
  FDPIxy = dpi;
  showActiveDpi();
}

void TfrmPreview::showActiveDpi()
{
  // Without a printer the rectangle is empty and the label is given a paper size of 0 × 0.
  const QRect pixels = FPrinter ? FPrinter->paperRect(QPrinter::DevicePixel).toRect() : QRect();
  lblActiveDPI->setText(QString::fromStdString(
      activeDpiText(m_resolution.shownIndex, m_resolutionCount, FDPIxy, pixels.width(), pixels.height())));
}

void TfrmPreview::showDpi()
{
  lblDPI->setText("DPI: " + QString::fromStdString(formatFixed(m_layout.dpi(), 2)));
}

void TfrmPreview::pbPreviewResize()
{
  // The pages are laid out with the current tile settings before the scale is worked out from the
  // room.
  resetTile();
  // The scale fits the drawing into the room the scroll area offers without scroll bars; both
  // control panels lie outside it, so no room is kept for them.
  const QSize room = m_pages->maximumViewportSize();
  const std::optional<PrintPageView> view = m_layout.sizeToPaintBox(float(room.width()), float(room.height()), 0.0f);
  // With no view to show, the window's view, the box and the cache stay as they were.
  if (!view) return;
  // The window's view has to be set before renderCache, because the paint routine draws in that
  // view. The box is sized before it too, because the cache takes the box's size.
  if (m_setView) m_setView(*view);
  showDpi();
  pbPreview->resize(boxSizeForPages());
  renderCache();
}

void TfrmPreview::renderCache()
{
  FCache = QImage(pbPreview->size(), QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds undefined pixels, so it is filled even if no paint routine is set; the
  // preview is then plain white.
  FCache.fill(Qt::white);
  if (FPaintEvent) {
    QPainter painter(&FCache);
    FPaintEvent(painter, FCache.size());
  }
  pbPreview->update();
}

QSize TfrmPreview::boxSizeForPages() const
{
  // The pages' far corners; a page lies above or left of the drawing by less than its size.
  QSizeF extent;
  if (const TShapeList* project = m_layout.project(); project && m_layout.dpi() > 0.0f) {
    const TRectF area = m_layout.printAreaRect();
    for (const TPointF& offset : project->PrintOffset())
      extent = extent.expandedTo(QSizeF(offset.x + area.width(), offset.y + area.height()));
  }
  // Rounded up with one pixel to spare: a far edge at 700.2 gives 702.
  const QSize pages(int(std::ceil(extent.width())) + 1, int(std::ceil(extent.height())) + 1);
  // The room left by the scroll bars the pages need, so that no bar shows without cause.
  const QSize full = m_pages->maximumViewportSize();
  const int bar = m_pages->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_pages);
  // A scroll bar on one side takes room from the other and may call for a second bar. In a room of
  // 800 × 600 with bars of 16, pages of 820 × 590 need a horizontal bar; that leaves 584 of
  // height, so a vertical one follows. The room becomes 784 × 584 and the box 820 × 590.
  bool across = pages.width() > full.width();
  bool down = pages.height() > full.height();
  if (across && !down) down = pages.height() > full.height() - bar;
  if (down && !across) across = pages.width() > full.width() - bar;
  const QSize room(full.width() - (down ? bar : 0), full.height() - (across ? bar : 0));
  // Never smaller than the visible room, so the drawing fills the view when the pages are small.
  return room.expandedTo(pages);
}

void TfrmPreview::fitBoxToPages()
{
  if (m_layout.dpi() <= 0.0f || !m_layout.project()) return;
  const QSize size = boxSizeForPages();
  // An unchanged size means the cached image still fits, which spares painting the whole drawing
  // again.
  if (size == pbPreview->size()) return;
  pbPreview->resize(size);
  renderCache(); // the drawing under the pages now in reach
}

void TfrmPreview::btnAddPageClick()
{
  // The tile settings are read again first, so the page joins an arrangement that matches the
  // boxes.
  resetTile();
  m_layout.addPage();
  btnRemovePage->setEnabled(m_layout.canRemovePage());
  pbPreview->update();
  fitBoxToPages();
  // The new page comes into sight.
  if (const TShapeList* project = m_layout.project(); project && !project->PrintOffset().empty()) {
    // The last offset is taken as the new page's. The box was fitted above because the scroll area
    // can only scroll within the box's present size.
    const TPointF offset = project->PrintOffset().back();
    const TRectF area = m_layout.printAreaRect();
    // Centre plus half the page as margin on each side asks for the whole page to be visible.
    m_pages->ensureVisible(int(offset.x + area.width() / 2.0f), int(offset.y + area.height() / 2.0f),
                           int(area.width() / 2.0f), int(area.height() / 2.0f));
  }
}

void TfrmPreview::btnRemovePageClick()
{
  m_layout.removePage();
  btnRemovePage->setEnabled(m_layout.canRemovePage());
  pbPreview->update();
  fitBoxToPages();
}

void TfrmPreview::pbPreviewPaint(QPainter& painter)
{
  const TShapeList* project = m_layout.project();
  if (!project) return;
  if (!FCache.isNull()) {
    const QRectF box(0, 0, pbPreview->width() - 1, pbPreview->height() - 1);
    // The cache is rendered at the box's size, so it is copied pixel for pixel without scaling.
    painter.drawImage(box, FCache, QRectF(0, 0, FCache.width() - 1, FCache.height() - 1));
  }
  // Before a page setup there is no scale, and only the drawing is shown.
  if (m_layout.dpi() <= 0.0f) return;
  painter.setRenderHint(QPainter::Antialiasing);
  const TRectF area = m_layout.printAreaRect();
  QFont font = painter.font();
  font.setPointSize(kPageNumberFontSize);
  // Offset, print mark and ruler corner sit in parallel lists of the project: entry i of each
  // belongs to the same page, shown as number i + 1.
  for (int i = 0; i < m_layout.pageCount(); ++i) {
    const TPointF offset = project->PrintOffset()[size_t(i)];
    const QRectF r(offset.x, offset.y, area.width(), area.height());
    const bool printed = project->PrintTarget()[size_t(i)];
    const QColor colour = printed ? kPrintedPage : kLeftOutPage;
    // The faint fill keeps the drawing readable. Where pages overlap the tints add up, which makes
    // the overlap visible.
    painter.setOpacity(0.2);
    painter.fillRect(r, colour);
    painter.setOpacity(0.5);
    painter.setPen(QPen(colour, 1.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(r);
    painter.setOpacity(1.0);
    paintScale(painter, project->PrintScalePos()[size_t(i)], r);
    painter.setOpacity(0.8);
    painter.setPen(colour);
    painter.setFont(font);
    painter.drawText(r, Qt::AlignCenter | Qt::TextWordWrap, "#" + QString::number(i + 1));
    // A page left out of printing also gets a diagonal line, so it does not differ by colour
    // alone.
    if (!printed) {
      painter.setOpacity(0.5);
      painter.setPen(QPen(colour, 1.0));
      painter.drawLine(r.topLeft(), r.bottomRight());
    }
  }
  painter.setOpacity(1.0);
}

// Draws an L-shaped ruler in one corner of a page. k is the corner and s holds the direction from
// there into the page, so one piece of code serves all four corners; for the bottom right s is
// (-1, -1). A position other than 0 to 3 draws nothing.
void TfrmPreview::paintScale(QPainter& painter, int pos, const QRectF& area)
{
  QPointF k;
  QPointF s;
  switch (pos) {
  case 0:
    k = area.bottomRight();
    s = {-1, -1};
    break;
  case 1:
    k = area.bottomLeft();
    s = {1, -1};
    break;
  case 2:
    k = area.topLeft();
    s = {1, 1};
    break;
  case 3:
    k = area.topRight();
    s = {-1, 1};
    break;
  default:
    return;
  }
  // A third of the shorter side, so both arms have the same length on a page of any proportion.
  const qreal len = std::min(area.width() / 3.0, area.height() / 3.0);
  const QPointF p1 = k + QPointF(s.x() * len, 0);
  const QPointF p2 = k + QPointF(0, s.y() * len);
  painter.setPen(QPen(kLeftOutPage, 2.0, Qt::SolidLine));
  painter.drawLine(p1, k);
  painter.drawLine(p2, k);
  // Ten marks per arm run from the free end to the corner. For a page at (0, 0) of 300 × 600 with
  // the ruler at the bottom right, the arm is 100 long: p1 is (200, 600), the first mark stands at
  // x = 210, the tenth at the corner x = 300, each reaching 8 pixels up.
  for (int i = 1; i <= 10; ++i) {
    const QPointF h = p1 + QPointF(i * (k.x() - p1.x()) / 10.0, 0);
    painter.drawLine(h, h + QPointF(0, kRulerTickLength * s.y()));
    const QPointF v = p2 + QPointF(0, i * (k.y() - p2.y()) / 10.0);
    painter.drawLine(v, v + QPointF(kRulerTickLength * s.x(), 0));
  }
}

} // namespace skivora::ui

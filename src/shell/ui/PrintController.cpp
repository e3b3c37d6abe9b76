/*
 * Runs a print job from the menu command to the last sheet. actPrintExecute() asks for printer and
 * page setup and starts a timer; PrintDrawing() then shows the preview, and printPages() paints
 * the chosen pages once it is confirmed. Preview and paper go through the same canvas scene and
 * the same switches, read from the preview dialog. That dialog also owns the page layout, which
 * the canvas queries through callbacks to frame the print pages.
 */
#include "shell/ui/PrintController.h"

#include "canvas/CanvasScene.h"
#include "canvas/PrintMarks.h"
#include "canvas/ShapeBounds.h"
#include "canvas/ui/CanvasController.h"
#include "canvas/ui/QtCanvasPainter.h"
#include "document/DocumentState.h"
#include "document/EditorState.h"
#include "document/PaintState.h"
#include "document/SettingsState.h"
#include "document/ViewState.h"
#include "geometry/ShapeList.h"
#include "io/ui/PrinterDialogs.h"
#include "io/ui/TfrmPreview.h"
#include "shell/ui/WindowPrompts.h"
#include "tools/SelectionCommands.h"
#include "tools/ui/ToolsController.h"
#include "translations/PhraseFormat.h"
#include "translations/ProgramMessages.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QTimer>
#include <algorithm>
#include <stdexcept>

namespace skivora::ui {
namespace {

constexpr int kPrintTimerMilliseconds = 100;
constexpr int kPrinterDpi = 300;
// The resolution a screen pixel stands for.
constexpr float kScreenDpi = 96.0f;
// Margins the page setup starts from, millimetres.
constexpr qreal kStartMargin = 15.0;
// The drawing's boundary in the preview reaches this far past the shapes, millimetres.
constexpr float kBoundaryLeadMm = 5.0f;
constexpr float kBoundaryTrailMm = 10.0f;

// The printer the dialog left can take a job: a printer by its name, or a PDF file by its name.
bool hasDestination(const QPrinter& printer)
{
  // A PDF job needs a file name and any other job a printer name; an invalid printer is refused
  // before either is looked at.
  if (!printer.isValid()) return false;
  return printer.outputFormat() == QPrinter::PdfFormat ? !printer.outputFileName().isEmpty()
                                                       : !printer.printerName().isEmpty();
}

// A page that could not be printed, by its number as the preview shows it (from 1).
class PageFailure : public std::runtime_error {
public:
  // Callers count pages from 0 and pass j + 1.
  PageFailure(int pageNumber, const std::string& what) : std::runtime_error(what), page(pageNumber) {}
  int page;
};

// The hourglass while the sheets are painted, put back however that ends.
class PrintingCursor {
public:
  // Qt keeps override cursors on a stack, so each set needs exactly one restore. That is why the
  // class cannot be copied: a copy would restore a second time.
  PrintingCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~PrintingCursor() { QApplication::restoreOverrideCursor(); }
  PrintingCursor(const PrintingCursor&) = delete;
  PrintingCursor& operator=(const PrintingCursor&) = delete;
};

// Repaints the canvas however the job ends: it frames the print pages from now on.
class CanvasRefresh {
public:
  explicit CanvasRefresh(CanvasController& canvas) : m_canvas(canvas) {}
  // Running in the destructor, the repaint also comes after a cancelled preview or an exception.
  ~CanvasRefresh() { m_canvas.RefreshCanvas(); }
  CanvasRefresh(const CanvasRefresh&) = delete;
  CanvasRefresh& operator=(const CanvasRefresh&) = delete;

private:
  CanvasController& m_canvas;
};

} // namespace

PrintController::PrintController(EditorState& state, MainWindowFrame& frame, WindowPrompts& prompts,
                                 CanvasController& canvas, ToolsController& tools)
    : m_state(state), m_frame(frame), m_prompts(prompts), m_canvas(canvas), m_tools(tools)
{
  m_preview = new TfrmPreview(frame.window());
  m_preview->setWindowModality(Qt::ApplicationModal);
  // The preview reports each new page view here, and the paint event below reads it back from
  // m_previewView.
  m_preview->setViewSetter([this](const PrintPageView& view) { m_previewView = {view.scale, view.offset}; });
  m_preview->SetPaintEvent([this](QPainter& painter, const QSize& size) {
    QtCanvasPainter canvas(painter, float(size.width()), float(size.height()));
    m_canvas.canvasScene().paint(canvas, PaintTarget::preview(m_previewView, printSwitches()));
  });

  timerPrint = new QTimer(this);
  timerPrint->setObjectName("timerPrint");
  // One start gives one run; actPrintExecute() starts it again for the next job.
  timerPrint->setSingleShot(true);
  timerPrint->setInterval(kPrintTimerMilliseconds);
  connect(timerPrint, &QTimer::timeout, this, [this] { timerPrintTimer(); });

  QMenu* file = frame.menu(MainMenu::File);
  actPrint = frame.addAction(file, "actPrint", "Print");
  connect(actPrint, &QAction::triggered, this, [this] { actPrintExecute(); });
  actExportAsPDF = frame.addAction(file, "actExportAsPDF", "Export as PDF...");
  connect(actExportAsPDF, &QAction::triggered, this, [this] { actExportAsPDFExecute(); });

  // The canvas frames the print pages once a print run has laid them out.
  CanvasScene& scene = m_canvas.canvasScene();
  scene.setPrintPageRect([this](int page) -> std::optional<TRectF> {
    // Before the first page setup the layout has no resolution, and the scene may ask for a page
    // past the last one; in both cases there is no frame.
    if (m_preview->layout().dpi() <= 0.0f || page >= m_preview->layout().pageCount()) return std::nullopt;
    return GetPrintPageRectMm(page);
  });
  scene.setTileOverlap([this]() -> std::optional<float> {
    if (!m_preview->tilePrint()) return std::nullopt;
    return m_preview->overlapLength();
  });
}

PrintController::~PrintController()
{
  CanvasScene& scene = m_canvas.canvasScene();
  // Both callbacks capture this, and the scene is not owned here, so they must be taken out before
  // the controller goes.
  scene.setPrintPageRect({});
  scene.setTileOverlap({});
}

void PrintController::setRunPageSetup(RunPageSetup run)
{
  // Copied first and moved second: the other way round, this controller would be left with an
  // emptied function.
  m_runPageSetup = run;
  m_preview->setRunPageSetup(std::move(run));
}

QPrinter& PrintController::printer() const
{
  // Made on first use: a printer loads the system's print service, which a window that never
  // prints (every test window among them) does without.
  if (!m_printer) {
    m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // Device pixel (0, 0) is the sheet's corner: the page view and the margins count from there.
    m_printer->setFullPage(true);
  }
  return *m_printer;
}

QString PrintController::text(const char* key) const
{
  return QString::fromStdString(m_state.settings.translate(key));
}

TPointF PrintController::GetPrintScale() const
{
  // The full sheet is measured, margins included, in its present orientation, so a changed page
  // setup changes the result.
  const QRectF sheet = printer().pageLayout().fullRect(QPageLayout::Millimeter);
  return skivora::GetPrintScale(m_state.settings.FOptions.PrintCalibration, float(sheet.width()),
                                float(sheet.height()));
}

TRectF PrintController::GetPrintPageRectMm(int page) const
{
  return m_preview->layout().GetPrintPageRectMm(page);
}

void PrintController::actExportAsPDFExecute()
{
  // The PDF command only shows this message and then takes the ordinary print path, where the
  // print dialog can lead to a PDF file.
  m_prompts.showProblem(m_frame.window(), text("NoPDFExport"));
  actPrintExecute();
}

void PrintController::actPrintExecute()
{
  if (m_toolWindows) m_toolWindows->hideToolWindows();
  const TShapeList* document = m_state.document.PathList.get();
  if (!document || document->isEmpty()) {
    m_prompts.showProblem(m_frame.window(), text("Nothing2Print"));
    return;
  }
  m_prompts.showInformation(m_frame.window(), text("MSPrint2PDF"));
  BackToSelectTool(m_tools.canvasInput());
  // Every run starts again from these margins, before the dialogs open, so margins chosen in an
  // earlier run do not carry over.
  printer().setPageMargins(QMarginsF(kStartMargin, kStartMargin, kStartMargin, kStartMargin), QPageLayout::Millimeter);
  const bool printerChosen = confirmOnPrinter<QPrintDialog>(m_runPrinterDialog, printer(), m_frame.window());
  if (!printerChosen) return;
  // Checked between the two dialogs: without a printer or file name there is no point in asking
  // for a page setup.
  if (!hasDestination(printer())) {
    m_prompts.showProblem(m_frame.window(), text("NoPrinter"));
    return;
  }
  const bool pageSetUp = confirmOnPrinter<QPageSetupDialog>(m_runPageSetup, printer(), m_frame.window());
  if (!pageSetUp) return;
  m_preview->applyPageSetup(printer());
  // The preview opens from the timer, after this handler has returned to the event loop. The page
  // setup must be in the preview's layout by then, so it is applied first.
  timerPrint->start();
}

void PrintController::timerPrintTimer()
{
  timerPrint->stop();
  // A timer's slot is no place for an exception to leave: the failure is shown, the run goes on.
  try {
    PrintDrawing();
  } catch (const std::exception& e) {
    m_prompts.showProblem(m_frame.window(), QString::fromUtf8(e.what()));
  }
}

PrintSwitches PrintController::printSwitches() const
{
  // Read from the dialog at each call: the preview's paint event picks up a changed check box at
  // its next paint, and printPages() takes the state at confirmation.
  PrintSwitches s;
  s.chkPrintSelectedShapesOnly = m_preview->chkPrintSelectedShapesOnly->isChecked();
  s.chkPrintInColor = m_preview->chkPrintInColor->isChecked();
  s.chkShowNotForPrintLines = m_preview->chkShowNotForPrintLines->isChecked();
  s.chkPrintStitchingHoleAsDot = m_preview->chkPrintStitchingHoleAsDot->isChecked();
  s.printThicknessFactor = m_preview->getPrintThicknessFactor();
  return s;
}

void PrintController::PrintDrawing()
{
  TShapeList* document = m_state.document.PathList.get();
  // Asked again because the timer fires later than the check in actPrintExecute(), and the
  // document may have changed in between.
  if (!document || document->isEmpty()) return;
  m_preview->setProject(document);
  // Must be a named object: a temporary would repaint the canvas at once instead of at the end.
  const CanvasRefresh refresh(m_canvas);

  printer().setResolution(kPrinterDpi);
  m_preview->setPageSetupDialog(&printer());
  // The resolution is read back, not assumed, because a printer may settle on another one than was
  // asked for.
  m_preview->setDPIxy({float(printer().resolution()), float(printer().resolution())});
  m_frame.PrepareDialog(m_preview);
  m_state.paint.FIsPrintAreaAvailable = true;

  const TRectF shapes = GetBoundsOfShapes(document->items());
  // Shapes from (0, 0) to (100, 60) give a boundary from (-5, -5) to (110, 70).
  const TRectF boundary{shapes.Left - kBoundaryLeadMm, shapes.Top - kBoundaryLeadMm, shapes.Right + kBoundaryTrailMm,
                        shapes.Bottom + kBoundaryTrailMm};
  m_preview->setBoundary(boundary);
  // Taken once, so that the preview and printPages() work with the same ratio.
  const TPointF c = GetPrintScale();
  m_preview->setCalibrationRatio(c);
  TSK_Options& options = m_state.settings.FOptions;
  m_preview->chkPrintInColor->setChecked(options.PrintInColor);
  m_preview->chkPreview_RulerInside->setChecked(options.PrintRulerInside);

  // The preview starts at the screen's scale with the boundary's corner at its top-left.
  const TPointF scale = m_state.view.FScale;
  // The offset cancels the scaled corner: with Left at -5 and a scale of 4 it is 20, and -5 * 4 +
  // 20 = 0.
  m_previewView = {scale, {-boundary.Left * scale.x, -boundary.Top * scale.y}};

  m_preview->pbPreviewResize();
  m_preview->enableSecondPanel(true);
  bool confirmed = false;
  try {
    confirmed = m_runPreview ? m_runPreview(*m_preview) : m_preview->exec() == QDialog::Accepted;
  } catch (...) {
    // The two choices are kept even when the preview fails, before the exception goes on to
    // timerPrintTimer().
    options.PrintInColor = m_preview->chkPrintInColor->isChecked();
    options.PrintRulerInside = m_preview->chkPreview_RulerInside->isChecked();
    throw;
  }
  // Stored before the result is looked at, so a cancelled preview also keeps them.
  options.PrintInColor = m_preview->chkPrintInColor->isChecked();
  options.PrintRulerInside = m_preview->chkPreview_RulerInside->isChecked();
  if (!confirmed) return;

  try {
    // Only a PageFailure is handled here, as it carries the page number to tell; any other
    // exception is shown by timerPrintTimer().
    printPages(c);
  } catch (const PageFailure& failure) {
    const std::string message = m_state.settings.translateFormatted("PrintPageFailed", {failure.page});
    m_prompts.showProblem(m_frame.window(), QString::fromStdString(message) + "\n" + failure.what());
  }
}

void PrintController::printPages(TPointF c)
{
  const TShapeList& document = *m_state.document.PathList;
  const PrintLayout& layout = m_preview->layout();
  const PrintSwitches switches = printSwitches();
  const bool tiles = m_preview->tilePrint();
  // Tiled pages get blank margins in any case; the check box counts only for untiled ones.
  const bool blankMargins = tiles || !m_preview->chkPrintIntoMergin->isChecked();
  const bool rulerInside = m_preview->chkPreview_RulerInside->isChecked();

  // Qt opens a first sheet with the document: with nothing to print no document is begun, so
  // no blank sheet comes out.
  const auto& targets = document.PrintTarget();
  if (std::find(targets.begin(), targets.end(), true) == targets.end()) return;

  const PrintingCursor busy;
  QPainter painter;
  // The whole sheet is taken, not the printable part, to match the full-page mode set in
  // printer().
  const QRectF sheet = printer().paperRect(QPrinter::DevicePixel);
  const float W = float(sheet.width());
  const float H = float(sheet.height());
  // Counts sheets begun, while j counts pages. With pages 1 and 3 chosen, page 1 begins the
  // document, page 2 is skipped and page 3 asks for a new sheet; a failure there still names page
  // 3.
  int printed = 0;
  for (int j = 0; j < layout.pageCount(); ++j) {
    // PrintTarget() and PrintScalePos() are indexed by page, so each must have an entry for every
    // page of the layout.
    if (!targets[size_t(j)]) continue;
    ++printed;
    if (printed == 1) {
      if (!painter.begin(&printer()))
        throw PageFailure(j + 1, messageText("printerNoDocument", "The printer did not start the document."));
    } else if (!printer().newPage()) {
      painter.end();
      throw PageFailure(j + 1, messageText("printerNoPage", "The printer did not start a new page."));
    }
    try {
      const PrintPageView v = layout.pageView(j, W, H, c);
      // This sheet hides the rectangle of the same name outside the loop; its size is already in W
      // and H.
      PaintTarget sheet = PaintTarget::sheet({v.scale, v.offset}, switches);
      // The page's banners inside the margins, as large on paper as on the screen.
      const auto bands = layout.marginBands(W, H, v.scale);
      // The corner lies at the right edge of band 2 and the bottom edge of band 0, so this depends
      // on the order in which marginBands() returns the bands.
      sheet.bannerCorner = {bands[2].Right, bands[0].Bottom};
      // At 300 dpi this is 300 / 96 = 3.125; below 96 dpi it stays at 1.
      sheet.bannerScale = std::max(1.0f, float(printer().resolution()) / kScreenDpi);
      QtCanvasPainter canvas(painter, W, H);
      m_canvas.canvasScene().paint(canvas, sheet);
      // The order matters: the white bands cover what the drawing put into the margins, and the
      // overlap marks and calibration scale come afterwards so that the bands cannot cover them.
      if (blankMargins) PreparePrintPage(canvas, v.scale);
      if (tiles) PaintTileOverlapMarks(canvas, sheet.view, layout.GetPrintPageRectMm(j), m_preview->overlapLength());
      DrawPrintCalibrationScale(canvas, sheet.view, layout.calibrationArea(j, c), document.PrintScalePos()[size_t(j)],
                                rulerInside, sheet.lineFactor());
    } catch (const std::exception& e) {
      // The painter is ended before the exception leaves, then the error is thrown again with its
      // page number.
      painter.end();
      throw PageFailure(j + 1, e.what());
    }
  }
  painter.end();
}

void PrintController::PreparePrintPage(CanvasPainter& canvas, TPointF scale)
{
  // Opaque white, so the bands hide what lies beneath them. They are computed from the canvas size
  // and the page's scale, which must be the one the page was drawn with.
  canvas.fillColor = 0xFFFFFFFF;
  for (const TRectF& band : m_preview->layout().marginBands(canvas.width(), canvas.height(), scale))
    canvas.fillRect(band, 1.0f);
}

} // namespace skivora::ui

#pragma once
// Printing's part of the main window: the File menu's "Print" and "Export as PDF..." commands
// and the print job. The print command runs the print and page-setup dialogs and starts a short
// timer; its tick opens the print preview over the drawing and, when the user confirms, prints
// every page marked for printing at full size with the canvas's own paint routine, corrected by
// the printer calibration, with blank margins, tile overlap marks and the calibration ruler.
//
// The preview and each sheet are painted through targets of their own, carrying their view and
// the preview's print switches; the canvas's view, switches and paint state are never touched by
// a print. A page that fails is named in a message.
#include "canvas/PaintTarget.h"
#include "document/ui/MainWindowFrame.h"
#include "io/PrintLayout.h"
#include "io/ui/PrinterDialogs.h"

#include <QObject>
#include <functional>
#include <memory>

class QAction;
class QTimer;

namespace skivora {
class CanvasPainter;
class EditorState;
} // namespace skivora

namespace skivora::ui {

class CanvasController;
class TfrmPreview;
class ToolsController;
class WindowPrompts;

// The window's tool windows that would stand over the print preview (the parts repository).
class ToolWindows {
public:
  virtual ~ToolWindows() = default;
  virtual void hideToolWindows() = 0;
};

class PrintController final : public QObject, public WindowPart {
  Q_OBJECT
public:
  // Each runs one platform dialog on the printer; true when the user confirmed.
  using RunPageSetup = RunPrinterDialog;
  // Shows the preview modally; true when it closed for printing.
  using RunPreview = std::function<bool(TfrmPreview&)>;

  PrintController(EditorState& state, MainWindowFrame& frame, WindowPrompts& prompts, CanvasController& canvas,
                  ToolsController& tools);
  ~PrintController() override;

  QAction* actPrint = nullptr;
  QAction* actExportAsPDF = nullptr;
  QTimer* timerPrint = nullptr;
  TfrmPreview& preview() { return *m_preview; }
  // The printer, set up when first asked for.
  QPrinter& printer() const;

  // Tests and scripted runs hand in their own dialogs.
  void setRunPrinterDialog(RunPrinterDialog run) { m_runPrinterDialog = std::move(run); }
  void setRunPageSetup(RunPageSetup run);
  void setRunPreview(RunPreview run) { m_runPreview = std::move(run); }
  // The tool windows printing hides first; null: none.
  void setToolWindows(ToolWindows* windows) { m_toolWindows = windows; }

  void actPrintExecute();
  void actExportAsPDFExecute();
  // The timer's tick: the job, with any failure shown as a message.
  void timerPrintTimer();
  // The preview and, when confirmed, the printing; the canvas is repainted whichever way it ends.
  void PrintDrawing();

  // Calibration factors for the printer's page as it lies.
  TPointF GetPrintScale() const;
  // The printable part of page i in drawing millimetres.
  TRectF GetPrintPageRectMm(int page) const;

private:
  EditorState& m_state;
  MainWindowFrame& m_frame;
  WindowPrompts& m_prompts;
  CanvasController& m_canvas;
  ToolsController& m_tools;
  mutable std::unique_ptr<QPrinter> m_printer;
  TfrmPreview* m_preview = nullptr; // a child of the window
  ToolWindows* m_toolWindows = nullptr;
  ViewTransform m_previewView; // the preview's own view of the drawing
  RunPrinterDialog m_runPrinterDialog;
  RunPageSetup m_runPageSetup;
  RunPreview m_runPreview;

  QString text(const char* key) const;
  // The preview's boxes as the preview and the sheets are painted with them.
  PrintSwitches printSwitches() const;
  // Paints every marked page; throws with the failing page's number in the message.
  void printPages(TPointF c);
  void PreparePrintPage(CanvasPainter& canvas, TPointF scale);
};

} // namespace skivora::ui

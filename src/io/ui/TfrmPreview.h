#pragma once
// The print preview: the user lays print pages over the drawing (add, remove, drag, tile them
// with an overlap, leave pages out with a right click, choose the calibration ruler's corner with
// a click) and sets the options the print job reads. The dialog does not draw the pattern: it
// sets the window's view to its own scale and asks the window's paint routine to paint the
// drawing into a cached image, over which it paints the pages.
//
// It also turns the page setup (Qt's QPageLayout of the printer) into page size and whole
// millimetre margins, and picks the printer resolution. Made once with the window.
#include "io/PrintLayout.h"
#include "io/ui/PrinterDialogs.h"

#include <QDialog>
#include <QImage>
#include <functional>

class QCheckBox;
class QLabel;
class QPainter;
class QPushButton;
class QScrollArea;
class QWidget;
class TShapeList;

namespace skivora::ui {

class TNumberBox;

class TfrmPreview : public QDialog {
  Q_OBJECT
public:
  // Paints the drawing onto a painter of the given size in the view the preview set.
  using PaintEvent = std::function<void(QPainter&, const QSize&)>;
  using ViewSetter = std::function<void(const PrintPageView&)>;
  // Runs the page setup on the printer; true when the user confirmed.
  using RunPageSetup = RunPrinterDialog;

  explicit TfrmPreview(QWidget* parent = nullptr);

  PrintLayout& layout() { return m_layout; }
  const PrintLayout& layout() const { return m_layout; }

  void SetPaintEvent(PaintEvent paint) { FPaintEvent = std::move(paint); }
  void setViewSetter(ViewSetter setter) { m_setView = std::move(setter); }
  // The printer whose page setup the preview runs and reads; not owned.
  void setPageSetupDialog(QPrinter* printer) { FPrinter = printer; }
  void setRunPageSetup(RunPageSetup run) { m_runPageSetup = std::move(run); }

  void setProject(TShapeList* project);
  void setBoundary(const TRectF& boundary) { m_layout.setBoundary(boundary); }
  void setCalibrationRatio(TPointF ratio) { m_layout.setCalibrationRatio(ratio); }
  TPointF DPIxy() const { return FDPIxy; }
  // The printer's active resolution; the status label follows it.
  void setDPIxy(TPointF dpi);

  // Page setup with the current margins; applyPageSetup when confirmed. True when confirmed.
  bool pageSetup();
  // Page size and margins from the printer's page layout, and the printer resolution.
  void applyPageSetup(QPrinter& printer);

  float getPrintThicknessFactor() const;
  bool tilePrint() const;
  float overlapLength() const;
  // Re-reads the tile boxes and lays the pages out again.
  void resetTile();

  // Sizes the preview to the room of its scroll area: sets the window's view to the preview scale,
  // makes the paint box large enough to reach every page and renders the drawing into the cache.
  // Nothing before the first page setup or without a project.
  void pbPreviewResize();
  void enableSecondPanel(bool on);
  const QImage& cache() const { return FCache; }

  // --- Controls (named as the translation table knows them) ---
  TNumberBox* nbPrintLineThickFactor = nullptr;
  QCheckBox* chkPrintStitchingHoleAsDot = nullptr;
  QCheckBox* chkShowNotForPrintLines = nullptr;
  QCheckBox* chkPreview_RulerInside = nullptr;
  QCheckBox* chkPrintIntoMergin = nullptr;
  QCheckBox* chkPrintSelectedShapesOnly = nullptr;
  QCheckBox* chkTilePrint = nullptr;
  QCheckBox* chkPrintInColor = nullptr;
  TNumberBox* nbPreview_TileX = nullptr;
  TNumberBox* nbTileOverlapLen = nullptr;
  QPushButton* btnAddPage = nullptr;
  QPushButton* btnRemovePage = nullptr;
  QPushButton* btnPageSetup = nullptr;
  QPushButton* btnExecutePrint = nullptr;
  QPushButton* btnClosePrintPreview = nullptr;
  QLabel* lblDPI = nullptr;
  QLabel* lblActiveDPI = nullptr;
  QWidget* pbPreview = nullptr; // scrolled where the pages reach beyond the room

  void btnAddPageClick();
  void btnRemovePageClick();

private:
  PrintLayout m_layout;
  PaintEvent FPaintEvent;
  ViewSetter m_setView;
  RunPageSetup m_runPageSetup;
  QPrinter* FPrinter = nullptr;
  TPointF FDPIxy;
  QImage FCache;
  QWidget* m_firstPanel = nullptr;
  QWidget* m_secondPanel = nullptr;
  ResolutionChoice m_resolution;
  int m_resolutionCount = 0;

  QScrollArea* m_pages = nullptr; // holds pbPreview

  friend class PreviewBox;
  void pbPreviewPaint(QPainter& painter);
  // The paint box covers the room and every page (tiles may reach beyond the drawing).
  QSize boxSizeForPages() const;
  void fitBoxToPages();
  void renderCache();
  void paintScale(QPainter& painter, int pos, const QRectF& area);
  void checkBoxChanged();
  void showDpi();
  void showActiveDpi();
};

} // namespace skivora::ui

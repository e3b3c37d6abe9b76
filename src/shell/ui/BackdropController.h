#pragma once
// The main window's part for trace pictures: the backdrop tab (add, choose, position, angle,
// resolution, opacity, show, delete), the canvas's backdrop hooks (hit, drag, turn), painting the
// pictures and the rotation handle, and undo under the backdrop tool. Pictures are decoded once
// per backdrop and kept for painting.
#include "canvas/CanvasFeatures.h"
#include "canvas/CanvasScene.h"
#include "document/Backdrop.h"
#include "document/ui/MainWindowFrame.h"
#include "shell/DocumentHost.h"
#include "tools/ui/ToolsFeatures.h"

#include <QColor>
#include <QImage>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QPushButton;
class QSlider;
class QPainter;

namespace skivora {
class EditorState;
struct KeptEntry;
class TNumberBox;
} // namespace skivora

namespace skivora::ui {

class CanvasController;
class TfrmSkiv;
class ToolsController;

class BackdropController final : public QObject,
                                 public WindowPart,
                                 public BackdropEditing,
                                 public CanvasOverlays,
                                 public BackdropUndo {
  Q_OBJECT
public:
  BackdropController(TfrmSkiv& window, CanvasController& canvas, ToolsController& tools);
  ~BackdropController() override;

  // A picture file (PNG or JPEG) as a new backdrop at 300 DPI turned about its middle; null when
  // it is no picture, or larger than 256 MiB or 100 megapixels. Nothing is decoded before the
  // checks.
  std::unique_ptr<TBackdrop> loadPicture(const std::filesystem::path& file);
  // The pages the user ticks in the PDF page chooser, rendered at 300 DPI (or at the resolution
  // that keeps a page within the picture limit) on white paper, in page order, not placed yet;
  // none, with the reason (for the caller to tell), when the file cannot be read, the chooser is
  // closed without a page or no page could be drawn. Only a regular file of at most 256 MiB is
  // opened.
  PdfPageChoice choosePdfPages(const std::filesystem::path& file);
  // Whether the backdrop's picture decodes (kept for painting when it does).
  bool pictureDecodes(const TBackdrop& b);
  // The most pixels a PDF page is drawn with (tests make it small).
  void setPdfPagePixelLimit(uint64_t pixels) { m_pdfPagePixelLimit = pixels; }
  // The add command with a chosen file: the new backdrop placed, listed and chosen, or null. A
  // PDF goes through the page chooser.
  TBackdrop* LoadBackdropFile(const std::string& picturePath);
  // The chosen pages of a PDF file added one after another; the last one made, or null.
  TBackdrop* LoadBackdropImageOrPdf(const std::string& pdfPath);
  void actAddBackdropExecute();
  void ApplyBackdropEdits(bool record);
  void cmbBackdropChange();
  void btnDeleteBackdropClick();
  void tbOpacityChange();
  // Shows or hides every trace picture (the tab's Show box).
  void actShowHideTracingsExecute();
  // The box lists the document's backdrops again (after reading or clearing a document): those
  // shown, then the kept entries whose pictures could not be had, so that they can be deleted.
  void refillBox();
  // The chosen backdrop's place, angle and resolution into the boxes, in the display unit.
  void showChosenInBoxes();
  // Undo and redo while the backdrop tool is down; true when a backdrop was chosen.
  bool undoBackdrop(bool redo) override;

  // BackdropEditing
  std::optional<int> GetSelectedBackdrop() const override;
  std::optional<int> BackdropAtPoint(TPointF model) const override;
  bool HitBackdropHandle(float x, float y) const override;
  TPointF BackdropLeftTop(int backdrop) const override;
  void SetBackdropLeftTop(int backdrop, TPointF leftTop) override;
  float BackdropAngle(int backdrop) const override;
  void SetBackdropRotationCenter(int backdrop, TPointF local) override;
  TPointF GetBackdropRotatedCorner(int backdrop) const override;
  TPointF GetBackdropRotationCentre(int backdrop) const override;
  void BackdropAddUndo(int backdrop) override;
  void ShowBackdropInBox(int backdrop, bool changed) override;
  void BackdropBoxChanged() override;
  void ResetBackdropFlags() override;
  void SelectBackdropOfBox() override;
  bool BackdropOpacityChecked() const override;

  // CanvasOverlays
  void paintOverlay(CanvasOverlayStep step, CanvasPainter& canvas, const PaintTarget& target) override;

  QAction* actAddBackdrop = nullptr;
  QAction* actShowHideTracings = nullptr;
  QComboBox* cmbBackdrop = nullptr;
  QPushButton* btnDeleteBackdrop = nullptr;
  QCheckBox* chkOpacity = nullptr;
  QSlider* tbOpacity = nullptr;

private:
  // One backdrop as the paint draws it, worked out on the window's thread.
  struct PaintJob {
    const QImage* image = nullptr;
    QPointF pivot;
    QRectF rect;
    float angle = 0.0f;
    float opacity = 1.0f;
    bool frame = false;
    QColor frameColor;
    float frameWidth = 1.0f;
  };
  static void paintJob(const PaintJob& job, QPainter& p);
  // A new backdrop of a decoded picture at the given resolution, turned about its middle.
  std::unique_ptr<TBackdrop> backdropOf(const QImage& image, float dpi);
  // Lists the backdrop at `index` of the document's list in the box and chooses it.
  void listAdded(size_t index);
  // The message line naming a picture file with what is wrong with it, in the chosen language.
  QString problemText(StoredPictureProblem problem, const std::string& path) const;
  // The box's text for a backdrop, and for a kept entry (its name and why it is not shown).
  static QString rowText(const TBackdrop& b);
  QString keptRowText(const KeptEntry& kept) const;
  // The box lists every backdrop and then every kept entry again, choosing the given row.
  void relist(int chosen);
  // The new backdrops whose pictures fit, in order, what the document's pictures leave of their
  // budget; the others are dropped and named in one message.
  std::vector<std::unique_ptr<TBackdrop>> keepWithinBudget(std::vector<std::unique_ptr<TBackdrop>> added);
  TBackdrop* at(int index) const;
  const QImage& imageOf(const TBackdrop& b);
  void markChanged();

  TfrmSkiv& m_window;
  EditorState& m_state;
  CanvasController& m_canvas;
  ToolsController& m_tools;
  bool m_selectionChanging = false; // FBackdropSelectionChanging
  // A box's value moved the chosen backdrop before its change was recorded: the recording marks
  // the document changed, though the backdrop already stands where the boxes say.
  bool m_unrecordedEdit = false;
  std::map<const TBackdrop*, QImage> m_images;
  uint64_t m_pdfPagePixelLimit = kMaxBackdropPixels;
  std::vector<PaintJob> m_jobs; // of the last paint; the canvas's bands read them
};

} // namespace skivora::ui

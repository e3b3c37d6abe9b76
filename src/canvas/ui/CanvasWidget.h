#pragma once
// The drawing canvas of the main window (the paint box the program calls pbox). Every repaint
// records the whole scene from the model on the window's thread and then replays it in
// horizontal bands on several threads, so that a large drawing repaints without a pause.
//
// Two layers are kept as pictures between paints:
// - the base, everything below the overlays (background, grid, print areas, the shapes and the
//   marks that follow them): it is recorded on every paint, and while the recording equals the
//   one the picture was drawn from, the picture stands in for drawing it again (a pointer move,
//   a tool preview or a selection frame then costs the recording and one copy of the picture),
//   and a recording that differs in a few calls redraws only the rows those calls reach; a paint
//   asked for by a change of the overlays alone (updateOverlays) does not record it at all, and
//   one asked for by a change of a few shapes alone (updateShapes) records only them again, and
//   the marks over the shapes (updateShapeMarks) only those, redrawing the rows of the marks that
//   came or went;
//   after a change of view (a pan, a zoom) every call differs, and the bands draw the picture
//   anew while the calls are still being recorded; but a pan by whole pixels asked for by
//   updateOverlays moves the picture along and draws only the strips it uncovers, recording only
//   the shapes that reach them, and the picture is drawn anew once the view rests;
// - the frame itself: a paint whose recording equals the last one's keeps the last frame;
// - the grid: it covers the canvas and 300 pixels beyond each side, moves and stretches with the
//   view, and is drawn again on a worker thread once the view has rested for 140 ms.
//
// A drawing slow to paint whole is zoomed (asked for by updateOverlays) by stretching the kept
// base picture to the new view at once, and drawn anew once the view rests: the wheel answers
// while the drawing is large. A whole paint that will hold the window, told by the work it has to
// draw (the outlines in view, not the number of shapes), shows the busy pointer while it holds
// the window; on the screen the window is first shown without the drawing under the busy
// pointer (a dialog that just closed leaves no picture behind) and the long paint follows a
// moment later.
#include "canvas/CanvasRecording.h"
#include "canvas/CanvasScene.h"
#include "canvas/GridRules.h"
#include "canvas/ui/QtDiscStamps.h"
#include "platform/ui/QtTextOutlineProvider.h"

#include <QImage>
#include <QThreadPool>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace skivora::ui {

class CanvasWidget : public QWidget {
  Q_OBJECT
public:
  explicit CanvasWidget(CanvasScene& scene, QWidget* parent = nullptr);
  ~CanvasWidget() override;

  // Renders the scene into an image of the given logical size (print preview, tests, export).
  // The image shares the widget's frame memory until either is changed.
  QImage renderToImage(int width, int height, qreal deviceScale = 1.0);

  // The grid picture is dropped (window shut-down releases it with the other view resources).
  void releaseGridCache();
  // The kept base picture and frame are dropped: the next paint draws everything anew.
  void forgetPictures();

  // Asks for a paint after a change that may reach anything on the canvas.
  void updateScene();
  // The next paint, however it comes, may show a changed scene: a paint asked for before by
  // updateOverlays records the base again (for a caller that paints at once with repaint()).
  void markSceneChanged();
  // Asks for a paint after a change of the overlays alone (the pointer, a tool preview, the
  // snap marks, the rubber band): the next paint keeps the base picture as it is, without
  // recording it again, unless the scene was marked changed before that paint or the canvas's
  // size or view differ from the picture's (a view moved by whole pixels moves the picture along
  // where it can: a change of view alone may be asked for here).
  void updateOverlays();
  // Asks for a paint after a change of these shapes alone (a step of a drag that moves them):
  // the next paint records only them again into the kept base, in their places in the painting
  // order, and redraws the rows their old and new calls reach; on the same terms as
  // updateOverlays. A shape that leaves the canvas state otherwise than before has the shapes
  // after it recorded again too, until one leaves it as before. When a shape has left the
  // document or has no place of its own in the kept base, or too many shapes changed, everything
  // is recorded again. The pointers are only compared until the shape is found in the document.
  void updateShapes(const std::vector<TSK_Path*>& shapes);
  // Asks for a paint after the document was put back with the same shapes in the same painting
  // order, some of them replaced by copies (the first of each pair is gone: only its address is
  // told): the kept base takes the copies in the places of the shapes they replace, and the next
  // paint records again only the changed shapes and the marks drawn over the shapes
  // (intersections, group frames), as updateShapes does.
  // Asks for a paint after a change of the marks drawn over the shapes alone (intersection marks,
  // lint rings, group frames): the next paint records only them again into the kept base, on the
  // same terms as updateShapes.
  void updateShapeMarks();
  void updateRestoredShapes(const std::vector<std::pair<const TSK_Path*, TSK_Path*>>& replaced,
                            const std::vector<TSK_Path*>& changed);

  // Markers with ids from kFirstPictureMarker stand for pictures another part paints (the
  // trace pictures); the painter gets them on the bands' threads, so it only reads what it draws.
  static constexpr int kFirstPictureMarker = 100;
  using PictureMarkerPainter = std::function<void(int marker, const TRectF& area, QPainter& painter)>;
  void setPictureMarkerPainter(PictureMarkerPainter painter) { m_pictureMarkers = std::move(painter); }
  // How many paints moved the kept base picture along with a pan instead of drawing it anew
  // (for tests).
  int basePicturesMoved() const { return m_basePicturesMoved; }
  // How often the kept base picture was drawn, whole or in part (for tests).
  uint64_t basePicturesDrawn() const { return m_basePicture; }
  // A picture moved with the view is shown and will be drawn anew once the view rests: the
  // moved pixels are the ones drawn for the old view, which may differ from the new view's own
  // in the last bit of an antialiased edge.
  bool restPending() const { return m_restTimer.isActive(); }
  // The view has moved since the grid picture was drawn and its new picture is not in yet.
  bool gridSettlePending() const { return m_settleTimer.isActive() || m_gridBuilding; }

  // A whole paint of the base whose work is estimated at `longMs` or more (estimatedPaintMs)
  // shows the busy pointer, as does one after a whole paint that took twice `slowMs`; such a
  // drawing, or one whose last paint that drew the base whole took at least `slowMs`, is zoomed
  // from its picture first. The window's figures suit most machines; tests lower them.
  void setLongPaint(double longMs, double slowMs)
  {
    m_longPaintMs = longMs;
    m_slowPaintMs = slowMs;
  }
  // The estimated time of a whole paint of the scene on this canvas, milliseconds (for tests).
  double paintWorkAheadMs() const;
  // A long paint was shown as coming (the busy pointer on, the window painted without the
  // drawing) and follows shortly.
  bool longPaintPending() const { return m_longPaintAnnounced; }
  // How many paints stretched the kept base picture to a zoomed view (for tests).
  int basePicturesZoomed() const { return m_basePicturesZoomed; }

signals:
  // The canvas got a new size (also when it is first laid out in a shown window).
  void sizeChanged();

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  CanvasScene& m_scene;
  PictureMarkerPainter m_pictureMarkers;
  GridCacheState m_gridState;
  QImage m_gridImage;
  QImage m_gridSpare; // the worker draws the next grid picture here
  // The grid picture over the background it was drawn for (none over one that shows through),
  // and the worker's next one.
  QImage m_gridOver;
  QImage m_gridOverSpare;
  TAlphaColor m_gridOverColor = 0;
  bool m_gridBuilding = false;
  int m_gridGeneration = 0; // a picture made for an older generation is not taken
  QImage m_frame;
  QTimer m_settleTimer;
  QTimer m_restTimer;    // runs while a moved base picture waits to be drawn anew
  int m_bandThreads = 1; // the threads the bands may use besides the window's
  // The grid picture on its way, drawn on a thread of the shared pool: Qt hands the long lines of
  // a picture drawn on any other thread out to that pool a few rows at a time, which costs
  // several times the drawing.
  std::future<void> m_gridTask;
  std::unique_ptr<CanvasRecording> m_recording; // kept so that its memory serves every paint
  // The recording the frame was drawn from: a paint that records the same calls keeps the frame.
  std::unique_ptr<CanvasRecording> m_frameDrawn;
  bool m_frameValid = false;
  // What each thread that paints keeps from paint to paint: bands draw side by side, and a text
  // provider that keeps what it looked up spares every frame the font search, as kept disc
  // pictures spare it filling the discs.
  struct BandTools {
    QtTextOutlineProvider fonts;
    QtDiscStamps stamps;
  };
  BandTools m_windowTools; // its fonts measure the texts of the recording
  std::vector<std::unique_ptr<BandTools>> m_bandTools;

  uint64_t m_gridPicture = 0; // counts the grid pictures drawn, to tell them apart

  // The base picture and the recording it was drawn from; the other recording takes the next
  // paint's base, and the two change places when the picture is drawn again.
  QImage m_baseImage;
  std::unique_ptr<CanvasRecording> m_baseDrawn;
  std::unique_ptr<CanvasRecording> m_baseNext;
  bool m_baseValid = false;
  uint64_t m_basePicture = 0; // counts the base pictures drawn, to tell them apart
  // What the kept base was recorded for besides the scene, and the canvas state its pass left.
  struct BaseFrame {
    ViewTransform view;
    uint64_t gridPicture = 0;
    CanvasStroke stroke;
    TAlphaColor fillColor = 0;
    float fontSize = 0.0f;
  };
  BaseFrame m_baseFrame;
  // Paints asked for since the last paint: only overlays, or (also) the scene.
  bool m_overlaysAsked = false;
  bool m_sceneAsked = false;
  std::vector<TSK_Path*> m_changedShapes;
  // The marks over the shapes changed too (they are recorded again with the changed shapes).
  bool m_changedMarks = false;
  // What the paint in progress may keep of the base: nothing, all of it, all but the changed shapes.
  enum class KeepBase { Nothing, Whole, AllButShapes };
  KeepBase m_keepBase = KeepBase::Nothing;
  // Records the changed shapes again into the kept base and redraws the picture where they
  // were and are; false (nothing changed) when it cannot be done exactly.
  bool renewChangedShapes(CanvasPainter& canvas);
  // The recording the next kept base is made in, starting from the canvas's pen, fill and font.
  CanvasRecording& beginNextBase(const CanvasPainter& canvas);
  // False after a pan that kept the base picture: the base's recording then holds only the
  // shapes of the areas drawn anew, and cannot be compared or replayed as the whole base.
  bool m_baseRecordedWhole = false;
  int m_basePicturesMoved = 0;
  int m_basePicturesZoomed = 0;
  // A whole paint estimated this long holds the window long enough to be told.
  double m_longPaintMs = kLongPaintMs;
  // A whole paint of the base this slow makes a wheel step lag: such a drawing is zoomed from its
  // picture and drawn anew at rest.
  double m_slowPaintMs = 200.0;
  // Wall time of the last paint that drew the base whole (its overlays and frame included).
  double m_lastWholePaintMs = 0.0;
  bool m_wholePaint = false; // the paint under way draws the base whole
  // Whether a whole paint of the base is likely to hold the window for long.
  bool longPaintAhead() const;
  // The paint under way goes to the window itself (not to a grab or a picture): only such a paint
  // may show the window before a long paint.
  bool m_mayAnnounce = false;
  // Whether the paint event under way paints the window itself (into its backing store), not a
  // grab or a render of it.
  bool paintsOnScreen();
  // A long paint was put off by one paint that showed the busy pointer and the window without the
  // drawing: the next paint draws it, under the same pointer.
  bool m_longPaintAnnounced = false;
  QTimer m_longPaintTimer;
  // In place of the base: the kept picture when it stands for this view, else the background.
  void announceLongPaint(CanvasPainter& canvas, bool keptShowsView);
  // The busy pointer from a long paint's start to its end (the overlays and the frame included).
  bool m_busyPointer = false;
  void showBusyPointer();
  // The end of a paint: the pointer as it was, and no interim paint under way.
  void endPaint();
  // After a zoom of a base slow to paint: the kept picture stretched to the new view stands
  // for it until the view rests; false (nothing changed) when the view did not change scale.
  bool zoomBase(const ViewTransform& view);
  QImage m_zoomSpare; // the memory the stretched picture is drawn into
  // After a pan by whole pixels: moves the kept base picture along and draws only the areas it
  // uncovers, recording only the shapes that reach them; false (nothing changed) when the moved
  // picture would not be exactly what the new view draws.
  bool scrollBase(CanvasPainter& canvas, const CanvasScene::BasePass& pass, const ViewTransform& view);
  // Replays the calls of `recording` that may reach the canvas rectangle `area` onto it, held back
  // to it by a clip.
  void replayArea(const CanvasRecording& recording, QImage& image, float width, float height, qreal deviceScale,
                  const QRect& area);

  std::string gridKey(int w, int h, float deviceScale) const;
  void drawGrid(CanvasPainter& canvas);
  void drawGridPicture(QPainter& painter, const TRectF& target) const;
  void gridSettled();
  void waitForGridTask();
  // Records the scene for a canvas of this size into m_recording.
  void recordFrame(int width, int height, qreal deviceScale);
  // Whether the frame picture already shows what m_recording holds.
  bool keptFrameShowsRecording(int width, int height, qreal deviceScale) const;
  // The frame picture drawn anew from m_recording.
  const QImage& drawRecordedFrame(int width, int height, qreal deviceScale);
  // Replays m_recording straight onto the window's painter.
  void replayOntoWindow(QPainter& painter, int width, int height, qreal deviceScale);
  void baseLayer(CanvasPainter& canvas, const CanvasScene::BasePass& pass);
  // Fixed: the bands depend on the picture's size alone, so that rows drawn again later meet the
  // same band edges; ByWork: fewer bands for a short recording.
  enum class BandLayout { Fixed, ByWork };
  // With calls (first, last), only those calls, drawn over what the picture shows.
  void replayInBands(const CanvasRecording& recording, QImage& image, float width, float height, qreal deviceScale,
                     BandLayout layout, std::optional<std::pair<size_t, size_t>> calls = std::nullopt);
  // The canvas rows where the bands meet, from 0 to past the last row; with a number of
  // commands, no more bands than they are worth.
  std::vector<int> bandEdges(int deviceRows, qreal deviceScale, size_t commands) const;
  // Replays the calls that reach canvas rows top to bottom (exclusive) onto those rows; the rows
  // are multiples of bandRowStep.
  // tools: those of the thread that replays (kept from paint to paint).
  // With columns (left, right), a fixed band's rows only between them.
  void replayRows(const CanvasRecording& recording, QImage& image, float width, float height, qreal deviceScale,
                  int top, int bottom, BandLayout layout, BandTools* tools,
                  std::optional<std::pair<int, int>> columns = std::nullopt,
                  std::optional<std::pair<size_t, size_t>> calls = std::nullopt) const;
  struct BandPainter;
  // A painter on rows top to bottom of the picture as replayRows sets it up; none when the
  // picture has none of those rows.
  std::unique_ptr<BandPainter> bandPainter(QImage& image, float width, float height, qreal deviceScale, int top,
                                           int bottom, BandLayout layout, BandTools* tools,
                                           std::optional<std::pair<int, int>> columns = std::nullopt) const;
  // Replays commands first to last (exclusive) that reach the band's rows.
  // Draws the grid picture over the background for the base's first two calls (the clear and
  // the grid) when it covers the band; false when those calls are to be replayed.
  bool coverWithGridOver(BandPainter& band, const CanvasRecording& recording) const;
  void replayOnto(BandPainter& band, const CanvasRecording& recording, size_t first, size_t last) const;
  // The tools of a band, made (with those of the bands before it) when missing.
  BandTools* bandTools(size_t band);
  // Records the base into `base` while the bands draw the calls recorded so far onto the base
  // picture, which is then drawn whole.
  void recordAndDraw(CanvasRecording& base, const CanvasScene::BasePass& pass, float width, float height,
                     qreal deviceScale, QSize size);
  static int bandRowStep(qreal deviceScale);
  // Replays `recording` onto the picture of the recording before it only in the changed rows
  // (with columns, only in those columns of them); false (nothing drawn) when they cover too
  // much of the canvas or cannot be drawn alone.
  bool replayChangedRows(const CanvasRecording& recording, const std::vector<CanvasRecording::Rows>& changed,
                         QImage& image, float width, float height, qreal deviceScale,
                         std::optional<std::pair<float, float>> columns = std::nullopt);
};

} // namespace skivora::ui

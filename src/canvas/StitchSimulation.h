#pragma once
// The simulated thread: a shaded, twisted or braided strand drawn from hole to hole along every
// chain of linked stitching holes, in the colour of each hole's catalogue thread, with the colour
// changes of gradient and multicolour threads along the sewn length. Odd segments are the front
// pass of a saddle stitch and read the thread's colour forward from the start phase, even
// segments the back pass and read it backward; each drawn segment adds the leather thickness
// once, for the thread's way through the leather.
//
// Also the rings that mark selected holes belonging to no chain. Painting never changes the
// document. The drawn thread is kept between paints with everything it was drawn from (the
// shapes' links, holes and threads, the settings, the view): while that stays the same, a paint
// replays the kept drawing calls instead of walking the chains again, and a recording canvas
// takes the kept calls as one call that holds them.
#include "canvas/CanvasPainter.h"
#include "canvas/CanvasRecording.h"
#include "canvas/PaintTarget.h"
#include "platform/AlphaColor.h"
#include "platform/PathData.h"
#include "platform/PointF.h"
#include "stitching/ThreadCatalog.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

class TSK_Path;
class TShapeList;

namespace skivora {

class CanvasScene;
class EditorState;

// Value limited to 0 .. 255 and rounded half to even.
uint8_t ClampColorByte(float value);
// Red, green and blue each multiplied by factor and clamped; alpha FF.
TAlphaColor ScaleColor(TAlphaColor color, float factor);

// The distance between twist marks in canvas px: 2π w / strands for a braid (16 strands when
// not given), else 0.28 w strands (3 when not given). Marks closer than 2 px are left out.
float ThreadMarkSpacing(float widthPx, TThreadTwist twist, int strands);

// One thread segment between two canvas points: below 3 px one plain line, else a shaded body,
// a highlight and the twist marks. Leaves the canvas stroke as its last line set it.
void DrawThreadSegment(CanvasPainter& canvas, const TPointF& fromPt, const TPointF& toPt, float widthPx,
                       TAlphaColor color, float opacity, TThreadTwist twist, int strands);

class StitchSimulation {
public:
  // The scene draws the arrow heads of the manual link mode.
  StitchSimulation(const EditorState& state, CanvasScene& scene);
  ~StitchSimulation();

  // Drawn while the show-stitches setting is on or some hole is set to always show.
  bool isShown() const;
  // Every chain of linked holes to be drawn, in the target's view.
  void PaintStitchSimulation(CanvasPainter& canvas, const PaintTarget& target);
  // Rings around selected holes that have neither a previous nor a next link; none on a page.
  void MarkLooseSelectedHoles(CanvasPainter& canvas, const PaintTarget& target);

private:
  // The holes still to draw, in document order. Kept in vectors sorted by id (not hash sets):
  // a paint of many holes then makes no allocation per hole.
  class Remaining {
  public:
    void clear();
    void add(TSK_Path* hole);
    // Call once after the last add.
    void sortById();
    bool contains(const TSK_Path* hole) const;
    void remove(const TSK_Path* hole);
    // The first hole still in the set, null when it is empty.
    TSK_Path* first();
    // The first hole still in the set with that id.
    TSK_Path* byId(int32_t id) const;
    size_t size() const { return m_slots.size(); }
    // Marks the hole as visited by chain `chain`; false when it already was.
    bool visit(const TSK_Path* hole, uint32_t chain);

  private:
    struct Slot {
      TSK_Path* hole;
      bool remaining = true;
      uint32_t visitedBy = 0;
    };
    std::vector<Slot> m_slots;                          // document order
    std::vector<std::pair<int32_t, size_t>> m_slotById; // sorted by id, document order within one id
    size_t m_next = 0;
    Slot* slotOf(const TSK_Path* hole);
    const Slot* slotOf(const TSK_Path* hole) const;
  };

  // Thin segments are single lines of one colour each. Zoomed out they are many and short, and
  // the two passes of a multicolour thread alternate between colours, so they are gathered per
  // stroke and go to the canvas as one list of lines each (in the order the strokes first came), until
  // something else is drawn.
  struct LineBatch {
    CanvasStroke stroke;
    float opacity = 1.0f;
    TPathData path;
  };

  // A thread key and diameter looked up in the catalogue; neighbouring holes mostly share one,
  // so the last one is kept for the next segment.
  struct ResolvedThread {
    std::string key;
    float diameterMm = -1.0f;
    const TThreadColorInfo* color = nullptr; // null when the catalogue lacks the key
    TThreadTwist twist = TThreadTwist::twZ;
    int strands = 0;
    float cycleMm = 0.0f;
  };

  const EditorState& m_state;
  CanvasScene& m_scene;
  ViewTransform m_view; // the view of the paint in progress
  ResolvedThread m_thread;
  // The document's shapes sorted by id (document order within one id), rebuilt by every paint;
  // the memory is kept from paint to paint.
  std::vector<std::pair<int32_t, TSK_Path*>> m_documentById;
  Remaining m_remaining;
  uint32_t m_chain = 0;
  std::vector<LineBatch> m_batches;
  std::map<std::tuple<TAlphaColor, float, float>, size_t> m_batchIndex;

  // What a pass reads besides the shapes: the settings, the view and the stroke it starts with.
  struct PassSettings {
    const TShapeList* document = nullptr;
    CanvasStroke stroke;
    bool showPattern = false;
    TAlphaColor stitchColor = 0;
    float stitchThickness = 0.0f;
    float stitchOpacity = 0.0f;
    float threadCycleMm = 0.0f;
    float leatherThicknessMm = 0.0f;
    float threadStartPhase = 0.0f;
    float threadDiameterMm = 0.0f;
    std::string lastThreadCode;
    bool showOdd = false;
    bool showEven = false;
    bool nextHoleMode = false;
    bool threadDialogOpen = false;
    TAlphaColor handleColor = 0;
    TPointF scale;
    TPointF offset;
  };
  // What a pass reads of one shape. Any shape may be a chain's entry, so every one has its
  // record, in document order.
  struct ShapeInputs {
    const TSK_Path* shape = nullptr;
    int32_t id = 0;
    int32_t prev = 0;
    int32_t next = 0;
    TPointF in;
    TPointF out;
    float diameter = 0.0f;
    TAlphaColor color = 0;
    bool hasColor = false;
    bool hole = false;
    bool alwaysShown = false;
    bool selected = false;
    bool layerVisible = false;
    std::string threadCode;
  };

  // The last pass's drawing calls (shared with the recordings that hold it, never changed once
  // recorded), the stroke it left, and everything it read.
  std::shared_ptr<CanvasRecording> m_pass;
  uint64_t m_passSerial = 0;
  CanvasStroke m_passEndStroke;
  PassSettings m_passSettings;
  std::vector<ShapeInputs> m_passShapes;

  // Compares what a pass would read now with what the last one read, keeping the new values;
  // true when anything differs.
  bool takeInputs(const CanvasPainter& canvas);
  void paintChains(CanvasPainter& canvas);
  TSK_Path* documentShape(int32_t id) const;
  const ResolvedThread& resolveThread(const std::string& key, float diameterMm);
  void PaintStitchChain(CanvasPainter& canvas, TSK_Path& start, TSK_Path* entryHole);
  void batchLine(CanvasPainter& canvas, const TPointF& a, const TPointF& b, const CanvasStroke& stroke, float opacity);
  void flushLines(CanvasPainter& canvas);
  // Draws the segment C → N numbered `number`; returns its length in mm plus the leather.
  float drawSegment(CanvasPainter& canvas, const TSK_Path& C, const TSK_Path& N, int number, float runningMm);
};

} // namespace skivora

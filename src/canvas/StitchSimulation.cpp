/*
 * Turns linked stitching holes into drawn thread, and repaints cheaply when nothing it depends on
 * has changed. A paint first compares its inputs with the kept ones; on a difference it walks the
 * chains into a recording, and in either case that recording is handed to the canvas. The walk
 * takes the first hole left in the set, steps back to its chain's start, then goes from hole to
 * hole, removing those it leaves. Thin segments collect in batches that are flushed before any
 * shaded segment and at the end of the walk, so the drawing order holds between the two kinds. The
 * id index and the set are rebuilt at the start of each walk, and the lookups rely on that.
 */
#include "canvas/StitchSimulation.h"

#include "canvas/CanvasScene.h"
#include "canvas/ViewTransform.h"
#include "document/DocumentState.h"
#include "document/EditorState.h"
#include "document/PaintState.h"
#include "document/SettingsState.h"
#include "document/StitchState.h"
#include "geometry/GeometryHelpers.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeKind.h"
#include "geometry/ShapeList.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numbers>
#include <type_traits>

namespace skivora {
namespace {

// Below this width a segment is one plain line.
constexpr float kPlainSegmentWidthPx = 3.0f;
// Twist marks closer than this are left out.
constexpr float kMinMarkSpacingPx = 2.0f;
// An unset hole colour reads as opaque white.
constexpr TAlphaColor kUnsetThreadColor = 0xFFFFFFFF;

bool isHole(const TSK_Path& shape)
{
  return isKind(shape, TShapeKind::StitchHole);
}

// A negative id means no link; id 0 counts as a link.
bool hasLink(const TSK_Path& hole)
{
  return hole.FPrevStitchID >= 0 || hole.FNextStitchID >= 0;
}

// Leaves its stroke set on the canvas, so code that draws afterwards must set its own.
void line(CanvasPainter& canvas, const TPointF& a, const TPointF& b, float thickness, TAlphaColor color, float opacity)
{
  canvas.stroke = {color, thickness, TStrokeDash::Solid};
  canvas.drawLine(a, b, opacity);
}

} // namespace

// Clamping comes first, so the cast to a byte cannot overflow. A tie goes to the even neighbour:
// 2.5 gives 2, 3.5 gives 4.
uint8_t ClampColorByte(float value)
{
  const double v = std::clamp(double(value), 0.0, 255.0);
  const double r = std::floor(v);
  const double diff = v - r;
  double out = r;
  if (diff > 0.5 || (diff == 0.5 && std::fmod(r, 2.0) != 0.0)) out = r + 1.0;
  return uint8_t(out);
}

// Factors above 1 lighten until a channel saturates: 200 times 1.35 is 270 and becomes 255. The
// alpha of the input is dropped; transparency comes from the separate opacity argument of the
// drawing calls.
TAlphaColor ScaleColor(TAlphaColor color, float factor)
{
  return makeAlphaColor(0xFF, ClampColorByte(float(redOf(color)) * factor),
                        ClampColorByte(float(greenOf(color)) * factor), ClampColorByte(float(blueOf(color)) * factor));
}

// For a width of 10 px, three strands give 0.28 * 10 * 3 = 8.4 px, and a braid of 16 gives about
// 3.9 px. A strand count of zero or less takes the default, which also avoids dividing by zero.
float ThreadMarkSpacing(float widthPx, TThreadTwist twist, int strands)
{
  if (twist == TThreadTwist::twBraid)
    return 2.0f * std::numbers::pi_v<float> * widthPx / float(strands > 0 ? strands : 16);
  return 0.28f * widthPx * float(strands > 0 ? strands : 3);
}

void DrawThreadSegment(CanvasPainter& canvas, const TPointF& fromPt, const TPointF& toPt, float widthPx,
                       TAlphaColor color, float opacity, TThreadTwist twist, int strands)
{
  const float w = widthPx;
  // This test comes before the length test, so a thin segment of zero length still issues a line,
  // while a thick one draws nothing.
  if (w < kPlainSegmentWidthPx) {
    line(canvas, fromPt, toPt, std::max(w, 1.0f), color, opacity);
    return;
  }
  const TPointF d = toPt - fromPt;
  const float len = d.length();
  // Without this the unit vector below would divide by zero.
  if (len == 0.0f) return;
  const TPointF u = d / len;
  const TPointF n{-u.y, u.x};
  // The dark line at full width stays visible as an edge of 0.14 w on both sides of the 0.72 w
  // body drawn over it.
  line(canvas, fromPt, toPt, w, ScaleColor(color, 0.62f), opacity);
  line(canvas, fromPt, toPt, 0.72f * w, color, opacity);
  // The highlight is centred 0.22 w off the axis and 0.26 w wide, so it covers 0.09 w to 0.35 w
  // and stays inside the body, whose half width is 0.36 w.
  line(canvas, fromPt - n * (0.22f * w), toPt - n * (0.22f * w), 0.26f * w, ScaleColor(color, 1.35f), opacity);

  const float spacing = ThreadMarkSpacing(w, twist, strands);
  // A 16-strand braid passes this only from about 5.1 px of width. The test also guarantees that
  // the loop below advances by a real step.
  if (spacing < kMinMarkSpacingPx) return;
  canvas.stroke = {ScaleColor(color, 0.78f), std::max(0.16f * w, 1.0f), TStrokeDash::Solid};
  const float markOpacity = 0.8f * opacity;
  // The sign mirrors the lean of the marks, so an S twist slants the opposite way to a Z twist.
  const float r = twist == TThreadTwist::twS ? -1.0f : 1.0f;
  const TPointF across = n * (0.34f * w);
  const TPointF along = u * (0.28f * w);
  // Starting half a spacing in keeps the marks off the end point. With a length of 20 and a
  // spacing of 8.4 they fall at 4.2 and 12.6; the next, 21, is past the end.
  for (float s = spacing / 2.0f; s < len; s += spacing) {
    const TPointF c = fromPt + u * s;
    canvas.drawLine(c - across - along * r, c + across + along * r, markOpacity);
    // A braid gets the mirrored stroke as well, so each mark becomes a cross.
    if (twist == TThreadTwist::twBraid) canvas.drawLine(c - across + along, c + across - along, markOpacity);
  }
}

void StitchSimulation::Remaining::clear()
{
  m_slots.clear();
  m_slotById.clear();
  m_next = 0;
}

void StitchSimulation::Remaining::add(TSK_Path* hole)
{
  m_slots.push_back({hole});
}

// Appends to the index without clearing it, so a second call without clear() would enter each hole
// twice. The stable sort keeps document order among equal ids, which byId depends on.
void StitchSimulation::Remaining::sortById()
{
  for (size_t i = 0; i < m_slots.size(); ++i) m_slotById.emplace_back(m_slots[i].hole->ID(), i);
  std::stable_sort(m_slotById.begin(), m_slotById.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
}

// Ids may repeat, so the search finds the first entry with the id and then compares pointers
// through the run of equal ids.
const StitchSimulation::Remaining::Slot* StitchSimulation::Remaining::slotOf(const TSK_Path* hole) const
{
  const int32_t id = hole->ID();
  auto it = std::lower_bound(m_slotById.begin(), m_slotById.end(), id,
                             [](const auto& entry, int32_t key) { return entry.first < key; });
  for (; it != m_slotById.end() && it->first == id; ++it)
    if (m_slots[it->second].hole == hole) return &m_slots[it->second];
  return nullptr;
}

StitchSimulation::Remaining::Slot* StitchSimulation::Remaining::slotOf(const TSK_Path* hole)
{
  return const_cast<Slot*>(static_cast<const Remaining*>(this)->slotOf(hole));
}

bool StitchSimulation::Remaining::contains(const TSK_Path* hole) const
{
  const Slot* slot = slotOf(hole);
  return slot && slot->remaining;
}

// Only the flag changes. The slot stays, so the indices in m_slotById remain valid and size()
// still counts removed holes.
void StitchSimulation::Remaining::remove(const TSK_Path* hole)
{
  if (Slot* slot = slotOf(hole)) slot->remaining = false;
}

// m_next only moves forward, so emptying the whole set scans the slots once in total. This works
// because a removed hole does not return before clear().
TSK_Path* StitchSimulation::Remaining::first()
{
  while (m_next < m_slots.size() && !m_slots[m_next].remaining) ++m_next;
  return m_next < m_slots.size() ? m_slots[m_next].hole : nullptr;
}

TSK_Path* StitchSimulation::Remaining::byId(int32_t id) const
{
  auto it = std::lower_bound(m_slotById.begin(), m_slotById.end(), id,
                             [](const auto& entry, int32_t key) { return entry.first < key; });
  for (; it != m_slotById.end() && it->first == id; ++it)
    if (m_slots[it->second].remaining) return m_slots[it->second].hole;
  return nullptr;
}

// Chain numbers must start at 1, since 0 in visitedBy stands for not yet visited.
bool StitchSimulation::Remaining::visit(const TSK_Path* hole, uint32_t chain)
{
  Slot* slot = slotOf(hole);
  if (!slot) return true; // only an entry hole stands outside the set; it is visited once
  if (slot->visitedBy == chain) return false;
  slot->visitedBy = chain;
  return true;
}

// Both arguments are kept as references and must outlive this object.
StitchSimulation::StitchSimulation(const EditorState& state, CanvasScene& scene) : m_state(state), m_scene(scene) {}

StitchSimulation::~StitchSimulation() = default;

// The paint method does not ask this itself; with the setting off it still draws only holes marked
// to always show.
bool StitchSimulation::isShown() const
{
  const TShapeList* document = m_state.document.PathList.get();
  return document && (m_state.settings.FOptions.ShowStitchPattern || document->FNumAlwaysShowStitchSimulator > 0);
}

// Relies on m_documentById, which paintChains fills. When several shapes share an id, the first in
// document order is returned.
TSK_Path* StitchSimulation::documentShape(int32_t id) const
{
  const auto it = std::lower_bound(m_documentById.begin(), m_documentById.end(), id,
                                   [](const auto& entry, int32_t key) { return entry.first < key; });
  return it != m_documentById.end() && it->first == id ? it->second : nullptr;
}

namespace {

// Comparing bits makes 0 and -0 differ, which costs at most a needless repaint.
bool sameBits(float a, float b)
{
  return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}

bool sameBits(const TPointF& a, const TPointF& b)
{
  return sameBits(a.x, b.x) && sameBits(a.y, b.y);
}

// Sets `kept` to `now`; true when it was different (floats compared by their bits, so that a
// NaN read twice counts as the same).
template <class T> bool renew(T& kept, const T& now)
{
  bool same = false;
  if constexpr (std::is_same_v<T, float> || std::is_same_v<T, TPointF>)
    same = sameBits(kept, now);
  else
    same = kept == now;
  if (same) return false;
  kept = now;
  return true;
}

} // namespace

// The results are joined with |= and not ||, because each renew call must run to store its new
// value. A skipped one would leave an old value behind and force another rebuild on the next
// paint. Anything new that the walk reads must be added here too, or the kept drawing goes stale.
bool StitchSimulation::takeInputs(const CanvasPainter& canvas)
{
  const TShapeList& document = *m_state.document.PathList;
  const TSK_Options& options = m_state.settings.FOptions;
  PassSettings& k = m_passSettings;
  bool changed = false;
  changed |= renew(k.document, &document);
  changed |= renew(k.stroke, canvas.stroke); // the stroke left when nothing is drawn
  changed |= renew(k.showPattern, options.ShowStitchPattern);
  changed |= renew(k.stitchColor, options.StitchColor);
  changed |= renew(k.stitchThickness, options.StitchThickness);
  changed |= renew(k.stitchOpacity, options.StitchOpacity);
  changed |= renew(k.threadCycleMm, options.ThreadCycleMm);
  changed |= renew(k.leatherThicknessMm, options.LeatherThicknessMm);
  changed |= renew(k.threadStartPhase, options.ThreadStartPhase);
  changed |= renew(k.threadDiameterMm, options.ThreadDiameterMm);
  changed |= renew(k.lastThreadCode, options.LastThreadCode);
  changed |= renew(k.showOdd, m_state.stitch.FShowOddStitches);
  changed |= renew(k.showEven, m_state.stitch.FShowEvenStitches);
  changed |= renew(k.nextHoleMode, m_state.stitch.FSelectNextStitchingHoleMode);
  changed |= renew(k.threadDialogOpen, m_state.stitch.FThreadDialogOpen);
  changed |= renew(k.handleColor, m_state.paint.FHandleColor);
  changed |= renew(k.scale, m_view.scale);
  changed |= renew(k.offset, m_view.offset);

  // Needed apart from the comparisons below: when the last shape is deleted, the remaining records
  // all still match.
  if (m_passShapes.size() != size_t(document.count())) {
    m_passShapes.resize(size_t(document.count()));
    changed = true;
  }
  // Neighbouring shapes mostly share a layer: its visibility is looked up once for them.
  int32_t layer = 0;
  bool layerVisible = false;
  bool layerKnown = false;
  size_t i = 0;
  for (const TSK_Path* shape : document) {
    ShapeInputs& r = m_passShapes[i++];
    if (!layerKnown || shape->FLayerID != layer) {
      layer = shape->FLayerID;
      layerVisible = document.GetlayerVisible(layer);
      layerKnown = true;
    }
    bool differs = false;
    differs |= renew(r.shape, shape);
    differs |= renew(r.id, shape->ID());
    differs |= renew(r.prev, shape->FPrevStitchID);
    differs |= renew(r.next, shape->FNextStitchID);
    differs |= renew(r.in, shape->FStitchIn);
    differs |= renew(r.out, shape->FStitchOut);
    differs |= renew(r.diameter, shape->FThreadDiameter);
    // Kept beside the colour because an unset colour is stored as 0 and would otherwise look the
    // same as a set colour of 0.
    differs |= renew(r.hasColor, shape->FThreadColor.has_value());
    differs |= renew(r.color, shape->FThreadColor.value_or(0));
    differs |= renew(r.hole, isHole(*shape));
    differs |= renew(r.alwaysShown, shape->FAlwaysShowStitchSimulator);
    differs |= renew(r.selected, shape->FSelected);
    differs |= renew(r.layerVisible, layerVisible);
    differs |= renew(r.threadCode, shape->FThreadCode);
    changed |= differs;
  }
  return changed;
}

void StitchSimulation::PaintStitchSimulation(CanvasPainter& canvas, const PaintTarget& target)
{
  if (!m_state.document.PathList) return;
  // Must precede takeInputs, which compares m_view's scale and offset, and the walk, which
  // converts points with it.
  m_view = target.view;
  const bool changed = takeInputs(canvas);
  const TAlphaColor fill = canvas.fillColor;
  const float fontSize = canvas.fontSize;
  if (!m_pass || changed) {
    // A recording still holding the last pass keeps it as it was.
    if (m_pass && m_pass.use_count() == 1)
      m_pass->begin(canvas);
    else
      m_pass = std::make_shared<CanvasRecording>(canvas);
    paintChains(*m_pass);
    m_passEndStroke = m_pass->stroke;
    ++m_passSerial;
  }
  // A recording canvas shares the pass by pointer together with its serial, which rises with each
  // rebuild. Other canvases get the calls replayed without a limit on the range.
  if (auto* recording = dynamic_cast<CanvasRecording*>(&canvas))
    recording->addRecording(m_pass, m_passSerial);
  else
    m_pass->replay(canvas, -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(), {});
  // The pass itself sets nothing but the stroke.
  canvas.stroke = m_passEndStroke;
  canvas.fillColor = fill;
  canvas.fontSize = fontSize;
}

// Layer visibility is not tested when the set is filled. A hole on a hidden layer therefore still
// carries its chain onward, and only its own segment is left out.
void StitchSimulation::paintChains(CanvasPainter& canvas)
{
  const TShapeList* document = m_state.document.PathList.get();
  const bool all = m_state.settings.FOptions.ShowStitchPattern;
  m_documentById.clear();
  m_thread = {}; // the settings may have changed since the last paint
  m_remaining.clear();
  m_chain = 0;
  for (TSK_Path* shape : *document) {
    m_documentById.emplace_back(shape->ID(), shape);
    if (isHole(*shape) && (all || shape->FAlwaysShowStitchSimulator) && hasLink(*shape)) m_remaining.add(shape);
  }
  std::stable_sort(m_documentById.begin(), m_documentById.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  m_remaining.sortById();
  while (TSK_Path* H = m_remaining.first()) {
    // Back to the chain's start; a ring stops where it began. The bound keeps holes that share
    // an id from walking in circles.
    TSK_Path* S = H;
    // Steps back only over links that both holes agree on. In a ring 1, 2, 3 taken up at 1 it goes
    // to 3, then 2, and stops because 2 follows 1; drawing then starts at 2.
    for (size_t steps = 0; steps < m_remaining.size(); ++steps) {
      TSK_Path* P = m_remaining.byId(S->FPrevStitchID);
      if (!P || P == H || P->FNextStitchID != S->ID()) break;
      S = P;
    }
    // An entry is a predecessor whose own next link names another hole. If hole 7 names 4 as
    // previous but 4 goes on to 5, the chain of 7 opens with a segment from 4 to 7.
    TSK_Path* entry = documentShape(S->FPrevStitchID);
    if (entry && entry->FNextStitchID == S->ID()) entry = nullptr;
    PaintStitchChain(canvas, *S, entry);
    // A start without a next link whose predecessor names another hole is only reached through
    // its entry segment; it must leave the set here or it would be taken again without end.
    m_remaining.remove(S);
  }
  flushLines(canvas);
}

// The returned reference is to the single kept entry, so the next call with another key or
// diameter overwrites it.
const StitchSimulation::ResolvedThread& StitchSimulation::resolveThread(const std::string& key, float diameterMm)
{
  if (m_thread.diameterMm == diameterMm && m_thread.key == key) return m_thread;
  m_thread.key = key;
  m_thread.diameterMm = diameterMm;
  m_thread.color = FindThreadColorRecord(key);
  FindThreadSizeInfo(key, m_thread.twist, m_thread.strands, diameterMm);
  m_thread.cycleMm = ThreadCycleLength(key, m_state.settings.FOptions.ThreadCycleMm);
  return m_thread;
}

// Follows next links, or previous links when the start has no next one. Each round draws the
// segment from C to N before deciding whether to go on, so a ring's closing segment and a last
// segment to a hole that does not link back are still drawn.
void StitchSimulation::PaintStitchChain(CanvasPainter& canvas, TSK_Path& start, TSK_Path* entryHole)
{
  const TShapeList& document = *m_state.document.PathList;
  const TSK_Options& options = m_state.settings.FOptions;
  const int direction = start.FNextStitchID < 0 ? -1 : 1;
  canvas.stroke = {options.StitchColor, options.StitchThickness, TStrokeDash::Solid};
  int segment = 0;
  float running = 0.0f;
  const uint32_t chain = ++m_chain;
  bool entryVisited = false;
  TSK_Path* C = entryHole ? entryHole : &start;
  bool firstPass = true;
  while (C) {
    TSK_Path* N = nullptr;
    if (firstPass && entryHole)
      N = &start;
    else
      N = documentShape(direction > 0 ? C->FNextStitchID : C->FPrevStitchID);
    firstPass = false;
    // Counted even when the segment is not drawn, so hiding one pass or a layer does not swap odd
    // and even for the rest.
    ++segment;
    const bool odd = segment % 2 == 1;
    const bool shownPass = odd ? m_state.stitch.FShowOddStitches : m_state.stitch.FShowEvenStitches;
    // The running length grows only by drawn segments, so hiding a pass also shifts the thread
    // colours of those that remain.
    if (document.GetlayerVisible(C->FLayerID) && N && shownPass)
      running += drawSegment(canvas, *C, *N, segment, running);
    // The entry hole stays in the set because it belongs to another chain, which still has to draw
    // it.
    if (C != entryHole) m_remaining.remove(C);
    if (C == entryHole && !m_remaining.contains(C)) {
      if (entryVisited) break;
      entryVisited = true;
    } else if (!m_remaining.visit(C, chain)) {
      break;
    }
    if (!N) break;
    const bool linksBack = direction > 0 ? N->FPrevStitchID == C->ID() : N->FNextStitchID == C->ID();
    // In a ring this ends the walk: the start was removed when it was left, so it is no longer
    // contained.
    if (!linksBack || !m_remaining.contains(N)) break;
    C = N;
  }
}

float StitchSimulation::drawSegment(CanvasPainter& canvas, const TSK_Path& C, const TSK_Path& N, int number,
                                    float runningMm)
{
  const TSK_Options& options = m_state.settings.FOptions;
  // The closest pair of thread points; on ties the first of this order.
  const std::pair<TPointF, TPointF> pairs[] = {{C.FStitchOut, N.FStitchIn},
                                               {C.FStitchIn, N.FStitchOut},
                                               {C.FStitchIn, N.FStitchIn},
                                               {C.FStitchOut, N.FStitchOut}};
  size_t best = 0;
  // The strict comparison keeps the earlier pair on equal distances, so out to in wins a tie.
  for (size_t i = 1; i < 4; ++i)
    if ((pairs[i].first - pairs[i].second).length() < (pairs[best].first - pairs[best].second).length()) best = i;
  const TPointF Amm = pairs[best].first;
  const TPointF Bmm = pairs[best].second;
  const TPointF A = m_view.worldToScreen(Amm);
  const TPointF B = m_view.worldToScreen(Bmm);

  const std::string& key = C.FThreadCode.empty() ? options.LastThreadCode : C.FThreadCode;
  const float D = C.FThreadDiameter > 0.0f ? C.FThreadDiameter : options.ThreadDiameterMm;
  const ResolvedThread& thread = resolveThread(key, D);
  TAlphaColor color = C.FThreadColor.value_or(kUnsetThreadColor);
  // A catalogue colour takes precedence over the hole's own colour, which serves only when the key
  // is empty or unknown.
  if (!key.empty() && thread.color) {
    // With a start phase of 0.25, a cycle of 100 mm and 30 mm already sewn, an odd segment reads
    // at 25 + 30 = 55 mm and an even one at 25 - 30 = -5 mm.
    const float sign = number % 2 == 1 ? 1.0f : -1.0f;
    const float L = thread.cycleMm;
    color = ThreadColorAlong(*thread.color, options.ThreadStartPhase * L + sign * runningMm, L);
  }
  // A 0.8 mm thread at scale 4 is 3.2 px wide and gets shaded; at scale 2 it is 1.6 px and goes to
  // a batch. Without a diameter the stitch thickness is used unscaled.
  const float width = D > 0.0f ? std::max(D * m_view.scale.x, 1.0f) : options.StitchThickness;
  const bool arrow = m_state.stitch.FSelectNextStitchingHoleMode;
  if (width < kPlainSegmentWidthPx && !C.FSelected && !arrow) {
    batchLine(canvas, A, B, {color, std::max(width, 1.0f), TStrokeDash::Solid}, options.StitchOpacity);
    return (Amm - Bmm).length() + options.LeatherThicknessMm;
  }
  // Thin lines gathered so far must reach the canvas first, or they would end up on top of this
  // segment.
  flushLines(canvas);
  if (C.FSelected) {
    const bool faint = m_state.stitch.FThreadDialogOpen;
    // The selection halo goes beneath the thread: black 7 px wider, then the handle colour 4 px
    // wider, leaving a 1.5 px black rim outside 2 px of handle colour on each side.
    line(canvas, A, B, width + 7.0f, 0xFF000000, faint ? 0.35f : 0.55f);
    line(canvas, A, B, width + 4.0f, m_state.paint.FHandleColor, faint ? 0.6f : 0.95f);
  }
  DrawThreadSegment(canvas, A, B, width, color, options.StitchOpacity, thread.twist, thread.strands);
  if (m_state.stitch.FSelectNextStitchingHoleMode)
    m_scene.DrawWorldLine(canvas, Bmm, 1.0f, 20.0f, UnitVector(Bmm, Amm));
  return (Amm - Bmm).length() + options.LeatherThicknessMm;
}

// The dash style is not part of the key, as the one caller passes solid strokes only. A caller
// with other dashes would need it added.
void StitchSimulation::batchLine(CanvasPainter& canvas, const TPointF& a, const TPointF& b, const CanvasStroke& stroke,
                                 float opacity)
{
  (void)canvas;
  const auto [it, added] =
      m_batchIndex.try_emplace(std::make_tuple(stroke.color, stroke.thickness, opacity), m_batches.size());
  if (added) m_batches.push_back({stroke, opacity, {}});
  TPathData& path = m_batches[it->second].path;
  path.MoveTo(a);
  path.LineTo(b);
}

// The paths are moved out, so the batches cannot be used again. List and index are cleared
// together because the index holds positions in the list.
void StitchSimulation::flushLines(CanvasPainter& canvas)
{
  for (LineBatch& batch : m_batches) {
    canvas.stroke = batch.stroke;
    canvas.drawLines(std::move(batch.path), batch.opacity);
  }
  m_batches.clear();
  m_batchIndex.clear();
}

// Uses the target's view directly, so it does not depend on an earlier thread paint.
void StitchSimulation::MarkLooseSelectedHoles(CanvasPainter& canvas, const PaintTarget& target)
{
  const TShapeList* document = m_state.document.PathList.get();
  if (!document || target.isPage()) return;
  const ViewTransform& view = target.view;
  for (TSK_Path* shape : *document) {
    if (!isHole(*shape) || !shape->FSelected || hasLink(*shape) || !document->GetlayerVisible(shape->FLayerID))
      continue;
    const TPointF c = view.worldToScreen(shape->FCenter);
    // The ring lies 3 px outside half the hole's height, with a radius of at least 5 px so that it
    // stays visible zoomed out. A height of 2 at scale 4 gives 4 + 3 = 7 px.
    const float r = std::max(shape->FHeight * 0.5f * view.scale.x + 3.0f, 5.0f);
    const TRectF box{c.x - r, c.y - r, c.x + r, c.y + r};
    // The wider, half-transparent black ring forms a dark border around the coloured one drawn
    // over it.
    canvas.stroke = {0xFF000000, 3.0f, TStrokeDash::Solid};
    canvas.drawEllipse(box, 0.55f);
    canvas.stroke = {m_state.paint.FHandleColor, 1.5f, TStrokeDash::Solid};
    canvas.drawEllipse(box, 0.95f);
  }
}

} // namespace skivora

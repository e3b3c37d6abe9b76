/*
 * Turns the measurements of a box into a flat pattern of finger-jointed panels and puts that
 * pattern into the drawing. BuildBoxJoint lays the panels out as an unfolded cross, lists their
 * edges as rows and has DrawBoxEdge trace each row with the pin counts from BoxPinCount. Its
 * result holds separate paths for cutting, scoring and engraving and touches no document.
 * PlaceBoxJoint then adds those paths beside what is already drawn, splits them into shapes and
 * leaves these selected.
 */
#include "generators/BoxJoint.h"

#include "canvas/LinePalette.h"
#include "canvas/ShapeBounds.h"
#include "document/EditorState.h"
#include "generators/PaletteEntryPen.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "tools/ShapeEdits.h"
#include "tools/TransformCommands.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace skivora {
namespace {

TPointF operator*(float s, TPointF p)
{
  return {s * p.x, s * p.y};
}

int index(BoxPanel panel)
{
  return int(panel);
}

// A path drawn as a pen: moves start subpaths, every further step is relative.
class PathPen {
public:
  explicit PathPen(TPathData& path) : m_path(path) {}
  void moveTo(TPointF p)
  {
    m_at = p;
    m_path.MoveTo(p);
  }
  void by(TPointF step)
  {
    m_at = m_at + step;
    m_path.LineTo(m_at);
  }
  // A rectangle of four relative lines from its first corner, ending where it began.
  void rectangle(TPointF corner, float w, float h)
  {
    moveTo(corner);
    by({w, 0});
    by({0, h});
    by({-w, 0});
    by({0, -h});
  }
  // The score cross marking a plate's centre.
  void cross(TPointF c)
  {
    // The strokes end straight on the path and leave m_at at a stroke's start, so a moveTo has to
    // come before the next by().
    moveTo(c + TPointF{-2, -2});
    m_path.LineTo(c + TPointF{2, 2});
    moveTo(c + TPointF{2, -2});
    m_path.LineTo(c + TPointF{-2, 2});
  }

private:
  TPathData& m_path;
  TPointF m_at;
};

} // namespace

// Each pin takes 2p, itself and a gap, and one further p is held back. With L = 100, walls of 3
// and p = 10, (100 - 6 - 10) / 20 = 4.2 gives 4. An edge too short for one pin still gets one.
int BoxPinCount(float L, float ta, float tb, float p)
{
  const float n = std::trunc((L - ta - tb - p) / (2.0f * p));
  return std::max(1, int(n));
}

void DrawBoxEdge(TPathData& path, const BoxEdge& e, float p, float o, float k)
{
  PathPen pen(path);
  const int count = e.count;
  // There is one gap fewer than pins, and m centres the run: 4 pins of 10 span 70, which leaves 12
  // at each end of an edge of 94.
  const float span = count > 0 ? float(2 * count - 1) * p : 0.0f;
  const float m = (e.length - span) / 2.0f;
  const TPointF u = e.tabs ? e.n : -e.n;
  // n points out of the panel for tabs and into it for slots, so u points outwards for both, and
  // the outline starts k outside the panel.
  const TPointF start = e.start - k * e.d + k * u;

  if (count == 0) {
    // A plain edge; the lid drop moves it towards the box's bottom (smaller y).
    pen.moveTo(start - TPointF{0, e.lidDrop});
    pen.by((e.length + 2 * k) * e.d);
    return;
  }
  if (e.tabs) {
    const float height = e.depth + o;
    pen.moveTo(start);
    if (m > 0) pen.by(m * e.d);
    for (int i = 0; i < count; ++i) {
      pen.by(height * e.n);
      // Each tab grows by k on both sides and the gap shrinks by as much, so the pitch stays 2p:
      // with p = 10 and k = 0.1, tabs of 10.2 and gaps of 9.8.
      pen.by((p + 2 * k) * e.d);
      pen.by(-height * e.n);
      if (i + 1 < count) pen.by((p - 2 * k) * e.d);
    }
    if (m > 0) pen.by(m * e.d);
    return;
  }
  if (e.holeOffset <= 0) {
    pen.moveTo(start);
    // The 2k makes up for the start at -k and puts the first slot at m + k; here the slots shrink
    // and the material between them grows.
    if (m > 0) pen.by((m + 2 * k) * e.d);
    for (int i = 0; i < count; ++i) {
      pen.by(e.depth * e.n);
      pen.by((p - 2 * k) * e.d);
      pen.by(-e.depth * e.n);
      if (i + 1 < count) pen.by((p + 2 * k) * e.d);
    }
    // Stops short by the lid drop, level with the lowered top edge that the plain branch draws.
    if (m > 0) pen.by((m - e.lidDrop + 2 * k) * e.d);
    return;
  }
  // The bottom sits higher: a straight edge, and each slot becomes a hole in the wall.
  pen.moveTo(start);
  pen.by((e.length + 2 * k) * e.d);
  const float margin = m > 0 ? m : 0.0f;
  for (int i = 0; i < count; ++i) {
    // Measured from the unshifted corner, with the hole k smaller on each side: an offset of 4, a
    // depth of 3 and k = 0.1 make it run from 4.1 to 6.9 into the wall.
    pen.moveTo(e.start + (k + margin + float(2 * i) * p) * e.d + (e.holeOffset + k) * e.n);
    pen.by((e.depth - 2 * k) * e.n);
    pen.by((p - 2 * k) * e.d);
    pen.by(-(e.depth - 2 * k) * e.n);
    pen.by(-(p - 2 * k) * e.d);
  }
}

BoxJointPattern BuildBoxJoint(const BoxJointInputs& in)
{
  BoxJointPattern out;
  const float W = in.width, H = in.height, D = in.depth;
  const float p = in.pinWidth, o = in.pinOverhang, k = in.kerf, b = in.bottomOffset;
  const auto T = [&](BoxPanel panel) { return in.thickness[size_t(index(panel))]; };
  const bool closed = in.closedBox;

  // The thickness counted in the inner size: only panels that exist.
  std::array<float, kBoxPanelCount> A{};
  for (int i = 0; i < kBoxPanelCount; ++i) A[size_t(i)] = in.thickness[size_t(i)];
  // Without a fixed Top the walls keep their full height: H = 60 over a bottom of 3 leaves 57
  // inside, against 54 with a Top of 3. T still gives the Top's thickness, which the lids need.
  if (!closed) A[size_t(index(BoxPanel::Top))] = 0.0f;
  const auto At = [&](BoxPanel panel) { return A[size_t(index(panel))]; };
  using P = BoxPanel;

  const float iW = W - T(P::Left) - T(P::Right);
  const float iH = H - T(P::Bottom) - At(P::Top);
  const float iD = D - T(P::Front) - T(P::Back);
  out.innerWidth = iW;
  out.innerHeight = iH;
  out.innerDepth = iD;
  // One count per dimension serves both panels at a joint. With side walls of 3, W = 100 and p =
  // 10, the Front's slots start at (100 - 70) / 2 = 15 and the Bottom's tabs at 3 + (94 - 70) / 2
  // = 15, so they meet.
  const int nW = BoxPinCount(W, At(P::Left), At(P::Right), p);
  const int nD = BoxPinCount(D, At(P::Front), At(P::Back), p);
  const int nH = BoxPinCount(H, At(P::Bottom), At(P::Top), p);
  out.pinsAcross = nW;
  out.pinsHigh = nH;
  out.pinsDeep = nD;

  const BoxLid lid = closed ? BoxLid::None : in.lid;
  const float F = in.grooveOffset, G = in.grooveDepth;
  out.shownInnerHeight = lid == BoxLid::Lid ? iH - T(P::Top) : lid == BoxLid::Sliding ? iH - T(P::Top) - F : iH;
  // Slots p − 2k wide, and holes (c − 2k) deep where the bottom sits higher.
  out.kerfTooLarge = 2 * k >= p || (b > 0 && 2 * k >= T(P::Bottom));

  // The cross: each panel's corner, with a gap of 5 mm plus the overhang between panels.
  const float g = 5.0f + o;
  // Each wall is turned so that its floor edge faces the Bottom: y = H in Back, y = 0 in Front, x
  // = H in Left and x = 0 in Right. Its rim is on the opposite side, and the rows and grooves
  // below rely on that.
  std::array<TPointF, kBoxPanelCount> origin{};
  origin[size_t(index(P::Back))] = {H + g, 0};
  origin[size_t(index(P::Left))] = {0, H + g};
  origin[size_t(index(P::Bottom))] = {H + g, H + g};
  origin[size_t(index(P::Right))] = {H + W + 2 * g, H + g};
  origin[size_t(index(P::Top))] = {2 * H + W + 3 * g, H + g};
  origin[size_t(index(P::Front))] = {H + g, H + D + 2 * g};
  const auto O = [&](BoxPanel panel) { return origin[size_t(index(panel))]; };
  const auto extent = [&](BoxPanel panel) -> TPointF {
    switch (panel) {
    case P::Back:
    case P::Front:
      return {W, H};
    case P::Left:
    case P::Right:
      return {H, D};
    default:
      return {W, D};
    }
  };
  for (int i = 0; i < kBoxPanelCount; ++i) {
    const auto panel = BoxPanel(i);
    out.panels[size_t(i)] = TRectF(O(panel), O(panel) + extent(panel));
    out.panelShown[size_t(i)] = panel != P::Top || closed || lid != BoxLid::None;
  }

  // The front wall is lowered by the lid's thickness plus the groove offset, so that the lid can
  // slide in over it: 3 and 5 take off 8.
  const float drop = lid == BoxLid::Sliding ? T(P::Top) + F : 0.0f;
  const TPointF px{1, 0}, py{0, 1}, mx{-1, 0}, my{0, -1};
  // An edge starts at an offset from its panel's corner and runs along d. The last four numbers
  // are lid drop, hole offset, joint depth and edge length. A count of 0 gives a plain edge, as on
  // the rims of an open box.
  struct Row {
    BoxPanel panel;
    TPointF offset, d, n;
    bool tabs;
    int count;
    float a, b, c, e;
  };
  // clang-format off
  std::vector<Row> rows = {
    {P::Bottom, {At(P::Left), At(P::Back)},          px, my, true,  nW, 0, 0, T(P::Back),   iW},
    {P::Bottom, {At(P::Left), D - At(P::Front)},     px, py, true,  nW, 0, 0, T(P::Front),  iW},
    {P::Bottom, {W - At(P::Right), At(P::Back)},     py, px, true,  nD, 0, 0, T(P::Right),  iD},
    {P::Bottom, {At(P::Left), At(P::Back)},          py, mx, true,  nD, 0, 0, T(P::Left),   iD},
    {P::Right,  {0, At(P::Back)},                    px, my, true,  nH, 0, 0, T(P::Back),   H},
    {P::Right,  {0, D - At(P::Front)},               px, py, true,  nH, 0, 0, T(P::Front),  H},
    {P::Right,  {H, At(P::Back)},                    py, mx, false, closed ? nD : 0, 0, 0, T(P::Top), iD},
    {P::Right,  {0, At(P::Back)},                    py, px, false, nD, 0, b, T(P::Bottom), iD},
    {P::Front,  {0, 0},                              px, py, false, nW, 0, b, T(P::Bottom), W},
    {P::Front,  {0, H},                              px, my, false, closed ? nW : 0, drop, 0, T(P::Top), W},
    {P::Front,  {W, 0},                              py, mx, false, nH, drop, 0, T(P::Right), H},
    {P::Front,  {0, 0},                              py, px, false, nH, drop, 0, T(P::Left),  H},
    {P::Back,   {0, 0},                              px, py, false, closed ? nW : 0, 0, 0, T(P::Top), W},
    {P::Back,   {0, H},                              px, my, false, nW, 0, b, T(P::Bottom), W},
    {P::Back,   {W, 0},                              py, mx, false, nH, 0, 0, T(P::Right),  H},
    {P::Back,   {0, 0},                              py, px, false, nH, 0, 0, T(P::Left),   H},
    {P::Left,   {0, At(P::Back)},                    px, my, true,  nH, 0, 0, T(P::Back),   H},
    {P::Left,   {0, D - At(P::Front)},               px, py, true,  nH, 0, 0, T(P::Front),  H},
    {P::Left,   {H, At(P::Back)},                    py, mx, false, nD, 0, b, T(P::Bottom), iD},
    {P::Left,   {0, At(P::Back)},                    py, px, false, closed ? nD : 0, 0, 0, T(P::Top), iD},
  };
  if (closed) {
    // The Top, mirrored left to right against the Bottom.
    rows.push_back({P::Top, {At(P::Right), At(P::Back)},      px, my, true, nW, 0, 0, T(P::Back),  iW});
    rows.push_back({P::Top, {At(P::Right), D - At(P::Front)}, px, py, true, nW, 0, 0, T(P::Front), iW});
    rows.push_back({P::Top, {W - At(P::Left), At(P::Back)},   py, px, true, nD, 0, 0, T(P::Left),  iD});
    rows.push_back({P::Top, {At(P::Right), At(P::Back)},      py, mx, true, nD, 0, 0, T(P::Right), iD});
  }
  // clang-format on
  for (const Row& r : rows)
    DrawBoxEdge(out.cut, {O(r.panel) + r.offset, r.d, r.n, r.tabs, r.count, r.a, r.b, r.c, r.e}, p, o, k);

  const TPointF top = O(P::Top);
  PathPen cut(out.cut), score(out.score), engrave(out.engrave);
  if (lid == BoxLid::Lid) {
    cut.rectangle(top + TPointF{-k, -k}, W + 2 * k, D + 2 * k);
    score.rectangle(top + TPointF{T(P::Right) - k, T(P::Back) - k}, iW, iD);
    score.cross(top + TPointF{W / 2 - k, D / 2 - k});
    // The plate under the lid that keeps it in place.
    cut.rectangle(top + TPointF{T(P::Right) - k, D + 5 + T(P::Back) - k}, iW + 2 * k, iD + 2 * k);
    score.cross(top + TPointF{W / 2 - k, D + 5 + D / 2 - k});
  } else if (lid == BoxLid::Sliding) {
    // A full-width strip over the front wall and a tongue reaching G into the other walls.
    cut.moveTo(top + TPointF{W + 2 * k, D + 2 * k});
    cut.by({-W - 2 * k, 0});
    cut.by({0, -T(P::Front) - 2 * k});
    cut.by({T(P::Left) - G, 0});
    cut.by({0, T(P::Front) + T(P::Back) - D - G});
    cut.by({iW + 2 * G + 2 * k, 0});
    cut.by({0, iD + G});
    cut.by({T(P::Right) - G, 0});
    cut.by({0, T(P::Front) + 2 * k});
    // The strip that fills the front wall above the lid.
    cut.moveTo(top + TPointF{0, D + 5});
    cut.by({W + 2 * k, 0});
    cut.by({0, F + 2 * k});
    cut.by({-W - 2 * k, 0});
    cut.by({0, -F - 2 * k});
    // The grooves, with 0.1 mm clearance on both sides and no kerf.
    const float slot = T(P::Top) + 0.2f;
    engrave.rectangle(O(P::Back) + TPointF{T(P::Left) - G - 0.1f, F - 0.1f}, iW + 2 * G + 0.2f, slot);
    engrave.rectangle(O(P::Right) + TPointF{H - F + 0.1f, T(P::Back)}, -slot, iD);
    engrave.rectangle(O(P::Left) + TPointF{F - 0.1f, T(P::Back)}, slot, iD);
  }
  return out;
}

TPointF BoxJointPlacement(const TShapeList& document)
{
  const TRectF bounds = GetBoundsOfShapes(document.items());
  return {bounds.Right + 5.0f, bounds.Top};
}

std::vector<TSK_Path*> PlaceBoxJoint(const EditContext& ctx, LinePalette& palette, const BoxJointPattern& pattern)
{
  UndoStep step(ctx);
  ctx.DeselectAll();
  // Taken once, before anything is added: worked out again for each set, it would count the cut
  // lines just placed and pull the sets apart.
  const TPointF offset = BoxJointPlacement(ctx.document());
  std::vector<TSK_Path*> result;
  // Each round scans the whole document, so shapes found in an earlier round are skipped. The
  // result keeps plain pointers to them, so they must outlive the later splits.
  std::set<TSK_Path*> seen;
  const TPathData* sets[] = {&pattern.cut, &pattern.score, &pattern.engrave};
  for (size_t i = 0; i < 3; ++i) {
    // The cut lines always, the others when they hold anything.
    if (i > 0 && sets[i]->IsEmpty()) continue;
    palette.SelectPalette(palette[kBoxJointEntries[i]]);
    const ShapePen pen = PaletteEntryPen(palette, kBoxJointEntries[i]);
    auto shape =
        std::make_unique<TSK_Path>(pen.paletteIndex, pen.color, pen.thickness, pen.dash, ctx.document().getNextID());
    shape->Data() = *sets[i];
    TSK_Path* added = ctx.addToDocument(std::move(shape));
    added->SetSelected(true);
    MoveShapeBy(ctx, *added, offset, false);
    // Each set is split however quickly the three follow each other (not through the split key,
    // which ignores a repeat within 400 ms); the new lines get their intersections there.
    SeparateTemplatesIntoShapes(ctx);
    for (TSK_Path* s : ctx.document().items())
      if (s->FSelected && seen.insert(s).second) result.push_back(s);
  }
  for (TSK_Path* s : result) s->SetSelected(true);
  step.changed();
  return result;
}

} // namespace skivora

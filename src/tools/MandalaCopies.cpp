/*
 * Builds and maintains rings of shapes repeated around a centre, one per section. The Add
 * functions turn the given points back into section 0 and out again into each section, while
 * addMandala gives the results one shared ID and their section data. UpdateMandalaCopies works
 * from an existing member instead: it redraws the other sections from it and creates those that
 * are absent. Mirroring feeds reflected geometry to the Add functions, and detaching gives a shape
 * a fresh ID and lets UpdateMandalaCopies build its new ring.
 */
#include "tools/MandalaCopies.h"

#include "canvas/Selection.h"
#include "document/EditorState.h"
#include "document/InputState.h"
#include "document/MandalaState.h"
#include "document/UndoHistory.h"
#include "geometry/GeometryHelpers.h"
#include "geometry/MandalaSections.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "tools/ClipboardCommands.h"
#include "tools/DrawingTools.h"
#include "tools/EditContext.h"
#include "tools/LineSymmetry.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace skivora {

namespace {

// The first match wins if two members carry the same section number. Null tells
// UpdateMandalaCopies that the section has to be created.
TSK_Path* sectionMember(const std::vector<TSK_Path*>& members, int section)
{
  for (TSK_Path* s : members)
    if (s->FMandalaSectionID == section) return s;
  return nullptr;
}

// Where a drawn shape lies: its section and the turn back into section 0.
struct Mapping {
  // toSection(section, toFirst(p)) leads back to p apart from rounding; addMandala relies on this
  // to recognise the drawn member.
  int n;
  int section;
  TPointF centre;
  TPointF toFirst(TPointF p) const { return MandalaPointToFirstSection(n, section, p, centre); }
  TPointF toSection(int i, TPointF p) const { return MandalaPointToSection(n, i, p, centre); }
};

Mapping mapPoint(const MandalaState& m, TPointF reference)
{
  // The count is held to 2..36 for new mandalas, so a setting of 1 gives 2 sections and 50 gives
  // 36. Loops must use map.n, not the raw setting.
  const int n = std::clamp(m.FNumSections, 2, 36);
  return {n, MandalaSectionOf(n, m.FLastMandalaCenter, reference, m.FRotation), m.FLastMandalaCenter};
}

// Makes one shape per section from section-0 points and adds it as a member of a new mandala;
// add(i) puts section i's shape into the document and returns it.
std::vector<TSK_Path*> addMandala(const EditContext& ctx, const Mapping& map, TPointF reference, bool noSelect,
                                  bool takeSnapshot, bool withIntersections,
                                  const std::function<TSK_Path*(int section, bool select)>& add)
{
  const MandalaState& m = ctx.state.mandala;
  // Taken once before the loop, so that all members share it; each shape's own ID is drawn
  // separately inside add.
  const int32_t mandalaId = ctx.document().getNextID();
  const TPointF reference0 = map.toFirst(reference);
  std::vector<TSK_Path*> out;
  for (int i = 0; i < map.n; ++i) {
    // The drawn section is found by position, not by index: its turned reference falls back on the
    // original one, and 0.01 absorbs the float error of turning there and back.
    const bool select = !noSelect && PointDistance(map.toSection(i, reference0), reference) <= 0.01f;
    TSK_Path* added = add(i, select);
    // Set after add, because a shape copied from a pattern can bring the fields of another mandala
    // with it, as when MirrorMandalaItem copies a member.
    added->FMandalaID = mandalaId;
    added->FMandalaCenter = map.centre;
    added->FMandalaSectionID = i;
    added->FNumMandalaSections = map.n;
    added->FMandalaRotation = m.FRotation;
    added->SetSelected(select);
    // Callers whose add already finds the intersections, such as the line functions, pass false so
    // that the work is not done twice.
    if (withIntersections && !m.FSkipMandalaIntersections) ctx.UpdateIntersectionsOf(added);
    out.push_back(added);
  }
  // The status line ends with the member where the shape was drawn, not the last section's.
  for (TSK_Path* member : out)
    if (member->FSelected) ctx.services.ShowShapeInfo(*member);
  ctx.services.RefreshCanvas();
  if (takeSnapshot) TakeUndoSnapshot(ctx);
  return out;
}

// One section's line, made by the line tool's own routine from the points as they are (the
// caller has applied the typed length already), in the given pen. The routine describes it and
// gives it its intersections.
TSK_Path* addSectionLine(const EditContext& ctx, TPointF from, TPointF to, const ShapePen& pen, bool select)
{
  // Snapshot and repaint are off because addMandala does both once for the whole ring, instead of
  // once per section.
  ToolClickFlags flags;
  flags.raw = true;
  flags.snapshot = false;
  flags.select = select;
  flags.repaint = false;
  // Points left from an earlier click would be taken as part of this line. After clearing, the
  // first call only sets the start and the second returns the finished line.
  ctx.state.input.Clicked_Points.clear();
  const DrawingToolOptions asGiven;
  AddLineOrRectPoint(ctx, from, false, flags, asGiven);
  TSK_Path* line = AddLineOrRectPoint(ctx, to, false, flags, asGiven);
  line->FPalletIndex = pen.paletteIndex;
  line->FColor = pen.color;
  line->FThickness = pen.thickness;
  line->FDash = pen.dash;
  return line;
}

std::unique_ptr<TSK_Path> copyWithNewId(const EditContext& ctx, const TSK_Path& pattern)
{
  auto copy = pattern.createCopy();
  copy->updateId(ctx.document().getNextID());
  return copy;
}

} // namespace

void UpdateMandalaCopies(const EditContext& ctx, TSK_Path& member, bool withIntersections)
{
  const int n = member.FNumMandalaSections;
  const int s = member.FMandalaSectionID;
  // Shapes outside a mandala and section data out of range are left alone. This also keeps n from
  // being zero in the divisions below. The upper limit here is 360, not the 36 used for new
  // mandalas.
  if (member.FMandalaID <= 0 || n < 1 || n > 360 || s < 0 || s >= n) return;
  const Mapping map{n, s, member.FMandalaCenter};
  const TPointF st0 = map.toFirst(member.FStartPt);
  const TPointF ep0 = map.toFirst(member.FEndPt);
  const TPointF centre0 = map.toFirst(member.FCenter);
  TShapeList& document = ctx.document();
  // Collected before the loop adds anything, so members.size() below stays the count found at the
  // start.
  const std::vector<TSK_Path*> members = GetShapesOfMandala(document.items(), member.FMandalaID);
  std::vector<TSK_Path*> sections{&member};
  for (int i = 0; i < n; ++i) {
    if (i == s) continue;
    TSK_Path* target = sectionMember(members, i);
    // An absent section gets a copy of the member under a new ID. DetachFromMandala depends on
    // this: there the member is alone under its new ID and the whole ring is made here.
    const bool isNew = !target;
    if (isNew) {
      auto copy = copyWithNewId(ctx, member);
      copy->FMandalaSectionID = i;
      copy->SetSelected(false);
      target = ctx.addToDocument(std::move(copy));
    }
    target->FThickness = member.FThickness;
    target->FColor = member.FColor;
    target->FDash = member.FDash;
    target->FOpacity = member.FOpacity;
    target->FLayerID = member.FLayerID;
    target->FPalletIndex = member.FPalletIndex;
    // Must come before the redraw, while the shape still has the outline these intersections
    // belong to. They are found again only after the loop, once every section has its final place.
    ctx.RemoveIntersectionsOf(target);
    const TPointF st = map.toSection(i, st0);
    const TPointF ep = map.toSection(i, ep0);
    const TPointF centre = map.toSection(i, centre0);
    // Signed angle from the member's section to section i. With n 8 and s 1, section 3 gives 2 *
    // 360 / 8 = 90 degrees and section 0 gives -45.
    const float turn = float(i - s) * 360.0f / float(n);
    bool keepsGeometry = false;
    switch (member.Kind()) {
    case TShapeKind::Line:
      target->drawLinePath(st, ep);
      break;
    case TShapeKind::Arc:
      // A turn keeps the direction of travel, so the sweep keeps its sign, unlike in
      // MirrorMandalaItem.
      target->drawArcPath(centre, {member.FWidth, member.FHeight}, st, ep, member.FSweepAngle);
      break;
    case TShapeKind::Ellipse:
      target->drawEllipsePath(centre, member.FWidth, member.FHeight);
      break;
    case TShapeKind::Bezier:
      target->drawBezierPath(st, RotatePointDeg(member.FBezierCp1, member.FMandalaCenter, turn),
                             RotatePointDeg(member.FBezierCp2, member.FMandalaCenter, turn), ep);
      break;
    case TShapeKind::Other: {
      // Only the recorded rotation is set in this branch; the outline is not turned. With n 8, s
      // 2, i 5 and a member rotation of 10 it becomes -3 * 45 + 10 = -125.
      if (isNew || int(members.size()) != n) {
        target->FMandalaSectionID = i;
        target->FMandalaRotation = float(s - i) * 360.0f / float(n) + member.FMandalaRotation;
      } else if (target->FMandalaRotation != member.FMandalaRotation) {
        const TPointF own = target->GetCenter();
        const double radians = double(member.FMandalaRotation - target->FMandalaRotation) * M_PI / 180.0;
        const TMatrix turnAbout =
            TMatrix::translation(-own.x, -own.y) * TMatrix::rotation(radians) * TMatrix::translation(own.x, own.y);
        target->TransformData(turnAbout);
        target->FMandalaRotation = member.FMandalaRotation;
      }
      // The bounds are dropped so that the centre is measured on the outline as it now lies; the
      // move then brings exactly that centre to its place in section i.
      target->resetBoundary();
      const TPointF own = target->GetCenter();
      target->TranslateData(centre - own);
      target->GetCenter();
      break;
    }
    default:
      // Other kinds take over only the pen, opacity and layer; their geometry and mandala centre
      // stay as they are.
      keepsGeometry = true;
      break;
    }
    if (!keepsGeometry) target->FMandalaCenter = member.FMandalaCenter;
    sections.push_back(target);
  }
  // The member itself is in the list too, since its crossings with the redrawn copies have
  // changed.
  if (withIntersections && !ctx.state.mandala.FSkipMandalaIntersections)
    for (TSK_Path* shape : sections) ctx.UpdateIntersectionsOf(shape);
}

std::vector<TSK_Path*> AddMandalaLine(const EditContext& ctx, TPointF a, TPointF b, const ShapePen& pen, bool noSelect,
                                      bool takeSnapshot)
{
  const Mapping map = mapPoint(ctx.state.mandala, a);
  const TPointF a0 = map.toFirst(a);
  const TPointF b0 = map.toFirst(b);
  return addMandala(ctx, map, a, noSelect, takeSnapshot, false, [&](int i, bool select) {
    return addSectionLine(ctx, map.toSection(i, a0), map.toSection(i, b0), pen, select);
  });
}

std::vector<TSK_Path*> AddDrawnMandalaLine(const EditContext& ctx, TPointF a, TPointF b,
                                           const DrawingToolOptions& options)
{
  // The line the tool would draw outside mandala mode, from the edges at the drawn start (as
  // its preview shows), turned into every section. Asked per section instead, the relative
  // angle would turn from the lines just drawn in the sections before when they share the start.
  std::vector<TEdgeDraggingInfo> atStart;
  // Stays empty when the options do not use the relative angle, which saves the search for edges.
  if (LineToolUsesRelativeAngle(options)) atStart = ctx.GetEdgeDragInfos(a);
  const TPointF end = GetLineToolVector(a, b, options, atStart).end;
  return AddMandalaLine(ctx, a, end, ctx.services.currentPen(), false, true);
}

// Each side of the rectangle becomes a mandala of its own with its own ID, so n sections give 4 *
// n lines, returned side by side in corner order.
std::vector<TSK_Path*> AddMandalaLines(const EditContext& ctx, TPointF a, TPointF b, const ShapePen& pen, bool noSelect,
                                       bool takeSnapshot)
{
  const Mapping map = mapPoint(ctx.state.mandala, a);
  const TPointF a0 = map.toFirst(a);
  const TPointF b0 = map.toFirst(b);
  // The sides run parallel to the axes in section 0, not where the points were drawn: a0 (0, 0)
  // and b0 (4, 2) give (0, 0), (4, 0), (4, 2), (0, 2).
  const TPointF corners[4] = {a0, {b0.x, a0.y}, b0, {a0.x, b0.y}};
  std::vector<TSK_Path*> out;
  for (int k = 0; k < 4; ++k) {
    const TPointF from = corners[k];
    const TPointF to = corners[(k + 1) % 4];
    const std::vector<TSK_Path*> side =
        addMandala(ctx, map, map.toSection(map.section, from), noSelect, false, false, [&](int i, bool select) {
          return addSectionLine(ctx, map.toSection(i, from), map.toSection(i, to), pen, select);
        });
    out.insert(out.end(), side.begin(), side.end());
  }
  if (takeSnapshot) TakeUndoSnapshot(ctx);
  return out;
}

std::vector<TSK_Path*> AddMandalaPath(const EditContext& ctx, const TSK_Path& pattern, bool takeSnapshot, bool noSelect)
{
  auto measured = pattern.createCopy(); // its caches start empty
  const TPointF centre = measured->GetCenter();
  const Mapping map = mapPoint(ctx.state.mandala, centre);
  const TPointF c0 = map.toFirst(centre);
  return addMandala(ctx, map, centre, noSelect, takeSnapshot, false, [&](int i, bool) {
    auto copy = copyWithNewId(ctx, pattern);
    // Turning about the shape's own centre and then moving that centre equals one turn about the
    // mandala's centre. With n 6, section 1 and i 4 the angle is 3 * 60 = 180 degrees.
    const double radians = double(i - map.section) * 2.0 * M_PI / double(map.n);
    const TMatrix turnAbout = TMatrix::translation(-centre.x, -centre.y) * TMatrix::rotation(radians) *
                              TMatrix::translation(centre.x, centre.y);
    copy->TransformData(turnAbout);
    const TPointF target = map.toSection(i, c0);
    copy->TranslateData(target - centre);
    copy->GetCenter();
    return ctx.addToDocument(std::move(copy));
  });
}

std::vector<TSK_Path*> AddMandalaArc(const EditContext& ctx, const TSK_Path& pattern, bool takeSnapshot, bool noSelect)
{
  const Mapping map = mapPoint(ctx.state.mandala, pattern.FStartPt);
  const TPointF st0 = map.toFirst(pattern.FStartPt);
  const TPointF ep0 = map.toFirst(pattern.FEndPt);
  const TPointF c0 = map.toFirst(pattern.FCenter);
  return addMandala(ctx, map, pattern.FStartPt, noSelect, takeSnapshot, true, [&](int i, bool) {
    auto arc = copyWithNewId(ctx, pattern);
    arc->drawArcPath(map.toSection(i, c0), {pattern.FWidth, pattern.FHeight}, map.toSection(i, st0),
                     map.toSection(i, ep0), pattern.FSweepAngle);
    return ctx.addToDocument(std::move(arc));
  });
}

std::vector<TSK_Path*> AddMandalaEllipse(const EditContext& ctx, const TSK_Path& pattern, bool takeSnapshot,
                                         bool noSelect)
{
  const MandalaState& m = ctx.state.mandala;
  const TPointF centre = m.FLastMandalaCenter;
  // The pattern counts as centred within 0.1, and its width alone gives the radius.
  if (PointDistance(pattern.FCenter, centre) <= 0.1f) {
    // A circle on the centre would only be repeated onto itself: it becomes one arc per section.
    const int n = std::clamp(m.FNumSections, 2, 36);
    const float r = pattern.FWidth / 2.0f;
    // The ends lie on the two borders of section 0, so the repeated arcs meet end to end and
    // complete the circle. With n 8 each one sweeps 45 degrees.
    const float a0 = MandalaSectionAngle(n, 0, m.FRotation);
    const float a1 = MandalaSectionAngle(n, 1, m.FRotation);
    const TPointF st = centre + RotateDirection({1, 0}, a0) * r;
    const TPointF ep = centre + RotateDirection({1, 0}, a1) * r;
    auto arc = copyWithNewId(ctx, pattern);
    arc->drawArcPath(centre, {r, r}, st, ep, 360.0f / float(n));
    // This arc is only a pattern: AddMandalaArc puts copies of it into the document, and it is
    // freed on return.
    return AddMandalaArc(ctx, *arc, takeSnapshot, noSelect);
  }
  const Mapping map = mapPoint(m, pattern.FCenter);
  const TPointF c0 = map.toFirst(pattern.FCenter);
  return addMandala(ctx, map, pattern.FCenter, noSelect, takeSnapshot, true, [&](int i, bool) {
    auto ellipse = copyWithNewId(ctx, pattern);
    ellipse->drawEllipsePath(map.toSection(i, c0), pattern.FWidth, pattern.FHeight);
    return ctx.addToDocument(std::move(ellipse));
  });
}

std::vector<TSK_Path*> AddMandalaBezier(const EditContext& ctx, TPointF st, TPointF cp1, TPointF cp2, TPointF ep,
                                        const ShapePen& pen, bool noSelect, bool takeSnapshot)
{
  const Mapping map = mapPoint(ctx.state.mandala, st);
  const TPointF p[4] = {map.toFirst(st), map.toFirst(cp1), map.toFirst(cp2), map.toFirst(ep)};
  return addMandala(ctx, map, st, noSelect, takeSnapshot, true, [&](int i, bool) {
    auto curve =
        std::make_unique<TSK_Path>(pen.paletteIndex, pen.color, pen.thickness, pen.dash, ctx.document().getNextID());
    curve->drawBezierPath(map.toSection(i, p[0]), map.toSection(i, p[1]), map.toSection(i, p[2]),
                          map.toSection(i, p[3]));
    return ctx.addToDocument(std::move(curve));
  });
}

std::pair<TPointF, TPointF> GetMandalaSectionDirections(const EditContext& ctx, int n, int i)
{
  const float r = ctx.state.mandala.FRotation;
  // The last section ends where the first begins: with n 6 and i 5 the second direction is that of
  // section 0.
  const int next = i + 1 >= n ? 0 : i + 1;
  return {RotateDirection({1, 0}, MandalaSectionAngle(n, i, r)),
          RotateDirection({1, 0}, MandalaSectionAngle(n, next, r))};
}

bool MirrorMandalaItem(const EditContext& ctx, const TSK_Path& member)
{
  const int n = member.FNumMandalaSections;
  if (n < 1) return false;
  const auto [b0, b1] = GetMandalaSectionDirections(ctx, n, member.FMandalaSectionID);
  // The mirror line runs from the mandala's centre through the middle of the section, so the image
  // stays between the same borders: between 0 and 60 degrees, a point at 10 goes to 50.
  const TPointF bisector = UnitVector({0, 0}, (b0 + b1) / 2.0f);
  const TPointF c = member.FMandalaCenter;
  const auto mirror = [&](TPointF p) { return MirrorPointAcross(p, c, bisector); };
  const ShapePen pen{member.FPalletIndex, member.FColor, member.FThickness, member.FDash};
  switch (member.Kind()) {
  case TShapeKind::Line:
    // The Add functions take section count, centre and rotation from the mandala state, not from
    // the member. Their snapshots are off because MirrorSelectedMandalas takes one for all.
    AddMandalaLine(ctx, mirror(member.FStartPt), mirror(member.FEndPt), pen, false, false);
    return true;
  case TShapeKind::Bezier:
    AddMandalaBezier(ctx, mirror(member.FStartPt), mirror(member.FBezierCp1), mirror(member.FBezierCp2),
                     mirror(member.FEndPt), pen, false, false);
    return true;
  case TShapeKind::Ellipse: {
    auto copy = member.createCopy();
    copy->drawEllipsePath(mirror(member.FCenter), member.FWidth, member.FHeight);
    copy->SetSelected(false);
    AddMandalaEllipse(ctx, *copy, false, false);
    return true;
  }
  case TShapeKind::Arc: {
    auto copy = member.createCopy();
    // A reflection reverses the direction of travel, so a sweep of 90 becomes -90 while the
    // mirrored start and end keep their roles.
    copy->drawArcPath(mirror(member.FCenter), {member.FWidth, member.FHeight}, mirror(member.FStartPt),
                      mirror(member.FEndPt), -member.FSweepAngle);
    AddMandalaArc(ctx, *copy, false, false);
    return true;
  }
  default:
    return false;
  }
}

bool MirrorSelectedMandalas(const EditContext& ctx)
{
  bool any = false;
  // The call stands before "|| any" on purpose: the other way round, the first success would skip
  // the remaining shapes.
  for (TSK_Path* s : ctx.GetSelectedShapes(false, true))
    if (s->FMandalaID > 0) any = MirrorMandalaItem(ctx, *s) || any;
  if (any) TakeUndoSnapshot(ctx);
  return any;
}

void DetachFromMandala(const EditContext& ctx, TSK_Path& member, TSK_Path* partner)
{
  const int32_t old = member.FMandalaID;
  if (old <= 0) return;
  // The partner takes over the member's section data but gets a separate ID, so the two become
  // independent mandalas. No undo snapshot is taken here.
  if (partner) {
    partner->FMandalaSectionID = member.FMandalaSectionID;
    partner->FNumMandalaSections = member.FNumMandalaSections;
    partner->FMandalaCenter = member.FMandalaCenter;
    partner->FMandalaID = ctx.document().getNextID();
  }
  // Both shapes must have left the old ID before its shapes are removed, or they would go with
  // them.
  member.FMandalaID = ctx.document().getNextID();
  RemoveMandalaShapes(ctx, old);
  for (TSK_Path* s : {&member, partner}) {
    if (!s) continue;
    // UpdateMandalaCopies clears old intersections only for the other sections, so the shape's own
    // must be removed first.
    ctx.RemoveIntersectionsOf(s);
    UpdateMandalaCopies(ctx, *s, true);
  }
}

} // namespace skivora

#include "tools/LineSymmetry.h"

#include "document/EditState.h"
#include "document/EditorState.h"
#include "document/UndoHistory.h"
#include "geometry/GeometryHelpers.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeEndEdits.h"
#include "geometry/ShapeList.h"
#include "geometry/TextPath.h"
#include "platform/PathData.h"
#include "tools/EditContext.h"
#include "tools/MandalaCopies.h"

#include <cmath>
#include <map>

namespace skivora {

namespace {

// A turn of the mirror image: 2φ − r, brought into 0..360.
float mirroredRotation(float rotation, float axisDegrees)
{
  float r = std::fmod(2.0f * axisDegrees - rotation, 360.0f);
  if (r < 0.0f) r += 360.0f;
  return r;
}

// The reflection across the line through a along the unit direction u, as a matrix.
TMatrix reflection(TPointF a, TPointF u)
{
  TMatrix m;
  m.m11 = double(u.x) * u.x - double(u.y) * u.y;
  m.m12 = 2.0 * u.x * u.y;
  m.m21 = 2.0 * u.x * u.y;
  m.m22 = double(u.y) * u.y - double(u.x) * u.x;
  return TMatrix::translation(-a.x, -a.y) * m * TMatrix::translation(a.x, a.y);
}

} // namespace

TPointF MirrorPointAcross(TPointF p, TPointF a, TPointF u)
{
  const double t = (double(p.x) - a.x) * u.x + (double(p.y) - a.y) * u.y;
  const TPointF foot{float(a.x + t * u.x), float(a.y + t * u.y)};
  return foot * 2.0f - p;
}

bool DuplicateShapesMirrored(const EditContext& ctx, const std::vector<TSK_Path*>& shapes, TSK_Path& axis)
{
  ctx.RemoveIntersectionsOf(&axis);
  SnapLineToAxis(axis, LineAxis::Automatic, -1.0f, true);
  ctx.UpdateIntersectionsOf(&axis);
  TPointF u = UnitVector(axis.FStartPt, axis.FEndPt);
  if (std::fabs(u.x) < 0.00001f && std::fabs(u.y) > 0.99999f) u = {0, 1};
  const TPointF a = axis.FStartPt;
  const float axisDegrees = LineAngleDeg(axis);
  const auto mirror = [&](TPointF p) { return MirrorPointAcross(p, a, u); };

  std::map<int32_t, TSK_Path*> copyOf;
  std::vector<TSK_Path*> holes;
  // The copies' intersections are found in one pass, before a mandala's copies are made again.
  std::vector<TSK_Path*> pending;
  const auto renewPending = [&] {
    ctx.UpdateIntersectionsOf(pending);
    pending.clear();
  };
  bool any = false;
  for (TSK_Path* s : shapes) {
    s->SetSelected(false);
    s->SetSymmetryTarget(false);
    if (s == &axis) continue;
    const TPointF st = mirror(s->FStartPt);
    const TPointF ep = mirror(s->FEndPt);
    const TPointF centre = mirror(s->FCenter);
    auto copy = s->createCopy();
    copy->updateId(ctx.document().getNextID());
    switch (s->Kind()) {
    case TShapeKind::Line:
      copy->drawLinePath(st, ep);
      break;
    case TShapeKind::Bezier:
      copy->drawBezierPath(st, mirror(s->FBezierCp1), mirror(s->FBezierCp2), ep);
      break;
    case TShapeKind::Ellipse:
      copy->drawEllipsePath(centre, s->FWidth, s->FHeight);
      break;
    case TShapeKind::Arc:
      copy->drawArcPath(centre, {s->FWidth, s->FHeight}, st, ep, -s->FSweepAngle);
      break;
    case TShapeKind::Dot:
      copy->drawDotPath(centre, s->FWidth / 2.0f);
      break;
    case TShapeKind::StitchHole:
      copy->createStichPath(centre, s->FStitchInversed, s->sharedPrickingIron(),
                            mirroredRotation(s->FRotation, axisDegrees), 0);
      holes.push_back(copy.get());
      break;
    case TShapeKind::Text: {
      // Glyphs cannot be mirrored: the copy is the same text turned, laid out afresh from the
      // mirrored start (only moved when there is no font engine, as in a test without a window).
      const float rotation = mirroredRotation(s->FRotation, axisDegrees);
      if (const ITextOutlineProvider* fonts = ctx.services.textOutlines()) {
        drawTextPath(*copy, *fonts, s->FText, st, s->FFontSize, rotation, s->FFontFamily, s->FTextRadius,
                     s->FTextStretch);
      } else {
        copy->TranslateData(st - s->FStartPt);
        copy->SetRotation(rotation);
      }
      copy->SetStartPt(st);
      break;
    }
    default:
      // A template's outline is mirrored as flipping mirrors it, not left on top of its source.
      copy->TransformData(reflection(a, u));
      copy->SetStartPt(st);
      copy->SetEndPt(ep);
      copy->SetCenter(centre);
      break;
    }
    copy->SetSelected(true);
    copyOf[s->ID()] = copy.get();
    TSK_Path* added = ctx.addToDocument(std::move(copy));
    pending.push_back(added);
    if (added->FMandalaID > 0) {
      added->FMandalaID = ctx.document().getNextID();
      renewPending();
      UpdateMandalaCopies(ctx, *added, true);
    }
    any = true;
  }
  renewPending();
  const auto mapped = [&](int32_t id) {
    const auto it = copyOf.find(id);
    return it == copyOf.end() ? -1 : it->second->ID();
  };
  for (TSK_Path* hole : holes) {
    hole->FPrevStitchID = hole->FPrevStitchID < 0 ? -1 : mapped(hole->FPrevStitchID);
    hole->FNextStitchID = hole->FNextStitchID < 0 ? -1 : mapped(hole->FNextStitchID);
  }
  return any;
}

void MarkSymmetryTargets(const EditContext& ctx)
{
  // Marks kept without an undo step: the shapes tell their listeners (SetSymmetryTarget).
  for (TSK_Path* s : ctx.GetSelectedShapes(false, false)) {
    s->SetSymmetryTarget(true);
    s->SetSelected(false);
  }
  ctx.state.editing.FInLineSymmetryMode = true;
  ctx.services.RefreshCanvas();
}

bool MirrorSymmetryTargets(const EditContext& ctx, TSK_Path& axis)
{
  std::vector<TSK_Path*> marked;
  for (TSK_Path* s : ctx.document()) {
    if (!s->SetSymmetryTarget(false)) continue;
    marked.push_back(s);
  }
  // Nothing marked: the mode ends without touching the axis and without an empty undo step.
  const bool any = !marked.empty() && DuplicateShapesMirrored(ctx, marked, axis);
  ctx.state.editing.FInLineSymmetryMode = false;
  ctx.services.RefreshCanvas();
  if (any) TakeUndoSnapshot(ctx);
  return any;
}

} // namespace skivora

/*
 * Computes a new position for the handle across a joint from the grabbed one, and builds the JSON
 * request that smooths the selected curves as a chain. EditOpponentHandle works from the grabbed
 * handle and its joint, writes the result into the joined shape, then repaints and takes the undo
 * snapshot last. SmoothSelectedBeziers turns the selection into a request and passes it to the
 * first or second order smoother.
 */
#include "tools/BezierNodeCommands.h"

#include "canvas/EditingQueries.h"
#include "document/DocumentState.h"
#include "document/EditorState.h"
#include "document/InputState.h"
#include "document/UndoHistory.h"
#include "geometry/GeometryHelpers.h"
#include "geometry/SKPath.h"
#include "tools/ChainSmoothing.h"
#include "tools/EditContext.h"
#include "tools/MandalaCopies.h"

namespace skivora {

namespace {

TPointF handleOf(const TBezierEditingInfo& info)
{
  return info.IsCP1 ? info.p->FBezierCp1 : info.p->FBezierCp2;
}
TPointF jointOf(const TBezierEditingInfo& info)
{
  return info.IsCP1 ? info.p->FStartPt : info.p->FEndPt;
}

} // namespace

bool EditOpponentHandle(const EditContext& ctx, TBezierEditingInfo& grabbed, OpponentHandleEdit edit)
{
  if (!grabbed.IsBezierEditing || !grabbed.p) return false;
  const TBezierEditingInfo opponent =
      FindOpponentHandle(ctx.document(), grabbed, edit == OpponentHandleEdit::Symmetric);
  if (!opponent.p) return false;
  const TPointF h = handleOf(grabbed);
  const TPointF j = jointOf(grabbed);
  // The direction runs from the handle to the joint, so adding it to the joint lands on the far
  // side. A handle at (0, 0) with its joint at (3, 4) gives u = (0.6, 0.8) and e = 5, and
  // Symmetric then puts the opposite handle at (6, 8).
  const TPointF u = UnitVector(h, j);
  const float e = PointDistance(h, j);
  const ShapeEditContext shapeEdit{
      ctx.document(),
      ctx.state.document.FIntersections,
      &grabbed,
      ctx.state.input.FIsShapeDragging,
      [&](TSK_Path& member, bool withIntersections) { UpdateMandalaCopies(ctx, member, withIntersections); },
      &ctx.state.document.shapeBoxes};
  if (isKind(*opponent.p, TShapeKind::Line)) {
    TSK_Path& line = *opponent.p;
    // Intersections are dropped before the line moves and rebuilt after it, so none stays from the
    // old geometry.
    ctx.RemoveIntersectionsOf(&line);
    line.drawLinePath(j, j + u * e);
    grabbed.IsBezierEditing = false;
    ctx.UpdateIntersectionsOf(&line);
  } else if (isKind(*opponent.p, TShapeKind::Bezier)) {
    const TPointF o = jointOf(opponent);
    const TPointF g = handleOf(opponent);
    TPointF to;
    switch (edit) {
    case OpponentHandleEdit::Flat:
      to = o + u * PointDistance(g, o);
      break;
    case OpponentHandleEdit::SameLength:
      to = o + UnitVector(o, g) * e;
      break;
    case OpponentHandleEdit::Symmetric:
      to = o + u * e;
      break;
    }
    SetBezierControlPoint(shapeEdit, opponent, to);
  } else {
    return false;
  }
  ctx.services.RefreshCanvas();
  TakeUndoSnapshot(ctx);
  return true;
}

std::string SmoothingRequestOf(const std::vector<TSK_Path*>& shapes)
{
  std::vector<int32_t> ids;
  for (const TSK_Path* s : shapes)
    if (isKind(*s, TShapeKind::Bezier)) ids.push_back(s->ID());
  // An empty request tells SmoothSelectedBeziers to stop before calling a smoother.
  if (ids.empty()) return {};
  if (ids.size() == 1) return "{\"shapeId\":" + std::to_string(ids[0]) + "}";
  std::string list;
  for (const int32_t id : ids) list += (list.empty() ? "" : ", ") + std::to_string(id);
  return "{\"shapeIds\":[" + list + "]}";
}

std::string SmoothSelectedBeziers(const EditContext& ctx, bool secondOrder)
{
  const std::string request = SmoothingRequestOf(ctx.GetSelectedShapes(true, true));
  if (request.empty()) return {};
  return secondOrder ? SmoothChainG2(ctx, request) : SmoothChainG1(ctx, request);
}

} // namespace skivora

/*
 * Converts shapes to path text and path data back to shapes. For joining, pieces are sorted into
 * buckets by group, ordered into chains by their touching ends and written as one text, from which
 * a single path shape is made. Ordering turns pieces round in place, so the caller's shapes can
 * change even when they are kept. The list of pieces is also an output: it comes back holding what
 * was written, and the conversion command removes just those from the document. SplitPathData goes
 * the other way, making one line or curve per segment.
 */
#include "tools/PathConversion.h"

#include "document/EditorState.h"
#include "document/MandalaState.h"
#include "document/SettingsState.h"
#include "document/UndoHistory.h"
#include "geometry/GeometryHelpers.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "platform/NumberText.h"
#include "tools/MandalaCopies.h"
#include "tools/ShapeCutting.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <set>
#include <unordered_set>

namespace skivora {
namespace {

// Pieces whose ends lie closer than this join into one chain (mm).
constexpr float kJoinDistance = 0.2f;
// A chain whose end comes back closer than this to its start is closed with "z" (mm).
constexpr float kCloseDistance = 0.2f;

std::string coordinate(TPointF p)
{
  std::string text = formatFixed(double(p.x), 4);
  text.push_back(',');
  text.append(formatFixed(double(p.y), 4));
  return text;
}

// A command letter and its points, each point followed by one blank.
std::string command(char letter, std::initializer_list<TPointF> points)
{
  std::string text(1, letter);
  for (const TPointF& p : points) {
    text.append(coordinate(p));
    text.push_back(' ');
  }
  return text;
}

// Like the other command texts it ends in a blank, so ShapeToPathData can append the next command
// directly.
std::string moveText(TPointF p)
{
  return command('M', {p});
}

std::string lineText(TPointF p)
{
  return command('L', {p});
}

std::string curveText(TPointF c1, TPointF c2, TPointF end)
{
  return command('C', {c1, c2, end});
}

// The curve's start is not written: it is the current point, set by a move or by the end of the
// piece before.
std::string curveText(const TSK_Path& bezier)
{
  return curveText(bezier.FBezierCp1, bezier.FBezierCp2, bezier.FEndPt);
}

// An ARC as BEZIER pieces of at most 90°, in walking order.
std::vector<std::unique_ptr<TSK_Path>> arcAsBezierPieces(const TSK_Path& arc)
{
  // Splitting changes the arc it is called on, so it works on a copy. The part left in the copy is
  // the last in walking order and is therefore appended after the split-off pieces.
  std::unique_ptr<TSK_Path> copy = arc.createCopy();
  std::vector<std::unique_ptr<TSK_Path>> pieces = copy->splitArc();
  pieces.push_back(std::move(copy));
  for (auto& piece : pieces) piece->convertArcToBezier();
  return pieces;
}

// A circle as four quarter BEZIERs from its leftmost point.
std::vector<std::unique_ptr<TSK_Path>> circleAsBezierQuarters(const TSK_Path& circle)
{
  const float r = circle.FWidth / 2.0f;
  const float r2 = circle.FHeight / 2.0f;
  const TPointF c = circle.FCenter;
  std::vector<std::unique_ptr<TSK_Path>> quarters;
  TPointF start = c - TPointF(r, 0.0f);
  for (int i = 0; i < 4; ++i) {
    auto arc = std::make_unique<TSK_Path>(circle.FPalletIndex, circle.FColor, circle.FThickness, circle.FDash, -1);
    // A quarter turn of the start stays on the outline only when both radii are equal, so this
    // needs a shape that IsCircle accepts. Four turns of 90° lead back to the leftmost point.
    const TPointF end = RotatePointAround(start, c, 90.0f);
    arc->drawArcPath(c, {r, r2}, start, end, 90.0f);
    arc->convertArcToBezier();
    quarters.push_back(std::move(arc));
    start = end;
  }
  return quarters;
}

// Does nothing when the item is not in the list.
template <typename T> void eraseFirst(std::vector<T*>& list, const T* item)
{
  const auto it = std::find(list.begin(), list.end(), item);
  if (it != list.end()) list.erase(it);
}

// Walks back from the seed over pieces of the same stroke that end where the chain starts;
// returns the head of the chain.
TSK_Path* extendChain(TSK_Path* seed, const std::vector<TSK_Path*>& bucket)
{
  if (!IsLineArcOrBezier(*seed)) return seed;
  std::vector<TSK_Path*> chain{seed};
  TSK_Path* piece = seed;
  // Each round adds one new piece to the chain, so the walk ends even on a closed outline. For a
  // square A, B, C, D of one stroke with seed A, it goes back over D and C to B, finds nothing new
  // and returns B; the forward walk then writes B, C, D, A.
  for (;;) {
    TSK_Path* found = nullptr;
    for (TSK_Path* candidate : bucket) {
      if (!IsLineArcOrBezier(*candidate)) continue;
      // Without this test two joined pieces could find each other again and again, and the loop
      // would not end.
      if (std::find(chain.begin(), chain.end(), candidate) != chain.end()) continue;
      if (!IsSameStroke(*candidate, *piece)) continue;
      if (PointDistance(candidate->FStartPt, piece->FStartPt) < kJoinDistance ||
          PointDistance(candidate->FEndPt, piece->FStartPt) < kJoinDistance) {
        found = candidate;
        break;
      }
    }
    if (!found) return piece;
    // The found piece has to end where the current one starts. If the current one starts at (10,0)
    // and the found one runs from (10,0) to (20,0), its end is 10 away and its start 0, so it is
    // reversed and then ends at (10,0).
    if (PointDistance(found->FEndPt, piece->FStartPt) > PointDistance(found->FStartPt, piece->FStartPt))
      found->reversePath();
    chain.push_back(found);
    piece = found;
  }
}

// The piece that continues from the current piece's end, turned to start there.
TSK_Path* findNext(TSK_Path* current, const std::vector<TSK_Path*>& bucket)
{
  if (!IsLineArcOrBezier(*current)) return nullptr;
  const TPointF end = current->FEndPt;
  // The first candidate in bucket order within the join distance wins, even if a later one lies
  // nearer. Pieces already written cannot turn up, because the caller erases each from the bucket
  // before the next search.
  for (TSK_Path* candidate : bucket) {
    if (candidate == current || !IsLineArcOrBezier(*candidate)) continue;
    const float toStart = PointDistance(candidate->FStartPt, end);
    const float toEnd = PointDistance(candidate->FEndPt, end);
    if (toStart < kJoinDistance || toEnd < kJoinDistance) {
      if (toStart > toEnd) candidate->reversePath();
      return candidate;
    }
  }
  return nullptr;
}

// An empty list gives an empty text, which JoinShapesToPath takes as nothing to build.
std::string joinEntries(const std::vector<std::string>& entries)
{
  std::string text;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (i) text += ' ';
    text += entries[i];
  }
  return text;
}

std::unique_ptr<TSK_Path> makePathShape(const EditContext& ctx, const std::string& text, bool moveToOrigin)
{
  std::unique_ptr<TSK_Path> shape = ctx.newShape();
  shape->Data().setData(text);
  shape->FShapeType = TShapeKind::Other;
  shape->cleanPathData();
  shape->getBoundary(true);
  if (moveToOrigin) {
    const TRectF box = shape->getBoundary(false);
    // A box whose top left corner is at (10,20) is moved by (-10,-20), which puts that corner at
    // the origin.
    MoveTemplateBy(*shape, -box.topLeft());
  }
  return shape;
}

} // namespace

// The call inside goes to the geometry function of the same name, which also takes a pen. This one
// supplies the current pen and gives each segment a fresh document id, but does not add the
// segments to the document.
std::vector<std::unique_ptr<TSK_Path>> ArcToBezierSegments(const EditContext& ctx, TPointF C, TPointF A, TPointF B,
                                                           float startAngle, float sweep)
{
  auto segments = skivora::ArcToBezierSegments(C, A, B, startAngle, sweep, ctx.services.currentPen());
  for (auto& segment : segments) segment->updateId(ctx.document().getNextID());
  return segments;
}

// With omitMove the text continues from the current point, so the shape must start where the text
// before it ended. Kinds without a branch of their own, among them ellipses that are not circles,
// return their stored data whatever the two flags say.
std::string ShapeToPathData(const TSK_Path& shape, bool omitMove, bool closeCircle)
{
  std::string text;
  if (isKind(shape, TShapeKind::Bezier)) {
    if (!omitMove) text += moveText(shape.FStartPt);
    text += curveText(shape);
  } else if (isKind(shape, TShapeKind::Arc)) {
    const auto pieces = arcAsBezierPieces(shape);
    // There is at least one piece, the copy itself, so front() is valid even for an arc that needs
    // no split.
    if (!omitMove) text += moveText(pieces.front()->FStartPt);
    for (const auto& piece : pieces) text += curveText(*piece);
  } else if (IsCircle(shape)) {
    const auto quarters = circleAsBezierQuarters(shape);
    if (!omitMove) text += moveText(quarters.front()->FStartPt);
    for (const auto& quarter : quarters) text += curveText(*quarter);
    if (closeCircle) text += "z ";
  } else if (isKind(shape, TShapeKind::Line)) {
    if (!omitMove) text += moveText(shape.FStartPt);
    text += lineText(shape.FEndPt);
  } else {
    text = shape.Data().Data();
  }
  return text;
}

// The comparison is exact, with no tolerance: thicknesses that differ only by rounding count as
// different strokes.
bool IsSameStroke(const TSK_Path& a, const TSK_Path& b)
{
  return a.FColor == b.FColor && a.FThickness == b.FThickness && a.FDash == b.FDash;
}

// On return, pieces holds the shapes that went into the text, in the order written; skipped ones
// are missing from it. Pieces of different groups are never joined, since chains are searched for
// within one bucket.
std::string JoinShapesToPathText(const TShapeList& document, std::vector<TSK_Path*>& pieces, bool addClose)
{
  // The copy is what the buckets are filled from, as the caller's list is cleared below and
  // refilled piece by piece.
  std::vector<TSK_Path*> work = pieces;
  std::vector<std::vector<TSK_Path*>> buckets;
  std::set<const TSK_Path*> placed;
  for (int32_t groupId : GetGroupIDs(document)) {
    std::vector<TSK_Path*> bucket;
    for (TSK_Path* piece : work)
      if (piece->FGroupID == groupId) {
        bucket.push_back(piece);
        placed.insert(piece);
      }
    buckets.push_back(std::move(bucket));
  }
  // Pieces whose group id is not among the document's groups share this last bucket, so none is
  // lost.
  std::vector<TSK_Path*> rest;
  for (TSK_Path* piece : work)
    if (!placed.count(piece)) rest.push_back(piece);
  buckets.push_back(std::move(rest));
  pieces.clear();

  std::vector<std::string> entries;
  for (auto& bucket : buckets) {
    std::string chain;
    // Both are null between chains. A null previous means the current piece opens a chain and
    // needs its move command; a set next is the piece the following round must take.
    TSK_Path* previous = nullptr;
    TSK_Path* next = nullptr;
    TPointF chainStart;
    while (!bucket.empty()) {
      TSK_Path* current = nullptr;
      if (next) {
        current = next;
      } else {
        TSK_Path* seed = bucket.front();
        if (isKind(*seed, TShapeKind::Other) || seed->FIsDimensionLine) {
          // A skipped seed has to leave the bucket, or front() would return it for ever.
          bucket.erase(bucket.begin());
          continue;
        }
        current = extendChain(seed, bucket);
        // Read only after extendChain, which may have reversed the head; the closing test below
        // compares against this point.
        chainStart = current->FStartPt;
      }
      next = findNext(current, bucket);
      const bool joinable = IsLineArcOrBezier(*current) || isKind(*current, TShapeKind::Ellipse);
      // For lines A, B, C joined end to end, A has a next and opens the chain with a move, B is
      // appended without one, and C has a previous but no next, so it finishes the entry. A piece
      // with neither neighbour becomes an entry by itself.
      if ((!previous && !next) || !joinable) {
        entries.push_back(ShapeToPathData(*current, false, addClose));
      } else {
        chain += ShapeToPathData(*current, previous != nullptr, addClose);
        if (next) {
          previous = current;
        } else {
          if (PointDistance(chainStart, current->FEndPt) < kCloseDistance && addClose) chain += "z";
          entries.push_back(chain);
          previous = nullptr;
          chain.clear();
        }
      }
      // Erased only now, because the search for the next piece and the writing both come first;
      // this also makes the loop end.
      eraseFirst(bucket, current);
      pieces.push_back(current);
    }
  }
  return joinEntries(entries);
}

// Null when no piece could be written. The pieces may have been reversed, and the list is
// reordered as described for JoinShapesToPathText.
std::unique_ptr<TSK_Path> JoinShapesToPath(const EditContext& ctx, std::vector<TSK_Path*>& pieces, bool moveToOrigin,
                                           bool addClose)
{
  const std::string text = JoinShapesToPathText(ctx.document(), pieces, addClose);
  if (text.empty()) return nullptr;
  return makePathShape(ctx, text, moveToOrigin);
}

// Unlike JoinShapesToPath it does no chaining: each curve gets its own move command, the order of
// the list is kept and the given shapes stay unchanged. An empty list still gives a shape.
std::unique_ptr<TSK_Path> BuildPathShapeFromList(const EditContext& ctx, const std::vector<TSK_Path*>& shapes,
                                                 bool moveToOrigin)
{
  std::vector<std::string> entries;
  for (const TSK_Path* shape : shapes) {
    if (isKind(*shape, TShapeKind::Bezier)) {
      entries.push_back(moveText(shape->FStartPt) + curveText(*shape));
    } else if (isKind(*shape, TShapeKind::Arc)) {
      for (const auto& piece : arcAsBezierPieces(*shape))
        entries.push_back(moveText(piece->FStartPt) + curveText(*piece));
    } else if (IsCircle(*shape)) {
      for (const auto& quarter : circleAsBezierQuarters(*shape))
        entries.push_back(moveText(quarter->FStartPt) + curveText(*quarter));
    } else {
      entries.push_back(shape->Data().Data());
    }
  }
  std::unique_ptr<TSK_Path> path = ctx.newShape();
  path->Data().setData(joinEntries(entries));
  path->cleanPathData();
  if (moveToOrigin) {
    const TRectF box = path->getBoundary(false);
    MoveTemplateBy(*path, -box.topLeft());
  }
  return path;
}

// The scale is applied to each point before use, and the new shapes are appended to whatever the
// list already holds.
void SplitPathData(const ShapeFactory& make, const TPathData& data, std::vector<std::unique_ptr<TSK_Path>>& list,
                   int32_t groupId, float scale)
{
  TPointF current;
  const int count = data.Count();
  for (int i = 0; i < count; ++i) {
    const TPathPoint& point = data.Points(i);
    const TPointF p = point.Point * scale;
    switch (point.Kind) {
    case TPathPointKind::MoveTo:
      current = p;
      break;
    case TPathPointKind::LineTo: {
      std::unique_ptr<TSK_Path> line = make();
      line->drawLinePath(current, p);
      line->FGroupID = groupId;
      list.push_back(std::move(line));
      current = p;
      break;
    }
    case TPathPointKind::CurveTo: {
      // A cubic is always stored as three curve points; a truncated one ends the walk.
      if (i + 2 >= count) return;
      const TPointF c2 = data.Points(i + 1).Point * scale;
      const TPointF end = data.Points(i + 2).Point * scale;
      std::unique_ptr<TSK_Path> curve = make();
      curve->drawBezierPath(current, p, c2, end);
      curve->FGroupID = groupId;
      list.push_back(std::move(curve));
      current = end;
      // Together with the loop's own step this passes all three curve points: a curve at indices
      // 1, 2 and 3 is read at i = 1, and the walk goes on at 4.
      i += 2;
      break;
    }
    case TPathPointKind::Close:
      break;
    }
  }
}

// C becomes the midpoint between P and the result: P = (1,2) and C = (3,3) give (5,4).
TPointF ReflectPointThrough(TPointF P, TPointF C)
{
  return C * 2.0f - P;
}

void OpenClosedPaths(EditorState& state)
{
  OpenClosedPaths(state.settings);
}

// Affects only parts whose GUID occurs in the name of a system repository file, after at least one
// other character. Dropping the letter z is enough, as it occurs in no number and in no other path
// command. A second run finds nothing left to change.
void OpenClosedPaths(SettingsState& settings)
{
  for (const auto& shape : settings.FPartRepository) {
    const std::string& guid = shape->FGUID;
    if (guid.empty()) continue;
    const bool builtIn = std::any_of(settings.FSystemRepositoryFiles.begin(), settings.FSystemRepositoryFiles.end(),
                                     [&guid](const std::string& name) {
                                       const size_t at = name.find(guid);
                                       return at != std::string::npos && at > 0;
                                     });
    if (!builtIn) continue;
    const std::string text = shape->Data().Data();
    std::string open = text;
    open.erase(std::remove_if(open.begin(), open.end(), [](char c) { return c == 'Z' || c == 'z'; }), open.end());
    if (open != text) shape->Data().setData(open);
  }
}

// The boundary is refreshed after the move so that it matches the shifted data.
void MoveTemplateBy(TSK_Path& shape, TPointF d)
{
  shape.TranslateData(d);
  shape.getBoundary(true);
}

// There are three outcomes: no value when nothing was converted, a null pointer when the path was
// added through the mandala adder, and otherwise the added shape, which the document now owns.
// Callers must test for a value before they look at the pointer.
std::optional<TSK_Path*> ConvertShapesToOnePath(const EditContext& ctx, std::vector<TSK_Path*>& pieces, bool keepPieces)
{
  if (pieces.empty()) return std::nullopt;
  // The path is built before any removal because its text is read from the pieces.
  std::unique_ptr<TSK_Path> path = JoinShapesToPath(ctx, pieces, false, true);
  if (!path) return std::nullopt;

  if (!keepPieces) {
    // A mandala's piece takes all its copies along.
    TShapeList& document = ctx.document();
    // Mandala ids are collected first and their shapes looked up afterwards, so a mandala with
    // several selected copies has each shape listed for removal once.
    std::unordered_set<int32_t> mandalas;
    std::vector<TSK_Path*> doomed;
    for (TSK_Path* piece : pieces) {
      if (piece->FMandalaID != 0)
        mandalas.insert(piece->FMandalaID);
      else
        doomed.push_back(piece);
    }
    for (TSK_Path* shape : document)
      if (shape->FMandalaID != 0 && mandalas.count(shape->FMandalaID)) doomed.push_back(shape);
    document.removeShapes(doomed);
  }

  path->resetBoundary();
  path->getBoundary(true);
  if (ctx.state.mandala.FIsMandalaMode) {
    AddMandalaPath(ctx, *path, false, false);
    return nullptr;
  }
  TSK_Path* added = ctx.addToDocument(std::move(path));
  added->SetSelected(true);
  return added;
}

bool ConvertSelectionToPath(const EditContext& ctx, bool keepPieces)
{
  std::vector<TSK_Path*> pieces = ctx.GetSelectedShapes(false, true);
  if (pieces.empty()) return false;
  UndoStep step(ctx);
  // The pieces were fetched before this, as they come from the selection. Clearing it here, ahead
  // of the conversion, leaves the new path selected.
  ctx.DeselectAll();
  // This tests whether there is a value, so the null pointer of mandala mode still counts as
  // success.
  if (!ConvertShapesToOnePath(ctx, pieces, keepPieces)) return false;
  ctx.services.RefreshCanvas();
  step.changed();
  return true;
}

bool ConvertSelectedArcsToBezier(const EditContext& ctx)
{
  TShapeList& document = ctx.document();
  UndoStep step(ctx);
  bool converted = false;
  for (TSK_Path* shape : ctx.GetSelectedShapes(true, true)) {
    if (!isKind(*shape, TShapeKind::Arc)) continue;
    converted = true;
    // The sweep can be negative, hence the absolute value. An arc of up to 90° becomes one curve
    // in place and needs no new shapes.
    if (std::fabs(shape->FSweepAngle) <= 90.0f) {
      shape->convertArcToBezier();
      continue;
    }
    // The intersections are taken out while the shape is still the whole arc and rebuilt once it
    // has become the curve for its remaining part.
    ctx.RemoveIntersectionsOf(shape);
    std::vector<std::unique_ptr<TSK_Path>> pieces = shape->splitArc();
    shape->convertArcToBezier();
    ctx.UpdateIntersectionsOf(shape);
    for (auto& piece : pieces) {
      piece->updateId(document.getNextID());
      piece->convertArcToBezier();
      // This has to come before the next line, which moves the piece away and leaves the pointer
      // empty.
      ctx.UpdateIntersectionsOf(piece.get());
      ctx.addToDocument(std::move(piece));
    }
  }
  if (!converted) return false;
  ctx.services.RefreshCanvas();
  step.changed();
  return true;
}

} // namespace skivora

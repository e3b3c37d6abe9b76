/*
 * Builds chains of ten shrinking figures out of lines and quarter arcs, each pass deriving the
 * next figure's corners from the current ones. AddDesignGuide joins such a chain into a single
 * shape, while DrawGoldenSpiral applies the golden-ratio step to an existing arc and adds every
 * piece separately. The piece functions only return loose shapes; the other two change the
 * document and record the undo step.
 */
#include "tools/DesignHelpers.h"

#include "canvas/Selection.h"
#include "document/EditorState.h"
#include "document/InputState.h"
#include "document/MandalaState.h"
#include "document/UndoHistory.h"
#include "geometry/GeometryHelpers.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "platform/NumberText.h"
#include "tools/ClipboardCommands.h"
#include "tools/EditContext.h"
#include "tools/MandalaCopies.h"
#include "tools/PathConversion.h"
#include "tools/TransformCommands.h"

#include <cmath>
#include <map>

namespace skivora {

namespace {

constexpr int kPasses = 10;

std::unique_ptr<TSK_Path> penShape(const ShapePen& pen)
{
  return std::make_unique<TSK_Path>(pen.paletteIndex, pen.color, pen.thickness, pen.dash, 0);
}

std::unique_ptr<TSK_Path> line(const ShapePen& pen, TPointF a, TPointF b)
{
  auto s = penShape(pen);
  s->drawLinePath(a, b);
  return s;
}

} // namespace

std::vector<std::unique_ptr<TSK_Path>> GoldenRatioPieces(const ShapePen& pen, float shortSide)
{
  std::vector<std::unique_ptr<TSK_Path>> out;
  float r = shortSide;
  TPointF a{0, 0};
  TPointF c = a + TPointF{r, 0};
  for (int pass = 0; pass < kPasses; ++pass) {
    const TPointF b = RotatePointAround(a, c, 90.0f);
    auto arc = penShape(pen);
    arc->drawArcPath(c, {r, r}, a, b, 90.0f);
    out.push_back(std::move(arc));
    // a + b − c, the square's corner opposite the arc's centre c.
    const TPointF d = c + (a - c) + (b - c);
    out.push_back(line(pen, a, c));
    out.push_back(line(pen, b, c));
    out.push_back(line(pen, d, a));
    out.push_back(line(pen, d, b));
    // r·(√5 − 1)/2: for r = 10, √125 − 5 = 6.18.
    const float next = std::sqrt(r * r + r * r / 4.0f) - r / 2.0f;
    // The new centre lies on the old radius from b to c, so the next arc starts at b in the
    // direction this one ends and the curve has no kink.
    c = b + UnitVector(b, c) * next;
    a = b;
    r = next;
  }
  return out;
}

std::vector<std::unique_ptr<TSK_Path>> WhiteSilverRatioPieces(const ShapePen& pen, float shortSide)
{
  std::vector<std::unique_ptr<TSK_Path>> out;
  float h = shortSide;
  TPointF s{0, 0};
  TPointF u{1, 0};
  TPointF v{0, 1};
  for (int pass = 0; pass < kPasses; ++pass) {
    const float w = std::sqrt(2.0f) * h;
    const TPointF p = u * (w / 2.0f);
    const TPointF q = v * h;
    const TPointF f = p + q;
    out.push_back(line(pen, s, s + f));
    out.push_back(line(pen, s, s + p));
    out.push_back(line(pen, s, s + q));
    out.push_back(line(pen, s + p, s + f));
    out.push_back(line(pen, s + q, s + f));
    // After the quarter turn the next rectangle's long side runs parallel to this one's short
    // side.
    u = RotateDirection(u, -90.0f);
    v = RotateDirection(v, -90.0f);
    s = s + f;
    // The short side becomes the next long side: h = 10 gives 7.07 by 10, then 5 by 7.07, which is
    // half the area.
    h = w / 2.0f;
  }
  return out;
}

TSK_Path* AddDesignGuide(const EditContext& ctx, DesignGuide guide, std::string_view sizeText, TPointF offset)
{
  const double size = parseNumber(sizeText).value_or(0.0);
  // Unreadable text has become 0 and is refused here too; the negated comparison also catches NaN.
  if (!(size > 0.0) || !std::isfinite(size)) return nullptr;
  const ShapePen pen = ctx.services.currentPen();
  ctx.DeselectAll();
  const auto pieces = guide == DesignGuide::GoldenRatio ? GoldenRatioPieces(pen, float(size))
                                                        : WhiteSilverRatioPieces(pen, float(size));
  // Borrowed pointers: pieces keeps ownership and has to outlive the joining call.
  std::vector<TSK_Path*> list;
  for (const auto& p : pieces) list.push_back(p.get());
  std::unique_ptr<TSK_Path> shape = BuildPathShapeFromList(ctx, list, true);
  if (!shape) return nullptr;
  shape->FShapeType = TShapeKind::Other;
  MoveShapeBy(ctx, *shape, offset, false);
  shape->SetSelected(true);
  TSK_Path* added = ctx.addToDocument(std::move(shape));
  ctx.state.input.FIsShapeDragging = false;
  ctx.services.RefreshCanvas();
  TakeUndoSnapshot(ctx);
  return added;
}

bool DrawGoldenSpiral(const EditContext& ctx, TSK_Path* arc)
{
  TShapeList& document = ctx.document();
  if (!arc || document.indexOf(arc) < 0 || !isKind(*arc, TShapeKind::Arc)) return false;
  UndoStep step(ctx);
  // Keeps the arc's geometry and attributes for use after it has left the document; the first
  // piece is copied from it.
  const std::unique_ptr<TSK_Path> given = arc->createCopy();
  const bool inMandala = given->FMandalaID > 0;
  // An arc's FWidth and FHeight are its radii, so their mean is the radius itself, not twice it.
  float r = (given->FWidth + given->FHeight) / 2.0f;
  // Only the sign of the sweep counts: 30° gives quarter turns of 90°, −30° gives −90°.
  const float turn = given->FSweepAngle > 0.0f ? 90.0f : -90.0f;
  TPointF a = given->FStartPt;
  TPointF c = given->FCenter;
  ctx.RemoveIntersectionsOf(arc);
  document.remove(arc);

  // One id taken before the loop, so all ten pieces share it. Mandala pieces start with group 0.
  const int32_t group = ctx.state.mandala.FIsMandalaMode || inMandala ? 0 : document.getNextID();
  // In mandala mode each section's spiral is one group of its own.
  const bool groupSections = ctx.state.mandala.FIsMandalaMode;
  std::map<int, int32_t> sectionGroups;
  if (groupSections)
    for (int i = 0; i < given->FNumMandalaSections; ++i) sectionGroups[i] = document.getNextID();

  const TSK_Path* previous = given.get();
  for (int pass = 0; pass < kPasses; ++pass) {
    const TPointF b = RotatePointAround(a, c, turn);
    auto piece = previous->createCopy();
    // Each piece becomes a mandala of its own, with an id different from the one the old arc's
    // copies carry.
    if (piece->FMandalaID > 0) piece->FMandalaID = document.getNextID();
    piece->FGroupID = group;
    piece->drawArcPath(c, {r, r}, a, b, turn);
    piece->updateId(document.getNextID());
    piece->SetSelected(false);
    TSK_Path* added = ctx.addToDocument(std::move(piece));
    if (added->FMandalaID > 0) {
      // The section copies have to exist before the loop below can give each member its section's
      // group.
      UpdateMandalaCopies(ctx, *added, true);
      if (groupSections)
        for (TSK_Path* member : GetShapesOfMandala(document.items(), added->FMandalaID))
          member->FGroupID = sectionGroups[member->FMandalaSectionID];
    } else {
      ctx.UpdateIntersectionsOf(added);
    }
    previous = added;
    const float next = std::sqrt(r * r + r * r / 4.0f) - r / 2.0f;
    c = b + UnitVector(b, c) * next;
    a = b;
    r = next;
  }
  // given still holds the old mandala id, so this clears the old arc's remaining copies and leaves
  // the new pieces alone.
  if (inMandala) RemoveMandalaShapes(ctx, given->FMandalaID);
  ctx.services.RefreshCanvas();
  step.changed();
  return true;
}

} // namespace skivora

/*
 * Turns shapes, selections and pointer state into label texts, hints and on/off flags, and
 * computes a few small layout and circle results. Everything is worked out from the arguments, and
 * nothing is kept between calls. Lengths and coordinates go through two formatting helpers, so the
 * labels agree with one another. The selection functions scan the shapes first, counting kinds and
 * groups, and derive their texts or flags from the counts afterwards. The three-point circle is
 * found by crossing two perpendicular bisectors, and its B and C are in-out parameters.
 */
#include "canvas/StatusTexts.h"

#include "canvas/DrawingToolSizes.h"
#include "canvas/Selection.h"
#include "geometry/GeometryHelpers.h"
#include "geometry/Intersection.h"
#include "geometry/OutlineIntersections.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "platform/Guid.h"
#include "platform/NumberText.h"
#include "translations/PhraseFormat.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace skivora {
namespace {

// Half length of the perpendicular bisectors whose crossing is the centre (mm).
constexpr float kBisectorReach = 10000.0f;

// The perpendicular bisector of p–q as a long segment through its midpoint.
std::pair<TPointF, TPointF> bisector(TPointF p, TPointF q)
{
  // For p (0, 0) and q (10, 0) the midpoint is (5, 0) and the segment runs along x = 5, 10000 mm
  // to each side. Equal points have no direction to rotate, so the caller must rule them out
  // first.
  const TPointF mid = (p + q) / 2.0f;
  const TPointF along = RotateDirection(UnitVector(p, q), 90.0f) * kBisectorReach;
  return {mid - along, mid + along};
}

// Width and height within this make an ELLIPSE a circle (mm).
constexpr float kCircleTolerance = 0.01f;

std::string lengthText(const TLengthFormatSettings& settings, double valueMm)
{
  return FormatLength(settings, valueMm, true, false);
}

bool isMeasured(const TSK_Path& shape)
{
  // Shapes of other kinds add nothing to the total length, and a selection made up of them alone
  // gets the palette label instead.
  return isKind(shape, TShapeKind::Line) || isKind(shape, TShapeKind::Bezier) || isKind(shape, TShapeKind::Ellipse) ||
         isKind(shape, TShapeKind::Arc);
}

std::string paletteAndColour(const TSK_Path& shape)
{
  // The stored index counts from 0 and the label from 1: FPalletIndex 0 reads "Palette=1".
  return "Palette=" + std::to_string(shape.FPalletIndex + 1) + "; Color=" + ColorToARGBHex(shape.FColor) + "; ";
}

// The direction along the line away from the point p at one of its ends.
TPointF awayFrom(const TSK_Path& line, TPointF p)
{
  // A p that does not match the end point is taken as the start, so a crossing in the middle of
  // the line also yields the start-to-end direction.
  return IsSamePoint(p, line.FEndPt, 0.0f) ? line.FStartPt - line.FEndPt : line.FEndPt - line.FStartPt;
}

} // namespace

std::string GetTransformStatusText(int rotateSteps, int scaleSteps)
{
  std::string text;
  // A zero count leaves its part out, and two zeros give an empty text, which CoordinateStatusText
  // reads as no transform. Steps 3 and -2 give "Rotate: 3; Scale: -2".
  if (rotateSteps != 0) text = "Rotate: " + std::to_string(rotateSteps);
  if (scaleSteps != 0) {
    if (!text.empty()) text += "; ";
    text += "Scale: " + std::to_string(scaleSteps);
  }
  return text;
}

std::string ShortCoordinate(const TLengthFormatSettings& settings, double valueMm)
{
  // Works on a copy, so the decimal inch mode forced here does not leak into the caller's
  // settings.
  TLengthFormatSettings shortSettings = settings;
  shortSettings.InchDisplayMode = TInchDisplayMode::idmDecimal;
  return FormatLength(shortSettings, valueMm, false, true);
}

std::string CoordinateStatusText(float scale, TPointF point, bool sticky, const std::string& transformText,
                                 const TLengthFormatSettings& settings)
{
  std::string suffix = sticky ? "<Sticky>" : "";
  // A transform text takes the place of the sticky mark; the two are not shown together.
  if (!transformText.empty()) suffix = ";  " + transformText;
  // Cut to two decimals, not rounded: a scale of 1.239 shows as 1.23.
  const double truncated = std::trunc(double(scale) * 100.0) / 100.0;
  return "Scale " + formatShortNumber(truncated) + ", Pos: (" + ShortCoordinate(settings, point.x) + ", " +
         ShortCoordinate(settings, point.y) + ")" + suffix;
}

ShapeInfoTexts ShowShapeInfo(const TSK_Path& shape, int selectionCount, const TLengthFormatSettings& settings,
                             const Translate& translate)
{
  ShapeInfoTexts texts;
  // The number shown is one above the count passed in: 1 reads "(Sel=2)", and 0 gives no prefix.
  const std::string prefix = selectionCount >= 1 ? "(Sel=" + std::to_string(selectionCount + 1) + ") " : "";
  texts.lblID = prefix + "ID=" + std::to_string(shape.ID()) + "; ";
  if (isKind(shape, TShapeKind::Ellipse)) {
    const std::string size =
        std::fabs(shape.FWidth - shape.FHeight) <= kCircleTolerance
            ? lengthText(settings, shape.FWidth)
            : "dx=" + lengthText(settings, shape.FWidth) + ";dy=" + lengthText(settings, shape.FHeight) + "; ";
    texts.lblLength = translate("diameter") + size + "; " + translate("rounddist") +
                      lengthText(settings, shape.calcTotalLength()) + " ";
  } else {
    texts.lblRange = "Range=(" + ShortCoordinate(settings, shape.FStartPt.x) + ", " +
                     ShortCoordinate(settings, shape.FStartPt.y) + ")-(" + ShortCoordinate(settings, shape.FEndPt.x) +
                     ", " + ShortCoordinate(settings, shape.FEndPt.y) + "); ";
    // FWidth is printed as the radius here, but as the diameter for a circle above. The sweep
    // loses its sign, so -90 reads "90.0deg".
    if (isKind(shape, TShapeKind::Arc))
      texts.lblLength = "R=" + lengthText(settings, shape.FWidth) + ", " +
                        formatFixed(std::fabs(double(shape.FSweepAngle)), 1) + "deg, " + translate("rounddist") +
                        lengthText(settings, shape.calcTotalLength()) + " ";
    else
      texts.lblLength = "Length=" + lengthText(settings, shape.calcTotalLength()) + "; ";
  }
  // Appended after both branches, so an ellipse, which gets no coordinates, still shows its
  // palette and colour.
  texts.lblRange += ' ';
  texts.lblRange += paletteAndColour(shape);
  return texts;
}

std::string LineAngleInfoPrefix(const TShapeList& document, const TIntersections& intersections)
{
  int selected = 0;
  int lines = 0;
  for (const TSK_Path* shape : document) {
    if (!shape->FSelected) continue;
    ++selected;
    if (isKind(*shape, TShapeKind::Line)) ++lines;
  }
  // Both counts matter: two lines selected together with a third shape give no angle.
  if (selected != 2 || lines != 2) return {};
  std::string prefix;
  for (const auto& rec : intersections) {
    // With just two shapes selected, a record that passes here belongs to those lines; the null
    // tests must come before the FSelected reads.
    if (!rec->FPath1 || !rec->FPath2 || !rec->FPath1->FSelected || !rec->FPath2->FSelected) continue;
    // Both directions point away from the crossing. Lines (0, 0)-(10, 0) and (0, 0)-(0, 5) meeting
    // at (0, 0) give (10, 0) and (0, 5), hence 90.00.
    const float angle = AngleBetweenVectors(awayFrom(*rec->FPath1, rec->FPoint), awayFrom(*rec->FPath2, rec->FPoint));
    // Each angle goes in front of the text before it.
    prefix = "Angle=" + formatFixed(angle, 2) + " degree, " + prefix;
  }
  return prefix;
}

SelectionLabels SelectionLabelTexts(const std::vector<TSK_Path*>& selection, const TLengthFormatSettings& settings)
{
  SelectionLabels labels;
  int measured = 0;
  double total = 0.0;
  for (const TSK_Path* shape : selection) {
    if (!isMeasured(*shape)) continue;
    ++measured;
    total += shape->calcTotalLength();
  }
  if (measured >= 2) {
    labels.lblTotalLength = "Total Length=" + lengthText(settings, total) + "  ";
  } else if (measured == 1) {
    // A single measured shape has no sum to show, so the total is blanked and the other labels are
    // not touched.
    labels.lblTotalLength = std::string();
  } else {
    labels.clearShapeLabels = true;
    if (!selection.empty()) {
      // The last entry of the selection stands for all of it; an empty selection sets just the
      // clear flag.
      const TSK_Path& last = *selection.back();
      labels.lblRange = "ID=" + std::to_string(last.ID()) + "; " + paletteAndColour(last);
    }
  }
  return labels;
}

std::map<std::string, bool> SelectionActionStates(const TShapeList& document, const std::vector<TSK_Path*>& selection,
                                                  const SelectionActionInputs& inputs)
{
  // Walks the document for its selected shapes. A caller that already has that list can pass it to
  // the other overload, but it must hold the same shapes or the kind-based flags will differ.
  return SelectionActionStates(document, selection, inputs, AllSelectedShapes(document));
}

std::map<std::string, bool> SelectionActionStates(const TShapeList& document, const std::vector<TSK_Path*>& selection,
                                                  const SelectionActionInputs& inputs,
                                                  const std::vector<TSK_Path*>& everySelected)
{
  std::map<std::string, bool> on;
  const size_t n = selection.size();
  for (const char* name : {"actConvertToPath", "actCountNumOfStitchingHolesOnSelectedPaths", "actCopyToClipboard",
                           "actCutToClipboard", "actFlipHorizontally", "actFlipVertically", "actDeleteSelectedShapes"})
    on[name] = n > 0;
  for (const char* name :
       {"actAlignLeft", "actAlignRight", "actAlignTop", "actAlignBottom", "actAlignMiddleH", "actAlignMiddleV"})
    on[name] = n > 1;
  on["actDeleteStitchingHolesOnSelectedPaths"] = true;
  on["actPasteFromClipboard"] = true;

  // Kind tests count every selected shape, mandala copies included.
  int arcs = 0;
  int others = 0;
  int holes = 0;
  for (const TSK_Path* shape : everySelected) {
    arcs += isKind(*shape, TShapeKind::Arc);
    others += isKind(*shape, TShapeKind::Other);
    holes += isKind(*shape, TShapeKind::StitchHole);
  }
  on["actConvertArcToBezier"] = arcs > 0;
  on["actSeparateTemplateIntoShapes"] = others > 0;
  on["actChangeStitchingHoleShape"] = holes > 0 || inputs.prickingIronsTabShown;
  // Exactly one hole is needed, as two would leave the starting point ambiguous.
  on["actSelectNextStitchingHole"] = holes == 1;
  on["actEndsStitchHere"] = holes == 1;
  // Undo needs a second snapshot while redo needs just one, so a lone undo snapshot leaves undo
  // off.
  on["actUndo"] = inputs.undoSnapshots > 1 || inputs.backdropToolActive;
  on["actRedo"] = inputs.redoSnapshots > 0 || inputs.backdropToolActive;
  // A shape that is alone in the document cannot enable this, even when selected.
  on["btnLineSymmetry"] = n > 0 && document.count() > 1;
  on["actLineSymmetry"] = on["btnLineSymmetry"];

  int ungrouped = 0;
  const size_t groups = GroupIDsOf(selection).size();
  bool catalogue = false;
  bool bezier = false;
  bool mandala = false;
  int lines = 0;
  for (const TSK_Path* shape : selection) {
    if (shape->FGroupID < 1) ++ungrouped;
    // Both an empty GUID and the empty-GUID text count as no catalogue entry, and one shape with a
    // real entry is enough.
    catalogue = catalogue || !(shape->FCatalogGUID.empty() || shape->FCatalogGUID == EmptyGuidString);
    bezier = bezier || isKind(*shape, TShapeKind::Bezier);
    mandala = mandala || shape->FMandalaID > 0;
    lines += isKind(*shape, TShapeKind::Line);
  }
  on["actUngroup"] = groups > 0;
  // Grouping has to join something: two loose shapes, two groups, or a group and a loose shape
  // enable it, while one group or one loose shape alone does not.
  on["actCreateGroup"] = ungrouped > 1 || groups > 1 || (groups > 0 && ungrouped > 0);
  for (const char* name : {"actLeatherSim_RotateImage", "actSim_ZoomIn1pct", "actSim_ZoomIn5pct", "actSim_ZoomOut1pct",
                           "actSim_ZoomOut5pct", "actSim_ResetZoom"})
    on[name] = catalogue;
  on["actShowHideBeizerOffsetSupportLInes"] = bezier;
  on["actExtendOrTrimLines"] = n == 2 && lines == 2;
  on["actEditLineAngle"] = n == 2 && lines == 2;
  on["actMirrorMandalaItem"] = mandala;
  on["actLayer_ActivateLayerOfSelectedShape"] = inputs.draggableShapeUnderMouse;
  on["actLayer_MoveSelectedShapesToTheLayerBelow"] = n > 0 && inputs.layerBelowExists;
  on["actLayer_DuplicateSelectedShapesOnBelowLayer"] = n > 0 && inputs.layerBelowExists;
  on["actSimulateWithLeatherPicture"] = n > 0 && inputs.firstHasConnectedChain;
  return on;
}

std::string OffsetClickHint(OffsetClickTarget target, int chosenPieces, const Translate& translate)
{
  switch (target) {
  case OffsetClickTarget::NewPiece:
    return translate(chosenPieces > 0 ? "offsetHintAddPiece" : "offsetHintFirstPiece");
  case OffsetClickTarget::ChosenPiece:
    return translate("offsetHintChosenPiece");
  // Leaves the switch for the texts below, which depend on whether any piece has been chosen yet.
  case OffsetClickTarget::EmptyCanvas:
    break;
  }
  if (chosenPieces <= 0) return translate("offsetHintPickPiece");
  return formatPhrase(translate("offsetHintCommit"), "Click: offsets the %d chosen pieces to this side",
                      {chosenPieces});
}

TPointF StitchOverlayPosition(const TRectF& canvas, float buttonWidth, float buttonHeight)
{
  constexpr float kInset = 12.0f;
  // Bottom right corner, inset by 12: a 100 by 40 button on an 800 by 600 canvas at the origin
  // goes to (688, 548).
  return {canvas.Left + canvas.width() - buttonWidth - kInset, canvas.Top + canvas.height() - buttonHeight - kInset};
}

float FitLabelFontSize(const std::function<std::optional<float>(float size)>& textWidth, float buttonWidth)
{
  constexpr float kLargest = 17.0f;
  constexpr float kSmallest = 11.0f;
  constexpr float kStep = 0.5f;
  constexpr float kPadding = 16.0f;
  float size = kLargest;
  for (;; size -= kStep) {
    const std::optional<float> width = textWidth(size);
    // Tries at most 13 sizes, from 17 down to 11. A button 100 wide leaves 84 for the text; at 11
    // the size is accepted even if the text is still too wide, and a missing width keeps the size
    // just tried.
    if (!width || *width <= buttonWidth - kPadding || size <= kSmallest) break;
  }
  return size;
}

std::optional<ThreePointCircle> ShowLineAngleStatus(TPointF A, TPointF& B, TPointF& C)
{
  // Two points on one another leave the circle free: the bisector of a point with itself has
  // no direction, and whatever centre it gave would be arbitrary.
  const auto same = [](TPointF p, TPointF q) { return sameSingle(p.x, q.x) && sameSingle(p.y, q.y); };
  if (same(A, B) || same(A, C) || same(B, C)) return std::nullopt;
  // The swap writes through the references, so the caller's B and C may change places even when no
  // circle is returned.
  if (PointDistance(A, C) > PointDistance(A, B) || PointDistance(A, B) < PointDistance(B, C)) std::swap(B, C);
  const auto [a1, a2] = bisector(A, C);
  const auto [b1, b2] = bisector(B, C);
  TPointF centre;
  // The bisectors meet at equal distance from all three points: (0, 0), (10, 0) and (0, 10) give
  // (5, 5). Points on one straight line have parallel bisectors and therefore no centre.
  if (!CalcLinesCrossPoint(a1, a2, b1, b2, centre)) return std::nullopt;
  return ThreePointCircle{centre, "Angle=" + formatShortNumber(RotationSign(A, C, centre))};
}

} // namespace skivora

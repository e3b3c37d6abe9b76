/*
 * Holds one shape of a drawing and builds its outline. Each draw method resets the cached
 * boundary, stores the kind and the defining values, then fills FData; Béziers, arcs and ellipses
 * are flattened into short pieces there, while the stored points and sizes stay exact. The setters
 * further down compare before they write, so an unchanged value causes no notice. Notices go
 * through the owner, and only if it has listeners: tellShapeChanged for geometry,
 * tellShapeFieldsChanged for other fields.
 */
#include "geometry/SKPath.h"

#include "geometry/GeometryHelpers.h"
#include "geometry/ShapeList.h"
#include "platform/Guid.h"

#include <bit>
#include <cstdint>
#include <tuple>

namespace {

// Béziers and ellipses are flattened to pieces about this long.
constexpr float kCurveFlatness = 0.3f;

// The outline without its first point; the remaining points keep their kinds.
TPathData withoutFirstPoint(const TPathData& path)
{
  TPathData out;
  const auto& pts = path.points();
  for (size_t i = 1; i < pts.size(); ++i) {
    const TPathPoint& p = pts[i];
    switch (p.Kind) {
    case TPathPointKind::MoveTo:
      out.MoveTo(p.Point);
      break;
    case TPathPointKind::LineTo:
      out.LineTo(p.Point);
      break;
    case TPathPointKind::CurveTo:
      // A curve takes up three entries in a row, so the loop skips the two it has just used. A
      // curve with fewer than three entries left is dropped.
      if (i + 2 < pts.size()) {
        out.CurveTo(p.Point, pts[i + 1].Point, pts[i + 2].Point);
        i += 2;
      }
      break;
    case TPathPointKind::Close:
      out.ClosePath();
      break;
    }
  }
  return out;
}

} // namespace

// Small arcs get finer pieces so that they still look round: radius 0.4 gives 0.02 and radius 4
// gives 0.08. From radius 5 on, arcs use the same value as the other curves.
float ArcFlatness(float xRadius)
{
  if (xRadius < 0.5f) return xRadius / 20.0f;
  if (xRadius < 1.0f) return xRadius / 30.0f;
  if (xRadius < 2.0f) return xRadius / 40.0f;
  if (xRadius < 5.0f) return xRadius / 50.0f;
  return kCurveFlatness;
}

TSK_Path::TSK_Path(int32_t APalletIdx, TAlphaColor AColor, float AThickness, TStrokeDash ADash, int32_t ID)
    : FColor(AColor), FDash(ADash), FThickness(AThickness), FGUID(NewGuidString()), FPalletIndex(APalletIdx),
      FCatalogGUID(EmptyGuidString), FID(ID)
{
}

TSK_Path::~TSK_Path() = default;

// Copies field by field, so a new member has to be added here or copies will lose it. The owner
// and the cached boundary are not carried over.
std::unique_ptr<TSK_Path> TSK_Path::createCopy() const
{
  auto c = std::make_unique<TSK_Path>(FPalletIndex, FColor, FThickness, FDash, FID);
  c->FSelected = FSelected;
  c->FShapeType = FShapeType;
  c->m_unknownTypeText = m_unknownTypeText;
  c->FCenter = FCenter;
  c->FData = FData;
  c->FRotation = FRotation;
  c->FWidth = FWidth;
  c->FHeight = FHeight;
  c->FStitchType = FStitchType;
  c->FStitchInversed = FStitchInversed;
  c->FStartPt = FStartPt;
  c->FEndPt = FEndPt;
  c->FBezierCp2 = FBezierCp2;
  c->FBezierCp1 = FBezierCp1;
  c->FPrickingIron = FPrickingIron;
  c->FLine_param_a = FLine_param_a;
  c->FLine_param_b = FLine_param_b;
  c->FIsVerticalLine = FIsVerticalLine;
  c->FIsHorizontalLine = FIsHorizontalLine;
  c->FClickedPoint = FClickedPoint;
  c->FSweepAngle = FSweepAngle;
  c->FStartAngle = FStartAngle;
  c->FText = FText;
  c->FFontSize = FFontSize;
  c->FFontFamily = FFontFamily;
  c->FName = FName;
  // Replaces the fresh GUID made by the constructor: the copy has the same identity as its source,
  // as it does with FID.
  c->FGUID = FGUID;
  c->FGroupID = FGroupID;
  c->FIsSymmetryTarget = FIsSymmetryTarget;
  c->FIsDimensionLine = FIsDimensionLine;
  c->FShowArrowSt = FShowArrowSt;
  c->FShowArrowEd = FShowArrowEd;
  c->FStitchIn = FStitchIn;
  c->FStitchOut = FStitchOut;
  c->FPrevStitchID = FPrevStitchID;
  c->FNextStitchID = FNextStitchID;
  c->FMandalaID = FMandalaID;
  c->FMandalaSectionID = FMandalaSectionID;
  c->FMandalaCenter = FMandalaCenter;
  c->FNumMandalaSections = FNumMandalaSections;
  c->FMandalaRotation = FMandalaRotation;
  c->FLayerID = FLayerID;
  c->FShowBezierOffsetSupport = FShowBezierOffsetSupport;
  c->FOpacity = FOpacity;
  c->FTextStretch = FTextStretch;
  c->FTextRadius = FTextRadius;
  c->FCatalogGUID = FCatalogGUID;
  c->FThreadColor = FThreadColor;
  c->FThreadCode = FThreadCode;
  c->FThreadDiameter = FThreadDiameter;
  c->FCatalogRotation = FCatalogRotation;
  c->FAlwaysShowStitchSimulator = FAlwaysShowStitchSimulator;
  c->FCatalogScale = FCatalogScale;
  c->FTextFill = FTextFill;
  return c;
}

void TSK_Path::copyPalletValuesFrom(const TSK_Path& src)
{
  FPalletIndex = src.FPalletIndex;
  FColor = src.FColor;
  FThickness = src.FThickness;
  FDash = src.FDash;
}

// resetBoundary has already sent a notice, but before the new points were stored.
void TSK_Path::drawLinePath(TPointF st, TPointF ep)
{
  resetBoundary();
  FStartPt = st;
  FEndPt = ep;
  FShapeType = TShapeKind::Line;
  FData.Clear();
  FData.MoveTo(FStartPt);
  FData.LineTo(FEndPt);
  setLineParams(); // heard with the new geometry
}

// For callers that need the line values brought up to date on their own. Comparing the bits of the
// floats lets a NaN equal itself, so recalculating the same values sends no notice.
void TSK_Path::calcLineParam()
{
  const auto before = std::tuple(std::bit_cast<uint32_t>(FLine_param_a), std::bit_cast<uint32_t>(FLine_param_b),
                                 FIsVerticalLine, FIsHorizontalLine);
  setLineParams();
  // Commands ask for it before they may refuse, with no undo step then to store what changed.
  if (before != std::tuple(std::bit_cast<uint32_t>(FLine_param_a), std::bit_cast<uint32_t>(FLine_param_b),
                           FIsVerticalLine, FIsHorizontalLine))
    tellFieldsChanged();
}

// Works out y = a*x + b from the two ends. From (1, 3) to (3, 7), d is (-2, -4), so a = 2 and b =
// 3 - 2 * 1 = 1. It sends no notice; that is left to the caller.
void TSK_Path::setLineParams()
{
  const TPointF d = FStartPt - FEndPt;
  // The vertical case comes first, so a line whose ends coincide counts as vertical, not
  // horizontal. It also keeps a near-zero d.x out of the division below.
  if (RoundTo2Decimals(d.x) == 0.0f) {
    FLine_param_a = VerticalLineSlope;
    FLine_param_b = 0.0f;
    FIsHorizontalLine = false;
    FIsVerticalLine = true;
    return;
  }
  FIsVerticalLine = false;
  if (RoundTo2Decimals(d.y) == 0.0f) {
    FIsHorizontalLine = true;
    FLine_param_a = 0.0f;
    FLine_param_b = FStartPt.y;
    return;
  }
  FIsHorizontalLine = false;
  FLine_param_a = d.y / d.x;
  FLine_param_b = FStartPt.y - FLine_param_a * FStartPt.x;
}

// Only FData is flattened. The control points stay as given, and the intersection finder reads
// those instead of the outline.
void TSK_Path::drawBezierPath(TPointF st, TPointF cp1, TPointF cp2, TPointF ep)
{
  resetBoundary();
  FStartPt = st;
  FEndPt = ep;
  FBezierCp1 = cp1;
  FBezierCp2 = cp2;
  FShapeType = TShapeKind::Bezier;
  FData.Clear();
  FData.MoveTo(FStartPt);
  FData.CurveTo(FBezierCp1, FBezierCp2, FEndPt);
  flattenAndClean(kCurveFlatness);
}

// The end point is stored as given and not worked out from the sweep, so the caller must pass
// values that agree. The outline follows the centre, the radii, the start angle and the sweep.
void TSK_Path::drawArcPath(TPointF center, TPointF radius, TPointF startPt, TPointF endPt, float SweepAngle)
{
  resetBoundary();
  FShapeType = TShapeKind::Arc;
  FCenter = center;
  FStartPt = startPt;
  FEndPt = endPt;
  // An arc keeps its radii here, whereas ellipses and dots keep full widths. Code that reads
  // FWidth has to check the kind first.
  FWidth = radius.x;
  FHeight = radius.y;
  FStartAngle = ArcAngleOfPoint(center, startPt, radius);
  // One turn is taken off: 720 stays a full turn (360), 725 becomes 365. What is still beyond
  // two turns (a typed or read sweep of thousands of degrees) loses its other whole turns too.
  FSweepAngle = SweepAngle;
  if (FSweepAngle > 360.0f)
    FSweepAngle -= 360.0f;
  else if (FSweepAngle < -360.0f)
    FSweepAngle += 360.0f;
  FSweepAngle = FoldSweepAngle(FSweepAngle);
  FData.Clear();
  FData.AddArc(center, radius, FStartAngle, FSweepAngle);
  flattenAndClean(ArcFlatness(radius.x));
}

// Takes a radius but stores a diameter, as ellipses do. The outline is not flattened here.
void TSK_Path::drawDotPath(TPointF center, float radius)
{
  resetBoundary();
  FShapeType = TShapeKind::Dot;
  FCenter = center;
  FStartPt = center;
  FWidth = 2.0f * radius;
  FHeight = FWidth;
  FData.Clear();
  FData.MoveTo(FStartPt);
  FData.AddEllipse(TRectF(center.x - radius, center.y - radius, center.x + radius, center.y + radius));
}

void TSK_Path::drawEllipsePath(TPointF center, float width, float height)
{
  resetBoundary();
  FShapeType = TShapeKind::Ellipse;
  FCenter = center;
  FWidth = width;
  FHeight = height;
  // The leftmost point, where the ellipse's outline begins and ends.
  FStartPt = TPointF(center.x - width / 2.0f, center.y);
  // An ellipse is closed, so its start and end are the same point.
  FEndPt = FStartPt;
  FData.Clear();
  FData.MoveTo(FCenter);
  FData.AddEllipse(
      TRectF(center.x - width / 2.0f, center.y - height / 2.0f, center.x + width / 2.0f, center.y + height / 2.0f));
  flattenAndClean(kCurveFlatness);
}

// The outline counts as filled when its last entry closes it; an empty outline does not.
bool TSK_Path::fillPath() const
{
  return !FData.IsEmpty() && FData.points().back().Kind == TPathPointKind::Close;
}

// Removes a leading move to (0, 0) that is followed at once by another move, since it draws
// nothing. The loop repeats for several such moves. A move to the origin that begins a real line
// stays, because the next entry is then not a move.
void TSK_Path::cleanPathData()
{
  const auto isMoveToOrigin = [](const TPathPoint& p) {
    return p.Kind == TPathPointKind::MoveTo && p.Point.x == 0.0f && p.Point.y == 0.0f;
  };
  while (FData.Count() >= 2 && isMoveToOrigin(FData.Points(0)) && FData.Points(1).Kind == TPathPointKind::MoveTo)
    FData = withoutFirstPoint(FData);
}

void TSK_Path::flattenAndClean(float flatness)
{
  FData.Flatten(flatness);
  cleanPathData();
}

// Must run whenever the geometry changes, or the cached boundary and control points would describe
// the old shape. The draw methods call it first, so a listener that reads the shape during this
// call still sees the old values.
void TSK_Path::resetBoundary()
{
  FIsBoundaryCalculated = false;
  FControlPointsCache.clear();
  if (m_owner && m_owner->hasListeners()) m_owner->tellShapeChanged(*this);
}

void TSK_Path::tellFieldsChanged()
{
  if (m_owner && m_owner->hasListeners()) m_owner->tellShapeFieldsChanged(*this);
}

// Writes the point and sends a notice only if it differs from the stored one.
void TSK_Path::storeFoundPoint(TPointF& field, TPointF value)
{
  // Bit for bit, as a stored copy is compared: 0 and -0 differ.
  if (std::bit_cast<uint64_t>(field) == std::bit_cast<uint64_t>(value)) return;
  field = value;
  tellFieldsChanged();
}

void TSK_Path::SetClickedPoint(TPointF p)
{
  storeFoundPoint(FClickedPoint, p);
}

// Sets both links together, so changing the two sends one notice. Returns whether anything
// changed.
bool TSK_Path::SetStitchLinks(int32_t prevId, int32_t nextId)
{
  if (FPrevStitchID == prevId && FNextStitchID == nextId) return false;
  FPrevStitchID = prevId;
  FNextStitchID = nextId;
  tellFieldsChanged();
  return true;
}

// Code, diameter and colour change as one, with a single notice. An empty colour is a value like
// any other here: passing none clears a stored colour and counts as a change.
bool TSK_Path::SetThread(std::string code, float diameter, std::optional<TAlphaColor> color)
{
  // The diameter bit for bit, as a stored copy is compared.
  if (FThreadCode == code && std::bit_cast<uint32_t>(FThreadDiameter) == std::bit_cast<uint32_t>(diameter) &&
      FThreadColor == color)
    return false;
  FThreadCode = std::move(code);
  FThreadDiameter = diameter;
  FThreadColor = color;
  tellFieldsChanged();
  return true;
}

// Returns true only when the flag really changed, as the two setters above do.
bool TSK_Path::SetSymmetryTarget(bool value)
{
  if (FIsSymmetryTarget == value) return false;
  FIsSymmetryTarget = value;
  tellFieldsChanged();
  return true;
}

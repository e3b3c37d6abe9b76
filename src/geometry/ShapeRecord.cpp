/*
 * Decides field by field whether two shapes hold the same state, without changing either.
 * sameCarriedFields does the main work for the three comparing functions; SameShapeRecord adds the
 * selection flag to it, and IsFreshCopyOf adds the test of the fields that a copy does not take
 * over. The overloads of same carry the bitwise float rule down to points and outlines.
 */
#include "geometry/ShapeRecord.h"

#include "geometry/SKPath.h"

#include <bit>
#include <cstdint>

namespace {

bool same(float a, float b)
{
  // With ==, a NaN would differ from itself and a shape holding one would never equal its own
  // copy; by bits it does.
  return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}
bool same(const TPointF& a, const TPointF& b)
{
  return same(a.x, b.x) && same(a.y, b.y);
}
bool same(const TPathData& a, const TPathData& b)
{
  const auto& p = a.points();
  const auto& q = b.points();
  // Equal sizes are what makes q[i] valid in the loop. Two empty outlines are equal.
  if (p.size() != q.size()) return false;
  for (size_t i = 0; i < p.size(); ++i)
    if (p[i].Kind != q[i].Kind || !same(p[i].Point, q[i].Point)) return false;
  return true;
}

// The fields createCopy carries, apart from the selection flag; keep in step with it.
bool sameCarriedFields(const TSK_Path& a, const TSK_Path& b)
{
  // The chain stops at the first difference, so the walk over the outline points comes last. A
  // float field belongs in same(), not in ==, to keep the bitwise rule.
  return a.ID() == b.ID() && a.FPalletIndex == b.FPalletIndex && a.FColor == b.FColor &&
         same(a.FThickness, b.FThickness) && a.FDash == b.FDash && a.FShapeType == b.FShapeType &&
         a.TypeText() == b.TypeText() && same(a.FCenter, b.FCenter) && same(a.FRotation, b.FRotation) &&
         same(a.FWidth, b.FWidth) && same(a.FHeight, b.FHeight) && a.FStitchType == b.FStitchType &&
         a.FStitchInversed == b.FStitchInversed && same(a.FStartPt, b.FStartPt) && same(a.FEndPt, b.FEndPt) &&
         same(a.FBezierCp2, b.FBezierCp2) && same(a.FBezierCp1, b.FBezierCp1) &&
         a.sharedPrickingIron() == b.sharedPrickingIron() && same(a.Line_param_a(), b.Line_param_a()) &&
         same(a.Line_param_b(), b.Line_param_b()) && a.IsVerticalLine() == b.IsVerticalLine() &&
         a.IsHorizontalLine() == b.IsHorizontalLine() && same(a.FClickedPoint, b.FClickedPoint) &&
         same(a.FSweepAngle, b.FSweepAngle) && same(a.FStartAngle, b.FStartAngle) && a.FText == b.FText &&
         same(a.FFontSize, b.FFontSize) && a.FFontFamily == b.FFontFamily && a.FName == b.FName && a.FGUID == b.FGUID &&
         a.FGroupID == b.FGroupID && a.FIsSymmetryTarget == b.FIsSymmetryTarget &&
         a.FIsDimensionLine == b.FIsDimensionLine && a.FShowArrowSt == b.FShowArrowSt &&
         a.FShowArrowEd == b.FShowArrowEd && same(a.FStitchIn, b.FStitchIn) && same(a.FStitchOut, b.FStitchOut) &&
         a.FPrevStitchID == b.FPrevStitchID && a.FNextStitchID == b.FNextStitchID && a.FMandalaID == b.FMandalaID &&
         a.FMandalaSectionID == b.FMandalaSectionID && same(a.FMandalaCenter, b.FMandalaCenter) &&
         a.FNumMandalaSections == b.FNumMandalaSections && same(a.FMandalaRotation, b.FMandalaRotation) &&
         a.FLayerID == b.FLayerID && a.FShowBezierOffsetSupport == b.FShowBezierOffsetSupport &&
         same(a.FOpacity, b.FOpacity) && same(a.FTextStretch, b.FTextStretch) && same(a.FTextRadius, b.FTextRadius) &&
         a.FCatalogGUID == b.FCatalogGUID && a.FThreadColor == b.FThreadColor && a.FThreadCode == b.FThreadCode &&
         same(a.FThreadDiameter, b.FThreadDiameter) && same(a.FCatalogRotation, b.FCatalogRotation) &&
         a.FAlwaysShowStitchSimulator == b.FAlwaysShowStitchSimulator && same(a.FCatalogScale, b.FCatalogScale) &&
         a.FTextFill == b.FTextFill && same(a.Data(), b.Data());
}

} // namespace

bool SameShapeRecord(const TSK_Path& shape, const TSK_Path& record)
{
  return shape.FSelected == record.FSelected && sameCarriedFields(shape, record);
}

bool SameShapeFields(const TSK_Path& shape, const TSK_Path& record)
{
  return sameCarriedFields(shape, record);
}

bool HasFreshCopyFields(const TSK_Path& shape)
{
  // sameCarriedFields looks at none of these four: a shape with FClickedPathIndex 2 can pass
  // SameShapeFields and still fail here.
  return same(shape.FArrowLen, 1.0f) && !shape.FExportStrokeDashToSVG && shape.FClickedPathIndex == 0 &&
         !shape.FIsManuallyClicked;
}

bool IsFreshCopyOf(const TSK_Path& shape, const TSK_Path& record)
{
  // Not symmetric: only shape must have the fresh values, while record may carry click marks of
  // its own. The four cheap tests run before the long comparison.
  return HasFreshCopyFields(shape) && sameCarriedFields(shape, record);
}

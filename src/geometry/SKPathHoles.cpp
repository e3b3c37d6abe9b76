// Stitching-hole outlines: the mark one blade of a pricking iron leaves in the leather, built
// around the origin (blade width along x, blade length along y), turned and moved to the hole,
// with the points where the thread enters and leaves it.
#include "geometry/GeometryHelpers.h"
#include "geometry/SKPath.h"
#include "geometry/StitchHoles.h"
#include "stitching/PrickingIron.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <stdexcept>
#include <tuple>
#include <utility>

namespace {

constexpr double DegToRad = std::numbers::pi / 180.0;

// Turns a hole-local point by `degrees` about the origin and moves it to `centre`.
TPointF turnAndMove(const TPointF& p, float degrees, const TPointF& centre)
{
  const double a = double(degrees) * DegToRad;
  const double c = std::cos(a);
  const double s = std::sin(a);
  return {float(centre.x + (p.x * c - p.y * s)), float(centre.y + (p.x * s + p.y * c))};
}

void addRulerCross(TPathData& data, const TPointF& at, float len)
{
  if (len <= 0.0f) return;
  data.MoveTo({at.x - len, at.y});
  data.LineTo({at.x + len, at.y});
  data.MoveTo({at.x, at.y - len});
  data.LineTo({at.x, at.y + len});
}

// A bladeless iron (width 0) marks a single cut along the blade length.
void addCut(TPathData& data, float h)
{
  data.MoveTo({0.0f, -h / 2.0f});
  data.LineTo({0.0f, h / 2.0f});
}

void addSlot(TPathData& data, float w, float h)
{
  TPointF p(-w / 2.0f, -h / 2.0f);
  const TPointF first = p;
  data.MoveTo(p);
  p += TPointF(w, 0.0f);
  data.LineTo(p);
  p += TPointF(0.0f, h);
  data.LineTo(p);
  p += TPointF(-w, 0.0f);
  data.LineTo(p);
  data.LineTo(first);
}

void addDiamond(TPathData& data, float w, float h)
{
  data.MoveTo({0.0f, -h / 2.0f});
  data.LineTo({w / 2.0f, 0.0f});
  data.LineTo({0.0f, h / 2.0f});
  data.LineTo({-w / 2.0f, 0.0f});
  data.LineTo({0.0f, -h / 2.0f});
}

void turnAndMoveOutline(TPathData& data, float degrees, const TPointF& centre)
{
  data.ApplyMatrix(TMatrix::rotation(double(degrees) * DegToRad) * TMatrix::translation(centre.x, centre.y));
}

float slantedAngle(float rotation, const TPrickingIron& iron, bool inverted)
{
  return inverted ? rotation + iron.FAngle : rotation - iron.FAngle;
}

} // namespace

void GetDefaultHoleSize(std::string_view BladeType, float& Width, float& Height, float& Angle)
{
  struct Size {
    std::string_view letter;
    float width, height, angle;
  };
  static constexpr Size Sizes[] = {
      {"D", 0.8f, 2.2f, 32.0f}, {"F", 0.25f, 2.0f, 45.0f}, {"L", 0.3f, 2.0f, 0.0f}, {"R", 1.2f, 1.2f, 0.0f}};
  Width = 1.0f;
  Height = 1.0f;
  Angle = 0.0f;
  for (const Size& s : Sizes) {
    if (s.letter == BladeType) {
      Width = s.width;
      Height = s.height;
      Angle = s.angle;
      return;
    }
  }
}

void TSK_Path::createStichPath(TPointF center, bool IsInverted, std::shared_ptr<const TPrickingIron> APrickingIron,
                               float rotation, float rulerLen)
{
  if (!APrickingIron) throw std::invalid_argument("A stitching hole needs a pricking iron");
  // Set first: the thread points of the outline read the iron's slant.
  FPrickingIron = std::move(APrickingIron);
  const TPrickingIron& iron = *FPrickingIron;
  const std::string& blade = iron.FBladeType;
  if (blade == "D")
    setAsDiamondHole(center, iron, IsInverted, rotation, rulerLen);
  else if (blade == "F")
    setAsFrenchHole(center, iron, IsInverted, rotation, rulerLen);
  else if (blade == "L")
    setAsFlatHole(center, iron, rotation, rulerLen);
  else if (blade == "R")
    setAsRoundHole(center, iron, rotation, rulerLen);

  FStartPt = center;
  FCenter = center;
  FThickness = 1.0f;
  FLine_param_a = 0.0f;
  FLine_param_b = 0.0f;
  FIsVerticalLine = false;
  FIsHorizontalLine = false;
  FRotation = rotation;
}

void TSK_Path::setAsBladeHole(TPointF pt, const TPrickingIron& PrickingIron, char stitchType, float rotation,
                              float turnDegrees, float rulerLen, void (*addBlade)(TPathData&, float, float))
{
  resetBoundary();
  FDash = TStrokeDash::Solid;
  FCenter = pt;
  FRotation = rotation;
  FShapeType = TShapeKind::StitchHole;
  FStitchType.assign(1, stitchType); // not = "D": GCC 12 warns falsely (-Wrestrict) on that
  FWidth = PrickingIron.FWidth;
  FHeight = PrickingIron.FHeight;

  FData.Clear();
  addRulerCross(FData, {0.0f, 0.0f}, rulerLen);
  if (FWidth == 0.0f)
    addCut(FData, FHeight);
  else
    addBlade(FData, FWidth, FHeight);
  turnAndMoveOutline(FData, turnDegrees, FCenter);
  placeStitchInOut();
  resetBoundary();
}

void TSK_Path::setAsDiamondHole(TPointF pt, const TPrickingIron& PrickingIron, bool IsInverted, float rotation,
                                float rulerLen)
{
  FStitchInversed = IsInverted; // the thread points depend on it
  setAsBladeHole(pt, PrickingIron, 'D', rotation, slantedAngle(rotation, PrickingIron, IsInverted), rulerLen,
                 addDiamond);
}

void TSK_Path::setAsFrenchHole(TPointF pt, const TPrickingIron& PrickingIron, bool IsInverted, float rotation,
                               float rulerLen)
{
  FStitchInversed = IsInverted;
  setAsBladeHole(pt, PrickingIron, 'F', rotation, slantedAngle(rotation, PrickingIron, IsInverted), rulerLen, addSlot);
}

void TSK_Path::setAsFlatHole(TPointF pt, const TPrickingIron& PrickingIron, float rotation, float rulerLen)
{
  // A flat blade lies along the stitch line: the iron's slant does not turn it.
  setAsBladeHole(pt, PrickingIron, 'L', rotation, rotation, rulerLen, addSlot);
}

void TSK_Path::setAsRoundHole(TPointF pt, const TPrickingIron& PrickingIron, float rotation, float rulerLen)
{
  resetBoundary();
  const float r = PrickingIron.FWidth / 2.0f;
  FWidth = r * 2.0f;
  FHeight = r * 2.0f;
  FShapeType = TShapeKind::StitchHole;
  FStitchType.assign(1, 'R');
  FRotation = rotation;
  FCenter = pt;

  // A round hole looks the same at any angle: drawn in place, not turned.
  FData.Clear();
  addRulerCross(FData, pt, rulerLen);
  FData.AddEllipse(TRectF(pt - TPointF(r, r), pt + TPointF(r, r)));
  placeStitchInOut();
}

std::pair<TPointF, TPointF> TSK_Path::stitchInOutPoints() const
{
  const float w = FWidth;
  const float h = FHeight;
  float bladeAngle = 0.0f;
  if (FPrickingIron != nullptr) bladeAngle = FStitchInversed ? FPrickingIron->FAngle : -FPrickingIron->FAngle;

  // The thread enters near the -y end of the blade and leaves near the +y end.
  TPointF entry;
  TPointF exit;
  if (FStitchType == "R") {
    entry = {0.0f, -0.375f * h};
    exit = {0.0f, 0.375f * h};
  } else if (FStitchType == "D") {
    entry = {0.15f * w, -0.325f * h};
    exit = {-0.15f * w, 0.325f * h};
  } else if (FStitchType == "F") {
    entry = {0.15f * w, -0.375f * h};
    exit = {-0.15f * w, 0.375f * h};
  } else {
    entry = {0.05f * w, -0.375f * h};
    exit = {-0.05f * w, 0.375f * h};
  }
  const float turn = FRotation + bladeAngle;
  return {turnAndMove(entry, turn, FCenter), turnAndMove(exit, turn, FCenter)};
}

void TSK_Path::placeStitchInOut()
{
  std::tie(FStitchIn, FStitchOut) = stitchInOutPoints();
}

void TSK_Path::calcStitchInOutPos()
{
  const auto [in, out] = stitchInOutPoints();
  // Bit for bit, as a stored copy is compared.
  if (std::bit_cast<uint64_t>(in) == std::bit_cast<uint64_t>(FStitchIn) &&
      std::bit_cast<uint64_t>(out) == std::bit_cast<uint64_t>(FStitchOut))
    return;
  FStitchIn = in;
  FStitchOut = out;
  tellFieldsChanged();
}

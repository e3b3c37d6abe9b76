// Each shape's SVG element, SVG path text and DXF entities (R12 text lines or through the R14
// writer). Coordinates are the model's millimetres, y growing downwards, written as they are;
// every number uses '.' whatever the locale.
#include "geometry/GeometryHelpers.h"
#include "geometry/SKPath.h"
#include "io/DXFR14Writer.h"
#include "platform/NumberText.h"

#include <cmath>
#include <memory>
#include <pugixml.hpp>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Arcs above this sweep are written as their flattened outline in SVG; smaller ones as cubic
// pieces of at most 90 degrees (one cubic strays about 1.8 % from a half circle, but only
// 0.03 % from a quarter circle).
constexpr float kMaxSvgCubicArcSweep = 180.0f;
// Tolerances the R14 arc takes: the tie between both point orders, and the radius mismatch.
constexpr double kArcAngleTolDeg = 0.00001;
constexpr double kArcRadiusTol = 0.0001;
// ELLIPSE width and height this close make a circle in DXF.
constexpr double kDxfCircleTolerance = 1e-16;

std::string fixed3(double v)
{
  return skivora::formatFixed(v, 3);
}

std::string fixed4(double v)
{
  return skivora::formatFixed(v, 4);
}

void setAttribute(pugi::xml_node node, const char* name, const std::string& value)
{
  pugi::xml_attribute attr = node.attribute(name);
  if (!attr) attr = node.append_attribute(name);
  attr.set_value(value.c_str());
}

std::string pointText3(const TPointF& p)
{
  return fixed3(p.x) + "," + fixed3(p.y);
}

std::string pointText4(const TPointF& p)
{
  return fixed4(p.x) + "," + fixed4(p.y);
}

// The arc as one cubic per piece of at most 90 degrees, in path order. The shape is not changed.
std::vector<std::unique_ptr<TSK_Path>> arcAsCubicPieces(const TSK_Path& arc)
{
  std::unique_ptr<TSK_Path> last = arc.createCopy();
  std::vector<std::unique_ptr<TSK_Path>> pieces = last->splitArc();
  pieces.push_back(std::move(last));
  for (auto& piece : pieces) piece->convertArcToBezier();
  return pieces;
}

bool isDotLike(const TSK_Path& s, bool convertHolesToDots)
{
  return s.FShapeType == ShapeKind::Dot || (s.FShapeType == ShapeKind::StitchHole && convertHolesToDots);
}

void appendR12(std::vector<std::string>& out, std::initializer_list<std::string> items)
{
  out.insert(out.end(), items);
}

} // namespace

void TSK_Path::setDashArrayForSVG(pugi::xml_node node) const
{
  if (!FExportStrokeDashToSVG) return;
  const char* pattern = nullptr;
  switch (FDash) {
  case TStrokeDash::Dash:
    pattern = "3 1";
    break;
  case TStrokeDash::Dot:
    pattern = "1";
    break;
  case TStrokeDash::DashDot:
    pattern = "3 1 1 1";
    break;
  case TStrokeDash::DashDotDot:
    pattern = "3 1 1 1 1 1";
    break;
  case TStrokeDash::Solid:
  case TStrokeDash::Custom:
    break;
  }
  if (pattern) setAttribute(node, "stroke-dasharray", pattern);
}

void TSK_Path::addToSVG(pugi::xml_node svgNode, bool ConvertHolesToDots, float DotSize) const
{
  pugi::xml_node el;
  auto outlinePath = [&] {
    el = svgNode.append_child("path");
    setAttribute(el, "d", FData.Data());
    setAttribute(el, "fill", "none");
    setDashArrayForSVG(el);
  };

  if (FShapeType == ShapeKind::Line) {
    el = svgNode.append_child("line");
    setAttribute(el, "x1", fixed3(FStartPt.x));
    setAttribute(el, "y1", fixed3(FStartPt.y));
    setAttribute(el, "x2", fixed3(FEndPt.x));
    setAttribute(el, "y2", fixed3(FEndPt.y));
    setDashArrayForSVG(el);
  } else if (FShapeType == ShapeKind::Bezier) {
    el = svgNode.append_child("path");
    setAttribute(el, "d",
                 "M" + pointText3(FStartPt) + " C" + pointText3(FBezierCp1) + " " + pointText3(FBezierCp2) + " " +
                     pointText3(FEndPt));
    setAttribute(el, "fill", "none");
    setDashArrayForSVG(el);
  } else if (FShapeType == ShapeKind::Ellipse && FWidth == FHeight) {
    el = svgNode.append_child("circle");
    setAttribute(el, "cx", fixed3(FCenter.x));
    setAttribute(el, "cy", fixed3(FCenter.y));
    setAttribute(el, "r", fixed3(FWidth / 2.0f));
    setAttribute(el, "fill", "none");
    setDashArrayForSVG(el);
  } else if (FShapeType == ShapeKind::Ellipse) {
    el = svgNode.append_child("ellipse");
    setAttribute(el, "cx", fixed3(FCenter.x));
    setAttribute(el, "cy", fixed3(FCenter.y));
    setAttribute(el, "rx", fixed3(FWidth / 2.0f));
    setAttribute(el, "ry", fixed3(FHeight / 2.0f));
    setAttribute(el, "fill", "none");
    setDashArrayForSVG(el);
  } else if (FShapeType == ShapeKind::Arc && std::fabs(FSweepAngle) <= kMaxSvgCubicArcSweep) {
    // Written like a Bezier curve, one cubic per piece of at most 90 degrees: a single cubic
    // over a half circle would bulge visibly.
    std::string d;
    for (const auto& piece : arcAsCubicPieces(*this)) {
      if (d.empty()) d = "M" + pointText3(piece->FStartPt);
      d += " C" + pointText3(piece->FBezierCp1) + " " + pointText3(piece->FBezierCp2) + " " + pointText3(piece->FEndPt);
    }
    el = svgNode.append_child("path");
    setAttribute(el, "d", d);
    setAttribute(el, "fill", "none");
    setDashArrayForSVG(el);
  } else if (FShapeType == ShapeKind::Arc) {
    outlinePath();
  } else if (isDotLike(*this, ConvertHolesToDots)) {
    el = svgNode.append_child("circle");
    setAttribute(el, "cx", fixed3(FCenter.x));
    setAttribute(el, "cy", fixed3(FCenter.y));
    setAttribute(el, "r", skivora::formatFixed(DotSize, 2));
    setAttribute(el, "fill", "none");
  } else if (FShapeType == ShapeKind::StitchHole || FShapeType == ShapeKind::Other || FShapeType == ShapeKind::Text) {
    outlinePath();
  }
  if (!el) return;
  setAttribute(el, "stroke", ColorToSVGHex(FColor));
  setAttribute(el, "stroke-width", fixed3(double(FThickness) * 0.1));
}

std::string TSK_Path::ToSVG_path(bool Skip_M) const
{
  if (FShapeType == ShapeKind::Arc) {
    std::string text;
    bool first = true;
    for (const auto& piece : arcAsCubicPieces(*this)) {
      if (first && !Skip_M) text += "M" + pointText4(piece->FStartPt) + " ";
      first = false;
      text += "C" + pointText4(piece->FBezierCp1) + " " + pointText4(piece->FBezierCp2) + " " +
              pointText4(piece->FEndPt) + " ";
    }
    return text;
  }
  std::string text = Skip_M ? std::string() : "M" + pointText3(FStartPt) + " ";
  if (FShapeType == ShapeKind::Line) {
    text += "L" + pointText3(FEndPt) + " ";
  } else if (FShapeType == ShapeKind::Bezier) {
    text += "C" + pointText3(FBezierCp1) + " " + pointText3(FBezierCp2) + " " + pointText3(FEndPt) + " ";
  }
  return text;
}

void TSK_Path::addToDXF(std::vector<std::string>* DxfR12, TDXFR14Writer* DxfR14, bool ConvertHolesToDots, float DotSize,
                        const std::string& LayerName, bool FlipYAixis) const
{
  if (!DxfR12 && !DxfR14) throw std::invalid_argument("addToDXF needs an R12 line list or an R14 writer");
  const double yFactor = FlipYAixis ? -1.0 : 1.0;
  const std::string r14Layer = std::to_string(FPalletIndex);
  const int r14Color = TDXFR14Writer::kColorByLayer;

  auto writeR12Line = [&](const TPointF& p, const TPointF& q) {
    appendR12(*DxfR12, {"0", "LINE", "8", LayerName, "10", fixed3(p.x), "20", fixed3(p.y * yFactor), "11", fixed3(q.x),
                        "21", fixed3(q.y * yFactor)});
  };
  auto writeR12Circle = [&](const TPointF& c, double radius) {
    appendR12(*DxfR12,
              {"0", "CIRCLE", "8", LayerName, "10", fixed3(c.x), "20", fixed3(c.y * yFactor), "40", fixed3(radius)});
  };
  auto writeR12Segments = [&] {
    if (DxfR12) {
      for (const TRectF& r : getIntervals(false)) writeR12Line(r.topLeft(), r.bottomRight());
    } else {
      DxfR14->AddPathData(FData, r14Layer, r14Color, FDash);
    }
  };

  if (FShapeType == ShapeKind::Line) {
    if (DxfR12)
      writeR12Line(FStartPt, FEndPt);
    else
      DxfR14->AddLine(FStartPt, FEndPt, r14Layer, r14Color, FDash);
  } else if (FShapeType == ShapeKind::Bezier) {
    if (DxfR12)
      writeR12Segments();
    else
      DxfR14->AddBezierSpline(FStartPt, FBezierCp1, FBezierCp2, FEndPt, r14Layer, r14Color, FDash);
  } else if (FShapeType == ShapeKind::Ellipse && std::fabs(double(FWidth) - double(FHeight)) < kDxfCircleTolerance) {
    if (DxfR12)
      writeR12Circle(FCenter, FWidth / 2.0f);
    else
      DxfR14->AddCircle(FCenter, FWidth / 2.0f, r14Layer, r14Color, FDash);
  } else if (FShapeType == ShapeKind::Ellipse) {
    if (DxfR12)
      writeR12Segments();
    else
      DxfR14->AddEllipse(FCenter, FWidth / 2.0f, FHeight / 2.0f, FRotation, r14Layer, r14Color, FDash);
  } else if (FShapeType == ShapeKind::Arc) {
    if (DxfR12) {
      writeR12Segments();
    } else {
      // The writer picks the point order whose counter-clockwise sweep fits; a half circle fits
      // both ways and takes the first point as its start. A positive sweep turns clockwise on
      // screen, so its counter-clockwise DXF arc starts at the end point: hand that one first,
      // or the half circle comes out on the wrong side.
      const bool clockwise = FSweepAngle > 0;
      DxfR14->AddArcCenterTwoPointsAbsSweep(FCenter, clockwise ? FEndPt : FStartPt, clockwise ? FStartPt : FEndPt,
                                            std::fabs(FSweepAngle), r14Layer, r14Color, FDash, kArcAngleTolDeg,
                                            kArcRadiusTol);
    }
  } else if (isDotLike(*this, ConvertHolesToDots)) {
    if (DxfR12)
      writeR12Circle(FCenter, DotSize);
    else
      DxfR14->AddCircle(FCenter, DotSize, r14Layer, r14Color, FDash);
  } else if (FShapeType == ShapeKind::StitchHole || FShapeType == ShapeKind::Other || FShapeType == ShapeKind::Text) {
    writeR12Segments();
  }
}

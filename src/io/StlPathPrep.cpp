#include "io/StlPathPrep.h"

#include "geometry/FiniteGeometry.h"
#include "io/PlanarRegions.h"
#include "platform/NumberText.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <numbers>
#include <unordered_set>

namespace skivora {

namespace {

// Steps per curve and point tolerance of the flattening that decides whether text is a polygon.
constexpr int kTestSteps = 32;
constexpr float kTestTolerance = 0.0001f;
// From here out single values are at least 1 mm apart: a closed outline that has no area there
// is a piece its positions could not hold (a 20 mm piece at 10^9 mm), not one drawn flat.
constexpr double kCollapseDistance = 8388608.0; // 2^23 mm

// One command: its letter, then each point as "x,y" (four decimals) followed by a blank.
std::string commandText(char letter, std::initializer_list<TPointF> points)
{
  std::string text(1, letter);
  for (const TPointF& p : points) {
    text += formatFixed(p.x, 4);
    text += ',';
    text += formatFixed(p.y, 4);
    text += ' ';
  }
  return text;
}

std::string moveText(const TPointF& p)
{
  return commandText('M', {p});
}

std::string lineText(const TPointF& p)
{
  return commandText('L', {p});
}

std::string cubicText(const TPointF& c1, const TPointF& c2, const TPointF& end)
{
  return commandText('C', {c1, c2, end});
}

float distanceBetween(const TPointF& a, const TPointF& b)
{
  return std::hypot(a.x - b.x, a.y - b.y);
}

// A circle about the centre as four quarter arcs, each one cubic: the first starts at
// centre − (r, 0), each ends at its start turned by +90 degrees.
std::string circleText(const TPointF& centre, float radius, bool continuing)
{
  std::string text;
  TPointF start{centre.x - radius, centre.y};
  if (!continuing) text += moveText(start);
  for (int quarter = 0; quarter < 4; ++quarter) {
    const TPointF d = start - centre;
    const TPointF end = centre + TPointF{-d.y, d.x};
    TSK_Path arc(0, 0, 1.0f, TStrokeDash::Solid, -1);
    arc.drawArcPath(centre, {radius, radius}, start, end, 90.0f);
    arc.convertArcToBezier();
    text += cubicText(arc.FBezierCp1, arc.FBezierCp2, end);
    start = end;
  }
  return text;
}

bool isChainKind(const TSK_Path& shape)
{
  return IsLineArcOrBezier(shape);
}

std::string joinLines(const std::vector<std::string>& texts)
{
  std::string joined;
  for (const std::string& t : texts) {
    if (!joined.empty()) joined += ' ';
    joined += t;
  }
  return joined;
}

bool isBlank(const std::string& text)
{
  return std::all_of(text.begin(), text.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
}

std::optional<TPathData> pathDataFromText(const std::string& text)
{
  if (isBlank(text)) return std::nullopt;
  return TPathData(text);
}

using Group = std::vector<TSK_Path*>;

void removeFrom(Group& group, const TSK_Path* shape)
{
  const auto it = std::find(group.begin(), group.end(), shape);
  if (it != group.end()) group.erase(it);
}

// Backward walk: from the piece to the first piece of its chain, through pieces of the same
// stroke whose start or end touches the current piece's start; those drawn the other way are
// reversed. A loop stops where the walk meets a piece already visited. Iterative, so a chain of
// any length walks in constant stack.
TSK_Path* chainPieces(TSK_Path* piece, const Group& group, float tolerance)
{
  if (!isChainKind(*piece)) return piece;
  std::unordered_set<const TSK_Path*> visited{piece};
  TSK_Path* current = piece;
  for (;;) {
    TSK_Path* found = nullptr;
    for (TSK_Path* s : group) {
      if (!isChainKind(*s) || visited.count(s) || !SameStrokeForSTL(*s, *current)) continue;
      const float toStart = distanceBetween(s->FStartPt, current->FStartPt);
      const float toEnd = distanceBetween(s->FEndPt, current->FStartPt);
      if (toStart < tolerance || toEnd < tolerance) {
        if (toEnd > toStart) s->reversePath();
        found = s;
        break;
      }
    }
    if (!found) return current;
    visited.insert(found);
    current = found;
  }
}

// Forward step: the first other piece touching the piece's end, whatever its stroke, turned so
// that it starts there.
TSK_Path* nextChainPiece(TSK_Path* piece, const Group& group, float tolerance)
{
  if (!isChainKind(*piece)) return nullptr;
  for (TSK_Path* s : group) {
    if (s == piece || !isChainKind(*s)) continue;
    const float toStart = distanceBetween(s->FStartPt, piece->FEndPt);
    const float toEnd = distanceBetween(s->FEndPt, piece->FEndPt);
    if (toStart < tolerance || toEnd < tolerance) {
      if (toStart > toEnd) s->reversePath();
      return s;
    }
  }
  return nullptr;
}

bool continuesChain(const TSK_Path& shape)
{
  switch (shape.Kind()) {
  case TShapeKind::Line:
  case TShapeKind::Bezier:
  case TShapeKind::Ellipse:
  case TShapeKind::Arc:
  case TShapeKind::StitchHole:
    return true;
  default:
    return false;
  }
}

std::vector<Group> groupsOf(const std::vector<TSK_Path*>& selection, const std::vector<int32_t>& groupIds)
{
  Group rest = selection;
  std::vector<Group> groups;
  for (int32_t id : groupIds) {
    Group g;
    for (TSK_Path* s : rest)
      if (s->FGroupID == id) g.push_back(s);
    if (g.empty()) continue;
    std::erase_if(rest, [id](const TSK_Path* s) { return s->FGroupID == id; });
    groups.push_back(std::move(g));
  }
  if (!rest.empty()) groups.push_back(std::move(rest));
  return groups;
}

// Walks one group's shapes into outline texts; every processed shape goes back to the selection.
struct OutlineTexts {
  std::vector<std::string> all, pieces, holes;
  int collapsedFar = 0; // closed outlines with no area, too far out for single values to keep it
};

bool collapsedFarOut(const std::string& text)
{
  if (text.find_first_of("zZ") == std::string::npos) return false;
  const TPathData path(text);
  for (const TPathPoint& p : path.points())
    if (!(std::fabs(double(p.Point.x)) < kCollapseDistance && std::fabs(double(p.Point.y)) < kCollapseDistance))
      return true;
  return false;
}

void processGroup(Group group, std::vector<TSK_Path*>& selection, const TSTLPathPrepSettings& settings,
                  OutlineTexts& outlines)
{
  // A stitching hole never joins a chain: its outline is always offered on its own.
  auto offer = [&](const std::string& text, const TSK_Path& shape) {
    if (!PathDataHasPolygon(text)) {
      if (!isKind(shape, TShapeKind::StitchHole) && collapsedFarOut(text)) ++outlines.collapsedFar;
      return;
    }
    outlines.all.push_back(text);
    (isKind(shape, TShapeKind::StitchHole) ? outlines.holes : outlines.pieces).push_back(text);
  };
  std::string text;
  TSK_Path* previous = nullptr;
  TSK_Path* next = nullptr;
  TPointF chainStart;
  while (!group.empty()) {
    TSK_Path* current = nullptr;
    if (next) {
      current = next;
    } else {
      TSK_Path* first = group.front();
      if (first->FIsDimensionLine) {
        group.erase(group.begin());
        continue;
      }
      if (isKind(*first, TShapeKind::Text)) {
        group.erase(group.begin());
        selection.push_back(first);
        continue;
      }
      if (isKind(*first, TShapeKind::Other)) {
        offer(HoleOrShapeOutline(*first, false, settings), *first);
        group.erase(group.begin());
        selection.push_back(first);
        continue;
      }
      current = chainPieces(first, group, settings.JoinTolerance);
      chainStart = current->FStartPt;
    }

    next = nextChainPiece(current, group, settings.JoinTolerance);
    if ((previous || next) && continuesChain(*current)) {
      text += HoleOrShapeOutline(*current, previous != nullptr, settings);
      if (next) {
        previous = current;
      } else {
        if (distanceBetween(chainStart, current->FEndPt) < settings.JoinTolerance) text += "z";
        offer(text, *current);
        previous = nullptr;
        text.clear();
      }
    } else {
      offer(HoleOrShapeOutline(*current, false, settings), *current);
      previous = nullptr;
      text.clear();
    }
    removeFrom(group, current);
    selection.push_back(current);
  }
}

} // namespace

bool SameStrokeForSTL(const TSK_Path& a, const TSK_Path& b)
{
  return a.FColor == b.FColor && a.FThickness == b.FThickness && a.FDash == b.FDash;
}

std::string ShapeToPathText(TSK_Path& shape, bool continuing)
{
  switch (shape.Kind()) {
  case TShapeKind::Bezier:
    return (continuing ? std::string() : moveText(shape.FStartPt)) +
           cubicText(shape.FBezierCp1, shape.FBezierCp2, shape.FEndPt);
  case TShapeKind::Arc: {
    std::unique_ptr<TSK_Path> copy = shape.createCopy();
    std::vector<std::unique_ptr<TSK_Path>> pieces = copy->splitArc();
    pieces.push_back(std::move(copy));
    std::string text = continuing ? std::string() : moveText(pieces.front()->FStartPt);
    for (const auto& piece : pieces) {
      piece->convertArcToBezier();
      text += cubicText(piece->FBezierCp1, piece->FBezierCp2, piece->FEndPt);
    }
    return text;
  }
  case TShapeKind::Ellipse:
    // Within 0.01 the ellipse is taken for a circle.
    if (std::fabs(shape.FWidth - shape.FHeight) <= 0.01f)
      return circleText(shape.GetCenter(), shape.FWidth / 2.0f, continuing);
    return shape.Data().Data();
  case TShapeKind::Line:
    return (continuing ? std::string() : moveText(shape.FStartPt)) + lineText(shape.FEndPt);
  default:
    return shape.Data().Data();
  }
}

std::string RoundHoleOutline(const TPointF& centre, float diameter)
{
  // The radius is a quarter of the value: the hole's diameter is half of it.
  return circleText(centre, diameter / 4.0f, false) + "z ";
}

std::string RhombusHoleOutline(TSK_Path& hole, float length, float width)
{
  double angle = 0.0;
  if (hole.FStitchType == "D")
    angle = 32.0;
  else if (hole.FStitchType == "F")
    angle = 45.0;
  else if (hole.FStitchType == "L")
    angle = 0.0;
  else
    return {};
  if (!hole.FStitchInversed) angle = -angle;
  const double theta = (double(hole.FRotation) + angle) * std::numbers::pi / 180.0;
  const double c = std::cos(theta), s = std::sin(theta);
  const TPointF centre = hole.getBoundary(true).center();
  const TPointF corners[4] = {
      {0.0f, -length / 2.0f}, {width / 2.0f, 0.0f}, {0.0f, length / 2.0f}, {-width / 2.0f, 0.0f}};
  std::string text;
  for (int i = 0; i < 4; ++i) {
    const TPointF p{float(corners[i].x * c - corners[i].y * s) + centre.x,
                    float(corners[i].x * s + corners[i].y * c) + centre.y};
    text += commandText(i == 0 ? 'M' : 'L', {p});
  }
  return text + "Z ";
}

std::string HoleOrShapeOutline(TSK_Path& shape, bool continuing, const TSTLPathPrepSettings& settings)
{
  if (!isKind(shape, TShapeKind::StitchHole)) return ShapeToPathText(shape, continuing);
  if (settings.RoundHoles) return RoundHoleOutline(shape.getBoundary(true).center(), settings.StitchDiameter);
  float length = 0.0f, width = 0.0f;
  if (shape.FStitchType == "D") {
    length = settings.DiamondL;
    width = settings.DiamondW;
  } else if (shape.FStitchType == "F") {
    length = settings.EuropeanL;
    width = settings.EuropeanW;
  } else if (shape.FStitchType == "L") {
    length = settings.FlatL;
    width = settings.FlatW;
  }
  // Sizes at or below 0.01 mm make no hole worth cutting: the hole keeps its own outline.
  if (length > 0.01f && width > 0.01f) {
    std::string rhombus = RhombusHoleOutline(shape, length, width);
    if (!rhombus.empty()) return rhombus;
  }
  return shape.Data().Data();
}

bool PathDataHasPolygon(const std::string& text)
{
  if (isBlank(text)) return false;
  return !PathDataToPolygons(TPathData(text), kTestSteps, kTestTolerance).empty();
}

bool TextInsideOutline(TSK_Path& text, const std::string& outlineText)
{
  if (isBlank(outlineText)) return false;
  const std::vector<TPolygon> polygons = PathDataToPolygons(TPathData(outlineText), kTestSteps, kTestTolerance);
  if (polygons.empty()) return false;
  const TPointF probe = text.getBoundary(true).center();
  for (const TPolygon& p : polygons)
    if (PointInRing(probe, CleanPolygon(p, 1e-6f))) return true;
  return false;
}

TSTLOutlineResult BuildSTLOutlines(std::vector<TSK_Path*>& selection, const std::vector<int32_t>& groupIds,
                                   const TSTLPathPrepSettings& settings)
{
  const auto farShapes = std::erase_if(selection, [](const TSK_Path* s) { return !fitsSinglePrecision(*s); });
  std::vector<Group> groups = groupsOf(selection, groupIds);
  selection.clear();
  OutlineTexts outlines;
  for (Group& g : groups) processGroup(std::move(g), selection, settings, outlines);

  TSTLOutlineResult result;
  result.FarShapes = int(farShapes);
  result.CollapsedFar = outlines.collapsedFar;
  const std::string outlineText = joinLines(outlines.all);
  result.Outlines = pathDataFromText(outlineText);
  result.PieceOutlines = pathDataFromText(joinLines(outlines.pieces));
  result.HoleOutlines = pathDataFromText(joinLines(outlines.holes));
  if (result.Outlines && settings.EngraveDepth > 0.0f) {
    std::vector<std::string> texts;
    for (TSK_Path* s : selection)
      if (isKind(*s, TShapeKind::Text) && TextInsideOutline(*s, outlineText)) texts.push_back(s->Data().Data());
    result.TextPaths = pathDataFromText(joinLines(texts));
  }
  return result;
}

} // namespace skivora

#include "geometry/OutlineIntersections.h"

#include "geometry/GeometryHelpers.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kEndContact = 0.1f; // ends in contact, end near a vertex, merging records
constexpr float kBoxGap = 0.01f;    // boxes still overlapping; per-piece box margin; short pieces
constexpr double kOnPieces = 0.05;  // slack of the test that a crossing lies on both pieces
constexpr double kAxisRise = 0.001; // rise or run that makes a piece horizontal or vertical
constexpr double kParallel = 0.001; // slopes within this are parallel

double roundTo4Even(double v)
{
  return std::nearbyint(v * 10000.0) / 10000.0;
}

TPointF rounded4(const TPointF& p)
{
  return {float(roundTo4Even(p.x)), float(roundTo4Even(p.y))};
}

bool outsideBox(const TPointF& a, const TPointF& b, const TRectF& box)
{
  return (a.x < box.Left - kBoxGap && b.x < box.Left - kBoxGap) ||
         (a.x > box.Right + kBoxGap && b.x > box.Right + kBoxGap) ||
         (a.y < box.Top - kBoxGap && b.y < box.Top - kBoxGap) ||
         (a.y > box.Bottom + kBoxGap && b.y > box.Bottom + kBoxGap);
}

bool within(double v, double a, double b)
{
  return v >= std::min(a, b) - kOnPieces && v <= std::max(a, b) + kOnPieces;
}

// Offers a record to the result: refused when one already lies closer than 0.1.
void offer(TIntersectionList& result, std::unique_ptr<TIntersection> rec)
{
  for (const auto& r : result)
    if (PointDistance(r->FPoint, rec->FPoint) < kEndContact) return;
  rec->FPathID1 = rec->FPath1 ? rec->FPath1->ID() : -1;
  rec->FPathID2 = rec->FPath2 ? rec->FPath2->ID() : -1;
  result.push_back(std::move(rec));
}

bool isEnd(const TSK_Path& s, const TPointF& p)
{
  return IsSamePoint(p, s.FStartPt, 0) || IsSamePoint(p, s.FEndPt, 0);
}

} // namespace

bool CalcLinesCrossPoint(const TPointF& p1in, const TPointF& p2in, const TPointF& q1in, const TPointF& q2in,
                         TPointF& pt)
{
  const double p1x = roundTo4Even(p1in.x), p1y = roundTo4Even(p1in.y);
  const double p2x = roundTo4Even(p2in.x), p2y = roundTo4Even(p2in.y);
  const double q1x = roundTo4Even(q1in.x), q1y = roundTo4Even(q1in.y);
  const double q2x = roundTo4Even(q2in.x), q2y = roundTo4Even(q2in.y);
  const bool pVertical = std::fabs(p1x - p2x) <= kAxisRise;
  const bool pHorizontal = std::fabs(p1y - p2y) <= kAxisRise;
  const bool qVertical = std::fabs(q1x - q2x) <= kAxisRise;
  const bool qHorizontal = std::fabs(q1y - q2y) <= kAxisRise;
  const double a1 = pVertical ? 0.0 : (p2y - p1y) / (p2x - p1x);
  const double b1 = p1y - a1 * p1x;
  const double a2 = qVertical ? 0.0 : (q2y - q1y) / (q2x - q1x);
  const double b2 = q1y - a2 * q1x;
  if (std::fabs(a1 - a2) <= kParallel && std::fabs(a1) > kParallel && std::fabs(a2) > kParallel) return false;

  double x = 0, y = 0;
  if (pHorizontal) {
    y = (p1y + p2y) / 2;
    if (qVertical)
      x = (q1x + q2x) / 2;
    else if (qHorizontal)
      return false;
    else
      x = (b1 - b2) / a2;
  } else if (qHorizontal) {
    y = (q1y + q2y) / 2;
    if (pVertical)
      x = (p1x + p2x) / 2;
    else
      x = (b2 - b1) / a1;
  } else if (pVertical && qVertical) {
    return false;
  } else if (pVertical) {
    x = p1x;
    y = a2 * x + b2;
  } else if (qVertical) {
    x = q1x;
    y = a1 * x + b1;
  } else {
    // Long, nearly level pieces can reach here with equal slopes: parallel, no crossing.
    if (a1 == a2) return false;
    x = (b2 - b1) / (a1 - a2);
    y = a1 * x + b1;
  }
  if (!std::isfinite(x) || !std::isfinite(y)) return false;
  pt = {float(x), float(y)};
  return true;
}

bool TSK_Path::doesItIntersectWith(TSK_Path* tp)
{
  const TRectF A = getBoundary(false);
  const TRectF B = tp->getBoundary(false);
  if (B.Left - A.Right > kBoxGap) return false;
  if (A.Left - B.Right > kBoxGap) return false;
  if (B.Top - A.Bottom > kBoxGap) return false;
  if (A.Top - B.Bottom > kBoxGap) return false;
  return true;
}

TIntersectionList TSK_Path::calcIntersectionsWith(TSK_Path* T, const TShapeList* list, bool ExtendLines)
{
  TSK_Path* S = this;
  TIntersectionList result;
  if (!T) return result;
  for (TShapeKind kind : {TShapeKind::Other, TShapeKind::Text, TShapeKind::StitchHole})
    if (isKindIgnoringCase(*S, kind) || isKindIgnoringCase(*T, kind)) return result;
  if (list && S->FLayerID != T->FLayerID &&
      (list->GetIsIndependentLayer(S->FLayerID) || list->GetIsIndependentLayer(T->FLayerID)))
    return result;

  // End contacts (not for ellipses, whose start and end are only where the outline begins).
  bool sEndMarked[2] = {false, false};
  bool tEndMarked[2] = {false, false};
  const bool sEllipse = isKindIgnoringCase(*S, TShapeKind::Ellipse);
  const bool tEllipse = isKindIgnoringCase(*T, TShapeKind::Ellipse);
  if (!sEllipse && !tEllipse) {
    const TPointF sEnds[2] = {S->FStartPt, S->FEndPt};
    const TPointF tEnds[2] = {T->FStartPt, T->FEndPt};
    for (int i = 0; i < 2; ++i)
      for (int j = 0; j < 2; ++j)
        if (PointDistance(sEnds[i], tEnds[j]) < kEndContact) {
          offer(result, std::make_unique<TIntersection>(sEnds[i], S, T));
          sEndMarked[i] = tEndMarked[j] = true;
        }
  }
  if (S->FIsDimensionLine || T->FIsDimensionLine) return result;
  if (!doesItIntersectWith(T) && !ExtendLines) return result;

  const bool sLine = isKindIgnoringCase(*S, TShapeKind::Line);
  const bool tLine = isKindIgnoringCase(*T, TShapeKind::Line);
  const float limitS = (sEllipse && !tLine) ? std::max(S->FWidth, S->FHeight) / 1.5f : -1.0f;
  const float limitT = (tEllipse && !sLine) ? std::max(T->FWidth, T->FHeight) / 1.5f : -1.0f;
  const TPointF centreS = limitS >= 0 ? S->GetCenter() : TPointF{};
  const TPointF centreT = limitT >= 0 ? T->GetCenter() : TPointF{};
  const TRectF boxS = S->getBoundary(false);
  const TRectF boxT = T->getBoundary(false);

  TIntersectionList candidates;
  const auto& sp = S->Data().points();
  const auto& tp = T->Data().points();
  for (size_t i = 1; i < sp.size(); ++i) {
    TPointF p1 = sp[i - 1].Point;
    TPointF p2 = sp[i].Point;
    if (limitT >= 0 && (PointDistance(p1, centreT) > limitT || PointDistance(p2, centreT) > limitT)) continue;
    p1 = rounded4(p1);
    p2 = rounded4(p2);
    if (IsSamePoint(p1, p2, kBoxGap)) continue;
    if (sp[i].Kind != TPathPointKind::LineTo) continue;
    if (!sLine && outsideBox(p1, p2, boxT)) continue;
    for (size_t j = 1; j < tp.size(); ++j) {
      const TPointF q1 = tp[j - 1].Point;
      const TPointF q2 = tp[j].Point;
      if (limitS >= 0 && (PointDistance(q1, centreS) > limitS || PointDistance(q2, centreS) > limitS)) continue;
      if (samePointF(q1, q2)) continue;
      if (tp[j].Kind != TPathPointKind::LineTo) continue;
      if (!tLine && outsideBox(q1, q2, boxS)) continue;
      TPointF pt;
      if (IsSamePoint(p1, q1, 0) || IsSamePoint(p1, q2, 0))
        pt = p1;
      else if (IsSamePoint(p2, q1, 0) || IsSamePoint(p2, q2, 0))
        pt = p2;
      else if (!CalcLinesCrossPoint(p1, p2, q1, q2, pt))
        continue;
      if (!ExtendLines && !(within(pt.x, p1.x, p2.x) && within(pt.x, q1.x, q2.x) && within(pt.y, p1.y, p2.y) &&
                            within(pt.y, q1.y, q2.y)))
        continue;
      if (std::any_of(candidates.begin(), candidates.end(),
                      [&](const auto& c) { return IsSamePoint(c->FPoint, pt, 0); }))
        continue;
      auto rec = std::make_unique<TIntersection>(pt, S, T);
      rec->FIsCrossing = !(isEnd(*S, pt) && isEnd(*T, pt));
      candidates.push_back(std::move(rec));
    }
  }
  for (auto& c : candidates) offer(result, std::move(c));

  // Ends lying on the other outline: any point of it closer than 0.1 counts.
  auto endOnOutline = [&](const TPointF& end, const std::vector<TPathPoint>& other) {
    return std::any_of(other.begin(), other.end(),
                       [&](const TPathPoint& p) { return PointDistance(p.Point, end) < kEndContact; });
  };
  if (!sEllipse) {
    const TPointF ends[2] = {S->FStartPt, S->FEndPt};
    for (int i = 0; i < 2; ++i)
      if (!sEndMarked[i] && endOnOutline(ends[i], tp)) offer(result, std::make_unique<TIntersection>(ends[i], S, T));
  }
  if (!tEllipse) {
    const TPointF ends[2] = {T->FStartPt, T->FEndPt};
    for (int i = 0; i < 2; ++i)
      if (!tEndMarked[i] && endOnOutline(ends[i], sp)) offer(result, std::make_unique<TIntersection>(ends[i], S, T));
  }
  return result;
}

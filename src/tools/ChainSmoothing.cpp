#include "tools/ChainSmoothing.h"

#include "canvas/HitTest.h"
#include "document/UndoHistory.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "platform/Json.h"
#include "tools/EditContext.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>

namespace skivora {

namespace {

constexpr size_t kMaxChain = 500;
// A handle set within this distance (mm) of where it was has not moved.
constexpr float kUnmoved = 1e-5f;

bool isChainKind(const TSK_Path& s)
{
  return isKind(s, TShapeKind::Line) || isKind(s, TShapeKind::Bezier) || isKind(s, TShapeKind::Arc);
}

bool isBezier(const TSK_Path& s)
{
  return isKind(s, TShapeKind::Bezier);
}

// Joints are found with a generous tolerance: pieces drawn by hand rarely meet exactly.
bool coincide(TPointF a, TPointF b)
{
  return std::fabs(a.x - b.x) <= 0.5f && std::fabs(a.y - b.y) <= 0.5f;
}

bool inChain(const std::vector<TSK_Path*>& chain, const TSK_Path* s)
{
  return std::find(chain.begin(), chain.end(), s) != chain.end();
}

// The one shape near p not yet in the chain; null when there is none or more than one.
TSK_Path* soleNeighbour(const TShapeList& document, const std::vector<TSK_Path*>& chain, TPointF p)
{
  TSK_Path* found = nullptr;
  for (TSK_Path* s : ShapesNearPoint(document, p)) {
    if (inChain(chain, s) || s == found) continue;
    if (found) return nullptr;
    found = s;
  }
  return found;
}

TPointF normalize(TPointF v)
{
  const double len = std::hypot(double(v.x), double(v.y));
  if (len > 1e-9) return {float(v.x / len), float(v.y / len)};
  return {1, 0};
}

// The direction of travel from start towards end, at one end of the piece.
TPointF endDirection(const TSK_Path& piece, bool atStart)
{
  if (isBezier(piece))
    return atStart ? normalize(piece.FBezierCp1 - piece.FStartPt) : normalize(piece.FEndPt - piece.FBezierCp2);
  if (isKind(piece, TShapeKind::Line)) return normalize(piece.FEndPt - piece.FStartPt);
  if (isKind(piece, TShapeKind::Arc)) {
    TPointF r = (atStart ? piece.FStartPt : piece.FEndPt) - piece.FCenter;
    const double len = std::hypot(double(r.x), double(r.y));
    if (len > 1e-9) r = {float(r.x / len), float(r.y / len)};
    const float s = piece.FSweepAngle >= 0 ? 1.0f : -1.0f;
    return {-r.y * s, r.x * s};
  }
  return {1, 0};
}

// The direction the chain passes p in on this piece's side.
TPointF directionAt(const TSK_Path& piece, TPointF p, bool arriving)
{
  const bool atStart = coincide(p, piece.FStartPt);
  if (arriving) return atStart ? -endDirection(piece, true) : endDirection(piece, false);
  return atStart ? endDirection(piece, true) : -endDirection(piece, false);
}

std::optional<TPointF> jointPoint(const TSK_Path& a, const TSK_Path& b)
{
  if (coincide(a.FEndPt, b.FStartPt) || coincide(a.FEndPt, b.FEndPt)) return a.FEndPt;
  if (coincide(a.FStartPt, b.FStartPt) || coincide(a.FStartPt, b.FEndPt)) return a.FStartPt;
  return std::nullopt;
}

float distance(TPointF a, TPointF b)
{
  return float(std::hypot(double(a.x) - b.x, double(a.y) - b.y));
}

struct Chain {
  std::vector<TSK_Path*> pieces;
  bool closed = false;
  int joints() const { return closed ? int(pieces.size()) : int(pieces.size()) - 1; }
  TSK_Path& a(int k) const { return *pieces[size_t(k)]; }
  TSK_Path& b(int k) const { return *pieces[size_t(k + 1) % pieces.size()]; }
};

class Smoother {
public:
  explicit Smoother(const EditContext& ctx) : m_ctx(ctx) {}

  // The handle at p becomes `to`; the curve is redrawn with its intersections renewed.
  void setHandle(TSK_Path& curve, TPointF p, TPointF to)
  {
    const bool atStart = coincide(p, curve.FStartPt);
    // Smoothing a smooth chain again sets every handle where it already is: counted, as the
    // reply counts handles set, but no change that would earn an undo step.
    if (distance(atStart ? curve.FBezierCp1 : curve.FBezierCp2, to) > kUnmoved) moved = true;
    m_ctx.RemoveIntersectionsOf(&curve);
    curve.drawBezierPath(curve.FStartPt, atStart ? to : curve.FBezierCp1, atStart ? curve.FBezierCp2 : to,
                         curve.FEndPt);
    m_ctx.UpdateIntersectionsOf(&curve);
    ++updated;
  }

  static TPointF handleAt(const TSK_Path& curve, TPointF p)
  {
    return coincide(p, curve.FStartPt) ? curve.FBezierCp1 : curve.FBezierCp2;
  }

  void g1(const Chain& chain)
  {
    for (int k = 0; k < chain.joints(); ++k) {
      TSK_Path& a = chain.a(k);
      TSK_Path& b = chain.b(k);
      const auto p = jointPoint(a, b);
      if (!p) continue;
      const TPointF dA = directionAt(a, *p, true);
      const TPointF dB = directionAt(b, *p, false);
      const bool aFixed = !isBezier(a);
      const bool bFixed = !isBezier(b);
      if (aFixed && bFixed) continue;
      const TPointF t = aFixed ? dA : bFixed ? dB : normalize(dA + dB);
      if (std::fabs(t.x) + std::fabs(t.y) < 1e-6f) continue;
      if (!aFixed) {
        const float len = distance(*p, handleAt(a, *p));
        if (len > 1e-6f) setHandle(a, *p, *p - t * len);
      }
      if (!bFixed) {
        const float len = distance(*p, handleAt(b, *p));
        if (len > 1e-6f) setHandle(b, *p, *p + t * len);
      }
    }
  }

  void g2(const Chain& chain)
  {
    for (int k = 0; k < chain.joints(); ++k) {
      TSK_Path& a = chain.a(k);
      TSK_Path& b = chain.b(k);
      if (!isBezier(a) || !isBezier(b)) continue;
      const auto p = jointPoint(a, b);
      if (!p) continue;
      const TPointF ha = handleAt(a, *p);
      const TPointF hb = handleAt(b, *p);
      const float la = distance(ha, *p);
      const float lb = distance(hb, *p);
      if (la < 1e-6f && lb < 1e-6f) continue;
      const float m = (la + lb) * 0.5f;
      const TPointF d = normalize(*p - ha);
      if (std::fabs(la - m) > 1e-4f) setHandle(a, *p, *p - d * m);
      if (std::fabs(lb - m) > 1e-4f) setHandle(b, *p, *p + d * m);
    }
  }

  int updated = 0;
  bool moved = false;

private:
  const EditContext& m_ctx;
};

// The far end of the last piece meets the free end of the first. Comparing any end of the two
// would call every joined pair of pieces a loop and smooth its one joint twice.
bool isClosed(const std::vector<TSK_Path*>& pieces)
{
  if (pieces.size() < 2) return false;
  const TSK_Path& first = *pieces.front();
  const TSK_Path& last = *pieces.back();
  const auto firstJoint = jointPoint(first, *pieces[1]);
  const auto lastJoint = jointPoint(*pieces[pieces.size() - 2], last);
  if (!firstJoint || !lastJoint)
    return coincide(last.FEndPt, first.FStartPt) || coincide(last.FEndPt, first.FEndPt) ||
           coincide(last.FStartPt, first.FStartPt) || coincide(last.FStartPt, first.FEndPt);
  const TPointF firstFree = *firstJoint == first.FEndPt ? first.FStartPt : first.FEndPt;
  const TPointF lastFar = coincide(last.FStartPt, *lastJoint) ? last.FEndPt : last.FStartPt;
  return coincide(lastFar, firstFree);
}

TSK_Path* firstWithId(const TShapeList& document, int64_t id)
{
  for (TSK_Path* s : document)
    if (s->ID() == id) return s;
  return nullptr;
}

// Ids are whole numbers written without a fraction or an exponent, within 32 bits, as ids are
// read everywhere else from outside.
int64_t wholeId(const JsonValue& v)
{
  if (v.is_number_unsigned() && v.get<uint64_t>() <= uint64_t(std::numeric_limits<int32_t>::max()))
    return v.get<int64_t>();
  if (v.is_number_integer() && !v.is_number_unsigned()) {
    const int64_t id = v.get<int64_t>();
    if (id >= std::numeric_limits<int32_t>::min() && id <= std::numeric_limits<int32_t>::max()) return id;
  }
  throw std::invalid_argument("shape id is not a whole number within 32 bits");
}

JsonValue notFound(int64_t id)
{
  return JsonValue{{"error", "shape not found"}, {"id", id}};
}

std::string smoothChain(const EditContext& ctx, std::string_view body, bool secondPass)
{
  JsonValue request;
  try {
    request = parseJsonText(body);
  } catch (const JsonError&) {
    return JsonValue{{"error", "invalid JSON body"}}.dump();
  }
  if (!request.is_object()) return JsonValue{{"error", "invalid JSON body"}}.dump();
  const TShapeList& document = ctx.document();
  Chain chain;
  if (request.contains("shapeIds")) {
    const JsonValue& ids = request["shapeIds"];
    if (!ids.is_array()) throw std::invalid_argument("shapeIds is not an array");
    for (const JsonValue& v : ids) {
      const int64_t id = wholeId(v);
      TSK_Path* s = firstWithId(document, id);
      if (!s) return notFound(id).dump();
      chain.pieces.push_back(s);
    }
  } else if (request.contains("shapeId")) {
    const int64_t id = wholeId(request["shapeId"]);
    TSK_Path* s = firstWithId(document, id);
    if (!s) return notFound(id).dump();
    chain.pieces = GetSmoothingChain(document, *s);
  } else {
    return JsonValue{{"error", "shapeId or shapeIds is required"}}.dump();
  }
  if (chain.pieces.empty()) return JsonValue{{"ok", false}, {"error", "no shapes in chain"}}.dump();

  chain.closed = isClosed(chain.pieces);
  Smoother smoother(ctx);
  smoother.g1(chain);
  if (secondPass) smoother.g2(chain);
  // An unchanged drawing takes no undo step: an empty step would only make undo seem broken.
  if (smoother.moved) TakeUndoSnapshot(ctx);
  ctx.services.RefreshCanvas();
  return JsonValue{{"ok", true},
                   {"updatedCount", smoother.updated},
                   {"closedLoop", chain.closed},
                   {"chainLength", chain.pieces.size()}}
      .dump();
}

} // namespace

std::vector<TSK_Path*> GetSmoothingChain(const TShapeList& document, TSK_Path& shape)
{
  std::vector<TSK_Path*> chain;
  if (!isChainKind(shape)) return chain;
  chain.push_back(&shape);
  TPointF tail = shape.FEndPt;
  TPointF head = shape.FStartPt;
  bool grew = true;
  while (grew && chain.size() <= kMaxChain) {
    grew = false;
    if (TSK_Path* next = soleNeighbour(document, chain, tail)) {
      chain.push_back(next);
      tail = coincide(next->FStartPt, tail) ? next->FEndPt : next->FStartPt;
      grew = true;
    }
    if (TSK_Path* prev = soleNeighbour(document, chain, head)) {
      chain.insert(chain.begin(), prev);
      head = coincide(prev->FEndPt, head) ? prev->FStartPt : prev->FEndPt;
      grew = true;
    }
  }
  return chain;
}

std::string SmoothChainG1(const EditContext& ctx, std::string_view body)
{
  return smoothChain(ctx, body, false);
}

std::string SmoothChainG2(const EditContext& ctx, std::string_view body)
{
  return smoothChain(ctx, body, true);
}

} // namespace skivora

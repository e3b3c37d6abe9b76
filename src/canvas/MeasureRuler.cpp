/*
 * Turns a ruler's start and end into drawable geometry and looks for a way between them along the
 * drawing's shapes. The end-point and tick functions are pure calculations, while RulerRoute keeps
 * a network from one call to the next. On each connect the drawing is folded into a single number,
 * and comparing it with the stored one decides between building the network again and merely
 * clearing the previous search.
 */
#include "canvas/MeasureRuler.h"

#include "geometry/GeometryHelpers.h"
#include "geometry/Intersection.h"
#include "geometry/PathConnection.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace skivora {
namespace {

// A guard against a ruler of millions of ticks (a tiny step far zoomed out).
constexpr int kMaxRulerTicks = 100000;

uint64_t mix(uint64_t h, uint64_t v)
{
  // FNV-1a over the value's bytes, one 64-bit word at a time.
  h ^= v;
  return h * 1099511628211ull;
}

// Hashes the exact bit pattern, so 0.0 and -0.0 count as different; at worst that costs one
// needless rebuild.
uint64_t bitsOf(float f)
{
  return std::bit_cast<uint32_t>(f);
}

uint64_t mixPoint(uint64_t h, TPointF p)
{
  return mix(mix(h, bitsOf(p.x)), bitsOf(p.y));
}

} // namespace

TPointF RulerEndPoint(TPointF start, TPointF snappedPointer, std::optional<TPointF> sticky, bool shift)
{
  if (shift) {
    TPointF m = snappedPointer;
    if (std::fabs(m.y - start.y) < std::fabs(m.x - start.x))
      m.y = start.y;
    else
      m.x = start.x;
    return m;
  }
  return sticky ? *sticky : snappedPointer;
}

RulerLayout LayOutMeasureRuler(TPointF start, TPointF end, const RulerTickSettings& settings)
{
  RulerLayout out;
  const float dx = end.x - start.x;
  const float dy = end.y - start.y;
  // A vertical ruler gets 90 or 270 here, where atan2 would give -90 for the upward case;
  // coinciding points also end up at 270.
  if (dx == 0)
    out.angle = dy > 0 ? 90.0f : 270.0f;
  else
    out.angle = float(std::atan2(dy, dx) * 180.0 / M_PI);
  out.length = std::sqrt(dx * dx + dy * dy);
  // From 150 mm on, the reach goes to the next multiple of 10 beyond the length: 149 gives 150,
  // 150 gives 160 and 204 gives 210.
  out.reach = out.length < kRulerMinimumLength ? kRulerMinimumLength : std::trunc(out.length / 10 + 1) * 10;

  const float step = settings.gridTick;
  // The negated comparison also catches NaN. Length, angle and reach are already filled in when
  // the ticks are left out.
  if (!(step > 0) || !std::isfinite(step) || !std::isfinite(out.reach)) return out;
  const float sy = settings.scaleY < 0.001f ? 1.0f : settings.scaleY;
  const float longTick = kRulerLongTickPx / sy;
  const float middleTick = kRulerMiddleTickPx / sy;
  const float shortTick = kRulerShortTickPx / sy;
  const TPointF along = RotateDirection({1, 0}, out.angle);
  const TPointF across = RotateDirection({0, -1}, out.angle);
  for (int n = 0; n < kMaxRulerTicks; ++n) {
    const float x = float(n) * step;
    if (x > out.reach) break;
    float l = shortTick;
    // The tests for positive intervals prevent a modulo by zero. The large interval goes first:
    // with 10 and 5, ticks 0 and 10 are long and tick 5 is middle.
    if (settings.largeInterval > 0 && n % settings.largeInterval == 0)
      l = longTick;
    else if (settings.smallInterval > 0 && n % settings.smallInterval == 0)
      l = middleTick;
    const TPointF at = start + along * x;
    out.ticks.emplace_back(at, at + across * l);
  }
  return out;
}

uint64_t RouteSignature(const TShapeList& document, const TIntersections& intersections)
{
  uint64_t h = 14695981039346656037ull;
  for (const TSK_Path* s : document.items()) {
    h = mix(h, uint64_t(reinterpret_cast<uintptr_t>(s)));
    h = mixPoint(mixPoint(h, s->FStartPt), s->FEndPt);
    h = mix(h, uint64_t(s->Data().Count()));
    h = mix(h, uint64_t(uint32_t(s->FLayerID)));
    h = mix(h, uint64_t(s->FShapeType));
  }
  h = mix(h, uint64_t(intersections.Count()));
  for (const auto& rec : intersections) {
    h = mix(h, uint64_t(reinterpret_cast<uintptr_t>(rec.get())));
    h = mixPoint(h, rec->FPoint);
    h = mix(h, uint64_t(reinterpret_cast<uintptr_t>(rec->FPath1)));
    h = mix(h, uint64_t(reinterpret_cast<uintptr_t>(rec->FPath2)));
  }
  return h;
}

// Constructor and destructor are defined here because the header only forward-declares
// TVertexNetwork, and unique_ptr needs the complete type to delete it.
RulerRoute::RulerRoute() = default;
RulerRoute::~RulerRoute() = default;

void RulerRoute::clear()
{
  m_network.reset();
  m_shapes.clear();
  m_signature = 0;
}

const TRouteVertex* RulerRoute::connect(const TShapeList& document, const TIntersections& intersections, TPointF start,
                                        TPointF end)
{
  const uint64_t signature = RouteSignature(document, intersections);
  if (!m_network || signature != m_signature) {
    // The old network goes before the shape list it was built from is overwritten.
    m_network.reset();
    m_shapes = document.items();
    m_network = std::make_unique<TVertexNetwork>(m_shapes, intersections);
    m_signature = signature;
    ++m_builds;
  } else {
    // The indexes over the shapes stay; the vertices and joints of the last search go.
    m_network->clearAll();
  }
  if (!m_network->dpConnect(start, end)) return nullptr;
  return m_network->GetVertex(end);
}

} // namespace skivora

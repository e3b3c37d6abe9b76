#pragma once
// The measuring ruler: a temporary overlay from a fixed start to the pointer with ticks at the
// grid step (36, 18 and 9 pixels long at every zoom), the straight length, and, where the
// drawing's shapes connect the two points, the length along them with the route drawn.
//
// The route network over the whole drawing is expensive to index; the ruler keeps one network
// while neither the shapes nor their intersections change and only runs the route search again
// for a new end point.
#include "platform/PointF.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class TIntersections;
class TRouteVertex;
class TSK_Path;
class TShapeList;
class TVertexNetwork;

namespace skivora {

// Tick lengths in canvas pixels: every LargeTickInterval-th, every SmallTickInterval-th, others.
inline constexpr float kRulerLongTickPx = 36.0f;
inline constexpr float kRulerMiddleTickPx = 18.0f;
inline constexpr float kRulerShortTickPx = 9.0f;
// The ruler reaches at least this far (mm).
inline constexpr float kRulerMinimumLength = 150.0f;

// The ruler's end: with Shift the snapped pointer locked to the horizontal or vertical through
// the start (vertical on a tie); else the sticky point when there is one; else the snapped
// pointer.
TPointF RulerEndPoint(TPointF start, TPointF snappedPointer, std::optional<TPointF> sticky, bool shift);

struct RulerTickSettings {
  float gridTick = 1.0f; // mm between ticks
  int largeInterval = 10;
  int smallInterval = 5;
  float scaleY = 10.0f; // pixels per mm
};

struct RulerLayout {
  float length = 0.0f;                            // straight length from the start to the end
  float angle = 0.0f;                             // degrees from +x towards +y
  float reach = 0.0f;                             // how far the ticks run (mm)
  std::vector<std::pair<TPointF, TPointF>> ticks; // model points, on the ruler's negative-y side
};

// The ruler from start to end. No ticks for a grid step that is zero, negative or not finite.
RulerLayout LayOutMeasureRuler(TPointF start, TPointF end, const RulerTickSettings& settings);

// The route network of the ruler, kept between paints.
class RulerRoute {
public:
  RulerRoute();
  ~RulerRoute();
  RulerRoute(const RulerRoute&) = delete;
  RulerRoute& operator=(const RulerRoute&) = delete;

  // Connects start to end along the document's shapes; the vertex at the end when they are
  // connected, else null. The network is made again only when the drawing changed.
  const TRouteVertex* connect(const TShapeList& document, const TIntersections& intersections, TPointF start,
                              TPointF end);
  const TVertexNetwork* network() const { return m_network.get(); }
  // How many times the network was made (for tests of the caching).
  int builds() const { return m_builds; }
  // Lets go of the network (the drawing is about to go).
  void clear();

private:
  std::vector<TSK_Path*> m_shapes;
  std::unique_ptr<TVertexNetwork> m_network;
  uint64_t m_signature = 0;
  int m_builds = 0;
};

// A fingerprint of the shapes' identities, ends and outlines and of the intersection records: it
// changes when an edit, undo or load could change a route.
uint64_t RouteSignature(const TShapeList& document, const TIntersections& intersections);

} // namespace skivora

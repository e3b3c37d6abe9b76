#pragma once
// How near the pointer must come, in canvas pixels, for a click, a grab or a snap to take
// something: one table for the hit tests, the drag handles and the snapping, so that a point the
// pointer seems to touch is taken the same way everywhere. Pixels are turned into millimetres
// with the view at the time, so a click feels the same at every zoom.
namespace skivora::ClickRadiusPx {

inline constexpr float Handle = 7.0f;   // Bézier handles, centres, ellipse corners; hit test with handles
inline constexpr float Wide = 10.0f;    // line, curve and arc ends; clicks that pick a chain or a junction
inline constexpr float Plain = 4.0f;    // the plain hit test of a shape
inline constexpr float Sticky = 5.0f;   // the sticky point, clicks and the canvas-to-model snap
inline constexpr float DragSnap = 3.0f; // moved shape points snap to others this near
inline constexpr float AltSplit = 5.0f; // an Alt click splits a shape when released this near the press
inline constexpr float Press = 1.0f;    // a release nearer the press than this is a click, not a drag

} // namespace skivora::ClickRadiusPx

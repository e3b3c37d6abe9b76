#pragma once
// The tools of the left tool bar. Exactly one is pressed; the pressed one is the active tool
// that the canvas input consults.
#include <optional>
#include <string_view>

namespace skivora {

enum class ToolButton {
  sbSelect,
  sbDot,
  sbLine,
  sbBezier,
  sbCircle,
  sbRect,
  sbStitch,
  sbMentori, // fillet and chamfer
  sbOffset,
  sbBackdrop,
  sbCenterLine,
  sbDistMarkLine,
  sbText,
  sbArc,
  sbTrimming,
  sbDimensionLine,
  sbMandala,
  sbLeatherSimulator,
};

inline constexpr int kToolButtonCount = 18;

// The button's object name ("sbLine").
std::string_view toolButtonName(ToolButton tool);
std::optional<ToolButton> toolButtonFromName(std::string_view name);

} // namespace skivora

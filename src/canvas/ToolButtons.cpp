/*
 * Converts between a tool and its object name through one table, indexed by the enum value and
 * searched for the way back.
 */
#include "canvas/ToolButtons.h"

#include <array>

namespace skivora {
namespace {

// Has to follow the order of ToolButton: sbLine has the value 2 and so the third name.
constexpr std::array<std::string_view, kToolButtonCount> kNames = {
    "sbSelect", "sbDot",     "sbLine",     "sbBezier",        "sbCircle",     "sbRect",
    "sbStitch", "sbMentori", "sbOffset",   "sbBackdrop",      "sbCenterLine", "sbDistMarkLine",
    "sbText",   "sbArc",     "sbTrimming", "sbDimensionLine", "sbMandala",    "sbLeatherSimulator",
};

} // namespace

std::string_view toolButtonName(ToolButton tool)
{
  return kNames[size_t(tool)];
}

std::optional<ToolButton> toolButtonFromName(std::string_view name)
{
  for (size_t i = 0; i < kNames.size(); ++i)
    if (kNames[i] == name) return ToolButton(i);
  return std::nullopt;
}

} // namespace skivora

#pragma once
// Names of the dash styles as the shape's JSON object and the settings file store them, and the
// error raised when a shape's JSON object cannot be read.
#include "platform/StrokeDash.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

// Raised by TSK_Path::loadJson for a missing required key or a value that cannot be converted.
// The message names the key.
class ShapeJsonError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// "Solid", "Dash", "Dot", "DashDot", "DashDotDot", "Custom".
std::string StrokeDashToName(TStrokeDash dash);
// Exact, case-sensitive match of those names; nullopt for any other text.
std::optional<TStrokeDash> StrokeDashFromName(std::string_view name);

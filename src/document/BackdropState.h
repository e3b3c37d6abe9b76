#pragma once
// The document's trace pictures, kept as stored and written back as they are, and their opacity.
#include "platform/Json.h"

#include <vector>

namespace skivora {

struct BackdropState {
  float FBackdropAlpha = 0.8f;
  std::vector<JsonValue> FBackdropObjects;
};

} // namespace skivora

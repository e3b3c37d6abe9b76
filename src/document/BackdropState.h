#pragma once
// The document's trace pictures, in painting order, and their one opacity.
#include "document/Backdrop.h"
#include "platform/Json.h"

#include <memory>
#include <vector>

namespace skivora {

struct BackdropState {
  float FBackdropAlpha = 0.8f;
  std::vector<std::unique_ptr<TBackdrop>> FBackdrops;

  // The stored objects, in painting order, as the document file writes them.
  std::vector<JsonValue> backdropObjects() const
  {
    std::vector<JsonValue> objects;
    for (const auto& b : FBackdrops) objects.push_back(b->ToJson());
    return objects;
  }
};

} // namespace skivora

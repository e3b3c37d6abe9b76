#pragma once
// The document's trace pictures, in painting order, and their one opacity.
#include "document/Backdrop.h"
#include "platform/Json.h"
#include "platform/KeptEntries.h"

#include <memory>
#include <vector>

namespace skivora {

struct BackdropState {
  float FBackdropAlpha = 0.8f;
  std::vector<std::unique_ptr<TBackdrop>> FBackdrops;
  // Stored backdrops whose picture could not be had (its file missing, of no picture, too large,
  // or no path stored at all), as they were read: saving writes them back, so the picture returns
  // once the file is there again. Until then they are not drawn; the Trace Image box lists them
  // after the backdrops, so that the user can delete them.
  std::vector<KeptEntry> FKeptBackdrops;

  // The stored objects, in painting order, as the document file writes them.
  std::vector<JsonValue> backdropObjects() const
  {
    return withKeptEntries(FBackdrops.size(), FKeptBackdrops, [this](size_t i) { return FBackdrops[i]->ToJson(); });
  }

  // No backdrop, kept ones included, at the starting opacity: a new or another document.
  void clear()
  {
    FBackdrops.clear();
    FKeptBackdrops.clear();
    FBackdropAlpha = 0.8f;
  }
};

} // namespace skivora

#pragma once
// Filling a template with a leather picture. The picture is laid at its true size (its
// resolution says how many millimetres a pixel covers), scaled and turned by the shape's own
// factors, and repeated from the top-left corner of the shape's box on the canvas; a picture
// without a resolution (0 or less) is cut from its top-left to the shape's proportions and
// stretched over the box. The window makes the tile pictures (decoding, scaling, turning) and
// keeps them; the scene lays them out from the rules here.
#include "platform/PointF.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace skivora {

// The smallest scale factor of a leather picture: zooming out stops here, as a factor of 0 or
// less leaves nothing to fill with.
inline constexpr float kMinCatalogScale = 0.05f;

// A picture a canvas of the window can paint (a decoded image). The model only passes it along.
class CanvasPicture {
public:
  virtual ~CanvasPicture() = default;
};

// A path filled with a picture repeated across the canvas.
struct CanvasPictureFill {
  std::shared_ptr<const CanvasPicture> tile;
  TPointF origin;   // canvas point of a tile's top-left corner
  TPointF tileSize; // canvas pixels one tile covers (its picture may have fewer pixels)
  bool operator==(const CanvasPictureFill&) const = default;
};

// What the fill needs to know of a catalogue item's picture.
struct LeatherPictureFacts {
  uint32_t width = 0; // pixels
  uint32_t height = 0;
  float dpi = 0.0f; // 0 or less: stretched over the shape
};

// A tile as the window is to make it.
struct LeatherTileRequest {
  // The picture turned by `rotation` degrees (0, 90, 180 or 270; any other value unturned) and
  // scaled to width × height pixels. Stretched: the part `source` (picture pixels) of the
  // unturned picture scaled to width × height.
  int width = 1;
  int height = 1;
  int rotation = 0;
  bool stretched = false;
  TRectF source;
  bool operator==(const LeatherTileRequest&) const = default;
};

// Tiles are held to this many pixels a side: a larger one is halved until it fits (and drawn
// at its full size from fewer pixels), so zooming far in cannot ask for huge pictures.
inline constexpr int kMaxLeatherTilePixels = 6000;

// Where and how large the tile is laid for a template whose canvas box is `box`, at the view's
// scale (pixels per millimetre); nullopt for a picture without pixels.
struct LeatherTileLayout {
  LeatherTileRequest request;
  TPointF tileSize; // canvas pixels one tile covers
};
std::optional<LeatherTileLayout> layoutLeatherTile(const LeatherPictureFacts& picture, TPointF catalogScale,
                                                   float catalogRotation, TPointF viewScale, const TRectF& box);

// The catalogue as the canvas sees it; the window answers from its leather catalogue.
class LeatherPictures {
public:
  virtual ~LeatherPictures() = default;
  // The picture of the item with this GUID; nullopt when there is no such item or it has none.
  virtual std::optional<LeatherPictureFacts> leatherPicture(std::string_view guid) const = 0;
  // The tile of that item's picture; null when it cannot be made.
  virtual std::shared_ptr<const CanvasPicture> leatherTile(std::string_view guid, const LeatherTileRequest& tile) = 0;
};

} // namespace skivora

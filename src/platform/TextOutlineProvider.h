#pragma once
// Turning a text into glyph outlines: the service behind text shapes, ruler labels and any other
// text drawn as an outline. The model asks through this interface; the window provides an
// implementation on its font engine. Texts are UTF-8.
#include "platform/PathData.h"

#include <string_view>

struct TTextExtent {
  float width = 0.0f;  // advance width of the whole text
  float height = 0.0f; // line height, also for an empty text
};

class ITextOutlineProvider {
public:
  virtual ~ITextOutlineProvider() = default;
  // Width and height of the text laid out on one line in the font family at the font size.
  // Sizes are in the units of the font size.
  virtual TTextExtent measureText(std::string_view fontFamily, float fontSize, std::string_view text) const = 0;
  // The glyph outlines of that layout with the layout box's top-left at the origin.
  virtual TPathData textOutline(std::string_view fontFamily, float fontSize, std::string_view text) const = 0;
};

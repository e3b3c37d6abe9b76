#pragma once
// Rules of the interface texts that need no window: the font size at which a translated text
// fits its control, and the tool-bar button widths of a language.
#include <functional>
#include <string_view>
#include <vector>

namespace skivora {

struct TextExtent {
  double width = 0;
  double height = 0;
};

// The font size for a text in a room (0.8 of the control's size), starting at the control's
// size: above 10 points it shrinks until the text fits, then grows while it still fits; a
// positive tag caps the growth (the size can end one above it). 10 points or less stay.
// measure gives the text's extent at a size.
double fittedFontSize(double size, int tag, TextExtent room, const std::function<TextExtent(double)>& measure);

struct ToolbarButtonWidth {
  const char* name;
  int width;
};

// Japanese captions are shorter: the widths of the Home tab's buttons for a language. Buttons
// not listed keep their width.
std::vector<ToolbarButtonWidth> toolbarButtonWidths(std::string_view langId);

} // namespace skivora

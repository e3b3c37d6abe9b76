/*
 * Finds a font size by measuring the text in one-point steps, and picks fixed button widths by
 * language id.
 */
#include "shell/InterfaceTextRules.h"

namespace skivora {
namespace {

// However the text measures, a font never grows past this.
constexpr double kLargestFontSize = 400;

bool overflows(const TextExtent& text, const TextExtent& room)
{
  return text.height > room.height || text.width > room.width;
}

} // namespace

double fittedFontSize(double size, int tag, TextExtent room, const std::function<TextExtent(double)>& measure)
{
  double s = size;
  while (s > 10 && overflows(measure(s), room)) s = s - 1 < 1 ? 1 : s - 1;
  // A size shrunk to 10 or less skips this loop and is returned even if the text still overflows.
  while (s > 10) {
    if (overflows(measure(s), room)) {
      s -= 1;
      break;
    }
    // With tag 14, size 14 still grows to 15, which stops here if it fits.
    if ((tag > 0 && s > tag) || s >= kLargestFontSize) break;
    s += 1;
  }
  return s;
}

std::vector<ToolbarButtonWidth> toolbarButtonWidths(std::string_view langId)
{
  // The match is exact: "ja-JP" would get the other list.
  if (langId == "ja")
    return {{"btnUndo", 65}, {"BtnRedo", 65}, {"btnLineSymmetry", 57}, {"btnDelete", 50}, {"btnResetView", 91}};
  return {{"btnLineSymmetry", 80}, {"btnDelete", 65}, {"btnResetView", 105}};
}

} // namespace skivora

#pragma once
#include <cstddef>
#include <string_view>

namespace skivora {

// The length of the number that starts at pos in SVG's number grammar (a sign, digits with at most
// one '.', an exponent only when digits follow its 'e'), so that numbers may touch ("1.5.5",
// "10-3"); 0 when no number starts there.
size_t svgNumberLength(std::string_view text, size_t pos);

} // namespace skivora

#pragma once
// Text as a reader sees it, for telling apart names the user gives (labels in a list): two texts
// that show alike give the same result. Letters written as a base and combining accents read like
// the one accented letter ("e" with U+0301 like "é"), characters that show nothing (zero-width
// spaces and joiners, direction marks, the word joiner, the soft hyphen, the byte-order mark) are
// left out, and the no-break spaces read as the plain space.
#include <string>
#include <string_view>

namespace skivora {

// The UTF-8 text in that form: canonically composed (NFC) for the Latin, Greek and Cyrillic
// letters with the accents of U+0300 to U+036F, the invisible characters dropped, U+00A0, U+2007
// and U+202F made U+0020. Bytes that are no UTF-8 become U+FFFD.
std::string ShownText(std::string_view utf8);

} // namespace skivora

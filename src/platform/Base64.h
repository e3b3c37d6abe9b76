#pragma once
// Base64 text of bytes (standard alphabet, '=' padding), as the program's archives and embedded
// pictures store them.
#include <optional>
#include <string>
#include <string_view>

namespace skivora {

// lineLength > 0 puts CR LF after every lineLength characters (none after a last, shorter line).
std::string Base64Encode(std::string_view bytes, int lineLength = 0);

// Blanks and line breaks are ignored; any other character outside the alphabet, or a length that
// does not end on a whole group, gives nullopt.
std::optional<std::string> Base64Decode(std::string_view text);

} // namespace skivora

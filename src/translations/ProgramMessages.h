#pragma once
// Messages made below the window, where no settings are at hand: a file that cannot be read or
// written, an expression without a value, a drawing that cannot be exported. They are told in the
// language the window shows, which the window sets here whenever it changes; until then, and for
// a key the program's table lacks, in English. Any thread may ask.
#include "translations/PhraseFormat.h"

#include <string>
#include <string_view>
#include <vector>

namespace skivora {

void setMessageLanguage(std::string_view langId);
std::string messageLanguage();

// The phrase of key from the program's table in the message language, its values filled; the
// English given (filled) where the table has none or its placeholders do not suit the values.
std::string messageText(std::string_view key, std::string_view english, const std::vector<PhraseArg>& args = {});

} // namespace skivora

#pragma once
// The program's JSON layer: values keep their keys in insertion order, parsing goes through
// nlohmann-json, and writing follows the program's own file conventions (see writeJsonText).
#include "platform/JsonFwd.h"

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>

namespace skivora {

class JsonError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// One line of ASCII JSON: no blanks between tokens; inside strings '"', '/' and '\' are
// escaped with a backslash, \b \t \n \f \r stand for their controls, and every other UTF-16
// code unit below 32 or above 127 is written as \u and four upper-case hex digits (a character
// beyond the BMP as its surrogate pair). Floating-point numbers are written in the number form.
std::string writeJsonText(const JsonValue& value);

// The bytes of a JSON file as the program writes them: UTF-8 byte-order mark, writeJsonText,
// then CR LF.
std::string jsonFileBytes(const JsonValue& value);

// Parses JSON text; a leading UTF-8 byte-order mark and trailing blanks are allowed.
// Throws JsonError with a readable message on malformed input.
JsonValue parseJsonText(std::string_view text);

// Escapes one string the way writeJsonText does, with the surrounding quotation marks.
std::string jsonQuote(std::string_view utf8);

// Decodes UTF-8 into code points; malformed bytes become U+FFFD.
std::u32string utf8ToCodePoints(std::string_view utf8);
std::string codePointsToUtf8(std::u32string_view text);

} // namespace skivora

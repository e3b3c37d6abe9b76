#pragma once
// Fills the numbers of a translated message. Translation tables can be imported from any file,
// so a phrase is only used when its placeholders are exactly those the caller fills; otherwise
// the English phrase is used. Numbers are written with '.' whatever the locale; "%s" takes a text
// (a name, a key) as it stands.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace skivora {

// One value for a placeholder: "%d" takes a whole number, "%.Nf" (or "%f") a real one, "%s" a text.
struct PhraseArg {
  enum class Kind { Whole, Real, Text };
  PhraseArg(int v) : value(v), kind(Kind::Whole) {}
  PhraseArg(double v) : value(v), kind(Kind::Real) {}
  PhraseArg(float v) : value(double(v)), kind(Kind::Real) {}
  PhraseArg(std::string v) : text(std::move(v)), kind(Kind::Text) {}
  PhraseArg(const char* v) : text(v), kind(Kind::Text) {}
  double value = 0;
  std::string text;
  Kind kind;
};

// The phrase with its placeholders filled; the English phrase when the phrase's placeholders
// do not match the arguments, and the English phrase as it stands when neither matches.
std::string formatPhrase(std::string_view phrase, std::string_view english, const std::vector<PhraseArg>& args);

} // namespace skivora

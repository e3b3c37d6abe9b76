#pragma once
// Fills the numbers of a translated message. Translation tables can be imported from any file,
// so a phrase is only used when its placeholders are exactly those the caller fills; otherwise
// the English phrase is used. Numbers are written with '.' whatever the locale.
#include <string>
#include <string_view>
#include <vector>

namespace skivora {

// One value for a placeholder: "%d" takes a whole number, "%.Nf" (or "%f") a real one.
struct PhraseArg {
  PhraseArg(int v) : value(v), whole(true) {}
  PhraseArg(double v) : value(v), whole(false) {}
  PhraseArg(float v) : value(double(v)), whole(false) {}
  double value;
  bool whole;
};

// The phrase with its placeholders filled; the English phrase when the phrase's placeholders
// do not match the arguments, and the English phrase as it stands when neither matches.
std::string formatPhrase(std::string_view phrase, std::string_view english, const std::vector<PhraseArg>& args);

} // namespace skivora

#include "translations/PhraseFormat.h"

#include "platform/NumberText.h"

#include <cmath>
#include <optional>

namespace skivora {

namespace {

// Writes the phrase with its placeholders filled, or nothing when a placeholder is not one of
// "%d", "%f", "%.Nf" (N up to 9), "%s" or does not suit its argument, or the counts differ.
std::optional<std::string> tryFill(std::string_view phrase, const std::vector<PhraseArg>& args)
{
  std::string out;
  size_t next = 0;
  for (size_t i = 0; i < phrase.size(); ++i) {
    if (phrase[i] != '%') {
      out += phrase[i];
      continue;
    }
    if (++i >= phrase.size()) return std::nullopt;
    if (phrase[i] == '%') {
      out += '%';
      continue;
    }
    int decimals = 6;
    if (phrase[i] == '.') {
      if (++i >= phrase.size() || phrase[i] < '0' || phrase[i] > '9') return std::nullopt;
      decimals = phrase[i] - '0';
      if (++i >= phrase.size()) return std::nullopt;
    }
    if (next >= args.size()) return std::nullopt;
    const PhraseArg& arg = args[next++];
    const bool bare = phrase[i - 1] == '%';
    if (phrase[i] == 'd' && bare) {
      if (arg.kind != PhraseArg::Kind::Whole) return std::nullopt;
      out += std::to_string(static_cast<long long>(arg.value));
    } else if (phrase[i] == 's' && bare) {
      if (arg.kind != PhraseArg::Kind::Text) return std::nullopt;
      out += arg.text;
    } else if (phrase[i] == 'f') {
      if (arg.kind != PhraseArg::Kind::Real) return std::nullopt;
      out += std::isfinite(arg.value) ? formatFixed(arg.value, decimals) : std::string("nan");
    } else {
      return std::nullopt;
    }
  }
  if (next != args.size()) return std::nullopt;
  return out;
}

} // namespace

std::string formatPhrase(std::string_view phrase, std::string_view english, const std::vector<PhraseArg>& args)
{
  if (auto filled = tryFill(phrase, args)) return *filled;
  if (auto filled = tryFill(english, args)) return *filled;
  return std::string(english);
}

} // namespace skivora

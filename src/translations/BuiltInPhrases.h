#pragma once
// The built-in phrases as constant data. The data lives in src/translations/phrases.tsv and is
// turned into code at build time, so building the table at start-up reads no file.
#include <cstddef>
#include <span>
#include <string_view>

namespace skivora {

struct BuiltInPhrases {
  std::span<const std::string_view> languageIds;
  std::span<const std::string_view> keys;
  // keys.size() * languageIds.size() phrases, row by row; an empty one means "no phrase".
  std::span<const std::string_view> phrases;

  constexpr std::string_view phrase(std::size_t keyIndex, std::size_t languageIndex) const
  {
    return phrases[keyIndex * languageIds.size() + languageIndex];
  }
};

// Defined in the generated source.
const BuiltInPhrases& builtInPhrases();

} // namespace skivora

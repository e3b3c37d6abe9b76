#include "platform/ShownText.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace skivora {
namespace {

struct Composition {
  char32_t base;
  char32_t mark;
  char32_t composed;
};

constexpr Composition kCompositions[] = {
#include "platform/CanonicalCompositions.inc"
};

// The canonical combining class of U+0300 to U+036F: the order in which marks on one letter are
// put before composing (0 marks a character that does not move).
constexpr std::array<std::uint8_t, 0x70> kMarkClasses = {
    230, 230, 230, 230, 230, 230, 230, 230, 230, 230, 230, 230, 230, 230, 230, 230, 230, 230, 230, 230, 230, 232, 220,
    220, 220, 220, 232, 216, 220, 220, 220, 220, 220, 202, 202, 220, 220, 220, 220, 202, 202, 220, 220, 220, 220, 220,
    220, 220, 220, 220, 220, 220, 1,   1,   1,   1,   1,   220, 220, 220, 220, 230, 230, 230, 230, 230, 230, 230, 230,
    240, 230, 220, 220, 220, 230, 230, 230, 220, 220, 0,   230, 230, 230, 220, 220, 220, 220, 230, 232, 220, 220, 230,
    233, 234, 234, 233, 234, 234, 233, 230, 230, 230, 230, 230, 230, 230, 230, 230, 230, 230, 230, 230};

constexpr char32_t kReplacement = 0xFFFD;

int markClass(char32_t c)
{
  return c >= 0x300 && c < 0x370 ? kMarkClasses[c - 0x300] : 0;
}

bool showsNothing(char32_t c)
{
  return c == 0x00AD                     // soft hyphen
         || c == 0x034F                  // combining grapheme joiner
         || (c >= 0x200B && c <= 0x200F) // zero-width space, non-joiner, joiner, direction marks
         || (c >= 0x202A && c <= 0x202E) // direction embeddings and overrides
         || (c >= 0x2060 && c <= 0x2064) // word joiner, invisible operators
         || (c >= 0x2066 && c <= 0x2069) // direction isolates
         || c == 0xFEFF;                 // zero-width no-break space (byte-order mark)
}

bool isNoBreakSpace(char32_t c)
{
  return c == 0x00A0 || c == 0x2007 || c == 0x202F;
}

std::vector<char32_t> decodeUtf8(std::string_view text)
{
  std::vector<char32_t> out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char b0 = byte(i);
    int length = 0;
    char32_t c = 0;
    if (b0 < 0x80) {
      length = 1;
      c = b0;
    } else if (b0 >= 0xC2 && b0 < 0xE0) {
      length = 2;
      c = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 < 0xF0) {
      length = 3;
      c = b0 & 0x0F;
    } else if (b0 >= 0xF0 && b0 < 0xF5) {
      length = 4;
      c = b0 & 0x07;
    }
    bool ok = length > 0 && i + size_t(length) <= text.size();
    for (int k = 1; ok && k < length; ++k) {
      ok = (byte(i + size_t(k)) & 0xC0) == 0x80;
      c = (c << 6) | (byte(i + size_t(k)) & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are no UTF-8 either.
    ok = ok && !(length == 3 && c < 0x800) && !(length == 4 && (c < 0x10000 || c > 0x10FFFF)) &&
         !(c >= 0xD800 && c <= 0xDFFF);
    out.push_back(ok ? c : kReplacement);
    i += ok ? size_t(length) : 1;
  }
  return out;
}

void appendUtf8(std::string& out, char32_t c)
{
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

const Composition* compositionOf(char32_t base, char32_t mark)
{
  const auto* end = std::end(kCompositions);
  const auto* found = std::lower_bound(
      std::begin(kCompositions), end, Composition{base, mark, 0},
      [](const Composition& a, const Composition& b) { return a.base != b.base ? a.base < b.base : a.mark < b.mark; });
  return found != end && found->base == base && found->mark == mark ? found : nullptr;
}

// A composed character taken apart into its base and marks, as far as the table knows it.
void appendDecomposed(std::vector<char32_t>& out, char32_t c)
{
  if (c >= 0xC0 && c < 0x2000) {
    const auto* found = std::find_if(std::begin(kCompositions), std::end(kCompositions),
                                     [c](const Composition& k) { return k.composed == c; });
    if (found != std::end(kCompositions)) {
      appendDecomposed(out, found->base);
      out.push_back(found->mark);
      return;
    }
  }
  out.push_back(c);
}

} // namespace

std::string ShownText(std::string_view utf8)
{
  std::vector<char32_t> chars;
  for (char32_t c : decodeUtf8(utf8)) {
    if (showsNothing(c)) continue;
    appendDecomposed(chars, isNoBreakSpace(c) ? char32_t(0x20) : c);
  }
  // Marks on one letter in their canonical order, so that the order they were typed in does not
  // matter where it does not show.
  for (size_t i = 0; i < chars.size();) {
    if (markClass(chars[i]) == 0) {
      ++i;
      continue;
    }
    size_t j = i;
    while (j < chars.size() && markClass(chars[j]) != 0) ++j;
    std::stable_sort(chars.begin() + std::ptrdiff_t(i), chars.begin() + std::ptrdiff_t(j),
                     [](char32_t a, char32_t b) { return markClass(a) < markClass(b); });
    i = j;
  }
  // Composition: each mark joins the last letter unless a mark of its class or of none stands
  // between them.
  std::vector<char32_t> composed;
  composed.reserve(chars.size());
  size_t starter = 0;
  bool haveStarter = false;
  int lastClass = -1;
  for (char32_t c : chars) {
    const int cls = markClass(c);
    if (haveStarter && (lastClass < cls || lastClass == -1) && cls != 0) {
      if (const Composition* k = compositionOf(composed[starter], c)) {
        composed[starter] = k->composed;
        continue;
      }
    }
    if (cls == 0) {
      starter = composed.size();
      haveStarter = true;
      lastClass = -1;
    } else {
      lastClass = cls;
    }
    composed.push_back(c);
  }
  std::string out;
  out.reserve(utf8.size());
  for (char32_t c : composed) appendUtf8(out, c);
  return out;
}

} // namespace skivora

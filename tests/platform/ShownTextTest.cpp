// Text as it reads: accents written as a letter and combining marks compose into the accented
// letter whatever order the marks on different sides were typed in, characters that show
// nothing are left out, no-break spaces read as spaces, and bytes that are no UTF-8 become U+FFFD.
#include "platform/ShownText.h"

#include <gtest/gtest.h>
#include <string>

using namespace skivora;

TEST(ShownText, ReadsAsTheTextShows)
{
  const struct {
    const char* what;
    std::string text;
    std::string shown;
  } cases[] = {
      {"plain text stays", "Spezial 7", "Spezial 7"},
      {"an acute accent composes", "Cafe\u0301", "Caf\u00E9"},
      {"a composed letter stays", "Caf\u00E9", "Caf\u00E9"},
      {"a ring and a capital", "A\u030Angstr\u00F6m", "\u00C5ngstr\u00F6m"},
      {"a cedilla", "Franc\u0327ais", "Fran\u00E7ais"},
      {"a caron", "c\u030Cesky\u0301", "\u010Desk\u00FD"},
      {"two marks, below first", "e\u0323\u0302", "\u1EC7"},
      {"two marks, above first", "e\u0302\u0323", "\u1EC7"},
      {"a composed letter and a mark below", "\u00EA\u0323", "\u1EC7"},
      {"Cyrillic short i", "\u0438\u0306", "\u0439"},
      {"Greek with two marks", "\u03B1\u0313\u0300", "\u1F02"},
      {"a second mark of one side stays", "e\u0301\u0301", "\u00E9\u0301"},
      {"a mark without a letter stays", "\u0301a", "\u0301a"},
      {"a mark the table does not know stays", "q\u0301", "q\u0301"},
      {"zero-width space", "Spez\u200Bial", "Spezial"},
      {"joiners and direction marks", "a\u200Cb\u200Dc\u200Ed\u200Fe", "abcde"},
      {"soft hyphen and word joiner", "Spe\u00ADzi\u2060al", "Spezial"},
      {"byte-order mark", "\uFEFFSpezial", "Spezial"},
      {"a character that shows nothing between letter and accent", "Cafe\u200B\u0301", "Caf\u00E9"},
      {"no-break spaces", "a\u00A0b\u202Fc\u2007d", "a b c d"},
      {"other spaces stay", "a\u3000b\u2009c", "a\u3000b\u2009c"},
      {"Japanese stays", "PDF \u30D5\u30A1\u30A4\u30EB", "PDF \u30D5\u30A1\u30A4\u30EB"},
      {"beyond the first plane", "\U0001F600", "\U0001F600"},
      {"bytes that are no UTF-8",
       std::string("a\xFF"
                   "b\xC3"),
       "a\uFFFDb\uFFFD"},
      {"an overlong form", std::string("\xC0\xAF"), "\uFFFD\uFFFD"},
      {"nothing", "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ShownText(c.text), c.shown) << c.what;
}

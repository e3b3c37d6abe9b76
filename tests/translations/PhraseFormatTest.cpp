/*
 * Checks that formatPhrase fills printf-like placeholders in a translated phrase from a list of
 * typed values. A phrase that does not fit the values gives way to the English one, and if that
 * does not fit either, the English text comes back unfilled. Whole strings are compared, so
 * decimals count too.
 */
#include "translations/PhraseFormat.h"

#include <clocale>
#include <gtest/gtest.h>

namespace skivora {
namespace {

const char* kEnglish = "Gap %.4f mm  endpoints (%.5f, %.5f)";

TEST(PhraseFormatTest, FillsTheTranslatedPhraseWhenItsPlaceholdersMatch)
{
  EXPECT_EQ(formatPhrase("Luecke %.4f mm (%.5f, %.5f)", kEnglish, {0.1, 1.0, -2.5}),
            "Luecke 0.1000 mm (1.00000, -2.50000)");
  EXPECT_EQ(formatPhrase("Regularized %d lines in %d passes.", "", {3, 1}), "Regularized 3 lines in 1 passes.");
  EXPECT_EQ(formatPhrase("100%% done %f", "", {0.5}), "100% done 0.500000");
}

TEST(PhraseFormatTest, FallsBackToEnglishWhenTheTranslationDiffers)
{
  const std::vector<PhraseArg> args{0.1, 1.0, 2.0};
  // Wrong kind, too few, %d for 0.1, one too many, a lone percent sign, and %n: each must give the
  // English phrase.
  for (const char* broken : {"Gap %s", "Gap %.4f", "Gap %d %.5f %.5f", "Gap %.4f %.5f %.5f %.5f", "Gap %", "%n"}) {
    SCOPED_TRACE(broken);
    EXPECT_EQ(formatPhrase(broken, kEnglish, args), "Gap 0.1000 mm  endpoints (1.00000, 2.00000)");
  }
  // Neither fits: the English text as it stands, never a crash.
  EXPECT_EQ(formatPhrase("%s", kEnglish, {1}), kEnglish);
}

TEST(PhraseFormatTest, FillsTextsAsTheyStand)
{
  const char* english = "Line %d: The key \"%s\" already has a phrase in the language \"%s\".";
  EXPECT_EQ(formatPhrase("Zeile %d: Der Schlüssel „%s“ hat in der Sprache „%s“ bereits einen Text.", english,
                         {736, "miFile", "de"}),
            "Zeile 736: Der Schlüssel „miFile“ hat in der Sprache „de“ bereits einen Text.");
  // A text never fills a number's place, nor a number a text's: the English phrase then.
  EXPECT_EQ(formatPhrase("Zeile %s: %s %s", english, {736, "k", "de"}),
            "Line 736: The key \"k\" already has a phrase in the language \"de\".");
  // The precision does not cut the text, and the percent sign inside the value is not read as a
  // placeholder.
  EXPECT_EQ(formatPhrase("%.2s", "%s", {"100%"}), "100%");
}

TEST(PhraseFormatTest, WritesADotWhateverTheLocale)
{
  const char* old = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  EXPECT_EQ(formatPhrase("%.2f", "", {1.25}), "1.25");
  // setlocale returns null and changes nothing when the locale is not installed, so only a
  // successful switch is undone.
  if (old) std::setlocale(LC_NUMERIC, "C");
}

} // namespace
} // namespace skivora

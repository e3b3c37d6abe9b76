/*
 * Formats colours, colour differences and found recipes as display text, parses typed hex colours,
 * and picks the closest of the search results. The functions keep no state and can be called in
 * any order.
 */
#include "generators/DyeSimulatorTexts.h"

#include "platform/AsciiText.h"
#include "platform/NumberText.h"

namespace skivora {
namespace {

constexpr double kCloseDeltaE = 5;
constexpr double kFairDeltaE = 10;
// Found dilutions up to this are shown as undiluted.
constexpr double kUndilutedCard = 1.005;

bool isBlank(char c)
{
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

std::string DyeRGBText(const TDyeRGB& colour)
{
  return "rgb(" + std::to_string(colour[0]) + ", " + std::to_string(colour[1]) + ", " + std::to_string(colour[2]) + ")";
}

std::optional<TDyeRGB> ParseHexColor(std::string_view text)
{
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  if (!text.empty() && text.front() == '#') text.remove_prefix(1);
  // Checking the length first keeps the digit pairs below in range. Shorthand of three digits is
  // refused; "#1A2B3C" gives 26, 43, 60.
  if (text.size() != 6) return std::nullopt;
  TDyeRGB colour{};
  for (size_t i = 0; i < 3; ++i) {
    const int high = hexDigitValue(text[2 * i]);
    const int low = hexDigitValue(text[2 * i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    colour[i] = uint8_t(high * 16 + low);
  }
  return colour;
}

DeltaEGrade GradeDeltaE(double deltaE)
{
  // Both limits are inclusive: 5 is still Close and 10 still Fair.
  if (deltaE <= kCloseDeltaE) return DeltaEGrade::Close;
  if (deltaE <= kFairDeltaE) return DeltaEGrade::Fair;
  return DeltaEGrade::Far;
}

std::string InverseCardTitle(int k)
{
  return std::to_string(k) + "色レシピ";
}

std::string DeltaEText(double deltaE)
{
  return "ΔE " + formatFixed(deltaE, 1);
}

std::string InverseRecipeLine(const TInverseRecipeEntry& entry)
{
  return "・" + entry.LabelJa + "  " + formatFixed(entry.Fraction * 100, 1) + "%";
}

std::string InverseDilutionText(double dilution)
{
  // The limit matches the two decimals shown: a dilution of 1.004 would otherwise read as 1.00.
  if (dilution > kUndilutedCard) return "希釈倍率 " + formatFixed(dilution, 2) + "倍";
  return "希釈なし";
}

std::optional<int> BestInverseResult(const TInverseResults& results)
{
  std::optional<int> best;
  for (int i = 0; i < int(results.size()); ++i) {
    if (!results[i].HasResult) continue;
    // The strict comparison keeps the earlier result on a tie, which is the one with fewer dyes.
    // The answer is an index into results, not a dye count, and stays empty when no entry has a
    // result.
    if (!best || results[i].DeltaE < results[*best].DeltaE) best = i;
  }
  return best;
}

} // namespace skivora

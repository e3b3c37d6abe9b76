#pragma once
// The dye simulator's colour texts and the texts of its result cards, apart from any window.
#include "generators/DyeMixer.h"

#include <optional>
#include <string>
#include <string_view>

namespace skivora {

// "rgb(R, G, B)".
std::string DyeRGBText(const TDyeRGB& colour);
// Six hex digits, either case, with or without one leading "#" and blanks around them.
std::optional<TDyeRGB> ParseHexColor(std::string_view text);

// How close a found recipe comes: ΔE up to 5, up to 10, beyond.
enum class DeltaEGrade { Close, Fair, Far };
DeltaEGrade GradeDeltaE(double deltaE);

// "2色レシピ" and so on.
std::string InverseCardTitle(int k);
// "ΔE 3.2".
std::string DeltaEText(double deltaE);
// "・ネイビーブルー  62.5%".
std::string InverseRecipeLine(const TInverseRecipeEntry& entry);
// "希釈倍率 1.72倍", or "希釈なし" for a dilution up to 1.005.
std::string InverseDilutionText(double dilution);
// The slot of the result with the smallest ΔE (the fewer dyes on a tie); none without results.
std::optional<int> BestInverseResult(const TInverseResults& results);

} // namespace skivora

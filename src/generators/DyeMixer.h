#pragma once
// The colour a recipe of leather dyes gives on natural (undyed, vegetable-tanned) leather, and the
// recipes of two, three and four dyes that come closest to a target colour.
//
// Each dye product line is a colour chart: one sRGB swatch per dye, measured as the dye applied to
// natural leather at the chart's dilution (one part dye, one part diluent). The model is a
// single-constant Kubelka-Munk model applied to each RGB channel separately in linear light, with
// the natural leather as the substrate: a dye adds its absorption (K/S) in proportion to its share
// of the applied liquid. Colours are compared in CIELAB (D65 white) with the CIE76 difference.
//
// The tables are built once, on first use, and are read-only afterwards.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace skivora {

// An sRGB colour: R, G, B.
using TDyeRGB = std::array<uint8_t, 3>;
// One value per channel R, G, B: a linear reflectance in 0..1, a K/S value or an absorption.
using TDyeLin = std::array<double, 3>;

struct TDyeSwatch {
  std::string Id;
  std::string LabelJa;
  std::string LabelEn;
  TDyeRGB RGB{};
};

// A usable dye: its swatch, its colour in linear light (not clamped) and A, its K/S contribution
// per channel at full strength.
struct TDyePigment {
  std::string Id;
  std::string LabelJa;
  std::string LabelEn;
  TDyeRGB RGB{};
  TDyeLin RGBLinear{};
  TDyeLin A{};
};

// One ingredient; weights are any non-negative amounts (millilitres, percent, fractions): only
// their ratios count.
struct TDyeRecipeEntry {
  std::string PigmentId;
  double Weight = 0;

  bool operator==(const TDyeRecipeEntry&) const = default;
};
using TDyeRecipe = std::vector<TDyeRecipeEntry>;

// The dye product line. Any value other than dsCrafters selects the REN tables.
enum class TDyeSystem : int32_t { dsREN = 0, dsCrafters = 1 };

struct TDyeSystemInfo {
  TDyeSystem System = TDyeSystem::dsREN;
  std::string LabelJa;
  double ChartDilution = 1.0;
};

// One dye of a found recipe; Fraction is its share among the dyes (the diluent not counted).
struct TInverseRecipeEntry {
  std::string PigmentId;
  std::string LabelJa;
  double Fraction = 0;
};

// The best recipe found for K dyes. Dilution is (dyes + diluent) / dyes, 1 for undiluted;
// OutOfGamut marks a recipe that would have to be stronger than full-strength dye.
struct TInverseResult {
  bool HasResult = false;
  int32_t K = 0;
  double DeltaE = 0;
  TDyeRGB PredictedRGB{};
  double Dilution = 1;
  bool OutOfGamut = false;
  std::vector<TInverseRecipeEntry> Recipe;
};
// The best recipes of 2, 3 and 4 dyes, in this order.
using TInverseResults = std::array<TInverseResult, 3>;

struct TDyeMixResult {
  TDyeRGB RGB{};
  TDyeLin Linear{};
};

struct TDyeLab {
  double L = 0;
  double a = 0;
  double b = 0;
};

// Three rows (channels R, G, B) of one column per dye: the dyes' A values.
using TDyeMatrix = std::array<std::vector<double>, 3>;

// sRGB bytes to linear light, per channel.
TDyeLin SRGBToLinear(const TDyeRGB& colour);
// Linear light to sRGB bytes, clamped to 0..255 and rounded halves to even.
TDyeRGB LinearToSRGB(const TDyeLin& colour);
// "#" and six upper-case hex digits.
std::string DyeRGBToHex(const TDyeRGB& colour);
// K/S = (1 − R)² / 2R of a reflectance clamped to 0.0001..0.9999.
double KubelkaMunkKS(double reflectance);

TDyeSwatch MakeDyeSwatch(std::string_view id, std::string_view labelJa, std::string_view labelEn, uint8_t r, uint8_t g,
                         uint8_t b);
std::vector<TDyeSwatch> RenDyeSwatches();
std::vector<TDyeSwatch> CraftersDyeSwatches();
// A dye whose chart swatch was made at the given dilution (total liquid / dye).
TDyePigment MakeDyePigment(const TDyeSwatch& swatch, double dilution);

// The natural leather, substrate of every system: in linear light and as K/S per channel.
const TDyeLin& NaturalLinear();
const TDyeLin& NaturalKS();

const std::map<std::string, TDyePigment>& PigmentDict(TDyeSystem system);
// The system's Ids in the order they were added, diluent included.
const std::vector<std::string>& PigmentOrder(TDyeSystem system);
// "diluent" for dsCrafters, "natural" for any other value.
std::string DiluentId(TDyeSystem system);
// The product lines as offered to the user, made anew on each call.
std::vector<TDyeSystemInfo> GetDyeSystems();
// The chart dilution of the system; 1.0 for a value without a row.
double ChartDilutionOf(TDyeSystem system);
std::optional<TDyePigment> FindPigment(TDyeSystem system, std::string_view id);
// The system's dyes in order, without its diluent and without "natural".
std::vector<TDyePigment> ListDyePigments(TDyeSystem system);

// The colour of a recipe on natural leather. Every weight counts in the total, also those of Ids
// the system does not know (they act as diluent); a total ≤ 0 predicts the bare leather.
TDyeMixResult MixDyeColor(const TDyeRecipe& recipe, TDyeSystem system);

// The CIELAB companding function.
double LabF(double t);
TDyeLab RGBToLab(const TDyeRGB& colour);
// CIE76 colour difference of two sRGB colours.
double DeltaE76(const TDyeRGB& a, const TDyeRGB& b);

// The most columns a least-squares fit takes (the search uses 4).
inline constexpr int kMaxNNLSColumns = 16;

// Least-squares weights of the matrix columns idx (normal equations, Gaussian elimination with
// partial pivoting); nothing when a pivot falls below 1e-12, and nothing for more than
// kMaxNNLSColumns columns or an index outside the matrix.
std::optional<std::vector<double>> SolveLinearSystem(const TDyeMatrix& a, const TDyeLin& y,
                                                     const std::vector<int>& idx);

// Non-negative least squares of n columns, exhaustive over the subsets 1 … 2ⁿ − 1: n weights, or
// an empty vector when no subset is admissible (or n is outside 1..kMaxNNLSColumns).
std::vector<double> FitRecipeNNLS(const TDyeMatrix& a, int n, const TDyeLin& y);

// Calls back with the k-combinations of the Ids in lexicographic order of their indices until the
// callback answers false. Nothing happens when k ≤ 0 or there are fewer than k Ids.
void ForEachCombination(const std::vector<std::string>& ids, int k,
                        const std::function<bool(const std::vector<std::string>&)>& callback);

// The best recipes of 2, 3 and 4 of the system's dyes for the target colour. With dilution
// allowed, a recipe weaker than full-strength dye is filled up with the diluent.
TInverseResults InverseSearch(TDyeSystem system, bool allowDilution, const TDyeRGB& target);

} // namespace skivora

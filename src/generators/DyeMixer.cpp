/*
 * Predicts the colour of leather dyed with a mixture, and searches for the recipe that comes
 * nearest a wanted colour. Each chart swatch becomes a per-channel K/S difference from the bare
 * leather, and these differences add in proportion to the dyes' shares. Mixing is therefore a
 * weighted sum turned back into reflectance, and the search is a small non-negative least-squares
 * fit of the same numbers. The search fits every combination of two, three and four dyes, then
 * ranks them by mixing the fitted recipe forwards and measuring its distance from the target in
 * Lab. The pigment tables are built on first use and only read afterwards.
 */
#include "generators/DyeMixer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace skivora {
namespace {

// The bare natural leather: the first swatch of the REN chart and the substrate of every system.
constexpr TDyeRGB kNaturalRGB{187, 142, 123};
// Both charts were made at one part dye to one part diluent.
constexpr double kChartDilution = 2.0;
// K/S is taken of reflectances kept off 0 and 1, where it would be infinite or zero.
constexpr double kMinReflectance = 0.0001;
constexpr double kMaxReflectance = 0.9999;
// A pivot below this makes the normal equations singular.
constexpr double kSingularPivot = 1e-12;
// Least-squares weights this far below 0 are rounding noise, not a negative amount.
constexpr double kNegativeWeightNoise = 0.000001;
// Dye sums up to this count as full strength when the diluent may fill the rest.
constexpr double kFullStrengthSlack = 1.001;
// Dye sums at or below this are no dye at all.
constexpr double kNoDye = 0.000001;
// Weight sums at or below this give every dye a zero share.
constexpr double kNoShare = 1e-9;

// D65 reference white and the sRGB (linear) to XYZ matrix.
constexpr double kWhiteX = 0.95047;
constexpr double kWhiteY = 1.0;
constexpr double kWhiteZ = 1.08883;
// LabF's two branches meet here: the cube root of 216/24389 is 6/29, and the straight line gives
// (8 + 16) / 116, the same 0.2069.
constexpr double kLabEpsilon = 0.008856451679035631; // 216 / 24389
constexpr double kLabKappa = 903.2962962962963;      // 24389 / 27

// Must equal the id of the leather swatch in RenDyeSwatches: buildRenTable looks it up with at(),
// which throws when the entry is absent.
const std::string kRenDiluentId = "natural";
const std::string kCraftersDiluentId = "diluent";
const char* const kDiluentLabelJa = "希釈液";
const char* const kDiluentLabelEn = "Diluent";

// The map finds a pigment by id but sorts by it, so the vector keeps the chart's order for
// listing. An id added twice would replace the map entry yet appear twice in the order.
struct SystemTable {
  std::map<std::string, TDyePigment> dict;
  std::vector<std::string> order;

  void add(TDyePigment pigment)
  {
    // The id is copied before the pigment is moved from.
    order.push_back(pigment.Id);
    dict[pigment.Id] = std::move(pigment);
  }
};

SystemTable buildRenTable()
{
  SystemTable t;
  for (const TDyeSwatch& s : RenDyeSwatches()) t.add(MakeDyePigment(s, kChartDilution));
  // The bare leather entry becomes the diluent: it adds nothing but liquid.
  TDyePigment& diluent = t.dict.at(kRenDiluentId);
  diluent.LabelJa = kDiluentLabelJa;
  diluent.LabelEn = kDiluentLabelEn;
  diluent.A = {0, 0, 0};
  return t;
}

SystemTable buildCraftersTable()
{
  // This chart has no swatch of bare leather, so the diluent is made by hand from the leather's
  // colour and put first, where the REN chart has its own.
  SystemTable t;
  TDyePigment diluent;
  diluent.Id = kCraftersDiluentId;
  diluent.LabelJa = kDiluentLabelJa;
  diluent.LabelEn = kDiluentLabelEn;
  diluent.RGBLinear = NaturalLinear();
  diluent.RGB = LinearToSRGB(NaturalLinear());
  diluent.A = {0, 0, 0};
  t.add(std::move(diluent));
  for (const TDyeSwatch& s : CraftersDyeSwatches()) t.add(MakeDyePigment(s, kChartDilution));
  return t;
}

const SystemTable& renTable()
{
  // Built once, on the first call. References into the table stay valid afterwards, which
  // InverseSearchRun relies on by keeping one.
  static const SystemTable table = buildRenTable();
  return table;
}

const SystemTable& craftersTable()
{
  static const SystemTable table = buildCraftersTable();
  return table;
}

const SystemTable& tableOf(TDyeSystem system)
{
  // Any value other than dsCrafters reads the REN table. DiluentId makes the same choice, and the
  // two must agree or the search would add a diluent its table lacks.
  return system == TDyeSystem::dsCrafters ? craftersTable() : renTable();
}

double srgbByteToLinear(uint8_t c)
{
  const double s = c / 255.0;
  return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
}

uint8_t linearToSrgbByte(double v)
{
  const double e = v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055;
  // The result is brought into 0 to 255 before the cast, since converting a NaN or an out-of-range
  // double to a byte is undefined.
  double x = 255.0 * e;
  if (!(x >= 0.0)) x = 0.0; // NaN too
  if (x > 255.0) x = 255.0;
  return uint8_t(std::nearbyint(x));
}

// Least squares of the columns idx[0..m−1] (m ≤ kMaxNNLSColumns, indices valid) through the
// normal equations, Gaussian elimination with partial pivoting (the first largest row on ties)
// and back-substitution into w; false when a pivot is below 1e-12. Works on the stack: the search
// solves thousands of these.
bool solveSubset(const TDyeMatrix& a, const TDyeLin& y, const int* idx, int m, double* w)
{
  // Fixed-size arrays without bounds checks: both callers limit the column count and make sure the
  // indices exist in each row.
  double mat[kMaxNNLSColumns][kMaxNNLSColumns];
  double r[kMaxNNLSColumns];
  for (int i = 0; i < m; ++i) {
    for (int j = 0; j < m; ++j) {
      double v = 0;
      // One entry of the normal matrix: the dot product of two dye columns over the three
      // channels. With only three channels its rank is at most 3, so for four columns the last
      // pivot is zero in exact arithmetic.
      for (int c = 0; c < 3; ++c) v += a[c][idx[j]] * a[c][idx[i]];
      mat[i][j] = v;
    }
    double v = 0;
    for (int c = 0; c < 3; ++c) v += y[c] * a[c][idx[i]];
    r[i] = v;
  }

  for (int col = 0; col < m; ++col) {
    int pivot = col;
    double largest = std::abs(mat[col][col]);
    for (int row = col + 1; row < m; ++row) {
      if (std::abs(mat[row][col]) > largest) {
        largest = std::abs(mat[row][col]);
        pivot = row;
      }
    }
    // Written as a negation so that a NaN pivot is refused as well.
    if (!(largest >= kSingularPivot)) return false;
    if (pivot != col) {
      std::swap_ranges(mat[col], mat[col] + m, mat[pivot]);
      std::swap(r[col], r[pivot]);
    }
    for (int row = col + 1; row < m; ++row) {
      const double f = mat[row][col] / mat[col][col];
      for (int j = col; j < m; ++j) mat[row][j] -= f * mat[col][j];
      r[row] -= f * r[col];
    }
  }

  for (int i = m - 1; i >= 0; --i) {
    double v = r[i];
    for (int j = i + 1; j < m; ++j) v -= mat[i][j] * w[j];
    w[i] = v / mat[i][i];
  }
  return true;
}

// Σ over the channels of (Σ A[c][t] × w[t] − Y[c])².
double residualOf(const TDyeMatrix& a, int n, const TDyeLin& y, const std::vector<double>& w)
{
  // The weights cover all n columns, with zeros for dyes outside the subset, so residuals of
  // different subsets can be compared.
  double sum = 0;
  for (int c = 0; c < 3; ++c) {
    double v = 0;
    for (int t = 0; t < n; ++t) v += a[c][t] * w[t];
    v -= y[c];
    sum += v * v;
  }
  return sum;
}

// The working state of one search.
class InverseSearchRun {
public:
  InverseSearchRun(TDyeSystem system, bool allowDilution, const TDyeRGB& target)
      : m_dict(PigmentDict(system)), m_system(system), m_diluentId(DiluentId(system)), m_allowDilution(allowDilution),
        m_target(target)
  {
    const TDyeLin linear = SRGBToLinear(target);
    // The target in the same measure as a pigment's A: K/S above the bare leather. A channel
    // lighter than the leather comes out negative.
    for (int c = 0; c < 3; ++c) m_y[c] = KubelkaMunkKS(linear[c]) - NaturalKS()[c];
  }

  TInverseResult bestOf(const std::vector<std::string>& dyeIds, int k)
  {
    // Resetting the best lets one run serve several values of k. Starting at infinity, the first
    // recipe with a finite distance is accepted.
    m_best = TInverseResult{};
    m_best.K = k;
    m_best.DeltaE = std::numeric_limits<double>::infinity();
    ForEachCombination(dyeIds, k, [this](const std::vector<std::string>& ids) {
      evaluate(ids);
      return true;
    });
    return m_best;
  }

private:
  void evaluate(const std::vector<std::string>& ids)
  {
    const int n = int(ids.size());
    TDyeMatrix a;
    std::vector<const TDyePigment*> pigments;
    pigments.reserve(ids.size());
    // Rows are channels and columns are dyes, in the order of ids.
    for (int c = 0; c < 3; ++c) a[c].resize(ids.size());
    for (int t = 0; t < n; ++t) {
      const auto it = m_dict.find(ids[t]);
      if (it == m_dict.end()) return;
      pigments.push_back(&it->second);
      for (int c = 0; c < 3; ++c) a[c][t] = it->second.A[c];
    }

    // Empty when no subset of these dyes has a usable solution, for instance when the target is
    // lighter than the leather in every channel and the dyes only darken.
    const std::vector<double> w = FitRecipeNNLS(a, n, m_y);
    if (w.empty()) return;
    double s = 0;
    for (double v : w) s += v;

    TDyeRecipe recipe;
    recipe.reserve(ids.size() + 1);
    double dilution = 1;
    bool outOfGamut = false;
    // The weights are amounts of undiluted dye, so what is missing to 1 can be diluent. A sum of
    // 0.4 gives 0.6 diluent and a dilution of 1 / 0.4 = 2.5 parts of liquid to one of dye. A sum
    // of zero leaves pure diluent, with dilution 1.
    if (m_allowDilution && s <= kFullStrengthSlack) {
      for (int t = 0; t < n; ++t) recipe.push_back({ids[t], w[t]});
      const double rest = std::max(0.0, 1 - s);
      if (rest > kNoDye) recipe.push_back({m_diluentId, rest});
      dilution = s > kNoDye ? 1 / s : 1;
    } else {
      // Here the dyes must fill the whole recipe, so weights are scaled to sum to 1. A sum of 1.5
      // asks for more colour than undiluted dye gives and is marked out of gamut; a sum of 0.4
      // without dilution is scaled up and comes out stronger than the fit, unmarked.
      if (s <= kNoDye) return;
      for (int t = 0; t < n; ++t) recipe.push_back({ids[t], w[t] / s});
      outOfGamut = s > kFullStrengthSlack;
    }

    // Ranking uses the mixed colour, not the fit's residual: the fit minimises K/S error, and
    // scaling the weights changes the result after it.
    const TDyeRGB predicted = MixDyeColor(recipe, m_system).RGB;
    const double deltaE = DeltaE76(m_target, predicted);
    // Ties keep the earlier combination, and a NaN distance is refused.
    if (!(deltaE < m_best.DeltaE)) return;

    m_best.HasResult = true;
    m_best.DeltaE = deltaE;
    m_best.PredictedRGB = predicted;
    m_best.Dilution = dilution;
    m_best.OutOfGamut = outOfGamut;
    m_best.Recipe.clear();
    // Only the dyes are listed, as shares of the dye alone; Dilution carries the diluent. A dye
    // the fit left at zero still appears, so the recipe has k entries.
    for (int t = 0; t < n; ++t) m_best.Recipe.push_back({ids[t], pigments[t]->LabelJa, s > kNoShare ? w[t] / s : 0.0});
  }

  const std::map<std::string, TDyePigment>& m_dict;
  TDyeSystem m_system;
  std::string m_diluentId;
  bool m_allowDilution;
  TDyeRGB m_target;
  TDyeLin m_y{};
  TInverseResult m_best;
};

} // namespace

TDyeLin SRGBToLinear(const TDyeRGB& colour)
{
  return {srgbByteToLinear(colour[0]), srgbByteToLinear(colour[1]), srgbByteToLinear(colour[2])};
}

TDyeRGB LinearToSRGB(const TDyeLin& colour)
{
  return {linearToSrgbByte(colour[0]), linearToSrgbByte(colour[1]), linearToSrgbByte(colour[2])};
}

std::string DyeRGBToHex(const TDyeRGB& colour)
{
  // High nibble first: the leather's 187, 142, 123 gives #BB8E7B.
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text = "#";
  for (uint8_t c : colour) {
    text += kDigits[c >> 4];
    text += kDigits[c & 0xF];
  }
  return text;
}

double KubelkaMunkKS(double reflectance)
{
  // K/S falls as reflectance rises. The leather's red byte 187 is 0.497 linear, giving 0.503² /
  // 0.994 = 0.255.
  const double r = std::clamp(reflectance, kMinReflectance, kMaxReflectance);
  return (1 - r) * (1 - r) / (2 * r);
}

TDyeSwatch MakeDyeSwatch(std::string_view id, std::string_view labelJa, std::string_view labelEn, uint8_t r, uint8_t g,
                         uint8_t b)
{
  return {std::string(id), std::string(labelJa), std::string(labelEn), {r, g, b}};
}

std::vector<TDyeSwatch> RenDyeSwatches()
{
  return {
      MakeDyeSwatch("natural", "ベース革・ナチュラル", "Natural", kNaturalRGB[0], kNaturalRGB[1], kNaturalRGB[2]),
      MakeDyeSwatch("navy_blue", "ネイビーブルー", "Navy Blue", 39, 39, 53),
      MakeDyeSwatch("lemon_yellow", "レモンイエロー", "Lemon Yellow", 193, 151, 50),
      MakeDyeSwatch("cherry_red", "チェリーレッド", "Cherry Red", 133, 31, 29),
      MakeDyeSwatch("maron_brown", "マロンブラウン", "Maron Brown", 117, 41, 35),
      MakeDyeSwatch("banana_yellow", "バナナイエロー", "Banana Yellow", 177, 99, 32),
      MakeDyeSwatch("wine_red", "ワインレッド", "Wine Red", 124, 44, 49),
      MakeDyeSwatch("cocoa_brown", "ココアブラウン", "Cocoa Brown", 50, 33, 34),
      MakeDyeSwatch("carrot_orange", "キャロットオレンジ", "Carrot Orange", 165, 39, 30),
      MakeDyeSwatch("sky_blue", "スカイブルー", "Sky Blue", 21, 57, 125),
      MakeDyeSwatch("deep_black", "ディープブラック", "Deep Black", 35, 36, 38),
  };
}

std::vector<TDyeSwatch> CraftersDyeSwatches()
{
  return {
      MakeDyeSwatch("yellow", "イエロー", "yellow", 188, 110, 47),
      MakeDyeSwatch("orange", "オレンジ", "orange", 166, 51, 37),
      MakeDyeSwatch("magenta", "マゼンタ", "magenta", 166, 38, 48),
      MakeDyeSwatch("red", "レッド", "red", 132, 41, 40),
      MakeDyeSwatch("turquoise", "ターコイズ", "turquoise", 13, 77, 101),
      MakeDyeSwatch("blue", "ブルー", "blue", 27, 51, 100),
      MakeDyeSwatch("navy", "ネイビー", "navy", 29, 40, 67),
      MakeDyeSwatch("choco", "チョコ (ブラウン50/ネイビー50)", "choco", 70, 41, 47),
      MakeDyeSwatch("brown", "ブラウン", "brown", 143, 40, 37),
      MakeDyeSwatch("black", "ブラック", "black", 35, 34, 35),
  };
}

TDyePigment MakeDyePigment(const TDyeSwatch& swatch, double dilution)
{
  // Cherry Red's red byte 133 has K/S 1.249, against 0.255 for the leather; twice the difference
  // gives A = 1.99. Mixed half and half with diluent, it returns to 0.255 + 0.5 × 1.99 = 1.249,
  // the chart's colour.
  TDyePigment p;
  p.Id = swatch.Id;
  p.LabelJa = swatch.LabelJa;
  p.LabelEn = swatch.LabelEn;
  p.RGB = swatch.RGB;
  p.RGBLinear = SRGBToLinear(swatch.RGB);
  // The chart shows the dye diluted; the factor gives the difference of undiluted dye.
  for (int c = 0; c < 3; ++c) p.A[c] = dilution * (KubelkaMunkKS(p.RGBLinear[c]) - NaturalKS()[c]);
  return p;
}

const TDyeLin& NaturalLinear()
{
  static const TDyeLin linear = SRGBToLinear(kNaturalRGB);
  return linear;
}

const TDyeLin& NaturalKS()
{
  // Kept apart from the pigment tables because their builders call this while a table is still
  // being initialised; reading a table from here would re-enter that initialisation.
  static const TDyeLin ks = [] {
    TDyeLin v;
    for (int c = 0; c < 3; ++c) v[c] = KubelkaMunkKS(NaturalLinear()[c]);
    return v;
  }();
  return ks;
}

const std::map<std::string, TDyePigment>& PigmentDict(TDyeSystem system)
{
  return tableOf(system).dict;
}

const std::vector<std::string>& PigmentOrder(TDyeSystem system)
{
  return tableOf(system).order;
}

std::string DiluentId(TDyeSystem system)
{
  return system == TDyeSystem::dsCrafters ? kCraftersDiluentId : kRenDiluentId;
}

std::vector<TDyeSystemInfo> GetDyeSystems()
{
  return {{TDyeSystem::dsREN, "Lized REN", kChartDilution}, {TDyeSystem::dsCrafters, "Crafters Ink", kChartDilution}};
}

double ChartDilutionOf(TDyeSystem system)
{
  for (const TDyeSystemInfo& info : GetDyeSystems()) {
    if (info.System == system) return info.ChartDilution;
  }
  return 1.0;
}

std::optional<TDyePigment> FindPigment(TDyeSystem system, std::string_view id)
{
  // The diluent is found too, unlike in ListDyePigments.
  const auto& dict = PigmentDict(system);
  const auto it = dict.find(std::string(id));
  if (it == dict.end()) return std::nullopt;
  return it->second;
}

std::vector<TDyePigment> ListDyePigments(TDyeSystem system)
{
  const SystemTable& t = tableOf(system);
  const std::string diluent = DiluentId(system);
  std::vector<TDyePigment> list;
  for (const std::string& id : t.order) {
    // Leaves out the diluent, so the search never treats it as a dye to combine.
    if (id == diluent || id == kRenDiluentId) continue;
    list.push_back(t.dict.at(id));
  }
  return list;
}

TDyeMixResult MixDyeColor(const TDyeRecipe& recipe, TDyeSystem system)
{
  // Weights may be in any unit, as only their ratios count. An id not in the table still counts in
  // the total, so it thins the mixture just as diluent does.
  double total = 0;
  for (const TDyeRecipeEntry& e : recipe) total += e.Weight;
  TDyeMixResult result;
  if (!(total > 0)) {
    result.Linear = NaturalLinear();
    result.RGB = LinearToSRGB(result.Linear);
    return result;
  }
  const auto& dict = PigmentDict(system);
  TDyeLin ks = NaturalKS();
  for (const TDyeRecipeEntry& e : recipe) {
    const auto it = dict.find(e.PigmentId);
    if (it == dict.end()) continue;
    const double share = e.Weight / total;
    for (int c = 0; c < 3; ++c) ks[c] += share * it->second.A[c];
  }
  for (int c = 0; c < 3; ++c) {
    // Pigments lighter than the leather in a channel have a negative A there. A slightly negative
    // sum would put a negative number under the root below.
    const double k = std::max(0.0, ks[c]);
    // The inverse of KubelkaMunkKS: K/S 0 gives reflectance 1, and 1.249 gives 0.2345.
    result.Linear[c] = 1 + k - std::sqrt(k * k + 2 * k);
  }
  result.RGB = LinearToSRGB(result.Linear);
  return result;
}

double LabF(double t)
{
  return t > kLabEpsilon ? std::cbrt(t) : (kLabKappa * t + 16) / 116;
}

TDyeLab RGBToLab(const TDyeRGB& colour)
{
  const TDyeLin v = SRGBToLinear(colour);
  // Each row of the matrix sums to its reference white component, so white lands on L 100 with a
  // and b practically 0.
  const double x = (0.4124564 * v[0] + 0.3575761 * v[1] + 0.1804375 * v[2]) / kWhiteX;
  const double y = (0.2126729 * v[0] + 0.7151522 * v[1] + 0.072175 * v[2]) / kWhiteY;
  const double z = (0.0193339 * v[0] + 0.119192 * v[1] + 0.9503041 * v[2]) / kWhiteZ;
  const double fx = LabF(x);
  const double fy = LabF(y);
  const double fz = LabF(z);
  return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

double DeltaE76(const TDyeRGB& a, const TDyeRGB& b)
{
  const TDyeLab p = RGBToLab(a);
  const TDyeLab q = RGBToLab(b);
  const double dl = p.L - q.L;
  const double da = p.a - q.a;
  const double db = p.b - q.b;
  return std::sqrt(dl * dl + da * da + db * db);
}

std::optional<std::vector<double>> SolveLinearSystem(const TDyeMatrix& a, const TDyeLin& y, const std::vector<int>& idx)
{
  // Makes the checks solveSubset omits. An empty idx passes and returns an empty vector, which
  // differs from the nullopt of a failed solve.
  if (idx.size() > size_t(kMaxNNLSColumns)) return std::nullopt;
  for (int i : idx) {
    for (const auto& row : a) {
      if (i < 0 || size_t(i) >= row.size()) return std::nullopt;
    }
  }
  std::array<double, kMaxNNLSColumns> w{};
  if (!solveSubset(a, y, idx.data(), int(idx.size()), w.data())) return std::nullopt;
  return std::vector<double>(w.begin(), w.begin() + idx.size());
}

// The best non-negative fit is an ordinary least-squares fit on the dyes it actually uses, so
// trying every non-empty subset finds it: 15 solves for n = 4. Returns n weights, or an empty
// vector for bad sizes or when no subset qualifies.
std::vector<double> FitRecipeNNLS(const TDyeMatrix& a, int n, const TDyeLin& y)
{
  if (n < 1 || n > kMaxNNLSColumns) return {};
  for (const auto& row : a) {
    if (int(row.size()) < n) return {};
  }
  std::vector<double> best;
  double bestResidual = std::numeric_limits<double>::infinity();
  std::array<int, kMaxNNLSColumns> idx{};
  std::array<double, kMaxNNLSColumns> solved{};
  std::vector<double> w(n);
  const uint32_t masks = 1u << n;
  for (uint32_t mask = 1; mask < masks; ++mask) {
    int m = 0;
    for (int i = 0; i < n; ++i) {
      // Bit i stands for column i: mask 5 selects columns 0 and 2.
      if (mask & (1u << i)) idx[m++] = i;
    }
    if (!solveSubset(a, y, idx.data(), m, solved.data())) continue;
    if (std::any_of(solved.begin(), solved.begin() + m, [](double v) { return v < -kNegativeWeightNoise; })) continue;

    std::fill(w.begin(), w.end(), 0.0);
    for (int j = 0; j < m; ++j) {
      // Drops the tiny negative values let through above, before the residual is measured.
      if (solved[j] > 0) w[idx[j]] = solved[j];
    }
    const double residual = residualOf(a, n, y, w);
    if (residual < bestResidual) {
      bestResidual = residual;
      best = w;
    }
  }
  return best;
}

// Visits the combinations in lexicographic order until the callback returns false. The vector
// passed in is reused for the next combination, so a callback must copy what it keeps.
void ForEachCombination(const std::vector<std::string>& ids, int k,
                        const std::function<bool(const std::vector<std::string>&)>& callback)
{
  const int n = int(ids.size());
  if (k <= 0 || n < k) return;
  std::vector<int> index(k);
  for (int i = 0; i < k; ++i) index[i] = i;
  std::vector<std::string> chosen(k);
  while (true) {
    for (int i = 0; i < k; ++i) chosen[i] = ids[index[i]];
    if (!callback(chosen)) return;
    // The rightmost index that can still grow grows; those right of it follow consecutively.
    int i = k - 1;
    while (i >= 0 && index[i] == n - k + i) --i;
    // Every index is at its highest value, so this was the last combination.
    if (i < 0) return;
    // With n = 4 and k = 2, after (0, 3) the second index is at its limit; the first grows to 1
    // and the second restarts at 2, giving (1, 2).
    ++index[i];
    for (int j = i + 1; j < k; ++j) index[j] = index[j - 1] + 1;
  }
}

TInverseResults InverseSearch(TDyeSystem system, bool allowDilution, const TDyeRGB& target)
{
  std::vector<std::string> dyeIds;
  for (const TDyePigment& p : ListDyePigments(system)) dyeIds.push_back(p.Id);

  TInverseResults results;
  // Slot k − 2 holds the result for k dyes. Filled beforehand, so a size with too few dyes still
  // reports its K and an infinite distance.
  for (int k = 2; k <= 4; ++k) {
    results[k - 2].K = k;
    results[k - 2].DeltaE = std::numeric_limits<double>::infinity();
  }
  InverseSearchRun run(system, allowDilution, target);
  // Ten dyes in either system make 45, 120 and 210 combinations, and with their subsets about 4100
  // small solves.
  for (int k = 2; k <= 4; ++k) {
    if (int(dyeIds.size()) >= k) results[k - 2] = run.bestOf(dyeIds, k);
  }
  return results;
}

} // namespace skivora

/*
 * Keeps the rows, unit and dilution of the recipe being edited and turns them into what the colour
 * prediction needs. Edits change the rows in place, and in percent mode the weight edits,
 * additions and deletions also rebalance the other rows. effectiveRecipe then adds the diluent,
 * and predictedColor mixes the result. Editing calls answer false when they refuse, and leave the
 * state as it was.
 */
#include "generators/DyeRecipeEditor.h"

#include "platform/NumberText.h"

#include <algorithm>

namespace skivora {
namespace {

// Default shares of a new recipe's two dyes, in percent and in millilitres.
constexpr double kFirstDefaultPercent = 60;
constexpr double kSecondDefaultPercent = 40;
constexpr double kDefaultMillilitres = 1;
// Percent to millilitres when no amount is remembered: 60 % becomes 6 mL.
constexpr double kPercentPerMillilitre = 10;
// Amount sums below this are treated as nothing when shares are worked out.
constexpr double kNoAmount = 0.001;
// Dilutions up to this are shown as undiluted.
constexpr double kUndiluted = 1.0001;

} // namespace

// The unit and system already hold their member defaults when the body runs, so initRecipe can
// read m_unitIsML and picks the percent defaults.
DyeRecipeEditor::DyeRecipeEditor() : m_dilution(ChartDilutionOf(TDyeSystem::dsREN))
{
  initRecipe(m_system);
}

int DyeRecipeEditor::dyeIndexOfRow(int row) const
{
  if (!validRow(row)) return 0;
  const std::vector<TDyePigment> list = dyes();
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i].Id == m_rows[row].PigmentId) return int(i);
  }
  return 0;
}

std::optional<TDyePigment> DyeRecipeEditor::rowDye(int row) const
{
  if (validRow(row)) {
    if (auto found = FindPigment(m_system, m_rows[row].PigmentId)) return found;
  }
  const std::vector<TDyePigment> list = dyes();
  if (list.empty()) return std::nullopt;
  return list.front();
}

// Leaves the dilution and the remembered millilitres alone; setSystem and reset set the dilution
// themselves. A system with fewer than two dyes gets correspondingly fewer rows.
void DyeRecipeEditor::initRecipe(TDyeSystem system)
{
  const std::vector<TDyePigment> list = ListDyePigments(system);
  m_rows.clear();
  const double first = m_unitIsML ? kDefaultMillilitres : kFirstDefaultPercent;
  const double second = m_unitIsML ? kDefaultMillilitres : kSecondDefaultPercent;
  if (list.size() > 0) m_rows.push_back({list[0].Id, first});
  if (list.size() > 1) m_rows.push_back({list[1].Id, second});
}

bool DyeRecipeEditor::setSystem(TDyeSystem system)
{
  if (system == m_system) return false;
  m_system = system;
  m_dilution = ChartDilutionOf(system);
  initRecipe(system);
  return true;
}

bool DyeRecipeEditor::setUnit(bool ml)
{
  if (ml == m_unitIsML) return false;
  m_unitIsML = ml;
  if (ml) {
    // One remembered dye is enough to restore amounts: rows without a memory then get 1 mL instead
    // of a tenth of their percentage.
    const bool anyRemembered = std::any_of(m_rows.begin(), m_rows.end(), [this](const TDyeRecipeEntry& e) {
      return m_lastMLByPigment.count(e.PigmentId) > 0;
    });
    for (TDyeRecipeEntry& e : m_rows) {
      if (anyRemembered) {
        const auto it = m_lastMLByPigment.find(e.PigmentId);
        e.Weight = it != m_lastMLByPigment.end() ? it->second : kDefaultMillilitres;
      } else {
        e.Weight /= kPercentPerMillilitre;
      }
    }
  } else {
    // Amounts must be stored before the loop below overwrites them with percentages. For example,
    // 3 mL and 1 mL are remembered, then become 75 and 25.
    for (const TDyeRecipeEntry& e : m_rows) m_lastMLByPigment[e.PigmentId] = e.Weight;
    const double sum = weightSum();
    for (TDyeRecipeEntry& e : m_rows)
      e.Weight = sum > kNoAmount ? e.Weight / sum * kFullPercent : kFullPercent / std::max(1, rowCount());
  }
  return true;
}

bool DyeRecipeEditor::addDye()
{
  if (!canAddDye()) return false;
  const std::optional<std::string> unused = pickUnusedPigment();
  if (!unused) return false;
  if (m_unitIsML) {
    m_rows.push_back({*unused, kDefaultMillilitres});
  } else {
    // Every row, the new one too, ends with an equal share.
    const int n = rowCount();
    // With rows of 60 and 40, n is 2 and x is 33.3; the remaining 66.7 is halved, so the earlier
    // proportions are lost.
    const double x = kFullPercent / (n + 1);
    for (TDyeRecipeEntry& e : m_rows) e.Weight = (kFullPercent - x) / n;
    m_rows.push_back({*unused, x});
  }
  return true;
}

void DyeRecipeEditor::reset()
{
  m_lastMLByPigment.clear();
  initRecipe(m_system);
  m_dilution = ChartDilutionOf(m_system);
}

void DyeRecipeEditor::setDilution(double dilution)
{
  m_dilution = dilution >= 1 ? dilution : 1; // NaN too
}

bool DyeRecipeEditor::setPigment(int row, int dyeIndex)
{
  const std::vector<TDyePigment> list = dyes();
  if (!validRow(row) || dyeIndex < 0 || dyeIndex >= int(list.size())) return false;
  m_rows[row].PigmentId = list[dyeIndex].Id;
  return true;
}

bool DyeRecipeEditor::setWeight(int row, double amount)
{
  if (!validRow(row)) return false;
  double v = amount >= 0 ? amount : 0; // NaN too
  if (!m_unitIsML) {
    v = std::min(v, kFullPercent);
    // The other rows keep their ratios while filling the rest. Setting the first of 50, 30, 20 to
    // 75 leaves 25 for an old sum of 50, giving 15 and 10. When the others are practically zero
    // there is no ratio to keep, so they split the rest evenly.
    double others = 0;
    for (int i = 0; i < rowCount(); ++i) {
      if (i != row) others += m_rows[i].Weight;
    }
    const double rest = kFullPercent - v;
    for (int i = 0; i < rowCount(); ++i) {
      if (i == row) continue;
      m_rows[i].Weight = others > kNoAmount ? m_rows[i].Weight * rest / others : rest / std::max(1, rowCount() - 1);
    }
  }
  m_rows[row].Weight = v;
  return true;
}

bool DyeRecipeEditor::deleteRow(int row)
{
  if (!validRow(row) || !canDeleteRow()) return false;
  // The amount has to be read before the erase. The sum below then covers only the surviving rows:
  // removing 20 from 50, 30, 20 gives 62.5 and 37.5.
  const double removed = m_rows[row].Weight;
  m_rows.erase(m_rows.begin() + row);
  if (!m_unitIsML) {
    const double sum = weightSum();
    for (TDyeRecipeEntry& e : m_rows)
      e.Weight = sum > 0 ? e.Weight + e.Weight / sum * removed : kFullPercent / rowCount();
  }
  return true;
}

bool DyeRecipeEditor::applyInverseResult(const TInverseResult& result)
{
  if (!result.HasResult) return false;
  // Fractions become percentages, so the unit must change with them. The mL amounts held at this
  // point are not remembered, unlike in setUnit.
  m_unitIsML = false;
  m_rows.clear();
  for (const TInverseRecipeEntry& e : result.Recipe) m_rows.push_back({e.PigmentId, e.Fraction * kFullPercent});
  setDilution(result.Dilution);
  return true;
}

std::optional<std::string> DyeRecipeEditor::pickUnusedPigment() const
{
  for (const TDyePigment& p : dyes()) {
    const bool used =
        std::any_of(m_rows.begin(), m_rows.end(), [&p](const TDyeRecipeEntry& e) { return e.PigmentId == p.Id; });
    if (!used) return p.Id;
  }
  return std::nullopt;
}

TDyeRecipe DyeRecipeEditor::effectiveRecipe() const
{
  TDyeRecipe recipe = m_rows;
  // The dilution counts total liquid per dye, so the diluent is the dye sum times the dilution
  // less one: at 1.5, dyes adding up to 100 get 50. It uses the row unit, as mixing depends only
  // on ratios.
  if (m_dilution > 1) recipe.push_back({DiluentId(m_system), (m_dilution - 1) * weightSum()});
  return recipe;
}

std::string DyeRecipeEditor::diluentText() const
{
  const double d = m_dilution;
  if (d <= kUndiluted) return "希釈なし";
  const double s = weightSum();
  const double diluent = s * (d - 1);
  if (m_unitIsML) return "→ 希釈液 " + formatFixed(diluent, 1) + " mL  (合計 " + formatFixed(s + diluent, 1) + " mL)";
  return "→ 希釈液 " + formatFixed(diluent, 0) + "%  (染料の" + formatFixed(d - 1, 1) + "倍量)";
}

double DyeRecipeEditor::weightSum() const
{
  double sum = 0;
  for (const TDyeRecipeEntry& e : m_rows) sum += e.Weight;
  return sum;
}

} // namespace skivora

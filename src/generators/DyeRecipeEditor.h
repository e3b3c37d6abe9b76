#pragma once
// The recipe the dye simulator's first tab edits: 2 to 4 rows of one dye product line, their
// amounts in millilitres or in percent, and the dilution (total liquid / dye, at least 1).
//
// In percent mode the rows always add up to 100: changing one row rescales the others, adding a
// dye gives every row an equal share, deleting a row shares its amount out. Switching from mL to
// percent remembers each dye's millilitres, and switching back restores them.
#include "generators/DyeMixer.h"

#include <map>
#include <optional>
#include <string>

namespace skivora {

class DyeRecipeEditor {
public:
  static constexpr int kMinRows = 2;
  static constexpr int kMaxRows = 4;
  // The largest amount a row's box takes in each unit.
  static constexpr double kMaxMillilitres = 9999;
  static constexpr double kFullPercent = 100;

  // The first product line at its chart dilution, percent mode, its first two dyes.
  DyeRecipeEditor();

  TDyeSystem system() const { return m_system; }
  const TDyeRecipe& rows() const { return m_rows; }
  int rowCount() const { return int(m_rows.size()); }
  double dilution() const { return m_dilution; }
  bool unitIsML() const { return m_unitIsML; }
  const std::map<std::string, double>& lastMLByPigment() const { return m_lastMLByPigment; }
  double maxAmount() const { return m_unitIsML ? kMaxMillilitres : kFullPercent; }

  bool canAddDye() const { return rowCount() < kMaxRows; }
  bool canDeleteRow() const { return rowCount() > kMinRows; }

  // The system's dyes, in the order the row choices list them.
  std::vector<TDyePigment> dyes() const { return ListDyePigments(m_system); }
  // Index of a row's dye among dyes(); 0 when the system does not know it.
  int dyeIndexOfRow(int row) const;
  // A row's dye; the system's first dye when the row's Id is unknown.
  std::optional<TDyePigment> rowDye(int row) const;

  // The default rows of a system: its first dye 60 and its second 40 (1 and 1 in mL mode).
  void initRecipe(TDyeSystem system);
  // Another product line: its chart dilution and default rows. False when it is the same one.
  bool setSystem(TDyeSystem system);
  // Switches between millilitres and percent; false when the unit is unchanged.
  bool setUnit(bool ml);
  // Appends an unused dye; false at 4 rows or when every dye is in the recipe.
  bool addDye();
  // Forgets remembered amounts; default rows and the chart dilution.
  void reset();
  // The new dilution, at least 1.
  void setDilution(double dilution);
  // Gives a row the dye at dyeIndex of dyes(); false for a row or index out of range.
  bool setPigment(int row, int dyeIndex);
  // A row's new amount; in percent mode the other rows take up the rest of 100.
  bool setWeight(int row, double amount);
  // Removes a row when more than 2 are left; in percent mode its share goes to the others.
  bool deleteRow(int row);
  // Takes a found recipe's shares in percent and its dilution; false without a result.
  bool applyInverseResult(const TInverseResult& result);

  // The first dye of the system that stands in no row.
  std::optional<std::string> pickUnusedPigment() const;
  // The rows and, when diluted, the diluent for the rest of the liquid.
  TDyeRecipe effectiveRecipe() const;
  // How much diluent the recipe takes, in the row unit.
  std::string diluentText() const;
  TDyeRGB predictedColor() const { return MixDyeColor(effectiveRecipe(), m_system).RGB; }

private:
  bool validRow(int row) const { return row >= 0 && row < rowCount(); }
  double weightSum() const;

  TDyeSystem m_system = TDyeSystem::dsREN;
  TDyeRecipe m_rows;
  double m_dilution = 1;
  bool m_unitIsML = false;
  std::map<std::string, double> m_lastMLByPigment;
};

} // namespace skivora

/*
 * Builds the program's own pricking iron groups from a fixed table and rewrites the blade words in
 * iron names when the language changes. Creation turns each table row into a group: name, blade
 * type and pitch first, then the shape derived from the blade type, then the blades, and last an
 * identity checked against the list so far. Translation works on the name text alone, so it also
 * reaches irons that did not come from the table. Both take their words from one table, and every
 * language id other than "ja" gets English.
 */
#include "document/BuiltInPrickingIrons.h"

#include "document/PrickingIronFile.h"
#include "geometry/StitchHoles.h"

#include <algorithm>
#include <array>

namespace skivora {
namespace {

struct BladeWords {
  std::string_view english;
  std::string_view japanese;
};
constexpr BladeWords kBladeWords[] = {
    {"Diamond", "菱目"}, {"French", "ヨーロッパ目"}, {"Flat", "平目"}, {"Round", "丸目"}};

// Every type other than "D", "F" and "L" gets the round words, so a new blade type needs its own
// line here.
const BladeWords& wordsOf(std::string_view bladeType)
{
  if (bladeType == "D") return kBladeWords[0];
  if (bladeType == "F") return kBladeWords[1];
  if (bladeType == "L") return kBladeWords[2];
  return kBladeWords[3];
}

enum class BladeSet { A, B, C };

std::array<int, 4> countsOf(BladeSet set)
{
  switch (set) {
  case BladeSet::A:
    return {1, 2, 5, 10};
  case BladeSet::B:
    return {1, 2, 5, 9};
  case BladeSet::C:
    break;
  }
  // Set C leaves the switch to end here, so every path returns a value.
  return {1, 2, 4, 6};
}

struct BuiltInIron {
  const char* bladeType;
  // Begins with a blank because it is joined straight to the blade word: "Diamond" + " 3mm".
  const char* sizeText;
  // In millimetres, also for the inch sizes: 5/32 inch is 25.4 * 5 / 32 = 3.96875.
  float pitch;
  BladeSet blades;
  bool later;       // added by a later version: appended once to an older collection
  float bladeWidth; // 0: the blade type's default width
};

// In list order.
constexpr BuiltInIron kBuiltInIrons[] = {
    {"D", " 3mm", 3.0f, BladeSet::A, false, 0.6f},    {"D", " 3.38mm", 3.38f, BladeSet::A, false, 0.6f},
    {"D", " 3.85mm", 3.85f, BladeSet::B, false, 0},   {"D", " 4mm", 4.0f, BladeSet::C, false, 0},
    {"D", " 4.5mm", 4.5f, BladeSet::C, true, 0},      {"D", " 5mm", 5.0f, BladeSet::C, true, 0},
    {"D", " 1/8 inch", 3.175f, BladeSet::C, true, 0}, {"D", " 5/32 inch", 3.96875f, BladeSet::C, true, 0},
    {"F", " 3mm", 3.0f, BladeSet::A, false, 0},       {"F", " 3.38mm", 3.38f, BladeSet::A, false, 0},
    {"F", " 3.85mm", 3.85f, BladeSet::B, false, 0},   {"F", " 4mm", 4.0f, BladeSet::B, false, 0},
    {"F", " 1/8 inch", 3.175f, BladeSet::B, true, 0}, {"F", " 5/32 inch", 3.96875f, BladeSet::C, true, 0},
    {"L", " 3mm", 3.0f, BladeSet::A, false, 0},       {"L", " 4mm", 4.0f, BladeSet::B, false, 0},
    {"L", " 5mm", 5.0f, BladeSet::B, false, 0},       {"R", " 3mm", 3.0f, BladeSet::A, false, 0},
    {"R", " 4mm", 4.0f, BladeSet::C, false, 0},       {"R", " 5mm", 5.0f, BladeSet::C, false, 0},
};

// A collection whose settings were lost may hold the later irons already.
bool hasSystemIron(const PrickingIronGroupList& groups, std::string_view bladeType, float pitch)
{
  for (const auto& group : groups) {
    const TPrickingIron& iron = group->PrickingIron();
    // The pitch must match exactly, so a 4 mm iron does not stand in for the 5/32 inch one at
    // 3.96875. A group that is not a system group never counts.
    if (group->FIsSystemGroup && iron.FBladeType == bladeType && iron.FPitch == pitch) return true;
  }
  return false;
}

// Reads the blade type, so that must be set before the call.
void SetBladeShape(TPrickingIron& iron)
{
  GetDefaultHoleSize(iron.FBladeType, iron.FWidth, iron.FHeight, iron.FAngle);
}

void AddBlades(TPrickingIronGroup& group, BladeSet set)
{
  for (int n : countsOf(set)) group.addPrickingIron(n);
}

// The first occurrence of from becomes to.
void replaceFirst(std::string& text, std::string_view from, std::string_view to)
{
  const size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
}

// One pass, as a double blank left over by a longer run stays.
void collapseDoubleBlanks(std::string& text)
{
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    out += text[i];
    if (text[i] == ' ' && i + 1 < text.size() && text[i + 1] == ' ') ++i;
  }
  text = std::move(out);
}

bool idTaken(const PrickingIronGroupList& groups, const std::string& guid)
{
  return std::any_of(groups.begin(), groups.end(), [&guid](const auto& g) { return g->FGUID == guid; });
}

} // namespace

void CreateDefaultPrickingIrons(PrickingIronGroupList& groups, bool onlyLaterOnes, std::string_view langId)
{
  const bool japanese = langId == "ja";
  for (const BuiltInIron& row : kBuiltInIrons) {
    // Only the later-ones run looks for irons already present; a full run appends all rows
    // whatever the list holds.
    if (onlyLaterOnes && (!row.later || hasSystemIron(groups, row.bladeType, row.pitch))) continue;
    auto group = std::make_unique<TPrickingIronGroup>(true);
    TPrickingIron& iron = group->PrickingIron();
    const BladeWords& words = wordsOf(row.bladeType);
    iron.FName = std::string(japanese ? words.japanese : words.english) + row.sizeText;
    iron.FBladeType = row.bladeType;
    iron.FPitch = row.pitch;
    SetBladeShape(iron);
    // Must follow SetBladeShape, which would overwrite the width with the default.
    if (row.bladeWidth > 0) iron.FWidth = row.bladeWidth;
    AddBlades(*group, row.blades);
    // The same identity in every copy that makes the group, so two copies making the set at once
    // make one set between them.
    const std::string english = std::string(words.english) + row.sizeText;
    group->FGUID = DerivedPrickingIronGroupId(english, 1);
    // The new group is not in the list yet, so it cannot clash with itself. If number 1 is taken,
    // 2 is tried, then 3, until one is free.
    for (int n = 2; idTaken(groups, group->FGUID); ++n) group->FGUID = DerivedPrickingIronGroupId(english, n);
    groups.push_back(std::move(group));
  }
}

std::string translatedPrickingIronName(std::string name, std::string_view langId)
{
  for (const BladeWords& words : kBladeWords) {
    // The blank added after the word separates a size written without one; where one was there
    // already, the pass below removes the double: "Diamond 3mm" becomes "菱目", two blanks, "3mm",
    // then "菱目 3mm".
    if (langId == "ja")
      replaceFirst(name, words.english, std::string(words.japanese) + " ");
    else
      replaceFirst(name, words.japanese, std::string(words.english) + " ");
  }
  collapseDoubleBlanks(name);
  return name;
}

void TranslatePrickingIronNames(PrickingIronGroupList& groups, std::string_view langId)
{
  for (const auto& group : groups) {
    TPrickingIron& iron = group->PrickingIron();
    iron.FName = translatedPrickingIronName(std::move(iron.FName), langId);
  }
}

TPrickingIronGroup* DefaultPrickingIronGroup(const PrickingIronGroupList& groups)
{
  return FindPrickingIronGroup(groups, "D", false, 4.0f);
}

} // namespace skivora

#pragma once
// The pricking irons the program brings along, the iron chosen at start, and the iron names'
// blade words in the interface language.
#include "document/PrickingIronLookup.h"

#include <string>
#include <string_view>

namespace skivora {

// Appends the built-in system groups: all twenty (diamond 3, 3.38, 3.85, 4, 4.5, 5, 1/8 inch,
// 5/32 inch; French 3, 3.38, 3.85, 4, 1/8 inch, 5/32 inch; flat 3, 4, 5; round 3, 4, 5), or with
// onlyLaterOnes the six that a later version added (diamond 4.5, 5, 1/8 inch, 5/32 inch; French
// 1/8 inch, 5/32 inch), leaving out those the groups already hold as system groups of the same
// blade type and pitch. Names start with the blade word of langId ("Diamond" or "菱目" for "ja").
void CreateDefaultPrickingIrons(PrickingIronGroupList& groups, bool onlyLaterOnes, std::string_view langId);

// Rewrites every iron name for the language: the first Japanese blade word becomes the English
// one followed by a blank (or, for "ja", the first English word the Japanese one), then every
// double blank becomes one.
void TranslatePrickingIronNames(PrickingIronGroupList& groups, std::string_view langId);
std::string translatedPrickingIronName(std::string name, std::string_view langId);

// The iron chosen at start: the first diamond group of pitch exactly 4 mm; null when the user
// deleted it.
TPrickingIronGroup* DefaultPrickingIronGroup(const PrickingIronGroupList& groups);

} // namespace skivora

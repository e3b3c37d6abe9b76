#pragma once
// GUIDs in their braced upper-case text form, "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

constexpr const char* EmptyGuidString = "{00000000-0000-0000-0000-000000000000}";

// A new random (version 4) GUID.
std::string NewGuidString();

// A GUID made from text alone (version 8, the RFC variant): the same text gives the same GUID in
// every copy of the program, so an entry of an older file without one is known alike by all.
std::string DerivedGuidString(std::string_view text);

// The identities of a file's list of count elements, in order: an element's stored GUID (storedId,
// empty for none) when no element before it holds that one, else DerivedGuidString of its kind,
// its name and its number among the elements of that name, so that every copy of the program
// reading a file of an older version knows its elements alike. Empty for an element without a
// name (it cannot be read).
std::vector<std::string> ListElementGuids(size_t count, const std::function<std::string(size_t)>& storedId,
                                          const std::function<std::optional<std::string>(size_t)>& name,
                                          std::string_view kind);

// True for exactly the braced form with 32 hexadecimal digits in 8-4-4-4-12 groups (any case).
bool IsBracedGuid(std::string_view text);

// The braced form in upper case; nullopt-like empty string when text is not a braced GUID.
std::string NormalizeGuid(std::string_view text);

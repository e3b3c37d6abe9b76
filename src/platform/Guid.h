#pragma once
// GUIDs in their braced upper-case text form, "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
#include <string>
#include <string_view>

constexpr const char* EmptyGuidString = "{00000000-0000-0000-0000-000000000000}";

// A new random (version 4) GUID.
std::string NewGuidString();

// A GUID made from text alone (version 8, the RFC variant): the same text gives the same GUID in
// every copy of the program, so an entry of an older file without one is known alike by all.
std::string DerivedGuidString(std::string_view text);

// True for exactly the braced form with 32 hexadecimal digits in 8-4-4-4-12 groups (any case).
bool IsBracedGuid(std::string_view text);

// The braced form in upper case; nullopt-like empty string when text is not a braced GUID.
std::string NormalizeGuid(std::string_view text);

#pragma once
// GUIDs in their braced upper-case text form, "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
#include <string>
#include <string_view>

constexpr const char* EmptyGuidString = "{00000000-0000-0000-0000-000000000000}";

// A new random (version 4) GUID.
std::string NewGuidString();

// True for exactly the braced form with 32 hexadecimal digits in 8-4-4-4-12 groups (any case).
bool IsBracedGuid(std::string_view text);

// The braced form in upper case; nullopt-like empty string when text is not a braced GUID.
std::string NormalizeGuid(std::string_view text);

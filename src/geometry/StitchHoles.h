#pragma once
// Default blade sizes of the stitching-hole letters.
#include <string_view>

// Blade width, length (mm) and slant (degrees) that belong to a blade letter: "D" diamond,
// "F" French, "L" flat, "R" round (exact, case-sensitive); 1 × 1 mm and 0° for any other text.
void GetDefaultHoleSize(std::string_view BladeType, float& Width, float& Height, float& Angle);

#pragma once
// Line dash styles of shapes and palette entries. The values are stored in files.
enum class TStrokeDash { Solid = 0, Dash = 1, Dot = 2, DashDot = 3, DashDotDot = 4, Custom = 5 };

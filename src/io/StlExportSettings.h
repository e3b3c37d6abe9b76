#pragma once
// The options of the STL export dialog as plain values, with their settings file
// "STLExport.ini" and the settings of the pipeline's steps derived from them.
//
// The values are what the dialog's boxes show: the pattern boxes in the display unit (mm or
// inch), the jig boxes always in millimetres. Loading limits every value to its box's range;
// saving writes the keys in a fixed order ("STL", then "JIG"), numbers with '.', Booleans as
// "1"/"0" and the colour as eight hexadecimal digits AARRGGBB. "PatternUnit" ("mm" or "in")
// records the unit of the stored pattern lengths, so that a switch of the display unit keeps
// the model: values stored under the other unit are converted when read.
#include "document/IniFile.h"
#include "document/UnitLengthFormat.h"
#include "io/SolidExtrusion.h"
#include "io/StlPathPrep.h"
#include "io/StlTemplate.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace skivora {

enum class TSTLEdgeMode { semNone, semChamfer, semFillet };
// Combo item 1 is a chamfer, 2 a fillet, anything else none.
TSTLEdgeMode ComboIndexToEdgeMode(int index);

// Which face text is engraved into; the values are those of the settings file.
enum class TSTLEngraveSide : int32_t { None = 0, Top = 1, Bottom = 2 };

// A number box's range.
struct TSTLBoxRange {
  double Min, Max;
  double clamp(double v) const;
};

namespace stlbox {
inline constexpr TSTLBoxRange Thickness{0.1, 50.0};
inline constexpr TSTLBoxRange EdgeSize{0.0, 10.0};
inline constexpr TSTLBoxRange FilletSteps{2.0, 16.0};
inline constexpr TSTLBoxRange StitchDiameter{0.5, 5.0};
inline constexpr TSTLBoxRange RhombusLength{0.1, 10.0};
inline constexpr TSTLBoxRange RhombusWidth{0.05, 5.0};
inline constexpr TSTLBoxRange EngraveDepth{0.1, 5.0};
inline constexpr TSTLBoxRange OuterMargin{0.1, 100.0};
inline constexpr TSTLBoxRange OuterSize{1.0, 1000.0};
inline constexpr TSTLBoxRange TotalHeight{0.5, 100.0};
inline constexpr TSTLBoxRange PocketGap{0.0, 5.0};
inline constexpr TSTLBoxRange PocketDepth{0.1, 100.0};
inline constexpr TSTLBoxRange FingerDiameter{0.0, 50.0};
} // namespace stlbox

inline constexpr uint32_t kSTLDefaultColor = 0xFFCD853F;
inline constexpr int kSTLMaterialCount = 6;

struct TSTLExportOptions {
  // Pattern mode, in the display unit where a length.
  double Thickness = 2.5;
  int EdgeTopMode = 1; // combo index: 0 none, 1 chamfer, 2 fillet
  double EdgeTopSize = 0.0;
  int EdgeBottomMode = 1;
  double EdgeBottomSize = 0.0;
  int FilletSteps = 6;
  bool StitchAsRound = true;
  double StitchDiameter = 1.6;
  double DiamondL = 2.2, DiamondW = 0.6;
  double EuropeanL = 2.0, EuropeanW = 0.25;
  double FlatL = 2.0, FlatW = 0.3;
  uint32_t Color = kSTLDefaultColor;
  int MaterialPreset = 0; // -1: none chosen
  TSTLEngraveSide EngraveSide = TSTLEngraveSide::Top;
  bool MultiColorPrint = false;
  double EngraveDepth = 0.4;
  // The unit of the pattern lengths above.
  TUnitMode PatternUnit = TUnitMode::umMM;
  // Jig mode, in millimetres.
  bool TemplateMode = false;
  TSTLTemplateOuterMode OuterMode = TSTLTemplateOuterMode::omRectMargin;
  double OuterMargin = 5.0;
  double OuterWidth = 100.0, OuterHeight = 100.0;
  double TotalHeight = 5.0;
  double PocketGap = 0.2;
  double PocketDepth = 5.0;
  bool FingerAtCentroid = true;
  double FingerDiameter = 8.0;
  bool KeepNestedContours = false;

  bool engraves() const { return EngraveSide != TSTLEngraveSide::None; }
  bool operator==(const TSTLExportOptions&) const = default;
};

// "STLExport.ini" in the settings folder.
std::filesystem::path STLExportSettingsFileName();

// A pattern box's range in the display unit: the millimetre ranges above, in inches converted
// exactly (the European width's 0.25 mm stays within reach).
TSTLBoxRange PatternBoxRange(const TSTLBoxRange& mm, TUnitMode unit);
// The decimals of a pattern length box showing `value` (in the display unit), so that the value
// shown is the value the model is built from: three in inches (0.1 in would stand for anything
// from 2.4 to 2.7 mm); in millimetres as many as the value needs, from one up to three (2.54 mm,
// a tenth of an inch, shows as 2.54, not 2.5).
int PatternBoxDecimals(TUnitMode unit, double value);

// Reads every key; a missing or unreadable value gives its default, values are limited to
// their boxes. Pattern lengths come in the display unit `unit`: a default is the millimetre
// default converted exactly (2.5 mm shows as 0.098 in and stays a 2.5 mm model); a stored value
// is converted from the recorded "PatternUnit" when that is the other unit, and taken as it is
// when the file records no unit.
TSTLExportOptions ReadSTLExportOptions(const IniFile& ini, TUnitMode unit = TUnitMode::umMM);
void WriteSTLExportOptions(IniFile& ini, const TSTLExportOptions& options);
// The file read; a file that cannot be read gives the defaults.
TSTLExportOptions LoadSTLExportOptions(const std::filesystem::path& file, TUnitMode unit = TUnitMode::umMM);
// Writes the keys into the file, keeping what else it holds; creates its folder when missing.
// Throws IniFileError when it cannot be written.
void SaveSTLExportOptions(const std::filesystem::path& file, const TSTLExportOptions& options);

// A colour as eight upper-case hexadecimal digits, and back (the default for any text that is
// no hexadecimal number of one to eight digits).
std::string ColorToArgbHex(uint32_t color);
uint32_t ColorFromArgbHex(const std::string& text);

// A pattern box's value in millimetres.
double BoxValueMm(double value, TUnitMode unit);

// The pipeline's settings from the options.
TSTLPathPrepSettings PathPrepSettingsOf(const TSTLExportOptions& o, TUnitMode unit);
TExtrudeSettings ExtrudeSettingsOf(const TSTLExportOptions& o, TUnitMode unit);
// The engraving depth in millimetres (pattern box).
double EngraveDepthMm(const TSTLExportOptions& o, TUnitMode unit);
// The jig's settings from its boxes, flipped for the preview (the saved jig is the one shown).
TSTLTemplateSettings JigSettingsOf(const TSTLExportOptions& o);

} // namespace skivora

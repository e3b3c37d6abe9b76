/*
 * Carries the export options between the settings file and the pipeline. Reading parses the text,
 * converts a pattern length from its recorded unit into the display unit and then limits it to its
 * box, in that order. The options hold pattern lengths in the display unit, and the functions that
 * build the path preparation and extrusion settings bring them back to millimetres; jig lengths
 * are millimetres throughout. Nothing is kept between calls, so the unit handed to those functions
 * must be the one the options were read with.
 */
#include "io/StlExportSettings.h"

#include "document/AppFolders.h"
#include "platform/NumberText.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace skivora {

namespace {

constexpr char kStl[] = "STL";
constexpr char kJig[] = "JIG";
// Reader and writer share these names and unit texts; changing one makes the values in existing
// files unreadable under the new name.
constexpr char kPatternUnitKey[] = "PatternUnit";
constexpr char kUnitMm[] = "mm";
constexpr char kUnitInch[] = "in";

std::optional<double> readNumber(const IniFile& ini, const char* section, const char* key)
{
  std::optional<std::string> text = ini.value(section, key);
  if (!text) return std::nullopt;
  // A value written under a decimal-comma locale still reads.
  std::replace(text->begin(), text->end(), ',', '.');
  const std::optional<double> v = parseNumber(*text);
  // Infinity and NaN count as missing, so the caller falls back to its default. A NaN would
  // otherwise pass through std::clamp unchanged, because every comparison with it is false.
  if (!v || !std::isfinite(*v)) return std::nullopt;
  return v;
}

double readLength(const IniFile& ini, const char* section, const char* key, double defaultValue,
                  const TSTLBoxRange& range)
{
  // The default is limited as well, so a default outside its box's range would be moved to the
  // nearest end.
  return range.clamp(readNumber(ini, section, key).value_or(defaultValue));
}

// A pattern length from millimetres into the display unit: exact, so that the model stays the
// same whichever unit shows it.
double patternValue(double mm, TUnitMode unit)
{
  return unit == TUnitMode::umIN ? MmToInch(mm) : mm;
}

// The unit the file's pattern lengths are in; nothing for a file written before it was recorded
// (its values are taken in the display unit, as they always were).
std::optional<TUnitMode> storedPatternUnit(const IniFile& ini)
{
  // An absent key compares unequal to both texts. The match is exact, so "MM" or "inch" counts as
  // no record, just like a missing key.
  const std::optional<std::string> text = ini.value(kStl, kPatternUnitKey);
  if (text == kUnitMm) return TUnitMode::umMM;
  if (text == kUnitInch) return TUnitMode::umIN;
  return std::nullopt;
}

// A pattern length in the display unit: the stored value converted from the file's unit, or the
// millimetre default; limited to the box's range in the display unit.
double readPatternLength(const IniFile& ini, const char* key, double defaultMm, const TSTLBoxRange& rangeMm,
                         TUnitMode unit, std::optional<TUnitMode> stored)
{
  // The range is converted before it is applied because the values limited below are already in
  // the display unit.
  const TSTLBoxRange range = PatternBoxRange(rangeMm, unit);
  const std::optional<double> value = readNumber(ini, kStl, key);
  if (!value) return range.clamp(patternValue(defaultMm, unit));
  if (!stored || *stored == unit) return range.clamp(*value);
  // Goes through millimetres: 0.1 stored in inches and shown in millimetres becomes 2.54, which is
  // then limited. Limiting before the conversion would compare inches with a millimetre range.
  return range.clamp(patternValue(BoxValueMm(*value, *stored), unit));
}

// A combo box's item index: an index outside its items selects nothing (-1).
int readComboIndex(const IniFile& ini, const char* key, int defaultValue, int items)
{
  const int v = readIniInteger(ini, kStl, key, defaultValue);
  // With three items, 0 to 2 pass and 3 gives -1. A stored -1 comes back as -1, so an empty
  // selection survives saving and loading; the default applies when readIniInteger supplies it.
  return v >= 0 && v < items ? v : -1;
}

void writeNumber(IniFile& ini, const char* section, const char* key, double value)
{
  ini.setValue(section, key, formatShortNumber(value));
}

} // namespace

TSTLEdgeMode ComboIndexToEdgeMode(int index)
{
  switch (index) {
  case 1:
    return TSTLEdgeMode::semChamfer;
  case 2:
    return TSTLEdgeMode::semFillet;
  // The -1 of an empty combo selection lands here too, so an index out of range in the file means
  // a plain edge, not the default chamfer.
  default:
    return TSTLEdgeMode::semNone;
  }
}

double TSTLBoxRange::clamp(double v) const
{
  // std::clamp requires Min <= Max. Converting a range between units scales both ends by the same
  // positive factor, so the order holds.
  return std::clamp(v, Min, Max);
}

std::filesystem::path STLExportSettingsFileName()
{
  return settingsFolderPath() / "STLExport.ini";
}

std::string ColorToArgbHex(uint32_t color)
{
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string text(8, '0');
  // Fills from the last digit backwards, taking the low four bits each time: 0xFFCD853F puts 'F'
  // at index 7, then '3' at index 6. Small values keep their leading zeros, so the text has eight
  // digits whatever the colour.
  for (int i = 7; i >= 0; --i, color >>= 4) text[size_t(i)] = digits[color & 0xFu];
  return text;
}

uint32_t ColorFromArgbHex(const std::string& text)
{
  std::string_view t = text;
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  // Eight digits are exactly 32 bits, so the shifts below cannot push a digit out of the value.
  // Inner spaces are not trimmed and fail as non-digits.
  if (t.empty() || t.size() > 8) return kSTLDefaultColor;
  uint32_t value = 0;
  for (char c : t) {
    uint32_t d = 0;
    if (c >= '0' && c <= '9')
      d = uint32_t(c - '0');
    else if (c >= 'a' && c <= 'f')
      d = uint32_t(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F')
      d = uint32_t(c - 'A' + 10);
    else
      return kSTLDefaultColor;
    // Each digit moves the earlier ones up by four bits: "1A" gives 1, then 16 + 10 = 26. Shorter
    // text fills the low digits, so the alpha part becomes zero.
    value = value << 4 | d;
  }
  return value;
}

TSTLBoxRange PatternBoxRange(const TSTLBoxRange& mm, TUnitMode unit)
{
  // Limits and values use the same conversion, so a millimetre default at the end of its range is
  // still inside it in inches.
  return {patternValue(mm.Min, unit), patternValue(mm.Max, unit)};
}

int PatternBoxDecimals(TUnitMode unit, double value)
{
  constexpr int kMostDecimals = 3;
  if (unit == TUnitMode::umIN) return kMostDecimals;
  // A value a unit conversion made (2.54 from 0.1 in) differs from its short form only in the
  // last bits of a double: a millionth of a decimal step counts as none.
  constexpr double kSameValue = 1e-6;
  double step = 0.1;
  for (int decimals = 1; decimals < kMostDecimals; ++decimals, step /= 10.0) {
    // Accepts the first step of which the value is a whole multiple. For 2.54 the step 0.1 gives
    // 25.4, which is 0.4 away from 25; the step 0.01 gives 254, so the answer is 2. The tolerance
    // is a fraction of a step, not millimetres.
    if (std::fabs(value / step - std::round(value / step)) <= kSameValue) return decimals;
  }
  return kMostDecimals;
}

TSTLExportOptions ReadSTLExportOptions(const IniFile& ini, TUnitMode unit)
{
  using namespace stlbox;
  // The defaults stay in millimetres and are kept apart from the result, whose pattern lengths are
  // in the display unit.
  const TSTLExportOptions d;
  TSTLExportOptions o;
  o.PatternUnit = unit;
  const std::optional<TUnitMode> stored = storedPatternUnit(ini);
  const auto length = [&](const char* key, double defaultMm, const TSTLBoxRange& rangeMm) {
    return readPatternLength(ini, key, defaultMm, rangeMm, unit, stored);
  };
  // The bare name in the last argument is the range from stlbox, not the option of the same name.
  o.Thickness = length("Thickness", d.Thickness, Thickness);
  o.EdgeTopMode = readComboIndex(ini, "EdgeTopMode", d.EdgeTopMode, 3);
  o.EdgeTopSize = length("EdgeTopSize", d.EdgeTopSize, EdgeSize);
  o.EdgeBottomMode = readComboIndex(ini, "EdgeBottomMode", d.EdgeBottomMode, 3);
  o.EdgeBottomSize = length("EdgeBottomSize", d.EdgeBottomSize, EdgeSize);
  // A count, so it takes no unit conversion. It is limited to 2 to 16 before rounding, which keeps
  // lround and the cast within int; 6.5 gives 7.
  o.FilletSteps = int(std::lround(readLength(ini, kStl, "FilletSteps", d.FilletSteps, FilletSteps)));
  o.StitchAsRound = readIniBool(ini, kStl, "StitchAsRound", d.StitchAsRound);
  o.StitchDiameter = length("StitchDiameter", d.StitchDiameter, StitchDiameter);
  o.DiamondL = length("DiamondL", d.DiamondL, RhombusLength);
  o.DiamondW = length("DiamondW", d.DiamondW, RhombusWidth);
  o.EuropeanL = length("EuropeanL", d.EuropeanL, RhombusLength);
  o.EuropeanW = length("EuropeanW", d.EuropeanW, RhombusWidth);
  o.FlatL = length("FlatL", d.FlatL, RhombusLength);
  o.FlatW = length("FlatW", d.FlatW, RhombusWidth);
  // The default passes through its text form, so a missing key and a stored one take the same
  // path; malformed text gives kSTLDefaultColor inside the parser.
  o.Color = ColorFromArgbHex(ini.value(kStl, "Color").value_or(ColorToArgbHex(d.Color)));
  o.MaterialPreset = readComboIndex(ini, "MaterialPreset", d.MaterialPreset, kSTLMaterialCount);
  // A missing key means the default side, Top, but a stored number other than 1 or 2 means no
  // engraving.
  switch (readIniInteger(ini, kStl, "EngraveSide", int32_t(d.EngraveSide))) {
  case 1:
    o.EngraveSide = TSTLEngraveSide::Top;
    break;
  case 2:
    o.EngraveSide = TSTLEngraveSide::Bottom;
    break;
  default:
    o.EngraveSide = TSTLEngraveSide::None;
  }
  o.MultiColorPrint = readIniBool(ini, kStl, "MultiColorPrint", d.MultiColorPrint);
  o.EngraveDepth = length("EngraveDepth", d.EngraveDepth, EngraveDepth);

  o.TemplateMode = readIniBool(ini, kJig, "TemplateMode", d.TemplateMode);
  // The writer stores the enumerator's own number, so cases 1 and 2 must stay equal to the values
  // of the enumerators they select. Other numbers give the margin rectangle.
  switch (readIniInteger(ini, kJig, "OuterMode", 0)) {
  case 1:
    o.OuterMode = TSTLTemplateOuterMode::omRectExplicit;
    break;
  case 2:
    o.OuterMode = TSTLTemplateOuterMode::omPatternOffset;
    break;
  default:
    o.OuterMode = TSTLTemplateOuterMode::omRectMargin;
  }
  // Jig lengths bypass the unit handling: the recorded pattern unit does not apply to them.
  o.OuterMargin = readLength(ini, kJig, "OuterMargin", d.OuterMargin, OuterMargin);
  o.OuterWidth = readLength(ini, kJig, "OuterWidth", d.OuterWidth, OuterSize);
  o.OuterHeight = readLength(ini, kJig, "OuterHeight", d.OuterHeight, OuterSize);
  o.TotalHeight = readLength(ini, kJig, "TotalHeight", d.TotalHeight, TotalHeight);
  o.PocketGap = readLength(ini, kJig, "PocketGap", d.PocketGap, PocketGap);
  o.PocketDepth = readLength(ini, kJig, "PocketDepth", d.PocketDepth, PocketDepth);
  o.FingerAtCentroid = readIniBool(ini, kJig, "FingerAtCentroid", d.FingerAtCentroid);
  o.FingerDiameter = readLength(ini, kJig, "FingerDiameter", d.FingerDiameter, FingerDiameter);
  o.KeepNestedContours = readIniBool(ini, kJig, "KeepNestedContours", d.KeepNestedContours);
  return o;
}

void WriteSTLExportOptions(IniFile& ini, const TSTLExportOptions& o)
{
  // Lengths are written as they stand, neither converted nor limited; limits are applied on
  // reading.
  writeNumber(ini, kStl, "Thickness", o.Thickness);
  writeIniInteger(ini, kStl, "EdgeTopMode", o.EdgeTopMode);
  writeNumber(ini, kStl, "EdgeTopSize", o.EdgeTopSize);
  writeIniInteger(ini, kStl, "EdgeBottomMode", o.EdgeBottomMode);
  writeNumber(ini, kStl, "EdgeBottomSize", o.EdgeBottomSize);
  writeIniInteger(ini, kStl, "FilletSteps", o.FilletSteps);
  writeIniBool(ini, kStl, "StitchAsRound", o.StitchAsRound);
  writeNumber(ini, kStl, "StitchDiameter", o.StitchDiameter);
  writeNumber(ini, kStl, "DiamondL", o.DiamondL);
  writeNumber(ini, kStl, "DiamondW", o.DiamondW);
  writeNumber(ini, kStl, "EuropeanL", o.EuropeanL);
  writeNumber(ini, kStl, "EuropeanW", o.EuropeanW);
  writeNumber(ini, kStl, "FlatL", o.FlatL);
  writeNumber(ini, kStl, "FlatW", o.FlatW);
  ini.setValue(kStl, "Color", ColorToArgbHex(o.Color));
  writeIniInteger(ini, kStl, "MaterialPreset", o.MaterialPreset);
  writeIniInteger(ini, kStl, "EngraveSide", int32_t(o.EngraveSide));
  writeIniBool(ini, kStl, "MultiColorPrint", o.MultiColorPrint);
  writeNumber(ini, kStl, "EngraveDepth", o.EngraveDepth);
  // Has to name the unit the lengths above are in. A thickness of 0.1 saved with "in" reads back
  // as 2.54 in millimetres; without the record it would be taken as 0.1 mm.
  ini.setValue(kStl, kPatternUnitKey, o.PatternUnit == TUnitMode::umIN ? kUnitInch : kUnitMm);

  writeIniBool(ini, kJig, "TemplateMode", o.TemplateMode);
  writeIniInteger(ini, kJig, "OuterMode", int32_t(o.OuterMode));
  writeNumber(ini, kJig, "OuterMargin", o.OuterMargin);
  writeNumber(ini, kJig, "OuterWidth", o.OuterWidth);
  writeNumber(ini, kJig, "OuterHeight", o.OuterHeight);
  writeNumber(ini, kJig, "TotalHeight", o.TotalHeight);
  writeNumber(ini, kJig, "PocketGap", o.PocketGap);
  writeNumber(ini, kJig, "PocketDepth", o.PocketDepth);
  writeIniBool(ini, kJig, "FingerAtCentroid", o.FingerAtCentroid);
  writeNumber(ini, kJig, "FingerDiameter", o.FingerDiameter);
  writeIniBool(ini, kJig, "KeepNestedContours", o.KeepNestedContours);
}

TSTLExportOptions LoadSTLExportOptions(const std::filesystem::path& file, TUnitMode unit)
{
  try {
    return ReadSTLExportOptions(IniFile::load(file), unit);
  } catch (const IniFileError&) {
    // Reading an empty file object sends the defaults through the same conversion and limits as
    // stored values, so they arrive in the requested unit.
    return ReadSTLExportOptions(IniFile(), unit);
  }
}

void SaveSTLExportOptions(const std::filesystem::path& file, const TSTLExportOptions& options)
{
  IniFile ini;
  try {
    // Loaded first so that keys and sections this code does not write survive. If loading throws,
    // the assignment does not happen and ini stays empty.
    ini = IniFile::load(file);
  } catch (const IniFileError&) {
    // An unreadable file is replaced by the options alone.
  }
  WriteSTLExportOptions(ini, options);
  std::error_code ec;
  // A bare file name has no parent folder to create. The error code keeps create_directories from
  // throwing its own exception type; the save below is attempted either way.
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  ini.save(file);
}

double BoxValueMm(double value, TUnitMode unit)
{
  // The inverse of patternValue.
  return unit == TUnitMode::umIN ? InchToMm(value) : value;
}

// The unit comes from the parameter; o.PatternUnit is not consulted, so the caller has to pass the
// unit the lengths are in.
TSTLPathPrepSettings PathPrepSettingsOf(const TSTLExportOptions& o, TUnitMode unit)
{
  TSTLPathPrepSettings s = TSTLPathPrepSettings::Init();
  s.RoundHoles = o.StitchAsRound;
  s.StitchDiameter = float(BoxValueMm(o.StitchDiameter, unit));
  s.DiamondL = float(BoxValueMm(o.DiamondL, unit));
  s.DiamondW = float(BoxValueMm(o.DiamondW, unit));
  s.EuropeanL = float(BoxValueMm(o.EuropeanL, unit));
  s.EuropeanW = float(BoxValueMm(o.EuropeanW, unit));
  s.FlatL = float(BoxValueMm(o.FlatL, unit));
  s.FlatW = float(BoxValueMm(o.FlatW, unit));
  // The depth box keeps its value while engraving is off, so the depth must be zeroed here for
  // that case.
  s.EngraveDepth = o.engraves() ? float(EngraveDepthMm(o, unit)) : 0.0f;
  return s;
}

TExtrudeSettings ExtrudeSettingsOf(const TSTLExportOptions& o, TUnitMode unit)
{
  TExtrudeSettings s = TExtrudeSettings::Init();
  s.Height = BoxValueMm(o.Thickness, unit);
  s.SkipDegenerate = false;
  s.MinTriangleArea = 1e-8;
  s.FilletSteps = o.FilletSteps;
  // All four start at zero and each switch below sets at most one per face, so a face cannot get
  // both a chamfer and a fillet. Top mode 1 with size 0.5 mm gives TopChamfer 0.5 and leaves
  // TopFillet at 0.
  s.TopChamfer = s.TopFillet = s.BottomChamfer = s.BottomFillet = 0.0;
  const double top = BoxValueMm(o.EdgeTopSize, unit), bottom = BoxValueMm(o.EdgeBottomSize, unit);
  switch (ComboIndexToEdgeMode(o.EdgeTopMode)) {
  case TSTLEdgeMode::semChamfer:
    s.TopChamfer = top;
    break;
  case TSTLEdgeMode::semFillet:
    s.TopFillet = top;
    break;
  case TSTLEdgeMode::semNone:
    break;
  }
  switch (ComboIndexToEdgeMode(o.EdgeBottomMode)) {
  case TSTLEdgeMode::semChamfer:
    s.BottomChamfer = bottom;
    break;
  case TSTLEdgeMode::semFillet:
    s.BottomFillet = bottom;
    break;
  case TSTLEdgeMode::semNone:
    break;
  }
  return s;
}

// Converts the box value whichever side is chosen, even None; callers that need zero without
// engraving must test engraves() themselves.
double EngraveDepthMm(const TSTLExportOptions& o, TUnitMode unit)
{
  return BoxValueMm(o.EngraveDepth, unit);
}

// Takes no unit because the jig's boxes are in millimetres whatever the display unit, so the
// lengths are copied unchanged.
TSTLTemplateSettings JigSettingsOf(const TSTLExportOptions& o)
{
  TSTLTemplateSettings s = TSTLTemplateSettings::Default();
  s.OuterMode = o.OuterMode;
  s.OuterMargin = o.OuterMargin;
  s.OuterWidth = o.OuterWidth;
  s.OuterHeight = o.OuterHeight;
  s.PocketGap = o.PocketGap;
  s.TotalHeight = o.TotalHeight;
  s.PocketDepth = o.PocketDepth;
  s.FingerHoleAtCentroid = o.FingerAtCentroid;
  s.CentroidFingerDiameter = o.FingerDiameter;
  s.KeepNestedContours = o.KeepNestedContours;
  s.FlipZForPreview = true;
  return s;
}

} // namespace skivora

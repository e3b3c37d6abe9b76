#include "document/Options.h"

#include "geometry/ShapeJson.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>
#include <system_error>

namespace skivora {
namespace {

constexpr int kPaletteSections = 40;

std::string paletteSection(int index)
{
  return "LinePallet" + std::to_string(index);
}

void readPaletteSection(const IniFile& ini, int index, PaletteSettingsAccess& palette)
{
  const std::string section = paletteSection(index);
  if (!ini.hasSection(section)) return; // the entry keeps its built-in values
  PaletteEntrySettings e = palette.paletteEntrySettings(index);
  e.thickness = ReadIniFloat(ini, section, "Thickness", e.thickness);
  e.color = readIniColor(ini, section, "Color", e.color);
  e.colorW = readIniColor(ini, section, "ColorW", e.colorW);
  // An unknown dash name keeps the entry's dash instead of storing an invalid value.
  e.dash = StrokeDashFromName(readIniString(ini, section, "Dash", "Solid")).value_or(e.dash);
  e.notForPrint = readIniBool(ini, section, "NotForPrint", e.notForPrint);
  palette.setPaletteEntrySettings(index, e);
}

void readFontSection(const IniFile& ini, const SettingsReadTargets& targets)
{
  FontListBox& box = targets.controls->cmbFontNames;
  if (readIniBool(ini, "Font", "RequireReset", true)) {
    if (!targets.systemFontFamilies) return;
    for (auto& family : targets.systemFontFamilies()) box.items.push_back(family);
    box.select("Yu Gothic UI");
    return;
  }
  const int count = readIniInteger(ini, "Font", "count", int(box.items.size()));
  // A damaged count cannot name more families than the section holds keys.
  const int limit = std::min<int>(count, int(ini.keyNames("Font").size()));
  for (int i = 0; i < limit; ++i) {
    std::string family = readIniString(ini, "Font", "family" + std::to_string(i), "");
    if (!family.empty()) box.items.push_back(std::move(family));
  }
}

} // namespace

void TSK_Options::SetUnitMode(TUnitMode mode)
{
  UnitMode = mode;
  LengthFormatSettings = makeLengthFormatSettings(mode);
}

std::optional<std::string> FontListBox::selectedName() const
{
  if (selected < 0 || selected >= int(items.size())) return std::nullopt;
  return items[size_t(selected)];
}

bool FontListBox::contains(const std::string& name) const
{
  return std::find(items.begin(), items.end(), name) != items.end();
}

bool FontListBox::select(const std::string& name)
{
  auto it = std::find(items.begin(), items.end(), name);
  if (it == items.end()) return false;
  selected = int(it - items.begin());
  return true;
}

void readSettings(const IniFile& ini, TSK_Options& o, const SettingsReadTargets& targets)
{
  SettingsControls fallbackControls;
  SettingsControls& c = targets.controls ? *targets.controls : fallbackControls;

  o.UseAutoSave = readIniBool(ini, "AutoSave", "UseAutoSave", o.UseAutoSave);
  o.IsFixedPitchDefault = readIniBool(ini, "AutoPricking", "IsFixedPitchDefault", o.IsFixedPitchDefault);
  c.rbFixedPitch = o.IsFixedPitchDefault;

  o.ForceFitLastPrick = readIniBool(ini, "AutoPitch", "ForceFitLastPrick", o.ForceFitLastPrick);
  o.AutoPitchPrecision = ReadIniFloat(ini, "AutoPitch", "AutoPitchPrecision2", o.AutoPitchPrecision);
  o.AutoPitchStopGap = ReadIniFloat(ini, "AutoPitch", "AutoPitchStopGap", o.AutoPitchStopGap);
  o.AutoPitchSteps = readIniInteger(ini, "AutoPitch", "AutoPitchSteps2", o.AutoPitchSteps);

  o.AutoPrickMode = std::clamp(readIniInteger(ini, "AutoPricking", "CornerMode", o.AutoPrickMode), 0, 2);
  c.cmbCornerMode = o.AutoPrickMode;
  o.CornerAngleThreshold = ReadIniFloat(ini, "AutoPricking", "CornerAngleThreshold", o.CornerAngleThreshold);
  c.nbCornerAngle = o.CornerAngleThreshold;

  o.IncrementalSelectionMode = readIniBool(ini, "Edit", "IncrementalSelectionMode", o.IncrementalSelectionMode);
  o.MentoriWithoutCtrl = readIniBool(ini, "Edit", "MentoriWithoutCtrl", o.MentoriWithoutCtrl);
  o.ShowLintWarnings = readIniBool(ini, "Edit", "ShowLintWarnings", o.ShowLintWarnings);

  o.SVGDotRadius = ReadIniFloat(ini, "SVG", "DotRadius", o.SVGDotRadius);
  o.PrintCalibration.x = ReadIniFloat(ini, "Print", "CalibrationX", o.PrintCalibration.x);
  o.PrintCalibration.y = ReadIniFloat(ini, "Print", "CalibrationY", o.PrintCalibration.y);
  o.BoxStitchDistance = ReadIniFloat(ini, "BoxStitch", "Distance", o.BoxStitchDistance);

  o.LastVersion = readIniString(ini, "Version", "AppVersion", o.LastVersion);
  o.LastLicenseVer = readIniString(ini, "Version", "LastLicVer", o.LastLicenseVer);

  // The dimension boxes keep their limits: a stored value outside them cannot be shown.
  const int dimPalette = readIniInteger(ini, "Dimension", "LineType", c.cmbDim_Pallet);
  if (dimPalette >= 0 && dimPalette < kPaletteSections) c.cmbDim_Pallet = dimPalette;
  c.nbDim_Gap1 = ReadIniFloat(ini, "Dimension", "Gap", c.nbDim_Gap1);
  c.nbDMS_FontSize = std::clamp(ReadIniFloat(ini, "Dimension", "FontSize", c.nbDMS_FontSize), 0.5f, 200.0f);
  c.nbDMS_Precision =
      float(std::clamp(readIniInteger(ini, "Dimension", "Precision", int32_t(std::lround(c.nbDMS_Precision))), 0, 6));

  o.DefaultFont = readIniString(ini, "Text", "FontFace", o.DefaultFont);
  c.nbFontSize = std::max(1.0f, ReadIniFloat(ini, "Text", "FontSize", c.nbFontSize));

  o.SVG_as_dots = readIniBool(ini, "SVG", "AsDots", o.SVG_as_dots);
  o.SVG_with_templates = readIniBool(ini, "SVG", "WithTemplates", o.SVG_with_templates);
  o.SVG_with_text_shapes = readIniBool(ini, "SVG", "WithTextShapes", o.SVG_with_text_shapes);

  o.DXFExportInvertY = readIniBool(ini, "DXF", "InvertYOnDXFExport", o.DXFExportInvertY);
  o.UseDXFR14 = readIniBool(ini, "DXF", "UseR14", o.UseDXFR14);

  o.ShowStitchPattern = readIniBool(ini, "Stitch", "ShowStitchPattern", o.ShowStitchPattern);
  c.chkShowStitchPattern = o.ShowStitchPattern;

  o.ReverseMouseWheelZoomDirection =
      readIniBool(ini, "ZoomScroll", "ReverseMouseWheelZoomDirection", o.ReverseMouseWheelZoomDirection);
  o.ReverseCursorKeyGridAreaMove =
      readIniBool(ini, "ZoomScroll", "ReverseCursorKeyGridAreaMove", o.ReverseCursorKeyGridAreaMove);

  o.PrintInColor = readIniBool(ini, "Print", "PrintInColor", o.PrintInColor);
  o.PrintRulerInside = readIniBool(ini, "Print", "PrintRulerInside", o.PrintRulerInside);

  o.StitchThickness = ReadIniFloat(ini, "Stitch", "ThreadThickness", o.StitchThickness);
  o.ThreadCycleMm = ReadIniFloat(ini, "Stitch", "ThreadCycleMm", o.ThreadCycleMm);
  o.LeatherThicknessMm = ReadIniFloat(ini, "Stitch", "LeatherThicknessMm", o.LeatherThicknessMm);
  o.ThreadStartPhase = ReadIniFloat(ini, "Stitch", "ThreadStartPhase", o.ThreadStartPhase);
  if (const float d = ReadIniFloat(ini, "Stitch", "ThreadDiameterMm", 0.0f); d > 0.0f) o.ThreadDiameterMm = d;
  if (auto code = readIniString(ini, "Stitch", "LastThreadCode", ""); !code.empty()) o.LastThreadCode = code;

  o.NotchDepth = ReadIniFloat(ini, "Notch", "NotchDepth", o.NotchDepth);
  o.NotchAngle = ReadIniFloat(ini, "Notch", "NotchAngle", o.NotchAngle);

  if (targets.palette) {
    const int n = std::min(kPaletteSections, targets.palette->paletteEntryCount());
    for (int i = 0; i < n; ++i) readPaletteSection(ini, i, *targets.palette);
  }

  if (targets.controls) readFontSection(ini, targets);

  o.LangID = readIniString(ini, "General", "LangID", o.LangID);
  o.PinSideBar = readIniBool(ini, "General", "PinSidebar", o.PinSideBar);
  c.chkPinSideBar = o.PinSideBar;

  o.LoadDemoProjectAtStartup = readIniBool(ini, "Demo", "LoadAtStartup", o.LoadDemoProjectAtStartup);
  c.chkOpenDemoAtStartup = o.LoadDemoProjectAtStartup;

  // Only the two stored units are taken; any other number keeps the unit in force.
  const int32_t unit = readIniInteger(ini, "General", "Unit", int32_t(o.UnitMode));
  if (unit == int32_t(TUnitMode::umMM) || unit == int32_t(TUnitMode::umIN)) o.SetUnitMode(TUnitMode(unit));
  o.NewPrickingIronsAdded = readIniBool(ini, "General", "NewSet", o.NewPrickingIronsAdded);

  o.LeatherSimImageChoiseMade = readIniBool(ini, "LeatherSim", "ChoiseMade", o.LeatherSimImageChoiseMade);
  o.AutomaticallyDownloadLeatherSimImages =
      readIniBool(ini, "LeatherSim", "AutoDownload", o.AutomaticallyDownloadLeatherSimImages);
  o.NotifyNewOrUpdatedSimImages = readIniBool(ini, "LeatherSim", "NotifyNew", o.NotifyNewOrUpdatedSimImages);
}

void writeSettings(IniFile& ini, TSK_Options& o, const SettingsWriteSources& sources)
{
  SettingsControls fallbackControls;
  SettingsControls& c = sources.controls ? *sources.controls : fallbackControls;
  if (!sources.controls) {
    fallbackControls.cmbCornerMode = o.AutoPrickMode;
    fallbackControls.nbCornerAngle = o.CornerAngleThreshold;
    fallbackControls.chkPinSideBar = o.PinSideBar;
    fallbackControls.chkOpenDemoAtStartup = o.LoadDemoProjectAtStartup;
  }

  writeIniString(ini, "Version", "AppVersion", kAppVersion);
  writeIniBool(ini, "AutoSave", "UseAutoSave", o.UseAutoSave);
  writeIniBool(ini, "AutoPricking", "IsFixedPitchDefault", o.IsFixedPitchDefault);
  writeIniBool(ini, "AutoPitch", "ForceFitLastPrick", o.ForceFitLastPrick);
  writeIniInteger(ini, "AutoPitch", "AutoPitchSteps2", o.AutoPitchSteps);
  writeIniFloat(ini, "AutoPitch", "AutoPitchPrecision2", o.AutoPitchPrecision);
  writeIniFloat(ini, "AutoPitch", "AutoPitchStopGap", o.AutoPitchStopGap);

  o.AutoPrickMode = c.cmbCornerMode;
  writeIniInteger(ini, "AutoPricking", "CornerMode", o.AutoPrickMode);
  o.CornerAngleThreshold = c.nbCornerAngle;
  writeIniFloat(ini, "AutoPricking", "CornerAngleThreshold", o.CornerAngleThreshold);

  writeIniBool(ini, "Edit", "IncrementalSelectionMode", o.IncrementalSelectionMode);
  writeIniBool(ini, "Edit", "MentoriWithoutCtrl", o.MentoriWithoutCtrl);
  writeIniBool(ini, "Edit", "ShowLintWarnings", o.ShowLintWarnings);
  writeIniFloat(ini, "SVG", "DotRadius", o.SVGDotRadius);
  writeIniFloat(ini, "Print", "CalibrationX", o.PrintCalibration.x);
  writeIniFloat(ini, "Print", "CalibrationY", o.PrintCalibration.y);
  writeIniFloat(ini, "BoxStitch", "Distance", o.BoxStitchDistance);
  writeIniBool(ini, "SVG", "AsDots", o.SVG_as_dots);
  writeIniBool(ini, "SVG", "WithTemplates", o.SVG_with_templates);
  writeIniBool(ini, "SVG", "WithTextShapes", o.SVG_with_text_shapes);
  writeIniBool(ini, "DXF", "InvertYOnDXFExport", o.DXFExportInvertY);
  writeIniBool(ini, "DXF", "UseR14", o.UseDXFR14);
  writeIniString(ini, "Version", "LastLicVer", o.LastLicenseVer);

  writeIniInteger(ini, "Dimension", "LineType", c.cmbDim_Pallet);
  writeIniFloat(ini, "Dimension", "Gap", c.nbDim_Gap1);
  writeIniFloat(ini, "Dimension", "FontSize", c.nbDMS_FontSize);
  writeIniInteger(ini, "Dimension", "Precision", std::lround(c.nbDMS_Precision));

  writeIniString(ini, "Text", "FontFace", c.cmbFontNames.selectedName().value_or("Arial"));
  writeIniFloat(ini, "Text", "FontSize", c.nbFontSize);

  writeIniBool(ini, "Stitch", "ShowStitchPattern", o.ShowStitchPattern);
  writeIniBool(ini, "ZoomScroll", "ReverseMouseWheelZoomDirection", o.ReverseMouseWheelZoomDirection);
  writeIniBool(ini, "ZoomScroll", "ReverseCursorKeyGridAreaMove", o.ReverseCursorKeyGridAreaMove);

  writeIniString(ini, "General", "LangID", sources.currentLangId);
  writeIniBool(ini, "General", "PinSidebar", c.chkPinSideBar);
  writeIniInteger(ini, "General", "Unit", int32_t(o.UnitMode));
  writeIniBool(ini, "Demo", "LoadAtStartup", c.chkOpenDemoAtStartup);

  writeIniBool(ini, "Print", "PrintInColor", o.PrintInColor);
  writeIniBool(ini, "Print", "PrintRulerInside", o.PrintRulerInside);

  writeIniFloat(ini, "Stitch", "ThreadThickness", o.StitchThickness);
  writeIniFloat(ini, "Stitch", "ThreadCycleMm", o.ThreadCycleMm);
  writeIniFloat(ini, "Stitch", "LeatherThicknessMm", o.LeatherThicknessMm);
  writeIniFloat(ini, "Stitch", "ThreadStartPhase", o.ThreadStartPhase);
  writeIniFloat(ini, "Stitch", "ThreadDiameterMm", o.ThreadDiameterMm);
  writeIniString(ini, "Stitch", "LastThreadCode", o.LastThreadCode);

  writeIniFloat(ini, "Notch", "NotchDepth", o.NotchDepth);
  writeIniFloat(ini, "Notch", "NotchAngle", o.NotchAngle);

  if (sources.palette) {
    const int n = std::min(kPaletteSections, sources.palette->paletteEntryCount());
    for (int i = 0; i < n; ++i) {
      const PaletteEntrySettings e = sources.palette->paletteEntrySettings(i);
      const std::string section = paletteSection(i);
      writeIniFloat(ini, section, "Thickness", e.thickness);
      writeIniColor(ini, section, "Color", e.color);
      writeIniColor(ini, section, "ColorW", e.colorW);
      writeIniString(ini, section, "Dash", StrokeDashToName(e.dash));
      writeIniBool(ini, section, "NotForPrint", e.notForPrint);
    }
  }

  const auto& fonts = c.cmbFontNames.items;
  writeIniBool(ini, "Font", "RequireReset", false);
  writeIniInteger(ini, "Font", "count", int64_t(fonts.size()));
  for (size_t i = 0; i < fonts.size(); ++i) writeIniString(ini, "Font", "family" + std::to_string(i), fonts[i]);
  // Families beyond the count are left-overs of a longer list; a number too large for 64 bits
  // is beyond any list.
  for (const auto& key : ini.keyNames("Font")) {
    if (key.size() <= 6 || key.compare(0, 6, "family") != 0) continue;
    const std::string_view digits = std::string_view(key).substr(6);
    if (digits.find_first_not_of("0123456789") != std::string_view::npos) continue;
    uint64_t index = 0;
    const auto parsed = std::from_chars(digits.data(), digits.data() + digits.size(), index);
    if (parsed.ec == std::errc::result_out_of_range || index >= fonts.size()) ini.removeKey("Font", key);
  }

  writeIniBool(ini, "General", "NewSet", o.NewPrickingIronsAdded);
  writeIniBool(ini, "LeatherSim", "ChoiseMade", o.LeatherSimImageChoiseMade);
  writeIniBool(ini, "LeatherSim", "AutoDownload", o.AutomaticallyDownloadLeatherSimImages);
  writeIniBool(ini, "LeatherSim", "NotifyNew", o.NotifyNewOrUpdatedSimImages);
}

void LoadOptions(const std::filesystem::path& settingsFolder, TSK_Options& options, const SettingsReadTargets& targets)
{
  const auto path = settingsFolder / kSettingsFileName;
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return;
  readSettings(IniFile::load(path), options, targets);
}

bool SaveOptions(const std::filesystem::path& settingsFolder, TSK_Options& options, const SettingsWriteSources& sources)
{
  if (!options.licenseAccepted()) return false;
  const auto path = settingsFolder / kSettingsFileName;
  IniFile ini = IniFile::load(path); // keeps what the program does not write itself
  try {
    writeSettings(ini, options, sources);
  } catch (const IniFileError&) {
    throw;
  } catch (const std::exception& e) {
    // Shut-down reports what leaves here as a settings problem; a bare "stoull" helped no one.
    throw IniFileError("Cannot write the settings to " + path.string() + ": " + e.what());
  }
  ini.save(path);
  return true;
}

bool readAutomationServerEnabled(const std::filesystem::path& settingsFolder)
{
  try {
    const auto path = settingsFolder / kSettingsFileName;
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return false;
    return readIniBool(IniFile::load(path), "MCP", "EnableServer", false);
  } catch (const std::exception&) {
    return false;
  }
}

} // namespace skivora

#include "document/Options.h"

#include "document/FileReplace.h"
#include "document/SharedSideFile.h"
#include "document/SideFileBaseline.h"
#include "document/SideFileError.h"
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

void readPaletteSections(const IniFile& ini, PaletteSettingsAccess& palette)
{
  const int n = std::min(kPaletteSections, palette.paletteEntryCount());
  for (int i = 0; i < n; ++i) {
    const std::string section = paletteSection(i);
    if (!ini.hasSection(section)) continue; // the entry keeps its built-in values
    PaletteEntrySettings e = palette.paletteEntrySettings(i);
    e.thickness = ReadIniFloat(ini, section, "Thickness", e.thickness);
    e.color = readIniColor(ini, section, "Color", e.color);
    e.colorW = readIniColor(ini, section, "ColorW", e.colorW);
    // An unknown dash name keeps the entry's dash instead of storing an invalid value.
    e.dash = StrokeDashFromName(readIniString(ini, section, "Dash", "Solid")).value_or(e.dash);
    e.notForPrint = readIniBool(ini, section, "NotForPrint", e.notForPrint);
    palette.setPaletteEntrySettings(i, e);
  }
}

void writePaletteSections(IniFile& ini, const PaletteSettingsAccess& palette)
{
  const int n = std::min(kPaletteSections, palette.paletteEntryCount());
  for (int i = 0; i < n; ++i) {
    const PaletteEntrySettings e = palette.paletteEntrySettings(i);
    const std::string section = paletteSection(i);
    writeIniFloat(ini, section, "Thickness", e.thickness);
    writeIniColor(ini, section, "Color", e.color);
    writeIniColor(ini, section, "ColorW", e.colorW);
    writeIniString(ini, section, "Dash", StrokeDashToName(e.dash));
    writeIniBool(ini, section, "NotForPrint", e.notForPrint);
  }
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

void writeFontSection(IniFile& ini, const SettingsControls& c)
{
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

namespace {

// One entry of the settings file: where it lives and how it is read and written. Most entries are
// one key of the settings object; a few go through a window control, and two stand for whole
// sections (the palette and the font list).
struct SettingsKey {
  const char* section;
  const char* key;
  void (*read)(const IniFile& ini, const SettingsKey& k, TSK_Options& o, SettingsControls& c,
               const SettingsReadTargets& targets);
  void (*write)(IniFile& ini, const SettingsKey& k, TSK_Options& o, SettingsControls& c,
                const SettingsWriteSources& sources);
};

// Typed access by the field's type.
bool readValue(const IniFile& ini, const SettingsKey& k, bool current)
{
  return readIniBool(ini, k.section, k.key, current);
}
int32_t readValue(const IniFile& ini, const SettingsKey& k, int32_t current)
{
  return readIniInteger(ini, k.section, k.key, current);
}
float readValue(const IniFile& ini, const SettingsKey& k, float current)
{
  return ReadIniFloat(ini, k.section, k.key, current);
}
std::string readValue(const IniFile& ini, const SettingsKey& k, const std::string& current)
{
  return readIniString(ini, k.section, k.key, current);
}
void writeValue(IniFile& ini, const SettingsKey& k, bool value)
{
  writeIniBool(ini, k.section, k.key, value);
}
void writeValue(IniFile& ini, const SettingsKey& k, int32_t value)
{
  writeIniInteger(ini, k.section, k.key, value);
}
void writeValue(IniFile& ini, const SettingsKey& k, float value)
{
  writeIniFloat(ini, k.section, k.key, value);
}
void writeValue(IniFile& ini, const SettingsKey& k, const std::string& value)
{
  writeIniString(ini, k.section, k.key, value);
}

// A field of the settings object, read and written as it is.
template <auto Field> SettingsKey option(const char* section, const char* key)
{
  return {section, key,
          [](const IniFile& ini, const SettingsKey& k, TSK_Options& o, SettingsControls&, const SettingsReadTargets&) {
            o.*Field = readValue(ini, k, o.*Field);
          },
          [](IniFile& ini, const SettingsKey& k, TSK_Options& o, SettingsControls&, const SettingsWriteSources&) {
            writeValue(ini, k, o.*Field);
          }};
}

// Which value of a field that a window control shows is written: the field's own (the control
// only shows it) or the control's (the user edits it there).
enum class Written { Field, Control };

// A field of the settings object that a window control shows: reading sets the control too.
template <auto Field, auto Control, Written Source> SettingsKey shownOption(const char* section, const char* key)
{
  return {
      section, key,
      [](const IniFile& ini, const SettingsKey& k, TSK_Options& o, SettingsControls& c, const SettingsReadTargets&) {
        o.*Field = readValue(ini, k, o.*Field);
        c.*Control = o.*Field;
      },
      [](IniFile& ini, const SettingsKey& k, TSK_Options& o, SettingsControls& c, const SettingsWriteSources&) {
        writeValue(ini, k, Source == Written::Field ? o.*Field : c.*Control);
      }};
}

// A window control the settings object does not hold.
template <auto Control> SettingsKey control(const char* section, const char* key)
{
  return {section, key,
          [](const IniFile& ini, const SettingsKey& k, TSK_Options&, SettingsControls& c, const SettingsReadTargets&) {
            c.*Control = readValue(ini, k, c.*Control);
          },
          [](IniFile& ini, const SettingsKey& k, TSK_Options&, SettingsControls& c, const SettingsWriteSources&) {
            writeValue(ini, k, c.*Control);
          }};
}

// Every entry in the order the file is written; reading takes the same order.
const std::vector<SettingsKey>& settingsKeys()
{
  using O = TSK_Options;
  using C = SettingsControls;
  static const std::vector<SettingsKey> keys = {
      {"Version", "AppVersion",
       [](const IniFile& ini, const SettingsKey& k, O& o, C&, const SettingsReadTargets&) {
         o.LastVersion = readValue(ini, k, o.LastVersion);
       },
       [](IniFile& ini, const SettingsKey& k, O&, C&, const SettingsWriteSources&) {
         writeIniString(ini, k.section, k.key, kAppVersion);
       }},
      option<&O::UseAutoSave>("AutoSave", "UseAutoSave"),
      shownOption<&O::IsFixedPitchDefault, &C::rbFixedPitch, Written::Field>("AutoPricking", "IsFixedPitchDefault"),
      option<&O::ForceFitLastPrick>("AutoPitch", "ForceFitLastPrick"),
      option<&O::AutoPitchSteps>("AutoPitch", "AutoPitchSteps2"),
      option<&O::AutoPitchPrecision>("AutoPitch", "AutoPitchPrecision2"),
      option<&O::AutoPitchStopGap>("AutoPitch", "AutoPitchStopGap"),
      {"AutoPricking", "CornerMode",
       [](const IniFile& ini, const SettingsKey& k, O& o, C& c, const SettingsReadTargets&) {
         o.AutoPrickMode = std::clamp(readValue(ini, k, o.AutoPrickMode), 0, 2);
         c.cmbCornerMode = o.AutoPrickMode;
       },
       [](IniFile& ini, const SettingsKey& k, O& o, C& c, const SettingsWriteSources&) {
         o.AutoPrickMode = c.cmbCornerMode;
         writeValue(ini, k, o.AutoPrickMode);
       }},
      {"AutoPricking", "CornerAngleThreshold",
       [](const IniFile& ini, const SettingsKey& k, O& o, C& c, const SettingsReadTargets&) {
         o.CornerAngleThreshold = readValue(ini, k, o.CornerAngleThreshold);
         c.nbCornerAngle = o.CornerAngleThreshold;
       },
       [](IniFile& ini, const SettingsKey& k, O& o, C& c, const SettingsWriteSources&) {
         o.CornerAngleThreshold = c.nbCornerAngle;
         writeValue(ini, k, o.CornerAngleThreshold);
       }},
      option<&O::IncrementalSelectionMode>("Edit", "IncrementalSelectionMode"),
      option<&O::MentoriWithoutCtrl>("Edit", "MentoriWithoutCtrl"),
      option<&O::ShowLintWarnings>("Edit", "ShowLintWarnings"),
      option<&O::SVGDotRadius>("SVG", "DotRadius"),
      {"Print", "CalibrationX",
       [](const IniFile& ini, const SettingsKey& k, O& o, C&, const SettingsReadTargets&) {
         o.PrintCalibration.x = readValue(ini, k, o.PrintCalibration.x);
       },
       [](IniFile& ini, const SettingsKey& k, O& o, C&, const SettingsWriteSources&) {
         writeValue(ini, k, o.PrintCalibration.x);
       }},
      {"Print", "CalibrationY",
       [](const IniFile& ini, const SettingsKey& k, O& o, C&, const SettingsReadTargets&) {
         o.PrintCalibration.y = readValue(ini, k, o.PrintCalibration.y);
       },
       [](IniFile& ini, const SettingsKey& k, O& o, C&, const SettingsWriteSources&) {
         writeValue(ini, k, o.PrintCalibration.y);
       }},
      option<&O::BoxStitchDistance>("BoxStitch", "Distance"),
      option<&O::SVG_as_dots>("SVG", "AsDots"),
      option<&O::SVG_with_templates>("SVG", "WithTemplates"),
      option<&O::SVG_with_text_shapes>("SVG", "WithTextShapes"),
      option<&O::DXFExportInvertY>("DXF", "InvertYOnDXFExport"),
      option<&O::UseDXFR14>("DXF", "UseR14"),
      option<&O::LastLicenseVer>("Version", "LastLicVer"),
      // The dimension boxes keep their limits: a stored value outside them cannot be shown.
      {"Dimension", "LineType",
       [](const IniFile& ini, const SettingsKey& k, O&, C& c, const SettingsReadTargets&) {
         const int palette = readValue(ini, k, int32_t(c.cmbDim_Pallet));
         if (palette >= 0 && palette < kPaletteSections) c.cmbDim_Pallet = palette;
       },
       [](IniFile& ini, const SettingsKey& k, O&, C& c, const SettingsWriteSources&) {
         writeValue(ini, k, int32_t(c.cmbDim_Pallet));
       }},
      control<&C::nbDim_Gap1>("Dimension", "Gap"),
      {"Dimension", "FontSize",
       [](const IniFile& ini, const SettingsKey& k, O&, C& c, const SettingsReadTargets&) {
         c.nbDMS_FontSize = std::clamp(readValue(ini, k, c.nbDMS_FontSize), 0.5f, 200.0f);
       },
       [](IniFile& ini, const SettingsKey& k, O&, C& c, const SettingsWriteSources&) {
         writeValue(ini, k, c.nbDMS_FontSize);
       }},
      {"Dimension", "Precision",
       [](const IniFile& ini, const SettingsKey& k, O&, C& c, const SettingsReadTargets&) {
         c.nbDMS_Precision = float(std::clamp(readValue(ini, k, int32_t(std::lround(c.nbDMS_Precision))), 0, 6));
         c.precisionFromFile = ini.value(k.section, k.key).has_value();
       },
       [](IniFile& ini, const SettingsKey& k, O&, C& c, const SettingsWriteSources&) {
         writeIniInteger(ini, k.section, k.key, std::lround(c.nbDMS_Precision));
       }},
      // The font read becomes the default font; the one written is the font box's choice.
      {"Text", "FontFace",
       [](const IniFile& ini, const SettingsKey& k, O& o, C&, const SettingsReadTargets&) {
         o.DefaultFont = readValue(ini, k, o.DefaultFont);
       },
       [](IniFile& ini, const SettingsKey& k, O&, C& c, const SettingsWriteSources&) {
         writeValue(ini, k, c.cmbFontNames.selectedName().value_or("Arial"));
       }},
      {"Text", "FontSize",
       [](const IniFile& ini, const SettingsKey& k, O&, C& c, const SettingsReadTargets&) {
         c.nbFontSize = std::max(1.0f, readValue(ini, k, c.nbFontSize));
       },
       [](IniFile& ini, const SettingsKey& k, O&, C& c, const SettingsWriteSources&) {
         writeValue(ini, k, c.nbFontSize);
       }},
      shownOption<&O::ShowStitchPattern, &C::chkShowStitchPattern, Written::Field>("Stitch", "ShowStitchPattern"),
      option<&O::ReverseMouseWheelZoomDirection>("ZoomScroll", "ReverseMouseWheelZoomDirection"),
      option<&O::ReverseCursorKeyGridAreaMove>("ZoomScroll", "ReverseCursorKeyGridAreaMove"),
      // The language read is the one asked for; the one written is the window's.
      {"General", "LangID",
       [](const IniFile& ini, const SettingsKey& k, O& o, C&, const SettingsReadTargets&) {
         o.LangID = readValue(ini, k, o.LangID);
       },
       [](IniFile& ini, const SettingsKey& k, O&, C&, const SettingsWriteSources& sources) {
         writeValue(ini, k, sources.currentLangId);
       }},
      shownOption<&O::PinSideBar, &C::chkPinSideBar, Written::Control>("General", "PinSidebar"),
      // Only the two stored units are taken; any other number keeps the unit in force.
      {"General", "Unit",
       [](const IniFile& ini, const SettingsKey& k, O& o, C&, const SettingsReadTargets&) {
         const int32_t unit = readValue(ini, k, int32_t(o.UnitMode));
         if (unit == int32_t(TUnitMode::umMM) || unit == int32_t(TUnitMode::umIN)) o.SetUnitMode(TUnitMode(unit));
       },
       [](IniFile& ini, const SettingsKey& k, O& o, C&, const SettingsWriteSources&) {
         writeValue(ini, k, int32_t(o.UnitMode));
       }},
      shownOption<&O::LoadDemoProjectAtStartup, &C::chkOpenDemoAtStartup, Written::Control>("Demo", "LoadAtStartup"),
      option<&O::PrintInColor>("Print", "PrintInColor"),
      option<&O::PrintRulerInside>("Print", "PrintRulerInside"),
      option<&O::StitchThickness>("Stitch", "ThreadThickness"),
      option<&O::ThreadCycleMm>("Stitch", "ThreadCycleMm"),
      option<&O::LeatherThicknessMm>("Stitch", "LeatherThicknessMm"),
      option<&O::ThreadStartPhase>("Stitch", "ThreadStartPhase"),
      // A thread diameter or code is only replaced by a usable one.
      {"Stitch", "ThreadDiameterMm",
       [](const IniFile& ini, const SettingsKey& k, O& o, C&, const SettingsReadTargets&) {
         if (const float d = readValue(ini, k, 0.0f); d > 0.0f) o.ThreadDiameterMm = d;
       },
       [](IniFile& ini, const SettingsKey& k, O& o, C&, const SettingsWriteSources&) {
         writeValue(ini, k, o.ThreadDiameterMm);
       }},
      {"Stitch", "LastThreadCode",
       [](const IniFile& ini, const SettingsKey& k, O& o, C&, const SettingsReadTargets&) {
         if (auto code = readValue(ini, k, std::string()); !code.empty()) o.LastThreadCode = code;
       },
       [](IniFile& ini, const SettingsKey& k, O& o, C&, const SettingsWriteSources&) {
         writeValue(ini, k, o.LastThreadCode);
       }},
      option<&O::NotchDepth>("Notch", "NotchDepth"),
      option<&O::NotchAngle>("Notch", "NotchAngle"),
      {"LinePallet<n>", nullptr,
       [](const IniFile& ini, const SettingsKey&, O&, C&, const SettingsReadTargets& targets) {
         if (targets.palette) readPaletteSections(ini, *targets.palette);
       },
       [](IniFile& ini, const SettingsKey&, O&, C&, const SettingsWriteSources& sources) {
         if (sources.palette) writePaletteSections(ini, *sources.palette);
       }},
      {"Font", nullptr,
       [](const IniFile& ini, const SettingsKey&, O&, C&, const SettingsReadTargets& targets) {
         if (targets.controls) readFontSection(ini, targets);
       },
       [](IniFile& ini, const SettingsKey&, O&, C& c, const SettingsWriteSources&) { writeFontSection(ini, c); }},
      option<&O::NewPrickingIronsAdded>("General", "NewSet"),
      option<&O::LeatherSimImageChoiseMade>("LeatherSim", "ChoiseMade"),
      option<&O::AutomaticallyDownloadLeatherSimImages>("LeatherSim", "AutoDownload"),
      option<&O::NotifyNewOrUpdatedSimImages>("LeatherSim", "NotifyNew"),
  };
  return keys;
}

// The font list is one value: its count and its families belong together.
constexpr const char* kFontSection = "Font";

std::optional<std::string> sectionText(const IniFile& ini, const std::string& section)
{
  if (!ini.hasSection(section)) return std::nullopt;
  std::string text;
  for (const std::string& key : ini.keyNames(section)) text += key + '=' + ini.value(section, key).value_or("") + '\n';
  return text;
}

// Where another copy changed a value of the file that this copy has left as it was, the written
// file takes the file's value back (own: this copy's keys as the writer puts them).
void keepOtherCopiesChanges(IniFile& written, const IniFile& fileNow, const IniFile& own,
                            const SettingsFileBaseline& then)
{
  for (const std::string& section : own.sectionNames()) {
    if (section == kFontSection) {
      // A list gone from the file was lost (by hand): no copy of the program deletes it.
      if (!fileNow.hasSection(section)) continue;
      if (!keepsOtherCopysChange(sectionText(own, section), sectionText(*then.own, section),
                                 sectionText(fileNow, section), sectionText(*then.file, section)))
        continue;
      for (const std::string& key : written.keyNames(section)) written.removeKey(section, key);
      for (const std::string& key : fileNow.keyNames(section))
        written.setValue(section, key, fileNow.value(section, key).value_or(""));
      continue;
    }
    for (const std::string& key : own.keyNames(section)) {
      const std::optional<std::string> kept = fileNow.value(section, key);
      // Likewise a key gone from the file: this copy's value stands for it.
      if (!kept) continue;
      if (!keepsOtherCopysChange(own.value(section, key), then.own->value(section, key), kept,
                                 then.file->value(section, key)))
        continue;
      written.setValue(section, key, *kept);
    }
  }
}

} // namespace

std::vector<std::pair<std::string, std::string>> SettingsFileKeys()
{
  std::vector<std::pair<std::string, std::string>> out;
  for (const SettingsKey& k : settingsKeys())
    if (k.key) out.emplace_back(k.section, k.key);
  return out;
}

void readSettings(const IniFile& ini, TSK_Options& o, const SettingsReadTargets& targets)
{
  SettingsControls fallbackControls;
  SettingsControls& c = targets.controls ? *targets.controls : fallbackControls;
  for (const SettingsKey& k : settingsKeys()) k.read(ini, k, o, c, targets);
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
  for (const SettingsKey& k : settingsKeys()) k.write(ini, k, o, c, sources);
}

IniFile settingsAsWritten(const TSK_Options& options, const SettingsWriteSources& sources)
{
  // The writer copies control values into the settings object: it works on copies here.
  TSK_Options o = options;
  std::optional<SettingsControls> controls;
  if (sources.controls) controls = *sources.controls;
  IniFile ini;
  writeSettings(ini, o, {controls ? &*controls : nullptr, sources.palette, sources.currentLangId});
  return ini;
}

void LoadOptions(const std::filesystem::path& settingsFolder, TSK_Options& options, const SettingsReadTargets& targets,
                 SettingsFileBaseline* baseline)
{
  const auto path = settingsFolder / kSettingsFileName;
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) {
    if (baseline) baseline->file = IniFile();
    return;
  }
  IniFile ini = IniFile::load(path);
  readSettings(ini, options, targets);
  if (baseline) baseline->file = std::move(ini);
}

namespace {

// The settings file as this copy would write it now, and this copy's own keys.
struct SettingsToWrite {
  IniFile ini;
  IniFile own;
};

SettingsToWrite settingsToWrite(const std::filesystem::path& path, TSK_Options& options,
                                const SettingsWriteSources& sources, const SettingsFileBaseline* baseline)
{
  SettingsToWrite out{IniFile::load(path), IniFile()}; // keeps what the program does not write itself
  try {
    std::optional<IniFile> fileNow;
    if (baseline && baseline->file && baseline->own) fileNow = out.ini;
    writeSettings(out.ini, options, sources);
    if (baseline) out.own = settingsAsWritten(options, sources);
    if (fileNow) keepOtherCopiesChanges(out.ini, *fileNow, out.own, *baseline);
  } catch (const IniFileError&) {
    throw;
  } catch (const std::exception& e) {
    // Shut-down reports what leaves here as a settings problem; a bare "stoull" helped no one.
    throw SettingsFileError({"settingsNotWritten", "Cannot write the settings to %s.", {path.string()}, e.what()});
  }
  return out;
}

} // namespace

namespace {

// One shared write of the settings file (updateSharedSideFile); whatever fails leaves as a
// SettingsFileError.
void updateSettingsFile(const std::filesystem::path& path, const std::function<bool(bool lookOnly)>& pass)
{
  try {
    updateSharedSideFile(path, pass);
  } catch (const SettingsFileError&) {
    throw;
  } catch (const SideFileError& e) {
    throw SettingsFileError(e.told(), e.busy());
  } catch (const std::exception& e) {
    throw SettingsFileError({"settingsNotWritten", "Cannot write the settings to %s.", {path.string()}, e.what()});
  }
}

} // namespace

bool SaveOptions(const std::filesystem::path& settingsFolder, TSK_Options& options, const SettingsWriteSources& sources,
                 SettingsFileBaseline* baseline)
{
  if (!options.licenseAccepted()) return false;
  const auto path = settingsFolder / kSettingsFileName;
  std::optional<SettingsToWrite> settings;
  // A file this write would leave as it is is not touched, nor locked. Otherwise the file is
  // read again under its lock, so that two copies closing at once each merge with the other's.
  updateSettingsFile(path, [&](bool lookOnly) {
    settings = settingsToWrite(path, options, sources, baseline);
    if (lookOnly) return readSideFile(path, kMaxSettingsFileBytes) == settings->ini.text();
    settings->ini.save(path);
    return true;
  });
  if (baseline) {
    baseline->file = std::move(settings->ini);
    baseline->own = std::move(settings->own);
  }
  return true;
}

bool SaveAcceptedTerms(const std::filesystem::path& settingsFolder, const TSK_Options& options,
                       SettingsFileBaseline* baseline)
{
  if (!options.licenseAccepted()) return false;
  const auto path = settingsFolder / kSettingsFileName;
  // The version comes first in the section, as the whole settings write it; a file without one
  // keeps the version as read (none on a first start), so that the release notes still show.
  const auto record = [&options](IniFile& ini) {
    if (!ini.value("Version", "AppVersion")) ini.setValue("Version", "AppVersion", options.LastVersion);
    ini.setValue("Version", "LastLicVer", kCurrentLicenseVersion);
  };
  updateSettingsFile(path, [&](bool lookOnly) {
    IniFile ini = IniFile::load(path);
    if (lookOnly)
      return ini.value("Version", "LastLicVer") == kCurrentLicenseVersion && ini.value("Version", "AppVersion");
    record(ini);
    ini.save(path);
    return true;
  });
  // The next whole write takes these keys for this copy's own, not for another copy's change.
  if (baseline && baseline->file) record(*baseline->file);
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

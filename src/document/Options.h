#pragma once
// The user's preferences (TSK_Options) and the settings file sk_options.ini that keeps them
// between runs. A few keys of the file belong to controls of the main window rather than to the
// settings object; their values are held in SettingsControls so that reading and writing the file
// needs no window.
#include "document/IniFile.h"
#include "document/UnitLengthFormat.h"
#include "platform/AlphaColor.h"
#include "platform/PointF.h"
#include "platform/StrokeDash.h"
#include "translations/ToldMessage.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace skivora {

// The program version written to [Version] AppVersion.
inline constexpr const char* kAppVersion = "3.7.5";
// The version of the terms of use; settings are written only once these were accepted.
inline constexpr const char* kCurrentLicenseVersion = "20240908";
inline constexpr const char* kSettingsFileName = "sk_options.ini";

class TSK_Options {
public:
  TSK_Options() = default;

  bool IsFixedPitchDefault = false;
  bool UseAutoSave = false;
  bool ForceFitLastPrick = true;
  int32_t AutoPitchSteps = 50;
  float AutoPitchPrecision = 0.001f;
  float AutoPitchStopGap = 0.1f;
  bool IncrementalSelectionMode = false;
  bool MentoriWithoutCtrl = true;
  bool ShowLintWarnings = true;
  float SVGDotRadius = 0.5f;
  bool SVG_as_dots = true;
  bool SVG_with_templates = false;
  bool SVG_with_text_shapes = false;
  TPointF PrintCalibration{100.0f, 100.0f}; // percent per axis
  bool PrintInColor = false;
  bool PrintRulerInside = false;
  float BoxStitchDistance = 100.0f;
  bool UseDXFR14 = true;
  bool DXFExportInvertY = true;
  std::string LangID;
  std::string LastVersion;
  std::string LastLicenseVer;
  TAlphaColor StitchColor = 0xFFFFFFFF; // not stored
  float StitchThickness = 3.0f;
  float StitchOpacity = 1.0f; // not stored
  bool ShowStitchPattern = false;
  float ThreadCycleMm = 1260.0f;
  float LeatherThicknessMm = 2.0f;
  float ThreadStartPhase = 0.5f;
  float ThreadDiameterMm = 0.45f;
  std::string LastThreadCode = "MEISI_SF:MS101";
  bool ReverseMouseWheelZoomDirection = false;
  bool ReverseCursorKeyGridAreaMove = true;
  TAlphaColor WhiteBGColor = 0xFFF8F8F8; // not stored
  bool LoadDemoProjectAtStartup = true;
  bool PinSideBar = true;
  std::string DefaultFont;
  float NotchDepth = 2.0f;
  float NotchAngle = 45.0f;
  bool NewPrickingIronsAdded = false;
  bool AutomaticallyDownloadLeatherSimImages = false;
  bool NotifyNewOrUpdatedSimImages = false;
  bool LeatherSimImageChoiseMade = false;
  int32_t AutoPrickMode = 0; // 0 "1:SmartCorner", 1 "2:AllJunctions", 2 "3:Uniform"
  float CornerAngleThreshold = 160.0f;
  TUnitMode UnitMode = TUnitMode::umMM;
  TLengthFormatSettings LengthFormatSettings = makeLengthFormatSettings(TUnitMode::umMM);

  // The interface unit and the length format that goes with it.
  void SetUnitMode(TUnitMode mode);

  // The current terms of use were accepted, so the settings file may be written.
  bool licenseAccepted() const { return LastLicenseVer == kCurrentLicenseVersion; }
};

// The font box: its entries in order and the selected one.
struct FontListBox {
  std::vector<std::string> items;
  int selected = -1;

  std::optional<std::string> selectedName() const;
  bool contains(const std::string& name) const;
  // Selects the first entry equal to name; false (selection unchanged) when it is not listed.
  bool select(const std::string& name);
};

// Values of the main window's controls that the settings file stores, named after the controls.
// The window shows them and stores them back before the settings are written.
struct SettingsControls {
  bool rbFixedPitch = false;      // else rbAutoPitchAdjust
  int cmbCornerMode = 0;          // 0 .. 2
  float nbCornerAngle = 160.0f;   // enabled only in corner mode 0
  int cmbDim_Pallet = 7;          // palette entry of dimension lines
  float nbDim_Gap1 = 0.5f;        // millimetres
  float nbDMS_FontSize = 2.0f;    // 0.5 .. 200
  float nbDMS_Precision = 1.0f;   // 0 .. 6
  bool precisionFromFile = false; // the file gave nbDMS_Precision: the first unit step keeps it
  FontListBox cmbFontNames;
  float nbFontSize = 10.0f; // at least 1
  bool chkShowStitchPattern = false;
  bool chkPinSideBar = true; // pnlRight and pnlRight2 shown, else CalloutPanel1
  bool chkOpenDemoAtStartup = true;

  bool cornerAngleEnabled() const { return cmbCornerMode == 0; }
};

// One palette entry as the settings file stores it ([LinePallet<n>]).
struct PaletteEntrySettings {
  float thickness = 2.0f;
  TAlphaColor color = 0xFFFFFFFF;  // on the dark background
  TAlphaColor colorW = 0xFF000000; // on the white background
  TStrokeDash dash = TStrokeDash::Solid;
  bool notForPrint = false;
};

// The palette as the settings file sees it; the owner of the palette implements this.
class PaletteSettingsAccess {
public:
  virtual ~PaletteSettingsAccess() = default;
  virtual int paletteEntryCount() const = 0;
  virtual PaletteEntrySettings paletteEntrySettings(int index) const = 0;
  virtual void setPaletteEntrySettings(int index, const PaletteEntrySettings& entry) = 0;
};

// What reading the settings needs from outside the settings object.
struct SettingsReadTargets {
  SettingsControls* controls = nullptr;
  PaletteSettingsAccess* palette = nullptr; // null: [LinePallet<n>] sections are left alone
  // Fills the font box from the system's font families when the file asks for a new list.
  std::function<std::vector<std::string>()> systemFontFamilies;
};

// What writing the settings takes from outside the settings object.
struct SettingsWriteSources {
  SettingsControls* controls = nullptr;
  const PaletteSettingsAccess* palette = nullptr;
  std::string currentLangId; // the window's language, written as [General] LangID
};

// The (section, key) pairs of the settings file's single keys in the order they are written and
// read; one table drives both (the [LinePallet<n>] sections and the font list come between
// [Notch] and the last keys, [General] NewSet and [LeatherSim]).
std::vector<std::pair<std::string, std::string>> SettingsFileKeys();

// Reads the keys of the settings file into the settings object and the controls, in the table's
// order. A key that is missing or unreadable keeps its current value.
void readSettings(const IniFile& ini, TSK_Options& options, const SettingsReadTargets& targets);

// Writes the settings into the INI in the program's key order. Keys and sections the program does
// not know stay where they are. Controls whose values feed a property are copied into it first.
void writeSettings(IniFile& ini, TSK_Options& options, const SettingsWriteSources& sources);

// The keys the writer puts into an empty file for these settings; neither argument changes.
IniFile settingsAsWritten(const TSK_Options& options, const SettingsWriteSources& sources);

// The settings file could not be written, told in the user's language (ToldMessage.h).
class SettingsFileError : public IniFileError, public ToldFailure {
public:
  explicit SettingsFileError(ToldMessage message, bool busy = false)
      : IniFileError(message.in({})), m_message(std::move(message)), m_busy(busy)
  {
  }
  const ToldMessage& told() const override { return m_message; }
  // Another window of the program held the file's lock for the whole patience.
  bool busy() const { return m_busy; }

private:
  ToldMessage m_message;
  bool m_busy;
};

// What this copy of the program knew of the settings file (SideFileBaseline.h): the file as it
// read or last wrote it, and its own keys once its start-up settled or when it last wrote. The
// font list ([Font]) counts as one value; every other key counts alone.
struct SettingsFileBaseline {
  std::optional<IniFile> file;
  std::optional<IniFile> own;
};

// Reads sk_options.ini from the settings folder; a missing file changes nothing. Throws
// IniFileError when the file exists but cannot be read. With a baseline, the file as read is
// remembered in it (an empty one when there was none).
void LoadOptions(const std::filesystem::path& settingsFolder, TSK_Options& options, const SettingsReadTargets& targets,
                 SettingsFileBaseline* baseline = nullptr);

// Writes sk_options.ini (through a temporary file) when the current terms of use were accepted;
// returns false and writes nothing otherwise. With a complete baseline, a key this copy has not
// changed since while the file has (another copy wrote it) keeps the file's value; the baseline
// then takes what was written. Throws IniFileError when writing fails, whatever the cause: no
// other exception leaves it.
bool SaveOptions(const std::filesystem::path& settingsFolder, TSK_Options& options, const SettingsWriteSources& sources,
                 SettingsFileBaseline* baseline = nullptr);

// Writes the acceptance of the current terms of use into sk_options.ini at once, every other key
// as the file has it: a start that ends before the settings are written whole (killed while the
// release notes are open) does not ask for the terms again, and still shows the release notes. A
// file without a recorded version gets the version as read (none on a first start). False, and
// nothing written, when the current terms were not accepted. Throws SettingsFileError. With a
// baseline, its file takes the keys written.
bool SaveAcceptedTerms(const std::filesystem::path& settingsFolder, const TSK_Options& options,
                       SettingsFileBaseline* baseline = nullptr);

// [MCP] EnableServer of the settings file; false when the file or the key is missing or unreadable.
bool readAutomationServerEnabled(const std::filesystem::path& settingsFolder);

} // namespace skivora

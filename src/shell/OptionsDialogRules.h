#pragma once
// What the options dialog shows and what its OK stores, and the rules of the font-list editor,
// without any window: the dialogs fill these values from their controls and back.
#include "document/Options.h"

#include <string>
#include <string_view>
#include <vector>

namespace skivora {

// The options dialog's controls as values. Lengths are in millimetres.
struct OptionsDialogValues {
  bool fixedPitch = false; // rbAutoPitchFixed, else rbAutoPitchAuto
  bool forceFitLastPrick = true;
  double autoPitchPrecision = 0.001;
  double autoPitchSteps = 50;
  double autoPitchGap = 0.1;
  bool useAutoSave = false;
  bool incrementalSelection = false;
  bool mentoriWithoutCtrl = true;
  double printCalibrationX = 100;
  double printCalibrationY = 100;
  double boxStitchDistanceMm = 100;
  bool reverseZoom = false;
  bool reverseKeyPan = true;
  TUnitMode unit = TUnitMode::umMM;
  bool autoDownload = false;
  bool notifyNewImages = false;
};

OptionsDialogValues readOptionsDialog(const TSK_Options& options);

// What the window must do after the settings took the dialog's values.
struct OptionsDialogOutcome {
  bool unitChanged = false;
  bool updateTimerEnabled = false;
};

// OK of the options dialog: the settings take the values in the dialog's order, the leather
// picture question counts as answered, and the unit changes last.
OptionsDialogOutcome applyOptionsDialog(TSK_Options& options, const OptionsDialogValues& values);

// --- Font list ---

// The system's families for the font box: sorted without regard to case, without the
// vertical-writing variants (names beginning with '@') and without repeats (case ignored; the
// first spelling stays).
std::vector<std::string> sortedFontFamilies(const std::vector<std::string>& families);

// The editor's lines as family names: each trimmed of surrounding white space, empty ones left
// out, repeats kept.
std::vector<std::string> fontFamiliesFromLines(const std::vector<std::string>& lines);

// The preview's sample lines; Japanese adds a line of Japanese text.
std::vector<std::string> fontPreviewLines(std::string_view langId);

} // namespace skivora

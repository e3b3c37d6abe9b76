/*
 * Carries option values between TSK_Options and a plain struct in both directions, and prepares
 * the name lists and sample text for choosing fonts. Applying writes straight into the caller's
 * settings and returns what the window has to follow up on. The font functions keep no state: they
 * take lists and return new ones.
 */
#include "shell/OptionsDialogRules.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <unordered_set>

namespace skivora {

OptionsDialogValues readOptionsDialog(const TSK_Options& o)
{
  OptionsDialogValues v;
  v.fixedPitch = o.IsFixedPitchDefault;
  v.forceFitLastPrick = o.ForceFitLastPrick;
  v.autoPitchPrecision = o.AutoPitchPrecision;
  v.autoPitchSteps = o.AutoPitchSteps;
  v.autoPitchGap = o.AutoPitchStopGap;
  v.useAutoSave = o.UseAutoSave;
  v.incrementalSelection = o.IncrementalSelectionMode;
  v.mentoriWithoutCtrl = o.MentoriWithoutCtrl;
  v.printCalibrationX = o.PrintCalibration.x;
  v.printCalibrationY = o.PrintCalibration.y;
  v.boxStitchDistanceMm = o.BoxStitchDistance;
  v.reverseZoom = o.ReverseMouseWheelZoomDirection;
  v.reverseKeyPan = o.ReverseCursorKeyGridAreaMove;
  v.unit = o.UnitMode;
  v.autoDownload = o.AutomaticallyDownloadLeatherSimImages;
  v.notifyNewImages = o.NotifyNewOrUpdatedSimImages;
  return v;
}

OptionsDialogOutcome applyOptionsDialog(TSK_Options& o, const OptionsDialogValues& v)
{
  o.IsFixedPitchDefault = v.fixedPitch;
  o.ForceFitLastPrick = v.forceFitLastPrick;
  o.AutoPitchPrecision = float(v.autoPitchPrecision);
  // Rounded to the nearest whole number and never below 1: 12.5 gives 13, while 0.4 rounds to 0
  // and is raised to 1.
  o.AutoPitchSteps = int32_t(std::max(1L, std::lround(v.autoPitchSteps)));
  o.AutoPitchStopGap = float(v.autoPitchGap);
  o.UseAutoSave = v.useAutoSave;
  o.IncrementalSelectionMode = v.incrementalSelection;
  o.MentoriWithoutCtrl = v.mentoriWithoutCtrl;
  o.PrintCalibration = {float(v.printCalibrationX), float(v.printCalibrationY)};
  o.BoxStitchDistance = float(v.boxStitchDistanceMm);
  o.ReverseMouseWheelZoomDirection = v.reverseZoom;
  o.ReverseCursorKeyGridAreaMove = v.reverseKeyPan;
  o.AutomaticallyDownloadLeatherSimImages = v.autoDownload;
  o.NotifyNewOrUpdatedSimImages = v.notifyNewImages;

  OptionsDialogOutcome outcome;
  // Worked out from the two options just stored, so it has to follow those assignments; either one
  // alone turns the timer on.
  outcome.updateTimerEnabled = o.NotifyNewOrUpdatedSimImages || o.AutomaticallyDownloadLeatherSimImages;
  o.LeatherSimImageChoiseMade = true;
  // Compared before the change, so an OK with the same unit neither calls SetUnitMode nor reports
  // a change.
  if (v.unit != o.UnitMode) {
    o.SetUnitMode(v.unit);
    outcome.unitChanged = true;
  }
  return outcome;
}

namespace {

std::string lowered(std::string_view s)
{
  std::string out(s);
  // The cast matters: std::tolower is undefined for negative values other than EOF, which a plain
  // char can hold.
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool isBlank(char c)
{
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

} // namespace

std::vector<std::string> sortedFontFamilies(const std::vector<std::string>& families)
{
  std::vector<std::pair<std::string, std::string>> kept; // (lower-case, name)
  std::unordered_set<std::string> seen;
  for (const std::string& name : families) {
    // The empty test comes first because front() on an empty string is undefined.
    if (name.empty() || name.front() == '@') continue;
    std::string key = lowered(name);
    // insert reports false for a key already seen, so "Arial" followed by "ARIAL" keeps just
    // "Arial".
    if (seen.insert(key).second) kept.emplace_back(std::move(key), name);
  }
  std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> out;
  out.reserve(kept.size());
  for (auto& k : kept) out.push_back(std::move(k.second));
  return out;
}

std::vector<std::string> fontFamiliesFromLines(const std::vector<std::string>& lines)
{
  std::vector<std::string> out;
  for (const std::string& line : lines) {
    // The two ends close in on the half-open range [b, e). For a blank line they meet and nothing
    // is added; blanks inside a name stay.
    std::size_t b = 0;
    std::size_t e = line.size();
    while (b < e && isBlank(line[b])) ++b;
    while (e > b && isBlank(line[e - 1])) --e;
    if (e > b) out.push_back(line.substr(b, e - b));
  }
  return out;
}

std::vector<std::string> fontPreviewLines(std::string_view langId)
{
  std::vector<std::string> lines{"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "abcdefghijklmnopqrstuvwxyz", "0123456789 3.14 3,14",
                                 R"(-+*/;@!"#$%&'(){}[]<>?_\=~|^)"};
  if (langId == "ja") lines.emplace_back("これは日本語です。あいうえおかきくけこ。");
  return lines;
}

} // namespace skivora

/*
 * Decides start-up and window questions from plain values, with callbacks and a presenter for
 * whatever touches files or the screen. Most functions keep no state and only return an answer for
 * the caller to apply. ShowDocumentsOnFirstStart is the exception: it also records the accepted
 * terms in the options passed to it.
 */
#include "shell/StartupRules.h"

#include "platform/AsciiText.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

namespace skivora {

std::string chooseLanguage(std::string_view saved, std::string_view platform,
                           const std::function<bool(std::string_view)>& isSupported)
{
  // An empty id is skipped without asking isSupported, and the final "en" is returned without
  // asking it either.
  if (!saved.empty() && isSupported(saved)) return std::string(saved);
  if (!platform.empty() && isSupported(platform)) return std::string(platform);
  return "en";
}

std::string platformLanguageId(std::string_view localeName)
{
  // "ll_CC.codeset@modifier" or "ll-CC"
  const std::string name = toLowerAscii(localeName.substr(0, localeName.find_first_of(".@")));
  if (name.empty() || name == "c" || name == "posix") return "en";
  // "pt_BR.UTF-8" has become "pt_br" by now and splits into "pt" and "br", which gives "pb";
  // "pt_PT" falls through to plain "pt". Chinese ignores the country, so "zh_TW" gives "zh-cn"
  // too.
  const size_t sep = name.find_first_of("_-");
  const std::string language = name.substr(0, sep);
  const std::string country = sep == std::string::npos ? std::string() : name.substr(sep + 1);
  if (language == "zh") return "zh-cn";
  if (language == "pt" && country == "br") return "pb";
  if (language == "hy") return "am";
  if (language == "nb" || language == "nn") return "no";
  return language;
}

std::string chooseDefaultFont(std::string_view langId, const FontListBox& fonts)
{
  if (langId == "ja") {
    // The order of the names is the order of preference. The fallback after the loop is returned
    // even though the list lacks it.
    for (const char* name : {"メイリオ", "Meiryo", "Noto Sans CJK JP", "IPAexGothic", "IPAGothic", "TakaoGothic"})
      if (fonts.contains(name)) return name;
    return "メイリオ";
  }
  for (const char* name : {"Helvetica", "Arial", "Liberation Sans", "DejaVu Sans", "Noto Sans"})
    if (fonts.contains(name)) return name;
  return "Arial";
}

bool OpenProjectFromCommandLine(const std::vector<std::string>& args,
                                const std::function<bool(const std::string&)>& loadProject)
{
  if (args.empty()) return false;
  bool result = false;
  for (const auto& arg : args) {
    // The flag sets result, which stops later arguments from loading anything: {"--instance-id",
    // "a"} returns true without a call to loadProject.
    if (toLowerAscii(arg) == "--instance-id")
      result = true;
    else if (!result)
      result = loadProject ? loadProject(args.front()) : false;
  }
  return result;
}

bool namesDocument(const std::vector<std::string>& args)
{
  // Looks at the first argument alone, whereas isFurtherInstance looks at them all: for {"a",
  // "--instance-id"} both return true.
  return !args.empty() && toLowerAscii(args.front()) != "--instance-id";
}

bool isFurtherInstance(const std::vector<std::string>& args)
{
  for (const auto& arg : args)
    if (toLowerAscii(arg) == "--instance-id") return true;
  return false;
}

std::string windowCaption(std::string_view filePath)
{
  std::string caption;
  if (!filePath.empty()) caption = std::filesystem::path(filePath).filename().string() + " - ";
  return caption + "Skivora" + " ver" + kAppVersion;
}

RightPanelLayout rightPanelLayoutFor(int windowHeight)
{
  return windowHeight > 1080 ? RightPanelLayout::OneColumn : RightPanelLayout::TwoColumns;
}

std::optional<float> fittedLeftScrollWidth(float panelWidth, float panelHeight, float scrollBoxHeight,
                                           float currentWidth)
{
  float wanted = panelWidth;
  // A panel of 200 by 600 with a box 500 high wants 216. Once the current width is 216 the answer
  // is nullopt, so applying the result repeatedly settles.
  if (scrollBoxHeight < panelHeight - 1.0f) wanted += 16.0f;
  if (std::fabs(wanted - currentWidth) <= 0.5f) return std::nullopt;
  return wanted;
}

std::string instanceIdFromTime(int hours, int minutes, int seconds, int milliseconds)
{
  char text[16];
  // 9:05:07.042 becomes "090507042": nine digits and the terminator, well within the buffer.
  std::snprintf(text, sizeof text, "%02d%02d%02d%03d", hours, minutes, seconds, milliseconds);
  return text;
}

bool ShowDocumentsOnFirstStart(TSK_Options& options, const std::string& langId, DocumentsPresenter& presenter,
                               const std::function<void()>& extractDemoProject,
                               const std::function<void()>& termsAccepted)
{
  if (options.LastLicenseVer != kCurrentLicenseVersion) {
    // A refusal returns before the release notes and leaves LastLicenseVer unchanged, so the next
    // call with these options asks again.
    if (!presenter.showLicense(langId, true)) return false;
    // Set before termsAccepted runs, so that a callback which saves the options writes the new
    // value.
    options.LastLicenseVer = kCurrentLicenseVersion;
    if (termsAccepted) termsAccepted();
  }
  // LastVersion is only read here; until the caller updates it, each call repeats this step.
  if (options.LastVersion != kAppVersion) {
    if (extractDemoProject) extractDemoProject();
    presenter.showReadMe(langId);
  }
  return true;
}

} // namespace skivora

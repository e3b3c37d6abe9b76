#include "shell/Lifecycle.h"

#include "document/AutoSave.h"
#include "document/BuiltInPrickingIrons.h"
#include "document/DocumentState.h"
#include "document/FileReplace.h"
#include "document/PaintState.h"
#include "document/PrickingIronFile.h"
#include "document/SettingsState.h"
#include "document/StitchState.h"
#include "geometry/ShapeList.h"
#include "shell/BuiltInContent.h"
#include "translations/ProgramMessages.h"
#include "translations/TMultiLang.h"
#include "translations/ToldMessage.h"

namespace skivora {

namespace {

constexpr const char* kIronsUnreadText = "Some pricking iron groups could not be read and are left out of the list.";
constexpr const char* kIronFileDamagedText = "The pricking iron file was damaged and is written anew.";
constexpr const char* kKeptAsText = "The damaged file is kept as: ";
constexpr const char* kRetryText = "Try to write it again? If you answer No, the program closes without writing it "
                                   "and this change is lost.";

// A line naming each backup a damaged file was kept under.
std::string keptAsLines(const EditorState& state, const std::vector<std::filesystem::path>& kept)
{
  std::string lines;
  for (const std::filesystem::path& backup : kept)
    lines += "\n" + state.settings.translateOr("repositoryDamagedKeptAs", kKeptAsText) + backup.string();
  return lines;
}

// Groups left out of the list would otherwise be gone from the file at the next write, kept only
// in a backup the user never hears of: told once, in the chosen language, with the backup that
// holds them once there is one.
void reportUnreadPrickingIrons(EditorState& state, LifecycleHost& host)
{
  SharedSideFileBaseline& baseline = state.stitch.FPrickingIronFileBaseline;
  const std::vector<std::filesystem::path> kept = baseline.takeKeptAside();
  if (kept.empty() && (!baseline.damage() || isBlankSideFile(*baseline.damage()))) return;
  std::string text = state.settings.translateOr("prickingIronsLeftOut", kIronsUnreadText) + "\n" +
                     (state.settings.FAppDataPath / kPrickingIronFileName).string() + keptAsLines(state, kept);
  host.reportProblem(text);
}

std::string toldInLanguage(const EditorState& state, const std::exception& e)
{
  return toldText(e, [&state](const std::string& key) { return state.settings.translate(key); });
}

// A write at shut-down that fails is never dropped unseen: the user tries again or closes
// without it. retry says what closing without it loses, when more than "this change". False when
// it was left unwritten.
bool writeAtShutdown(const EditorState& state, LifecycleHost& host, const std::function<void()>& write,
                     const std::function<std::string()>& retry = {})
{
  for (;;) {
    try {
      write();
      return true;
    } catch (const std::exception& e) {
      const auto* own = dynamic_cast<const ShutdownWriteError*>(&e);
      const std::string question = toldInLanguage(state, e) + "\n\n" +
                                   (own     ? own->retryQuestion()
                                    : retry ? retry()
                                            : state.settings.translateOr("shutdownWriteRetry", kRetryText));
      if (!host.askRetryShutdownWrite(question)) return false;
    }
  }
}

} // namespace

bool runStartup(EditorState& state, LifecycleHost& host, const StartupEnvironment& env)
{
  state.settings.FBusyMessage.clear();
  host.prepareControls();
  host.fillLanguageList();

  state.settings.CreateAppDataFolders(env.settingsFolder);
  sweepSettingsFolders(state.settings);
  const bool builtInIronsMade = LoadPrickingIronsAtStartup(state);
  host.updateCaption("");
  state.ApplyBackgroundColors(state.paint.FIsBlackBackgroundMode);
  host.selectStartTool();

  try {
    state.settings.LoadOptions([&host] { return host.systemFontFamilies(); });
  } catch (const IniFileError& e) {
    // The settings keep their defaults; the unreadable file is left alone, as writing needs to
    // read it first.
    host.reportProblem(e.what());
  }

  FinishPrickingIronsAtStartup(state, builtInIronsMade);
  host.showPrickingIrons();

  FontListBox& fonts = state.settings.FSettingsControls.cmbFontNames;
  if (fonts.items.empty()) {
    for (auto& family : host.systemFontFamilies()) fonts.items.push_back(family);
    fonts.select("Yu Gothic UI");
  }
  host.showSettings();

  const std::string langId =
      chooseLanguage(state.settings.FOptions.LangID, host.platformLanguage(), [&state](std::string_view id) {
        return state.settings.FMultiLang && state.settings.FMultiLang->isSupported(id);
      });
  state.ApplyLanguage(langId);
  host.applyLanguage(langId);
  reportUnreadPrickingIrons(state, host);

  if (state.settings.FOptions.DefaultFont.empty())
    state.settings.FOptions.DefaultFont = chooseDefaultFont(state.settings.FLangID, fonts);
  if (!fonts.select(state.settings.FOptions.DefaultFont) && !fonts.items.empty()) fonts.selected = 0;
  host.showSettings();

  host.loadCatalogShops();
  state.CreateDocument();
  host.createCodeMadeObjects();

  // A damaged or unwritable archive costs the built-in parts, not the start: told once.
  try {
    ExtractSystemRepository(state.settings);
  } catch (const std::exception& e) {
    host.reportProblem(messageText("builtInPartsNotUnpacked", "The built-in parts could not be unpacked: %s",
                                   {std::string(e.what())}));
  }
  host.loadPartsRepository();

  bool opened = false;
  try {
    opened = OpenProjectFromCommandLine(env.args, [&host](const std::string& path) { return host.loadProject(path); });
  } catch (const std::exception& e) {
    host.reportProblem(e.what()); // start-up goes on with the empty document
  }
  const bool recovered = !opened && host.recoverAutoSave();
  if (!opened && !recovered) {
    host.takeFirstUndoSnapshot();
    state.document.MarkModified(false);
  }

  // Terms accepted now are written at once, before the release notes and the demo: a crash or a
  // kill before the close must not ask for them again. A failed write is told; the close tries
  // again.
  bool termsWritten = false;
  const auto writeAcceptedTerms = [&] {
    try {
      termsWritten = state.settings.SaveAcceptedTerms();
    } catch (const std::exception& e) {
      host.reportProblem(toldInLanguage(state, e));
    }
  };
  if (!ShowDocumentsOnFirstStart(
          state.settings.FOptions, state.settings.FLangID, host, [&host] { host.extractDemoProject(); },
          writeAcceptedTerms))
    return false;

  host.finishStartup();
  // A document named on the command line is what the user asked to see, not the demo; recovered
  // work comes first too, as replacing it would ask to save it before the window even shows, and
  // its auto-save file is already gone.
  if (state.settings.FOptions.LoadDemoProjectAtStartup && !namesDocument(env.args) && !recovered)
    host.openDemoAtStartup();
  else if (state.document.PathList->PrintOffset().empty())
    state.document.PathList->clearPrintPagesInfo();
  host.queueAutoDownloadQuestion();

  if (readAutomationServerEnabled(state.settings.FAppDataPath)) host.startAutomationServer();

  // From here on, what differs from now is this copy's own change of its side files.
  host.storeSettings();
  state.settings.RememberSettingsAsStarted();
  state.stitch.FPrickingIronFileBaseline.rememberOwn(prickingIronFileEntries(state.stitch.FPrickingIronGroups));
  // Once the terms are written, the settings follow whole when the start has settled, so that a
  // later crash does not show the release notes again either. When the terms' own write failed,
  // that was told, and the close tries again.
  if (termsWritten) {
    try {
      state.settings.SaveOptions();
    } catch (const std::exception& e) {
      host.reportProblem(toldInLanguage(state, e));
    }
  }
  return true;
}

void runShutdown(EditorState& state, LifecycleHost& host)
{
  host.stopAutomationServer();
  host.releaseViewResources();
  host.hideWindow();
  host.storeSettings();
  bool termsAccepted = true;
  writeAtShutdown(state, host, [&] { termsAccepted = state.settings.SaveOptions(); });
  // Like the settings, the repository and the irons are not written for a user who refused the
  // terms.
  if (!termsAccepted) return;
  writeAtShutdown(state, host, [&] { host.saveShopCatalogs(); });
  // Each of the repository's files on its own: closing without one loses that one alone.
  for (const ShutdownWrite& file : host.partsRepositoryWrites())
    if (!writeAtShutdown(state, host, file.write, file.retryQuestion) && file.leaveOut) file.leaveOut();
  writeAtShutdown(state, host, [&] { SavePrickingIronsAtShutdown(state); });
}

void sweepSettingsFolders(const SettingsState& settings)
{
  // Before the side files' sweep, which removes the lock files that prove these writers gone.
  if (!settings.FAppDataPath.empty()) sweepAutoSaveLeftovers(settings.FAppDataPath);
  for (const std::filesystem::path& folder : {settings.FAppDataPath, settings.FRepositoryPath, settings.FCatalogPath})
    if (!folder.empty()) sweepSideFileLeftovers(folder);
}

bool LoadPrickingIronsAtStartup(EditorState& state)
{
  StitchState& stitch = state.stitch;
  if (!state.settings.FAppDataPath.empty()) {
    const SharedSideFileRead read =
        readSharedSideFile(state.settings.FAppDataPath / kPrickingIronFileName, kMaxSettingsFileBytes,
                           prickingIronFileFormat(), stitch.FPrickingIronFileBaseline);
    // A group left out is in no list of this copy: the file as found goes aside now, so that the
    // notice can name the backup (else before the first write).
    if (read.bytes && !ReadPrickingIronGroups(*read.bytes, stitch.FPrickingIronGroups).complete) {
      stitch.FPrickingIronFileBaseline.rememberDamage(*read.bytes);
      try {
        const std::filesystem::path backup =
            keepDamagedSideFile(state.settings.FAppDataPath / kPrickingIronFileName, *read.bytes);
        stitch.FPrickingIronFileBaseline.forgetDamage();
        if (!backup.empty()) stitch.FPrickingIronFileBaseline.rememberKeptAside(backup);
      } catch (const FileIoError&) {
        // The first write tries again, before it replaces the file.
      }
    }
  }
  if (!stitch.FPrickingIronGroups.empty()) return false;
  // The language is not chosen yet: the names take English blade words, which the language
  // switch then turns into the chosen language's.
  CreateDefaultPrickingIrons(stitch.FPrickingIronGroups, false, state.settings.FLangID);
  return true;
}

void FinishPrickingIronsAtStartup(EditorState& state, bool builtInSetMade)
{
  StitchState& stitch = state.stitch;
  TSK_Options& options = state.settings.FOptions;
  if (!builtInSetMade && !options.NewPrickingIronsAdded)
    CreateDefaultPrickingIrons(stitch.FPrickingIronGroups, true, state.settings.FLangID);
  options.NewPrickingIronsAdded = true;
  if (const TPrickingIronGroup* group = DefaultPrickingIronGroup(stitch.FPrickingIronGroups))
    stitch.SelectPrickingIron(*group, 1);
}

void SavePrickingIronsAtShutdown(EditorState& state)
{
  WritePrickingIronFile(state);
}

void WritePrickingIronFile(EditorState& state)
{
  StitchState& stitch = state.stitch;
  if (state.settings.FAppDataPath.empty()) return; // no settings folder was made
  writeSharedSideFile(state.settings.FAppDataPath / kPrickingIronFileName, kMaxSettingsFileBytes,
                      prickingIronFileFormat(), stitch.FPrickingIronFileBaseline,
                      prickingIronFileEntries(stitch.FPrickingIronGroups));
}

std::string WritePrickingIronFileAfterEdit(EditorState& state)
{
  std::string told;
  try {
    WritePrickingIronFile(state);
  } catch (const std::exception& e) {
    // The irons stay edited in this window: the user hears when they are written after all.
    told = toldInLanguage(state, e) + "\n" +
           state.settings.translateOr("catalogWriteAgain",
                                      "The change is written again at the next change; if it still cannot be written "
                                      "when the program closes, you will be asked.");
  }
  const std::vector<std::filesystem::path> kept = state.stitch.FPrickingIronFileBaseline.takeKeptAside();
  if (!kept.empty()) {
    const std::string notice =
        state.settings.translateOr("prickingIronFileDamaged", kIronFileDamagedText) + keptAsLines(state, kept);
    told = told.empty() ? notice : notice + "\n\n" + told;
  }
  return told;
}

bool AskSaveProject(bool documentChanged, const std::function<SaveChangesAnswer()>& ask,
                    const std::function<bool()>& saveProject, const std::function<void()>& deleteAutoSaveFile)
{
  if (!documentChanged) return true;
  bool result = false;
  switch (ask()) {
  case SaveChangesAnswer::Cancel:
    result = false;
    break;
  case SaveChangesAnswer::Yes:
    result = saveProject ? saveProject() : false;
    break;
  case SaveChangesAnswer::No:
    result = true;
    break;
  }
  if (result && deleteAutoSaveFile) deleteAutoSaveFile();
  return result;
}

} // namespace skivora

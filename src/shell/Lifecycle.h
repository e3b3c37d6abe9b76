#pragma once
// The order in which the editor comes to life and ends. The sequence runs over an EditorState and
// calls the window (the host) at the places where the window has work of its own, so the whole
// order can be run and checked without a window.
#include "document/EditorState.h"
#include "shell/ShutdownWrite.h"
#include "shell/StartupRules.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace skivora {

// The window's share of start-up and shut-down. Hooks that have nothing to do yet keep their
// empty defaults; a subsystem that adds a step overrides its hook in the window.
class LifecycleHost : public DocumentsPresenter {
public:
  // Controls that start hidden, unchecked or selected, and gesture routing.
  virtual void prepareControls() {}
  // Rebuilds the Language menu from the translation table.
  virtual void fillLanguageList() {}
  virtual void updateCaption(const std::string& filePath) { (void)filePath; }
  // Presses the select tool and shows the Home tab.
  virtual void selectStartTool() {}
  virtual std::vector<std::string> systemFontFamilies() { return {}; }
  // The pricking-iron tree shows the groups, with the chosen iron selected and its pitch shown.
  virtual void showPrickingIrons() {}
  // The controls show the values the settings brought (font box, notch depth, panels, ...).
  virtual void showSettings() {}
  virtual std::string platformLanguage() { return "en"; }
  // Retranslates the window after the state took the language.
  virtual void applyLanguage(const std::string& langId) { (void)langId; }
  // Menu items, check boxes and buttons made in code.
  virtual void createCodeMadeObjects() {}
  // The document named on the command line; false when it was not opened.
  virtual bool loadProject(const std::string& path)
  {
    (void)path;
    return false;
  }
  // Work saved automatically by an earlier run; false when there was none.
  virtual bool recoverAutoSave() { return false; }
  // The first undo step of the empty document.
  virtual void takeFirstUndoSnapshot() {}
  // Unpacks the demo documents after a version change.
  virtual void extractDemoProject() {}
  // Reads the parts repository's index and tree (after the built-in parts are unpacked).
  virtual void loadPartsRepository() {}
  // The repository's files to write at shut-down, in order, each asked about on its own.
  virtual std::vector<ShutdownWrite> partsRepositoryWrites() { return {}; }
  // Reads the leather catalogue (before the document is made), and writes the shops changed in
  // this run at shut-down, after the settings.
  virtual void loadCatalogShops() {}
  virtual void saveShopCatalogs() {}
  // Layer list and hint panels once the document is in place.
  virtual void finishStartup() {}
  // The demo document, when the settings ask for it, the command line named no document and no
  // auto-saved work was reopened.
  virtual void openDemoAtStartup() {}
  // Queues the once-only question about downloading leather pictures, which then switches the
  // update check on; it runs when the message loop first gets to it.
  virtual void queueAutoDownloadQuestion() {}
  virtual void startAutomationServer() {}

  virtual void stopAutomationServer() {}
  // Number boxes, grid cache and other view resources released before the window hides.
  virtual void releaseViewResources() {}
  virtual void hideWindow() {}
  // The window stores its controls' values into the state before the settings are written.
  virtual void storeSettings() {}

  // A problem the user should hear of that does not stop the program.
  virtual void reportProblem(const std::string& message) { (void)message; }
  // A side file could not be written at shut-down; the message says which, why, and asks whether
  // to try again. True tries again; false closes without writing it, losing what the message
  // says. Only an explicit No gives up: the default answer, and Escape, keep the change. Without a
  // window to ask in, the message is reported and the program closes.
  virtual bool askRetryShutdownWrite(const std::string& message)
  {
    reportProblem(message);
    return false;
  }
};

struct StartupEnvironment {
  std::filesystem::path settingsFolder;
  std::vector<std::string> args; // the command line without the program name
};

// Builds the editor's state in the program's start-up order. False when the terms of use were
// refused: the window closes then, and the settings file is not written.
bool runStartup(EditorState& state, LifecycleHost& host, const StartupEnvironment& env);

// Shut-down up to freeing the model: the automation server stops, the window hides, and the
// settings, the leather catalogue, the parts repository and then the pricking irons are written
// (neither when the terms of use were refused). A write that fails asks the user to try again or
// to close without it (askRetryShutdownWrite), once for each file that fails; nothing is thrown.
void runShutdown(EditorState& state, LifecycleHost& host);

// Clears what crashed copies left in the settings folder and its subfolders: the temporary copies of
// dead auto-save runs (sweepAutoSaveLeftovers), then those of side files and part files and the
// lock files of files that are gone (sweepSideFileLeftovers).
void sweepSettingsFolders(const SettingsState& settings);

// Start-up's pricking irons before the settings are read: the iron file, else the full built-in
// set. A file that did not read completely is kept aside at once, in the first free of ".bak",
// ".bak2" … (or at the first write, when that fails now). True when the built-in set was made.
bool LoadPrickingIronsAtStartup(EditorState& state);
// After the settings are read: the irons a later version added, once per settings file, unless
// the built-in set was just made; then the default iron (diamond, pitch 4 mm, one blade) is chosen.
void FinishPrickingIronsAtStartup(EditorState& state, bool builtInSetMade);
// Writes the iron file, merged group by group with what other copies wrote meanwhile
// (SharedSideFile.h); a file that did not read completely at start is first kept as ".bak" (or the
// next free ".bak2" …). Called when the user finishes editing irons, and at shut-down. Throws
// FileIoError; the groups in memory stay, and the next write tries again.
void WritePrickingIronFile(EditorState& state);
// The write after the user edited irons: what to tell, in the chosen language, or empty. A failed
// write is told and kept in memory; a file found damaged is told with the backup that holds it.
std::string WritePrickingIronFileAfterEdit(EditorState& state);
void SavePrickingIronsAtShutdown(EditorState& state);

// The three answers of the question whether to save changes.
enum class SaveChangesAnswer { Yes, No, Cancel };

// True when the caller may go on and drop the document: it is unchanged, it was saved (Yes), or
// the user chose No. After a question that lets the caller go on, the run's auto-save file goes.
bool AskSaveProject(bool documentChanged, const std::function<SaveChangesAnswer()>& ask,
                    const std::function<bool()>& saveProject, const std::function<void()>& deleteAutoSaveFile);

} // namespace skivora

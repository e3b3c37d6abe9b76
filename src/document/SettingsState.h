#pragma once
// The editor's settings and services: the settings object with the controls whose values it
// stores, the translation table and language, the settings folders and the parts repository.
#include "document/Options.h"
#include "translations/PhraseFormat.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TSK_Path;

namespace skivora {

class TMultiLang;

struct SettingsState {
  TSK_Options FOptions;
  SettingsControls FSettingsControls;                // the window's controls whose values are stored in the settings
  TMultiLang* FMultiLang = nullptr;                  // not owned: the program's one table, or a test's
  PaletteSettingsAccess* FPaletteSettings = nullptr; // set by the palette's owner; null: not stored
  std::string FLangID = "en";
  // What this copy read of the settings file and its own settings after start-up, so that
  // another copy's changes survive this copy's shut-down.
  SettingsFileBaseline FSettingsFileBaseline;
  std::filesystem::path FAppDataPath;
  std::filesystem::path FRepositoryPath;
  std::filesystem::path FCatalogPath;
  std::vector<std::string> FSystemRepositoryFiles;
  std::vector<std::unique_ptr<TSK_Path>> FPartRepository;
  bool FDoneOnce = false;
  std::string FBusyMessage;

  // Sets the settings folder (and its repository and catalogs subfolders) below folder, creating
  // each one that is missing. Throws std::filesystem::filesystem_error when one cannot be made.
  void CreateAppDataFolders(const std::filesystem::path& settingsFolder);
  // A text of the interface in the current language; empty when the table has none.
  std::string translate(const std::string& key) const;
  // A text of the interface in the current language; the English given when the table has none.
  std::string translateOr(const std::string& key, std::string_view english) const;
  // The text of a message in the current language; never empty for a built-in key, even where an
  // imported table lacks it (see TMultiLang::getMessage).
  std::string message(const std::string& key) const;
  // A message with its numbers filled; in English when the translation's placeholders do not
  // suit the numbers.
  std::string translateFormatted(const std::string& key, const std::vector<PhraseArg>& args) const;
  // The translation table as the document's layer names ask for it: (language id, key) → text.
  std::function<std::string(std::string_view, std::string_view)> documentLookup() const;
  // Reads sk_options.ini from the settings folder into FOptions and FSettingsControls.
  // systemFontFamilies fills the font box when the file asks for a fresh list.
  void LoadOptions(const std::function<std::vector<std::string>()>& systemFontFamilies);
  // Writes sk_options.ini when the current terms were accepted; false when nothing was written.
  // A key another copy changed in the file while this copy left it as it was keeps that change.
  bool SaveOptions();
  // Writes the acceptance of the current terms alone, at once (skivora::SaveAcceptedTerms).
  bool SaveAcceptedTerms();
  // Remembers the settings as this copy would write them now: called once start-up has settled
  // them, so that only what changes afterwards counts as this copy's change.
  void RememberSettingsAsStarted();
};

} // namespace skivora

/*
 * Holds the editor's settings, interface texts and settings folders together. The folders are set
 * first, since loading and saving both work in FAppDataPath. Interface texts come from FMultiLang
 * in the language FLangID, and without a table they are empty or the English the caller gave.
 * Loading, remembering the started state and saving share FSettingsFileBaseline, which tells this
 * copy's changes from another copy's.
 */
#include "document/SettingsState.h"

#include "geometry/ShapeList.h"
#include "translations/PhraseFormat.h"
#include "translations/TMultiLang.h"
#include "translations/ToldMessage.h"

namespace skivora {

namespace {

// Caught as a filesystem_error it gives the folder and the error code; through ToldFailure it
// gives a message key, with the folder for the %s of its English text.
class SettingsFolderError : public std::filesystem::filesystem_error, public ToldFailure {
public:
  SettingsFolderError(const std::filesystem::path& folder, std::error_code ec)
      : std::filesystem::filesystem_error("Cannot create the settings folder", folder, ec),
        m_told{"settingsFolderNotMade", "Cannot create the settings folder %s.", {folder.string()}, ec.message()}
  {
  }
  const ToldMessage& told() const override { return m_told; }

private:
  ToldMessage m_told;
};

} // namespace

void SettingsState::CreateAppDataFolders(const std::filesystem::path& settingsFolder)
{
  FAppDataPath = settingsFolder;
  FRepositoryPath = settingsFolder / "repository";
  FCatalogPath = settingsFolder / "catalogs";
  for (const auto& folder : {FAppDataPath, FRepositoryPath, FCatalogPath}) {
    std::error_code ec;
    if (std::filesystem::is_directory(folder, ec)) continue;
    // A fresh account may not have its configuration folder yet, so parents are made too. Another
    // copy started at the same moment may make it first: a folder there by now is what was asked.
    std::filesystem::create_directories(folder, ec);
    std::error_code made;
    // Whether the folder is there decides, not what create_directories reported. The error carries
    // the code of the creation, or of this check when the creation gave none.
    if (!std::filesystem::is_directory(folder, made)) throw SettingsFolderError(folder, ec ? ec : made);
  }
}

std::string SettingsState::translate(const std::string& key) const
{
  return FMultiLang ? FMultiLang->getTranslation(FLangID, key) : std::string();
}

std::string SettingsState::translateOr(const std::string& key, std::string_view english) const
{
  std::string text = translate(key);
  return text.empty() ? std::string(english) : text;
}

std::string SettingsState::message(const std::string& key) const
{
  return FMultiLang ? FMultiLang->getMessage(FLangID, key) : std::string();
}

std::string SettingsState::translateFormatted(const std::string& key, const std::vector<PhraseArg>& args) const
{
  if (!FMultiLang) return {};
  return formatPhrase(FMultiLang->getMessage(FLangID, key), FMultiLang->getMessage("en", key), args);
}

std::function<std::string(std::string_view, std::string_view)> SettingsState::documentLookup() const
{
  // The function captures the table's pointer and not this object, so it may outlive this object
  // but not the table. The language is its caller's argument, not FLangID.
  TMultiLang* table = FMultiLang;
  if (!table) return englishDocumentText;
  return [table](std::string_view langId, std::string_view key) { return table->getTranslation(langId, key); };
}

void SettingsState::LoadOptions(const std::function<std::vector<std::string>()>& systemFontFamilies)
{
  SettingsReadTargets targets;
  targets.controls = &FSettingsControls;
  targets.palette = FPaletteSettings;
  targets.systemFontFamilies = systemFontFamilies;
  // The namespace is needed: a plain LoadOptions here would find only this member.
  skivora::LoadOptions(FAppDataPath, FOptions, targets, &FSettingsFileBaseline);
}

bool SettingsState::SaveOptions()
{
  return skivora::SaveOptions(FAppDataPath, FOptions, {&FSettingsControls, FPaletteSettings, FLangID},
                              &FSettingsFileBaseline);
}

bool SettingsState::SaveAcceptedTerms()
{
  return skivora::SaveAcceptedTerms(FAppDataPath, FOptions, &FSettingsFileBaseline);
}

void SettingsState::RememberSettingsAsStarted()
{
  // Takes the same controls, palette and language as SaveOptions; with others, settings nobody
  // touched would count as changed by this copy.
  FSettingsFileBaseline.own = settingsAsWritten(FOptions, {&FSettingsControls, FPaletteSettings, FLangID});
}

} // namespace skivora

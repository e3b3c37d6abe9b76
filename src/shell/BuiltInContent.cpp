/*
 * Unpacks two built-in archives into the application data folder; the parts also replace the list
 * of system files in the settings, which the demo leaves alone.
 */
#include "shell/BuiltInContent.h"

#include "document/BuiltInArchives.h"
#include "document/SettingsState.h"

namespace skivora {

void ExtractSystemRepository(SettingsState& settings)
{
  // Cleared first, so a failed extraction leaves an empty list, not old paths.
  settings.FSystemRepositoryFiles.clear();
  for (const auto& path : ExtractBase64Zip(BuiltInPartsArchive(), settings.FAppDataPath))
    settings.FSystemRepositoryFiles.push_back(path.string());
}

void ExtractDemoProject(const SettingsState& settings)
{
  ExtractBase64Zip(DemoProjectArchive(), settings.FAppDataPath);
}

} // namespace skivora

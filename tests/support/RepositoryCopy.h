#pragma once
// One copy of the program's parts repository over a settings folder, loaded as start-up loads it,
// for tests of several copies sharing one folder.
#include "document/SettingsState.h"
#include "document/StitchState.h"
#include "shell/PartsRepository.h"

#include <filesystem>

namespace skivora::test {

struct RepositoryCopy {
  SettingsState settings;
  StitchState stitch;
  PartsRepository repo{settings, stitch};
  explicit RepositoryCopy(const std::filesystem::path& folder)
  {
    settings.CreateAppDataFolders(folder);
    repo.LoadRepositoryIndex({});
    repo.LoadRepositoryTree();
    repo.RememberFilesAsLoaded();
  }
  // What shut-down writes of the repository.
  void close()
  {
    repo.SaveRepositoryIndex();
    repo.SaveRepositoryTree();
  }
};

} // namespace skivora::test

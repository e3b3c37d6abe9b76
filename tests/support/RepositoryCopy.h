#pragma once
// One copy of the program's parts repository over a settings folder, loaded as start-up loads it,
// for tests of several copies sharing one folder.
#include "document/SettingsState.h"
#include "document/StitchState.h"
#include "shell/PartsRepository.h"

#include <filesystem>
#include <memory>
#include <string>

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
  // A new folder at the top, as the repository window makes one, with the part (when given)
  // moved into it from the top.
  TRepositoryTreeItem& addFolder(const std::string& name, TSK_Path* part = nullptr)
  {
    auto made = std::make_unique<TRepositoryTreeItem>(&repo.parts());
    made->FName = name;
    if (part) {
      repo.root().removeShape(part);
      made->FShapes.push_back(part);
    }
    repo.root().FTreeItems.push_back(std::move(made));
    return *repo.root().FTreeItems.back();
  }
  // What shut-down writes of the repository.
  void close()
  {
    repo.SaveRepositoryIndex();
    repo.SaveRepositoryTree();
  }
};

} // namespace skivora::test

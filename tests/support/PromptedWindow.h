#pragma once
// The main window over a given settings folder with a test's own prompts, started as the program
// starts it, and a settings folder whose terms of use are accepted and which opens no demo.
#include "shell/ui/TfrmSkiv.h"
#include "support/TestEnvironment.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace skivora::test {

inline std::filesystem::path settingsFolderTermsAccepted(const std::string& name)
{
  const std::filesystem::path folder = makeScratchFolder(name);
  writeFileBytes(folder / "sk_options.ini", "[Version]\nAppVersion=3.7.5\nLastLicVer=20240908\n"
                                            "[Demo]\nLoadAtStartup=0\n");
  return folder;
}

template <class Prompts> struct PromptedWindow {
  Prompts* prompts = nullptr; // owned by the window
  std::unique_ptr<ui::TfrmSkiv> window;
  explicit PromptedWindow(const std::filesystem::path& folder)
  {
    auto p = std::make_unique<Prompts>();
    prompts = p.get();
    window = std::make_unique<ui::TfrmSkiv>(StartupEnvironment{folder, {}}, std::move(p));
    EXPECT_TRUE(window->FormCreate());
  }
};

} // namespace skivora::test

#pragma once
// The prompts of the document commands for the benchmarks: every question answered yes, no file
// chosen, no error shown, so a command runs through without a window.
#include "shell/DocumentHost.h"

#include <optional>
#include <string>

namespace skivora::bench {

class QuietDocumentPrompts final : public DocumentPrompts {
public:
  SaveChangesAnswer askSaveChanges(const std::string&) override { return SaveChangesAnswer::No; }
  bool askYesNo(const std::string&) override { return true; }
  void showError(const std::string&) override {}
  std::optional<std::string> chooseFileToOpen() override { return std::nullopt; }
  std::optional<std::string> chooseFileToSave(const std::string&, const std::string&) override { return std::nullopt; }
};

} // namespace skivora::bench

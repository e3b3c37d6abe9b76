#pragma once
// Window prompts for window tests: the terms are agreed to, changes are not saved, and nothing
// blocks on a dialog.
#include "shell/ui/WindowPrompts.h"

namespace skivora::test {

class AgreeingPrompts : public skivora::ui::WindowPrompts {
public:
  bool showLicense(QWidget*, const std::string&, bool) override { return true; }
  void showReadMe(QWidget*, const std::string&) override {}
  skivora::SaveChangesAnswer askSaveChanges(QWidget*, const QString&) override
  {
    return skivora::SaveChangesAnswer::No;
  }
  void showProblem(QWidget*, const QString&) override {}
};

} // namespace skivora::test

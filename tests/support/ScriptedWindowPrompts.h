#pragma once
// Window prompts for tests of the main window: the terms are agreed to, questions about saving
// are answered No, problems and notices are recorded, the open dialog hands out the files queued for it and
// the save dialog is cancelled (and counted).
#include "shell/ui/WindowPrompts.h"

#include <QString>
#include <deque>
#include <string>
#include <vector>

namespace skivora::test {

struct PromptAnswers {
  std::deque<QString> openFiles;
  std::vector<std::string> problems;
  std::vector<std::string> notices; // information messages
  int saveDialogs = 0;
};

class ScriptedWindowPrompts : public ui::WindowPrompts {
public:
  explicit ScriptedWindowPrompts(PromptAnswers& a) : m_a(a) {}
  bool showLicense(QWidget*, const std::string&, bool) override { return true; }
  void showReadMe(QWidget*, const std::string&) override {}
  SaveChangesAnswer askSaveChanges(QWidget*, const QString&) override { return SaveChangesAnswer::No; }
  void showProblem(QWidget*, const QString& text) override { m_a.problems.push_back(text.toStdString()); }
  bool askYesNo(QWidget*, const QString&) override { return false; }
  void showInformation(QWidget*, const QString& text) override { m_a.notices.push_back(text.toStdString()); }
  QString chooseFileToOpen(QWidget*) override
  {
    if (m_a.openFiles.empty()) return {};
    QString s = m_a.openFiles.front();
    m_a.openFiles.pop_front();
    return s;
  }
  QString chooseFileToSave(QWidget*, const QString&, const QString&) override
  {
    ++m_a.saveDialogs;
    return {}; // cancelled
  }

private:
  PromptAnswers& m_a;
};

} // namespace skivora::test

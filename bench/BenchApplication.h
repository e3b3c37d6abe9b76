#pragma once
// What the Qt benchmarks share: one offscreen application for the whole run, a scratch home so a
// benchmark never reads or writes the user's settings, and prompts that answer without a window.
#include "platform/ProcessMemory.h"
#include "shell/ui/WindowPrompts.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace skivora::bench {

// HOME, the settings folder and the documents folder in a temporary folder of this run.
inline const std::filesystem::path& benchHome()
{
  static const std::filesystem::path home = [] {
    const auto folder = std::filesystem::temp_directory_path() / ("skivora-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder / "config");
    std::filesystem::create_directories(folder / "documents");
    setenv("HOME", folder.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    setenv("XDG_DOCUMENTS_DIR", (folder / "documents").c_str(), 1);
    return folder;
  }();
  return home;
}

inline QApplication& application()
{
  static int argc = 1;
  static char name[] = "skivora-bench";
  static char* argv[] = {name, nullptr};
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  benchHome();
  // The offscreen platform's notices about window features it lacks are no finding.
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
    if (!text.startsWith("This plugin does not support")) fprintf(stderr, "%s\n", qPrintable(text));
  });
  keepFreedMemoryForReuse(); // as the program's main does
  // Never destroyed, like the windows: torn down among the other statics at exit, the application
  // took its input devices down after the platform they belong to and crashed.
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// Agrees to the licence, keeps no changes and remembers the last problem instead of showing it.
class QuietPrompts : public ui::WindowPrompts {
public:
  bool showLicense(QWidget*, const std::string&, bool) override { return true; }
  void showReadMe(QWidget*, const std::string&) override {}
  SaveChangesAnswer askSaveChanges(QWidget*, const QString&) override { return SaveChangesAnswer::No; }
  void showProblem(QWidget*, const QString& text) override { lastProblem = text; }
  QString lastProblem;
};

} // namespace skivora::bench

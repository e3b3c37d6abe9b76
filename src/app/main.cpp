#include "document/AppFolders.h"
#include "platform/ProcessMemory.h"
#include "shell/StartupRules.h"
#include "shell/ui/ProgramApplication.h"
#include "shell/ui/TfrmSkiv.h"
#include "translations/TMultiLang.h"
#include "translations/ToldMessage.h"

#include <QApplication>
#include <QLocale>
#include <QMessageBox>
#include <QTimer>
#include <clocale>
#include <exception>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
  skivora::keepFreedMemoryForReuse();
  skivora::ui::ProgramApplication app(argc, argv);
  QApplication::setApplicationName("Skivora");
  // Qt takes the user's locale for the C library; the program's own number texts always use '.'.
  std::setlocale(LC_NUMERIC, "C");

  std::vector<std::string> args;
  const QStringList arguments = QApplication::arguments();
  for (qsizetype i = 1; i < arguments.size(); ++i) args.push_back(arguments[i].toStdString());

  skivora::ui::TfrmSkiv window({skivora::settingsFolderPath(), args});
  try {
    if (!window.FormCreate()) return 0; // the terms of use were refused
  } catch (const std::exception& e) {
    // No settings were read, so the message takes the system's language.
    const std::string language = skivora::platformLanguageId(QLocale::system().name().toStdString());
    const std::string text = skivora::toldText(
        e, [&language](const std::string& key) { return skivora::programTranslations().getMessage(language, key); });
    QMessageBox::critical(nullptr, "Skivora", QString::fromStdString(text));
    return 1;
  }
  window.show();
  // For checks of the run command (offscreen, without a user): the window closes the normal way
  // as soon as the event loop runs with it shown.
  if (qEnvironmentVariableIsSet("SKIVORA_EXIT_WHEN_SHOWN"))
    QTimer::singleShot(0, &window, [&window] {
      if (window.isVisible()) window.close();
    });
  return app.exec();
}

#include "shell/ui/ProgramApplication.h"

#include <QCoreApplication>
#include <cstdio>
#include <exception>

namespace skivora::ui {

namespace {

void logEscaped(const std::string& what)
{
  const std::string line = "Skivora: a command failed: " + what + "\n";
  std::fputs(line.c_str(), stderr);
}

} // namespace

ProgramApplication::ProgramApplication(int& argc, char** argv) : QApplication(argc, argv) {}

ProgramApplication::~ProgramApplication() = default;

ProgramApplication* ProgramApplication::instance()
{
  return dynamic_cast<ProgramApplication*>(QCoreApplication::instance());
}

bool ProgramApplication::notify(QObject* receiver, QEvent* event)
{
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& e) {
    escaped(e.what());
  } catch (...) {
    escaped(std::string());
  }
  return false;
}

void ProgramApplication::escaped(const std::string& what)
{
  // The handler's message runs an event loop of its own; a second failure while it shows would
  // stack message upon message.
  if (!m_handler || m_telling) {
    logEscaped(what);
    return;
  }
  m_telling = true;
  try {
    m_handler(what);
  } catch (...) {
    logEscaped(what);
  }
  m_telling = false;
}

} // namespace skivora::ui

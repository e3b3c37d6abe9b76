#pragma once
// The program's application object. Qt carries no exception through its event loop: one thrown
// by an event handler or a slot would end the program, and the user's unsaved drawing with it.
// Here every event is delivered inside a catch; what escapes goes to the handler the main window
// installs (it saves the drawing aside and tells the user), and the program goes on.
#include <QApplication>
#include <functional>
#include <string>

namespace skivora::ui {

class ProgramApplication : public QApplication {
public:
  // Takes what escaped an event: the exception's text, or an empty text for one that is no
  // std::exception.
  using EscapedHandler = std::function<void(const std::string& what)>;

  ProgramApplication(int& argc, char** argv);
  ~ProgramApplication() override;

  // The running program's object; null when the application object is a plain QApplication.
  static ProgramApplication* instance();

  // Replaces the handler; an empty one writes what escaped to the error output.
  void setEscapedHandler(EscapedHandler handler) { m_handler = std::move(handler); }

  bool notify(QObject* receiver, QEvent* event) override;

private:
  void escaped(const std::string& what);

  EscapedHandler m_handler;
  bool m_telling = false; // the handler is showing a message: what escapes meanwhile is only logged
};

} // namespace skivora::ui

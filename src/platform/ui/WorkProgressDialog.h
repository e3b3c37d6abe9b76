#pragma once
// The progress of a long step on the window's thread, with a Cancel. The dialog shows once the
// step has lasted half a second, whatever its progress says (a step may spend its time on a few
// of many shapes), and the window's events are handled a few dozen times a second while it
// shows, so that the Cancel answers and the window repaints.
#include <QElapsedTimer>
#include <QString>
#include <cstddef>
#include <memory>

class QProgressDialog;
class QWidget;

namespace skivora::ui {

class WorkProgressDialog {
public:
  explicit WorkProgressDialog(QWidget* parent);
  ~WorkProgressDialog();
  WorkProgressDialog(const WorkProgressDialog&) = delete;
  WorkProgressDialog& operator=(const WorkProgressDialog&) = delete;

  // `done` out of `total`; false once the user cancelled. The first call starts the clock.
  bool goOn(const QString& label, const QString& cancel, size_t done, size_t total);
  // Takes the dialog away; the next goOn starts afresh.
  void end();
  // The dialog, once made (tests find it through its object name, "dlgProgress").
  QProgressDialog* dialog() const { return m_progress.get(); }

private:
  QWidget* m_parent;
  std::unique_ptr<QProgressDialog> m_progress;
  QElapsedTimer m_started;
  QElapsedTimer m_lastEvents;
};

} // namespace skivora::ui

/*
 * Reports the progress of work on the window's own thread: goOn makes the dialog when there is
 * none, updates it, shows it after a delay, handles events and tells whether to continue. The work
 * has to call goOn often, because the dialog appears and a Cancel is noticed only inside these
 * calls. A cancel lasts until end() destroys the dialog.
 */
#include "platform/ui/WorkProgressDialog.h"

#include <QCoreApplication>
#include <QProgressDialog>
#include <climits>

namespace skivora::ui {
namespace {

constexpr int kSteps = 1000;
constexpr qint64 kShowAfterMs = 500;
constexpr qint64 kEventsEveryMs = 30;

} // namespace

WorkProgressDialog::WorkProgressDialog(QWidget* parent) : m_parent(parent) {}

WorkProgressDialog::~WorkProgressDialog() = default;

bool WorkProgressDialog::goOn(const QString& label, const QString& cancel, size_t done, size_t total)
{
  if (!m_progress) {
    m_progress = std::make_unique<QProgressDialog>(label, cancel, 0, kSteps, m_parent);
    m_progress->setObjectName("dlgProgress");
    m_progress->setWindowModality(Qt::WindowModal);
    // Shown by the clock below, not by the dialog's own guess from the progress.
    m_progress->setMinimumDuration(INT_MAX);
    // Otherwise the dialog would reset and hide itself on reaching kSteps, while the work may
    // still go on.
    m_progress->setAutoReset(false);
    m_progress->setAutoClose(false);
    m_started.start();
    m_lastEvents.start();
  }
  // 1 of 4 gives 250; an unknown total of 0 stays at 0 instead of dividing by it.
  const int value = total > 0 ? int(double(kSteps) * double(done) / double(total)) : 0;
  // On a modal dialog setValue can itself handle events, so an unchanged value is not set again.
  if (value != m_progress->value()) m_progress->setValue(value);
  if (!m_progress->isVisible() && m_started.elapsed() >= kShowAfterMs) {
    m_progress->show();
    m_progress->raise();
    QCoreApplication::processEvents();
    m_lastEvents.restart();
  }
  if (m_progress->isVisible() && m_lastEvents.elapsed() >= kEventsEveryMs) {
    QCoreApplication::processEvents();
    m_lastEvents.restart();
  }
  return !m_progress->wasCanceled();
}

void WorkProgressDialog::end()
{
  m_progress.reset();
}

} // namespace skivora::ui

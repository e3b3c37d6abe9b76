/*
 * Asks about automatic downloads, then runs update checks and catalogue downloads off the window's
 * thread. AskAutoDownload starts the timer; a tick stops it, copies the settings into a request
 * and passes that to start, which gives it a worker thread. The worker reports through TaskHost,
 * whose steps are queued to the window's thread and act there on prompts, canvas and catalogue. A
 * yes to an offer starts a further task for the downloads, and checkFinished starts the timer
 * again. The task list has no lock, so it must be used on the window's thread only.
 */
#include "shell/ui/UpdateCheckController.h"

#include "canvas/ui/CanvasController.h"
#include "document/EditorState.h"
#include "document/Options.h"
#include "document/SettingsState.h"
#include "shell/CatalogFiles.h"
#include "shell/ui/TfrmSkiv.h"

#include <QTimer>
#include <atomic>
#include <thread>

namespace skivora::ui {

namespace {

} // namespace

// One running check or download: its thread and what the window shares with it.
struct UpdateCheckController::Task {
  // Shared by the task, its thread, its host and each queued step. A step can start a download,
  // and start may then reap the very task that posted the step; the step's own pointer keeps the
  // flags and the count alive.
  struct Control {
    std::atomic<bool> stopped = false;
    std::atomic<bool> done = false;
    HttpCancel cancel;
    int installed = 0; // counted by the task's install steps, on the window's thread
  };
  std::shared_ptr<Control> control = std::make_shared<Control>();
  std::thread thread;
};

// The task's side: requests on the task's thread, every other report queued to the window.
class UpdateCheckController::TaskHost final : public UpdateCheckHost {
public:
  TaskHost(UpdateCheckController& owner, std::shared_ptr<Task::Control> control, HttpLimits limits)
      : m_owner(owner), m_control(std::move(control)), m_limits(limits)
  {
  }

  std::string getText(const std::string& address, uint64_t maxBytes) override
  {
    return HttpGetText(address, maxBytes, m_limits, &m_control->cancel);
  }
  bool stopped() const override { return m_control->stopped; }

  void offerNewVersion(const std::string& question) override
  {
    // The steps in this class capture copies of their values and not the host, because the host
    // goes with the worker while a step may run later.
    post([question](UpdateCheckController& c, Task::Control&) {
      // Only the program's own web site is opened, never an address from the file.
      if (c.m_window.prompts().askYesNo(&c.m_window, QString::fromStdString(question)))
        c.m_window.actVisitWebsiteExecute();
    });
  }
  void showCatalogStatus(const std::string& status, const std::string& busyText) override
  {
    post([status, busyText](UpdateCheckController& c, Task::Control&) {
      c.m_canvas.showStatusText(status);
      c.setBusyText(busyText);
    });
  }
  void installCatalog(const std::string& text, const std::string& guid) override
  {
    post([text, guid](UpdateCheckController& c, Task::Control& control) {
      if (!c.m_catalog) return;
      const DownloadedCatalogInstall result = c.m_catalog->installDownloaded(text, guid);
      // The count goes up before any box opens: a modal box runs its own event loop, in which a
      // queued showInstalledCount step may already run.
      if (result.status == DownloadedCatalogInstall::Status::Installed)
        ++control.installed;
      else if (result.status == DownloadedCatalogInstall::Status::AlreadyInstalled)
        c.m_canvas.showStatusText(CatalogAlreadyInstalledText(result.shopName)); // no box every day
      // Once, at the install: the same release is not fetched again.
      if (result.picturesRefused > 0)
        c.m_window.prompts().showInformation(
            &c.m_window, QString::fromStdString(result.shopName + "\n" +
                                                CatalogPicturesRefusedText(
                                                    result.picturesRefused,
                                                    c.m_window.state().settings.message("CatalogPicturesRefused"))));
    });
  }
  void clearBusyText() override
  {
    post([](UpdateCheckController& c, Task::Control&) { c.setBusyText({}); });
  }
  void showInstalledCount(bool whenNone) override
  {
    // Queued steps start in the order they were posted, so installs reported earlier are already
    // counted. With whenNone false, a count of 0 is not shown.
    post([whenNone](UpdateCheckController& c, Task::Control& control) {
      if (control.installed > 0 || whenNone) c.m_canvas.showStatusText(ImportedCatalogCountText(control.installed));
    });
  }
  void offerCatalogs(const std::vector<PendingCatalog>& pending, const std::string& question) override
  {
    post([pending, question](UpdateCheckController& c, Task::Control&) {
      // Replaces whatever an earlier offer left. The list must be stored before the question,
      // since downloadPendingCatalogUpdates takes it from here; a No empties it again.
      c.m_pending = pending;
      if (c.m_pending.empty()) return;
      if (c.m_window.prompts().askYesNo(&c.m_window, QString::fromStdString(question)))
        c.downloadPendingCatalogUpdates();
      else
        c.m_pending.clear();
    });
  }
  void checkFinished() override
  {
    post([](UpdateCheckController& c, Task::Control&) {
      // The tick stopped the timer. Starting it here counts the interval from the end of the
      // check, so a slow check does not run into the next tick.
      c.m_timer.setInterval(kUpdateCheckIntervalMs);
      c.m_timer.start();
    });
  }

private:
  // The window waits for the task before it goes, so it is there whenever a step is posted; a
  // step still waiting when the window goes is dropped with it.
  void post(std::function<void(UpdateCheckController&, Task::Control&)> step)
  {
    UpdateCheckController* owner = &m_owner;
    std::shared_ptr<Task::Control> control = m_control;
    // The stop flag is tested when the step runs, not when it is posted: stopTasks may come in
    // between, and the step must then leave the window alone.
    QMetaObject::invokeMethod(
        owner,
        [owner, control, step = std::move(step)] {
          if (!control->stopped) step(*owner, *control);
        },
        Qt::QueuedConnection);
  }

  UpdateCheckController& m_owner;
  std::shared_ptr<Task::Control> m_control;
  HttpLimits m_limits;
};

UpdateCheckController::UpdateCheckController(TfrmSkiv& window, CanvasController& canvas, QTimer& timerCheckUpdate)
    : m_window(window), m_canvas(canvas), m_timer(timerCheckUpdate)
{
  setObjectName("UpdateCheckController");
  m_timer.setInterval(kFirstUpdateCheckDelayMs);
  connect(&m_timer, &QTimer::timeout, this, [this] { timerCheckUpdateTimer(); });
}

UpdateCheckController::~UpdateCheckController()
{
  // The workers hold a reference to this object, and destroying a std::thread that is still
  // joinable ends the program, so they are joined before any member goes.
  stopTasks();
}

void UpdateCheckController::setLimits(const HttpLimits& limits, uint64_t maxUpdateFileBytes, uint64_t maxCatalogBytes)
{
  // Tasks already started keep their own copies; new limits hold from the next start on.
  m_limits = limits;
  m_maxUpdateFileBytes = maxUpdateFileBytes;
  m_maxCatalogBytes = maxCatalogBytes;
}

std::string UpdateCheckController::translate(const char* key) const
{
  return m_window.state().settings.translate(key);
}

UpdateCheckTexts UpdateCheckController::texts() const
{
  return MakeUpdateCheckTexts([this](const char* key) { return translate(key); });
}

void UpdateCheckController::setBusyText(const std::string& text)
{
  std::string& busy = m_window.state().settings.FBusyMessage;
  if (busy == text) return;
  busy = text;
  m_canvas.RefreshCanvas();
}

void UpdateCheckController::AskAutoDownload()
{
  SettingsState& settings = m_window.state().settings;
  TSK_Options& options = settings.FOptions;
  const std::string& address = m_window.makerAddresses().updateFile;
  if (ShouldAskAutoDownload(options, address)) {
    const bool yes = m_window.prompts().askYesNo(&m_window, QString::fromStdString(translate("askAutoDownload")));
    ApplyAutoDownloadAnswer(options, yes);
    // The answer is already in the live options, so after a failed save the test below still
    // follows it for this session.
    try {
      settings.SaveOptions();
    } catch (const std::exception& e) {
      m_window.prompts().showProblem(&m_window, QString::fromStdString(e.what()));
    }
  }
  if (UpdateCheckWanted(options, address)) {
    m_timer.setInterval(kFirstUpdateCheckDelayMs);
    m_timer.start();
  }
}

void UpdateCheckController::timerCheckUpdateTimer()
{
  // Stopped before the settings are tested: when the check is no longer wanted, the return below
  // leaves the timer off.
  m_timer.stop();
  const TSK_Options& options = m_window.state().settings.FOptions;
  const std::string& address = m_window.makerAddresses().updateFile;
  if (!UpdateCheckWanted(options, address)) return;
  // Everything the check needs is read here, on the window's thread.
  UpdateCheckRequest request;
  request.updateFileAddress = address;
  request.ownVersion = VersionToNumber(kAppVersion);
  request.autoDownload = options.AutomaticallyDownloadLeatherSimImages;
  request.notify = options.NotifyNewOrUpdatedSimImages;
  if (m_catalog) request.installed = m_catalog->installedShops();
  request.texts = texts();
  request.maxUpdateFileBytes = m_maxUpdateFileBytes;
  request.maxCatalogBytes = m_maxCatalogBytes;
  start([request](UpdateCheckHost& host) { RunUpdateCheck(request, host); });
}

void UpdateCheckController::downloadPendingCatalogUpdates()
{
  if (m_pending.empty()) return;
  // The swap empties m_pending before the worker starts, so a second call finds nothing and cannot
  // fetch the same list twice.
  std::vector<PendingCatalog> entries;
  entries.swap(m_pending);
  const UpdateCheckTexts words = texts();
  const uint64_t maxBytes = m_maxCatalogBytes;
  start([entries, words, maxBytes](UpdateCheckHost& host) { RunCatalogDownloads(entries, words, maxBytes, host); });
}

void UpdateCheckController::start(std::function<void(UpdateCheckHost&)> body)
{
  reapFinished();
  auto task = std::make_unique<Task>();
  auto host = std::make_shared<TaskHost>(*this, task->control, m_limits);
  std::shared_ptr<Task::Control> control = task->control;
  task->thread = std::thread([host, control, body = std::move(body)] {
    try {
      body(*host);
    } catch (...) {
      // The tasks end their own failures; nothing may escape the thread.
    }
    // The worker's last write, reached after a caught failure too, so reapFinished can join
    // without a real wait.
    control->done = true;
  });
  m_tasks.push_back(std::move(task));
}

void UpdateCheckController::reapFinished()
{
  for (auto it = m_tasks.begin(); it != m_tasks.end();) {
    if ((*it)->control->done) {
      (*it)->thread.join();
      it = m_tasks.erase(it);
    } else {
      ++it;
    }
  }
}

int UpdateCheckController::runningTasks() const
{
  // A finished task stays in the list until the next start or stopTasks, hence the test of done
  // instead of the list's size.
  int running = 0;
  for (const auto& task : m_tasks) running += task->control->done ? 0 : 1;
  return running;
}

void UpdateCheckController::stopTasks()
{
  // All tasks are told to stop before the first join, so they wind down side by side and the wait
  // is that of the slowest, not the sum. The flag goes up before the request is cut, so a worker
  // coming back from it already finds stopped() true.
  for (const auto& task : m_tasks) {
    task->control->stopped = true;
    task->control->cancel.cancel();
  }
  for (const auto& task : m_tasks)
    if (task->thread.joinable()) task->thread.join();
  m_tasks.clear();
}

} // namespace skivora::ui

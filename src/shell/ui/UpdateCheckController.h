#pragma once
// The main window's part for the daily update check: the first-run question about downloading
// leather pictures, the check timer, the new-version question, the catalogue offer and the
// downloads, the busy banner over the canvas and the status line.
//
// Each check and download runs on a worker thread of its own; every step it reports is queued to
// the window's thread with the values it carries. Closing the window stops the running tasks
// (their connections are shut) and waits for them.
#include "canvas/CanvasScene.h"
#include "document/ui/MainWindowFrame.h"
#include "shell/HttpGetText.h"
#include "shell/UpdateCheck.h"

#include <QObject>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QTimer;

namespace skivora::ui {

class CanvasController;
class TfrmSkiv;

// The catalogue the check reads and installs into: the leather panel's.
class UpdateCatalogAccess {
public:
  virtual ~UpdateCatalogAccess() = default;
  virtual std::vector<InstalledShop> installedShops() const = 0;
  virtual DownloadedCatalogInstall installDownloaded(const std::string& text, const std::string& guid) = 0;
};

class UpdateCheckController final : public QObject, public WindowPart {
  Q_OBJECT
public:
  UpdateCheckController(TfrmSkiv& window, CanvasController& canvas, QTimer& timerCheckUpdate);
  ~UpdateCheckController() override;

  // The catalogue the downloads go into; none means nothing is installed.
  void setCatalog(UpdateCatalogAccess* catalog) { m_catalog = catalog; }
  // Time and size limits of the requests (tests make them small).
  void setLimits(const HttpLimits& limits, uint64_t maxUpdateFileBytes, uint64_t maxCatalogBytes);

  // Queued at start-up: asks once, then switches the check on when a catalogue setting is on.
  void AskAutoDownload();
  // The timer: a check when an update file is set and a catalogue setting is on.
  void timerCheckUpdateTimer();
  // Downloads the offered catalogues the user accepted.
  void downloadPendingCatalogUpdates();
  const std::vector<PendingCatalog>& FPendingCatalogUpdates() const { return m_pending; }
  // Checks and downloads still running.
  int runningTasks() const;
  // Stops the running tasks and waits for them (the window's close does this too).
  void stopTasks();

private:
  struct Task;
  class TaskHost;
  void start(std::function<void(UpdateCheckHost&)> body);
  void reapFinished();
  std::string translate(const char* key) const;
  UpdateCheckTexts texts() const;
  void setBusyText(const std::string& text);

  TfrmSkiv& m_window;
  CanvasController& m_canvas;
  QTimer& m_timer;
  UpdateCatalogAccess* m_catalog = nullptr;
  HttpLimits m_limits;
  uint64_t m_maxUpdateFileBytes = kMaxUpdateFileBytes;
  uint64_t m_maxCatalogBytes = kMaxCatalogDownloadBytes;
  std::vector<PendingCatalog> m_pending; // FPendingCatalogUpdates
  std::vector<std::unique_ptr<Task>> m_tasks;
};

} // namespace skivora::ui

#pragma once
// Picture work beside the window's thread: decoding stored leather pictures, stretching them for
// the list, turning and scaling them for the fill, encoding new ones, the catalogue's export and
// import. A job runs on a thread of a pool and hands a step back to the window's thread, where
// alone the catalogue and the widgets are touched; a job holds only what it was handed (shared
// pictures, copies), never a part of the window.
#include "canvas/LeatherFill.h"
#include "shell/Catalog.h"

#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QThreadPool>
#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace skivora::ui {

// Pictures of at most this many pixels are stretched, turned or decoded at once on the window's
// thread (a few milliseconds); larger ones on the workers.
inline constexpr uint64_t kQuickPicturePixels = 1u << 20;

class PictureWorkers final : public QObject {
public:
  using Step = std::function<void()>;
  PictureWorkers();
  // Jobs not started are dropped and running ones awaited; no step runs any more.
  ~PictureWorkers() override;
  PictureWorkers(const PictureWorkers&) = delete;
  PictureWorkers& operator=(const PictureWorkers&) = delete;

  // Runs the job on a worker; the step it returns (when not empty) runs on the window's thread.
  void run(std::function<Step()> job);
  // Waits for every job, those the steps start included, and runs their steps here (shut-down,
  // tests and benchmarks).
  void finish();
  // A job running or waiting, or a step not yet run.
  bool busy() const;

private:
  // Runs the steps handed back so far; how many.
  int deliver();

  mutable std::mutex m_mutex;
  std::vector<Step> m_steps;
  int m_jobs = 0;
  QThreadPool m_pool;
};

// Pictures in the depth they were stored with, but those with a palette in full colour: scaling
// would dither them.
QImage displayable(QImage picture);

// A stored picture decoded once, by whichever thread asks first; the others wait for it. The
// picture of an item for the fill and the leather dialog.
class DecodedPicture {
public:
  DecodedPicture(std::shared_ptr<const CatalogPicture> stored, std::shared_ptr<std::atomic<int>> decodes);
  explicit DecodedPicture(QImage atHand);
  const QImage& image();
  bool ready() const { return m_ready; }

private:
  std::shared_ptr<const CatalogPicture> m_stored;
  std::shared_ptr<std::atomic<int>> m_decodes;
  std::once_flag m_once;
  QImage m_image;
  std::atomic<bool> m_ready = false;
};

// The picture a leather dialog shows of a stored one: also one a budget left out (its text is
// unpacked). Null when it does not decode.
QImage decodeForDialog(const CatalogPicture& stored);

// The fill's tile of a picture, as the request asks (turned, cut and scaled).
QImage leatherTileOf(const QImage& picture, const LeatherTileRequest& tile);

// A list entry's picture at the size the entry shows it. Only that is kept, not the photo: it is
// made from the stored picture (or one at hand) on a worker when an entry first paints it at
// that size, and the entries that asked are repainted when it is there.
class SwatchPicture : public std::enable_shared_from_this<SwatchPicture> {
public:
  // A picture at hand is kept only until it is made into the entry's picture when the stored one
  // is known: another size is then made from the stored one.
  SwatchPicture(QImage atHand, std::shared_ptr<const CatalogPicture> stored, std::shared_ptr<std::atomic<int>> decodes);
  SwatchPicture(std::shared_ptr<const CatalogPicture> stored, std::shared_ptr<std::atomic<int>> decodes);
  // The stored picture of what was at hand (a new picture, once encoded).
  void setStored(std::shared_ptr<const CatalogPicture> stored);
  // Whether it holds a whole picture rather than the entry's.
  bool holdsWholePicture() const { return !m_atHand.isNull(); }

  // The picture made for size; until it is there, one made for another size or null. Null
  // without a picture.
  const QPixmap* at(QSize size, QWidget* shower, PictureWorkers& workers);
  int scaledCount() const { return m_scaledCount; }

private:
  void arrived(QSize size, const QImage& picture);
  void dropAtHandOnceMade();

  QImage m_atHand;
  std::shared_ptr<const CatalogPicture> m_stored;
  std::shared_ptr<std::atomic<int>> m_decodes;
  QPixmap m_scaled;
  QSize m_scaledSize;
  QSize m_asked; // the size a job is making
  std::vector<QPointer<QWidget>> m_showers;
  int m_scaledCount = 0;
};

} // namespace skivora::ui

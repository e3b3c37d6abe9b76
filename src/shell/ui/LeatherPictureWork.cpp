#include "shell/ui/LeatherPictureWork.h"

#include "document/Backdrop.h"
#include "shell/ui/PictureFiles.h"

#include <QThread>
#include <QTransform>
#include <algorithm>

namespace skivora::ui {

PictureWorkers::PictureWorkers()
{
  setObjectName("PictureWorkers");
  // A few threads: a list scrolled through decodes several rows at once, and the machine keeps
  // room for the window.
  m_pool.setMaxThreadCount(std::clamp(QThread::idealThreadCount() / 2, 2, 4));
  // Raised here, before any worker starts: the decoders on the workers then only read it.
  allowModelPictureSizes();
}

PictureWorkers::~PictureWorkers()
{
  m_pool.clear();
  m_pool.waitForDone();
}

void PictureWorkers::run(std::function<Step()> job)
{
  {
    const std::lock_guard<std::mutex> lock(m_mutex);
    ++m_jobs;
  }
  m_pool.start([this, job = std::move(job)] {
    Step step = job();
    {
      const std::lock_guard<std::mutex> lock(m_mutex);
      if (step) m_steps.push_back(std::move(step));
      --m_jobs;
    }
    // Dropped with this object, whose destructor waits for the job first.
    QMetaObject::invokeMethod(
        this, [this] { deliver(); }, Qt::QueuedConnection);
  });
}

int PictureWorkers::deliver()
{
  std::vector<Step> steps;
  {
    const std::lock_guard<std::mutex> lock(m_mutex);
    steps.swap(m_steps);
  }
  for (Step& step : steps) step();
  return int(steps.size());
}

void PictureWorkers::finish()
{
  for (;;) {
    m_pool.waitForDone();
    if (deliver() == 0 && !busy()) return;
  }
}

bool PictureWorkers::busy() const
{
  const std::lock_guard<std::mutex> lock(m_mutex);
  return m_jobs > 0 || !m_steps.empty();
}

QImage displayable(QImage picture)
{
  if (picture.colorCount() > 0 || picture.depth() < 8)
    return picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  return picture;
}

DecodedPicture::DecodedPicture(std::shared_ptr<const CatalogPicture> stored, std::shared_ptr<std::atomic<int>> decodes)
    : m_stored(std::move(stored)), m_decodes(std::move(decodes))
{
}

DecodedPicture::DecodedPicture(QImage atHand) : m_image(std::move(atHand))
{
  std::call_once(m_once, [] {});
  m_ready = true;
}

const QImage& DecodedPicture::image()
{
  std::call_once(m_once, [this] {
    // Checked by the model before: a picture within the size limits, which the decoder is
    // allowed. Once per picture, also when it does not decode.
    if (m_stored && !m_stored->bytes().empty()) {
      m_image = displayable(decodeModelPicture(m_stored->bytes()));
      if (m_decodes) ++*m_decodes;
    }
    m_stored.reset();
    m_ready = true;
  });
  return m_image;
}

QImage decodeForDialog(const CatalogPicture& stored)
{
  if (!stored.bytes().empty()) return displayable(decodeModelPicture(stored.bytes()));
  // A picture the budget left out is still in its text: it is shown for the edit, not kept.
  if (std::optional<std::string> bytes = DecodeZippedPicture(stored.zipText()))
    return displayable(decodeModelPicture(*bytes));
  return {};
}

QImage leatherTileOf(const QImage& picture, const LeatherTileRequest& tile)
{
  if (picture.isNull()) return {};
  QImage source;
  if (tile.stretched) {
    const QRect part = QRectF(tile.source.Left, tile.source.Top, tile.source.width(), tile.source.height())
                           .toAlignedRect()
                           .intersected(picture.rect());
    source = picture.copy(part.isEmpty() ? picture.rect() : part);
  } else if (tile.rotation != 0) {
    QTransform turn;
    turn.rotate(tile.rotation);
    source = picture.transformed(turn);
  } else {
    source = picture;
  }
  // A tile larger than its picture is drawn from the picture itself: the fill stretches it.
  QImage made = uint64_t(tile.width) * uint64_t(tile.height) >= uint64_t(source.width()) * uint64_t(source.height())
                    ? source
                    : source.scaled(tile.width, tile.height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  return made.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

SwatchPicture::SwatchPicture(QImage atHand, std::shared_ptr<const CatalogPicture> stored,
                             std::shared_ptr<std::atomic<int>> decodes)
    : m_atHand(std::move(atHand)), m_stored(std::move(stored)), m_decodes(std::move(decodes))
{
}

void SwatchPicture::setStored(std::shared_ptr<const CatalogPicture> stored)
{
  m_stored = std::move(stored);
  dropAtHandOnceMade();
}

void SwatchPicture::dropAtHandOnceMade()
{
  // The photo itself is not kept for the list: a later size is made from the stored picture.
  if (!m_scaled.isNull() && m_asked.isEmpty() && m_stored && !m_stored->bytes().empty() && m_decodes)
    m_atHand = QImage();
}

SwatchPicture::SwatchPicture(std::shared_ptr<const CatalogPicture> stored, std::shared_ptr<std::atomic<int>> decodes)
    : m_stored(std::move(stored)), m_decodes(std::move(decodes))
{
}

const QPixmap* SwatchPicture::at(QSize size, QWidget* shower, PictureWorkers& workers)
{
  const bool none = m_atHand.isNull() && (!m_stored || m_stored->bytes().empty());
  if (none || size.isEmpty()) return nullptr;
  if (size == m_scaledSize) return m_scaled.isNull() ? nullptr : &m_scaled;
  if (!m_atHand.isNull() && uint64_t(m_atHand.width()) * uint64_t(m_atHand.height()) <= kQuickPicturePixels) {
    arrived(size, displayable(m_atHand).scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    return m_scaled.isNull() ? nullptr : &m_scaled;
  }
  if (shower) m_showers.emplace_back(shower);
  if (m_asked != size) {
    m_asked = size;
    workers.run([self = weak_from_this(), atHand = m_atHand, stored = m_stored, decodes = m_decodes,
                 size]() -> PictureWorkers::Step {
      QImage made;
      if (!atHand.isNull()) {
        made = displayable(atHand).scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
      } else {
        made = decodeModelPicture(stored->bytes(), size);
        ++*decodes;
      }
      return [self, size, made = std::move(made)] {
        if (const std::shared_ptr<SwatchPicture> swatch = self.lock()) swatch->arrived(size, made);
      };
    });
  }
  // Until then the picture of another size, stretched, or nothing.
  return m_scaled.isNull() ? nullptr : &m_scaled;
}

void SwatchPicture::arrived(QSize size, const QImage& picture)
{
  if (!m_asked.isEmpty() && m_asked != size) return; // a later size is on its way
  m_asked = QSize();
  m_scaledSize = size;
  m_scaled = picture.isNull() ? QPixmap() : QPixmap::fromImage(picture);
  ++m_scaledCount;
  std::vector<QPointer<QWidget>> showers;
  showers.swap(m_showers);
  for (const QPointer<QWidget>& w : showers)
    if (w) w->update();
  dropAtHandOnceMade();
}

} // namespace skivora::ui

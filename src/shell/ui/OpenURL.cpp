/*
 * Checks an address or file path and hands it to the desktop, or to a RecordingUrlHandler
 * registered for its scheme.
 */
#include "shell/ui/OpenURL.h"

#include "shell/MakerAddresses.h"

#include <QDesktopServices>
#include <QUrl>

namespace skivora::ui {

bool OpenURL(const QString& target)
{
  if (!isWebAddress(target.toStdString())) return false;
  const QUrl url(target, QUrl::StrictMode);
  if (!url.isValid()) return false;
  const QString scheme = url.scheme().toLower();
  if (scheme != "http" && scheme != "https") return false;
  // The desktop's own result is dropped, so true only means that the address passed the checks.
  QDesktopServices::openUrl(url);
  return true;
}

bool OpenOwnFile(const std::filesystem::path& file)
{
  if (file.empty()) return false;
  QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(file.string())));
  return true;
}

RecordingUrlHandler::RecordingUrlHandler(QStringList schemes) : m_schemes(std::move(schemes))
{
  // Qt calls the slot by this name, so renaming record() must change the string too.
  for (const QString& scheme : m_schemes) QDesktopServices::setUrlHandler(scheme, this, "record");
}

RecordingUrlHandler::~RecordingUrlHandler()
{
  for (const QString& scheme : m_schemes) QDesktopServices::unsetUrlHandler(scheme);
}

} // namespace skivora::ui

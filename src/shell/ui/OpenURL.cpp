#include "shell/ui/OpenURL.h"

#include <QDesktopServices>
#include <QUrl>

namespace skivora::ui {

bool isOpenableUrl(const std::string& url)
{
  const QUrl u(QString::fromStdString(url), QUrl::StrictMode);
  return u.isValid() && u.scheme() == "https" && !u.host().isEmpty();
}

bool OpenURL(const std::string& url)
{
  if (!isOpenableUrl(url)) return false;
  return QDesktopServices::openUrl(QUrl(QString::fromStdString(url), QUrl::StrictMode));
}

} // namespace skivora::ui

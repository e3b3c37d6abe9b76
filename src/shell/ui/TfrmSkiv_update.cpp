// The main window's share of the update check: its part, the leather panel's catalogue as the
// place downloads go, and the first-run question queued at start-up.
#include "shell/UpdateCheck.h"
#include "shell/ui/LeatherController.h"
#include "shell/ui/TfrmSkiv.h"
#include "shell/ui/UpdateCheckController.h"

#include <QTimer>

namespace skivora::ui {

namespace {

// Downloads go through the leather panel, which shows a new shop at once.
class LeatherCatalogAccess final : public UpdateCatalogAccess {
public:
  explicit LeatherCatalogAccess(LeatherController& leather) : m_leather(leather) {}

  std::vector<InstalledShop> installedShops() const override { return InstalledShops(m_leather.catalog()); }
  DownloadedCatalogInstall installDownloaded(const std::string& text, const std::string& guid) override
  {
    if (!DownloadedCatalogAcceptable(m_leather.catalog(), text, guid)) return {};
    return DownloadedInstallOf(m_leather.InstallCatalogText(text));
  }

private:
  LeatherController& m_leather;
};

} // namespace

void TfrmSkiv::buildUpdateCheck()
{
  m_updatePart = &addPart(std::make_unique<UpdateCheckController>(*this, *m_canvasPart, *timerCheckUpdate));
  m_updateCatalog = std::make_unique<LeatherCatalogAccess>(*m_leatherPart);
  m_updatePart->setCatalog(m_updateCatalog.get());
}

void TfrmSkiv::queueAutoDownloadQuestion()
{
  QTimer::singleShot(0, m_updatePart, [this] { m_updatePart->AskAutoDownload(); });
}

} // namespace skivora::ui

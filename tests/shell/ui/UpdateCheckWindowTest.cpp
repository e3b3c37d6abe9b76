// The update check in the window offscreen, against a local server:
// - with an update file, the first start asks about leather pictures once; No keeps the offer
//   mode in the settings file and the next start does not ask; without an update file nothing is
//   asked and no check runs;
// - both catalogue settings off: the timer starts no request;
// - automatic mode installs a new shop into the leather panel and says how many; the timer is
//   armed for a day; a newer version asks the download question with its number;
// - offer mode asks with the shop's name and, after Yes, installs it; a download whose shop is not
//   its line's is not installed;
// - closing the window while a download stalls ends the task before the server answers.
#include "document/DocumentState.h"
#include "document/Options.h"
#include "document/SettingsState.h"
#include "platform/Guid.h"
#include "platform/Json.h"
#include "shell/CatalogFiles.h"
#include "shell/MakerAddresses.h"
#include "shell/UpdateCheck.h"
#include "shell/ui/LeatherController.h"
#include "shell/ui/TfrmSkiv.h"
#include "shell/ui/UpdateCheckController.h"
#include "support/LocalHttpServer.h"
#include "support/TestEnvironment.h"
#include "support/WaitFor.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QTimer>
#include <atomic>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using namespace skivora;
using namespace skivora::ui;
using namespace std::chrono_literals;

namespace {

// Runs the real main window and its update checker against an HTTP server in the same process. A
// test creates a settings folder, opens a window on it, sets the mode and the texts the server
// hands out, then calls the timer's handler itself instead of waiting for the timer. Downloads
// finish asynchronously, so tests that start one poll with waitFor before they look at the
// catalogue, the status line, the timer or the recorded questions.
constexpr const char* kShopGuid = "{44444444-4444-4444-8444-444444444444}";

// Agrees to the terms; questions are answered from a queue (No when it is empty) and kept.
class QuestionPrompts : public WindowPrompts {
public:
  std::vector<std::string> questions;
  std::deque<bool> answers;

  bool showLicense(QWidget*, const std::string&, bool) override { return true; }
  void showReadMe(QWidget*, const std::string&) override {}
  SaveChangesAnswer askSaveChanges(QWidget*, const QString&) override { return SaveChangesAnswer::No; }
  void showProblem(QWidget*, const QString&) override {}
  bool askYesNo(QWidget*, const QString& text) override
  {
    // Recorded before the answer is chosen, so a question that falls back to No is still counted.
    questions.push_back(text.toStdString());
    if (answers.empty()) return false;
    const bool a = answers.front();
    answers.pop_front();
    return a;
  }
};

// Builds a catalogue file holding one shop with just a name, GUID and version, through the
// program's own export function, so the download has the format the importer expects.
std::string exchangeText(const std::string& name, const std::string& guid, int version)
{
  TSK_CatalogShop shop;
  shop.FName = name;
  shop.FGUID = guid;
  shop.FVersion = version;
  return CatalogExchangeBytes(shop, kAppVersion);
}

class UpdateCheckWindow : public ::testing::Test {
protected:
  void SetUp() override
  {
    // The handlers capture the fixture and read its strings when a request arrives, so a test may
    // set them after open() but must do so before it starts the check.
    m_server.server.Get("/update.txt", [this](const httplib::Request&, httplib::Response& r) {
      r.set_content(m_updateFile, "text/plain");
    });
    m_server.server.Get("/shop.ctlg", [this](const httplib::Request&, httplib::Response& r) {
      r.set_content(m_catalog, "application/json");
    });
    m_server.server.Get("/stall.ctlg", [this](const httplib::Request&, httplib::Response& r) {
      // Counted before the stall, so a test can tell that the download is in flight; the second
      // counter rises only once the stall is over.
      ++m_server.arrivals;
      m_server.stall(std::chrono::seconds(30));
      ++m_stallsAnswered;
      r.set_content(m_catalog, "application/json");
    });
    m_server.start();
  }
  void TearDown() override
  {
    if (window) window->state().document.MarkModified(false);
    window.reset();
  }
  // A window on the settings folder, with the update file at the local server (or none).
  void open(const std::string& settings, bool withUpdateFile = true)
  {
    // The window takes ownership of the prompts. The plain pointer kept here is valid only as long
    // as that window lives, and each open() replaces it.
    auto owned = std::make_unique<QuestionPrompts>();
    prompts = owned.get();
    window = std::make_unique<TfrmSkiv>(StartupEnvironment{m_settings[settings], {}}, std::move(owned));
    MakerAddresses addresses;
    if (withUpdateFile) addresses.updateFile = m_server.url("/update.txt");
    // Must come before FormCreate: whether the first-run question is asked and the timer armed
    // depends on there being an update address.
    window->setMakerAddresses(addresses);
    ASSERT_TRUE(window->FormCreate());
    QApplication::processEvents(); // the queued first-run question
  }
  // Kept apart from open() so that one folder can be opened twice, as a restart would. Call it
  // first: open() looks the name up with operator[], which would yield an empty path for an
  // unknown one.
  void openSettings(const std::string& name) { m_settings[name] = test::makeSettingsFolderWithoutDemo(name); }
  TSK_Options& options() { return window->state().settings.FOptions; }
  UpdateCheckController& check() { return window->updateCheck(); }
  QTimer& timer() { return *window->findChild<QTimer*>("timerCheckUpdate"); }
  std::string status() { return window->findChild<QLabel*>("lblStatus")->text().toStdString(); }
  bool waitUntilIdle()
  {
    // Also true before any task has started, so it means something only after the handler has been
    // called.
    return test::waitFor([this] { return check().runningTasks() == 0; });
  }
  void setMode(bool autoDownload, bool notify)
  {
    // Marks the first-run choice as made and changes the running window's options directly,
    // without going through the question.
    options().LeatherSimImageChoiseMade = true;
    options().AutomaticallyDownloadLeatherSimImages = autoDownload;
    options().NotifyNewOrUpdatedSimImages = notify;
  }

  // Atomic because a server thread raises it while the test reads it. Declared ahead of m_server,
  // so it is destroyed after the server.
  std::atomic<int> m_stallsAnswered = 0; // stalled downloads the server has answered
  test::LocalHttpServer m_server;
  std::map<std::string, std::filesystem::path> m_settings;
  std::string m_updateFile = "latest=30705\n";
  std::string m_catalog;
  std::unique_ptr<TfrmSkiv> window;
  QuestionPrompts* prompts = nullptr;
};

} // namespace

TEST_F(UpdateCheckWindow, FirstStartAsksOnceAndNoKeepsTheOfferMode)
{
  openSettings("update-first-run");
  open("update-first-run");
  ASSERT_EQ(prompts->questions.size(), 1u);
  // rfind with position 0 tests for a prefix, so the rest of the question may change freely.
  EXPECT_EQ(prompts->questions[0].rfind("Automatically download leather images for the leather simulator?", 0), 0u);
  EXPECT_TRUE(options().LeatherSimImageChoiseMade);
  EXPECT_FALSE(options().AutomaticallyDownloadLeatherSimImages);
  EXPECT_TRUE(options().NotifyNewOrUpdatedSimImages);
  EXPECT_TRUE(timer().isActive());
  EXPECT_EQ(timer().interval(), kFirstUpdateCheckDelayMs);
  // Read while the window is still open, so the answer has to be written when it is given, not at
  // closing.
  std::ifstream ini(m_settings["update-first-run"] / "sk_options.ini");
  std::stringstream text;
  text << ini.rdbuf();
  EXPECT_NE(text.str().find("NotifyNew=1"), std::string::npos) << text.str();

  // Without this, open() would construct the second window on the same folder before the
  // assignment destroyed the first.
  window.reset();
  open("update-first-run");
  EXPECT_TRUE(prompts->questions.empty()) << "asked only once";
  EXPECT_TRUE(options().NotifyNewOrUpdatedSimImages);
}

TEST_F(UpdateCheckWindow, WithoutAnUpdateFileNothingIsAskedOrChecked)
{
  openSettings("update-no-address");
  open("update-no-address", false);
  EXPECT_TRUE(prompts->questions.empty());
  EXPECT_FALSE(timer().isActive());
  setMode(true, true);
  // Called directly with both modes on, so the missing address alone has to prevent the request.
  check().timerCheckUpdateTimer();
  EXPECT_EQ(check().runningTasks(), 0);
  EXPECT_EQ(m_server.requests(), 0);
}

TEST_F(UpdateCheckWindow, BothSettingsOffMakeNoRequest)
{
  openSettings("update-off");
  open("update-off");
  setMode(false, false);
  check().timerCheckUpdateTimer();
  EXPECT_FALSE(timer().isActive());
  ASSERT_TRUE(waitUntilIdle());
  QApplication::processEvents();
  EXPECT_EQ(m_server.requests(), 0);
}

TEST_F(UpdateCheckWindow, AutomaticModeInstallsIntoTheLeatherPanel)
{
  openSettings("update-auto");
  open("update-auto");
  setMode(true, false);
  m_catalog = exchangeText("Test Tannery", kShopGuid, 3);
  m_updateFile = "latest=30800\ncatalog," + std::string(kShopGuid) + ",3," + m_server.url("/shop.ctlg") + "\n";
  // Drops the first-run question, so the count below covers only what the check itself asks.
  prompts->questions.clear();
  check().timerCheckUpdateTimer();
  ASSERT_TRUE(test::waitFor([this] { return window->leather().catalog().findShopByGUID(kShopGuid) != nullptr; }));
  ASSERT_TRUE(waitUntilIdle());
  // The interval changes from the first-check delay to the regular one when the round is finished,
  // which can be after the last task has ended.
  ASSERT_TRUE(test::waitFor([this] { return timer().interval() == kUpdateCheckIntervalMs; }));
  EXPECT_TRUE(timer().isActive());
  EXPECT_EQ(status(), "Imported shop catalog count: 1");
  EXPECT_TRUE(window->state().settings.FBusyMessage.empty());
  EXPECT_NE(window->leather().cmbLeatherShop->findText("Test Tannery"), -1) << "the panel lists the new shop";
  ASSERT_EQ(prompts->questions.size(), 1u);
  // The number packs two digits each for minor and patch: 30800 is 3, 08, 00, shown as v3.8.0. The
  // answer queue is empty, so the reply is No.
  EXPECT_EQ(prompts->questions[0],
            "A newer version of Skivora v3.8.0 is available. Do you want to open the download page?");
}

TEST_F(UpdateCheckWindow, OfferModeAsksUnderTheGuidAndInstallsAfterYes)
{
  openSettings("update-offer");
  open("update-offer");
  setMode(false, true);
  m_catalog = exchangeText("Test Tannery", kShopGuid, 3);
  // There is no "latest=" line here, so the catalogue offer is the one question expected.
  m_updateFile = "catalog," + std::string(kShopGuid) + ",3," + m_server.url("/shop.ctlg") + "\n";
  prompts->questions.clear();
  prompts->answers = {true};
  check().timerCheckUpdateTimer();
  ASSERT_TRUE(test::waitFor([this] { return window->leather().catalog().findShopByGUID(kShopGuid) != nullptr; }));
  ASSERT_TRUE(waitUntilIdle());
  ASSERT_TRUE(test::waitFor([this] { return status() == "Imported shop catalog count: 1"; }));
  ASSERT_EQ(prompts->questions.size(), 1u);
  // The update line carries a GUID but no name, and the shop is not installed yet, so the offer
  // lists it by GUID.
  EXPECT_NE(prompts->questions[0].find(std::string("  ・ ") + kShopGuid + "\r\n"), std::string::npos);
  EXPECT_TRUE(check().FPendingCatalogUpdates().empty());
}

TEST_F(UpdateCheckWindow, ShopOfAnotherGuidIsNotInstalled)
{
  openSettings("update-wrong-shop");
  open("update-wrong-shop");
  setMode(true, false);
  // The file holds a fresh GUID while the update line announces kShopGuid; the versions agree, so
  // only the identity differs.
  m_catalog = exchangeText("Intruder", NewGuidString(), 3);
  m_updateFile = "catalog," + std::string(kShopGuid) + ",3," + m_server.url("/shop.ctlg") + "\n";
  const size_t before = window->leather().catalog().shops().size();
  check().timerCheckUpdateTimer();
  ASSERT_TRUE(waitUntilIdle());
  // Waits for the round to finish; otherwise the unchanged count could merely mean that the
  // download had not been handled yet.
  ASSERT_TRUE(test::waitFor([this] { return timer().interval() == kUpdateCheckIntervalMs; }));
  // Comparing the count catches an installation under either GUID.
  EXPECT_EQ(window->leather().catalog().shops().size(), before);
}

TEST_F(UpdateCheckWindow, ClosingDuringAStalledDownloadEndsAtOnce)
{
  openSettings("update-close");
  open("update-close");
  setMode(true, false);
  m_updateFile = "catalog," + std::string(kShopGuid) + ",3," + m_server.url("/stall.ctlg") + "\n";
  check().timerCheckUpdateTimer();
  // Closing before the request reached the server would not exercise a download in progress.
  ASSERT_TRUE(test::waitFor([this] { return m_server.arrivals > 0; }));
  ASSERT_EQ(check().runningTasks(), 1);
  window->state().document.MarkModified(false);
  window.reset();
  // The server holds its reply for up to 30 seconds. Had closing waited for that reply, the
  // counter would already be 1.
  EXPECT_EQ(m_stallsAnswered, 0) << "the window closed while the server still held the download";
}

// The automation interface in the main window, spoken to over real HTTP from another thread
// while the window runs its event loop: started only when the settings file enables it (and
// silently not when its port is taken), requests held while a modal dialog is open and run
// after it closes, a stop that returns at once with a request waiting, and a shape the user
// drew read back.
#include "automation/ui/AutomationController.h"
#include "document/DocumentState.h"
#include "document/InputState.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "platform/Json.h"
#include "shell/ui/TfrmSkiv.h"
#include "support/AgreeingPrompts.h"
#include "support/TestEnvironment.h"
#include "support/WaitFor.h"
#include "tools/ui/ToolsController.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>
#include <future>
#include <gtest/gtest.h>
#include <httplib.h>
#include <optional>

namespace skivora {
namespace {

using namespace std::chrono_literals;

class CountingPrompts : public test::AgreeingPrompts {
public:
  explicit CountingPrompts(int& problems) : m_problems(problems) {}
  void showProblem(QWidget*, const QString&) override { ++m_problems; }

private:
  int& m_problems;
};

struct HttpReply {
  int status = -1;
  std::string body;
};

// A request from another thread; the caller keeps the window's event loop running.
std::future<HttpReply> sendAsync(int port, std::string method, std::string path)
{
  return std::async(std::launch::async, [=] {
    httplib::Client cli("127.0.0.1", port);
    cli.set_read_timeout(20, 0);
    httplib::Request req;
    req.method = method;
    req.path = path;
    const auto res = cli.send(req);
    return res ? HttpReply{res->status, res->body} : HttpReply{};
  });
}

HttpReply await(std::future<HttpReply>& reply, int timeoutMs = 10000)
{
  const bool ready = test::waitFor([&] { return reply.wait_for(0ms) == std::future_status::ready; }, timeoutMs);
  EXPECT_TRUE(ready);
  return ready ? reply.get() : HttpReply{};
}

class AutomationWindow : public ::testing::Test {
protected:
  std::unique_ptr<ui::TfrmSkiv> window;
  int problems = 0;

  // A window whose settings file carries these lines in section "MCP" (none: no such section;
  // nullopt: no settings file at all).
  void open(const std::optional<std::string>& mcpLines, int port = 0)
  {
    std::filesystem::path settings;
    if (mcpLines) {
      settings = test::makeSettingsFolderWithoutDemo("automation-window");
      std::string ini = test::readFileBytes(settings / "sk_options.ini");
      if (!mcpLines->empty()) ini += "[MCP]\r\n" + *mcpLines + "\r\n";
      test::writeFileBytes(settings / "sk_options.ini", ini);
    } else {
      settings = test::makeScratchFolder("automation-window-bare");
    }
    window =
        std::make_unique<ui::TfrmSkiv>(StartupEnvironment{settings, {}}, std::make_unique<CountingPrompts>(problems));
    window->setAutomationPort(port);
    ASSERT_TRUE(window->FormCreate());
    window->resize(1280, 800);
    window->show();
    QApplication::processEvents();
  }
  void TearDown() override
  {
    if (window) window->state().document.MarkModified(false);
    window.reset();
  }
  int port() const { return window->automation()->port(); }
};

TEST_F(AutomationWindow, OnlyAnIntegerOtherThanZeroStartsTheServer)
{
  for (const std::optional<std::string>& off :
       {std::optional<std::string>(), std::optional<std::string>(""), std::optional<std::string>("EnableServer=0"),
        std::optional<std::string>("EnableServer=true"), std::optional<std::string>("Other=1")}) {
    open(off);
    EXPECT_EQ(window->automation(), nullptr) << (off ? *off : "no settings file");
    window.reset();
  }
  open(std::string("EnableServer=1"));
  ASSERT_NE(window->automation(), nullptr);
  EXPECT_TRUE(window->automation()->isListening());
  auto reply = sendAsync(port(), "GET", "/doc");
  const HttpReply doc = await(reply);
  EXPECT_EQ(doc.status, 200);
  EXPECT_EQ(parseJsonText(doc.body)["shapeCount"], 0);
}

TEST_F(AutomationWindow, APortTakenLeavesTheWindowWithoutTheServerAndWithoutAMessage)
{
  open(std::string("EnableServer=1"));
  ASSERT_NE(window->automation(), nullptr);
  const int taken = port();
  auto first = std::move(window);

  open(std::string("EnableServer=1"), taken);
  EXPECT_EQ(window->automation(), nullptr);
  EXPECT_EQ(problems, 0);
  first->state().document.MarkModified(false);
  first.reset();
}

TEST_F(AutomationWindow, AShapeTheUserAddedIsRead)
{
  open(std::string("EnableServer=1"));
  ASSERT_NE(window->automation(), nullptr);
  const EditContext ctx = window->tools().editContext();
  auto line = ctx.newShape();
  line->drawLinePath({1, 2}, {12.7f, 10});
  const int32_t id = ctx.addToDocument(std::move(line))->ID();
  auto reply = sendAsync(port(), "GET", "/paths");
  const JsonValue paths = parseJsonText(await(reply).body);
  ASSERT_EQ(paths["count"], 1);
  EXPECT_EQ(paths["paths"][0]["id"], id);
  EXPECT_EQ(paths["paths"][0]["shapeType"], "LINE");
}

TEST_F(AutomationWindow, ARequestSentDuringAModalDialogRunsAfterItCloses)
{
  open(std::string("EnableServer=1"));
  ASSERT_NE(window->automation(), nullptr);
  std::future<HttpReply> reply;
  bool answeredWhileOpen = true;
  QDialog dialog(window.get());
  QTimer::singleShot(0, &dialog, [&] {
    reply = sendAsync(port(), "GET", "/doc");
    // The dialog's own event loop runs while the request waits.
    test::waitFor([&] { return window->automation()->handOff().hasPending(); }, 5000);
    QElapsedTimer held;
    held.start();
    while (held.elapsed() < 300) QApplication::processEvents(QEventLoop::AllEvents, 10);
    answeredWhileOpen = reply.wait_for(0ms) == std::future_status::ready;
    dialog.accept();
  });
  dialog.exec();
  EXPECT_FALSE(answeredWhileOpen);
  const HttpReply doc = await(reply);
  EXPECT_EQ(doc.status, 200);
  EXPECT_TRUE(parseJsonText(doc.body).contains("shapeCount"));
}

TEST_F(AutomationWindow, ShuttingDownWithARequestWaitingReturnsAtOnce)
{
  open(std::string("EnableServer=1"));
  ASSERT_NE(window->automation(), nullptr);
  std::future<HttpReply> reply;
  qint64 stopMs = -1;
  QDialog dialog(window.get());
  QTimer::singleShot(0, &dialog, [&] {
    reply = sendAsync(port(), "GET", "/paths");
    test::waitFor([&] { return window->automation()->handOff().hasPending(); }, 5000);
    QElapsedTimer stopping;
    stopping.start();
    window->stopAutomationServer();
    stopMs = stopping.elapsed();
    dialog.accept();
  });
  dialog.exec();
  EXPECT_GE(stopMs, 0);
  EXPECT_LT(stopMs, 1500);
  EXPECT_EQ(window->automation(), nullptr);
  const HttpReply answer = await(reply);
  EXPECT_EQ(answer.status, 503);
  EXPECT_EQ(answer.body, R"({"error":"shutting down"})");
}

TEST_F(AutomationWindow, ARequestWaitsWhileAButtonIsHeldOnTheCanvas)
{
  open(std::string("EnableServer=1"));
  ASSERT_NE(window->automation(), nullptr);
  window->state().input.FIsMouseDown = true; // a drag in progress
  EXPECT_FALSE(window->automation()->mayRunNow());
  auto reply = sendAsync(port(), "GET", "/doc");
  test::waitFor([&] { return reply.wait_for(0ms) == std::future_status::ready; }, 300);
  EXPECT_NE(reply.wait_for(0ms), std::future_status::ready);
  window->state().input.FIsMouseDown = false;
  EXPECT_EQ(await(reply).status, 200);
}

} // namespace
} // namespace skivora

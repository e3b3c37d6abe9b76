// The automation interface in the main window, spoken to over real HTTP from another thread
// while the window runs its event loop: started only when the settings file enables it (and
// silently not when its port is taken), requests held while a modal dialog is open and run
// after it closes, a stop that returns at once with a request waiting, and a shape the user
// drew read back.
#include "automation/ui/AutomationController.h"
#include "canvas/ui/CanvasController.h"
#include "document/DocumentState.h"
#include "document/InputState.h"
#include "document/UndoHistory.h"
#include "document/UndoState.h"
#include "document/ViewState.h"
#include "document/ui/MainNumberBoxes.h"
#include "document/ui/NumberBox.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "platform/Json.h"
#include "shell/ui/DocumentController.h"
#include "shell/ui/TfrmSkiv.h"
#include "support/AgreeingPrompts.h"
#include "support/LoopbackSockets.h"
#include "support/TestEnvironment.h"
#include "support/WaitFor.h"
#include "tools/ui/ToolsController.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QSemaphore>
#include <QThreadPool>
#include <QTimer>
#include <cmath>
#include <fmt/format.h>
#include <future>
#include <gtest/gtest.h>
#include <httplib.h>
#include <optional>

namespace skivora {
namespace {

using namespace std::chrono_literals;

class CountingPrompts : public test::AgreeingPrompts {
public:
  CountingPrompts(int& problems, int& questions) : m_problems(problems), m_questions(questions) {}
  void showProblem(QWidget*, const QString&) override { ++m_problems; }
  SaveChangesAnswer askSaveChanges(QWidget* parent, const QString& text) override
  {
    ++m_questions;
    return test::AgreeingPrompts::askSaveChanges(parent, text);
  }

private:
  int& m_problems;
  int& m_questions;
};

struct HttpReply {
  int status = -1;
  std::string body;
};

// A request from another thread; the caller keeps the window's event loop running.
std::future<HttpReply> sendAsync(int port, std::string method, std::string path, std::string body = {})
{
  return std::async(std::launch::async, [=] {
    httplib::Client cli("127.0.0.1", port);
    cli.set_read_timeout(20, 0);
    httplib::Request req;
    req.method = method;
    req.path = path;
    req.body = body;
    if (!body.empty()) req.set_header("Content-Type", "application/json");
    const auto res = cli.send(req);
    return res ? HttpReply{res->status, res->body} : HttpReply{};
  });
}

HttpReply await(std::future<HttpReply>& reply, int timeoutMs = test::kHangGuardMs)
{
  const bool ready = test::waitFor([&] { return reply.wait_for(0ms) == std::future_status::ready; }, timeoutMs);
  EXPECT_TRUE(ready);
  return ready ? reply.get() : HttpReply{};
}

class AutomationWindow : public ::testing::Test {
protected:
  std::unique_ptr<ui::TfrmSkiv> window;
  int problems = 0;
  int questions = 0; // "save the changes?"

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
    window = std::make_unique<ui::TfrmSkiv>(StartupEnvironment{settings, {}},
                                            std::make_unique<CountingPrompts>(problems, questions));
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
    test::waitFor([&] { return window->automation()->handOff().hasPending(); });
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
  HttpReply answer;
  QDialog dialog(window.get());
  QTimer::singleShot(0, &dialog, [&] {
    reply = sendAsync(port(), "GET", "/paths");
    test::waitFor([&] { return window->automation()->handOff().hasPending(); });
    window->stopAutomationServer();
    // Still inside the dialog, whose loop holds the request: the stop did not wait for it.
    answer = await(reply);
    dialog.accept();
  });
  dialog.exec();
  EXPECT_EQ(window->automation(), nullptr);
  EXPECT_EQ(answer.status, 503);
  EXPECT_EQ(answer.body, R"({"error":"shutting down"})");
}

// Qt's shared pool starts its threads as the window's paints first need them, up to its limit:
// all of them are started now, so that a paint later in a test adds none to the process.
void startEverySharedPoolThread()
{
  QThreadPool& pool = *QThreadPool::globalInstance();
  const int threads = pool.maxThreadCount();
  QSemaphore started, release, done;
  for (int i = 0; i < threads; ++i)
    pool.start([&] {
      started.release();
      release.acquire();
      done.release();
    });
  started.acquire(threads); // every task holds a thread of its own
  release.release(threads);
  done.acquire(threads);
}

// 64 clients trickling header bytes and 500 idle ones: a normal request is still answered, and the
// window's event loop still runs, while every slow head is still coming and none is cut off; the
// server takes no thread for them. How fast is measured by the automation benchmarks.
TEST_F(AutomationWindow, SlowAndIdleClientsDelayNeitherARequestNorTheWindow)
{
  open(std::string("EnableServer=1"));
  ASSERT_NE(window->automation(), nullptr);
  startEverySharedPoolThread();
  const int threadsBefore = test::processThreadCount();
  std::vector<std::unique_ptr<test::LoopbackSocket>> tricklers;
  std::vector<std::unique_ptr<test::LoopbackSocket>> idle;
  for (int i = 0; i < 500; ++i) {
    idle.push_back(std::make_unique<test::LoopbackSocket>(port()));
    ASSERT_TRUE(idle.back()->ok());
  }
  // The slow heads begin last, so that their deadline counts from the requests' turn.
  for (int i = 0; i < 64; ++i) {
    tricklers.push_back(std::make_unique<test::LoopbackSocket>(port()));
    ASSERT_TRUE(tricklers.back()->send("G"));
  }
  // The server has taken every connection in when the oldest idle ones have made room.
  const size_t madeRoom = tricklers.size() + idle.size() - McpServerLimits{}.maxConnections;
  ASSERT_TRUE(test::waitFor([&] { return idle[madeRoom - 1]->closedWithin(0ms); }));

  const std::string head = "ET / HTTP/1.1\r\nX-Slow: " + std::string(100, 'a');
  size_t at = 0;
  auto trickle = [&] {
    for (auto& t : tricklers) (void)t->send(head.substr(at % head.size(), 1));
    ++at;
  };
  for (const char* path : {"/", "/doc", "/"}) {
    test::LoopbackSocket normal(port());
    ASSERT_TRUE(normal.send(fmt::format("GET {} HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", path)));
    bool loopRan = false; // a timer of the window's thread fired while the request was out
    QTimer::singleShot(0, [&] { loopRan = true; });
    std::string reply;
    test::waitFor([&] {
      trickle();
      if (reply.empty()) reply = normal.takeReply();
      return !reply.empty() && loopRan;
    });
    EXPECT_TRUE(loopRan) << path;
    EXPECT_NE(reply.find(" 200 "), std::string::npos) << path << reply;
    for (auto& t : tricklers) EXPECT_FALSE(t->closedWithin(0ms)) << path << ": the slow heads are still coming";
  }
  EXPECT_LE(test::processThreadCount(), threadsBefore);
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

TEST_F(AutomationWindow, EditingRoutesRunTheWindowsOwnCommands)
{
  open(std::string("EnableServer=1"));
  ASSERT_NE(window->automation(), nullptr);
  const EditContext ctx = window->tools().editContext();
  auto line = ctx.newShape();
  line->drawLinePath({100, 100}, {300, 100});
  const int32_t id = ctx.addToDocument(std::move(line))->ID();
  TakeUndoSnapshot(ctx);

  // View All: the reply tells the view the canvas now shows.
  auto fit = sendAsync(port(), "POST", "/viewport/fit");
  const JsonValue fitted = parseJsonText(await(fit).body);
  const ViewState& view = window->state().view;
  EXPECT_NEAR(double(fitted["scale"]), view.FScale.x, 0.001);
  EXPECT_NEAR(double(fitted["offsetX"]), view.FOffset.x, 0.001);
  EXPECT_NEAR(double(fitted["offsetY"]), view.FOffset.y, 0.001);
  EXPECT_NE(view.FOffset, TPointF(0, 0)); // the line lies far from the origin

  // The mark takes the length set on the marking tab.
  window->numberBoxes().nbMarkLen1->setValue(5);
  auto mark = sendAsync(port(), "POST", "/distance_marking", fmt::format(R"({{"refShapeId":{},"x":150,"y":100}})", id));
  const JsonValue marked = parseJsonText(await(mark).body);
  ASSERT_EQ(marked["ok"], true);
  const TSK_Path* tick = nullptr;
  for (const TSK_Path* s : *window->state().document.PathList)
    if (s->ID() == int32_t(marked["id"])) tick = s;
  ASSERT_TRUE(tick);
  EXPECT_NEAR(std::fabs(tick->FEndPt.y - tick->FStartPt.y), 5.0f, 1e-4);
  EXPECT_TRUE(CanUndo(window->state().undo));

  // A new document over unsaved work: no question, an empty untitled drawing and memo.
  window->documentPart().memoProject->setPlainText("notes");
  window->state().document.FFilename = "/somewhere/pattern.skc";
  ASSERT_TRUE(window->state().document.PathList->FIsChanged);
  auto fresh = sendAsync(port(), "POST", "/doc/new");
  EXPECT_EQ(await(fresh).body, R"({"ok":true})");
  EXPECT_EQ(questions, 0);
  EXPECT_EQ(window->state().document.PathList->count(), 0);
  EXPECT_TRUE(window->state().document.FFilename.empty());
  EXPECT_TRUE(window->documentPart().memoProject->toPlainText().isEmpty());
  EXPECT_FALSE(window->state().document.PathList->FIsChanged);
  auto doc = sendAsync(port(), "GET", "/doc");
  EXPECT_EQ(parseJsonText(await(doc).body)["shapeCount"], 0);
}

} // namespace
} // namespace skivora

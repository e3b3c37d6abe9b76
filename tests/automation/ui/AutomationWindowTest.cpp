// The automation interface in the main window, spoken to over real HTTP from another thread
// while the window runs its event loop: started only when the settings file enables it (and
// silently not when its port is taken), reads answered and changes held while a modal dialog is
// open, a held change run after it closes or refused when it stays open, a stop that returns at
// once with a request waiting, and a shape the user drew read back.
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
  int status = -1; // no reply within the client's timeout
  std::string body;
  std::string retryAfter;
};

// A request from another thread; the caller keeps the window's event loop running.
std::future<HttpReply> sendAsync(int port, std::string method, std::string path, std::string body = {},
                                 int timeoutSeconds = 20)
{
  return std::async(std::launch::async, [=] {
    httplib::Client cli("127.0.0.1", port);
    cli.set_read_timeout(timeoutSeconds, 0);
    httplib::Request req;
    req.method = method;
    req.path = path;
    req.body = body;
    if (!body.empty()) req.set_header("Content-Type", "application/json");
    const auto res = cli.send(req);
    return res ? HttpReply{res->status, res->body, res->get_header_value("Retry-After")} : HttpReply{};
  });
}

// The body of a 200 reply; null for any other.
JsonValue bodyOf200(const HttpReply& reply)
{
  return reply.status == 200 ? parseJsonText(reply.body) : JsonValue();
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
  // A line drawn as the user draws it, one step of Undo; its id.
  int32_t addLine(TPointF from, TPointF to)
  {
    const EditContext ctx = window->tools().editContext();
    auto line = ctx.newShape();
    line->drawLinePath(from, to);
    const int32_t id = ctx.addToDocument(std::move(line))->ID();
    TakeUndoSnapshot(ctx);
    return id;
  }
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

constexpr const char* kLineBody = R"({"x1":0,"y1":0,"x2":10,"y2":5})";

TEST_F(AutomationWindow, AChangeSentDuringAModalDialogRunsAfterItCloses)
{
  open(std::string("EnableServer=1"));
  ASSERT_NE(window->automation(), nullptr);
  std::future<HttpReply> reply;
  bool answeredWhileOpen = true;
  QDialog dialog(window.get());
  QTimer::singleShot(0, &dialog, [&] {
    reply = sendAsync(port(), "POST", "/shapes/line", kLineBody);
    // The dialog's own event loop runs while the change waits.
    test::waitFor([&] { return window->automation()->handOff().hasPending(); });
    QElapsedTimer held;
    held.start();
    while (held.elapsed() < 300) QApplication::processEvents(QEventLoop::AllEvents, 10);
    answeredWhileOpen = reply.wait_for(0ms) == std::future_status::ready;
    dialog.accept();
  });
  dialog.exec();
  EXPECT_FALSE(answeredWhileOpen);
  const HttpReply added = await(reply);
  EXPECT_EQ(added.status, 200);
  EXPECT_EQ(bodyOf200(added)["ok"], true);
  EXPECT_EQ(window->state().document.PathList->count(), 1);
}

// The clients' timeouts are the bounds: a read answered within a few seconds, a change within 15.
TEST_F(AutomationWindow, AModalDialogLetsReadsThroughAndRefusesAChangeItHoldsTooLong)
{
  open(std::string("EnableServer=1"));
  ASSERT_NE(window->automation(), nullptr);
  const int32_t id = addLine({1, 2}, {12.7f, 10});
  const TShapeList& shapes = *window->state().document.PathList;
  const bool changedBefore = shapes.FIsChanged;

  HttpReply doc, shape, paths, change;
  QDialog dialog(window.get());
  QTimer::singleShot(0, &dialog, [&] {
    auto changeReply = sendAsync(port(), "POST", "/shapes/line", kLineBody, 15);
    auto docReply = sendAsync(port(), "GET", "/doc", {}, 5);
    auto shapeReply = sendAsync(port(), "GET", fmt::format("/shapes/{}", id), {}, 5);
    doc = await(docReply);
    shape = await(shapeReply);
    // A read that comes after the change has been waiting a while is answered too.
    test::waitFor([&] { return window->automation()->handOff().hasPending(); });
    auto pathsReply = sendAsync(port(), "GET", "/paths", {}, 5);
    paths = await(pathsReply);
    change = await(changeReply);
    dialog.accept();
  });
  dialog.exec();

  EXPECT_EQ(doc.status, 200);
  EXPECT_EQ(bodyOf200(doc)["shapeCount"], 1);
  EXPECT_EQ(shape.status, 200);
  EXPECT_EQ(bodyOf200(shape)["id"], id);
  EXPECT_EQ(paths.status, 200);
  EXPECT_EQ(bodyOf200(paths)["count"], 1);
  EXPECT_EQ(change.status, 503);
  EXPECT_EQ(change.body, R"({"error":"window busy"})");
  EXPECT_FALSE(change.retryAfter.empty());
  EXPECT_EQ(shapes.count(), 1);
  EXPECT_EQ(shapes.FIsChanged, changedBefore);

  // Requests run in their order: had the refused change stayed in the queue, it would have run
  // before this read.
  auto after = sendAsync(port(), "GET", "/doc");
  EXPECT_EQ(bodyOf200(await(after))["shapeCount"], 1);
  EXPECT_EQ(shapes.count(), 1);
  auto retried = sendAsync(port(), "POST", "/shapes/line", kLineBody);
  EXPECT_EQ(bodyOf200(await(retried))["ok"], true);
  EXPECT_EQ(shapes.count(), 2);
}

TEST_F(AutomationWindow, ShuttingDownWithARequestWaitingReturnsAtOnce)
{
  open(std::string("EnableServer=1"));
  ASSERT_NE(window->automation(), nullptr);
  std::future<HttpReply> reply;
  HttpReply answer;
  QDialog dialog(window.get());
  QTimer::singleShot(0, &dialog, [&] {
    reply = sendAsync(port(), "POST", "/shapes/line", kLineBody);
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

TEST_F(AutomationWindow, WhileAButtonIsHeldOnTheCanvasAReadIsAnsweredAndAChangeWaits)
{
  open(std::string("EnableServer=1"));
  ASSERT_NE(window->automation(), nullptr);
  window->state().input.FIsMouseDown = true; // a drag in progress
  EXPECT_FALSE(window->automation()->mayRunNow());
  auto change = sendAsync(port(), "POST", "/shapes/line", kLineBody);
  auto read = sendAsync(port(), "GET", "/doc");
  EXPECT_EQ(await(read).status, 200);
  test::waitFor([&] { return change.wait_for(0ms) == std::future_status::ready; }, 300);
  EXPECT_NE(change.wait_for(0ms), std::future_status::ready);
  EXPECT_EQ(window->state().document.PathList->count(), 0);
  window->state().input.FIsMouseDown = false;
  EXPECT_EQ(await(change).status, 200);
  EXPECT_EQ(window->state().document.PathList->count(), 1);
}

TEST_F(AutomationWindow, EditingRoutesRunTheWindowsOwnCommands)
{
  open(std::string("EnableServer=1"));
  ASSERT_NE(window->automation(), nullptr);
  const int32_t id = addLine({100, 100}, {300, 100});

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

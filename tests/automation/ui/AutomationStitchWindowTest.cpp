// Stitching routes in the main window over real HTTP: a rectangle drawn and pricked round leaves
// the pricking tab as the user set it (pitch box, pitch mode, corner mode, iron), Undo takes all
// its holes away in one step, and setting a thread ticks the "Show Stitches" box.
#include "automation/ui/AutomationController.h"
#include "document/DocumentState.h"
#include "document/LayerState.h"
#include "document/SettingsState.h"
#include "document/StitchState.h"
#include "document/ui/NumberBox.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "platform/Json.h"
#include "shell/ui/StitchSimulationController.h"
#include "shell/ui/TfrmSkiv.h"
#include "support/AgreeingPrompts.h"
#include "support/TestEnvironment.h"
#include "support/WaitFor.h"
#include "tools/ui/PrickingController.h"
#include "tools/ui/PrickingIronTree.h"
#include "tools/ui/ToolsController.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <fmt/format.h>
#include <future>
#include <gtest/gtest.h>
#include <httplib.h>

namespace skivora {
namespace {

using namespace std::chrono_literals;

// The fixture builds a real main window with its automation server switched on, and the tests
// drive it both ways: through HTTP requests and by touching widgets and actions directly. Each
// request is sent by a worker thread while the test's own thread keeps the window alive to answer
// it. The tests then compare the replies with the window's document, settings and controls, which
// they read from the test's thread between requests.
class AutomationStitchWindow : public ::testing::Test {
protected:
  std::unique_ptr<ui::TfrmSkiv> window;

  void SetUp() override
  {
    const std::filesystem::path settings = test::makeSettingsFolderWithoutDemo("automation-stitch-window");
    // The server setting goes into the options file before the window is constructed with that
    // folder. It is appended to the existing content, so the other options stay as they were.
    test::writeFileBytes(settings / "sk_options.ini",
                         test::readFileBytes(settings / "sk_options.ini") + "[MCP]\r\nEnableServer=1\r\n");
    window =
        std::make_unique<ui::TfrmSkiv>(StartupEnvironment{settings, {}}, std::make_unique<test::AgreeingPrompts>());
    // The port is chosen before FormCreate, and the server object is expected to exist once that
    // has returned. With 0 the real number is known only afterwards, so post() asks for it on each
    // call.
    window->setAutomationPort(0);
    ASSERT_TRUE(window->FormCreate());
    window->resize(1280, 800);
    window->show();
    QApplication::processEvents();
    ASSERT_NE(window->automation(), nullptr);
  }
  void TearDown() override
  {
    window->state().document.MarkModified(false);
    window.reset();
  }

  // A POST from another thread while the window's event loop runs; the reply's body, parsed.
  JsonValue post(const std::string& path, const std::string& body)
  {
    // Read here, on the window's thread, so that the worker gets a plain number and copies of the
    // strings and never touches the window.
    const int port = window->automation()->port();
    auto reply = std::async(std::launch::async, [=] {
      httplib::Client cli("127.0.0.1", port);
      cli.set_read_timeout(20, 0);
      const auto res = cli.Post(path, body, "application/json");
      return res ? res->body : std::string();
    });
    // Calling get() straight away would block the thread that has to answer the request. Polling
    // with a zero wait lets the window work until the reply is there.
    const bool ready = test::waitFor([&] { return reply.wait_for(0ms) == std::future_status::ready; }, 20000);
    EXPECT_TRUE(ready) << path;
    // After a timeout get() is not called and the caller receives an empty value. The future's
    // destructor still waits for the worker to end.
    return ready ? parseJsonText(reply.get()) : JsonValue();
  }
  size_t holeCount()
  {
    size_t n = 0;
    for (const TSK_Path* s : *window->state().document.PathList) n += s->FShapeType == TShapeKind::StitchHole;
    return n;
  }
};

TEST_F(AutomationStitchWindow, ARectanglePrickedRoundLeavesThePrickingTabAsItWasAndUndoesInOneStep)
{
  const TPointF c[] = {{0, 0}, {40, 0}, {40, 20}, {0, 20}};
  // The modulo closes the outline: for i = 3 the line runs from (0,20) back to c[0]. The sides are
  // four separate shapes.
  for (int i = 0; i < 4; ++i)
    post("/shapes/line",
         fmt::format(R"({{"x1":{},"y1":{},"x2":{},"y2":{}}})", c[i].x, c[i].y, c[(i + 1) % 4].x, c[(i + 1) % 4].y));
  ASSERT_EQ(window->state().document.PathList->count(), 4);

  // The user's choices: fixed pitch 3 in inches, the smart corner mode.
  ui::PrickingController& tab = window->pricking();
  window->state().settings.FOptions.UnitMode = TUnitMode::umIN;
  tab.rbFixedPitch->setChecked(true);
  window->prickingIrons().nbFixedPitchLen1->setValue(0.125);
  tab.cmbCornerMode->setCurrentIndex(0);
  const TPrickingIron* iron = window->state().stitch.FSelectedPrickingIron.get();
  ASSERT_NE(iron, nullptr);
  // Copied by value, because comparing the pointer alone would miss a change made inside the same
  // iron.
  const std::string blade = iron->FBladeType;

  // The request differs from the tab in mode, corner mode and pitch, so a leaked value would show.
  // The outline is 2 * (40 + 20) = 120 long, and 30 holes round it give a pitch of 4.
  const JsonValue reply =
      post("/stitch/loop", R"({"pointOnLoop":{"x":20,"y":0},"mode":"count","holeCount":30,"cornerMode":2,"pitchMm":4,)"
                           R"("stitchType":"round"})");
  ASSERT_EQ(reply["ok"], true) << reply.dump();
  EXPECT_EQ(reply["createdIds"].size(), 30u);
  EXPECT_EQ(reply["actualPitchMm"], 4);
  EXPECT_EQ(holeCount(), 30u);

  EXPECT_TRUE(tab.rbFixedPitch->isChecked());
  EXPECT_DOUBLE_EQ(window->prickingIrons().nbFixedPitchLen1->Value(), 0.125);
  EXPECT_EQ(tab.cmbCornerMode->currentIndex(), 0);
  EXPECT_EQ(window->state().stitch.FSelectedPrickingIron.get(), iron);
  EXPECT_EQ(iron->FBladeType, blade);
  EXPECT_EQ(window->state().layers.FActiveLayer, 0);

  // One trigger must remove all 30 holes yet keep the four lines, which came from earlier
  // requests.
  window->tools().actUndo->trigger();
  QApplication::processEvents();
  EXPECT_EQ(holeCount(), 0u);
  EXPECT_EQ(window->state().document.PathList->count(), 4);
}

TEST_F(AutomationStitchWindow, SettingAThreadTicksShowStitches)
{
  // The only hole in the document, hence the count of 1 expected from the thread request.
  post("/shapes/stitch_hole", R"({"cx":5,"cy":5})");
  ui::StitchSimulationController& simulation = window->stitchSimulation();
  ASSERT_NE(simulation.chkShowStitchPattern, nullptr);
  // Checked beforehand so that the tick found later must come from the thread request.
  EXPECT_FALSE(simulation.chkShowStitchPattern->isChecked());
  EXPECT_EQ(post("/thread", R"({"code":"MEISI_SF:MS101"})")["applied"], 1);
  EXPECT_TRUE(window->state().settings.FOptions.ShowStitchPattern);
  EXPECT_TRUE(simulation.chkShowStitchPattern->isChecked());
}

} // namespace
} // namespace skivora

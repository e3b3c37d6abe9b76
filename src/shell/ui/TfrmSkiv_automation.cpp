// The main window's automation interface: started as start-up's last step when the settings
// file enables it, stopped as shut-down's first.
#include "automation/ui/AutomationController.h"
#include "shell/DocumentCommands.h"
#include "shell/ui/MarkingController.h"
#include "shell/ui/StitchSimulationController.h"
#include "shell/ui/TfrmSkiv.h"
#include "tools/ui/LintController.h"
#include "tools/ui/PrickingController.h"

namespace skivora::ui {
namespace {

// The window's part of the routes, from its tabs and commands.
class WindowForAutomation final : public AutomationWindow {
public:
  explicit WindowForAutomation(TfrmSkiv& window) : m_window(window) {}
  void NewDocumentWithoutAsking() override { m_window.documents().NewProjectWithoutAsking(); }
  MarkingToolOptions markingOptions() const override { return m_window.marking().markingOptions(); }
  ChainPrickOptions prickingOptions() const override { return m_window.pricking().options().chain; }
  void showStitchPattern() override { m_window.stitchSimulation().SetStitchPatternShown(true); }

private:
  TfrmSkiv& m_window;
};

} // namespace

void TfrmSkiv::startAutomationServer()
{
  if (m_automation) return;
  try {
    auto automation = std::make_unique<AutomationController>(tools(), canvas(), lint(), m_automationPort,
                                                             std::make_unique<WindowForAutomation>(*this), this);
    automation->Start();
    m_automation = automation.release();
  } catch (const std::exception&) {
    // Another program (or window) has the port: the program runs on without the interface and
    // says nothing, as nobody asked for it in this window.
  }
}

void TfrmSkiv::stopAutomationServer()
{
  if (!m_automation) return;
  AutomationController* automation = m_automation;
  m_automation = nullptr;
  automation->Stop();
  delete automation;
}

} // namespace skivora::ui

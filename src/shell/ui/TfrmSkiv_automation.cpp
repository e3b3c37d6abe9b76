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

void TfrmSkiv::startAutomationServer()
{
  if (m_automation) return;
  try {
    AutomationWindowHooks hooks{
        [this] { documents().NewProjectWithoutAsking(); }, [this] { return marking().markingOptions(); },
        [this] { return pricking().options().chain; }, [this] { stitchSimulation().SetStitchPatternShown(true); }};
    auto automation =
        std::make_unique<AutomationController>(tools(), canvas(), lint(), m_automationPort, std::move(hooks), this);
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

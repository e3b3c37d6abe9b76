// The main window's automation interface: started as start-up's last step when the settings
// file enables it, stopped as shut-down's first.
#include "automation/ui/AutomationController.h"
#include "shell/ui/TfrmSkiv.h"
#include "tools/ui/LintController.h"

namespace skivora::ui {

void TfrmSkiv::startAutomationServer()
{
  if (m_automation) return;
  auto automation = std::make_unique<AutomationController>(tools(), canvas(), lint(), m_automationPort, this);
  try {
    automation->Start();
  } catch (const std::exception&) {
    // Another program (or window) has the port: the program runs on without the interface and
    // says nothing, as the user never asked for it in this window.
    return;
  }
  m_automation = automation.release();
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

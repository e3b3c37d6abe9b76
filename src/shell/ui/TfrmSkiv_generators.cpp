// The main window's launcher of the bonus features: the generators' part with the tools of the
// other parts it opens.
#include "document/SettingsState.h"
#include "generators/ui/GeneratorsController.h"
#include "generators/ui/PatternAidsController.h"
#include "io/ui/StlExportController.h"
#include "shell/ui/OpenURL.h"
#include "shell/ui/TfrmSkiv.h"

namespace skivora::ui {

// Gives the generators' part what it needs from the window and joins it to tools that other parts
// own. The hooks are moved into the controller, and m_generatorsPart points to what addPart
// returns. The canvas and tools parts are dereferenced here, so they must exist before this call.
// The export and pattern-aid parts are reached only when a tool runs, and the video address
// follows the language of that moment.
void TfrmSkiv::addGeneratorsPart()
{
  GeneratorsController::Hooks hooks;
  hooks.globalEdit = m_globalEdit.get();
  hooks.openLink = [](const QString& address) { OpenURL(address); };
  hooks.videoAddress = [this] {
    const MakerAddresses& a = m_makerAddresses;
    return QString::fromStdString(MakerAddresses::edition(a.videoChannel, a.videoChannelJa, m_state->settings.FLangID));
  };
  hooks.showProblem = [this](const QString& text) { m_prompts->showProblem(this, text); };
  m_generatorsPart =
      &addPart(std::make_unique<GeneratorsController>(*m_state, *this, *m_canvasPart, *m_toolsPart, std::move(hooks)));
  m_generatorsPart->setTool(GeneratorsController::kStlExport, [this] { m_stlExportPart->actExportAsSTLExecute(); });
  m_generatorsPart->setTool(GeneratorsController::kDiceCup,
                            [this] { m_patternAidsPart->actSecret_MakeDiceCup->trigger(); });
  m_generatorsPart->setTool(GeneratorsController::kLetterStamp,
                            [this] { m_patternAidsPart->actSecret_letter_stamp_simulator->trigger(); });
}

} // namespace skivora::ui

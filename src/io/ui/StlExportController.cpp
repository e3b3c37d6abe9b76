/*
 * Connects the menu command to the options dialog. Each trigger asks the callback for the current
 * selection and passes on the language, shapes and unit afresh, so the kept dialog never relies on
 * the values of an earlier run.
 */
#include "io/ui/StlExportController.h"

#include "document/DocumentState.h"
#include "document/EditorState.h"
#include "document/SettingsState.h"
#include "geometry/ShapeList.h"
#include "io/ui/TfrmSTLExportOptions.h"
#include "translations/TMultiLang.h"

#include <QAction>
#include <QMenu>

namespace skivora::ui {

StlExportController::StlExportController(EditorState& state, MainWindowFrame& frame, SelectedShapes selected,
                                         ShowMessage message)
    : m_state(state), m_frame(frame), m_selected(std::move(selected)), m_message(std::move(message))
{
  // The parent window deletes the dialog, so the destructor has nothing to free.
  m_dialog = new TfrmSTLExportOptions(frame.window());
  m_dialog->setWindowModality(Qt::ApplicationModal);
  actExportAsSTL = frame.addAction(frame.menu(MainMenu::File), "actExportAsSTL", "3D Pattern STL Export");
  connect(actExportAsSTL, &QAction::triggered, this, [this] { actExportAsSTLExecute(); });
}

StlExportController::~StlExportController() = default;

void StlExportController::actExportAsSTLExecute()
{
  const std::vector<TSK_Path*> selected = m_selected();
  const SettingsState& settings = m_state.settings;
  if (selected.empty()) {
    // The message callback may be empty; the command then ends silently.
    if (m_message) m_message(QString::fromStdString(settings.message("stl_msg_no_selection")));
    return;
  }
  m_dialog->setMultiLang(settings.FMultiLang, settings.FLangID);
  m_frame.PrepareDialog(m_dialog);
  const TShapeList& document = *m_state.document.PathList;
  // A vector of plain pointers does not convert to one of const pointers, hence the copy; the
  // shapes themselves are not copied. The group ids come from the whole document, not just the
  // selection.
  m_dialog->SetupForExport(std::vector<const TSK_Path*>(selected.begin(), selected.end()), GetGroupIDs(document),
                           settings.FOptions.UnitMode);
  if (m_run)
    m_run(*m_dialog);
  else
    m_dialog->exec();
}

} // namespace skivora::ui

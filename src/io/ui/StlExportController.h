#pragma once
// The STL export's part of the main window: the File menu's "3D Pattern STL Export" command.
// It hands the selected shapes, the document's group ids and the display unit to the STL
// export dialog, which is made once and kept for the run, and shows it modally. With nothing
// selected it only says so.
#include "document/ui/MainWindowFrame.h"

#include <QObject>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QString;
class TSK_Path;

namespace skivora {
class EditorState;
}

namespace skivora::ui {

class TfrmSTLExportOptions;

class StlExportController final : public QObject, public WindowPart {
  Q_OBJECT
public:
  // The window's selection as its selection commands collect it.
  using SelectedShapes = std::function<std::vector<TSK_Path*>()>;
  using RunDialog = std::function<void(TfrmSTLExportOptions&)>;
  using ShowMessage = std::function<void(const QString&)>;

  StlExportController(EditorState& state, MainWindowFrame& frame, SelectedShapes selected, ShowMessage message);
  ~StlExportController() override;

  QAction* actExportAsSTL = nullptr;
  TfrmSTLExportOptions& dialog() { return *m_dialog; }
  // Shows the dialog; modal unless a test hands in its own way of running it.
  void setRunDialog(RunDialog run) { m_run = std::move(run); }

  void actExportAsSTLExecute();

private:
  EditorState& m_state;
  MainWindowFrame& m_frame;
  SelectedShapes m_selected;
  ShowMessage m_message;
  RunDialog m_run;
  TfrmSTLExportOptions* m_dialog = nullptr; // a child of the window
};

} // namespace skivora::ui

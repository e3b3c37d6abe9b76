#pragma once
// The main window's part for the parts repository: the model and its files, the repository
// window, and the commands that open it (Y), register the selection as a part and import a
// folder of parts.
#include "document/ui/MainWindowFrame.h"
#include "shell/PartsRepository.h"
#include "shell/ui/PrintController.h"

#include <QObject>
#include <memory>

class QAction;
class TSK_Path;

namespace skivora {
class EditorState;
}

namespace skivora::ui {

class CanvasController;
class TfrmRepository;
class TfrmSkiv;
class ToolsController;

class RepositoryController final : public QObject, public WindowPart, public ToolWindows {
  Q_OBJECT
public:
  RepositoryController(TfrmSkiv& window, CanvasController& canvas, ToolsController& tools);
  ~RepositoryController() override;

  PartsRepository& repository() { return *m_repository; }
  TfrmRepository& form() { return *m_form; }
  // The repository window goes out of the way of the print preview.
  void hideToolWindows() override;

  // Start-up, after the built-in parts are unpacked.
  void load();
  // Shut-down's writes (PartsRepository::ShutdownWrites); damaged files kept aside are told.
  std::vector<ShutdownWrite> shutdownWrites();
  // Writes the parts waiting to be written, the index and the tree after an edit in the
  // repository window; a failure is told, and the next edit or shut-down tries again.
  void saveAfterEdit();

  void btnOpenRepositoryClick();
  void miToPartsClick();
  void actImportRepositoryExecute();
  // A copy of the part on the canvas: at p turned by u, or near the view's top left at (-1, -1).
  TSK_Path* PlaceTemplateCopy(const TSK_Path& part, TPointF p, TPointF u);
  // The template the dot tool places: the window's selected part while the window shows.
  TSK_Path* visibleSelectedTemplate() const;

  QAction* actOpenRepository = nullptr;
  QAction* miToParts = nullptr;
  QAction* actImportRepository = nullptr;

private:
  PartReadContext readContext() const;
  QString text(const char* key, const char* english) const;
  // Tells that the repository could not be written, over the repository window when it shows.
  void tellWriteFailure(const std::exception& e);
  void tellKeptAside();

  TfrmSkiv& m_window;
  EditorState& m_state;
  CanvasController& m_canvas;
  ToolsController& m_tools;
  std::unique_ptr<PartsRepository> m_repository;
  TfrmRepository* m_form = nullptr; // a child of the window
};

} // namespace skivora::ui

#pragma once
// The document's part of the main window: the File menu's New, Open, Open Demo, Save and Save As,
// Clear All, the project memo under the canvas, the auto-save timer and the reopening of
// auto-saved work at start-up. The commands themselves live in DocumentCommands; this part
// connects them to the window's controls and dialogs.
#include "document/ui/MainWindowFrame.h"

#include <QObject>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QPlainTextEdit;
class QTimer;
class QToolButton;

namespace skivora {
class DocumentCommands;
class DocumentPrompts;
class EditorState;
} // namespace skivora

namespace skivora::ui {

class CanvasController;
class TfrmSkiv;
class ToolsController;

class DocumentController final : public QObject, public WindowPart {
  Q_OBJECT
public:
  DocumentController(TfrmSkiv& window, CanvasController& canvas, ToolsController& tools);
  ~DocumentController() override;

  DocumentCommands& documents() { return *m_documents; }
  bool loadProject(const std::string& path);
  bool recoverAutoSave();
  // The demo document at start-up (the start-up order decides whether it is wanted).
  void openDemoAtStartup();
  void Expander1Click();
  // While on, the documents' messages wait instead of being shown: start-up opens documents
  // (and reads the parts repository) before the window is on screen, and their messages belong
  // over it.
  void holdMessages(bool hold) { m_holding = hold; }
  // Takes a message while holding; false when it is to be shown now.
  bool holdMessage(const std::string& text);
  // Shows the messages that waited, in order, over the window.
  void showHeldMessages();

  QAction* actNewProject = nullptr;
  QAction* actLoadProject = nullptr;
  QAction* actOpenDemoProject = nullptr;
  QAction* actSaveProject = nullptr;
  QAction* actSaveProjectAs = nullptr;
  QAction* actClearAll = nullptr;
  QToolButton* btnClearAll = nullptr;
  QToolButton* Expander1 = nullptr;
  QPlainTextEdit* memoProject = nullptr;
  QTimer* TimerAutoSave = nullptr; // 1000 ms, running from the start

private:
  EditorState& m_state;
  std::unique_ptr<DocumentPrompts> m_host;
  std::unique_ptr<DocumentCommands> m_documents;
  TfrmSkiv& m_window;
  bool m_holding = false;
  std::vector<std::string> m_held;
};

} // namespace skivora::ui

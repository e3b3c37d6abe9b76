#pragma once
// The automation interface in the main window: the server on the loopback port and the hand-off
// of its requests to the window's thread, where the route table runs on the window's editor.
//
// A change waits while a modal dialog or a pop-up menu is open or a button is held on the
// canvas: those run event loops of their own that hold shapes a route might delete. It runs as
// soon as they end, or is answered "window busy" when they last more than a few seconds. Reads
// are answered meanwhile.
#include "automation/McpContext.h"
#include "automation/McpHandOff.h"
#include "automation/McpServer.h"

#include <QObject>
#include <memory>

class QTimer;

namespace skivora::ui {

class CanvasController;
class LintController;
class ToolsController;

// What only the main window around the canvas can do for a route: the New command without its
// question, the marking tabs' values, the pricking tab's choices, and the simulated thread shown
// with its box ticked. Without one the editor's part acts alone (the settings' values).
class AutomationWindow {
public:
  virtual ~AutomationWindow() = default;
  virtual void NewDocumentWithoutAsking() = 0;
  virtual MarkingToolOptions markingOptions() const = 0;
  virtual ChainPrickOptions prickingOptions() const = 0;
  virtual void showStitchPattern() = 0;
};

class AutomationController final : public QObject, public McpMainThread {
  Q_OBJECT
public:
  // Nothing listens before Start.
  AutomationController(ToolsController& tools, CanvasController& canvas, LintController& lint, int port,
                       std::unique_ptr<AutomationWindow> window = nullptr, QObject* parent = nullptr);
  ~AutomationController() override;

  // Throws McpServerError when the port cannot be bound.
  void Start();
  // Answers the waiting requests 503, then stops the server; returns at once even with requests
  // waiting for this thread.
  void Stop();
  bool isListening() const { return m_server.isListening(); }
  int port() const { return m_server.port(); }
  McpHandOff& handOff() { return m_handOff; }

  // Whether a change may run now (no modal dialog, pop-up menu or button held on the canvas).
  bool mayRunNow() const;

  // McpMainThread
  void wake() override;

private:
  class WindowServices;
  ToolsController& m_tools;
  CanvasController& m_canvas;
  std::unique_ptr<WindowServices> m_services;
  McpHandOff m_handOff;
  TSKMCPServer m_server;
  QTimer* m_retry = nullptr;

  void runWaiting();
};

} // namespace skivora::ui

#pragma once
// The simulated thread's part of the main window: the thread painted over the drawing, the
// loose-hole rings and the thread list with its shop menu, the switches (F6, always show, the
// "Show Stitches", "Even", "Odd" and "Hide drawing lines" boxes) and the thread picker command
// with its ways in: the View and Tools menus and the "Change Thread" button over the canvas.
#include "canvas/CanvasScene.h"
#include "canvas/StitchSimulation.h"
#include "canvas/ThreadListPanel.h"
#include "document/ui/MainWindowFrame.h"
#include "tools/ui/ToolsFeatures.h"

#include <QObject>
#include <QPointer>
#include <memory>
#include <string>
#include <vector>

class QAbstractButton;
class QAction;
class QCheckBox;
class QLabel;
class QMenu;

namespace skivora {
class EditorState;
}

namespace skivora::ui {

class CanvasController;
class ToolsController;
class TThreadPickerForm;
class WindowPrompts;

class StitchSimulationController final : public QObject,
                                         public WindowPart,
                                         public CanvasOverlays,
                                         public StitchPatternView {
  Q_OBJECT
public:
  // The picker is shown through the prompts (tests answer it there).
  StitchSimulationController(EditorState& state, MainWindowFrame& frame, WindowPrompts& prompts,
                             CanvasController& canvas, ToolsController& tools);
  ~StitchSimulationController() override;

  void paintOverlay(CanvasOverlayStep step, CanvasPainter& canvas, const PaintTarget& target) override;

  void actShowHideStitchingSimulatorExecute();
  void actToggleAlwaysShowStitchSimulatorExecute();
  void actChangeThreadColorExecute();
  // The simulation follows the leather simulator: every change of tool sets it.
  void SetStitchPatternShown(bool show) override;
  void TickShowStitches() override;
  void showSettings() override;
  void UpdateHideStrokes();
  void SetHideStrokes(bool value);
  void ShowThreadSitesMenu(const std::string& seriesKey, const QPoint& globalPos);
  // The thread-change button shows while the thread is simulated or the leather simulator is on,
  // 12 pixels inside the canvas's bottom-right corner.
  void UpdateStitchPatternOverlay();
  // The button's caption at the largest size from 17 down to 11 that fits it.
  void FitLabelFont();

  QAction* actShowHideStitchingSimulator = nullptr;
  QAction* actToggleAlwaysShowStitchSimulator = nullptr;
  QAction* actChangeThreadColor = nullptr;
  QCheckBox* chkShowStitchPattern = nullptr;
  QCheckBox* chkShowEvenStitches = nullptr;
  QCheckBox* chkShowOddStitches = nullptr;
  QCheckBox* FChkHideStrokes = nullptr;
  QAbstractButton* FBtnChangeThread = nullptr;
  QLabel* FBtnChangeThreadLbl = nullptr;
  // The shop menu last opened and its addresses.
  QPointer<QMenu> FThreadSiteMenu;
  std::vector<std::string> FThreadSiteURLs;
  // The thread list as last painted on the canvas.
  const ThreadListPanel& threadList() const { return m_threadList; }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  EditorState& m_state;
  MainWindowFrame& m_frame;
  WindowPrompts& m_prompts;
  CanvasController& m_canvas;
  ToolsController& m_tools;
  StitchSimulation m_simulation;
  ThreadListPanel m_threadList;
  bool m_listPressed = false; // a press on the thread list was taken; its release is too

  bool leatherSimulatorPressed() const;
  void refresh();
  void buildActions();
  void buildSwitches();
  void chkShowStitchPatternChange();
  void buildThreadButton();
  void UpdateThreadLinkCursor(const QPoint& p);
};

} // namespace skivora::ui

#pragma once
// The editing part of the main window: the drawing tools' option tabs, the undo history and the
// path conversion commands with their actions, the canvas input behind the canvas (its window
// host, the tools it dispatches to), the enabled state of the actions and the keyboard. It
// carries out what the canvas part reports (a tool button, a swatch) with the commands of tools/.
#include "canvas/CanvasQueryContext.h"
#include "canvas/DrawingToolSizes.h"
#include "canvas/Snapping.h"
#include "document/ui/MainWindowFrame.h"
#include "tools/EditContext.h"
#include "tools/ui/ToolsFeatures.h"

#include <QObject>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QKeyEvent;
class QRadioButton;
class QToolButton;

namespace skivora {
class CanvasInput;
class EditorState;
class GroupBoundsCache;
struct KeyPress;
struct SelectionMenuRequest;
enum class KeyCommand;
} // namespace skivora

namespace skivora::ui {

class CanvasController;

class ToolsController final : public QObject, public WindowPart {
  Q_OBJECT
public:
  ToolsController(EditorState& state, MainWindowFrame& frame, CanvasController& canvas);
  ~ToolsController() override;

  // The canvas input: the one record of the active tool.
  CanvasInput& canvasInput();
  // The window's parts this part calls (ToolsFeatures.h); each part puts itself in and takes
  // itself out.
  ToolsFeatures& features() { return m_features; }
  GroupBoundsCache& groupBounds();
  EditContext editContext();
  // The canvas queries of this moment, with the snap search a click runs.
  CanvasQueryContext queryContext() const;
  // The snap search's settings of this moment.
  SnapSettings snapSettings() const;
  // The option tabs' values, lengths in millimetres.
  DrawingToolOptions drawingToolOptions() const;

  // The start-up tool: Select, with the Home page.
  void selectStartTool();

  void TakeUndoSnapshot();
  void actUndoExecute();
  void actRedoExecute();
  void actConvertToPathExecute();
  void actConvertACopyToPathExecute();
  void actConvertArcToBezierExecute();
  // The manual link mode: the user clicks the holes of the thread one after the other.
  void actSelectNextStitchingHoleExecute();
  void ApplyLineLength(double lengthMm);
  void ApplyEllipseSize(double widthMm, double heightMm);
  // Enables the window's actions and controls by the selection and the undo stacks.
  void UpdateSelectionActions();
  // The pointer moved over the canvas: of the actions only the one that follows the shape under
  // it changes, so a move costs one hit test.
  void UpdatePointerActions();
  // The status line says what the next click of the offset tool does; other tools say nothing.
  void UpdateToolHint();

  // Keys: the window hands its key events here.
  static KeyPress keyPressOf(const QKeyEvent& event);
  // Returns the command left for the window's other parts (KeyCommands.h).
  KeyCommand FormKeyDown(const KeyPress& key);
  void FormKeyUp(bool shiftReleased);
  // Gives every action of the shortcut table its key (actions made later get theirs when the
  // window runs this again).
  void applyActionShortcuts();

  QWidget* tabTop_Line = nullptr;
  QWidget* tabTop_Rect = nullptr;
  QWidget* tabTop_Ellipse = nullptr;
  QWidget* tabTop_Arc = nullptr;
  QRadioButton* rbLineAngleNone = nullptr;
  QRadioButton* rbLineHorizontal = nullptr;
  QRadioButton* rbLineRelativeAngle = nullptr;
  QRadioButton* rbArc_R = nullptr;
  QRadioButton* rbArc_HalfMoonRatio = nullptr;
  QRadioButton* rbArc_3_points = nullptr;
  QAction* actUndo = nullptr;
  QAction* actRedo = nullptr;
  QAction* actConvertToPath = nullptr;
  QAction* actConvertACopyToPath = nullptr;
  QAction* actConvertArcToBezier = nullptr;
  QAction* actSelectNextStitchingHole = nullptr;
  QAction* actCenterLine = nullptr;
  QToolButton* btnUndo = nullptr;
  QToolButton* BtnRedo = nullptr;
  QToolButton* btnLineSymmetry = nullptr;
  QToolButton* btnDelete = nullptr;
  QToolButton* btnResetView = nullptr;
  // The home bar's buttons after Undo and Redo: Symmetry, Delete and View All, on the actions
  // other parts make (the window runs this once they all exist).
  void buildHomeCommandButtons();

  // The layers changed (undo, redo, a layer command): the layer list is rebuilt.
  void RefreshLayerList();
  // The drawing check follows the document (after a snapshot, undo, redo, a loaded document).
  void RefreshLint();
  // The same when the document is exactly the undo step with this serial.
  void RefreshLint(uint64_t serial);

signals:
  // The pointer moved over the canvas: panels shown over it on the way in may go.
  void pointerOverCanvas();
  void layerListChanged();

private:
  struct Parts;
  EditorState& m_state;
  MainWindowFrame& m_frame;
  CanvasController& m_canvas;
  ToolsFeatures m_features;
  std::unique_ptr<Parts> m_parts;

  void buildToolTabs();
  void buildActions();
  QToolButton* addHomeButton(const char* name, QAction* action);
  // A shape of another layer than the active one lies under the last pointer position.
  bool shapeOfAnotherLayerUnderPointer();
};

} // namespace skivora::ui

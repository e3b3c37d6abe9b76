#pragma once
// The editing part of the main window: the clipboard, selection, order, transform, alignment and
// layer actions with their menus, the layer list beside the canvas with its buttons and pop-up
// menu, and the dialogs these commands ask (move or copy, typed angle and ratio, layer name).
// Every command runs the plain functions of tools/ on the window's editor.
#include "document/ui/MainWindowFrame.h"
#include "tools/EditContext.h"
#include "tools/ui/ToolsFeatures.h"

#include <QObject>
#include <functional>
#include <map>
#include <optional>
#include <string>

class QAction;
class QCheckBox;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPushButton;

namespace skivora {
class EditorState;
}

namespace skivora::ui {

class CanvasController;
class TGlobalEdit;
class TfrmMoveOrCopy;
class ToolsController;
class WindowPrompts;

class EditController final : public QObject, public WindowPart, public SelectionMenuItems {
  Q_OBJECT
public:
  // globalEdit: the overlay editor the move-or-copy dialog's boxes open on a click (may be null).
  EditController(EditorState& state, MainWindowFrame& frame, WindowPrompts& prompts, CanvasController& canvas,
                 ToolsController& tools, TGlobalEdit* globalEdit);
  ~EditController() override;

  // The line commands act on the right-clicked shape, so they are offered only for a line.
  void prepareSelectionMenu(const SelectionMenuRequest& request) override;

  // Text operations on the focused memo, edit or number box: 0 copy, 1 cut, 2 paste. False (and
  // nothing done) when no such box has the focus.
  bool HandleEditClipboard(int operation);

  void actCopyToClipboardExecute();
  void actCutToClipboardExecute();
  void actPasteFromClipboardExecute();
  void actMoveOrCopyWithSetDistanceExecute();
  void actDeleteDuplicatesExecute();
  void actSelectAllExecute();
  void actSpecifyRotationAngleExecute();
  // Both axes, x only (sy = 1) or y only (sx = 1).
  void actSpecifyScaleRatioExecute(int axes);

  // Rebuilds the layer list from the document; an existing layer is made active.
  void RefreshLayerList();
  // Enables the layer actions by the list's selected row and its row count.
  void UpdateLayerActions();
  void actLayer_DeleteLayerExecute();
  void actLayer_ChangeNameExecute();

  // An action by its object name; null when there is none.
  QAction* action(const char* name) const;
  TfrmMoveOrCopy& moveOrCopyDialog() { return *m_moveOrCopy; }

  QListWidget* lbLayers = nullptr;
  QPushButton* btnAddLayer = nullptr;
  QPushButton* btnDeleteLayer = nullptr;
  QCheckBox* chkHighlightActiveLayer = nullptr;
  QMenu* pmnLayerList = nullptr;

private:
  EditorState& m_state;
  MainWindowFrame& m_frame;
  WindowPrompts& m_prompts;
  CanvasController& m_canvas;
  ToolsController& m_tools;
  TfrmMoveOrCopy* m_moveOrCopy = nullptr; // a child of the window
  std::map<std::string, QAction*> m_actions;
  bool m_rebuildingLayers = false;
  // A press on another row's check box makes that row current first; the check change then
  // returns to this layer, so a check box never changes the active layer.
  std::optional<int32_t> m_returnToLayer;

  EditContext ctx() const;
  QAction* add(QMenu* menu, const char* name, const char* designText, std::function<void()> run);
  QString text(const char* key, const char* english) const;
  void showClipboardProblem(const std::exception& e);
  void buildEditActions();
  void buildTransformActions();
  void buildLayerActions();
  void buildLayerList();
  int32_t layerIdOf(const QListWidgetItem* item) const;
  void lbLayersCurrentRowChanged(int row);
  void lbLayersItemChanged(QListWidgetItem* item);
};

} // namespace skivora::ui

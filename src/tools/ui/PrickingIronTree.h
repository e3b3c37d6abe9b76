#pragma once
// The pricking tab of the right-hand panel: the fixed pitch choice with its box and the tree of pricking-iron
// groups with their blade counts. A click on a blade count chooses the iron and the blade count
// of the stamp and the pricking tools; a click on a closed group opens it alone and chooses its
// first blade count. Keys pressed in the tree go to the window's key handler, so the canvas
// shortcuts keep working while the tree has the focus.
#include "document/ui/MainWindowFrame.h"

#include <QObject>
#include <functional>

class QKeyEvent;
class QRadioButton;
class QVBoxLayout;
class QTreeWidget;
class QTreeWidgetItem;
class TPrickingIronGroup;

namespace skivora {
class EditorState;
}

namespace skivora::ui {

class CanvasController;
class TNumberBox;

class PrickingIronTree final : public QObject, public WindowPart {
  Q_OBJECT
public:
  using KeyHandler = std::function<void(QKeyEvent& event)>;

  PrickingIronTree(EditorState& state, MainWindowFrame& frame, CanvasController& canvas, KeyHandler keys);

  // Rebuilds the tree from the groups: one item per group (the iron's name), under it one item
  // per blade count (name + "(" + count + ")").
  void FillPrickingIronTree();
  // Shows the chosen iron (the default one at start): its pitch in the box, every group item
  // that lists it opened with its blade count selected. Nothing without a chosen iron.
  void SelectDefaultPrickingIron();
  // The tree's texts follow the irons' names after a language switch.
  void TranslatePrickingIronTree();
  void ClickedPrickingIron(QTreeWidgetItem* item);

  QTreeWidget* tvPrickingIrons = nullptr;
  QRadioButton* rbFixedPitch = nullptr; // beside the pitch box; the other pitch modes join it
  TNumberBox* nbFixedPitchLen1 = nullptr;
  QVBoxLayout* optionsColumn = nullptr; // between the pitch row and the tree

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  // The item's group while the group is still in the list; null otherwise.
  TPrickingIronGroup* groupOf(const QTreeWidgetItem* item) const;
  void showPitch(float pitchMm);

  EditorState& m_state;
  CanvasController& m_canvas;
  KeyHandler m_keys;
};

// The first child of the item tagged with exactly this group and this blade count; null when none.
QTreeWidgetItem* FindTreeChildByTag(const QTreeWidgetItem* item, const TPrickingIronGroup* group, int tag);

} // namespace skivora::ui

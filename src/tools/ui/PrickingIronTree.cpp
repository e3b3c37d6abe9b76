/*
 * Shows the pricking irons as a two-level tree, with a group on top and one child for each blade
 * count, and turns a click into the selected iron and its pitch. Each item carries its group's
 * address and a blade count, which is how a click finds its way back to the stitch state. The
 * groups belong to that state, so an address is checked against the live list before it is used.
 * FillPrickingIronTree has to run before the default can be selected or the texts translated.
 */
#include "tools/ui/PrickingIronTree.h"

#include "canvas/ui/CanvasController.h"
#include "document/EditorState.h"
#include "document/SettingsState.h"
#include "document/StitchState.h"
#include "document/ui/MainNumberBoxes.h"
#include "document/ui/NumberBox.h"
#include "document/ui/NumberBoxUnits.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace skivora::ui {
namespace {

constexpr int kGroupRole = Qt::UserRole;      // the group the item stands for
constexpr int kBladesRole = Qt::UserRole + 1; // the blade count; 0 on a group item

// Returns the stored address unchecked, or null if the item has none. It is fit for comparing
// only; groupOf gives a pointer that can be followed.
const TPrickingIronGroup* taggedGroup(const QTreeWidgetItem* item)
{
  return reinterpret_cast<const TPrickingIronGroup*>(item->data(0, kGroupRole).value<quintptr>());
}

int tagOf(const QTreeWidgetItem* item)
{
  return item->data(0, kBladesRole).toInt();
}

// The new item has no owner yet, so the caller must add it to a parent item or to the tree, which
// then deletes it.
QTreeWidgetItem* taggedItem(const TPrickingIronGroup& group, int tag, const QString& text)
{
  auto* item = new QTreeWidgetItem(QStringList{text});
  item->setData(0, kGroupRole, QVariant::fromValue(quintptr(&group)));
  item->setData(0, kBladesRole, tag);
  return item;
}

// A group whose iron is named Diamond gives Diamond(6) for a count of 6.
QString bladeItemText(const TPrickingIronGroup& group, int count)
{
  return QString::fromStdString(group.PrickingIron().FName) + "(" + QString::number(count) + ")";
}

} // namespace

// Searches direct children only and needs both group and count to match, since different groups
// can offer the same blade count.
QTreeWidgetItem* FindTreeChildByTag(const QTreeWidgetItem* item, const TPrickingIronGroup* group, int tag)
{
  if (!item) return nullptr;
  for (int i = 0; i < item->childCount(); ++i) {
    QTreeWidgetItem* child = item->child(i);
    if (taggedGroup(child) == group && tagOf(child) == tag) return child;
  }
  return nullptr;
}

PrickingIronTree::PrickingIronTree(EditorState& state, MainWindowFrame& frame, CanvasController& canvas,
                                   KeyHandler keys)
    : m_state(state), m_canvas(canvas), m_keys(std::move(keys))
{
  setObjectName("PrickingIronTree");
  QWidget* page = frame.addRightTab("TabPrickingIrons", "Pricking Irons");
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(2, 2, 2, 2);

  auto* pitchRow = new QHBoxLayout();
  rbFixedPitch = new QRadioButton(page);
  rbFixedPitch->setObjectName("rbFixedPitch");
  frame.setDesignText(rbFixedPitch, "Fixed Pitch:");
  pitchRow->addWidget(rbFixedPitch);
  nbFixedPitchLen1 = new TNumberBox(page);
  nbFixedPitchLen1->setObjectName("nbFixedPitchLen1");
  nbFixedPitchLen1->setRange(0.1, 100);
  nbFixedPitchLen1->setValue(4);
  nbFixedPitchLen1->setFixedWidth(90);
  pitchRow->addWidget(nbFixedPitchLen1);
  pitchRow->addStretch();
  column->addLayout(pitchRow);
  frame.numberBoxes().nbFixedPitchLen1 = nbFixedPitchLen1;
  // The pricking options follow the pitch row, above the tree.
  optionsColumn = new QVBoxLayout();
  column->addLayout(optionsColumn);

  tvPrickingIrons = new QTreeWidget(page);
  tvPrickingIrons->setObjectName("tvPrickingIrons");
  tvPrickingIrons->setHeaderHidden(true);
  tvPrickingIrons->setMinimumHeight(240); // a diamond group opened with the ones around it
  tvPrickingIrons->installEventFilter(this);
  column->addWidget(tvPrickingIrons, 1);
  connect(tvPrickingIrons, &QTreeWidget::itemClicked, this,
          [this](QTreeWidgetItem* item) { ClickedPrickingIron(item); });
}

// Clearing deletes the old items along with the current choice and the expanded state, so
// SelectDefaultPrickingIron is needed afterwards to show the selection again.
void PrickingIronTree::FillPrickingIronTree()
{
  tvPrickingIrons->clear();
  for (const auto& group : m_state.stitch.FPrickingIronGroups) {
    QTreeWidgetItem* top = taggedItem(*group, 0, QString::fromStdString(group->PrickingIron().FName));
    for (int count : group->AvailableBlades()) top->addChild(taggedItem(*group, count, bladeItemText(*group, count)));
    tvPrickingIrons->addTopLevelItem(top);
  }
}

// Brings the display in line with the state without changing the state: setting the current item
// emits no itemClicked signal. The pitch is shown even if no child has the selected blade count.
void PrickingIronTree::SelectDefaultPrickingIron()
{
  const StitchState& stitch = m_state.stitch;
  const TPrickingIronGroup* group = nullptr;
  // The iron is matched by address, not by name, so two irons with equal names are not confused.
  for (const auto& g : stitch.FPrickingIronGroups)
    if (stitch.FSelectedPrickingIron && &g->PrickingIron() == stitch.FSelectedPrickingIron.get()) group = g.get();
  if (!group) return;
  showPitch(group->PrickingIron().FPitch);
  for (int i = 0; i < tvPrickingIrons->topLevelItemCount(); ++i) {
    QTreeWidgetItem* top = tvPrickingIrons->topLevelItem(i);
    if (QTreeWidgetItem* child = FindTreeChildByTag(top, group, stitch.FSelectedNumOfBlades)) {
      top->setExpanded(true);
      tvPrickingIrons->setCurrentItem(child);
    }
  }
}

// Renames the items in place instead of refilling, which keeps the expanded group and the current
// item. The blade count comes from the item's tag, so the old text need not be parsed.
void PrickingIronTree::TranslatePrickingIronTree()
{
  for (int i = 0; i < tvPrickingIrons->topLevelItemCount(); ++i) {
    QTreeWidgetItem* top = tvPrickingIrons->topLevelItem(i);
    const TPrickingIronGroup* group = groupOf(top);
    if (!group) continue;
    top->setText(0, QString::fromStdString(group->PrickingIron().FName));
    for (int c = 0; c < top->childCount(); ++c) top->child(c)->setText(0, bladeItemText(*group, tagOf(top->child(c))));
  }
}

// A blade item selects its iron. A click on a closed group opens it alone and goes on to its first
// child: with counts 2 and 4 the item for 2 becomes current and the second call selects 2 blades.
// The recursion stops there, as the children have no children of their own. An already open group
// is left alone.
void PrickingIronTree::ClickedPrickingIron(QTreeWidgetItem* item)
{
  if (!item) return;
  TPrickingIronGroup* group = groupOf(item);
  if (!group) return;
  const int tag = tagOf(item);
  if (tag > 0) {
    m_state.stitch.SelectPrickingIron(*group, tag);
    // Replaces whatever pitch was typed in the box, even when the same iron is clicked again.
    showPitch(group->PrickingIron().FPitch);
    m_canvas.RefreshCanvas();
    return;
  }
  if (item->isExpanded()) return;
  tvPrickingIrons->collapseAll();
  item->setExpanded(true);
  if (item->childCount() == 0) return;
  QTreeWidgetItem* first = item->child(0);
  tvPrickingIrons->setCurrentItem(first);
  ClickedPrickingIron(first);
}

bool PrickingIronTree::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == tvPrickingIrons && event->type() == QEvent::KeyPress && m_keys) {
    // Returning true keeps the key press from the tree, so its own keyboard navigation does not
    // run while a handler is set.
    m_keys(static_cast<QKeyEvent&>(*event));
    return true;
  }
  return QObject::eventFilter(watched, event);
}

// Compares addresses without following the stored one, so an item left over from a removed group
// yields null instead of a read through a dangling pointer.
TPrickingIronGroup* PrickingIronTree::groupOf(const QTreeWidgetItem* item) const
{
  const TPrickingIronGroup* tagged = taggedGroup(item);
  for (const auto& group : m_state.stitch.FPrickingIronGroups)
    if (group.get() == tagged) return group.get();
  return nullptr; // the group left the list since the tree was filled
}

void PrickingIronTree::showPitch(float pitchMm)
{
  // Until the window has first shown, every length box holds millimetres and is converted to the
  // display unit with the others then.
  const SettingsState& settings = m_state.settings;
  // Writing the display unit too early would let the later conversion work on a number that is
  // already converted.
  const TLengthFormatSettings unit =
      settings.FDoneOnce ? settings.FOptions.LengthFormatSettings : makeLengthFormatSettings(TUnitMode::umMM);
  SetBoxValueFromMm(nbFixedPitchLen1, unit, pitchMm);
}

} // namespace skivora::ui

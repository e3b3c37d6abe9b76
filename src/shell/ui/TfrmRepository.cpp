/*
 * Shows the repository's folder tree as rows of a tree widget and carries the user's edits to
 * both. Each row stores the address of its folder or part, and a folder points back to its row
 * through FTreeViewItem. Under one parent the subfolder rows come first, in FTreeItems order, then
 * the part rows, in FShapes order; the commands compute row numbers from this, so lists and rows
 * must change together. An edit reads the selection, alters the lists and the rows, refreshes the
 * buttons and ends with edited(). Moving between folders takes two steps: sbRT_MoveClick remembers
 * the rows, and the next click on a row picks the destination.
 */
#include "shell/ui/TfrmRepository.h"

#include "geometry/SKPath.h"
#include "shell/PartsRepository.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace skivora::ui {

namespace {

// Folder and part addresses share this role as plain integers, so kKindRole must be checked before
// one is cast back. The address stays good when lists are reordered, but not once the object is
// gone, so a row must not outlive its folder or part.
constexpr int kObjectRole = Qt::UserRole;
constexpr int kKindRole = Qt::UserRole + 1;
constexpr int kFolderKind = 1;
constexpr int kPartKind = 2;

// The target is the index the element has afterwards, counted with it already taken out. With A,
// B, C, from 0 to 1: erasing leaves B, C, and inserting at 1 gives B, A, C. Both indexes must be
// below the list's size.
template <typename T> void moveWithin(std::vector<T>& list, size_t from, size_t to)
{
  T value = std::move(list[from]);
  list.erase(list.begin() + std::ptrdiff_t(from));
  list.insert(list.begin() + std::ptrdiff_t(to), std::move(value));
}

} // namespace

// Only a reference to the repository is kept, so it must outlive the window. The tree stays empty
// until setRepositoryTree() is called.
TfrmRepository::TfrmRepository(PartsRepository& repository, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint), m_repository(repository)
{
  setObjectName("frmRepository");
  setWindowTitle("Parts Repository");
  resize(360, 520);
  auto* layout = new QVBoxLayout(this);
  tvRepository = new QTreeWidget(this);
  tvRepository->setObjectName("tvRepository");
  tvRepository->setHeaderHidden(true);
  tvRepository->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // Rows change place only through the commands, which alter the folder lists as well; a dragged
  // row would leave the lists in the old order.
  tvRepository->setDragDropMode(QAbstractItemView::NoDragDrop);
  // The double-click handler below toggles the folder itself and records the result; with the
  // built-in toggle also on, the two would cancel out.
  tvRepository->setExpandsOnDoubleClick(false);
  layout->addWidget(tvRepository, 1);
  // Under the tree, beside the buttons: shown as Move is pressed, it must not shift the folders
  // the next click aims at. Its room is kept while it is hidden: a tree that shrank for it would
  // hide its last rows, scrolled to its end, under the caption.
  pnlMoveCaption = new QLabel(this);
  pnlMoveCaption->setObjectName("pnlMoveCaption");
  pnlMoveCaption->setAlignment(Qt::AlignCenter);
  pnlMoveCaption->setStyleSheet("QLabel { background: #FF0000; color: white; padding: 4px; }");
  // No translator can be set yet during construction, so this gives the English text.
  // sbRT_MoveClick sets the caption again in the interface language.
  pnlMoveCaption->setText(tr2("RT_SelectMoveDestination", "Click the destination (Press ESC to cancel)"));
  QSizePolicy keepRoom = pnlMoveCaption->sizePolicy();
  keepRoom.setRetainSizeWhenHidden(true);
  pnlMoveCaption->setSizePolicy(keepRoom);
  pnlMoveCaption->hide();
  layout->addWidget(pnlMoveCaption);

  const auto button = [this](const char* name, const char* text) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(name);
    return b;
  };
  sbAddToCanvas = button("sbAddToCanvas", "Add to Canvas");
  sbRT_NewFolder = button("sbRT_NewFolder", "New Folder");
  sbRename = button("sbRename", "Rename");
  btnSortTemplate = button("btnSortTemplate", "Sort");
  sbRT_Up = button("sbRT_Up", "Up");
  sbRT_Down = button("sbRT_Down", "Down");
  sbDelete = button("sbDelete", "Delete");
  sbRT_Move = button("sbRT_Move", "Move");
  btnClose = button("btnClose", "Close");
  auto* row1 = new QHBoxLayout;
  for (QPushButton* b : {sbAddToCanvas, sbRT_NewFolder, sbRename, btnSortTemplate}) row1->addWidget(b);
  auto* row2 = new QHBoxLayout;
  for (QPushButton* b : {sbRT_Up, sbRT_Down, sbRT_Move, sbDelete, btnClose}) row2->addWidget(b);
  layout->addLayout(row1);
  layout->addLayout(row2);

  connect(sbAddToCanvas, &QPushButton::clicked, this, [this] { sbAddToCanvasClick(); });
  connect(sbRT_NewFolder, &QPushButton::clicked, this, [this] { sbRT_NewFolderClick(); });
  connect(sbRename, &QPushButton::clicked, this, [this] { sbRenameClick(); });
  connect(btnSortTemplate, &QPushButton::clicked, this, [this] { btnSortTemplateClick(); });
  connect(sbRT_Up, &QPushButton::clicked, this, [this] { sbRT_UpClick(); });
  connect(sbRT_Down, &QPushButton::clicked, this, [this] { sbRT_DownClick(); });
  connect(sbDelete, &QPushButton::clicked, this, [this] { sbDeleteClick(); });
  connect(sbRT_Move, &QPushButton::clicked, this, [this] { sbRT_MoveClick(); });
  connect(btnClose, &QPushButton::clicked, this, [this] { close(); });
  // Clicking a destination also changes the selection, so the buttons are left as they are during
  // move mode and refreshed when the move is done.
  connect(tvRepository, &QTreeWidget::itemSelectionChanged, this, [this] {
    if (!m_moveMode) updateButtonStatus();
  });
  connect(tvRepository, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
    if (m_moveMode) chooseMoveDestination(item);
  });
  connect(tvRepository, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
    if (TRepositoryTreeItem* folder = folderOf(item)) {
      item->setExpanded(!item->isExpanded());
      folder->FIsExpanded = item->isExpanded();
    } else if (partOf(item)) {
      sbAddToCanvasClick();
    }
  });
  // With nothing selected, this leaves just New Folder and Close enabled.
  updateButtonStatus();
}

QString TfrmRepository::tr2(const char* key, const char* english) const
{
  return m_translate ? m_translate(key, english) : QString(english);
}

// Null for a null item and for a part's row, so callers can pass any row and branch on the result.
// A row without a kind reads as 0, which is neither kind.
TRepositoryTreeItem* TfrmRepository::folderOf(const QTreeWidgetItem* item) const
{
  if (!item || item->data(0, kKindRole).toInt() != kFolderKind) return nullptr;
  return reinterpret_cast<TRepositoryTreeItem*>(item->data(0, kObjectRole).value<quintptr>());
}

TSK_Path* TfrmRepository::partOf(const QTreeWidgetItem* item) const
{
  if (!item || item->data(0, kKindRole).toInt() != kPartKind) return nullptr;
  return reinterpret_cast<TSK_Path*>(item->data(0, kObjectRole).value<quintptr>());
}

TRepositoryTreeItem* TfrmRepository::containerOf(const QTreeWidgetItem* item) const
{
  // A null item also ends up at the root, which is how New Folder works with nothing selected.
  if (TRepositoryTreeItem* parent = folderOf(item ? item->parent() : nullptr)) return parent;
  return &m_repository.root();
}

// The root has no row of its own. Callers take null to mean the top level and use the tree
// widget's top-level calls instead of the item's.
QTreeWidgetItem* TfrmRepository::parentItemOf(TRepositoryTreeItem* folder) const
{
  return folder == &m_repository.root() ? nullptr : static_cast<QTreeWidgetItem*>(folder->FTreeViewItem);
}

void TfrmRepository::setRepositoryTree()
{
  // The move list holds pointers to rows, and clear() destroys them, so move mode has to end
  // first. The folders' back pointers are reset for the same reason, before the rows go.
  clearMoveStatus();
  for (TRepositoryTreeItem* f : m_repository.root().allFolders()) f->FTreeViewItem = nullptr;
  tvRepository->clear();
  fill(nullptr, m_repository.root());
  updateButtonStatus();
}

// Adds rows for everything below the folder, under the given row or at the top level when that is
// null. The pending list works as a stack, so folders are visited last one first, but the rows of
// one parent are made in a single pass and keep the lists' order.
void TfrmRepository::fill(QTreeWidgetItem* parent, TRepositoryTreeItem& folder)
{
  // Folders of any depth are walked with an explicit list: the tree file decides the depth.
  std::vector<std::pair<QTreeWidgetItem*, TRepositoryTreeItem*>> pending{{parent, &folder}};
  while (!pending.empty()) {
    // Copied out, not referenced, because pop_back() destroys the entry and later pushes may move
    // the others.
    auto [under, current] = pending.back();
    pending.pop_back();
    const auto makeUnder = [this, under](const std::string& text) {
      auto* item = under ? new QTreeWidgetItem(under) : new QTreeWidgetItem(tvRepository);
      item->setText(0, QString::fromStdString(text));
      return item;
    };
    for (const auto& sub : current->FTreeItems) {
      QTreeWidgetItem* item = makeUnder(sub->FName);
      item->setIcon(0, style()->standardIcon(QStyle::SP_DirIcon));
      item->setData(0, kObjectRole, quintptr(sub.get()));
      item->setData(0, kKindRole, kFolderKind);
      sub->FTreeViewItem = item;
      pending.push_back({item, sub.get()});
    }
    for (TSK_Path* part : current->FShapes) {
      QTreeWidgetItem* item = makeUnder(part->FName);
      item->setData(0, kObjectRole, quintptr(part));
      item->setData(0, kKindRole, kPartKind);
    }
  }
  // Expansion is applied in a second pass, when the rows and their children exist.
  for (TRepositoryTreeItem* f : folder.allFolders())
    if (auto* item = static_cast<QTreeWidgetItem*>(f->FTreeViewItem)) item->setExpanded(f->FIsExpanded);
}

// Built-in folders are found by id, so a renamed one is matched too and takes the translated name.
// An empty translation keeps the current name, and a folder no longer in the tree is skipped. The
// row is updated only if there is one, so this can run before the tree is filled.
void TfrmRepository::translateFolders(const std::function<std::string(const std::string& id)>& translate)
{
  for (const auto& builtIn : kBuiltInRepositoryFolders) {
    TRepositoryTreeItem* folder = m_repository.root().findTreeItemByID(builtIn.id);
    if (!folder) continue;
    const std::string name = translate(builtIn.id);
    if (name.empty()) continue;
    folder->FName = name;
    if (auto* item = static_cast<QTreeWidgetItem*>(folder->FTreeViewItem))
      item->setText(0, QString::fromStdString(name));
  }
}

TSK_Path* TfrmRepository::getSelectedTemplate() const
{
  const QList<QTreeWidgetItem*> selected = tvRepository->selectedItems();
  return selected.size() == 1 ? partOf(selected.front()) : nullptr;
}

void TfrmRepository::clearMoveStatus()
{
  m_moveMode = false;
  m_moveList.clear();
  pnlMoveCaption->hide();
}

// Row position and count cover all siblings, folders and parts together. Up and Down are therefore
// only roughly judged here; moveItem checks again within the item's own list.
void TfrmRepository::updateButtonStatus()
{
  const QList<QTreeWidgetItem*> selected = tvRepository->selectedItems();
  const int n = int(selected.size());
  QTreeWidgetItem* s = n > 0 ? selected.back() : nullptr;
  int index = -1, count = 0;
  if (s) {
    QTreeWidgetItem* parent = s->parent();
    index = parent ? parent->indexOfChild(s) : tvRepository->indexOfTopLevelItem(s);
    count = parent ? parent->childCount() : tvRepository->topLevelItemCount();
  }
  sbRename->setEnabled(n == 1);
  btnSortTemplate->setEnabled(n == 1);
  sbAddToCanvas->setEnabled(n == 1 && partOf(s));
  sbRT_Up->setEnabled(n == 1 && index > 0);
  sbRT_Down->setEnabled(n == 1 && index >= 0 && index < count - 1);
  sbDelete->setEnabled(n >= 1);
  sbRT_Move->setEnabled(n >= 1);
}

void TfrmRepository::sbAddToCanvasClick()
{
  if (TSK_Path* part = getSelectedTemplate(); part && m_addPart) m_addPart(*part);
}

// The new folder goes inside the selected folder, or beside the selected part, or to the root when
// nothing is selected.
void TfrmRepository::sbRT_NewFolderClick()
{
  const QList<QTreeWidgetItem*> selected = tvRepository->selectedItems();
  QTreeWidgetItem* s = selected.isEmpty() ? nullptr : selected.back();
  TRepositoryTreeItem* parent = folderOf(s);
  if (!parent) parent = containerOf(s);
  auto folder = std::make_unique<TRepositoryTreeItem>(&m_repository.parts());
  folder->FName = NextNewFolderName(m_repository.root());
  // The reference stays valid after the pointer is moved into the list, since the folder itself
  // does not change its address.
  TRepositoryTreeItem& made = *folder;
  parent->FTreeItems.push_back(std::move(folder));
  auto* item = new QTreeWidgetItem;
  item->setText(0, QString::fromStdString(made.FName));
  item->setIcon(0, style()->standardIcon(QStyle::SP_DirIcon));
  item->setData(0, kObjectRole, quintptr(&made));
  item->setData(0, kKindRole, kFolderKind);
  made.FTreeViewItem = item;
  // The last subfolder's index is also its row, ahead of the part rows. With two subfolders
  // already there the list grows to three, and the new row goes in at 2, before the first part.
  const int at = int(parent->FTreeItems.size()) - 1;
  if (QTreeWidgetItem* parentItem = parentItemOf(parent)) {
    parentItem->insertChild(at, item);
    parentItem->setExpanded(true);
    parent->FIsExpanded = true;
  } else {
    tvRepository->insertTopLevelItem(at, item);
  }
  updateButtonStatus();
  edited();
}

void TfrmRepository::sbRenameClick()
{
  const QList<QTreeWidgetItem*> selected = tvRepository->selectedItems();
  // Without a text prompt set, renaming does nothing. The prompt receives the current name and
  // changes it in place; a false result leaves everything untouched.
  if (selected.size() != 1 || !m_askText) return;
  QTreeWidgetItem* item = selected.front();
  QString text = item->text(0);
  if (!m_askText(tr2("renametemplate", "Rename template"), tr2("renametemplatebody", "Rename as:"), text)) return;
  if (TRepositoryTreeItem* folder = folderOf(item)) folder->FName = text.toStdString();
  // The part's file is written with the other repository files after the edit, where a failed
  // write is told and the part waits for the next one.
  if (TSK_Path* part = partOf(item)) {
    part->FName = text.toStdString();
    m_repository.PartChanged(*part);
  }
  item->setText(0, text);
  edited();
}

// Sorts the parts of the folder that holds the selected item. A selected folder therefore sorts
// the parts beside it, not those inside it.
void TfrmRepository::btnSortTemplateClick()
{
  const QList<QTreeWidgetItem*> selected = tvRepository->selectedItems();
  if (selected.size() != 1) return;
  TRepositoryTreeItem* folder = containerOf(selected.front());
  SortFolderParts(*folder);
  QTreeWidgetItem* parentItem = parentItemOf(folder);
  // Subfolder rows stay put; part rows start at this index. With 2 subfolders and 5 rows, the loop
  // takes rows 4, 3 and 2, from the end so that the remaining indexes stay right.
  const int first = int(folder->FTreeItems.size());
  std::vector<QTreeWidgetItem*> items;
  const int count = parentItem ? parentItem->childCount() : tvRepository->topLevelItemCount();
  for (int i = count - 1; i >= first; --i)
    items.push_back(parentItem ? parentItem->takeChild(i) : tvRepository->takeTopLevelItem(i));
  // The detached rows still carry their part addresses, so each is found by its part and appended
  // in the newly sorted order.
  for (TSK_Path* part : folder->FShapes) {
    auto it = std::find_if(items.begin(), items.end(), [this, part](QTreeWidgetItem* i) { return partOf(i) == part; });
    if (it == items.end()) continue;
    if (parentItem)
      parentItem->addChild(*it);
    else
      tvRepository->addTopLevelItem(*it);
  }
  m_indexChanged = true;
  updateButtonStatus();
  edited();
}

// Moves the one selected item by one place among its own kind; step must be -1 or 1. The list is
// changed first, and the row follows only if the list allowed it.
void TfrmRepository::moveItem(int step)
{
  const QList<QTreeWidgetItem*> selected = tvRepository->selectedItems();
  if (selected.size() != 1) return;
  QTreeWidgetItem* item = selected.front();
  TRepositoryTreeItem* container = containerOf(item);
  QTreeWidgetItem* parentItem = item->parent();
  const int row = parentItem ? parentItem->indexOfChild(item) : tvRepository->indexOfTopLevelItem(item);
  if (TRepositoryTreeItem* folder = folderOf(item)) {
    auto& list = container->FTreeItems;
    const auto at = size_t(
        std::find_if(list.begin(), list.end(), [folder](const auto& f) { return f.get() == folder; }) - list.begin());
    // A folder is held within the folder list, so it cannot pass below the first part. An item not
    // found has an index equal to the size and stops here too.
    if (at >= list.size() || (step < 0 && at == 0) || (step > 0 && at + 1 >= list.size())) return;
    moveWithin(list, at, at + size_t(step));
  } else if (TSK_Path* part = partOf(item)) {
    auto& list = container->FShapes;
    const auto at = size_t(std::find(list.begin(), list.end(), part) - list.begin());
    // With two subfolders, the first part is in row 2 but at index 0 of FShapes, so a step up ends
    // here and parts stay below the folders.
    if (at >= list.size() || (step < 0 && at == 0) || (step > 0 && at + 1 >= list.size())) return;
    // A step of -1 wraps round as size_t, and the unsigned sum wraps back: index 2 gives 1.
    moveWithin(list, at, at + size_t(step));
  }
  // Taking a row out of the tree drops its expanded and selected state, so both are put back after
  // the insert; the selection lets the user press Up or Down repeatedly.
  const bool expanded = item->isExpanded();
  if (parentItem) {
    parentItem->takeChild(row);
    parentItem->insertChild(row + step, item);
  } else {
    tvRepository->takeTopLevelItem(row);
    tvRepository->insertTopLevelItem(row + step, item);
  }
  item->setExpanded(expanded);
  tvRepository->clearSelection();
  item->setSelected(true);
  m_indexChanged = true;
  updateButtonStatus();
  edited();
}

void TfrmRepository::sbRT_UpClick()
{
  moveItem(-1);
}
void TfrmRepository::sbRT_DownClick()
{
  moveItem(1);
}

void TfrmRepository::sbDeleteClick()
{
  const QList<QTreeWidgetItem*> selected = tvRepository->selectedItems();
  if (selected.isEmpty()) return;
  // Without a yes/no prompt set, deletion goes ahead unasked.
  if (m_askYesNo && !m_askYesNo(tr2("ok2delete?", "Is it okay to delete?"))) return;
  // Folders wait until the loop is over. Deleting a folder's row destroys the rows below it, and
  // those may still be ahead in the selection; part rows have no children and can go at once.
  std::vector<TRepositoryTreeItem*> folders;
  for (QTreeWidgetItem* item : selected) {
    if (TSK_Path* part = partOf(item)) {
      delete item;
      m_repository.DeletePart(part);
      m_indexChanged = true;
    } else if (TRepositoryTreeItem* folder = folderOf(item)) {
      folders.push_back(folder);
    }
  }
  // A folder goes with everything in it; a folder inside another selected one goes with that.
  for (TRepositoryTreeItem* folder : folders) {
    TRepositoryTreeItem* parent = m_repository.root().findParentTreeItem(folder);
    if (!parent) continue; // already gone with a selected folder above it
    // The parts are deleted through the repository before the folder, walking a copy of each list
    // so that the loop holds if DeletePart changes the original.
    for (TRepositoryTreeItem* f : folder->allFolders())
      for (TSK_Path* part : std::vector<TSK_Path*>(f->FShapes)) m_repository.DeletePart(part);
    // The row must go first: its pointer is read from the folder, which the erase below destroys
    // along with its subfolders.
    delete static_cast<QTreeWidgetItem*>(folder->FTreeViewItem);
    auto& list = parent->FTreeItems;
    list.erase(std::remove_if(list.begin(), list.end(), [folder](const auto& f) { return f.get() == folder; }),
               list.end());
    m_indexChanged = true;
  }
  updateButtonStatus();
  edited();
}

// The rows are remembered now because the click on the destination will change the selection.
// Nothing in the tree changes until that click, and ESC or closing the window drops the list.
void TfrmRepository::sbRT_MoveClick()
{
  m_moveList.clear();
  for (QTreeWidgetItem* item : tvRepository->selectedItems()) m_moveList.push_back(item);
  if (m_moveList.empty()) return;
  m_moveMode = true;
  pnlMoveCaption->setText(tr2("RT_SelectMoveDestination", "Click the destination (Press ESC to cancel)"));
  pnlMoveCaption->show();
}

void TfrmRepository::chooseMoveDestination(QTreeWidgetItem* clicked)
{
  if (!m_moveMode || !clicked) return;
  // A click on a part means the folder holding it, so a click on a top-level part moves the items
  // to the root.
  TRepositoryTreeItem* destination = folderOf(clicked);
  if (!destination) destination = containerOf(clicked);
  // A folder cannot move into itself or below itself.
  for (QTreeWidgetItem* item : m_moveList)
    if (TRepositoryTreeItem* folder = folderOf(item))
      if (const auto below = folder->allFolders(); std::find(below.begin(), below.end(), destination) != below.end())
        return;
  QTreeWidgetItem* destinationItem = parentItemOf(destination);
  // Each remembered item moves by itself. If a folder and a part inside it were both selected,
  // they end up side by side in the destination.
  for (QTreeWidgetItem* item : m_moveList) {
    if (item == destinationItem) continue;
    QTreeWidgetItem* oldParent = item->parent();
    if (TSK_Path* part = partOf(item)) {
      m_repository.root().removeShape(part);
      destination->FShapes.push_back(part);
      (oldParent ? oldParent->takeChild(oldParent->indexOfChild(item))
                 : tvRepository->takeTopLevelItem(tvRepository->indexOfTopLevelItem(item)));
      if (destinationItem)
        destinationItem->addChild(item);
      else
        tvRepository->addTopLevelItem(item);
    } else if (TRepositoryTreeItem* folder = folderOf(item)) {
      TRepositoryTreeItem* from = m_repository.root().findParentTreeItem(folder);
      if (!from) continue;
      auto& list = from->FTreeItems;
      auto it = std::find_if(list.begin(), list.end(), [folder](const auto& f) { return f.get() == folder; });
      // Ownership is taken out before the erase; erasing a pointer that still owned the folder
      // would destroy it with its contents.
      std::unique_ptr<TRepositoryTreeItem> taken = std::move(*it);
      list.erase(it);
      destination->FTreeItems.push_back(std::move(taken));
      (oldParent ? oldParent->takeChild(oldParent->indexOfChild(item))
                 : tvRepository->takeTopLevelItem(tvRepository->indexOfTopLevelItem(item)));
      // The row was taken out above, so this index also fits a move within the same folder. With
      // A, B, C, moving A gives B, C, A, and its row goes in at 2, after the other folders and
      // before the parts.
      const int at = int(destination->FTreeItems.size()) - 1;
      if (destinationItem)
        destinationItem->insertChild(at, item);
      else
        tvRepository->insertTopLevelItem(at, item);
    }
  }
  if (destinationItem) destinationItem->setExpanded(true);
  destination->FIsExpanded = true;
  clearMoveStatus();
  updateButtonStatus();
  edited();
}

// The commands call this last, when lists, rows and buttons agree again, so the callback can write
// a finished state.
void TfrmRepository::edited()
{
  if (m_edited) m_edited();
}

void TfrmRepository::keyPressEvent(QKeyEvent* event)
{
  // Escape is taken only to cancel a pending move; at other times it goes on to the default
  // handling.
  if (event->key() == Qt::Key_Escape && m_moveMode) {
    clearMoveStatus();
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

// Folders opened or closed with the tree's arrows or the keyboard do not pass through the
// double-click handler, so their state is read back from the rows here. Folders without a row keep
// the value they have.
void TfrmRepository::storeExpansion()
{
  for (TRepositoryTreeItem* f : m_repository.root().allFolders())
    if (auto* item = static_cast<QTreeWidgetItem*>(f->FTreeViewItem)) f->FIsExpanded = item->isExpanded();
}

void TfrmRepository::closeEvent(QCloseEvent* event)
{
  storeExpansion();
  clearMoveStatus();
  QWidget::closeEvent(event);
}

} // namespace skivora::ui

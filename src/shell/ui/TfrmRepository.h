#pragma once
// The parts repository window: a modeless tool window, on top of the main window, showing the
// folder tree with a multi-select tree view. Parts are placed on the canvas, renamed, sorted,
// moved up and down, moved between folders (move mode) and deleted here.
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TSK_Path;

namespace skivora {
class PartsRepository;
class TRepositoryTreeItem;
} // namespace skivora

namespace skivora::ui {

class TfrmRepository : public QWidget {
  Q_OBJECT
public:
  using AddPartProc = std::function<void(TSK_Path& part)>;
  using AskText = std::function<bool(const QString& caption, const QString& prompt, QString& text)>;
  using AskYesNo = std::function<bool(const QString& text)>;
  using Translate = std::function<QString(const char* key, const char* english)>;

  TfrmRepository(PartsRepository& repository, QWidget* parent);

  void setAddPartProc(AddPartProc proc) { m_addPart = std::move(proc); }
  // Called when the user finished an edit of the folders or parts, to write them at once.
  void setEditedProc(std::function<void()> proc) { m_edited = std::move(proc); }
  void setPrompts(AskText askText, AskYesNo askYesNo)
  {
    m_askText = std::move(askText);
    m_askYesNo = std::move(askYesNo);
  }
  void setTranslate(Translate translate) { m_translate = std::move(translate); }

  // Rebuilds the tree from the repository's folders (folders first, then parts).
  void setRepositoryTree();
  // The built-in folders take their names in the interface language.
  void translateFolders(const std::function<std::string(const std::string& id)>& translate);
  // The part of the one selected item, or null.
  TSK_Path* getSelectedTemplate() const;
  bool indexChanged() const { return m_indexChanged; }
  bool moveMode() const { return m_moveMode; }
  void clearMoveStatus();
  void updateButtonStatus();

  // The commands of the buttons.
  void sbAddToCanvasClick();
  void sbRT_NewFolderClick();
  void sbRenameClick();
  void btnSortTemplateClick();
  void sbRT_UpClick();
  void sbRT_DownClick();
  void sbDeleteClick();
  void sbRT_MoveClick();
  // In move mode: the item clicked as the destination.
  void chooseMoveDestination(QTreeWidgetItem* clicked);

  QTreeWidget* tvRepository = nullptr;
  QPushButton* sbAddToCanvas = nullptr;
  QPushButton* sbRT_NewFolder = nullptr;
  QPushButton* sbRename = nullptr;
  QPushButton* btnSortTemplate = nullptr;
  QPushButton* sbRT_Up = nullptr;
  QPushButton* sbRT_Down = nullptr;
  QPushButton* sbDelete = nullptr;
  QPushButton* sbRT_Move = nullptr;
  QPushButton* btnClose = nullptr;
  QLabel* pnlMoveCaption = nullptr;

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

private:
  void fill(QTreeWidgetItem* parent, TRepositoryTreeItem& folder);
  TRepositoryTreeItem* folderOf(const QTreeWidgetItem* item) const;
  TSK_Path* partOf(const QTreeWidgetItem* item) const;
  // The folder that holds the item's folder or part (the root for items at the top).
  TRepositoryTreeItem* containerOf(const QTreeWidgetItem* item) const;
  QTreeWidgetItem* parentItemOf(TRepositoryTreeItem* folder) const;
  void moveItem(int step);
  void edited();
  void storeExpansion();
  QString tr2(const char* key, const char* english) const;

  PartsRepository& m_repository;
  AddPartProc m_addPart;
  std::function<void()> m_edited;
  AskText m_askText;
  AskYesNo m_askYesNo;
  Translate m_translate;
  bool m_indexChanged = false;
  bool m_moveMode = false;
  std::vector<QTreeWidgetItem*> m_moveList;
};

} // namespace skivora::ui

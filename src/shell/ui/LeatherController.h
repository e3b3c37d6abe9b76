#pragma once
// The main window's part for the leather catalogue and simulator: the catalogue with its files,
// the Leather tab (shops, brands, the leathers as picture swatches, links and description), the
// shop, brand and leather dialogs, the catalogue's import and export, the "Leather Simulator"
// commands of the selection's pop-up menu, the fill switches, and the pictures the canvas fills
// templates with.
#include "canvas/LeatherFill.h"
#include "document/ui/MainWindowFrame.h"
#include "shell/Catalog.h"
#include "shell/CatalogFiles.h"
#include "shell/CatalogWriteQueue.h"
#include "shell/ui/LeatherPictureWork.h"
#include "tools/ui/ToolsFeatures.h"
#include "translations/PhraseFormat.h"

#include <QDialog>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <tuple>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPlainTextEdit;
class QProgressDialog;
class QToolButton;

namespace skivora {
class EditorState;
}

namespace skivora::ui {

class CanvasController;
class TfrmCatalogItem;
class TfrmSkiv;
class ToolsController;

// The shop dialog: name, link and memo; it keeps its texts between uses.
class TfrmCatalogShop : public QDialog {
  Q_OBJECT
public:
  // nameKey: the phrase of the name's caption.
  TfrmCatalogShop(QWidget* parent, const char* objectName, const char* caption, const char* nameLabel,
                  const char* nameKey);
  QLineEdit* edName = nullptr;
  QLineEdit* edURL = nullptr;
  QPlainTextEdit* memoMemo = nullptr;
};

// The brand dialog: the same fields.
class TfrmCatalogGroup : public TfrmCatalogShop {
  Q_OBJECT
public:
  explicit TfrmCatalogGroup(QWidget* parent);
};

// The files the catalogue export and import go to and come from: a file name, empty when
// cancelled. The window asks with its file dialogs; tests hand in their own.
class CatalogFileChooser {
public:
  virtual ~CatalogFileChooser() = default;
  virtual QString exportFile(const QString& proposedName) = 0;
  virtual QString importFile() = 0;
};

class LeatherController final : public QObject, public WindowPart, public LeatherPictures, public ToolPage {
  Q_OBJECT
public:
  LeatherController(TfrmSkiv& window, CanvasController& canvas, ToolsController& tools);
  ~LeatherController() override;

  TSK_CatalogDict& catalog() { return *FCatalogDict; }
  TfrmCatalogItem& itemDialog() { return *frmCatalogItem; }
  TfrmCatalogShop& shopDialog() { return *frmCatalogShop; }
  TfrmCatalogGroup& brandDialog() { return *frmCatalogGroup; }

  // Start-up: the catalogue's files, or the starter shop when there are none; shut-down: the
  // shops changed in this run and the index, once a write still running is done.
  void LoadCatalogShops();
  void SaveShopCatalogs();
  // After each change the user finishes (a dialog's OK, a delete, a move, an import): the changed
  // shop files and the index are written at once, so that a crash loses none of it, on a thread
  // of their own from a copy of the catalogue, so that the window never waits. A failure is told
  // once the write has ended; the change is written again with the next one or at shut-down.
  void WriteCatalogNow();
  // Waits for the writes queued so far and tells how they ended (for tests and benchmarks).
  void waitForCatalogWrite();
  // Picture work runs beside the window (list pictures, the fill's tiles, a new picture's
  // encoding, the leather dialog's picture, export and import), and its result is taken on the
  // window's thread when it is there. This waits for all of it and takes the results (shut-down,
  // tests and benchmarks); busy: some is still running or not yet taken.
  void waitForPictureWork();
  bool pictureWorkBusy() const;

  // Installs the shop of an exchange text and shows it in the panel; the result says what
  // happened (no message is shown: for unattended installs).
  CatalogImportResult InstallCatalogText(std::string_view text);
  // The same for the user's import: the refusal or failure is shown in a message box.
  CatalogImportResult ImportCatalogShopJson(std::string_view text);
  void actExportCatalogExecute();
  void actImportCatalogExecute();
  // Where export and import take their file names; null: the window's file dialogs.
  void setFileChooser(CatalogFileChooser* chooser) { m_fileChooser = chooser ? chooser : m_fileDialogs.get(); }

  // The panel.
  void RefillShopList();
  void cmbLeatherShopChange();
  void cmbLeatherBrandChange();
  void ResetLeatherList();
  void AddLeatherListItem(TSK_Catalog& item);
  void lbLeatherItemsChange();
  void listItemLeatherClick(int row);
  void pmLeatherItemsPopup();
  void miLeather_MoveUpClick();
  void miLeather_MoveDownClick();
  void lblShopURLClick(QLabel* label);
  void sbLeather_addShopClick();
  void sbLeather_editShopClick();
  void sbLeather_deleteShopClick();
  void sbLeather_addBrandClick();
  void sbLeather_editBrandClick();
  void sbLeather_deleteBrandClick();
  void sbLeather_addLeatherClick();
  void sbLeather_editLeatherClick();
  void sbLeather_deleteLeatherClick();
  // The simulator's tool button (key U): the tool switch, then the Leather tab.
  void sbLeatherSimulatorClick();

  // The selection's "Leather Simulator" commands.
  void actSimulateWithLeatherPictureExecute();
  void actLeatherSim_RotateImageExecute();
  void actSim_ZoomExecute(int percent);

  TSK_CatalogShop* selectedShop() const;
  TSK_CatalogGroup* selectedBrand() const;
  // The item of a list row; row 0 is the no-leather entry "-".
  TSK_Catalog* itemAt(int row) const;

  // LeatherPictures
  std::optional<LeatherPictureFacts> leatherPicture(std::string_view guid) const override;
  std::shared_ptr<const CanvasPicture> leatherTile(std::string_view guid, const LeatherTileRequest& tile) override;
  // The decoded picture of an item, kept until its picture changes; in the depth it was stored
  // with (a 16-bit picture stays so when it is cropped), but in full colour for one stored with a
  // palette, which scaling would dither. A picture still being encoded is the one at hand.
  const QImage& pictureOf(const TSK_Catalog& item);
  // How often stored pictures were decoded for the list and the canvas, and list pictures stretched to an entry's size:
  // each once per picture (and size), however often the list is filled again.
  struct PictureWork {
    int decoded = 0;
    int swatchesScaled = 0;
  };
  PictureWork pictureWork() const;
  // How many whole decoded pictures are held (for the canvas's fills, the list, new pictures
  // being encoded, the leather dialog): only those still shown or being stored.
  int wholePicturesHeld() const;
  // ToolPage
  void toolSwitched(ToolButton tool) override;

  QWidget* tabTop_Leather = nullptr;
  QComboBox* cmbLeatherShop = nullptr;
  QComboBox* cmbLeatherBrand = nullptr;
  QListWidget* lbLeatherItems = nullptr;
  QToolButton* sbLeather_addShop = nullptr;
  QToolButton* sbLeather_deleteShop = nullptr;
  QToolButton* sbLeather_editShop = nullptr;
  QToolButton* sbLeather_addBrand = nullptr;
  QToolButton* sbLeather_deleteBrand = nullptr;
  QToolButton* sbLeather_editBrand = nullptr;
  QToolButton* sbLeather_addLeather = nullptr;
  QToolButton* sbLeather_deleteLeather = nullptr;
  QToolButton* sbLeather_editLeather = nullptr;
  QLabel* lblShopURL = nullptr;
  QLabel* lblBrandURL = nullptr;
  QLabel* lblLeatherPrice = nullptr;
  QPlainTextEdit* memoLeatherDescription = nullptr;
  QMenu* pmLeatherItems = nullptr;
  QAction* miLeather_MoveUp = nullptr;
  QAction* miLeather_MoveDown = nullptr;
  QAction* miLeather_Edit = nullptr;
  QAction* miLeather_Delete = nullptr;
  QCheckBox* chkFillOn = nullptr;
  QCheckBox* chkSimulatorOn = nullptr;
  QAction* actExportCatalog = nullptr;
  QAction* actImportCatalog = nullptr;
  QMenu* miLeatherSimulator = nullptr;
  QAction* actSimulateWithLeatherPicture = nullptr;
  QAction* actLeatherSim_RotateImage = nullptr;
  QAction* actSim_ZoomIn1pct = nullptr;
  QAction* actSim_ZoomIn5pct = nullptr;
  QAction* actSim_ZoomOut1pct = nullptr;
  QAction* actSim_ZoomOut5pct = nullptr;
  QAction* actSim_ResetZoom = nullptr;

protected:
  // Clicks on the link labels.
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  std::unique_ptr<CatalogFileChooser> m_fileDialogs;
  CatalogFileChooser* m_fileChooser = nullptr;
  void buildPanel();
  void buildSwitches();
  void buildActions();
  QString text(const char* key, const char* english) const;
  // text with its placeholders filled; the English, filled, where the phrase does not suit them.
  std::string phrase(const char* key, const char* english, const std::vector<PhraseArg>& args) const;
  // The window's language, for messages made below it.
  PhraseLookup phrases() const;
  bool confirm(const QString& question);
  void showProblem(const QString& text);
  void refresh();
  // Fills the item from the leather dialog. A new picture is encoded on a worker (an imported
  // file taken whole keeps its own bytes): the item shows it at once and stores it when its bytes
  // are there, written with the next write.
  void takeItemFromDialog(TSK_Catalog& item);
  void storeEncodedPicture(const TSK_Catalog* item, uint64_t token, std::string png);
  // The picture the leather dialog opens with: at hand, else decoded on a worker and put into
  // the dialog when it is there.
  void dialogPictureOf(const TSK_Catalog& item);
  std::shared_ptr<DecodedPicture> decodedOf(const TSK_Catalog& item);
  // Export and import on a worker, with a busy indication the window keeps painting behind.
  void exportShop(const TSK_CatalogShop& shop, const QString& file);
  void importFile(const QString& file);
  void showTransferProgress(const char* key, const char* english);
  CatalogImportResult installShop(std::unique_ptr<TSK_CatalogShop> shop, int picturesRefused);
  void tellImport(const CatalogImportResult& result);
  void endTransferProgress();
  // The list entry's picture of an item, shared by the entries that show it.
  std::shared_ptr<SwatchPicture> swatchOf(const TSK_Catalog& item);
  // The shop and brand dialogs' texts as the user left them.
  CatalogEntryTexts shopTexts() const;
  CatalogEntryTexts brandTexts() const;
  // Selects the entry at index, or the one before when it was the last.
  static void selectNeighbour(QComboBox* box, int removedIndex);
  void setLinkLabel(QLabel* label, const QString& shown, const std::string& link, const QString& hint);
  void forgetPicture(const TSK_Catalog* item);

  TfrmSkiv& m_window;
  EditorState& m_state;
  CanvasController& m_canvas;
  ToolsController& m_tools;
  std::unique_ptr<TSK_CatalogDict> FCatalogDict;
  // The no-leather entry "-" of the list: the empty GUID and a grey crossed swatch.
  TSK_Catalog m_noLeather;
  QImage m_noLeatherPicture;
  TfrmCatalogItem* frmCatalogItem = nullptr; // children of the window
  TfrmCatalogShop* frmCatalogShop = nullptr;
  TfrmCatalogGroup* frmCatalogGroup = nullptr;

  std::shared_ptr<SwatchPicture> m_noLeatherSwatch;

  // Decoded pictures by item and the revision they were decoded from.
  struct Decoded {
    std::optional<uint64_t> revision;
    std::shared_ptr<DecodedPicture> picture;
  };
  std::map<const TSK_Catalog*, Decoded> m_pictures;
  std::shared_ptr<std::atomic<int>> m_pictureDecodes = std::make_shared<std::atomic<int>>(0);
  // New pictures being encoded, by item: the picture at hand and the encode's token (an item
  // deleted or given another picture meanwhile drops it).
  struct Encoding {
    uint64_t token = 0;
    QImage picture;
  };
  std::map<const TSK_Catalog*, Encoding> m_encoding;
  uint64_t m_lastToken = 0;
  // The leather dialog's showing whose picture is on its way (0: none).
  uint64_t m_dialogWaits = 0;
  // Tiles being made for the fill; one deleted meanwhile is dropped.
  std::set<std::tuple<const TSK_Catalog*, uint64_t, int, int, int, bool, float, float>> m_tileJobs;
  QPointer<QProgressDialog> m_transfer;
  std::unique_ptr<PictureWorkers> m_workers;
  // List swatches by item, with the picture revision they show; decoded when first painted.
  std::map<const TSK_Catalog*, std::pair<uint64_t, std::shared_ptr<SwatchPicture>>> m_swatches;
  std::shared_ptr<std::atomic<int>> m_swatchDecodes = std::make_shared<std::atomic<int>>(0);
  // Writes ended and not yet told.
  std::mutex m_endedMutex;
  std::vector<CatalogWriteResult> m_ended;
  void tellEndedWrites();
  // A failed write's message, in the window's language; with again, saying the change is written
  // again.
  std::string writeFailureText(const CatalogWriteResult& result, bool again) const;
  // The close's question for what is left unwritten: what answering No loses.
  std::string retryQuestion(const CatalogWriteResult& unwritten) const;
  // Shops too large to write that the close told the user are lost: told once.
  std::vector<std::string> m_lostAtClose;
  // The leather dialog's OK with the dialog's picture for the item (null: a new one) of the shop:
  // a refusal when the shop's file would grow past what the program reads back; empty otherwise.
  QString pictureRefusal(const TSK_CatalogShop& shop, const TSK_Catalog* item) const;
  void dropPictures();
  std::unique_ptr<CatalogWriteQueue> m_writes;
  // Tiles made for the fill, by item, revision and request; dropped when too many pile up.
  std::map<std::tuple<const TSK_Catalog*, uint64_t, int, int, int, bool, float, float>,
           std::shared_ptr<const CanvasPicture>>
      m_tiles;
  size_t m_tileBytes = 0;
};

} // namespace skivora::ui

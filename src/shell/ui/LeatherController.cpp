/*
 * Runs the leather panel: the shop, brand and leather lists with their dialogs, the catalogue
 * files, and the leather pictures the canvas paints with. A choice flows downwards: the shop box
 * refills the brand box, that refills the leather list, and the current row fills the links and
 * the memo. An edit changes the catalogue in memory, queues a write and brings the lists in step.
 * Large pictures, PNG encoding and file transfers go to workers, which hand back a step for the
 * window's part. The picture caches are keyed by item address, so entries must go before their
 * item is freed.
 */
#include "shell/ui/LeatherController.h"

#include "canvas/CanvasInput.h"
#include "canvas/ui/CanvasController.h"
#include "canvas/ui/CanvasWidget.h"
#include "canvas/ui/QtCanvasPainter.h"
#include "document/BuiltInArchives.h"
#include "document/EditorState.h"
#include "document/FileReplace.h"
#include "document/Options.h"
#include "document/SettingsState.h"
#include "document/ui/NumberBox.h"
#include "platform/Guid.h"
#include "platform/NumberText.h"
#include "shell/ShutdownWrite.h"
#include "shell/ui/LeatherPictureWork.h"
#include "shell/ui/OpenURL.h"
#include "shell/ui/PictureFiles.h"
#include "shell/ui/TfrmCatalogItem.h"
#include "shell/ui/TfrmSkiv.h"
#include "tools/LeatherCommands.h"
#include "tools/StitchOrder.h"
#include "tools/ui/ToolsController.h"
#include "translations/PhraseFormat.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolButton>
#include <QTransform>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <mutex>

namespace skivora::ui {

namespace fs = std::filesystem;

namespace {

// List entries: a leather 96 pixels high with a picture 60 high, the no-leather entry 70 and 50.
constexpr int kEntryHeight = 96;
// With the name line of 18 and the bottom margin of 5 that AddLeatherListItem sets, a leather uses
// 18 + 60 + 5 = 83 of its 96 pixels.
constexpr int kEntryPictureHeight = 60;
constexpr int kNoLeatherEntryHeight = 70;
constexpr int kNoLeatherPictureHeight = 50;
constexpr int kEntryNameHeight = 18;
// Tiles of the fill are dropped all at once when they hold more than this.
constexpr size_t kMaxTileBytes = 256u << 20;

// The swatch of "-": grey, crossed corner to corner in black.
QImage noLeatherPicture()
{
  QImage image(50, 50, QImage::Format_ARGB32_Premultiplied);
  image.fill(QColor(0x80, 0x80, 0x80));
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  QPen pen(Qt::black);
  pen.setWidthF(1.5);
  painter.setPen(pen);
  painter.drawLine(QPointF(0, 0), QPointF(50, 50));
  painter.drawLine(QPointF(50, 0), QPointF(0, 50));
  return image;
}

// A list entry's picture: the item's picture stretched over the whole area, as its brush fills,
// at whatever width the list gives the entry, then and after every change of that width.
class LeatherSwatch final : public QWidget {
public:
  // The picture is shared with the controller's swatch cache, so an entry still in the list keeps
  // its picture when dropPictures or forgetPicture empties that cache.
  LeatherSwatch(std::shared_ptr<SwatchPicture> picture, PictureWorkers& workers, int height, QWidget* parent)
      : QWidget(parent), m_picture(std::move(picture)), m_workers(workers)
  {
    setObjectName("imgLeatherItem");
    setFixedHeight(height);
    // The list sets the width; the picture never asks for one.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  }

protected:
  void paintEvent(QPaintEvent*) override
  {
    if (width() <= 0) return;
    // A null result means that no picture of this size is ready; the entry's area then stays empty
    // for this paint.
    if (const QPixmap* scaled = m_picture->at(size(), this, m_workers)) QPainter(this).drawPixmap(rect(), *scaled);
  }

private:
  std::shared_ptr<SwatchPicture> m_picture;
  PictureWorkers& m_workers;
};

// Writes the changed shops and the index. The windows of one program never write the
// catalogue's files at the same moment: each write merges with what the files hold when it
// starts.
void writeCatalogFiles(TSK_CatalogDict& dict, const fs::path& folder)
{
  // The mutex is a function static, so there is one for all controllers of the process although
  // each has its own write queue. It does not reach other processes.
  static std::mutex writing;
  const std::lock_guard<std::mutex> one(writing);
  std::error_code ec;
  // The error code keeps a folder that cannot be made from throwing here; the write is tried
  // either way.
  fs::create_directories(folder, ec);
  dict.saveShops(folder, kAppVersion);
}

QToolButton* toolButton(QWidget* parent, const char* name, const char* text, const char* hint)
{
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setText(QString::fromUtf8(text));
  b->setToolTip(QString::fromUtf8(hint));
  return b;
}

// QLabel has no click signal, so buildPanel installs the controller as event filter on these
// labels. The address to open sits in the label's "link" property, which setLinkLabel sets.
QLabel* linkLabel(QWidget* parent, const char* name)
{
  auto* l = new QLabel(parent);
  l->setObjectName(name);
  l->setCursor(Qt::PointingHandCursor);
  l->setWordWrap(true);
  return l;
}

// The catalogue files asked for with the window's file dialogs.
class CatalogFileDialogs final : public CatalogFileChooser {
public:
  explicit CatalogFileDialogs(QWidget& window) : m_window(window) {}
  // An empty string means that the user cancelled, here and in importFile; the callers then do
  // nothing.
  QString exportFile(const QString& proposedName) override
  {
    return QFileDialog::getSaveFileName(&m_window, "Skivora Catalog Export", proposedName,
                                        "Skivora Catalog Data (*.ctlg)");
  }
  QString importFile() override
  {
    return QFileDialog::getOpenFileName(&m_window, "Skivora Catalog Import", QString(),
                                        "Skivora Catalog Data (*.ctlg)");
  }

private:
  QWidget& m_window;
};

} // namespace

// --- Shop and brand dialogs ---

TfrmCatalogShop::TfrmCatalogShop(QWidget* parent, const char* objectName, const char* caption, const char* nameLabel,
                                 const char* nameKey)
    : QDialog(parent)
{
  // One form serves shops and brands, and the texts passed in are all that differs. Each dialog is
  // made once and shown many times, so its boxes still hold the last texts unless they are set
  // before it is shown.
  setObjectName(objectName);
  setWindowTitle(caption);
  auto* grid = new QGridLayout(this);
  edName = new QLineEdit(this);
  edName->setObjectName("edName");
  edURL = new QLineEdit(this);
  edURL->setObjectName("edURL");
  memoMemo = new QPlainTextEdit(this);
  memoMemo->setObjectName("memoMemo");
  const auto label = [this](const char* name, const char* text) {
    auto* l = new QLabel(QString::fromUtf8(text), this);
    l->setObjectName(name);
    return l;
  };
  QLabel* name = label("lblCatalogName", nameLabel);
  // The label's object name is the same in both dialogs, so the phrase key is what tells the
  // shop's caption from the brand's.
  name->setProperty(kPhraseKeyProperty, nameKey);
  grid->addWidget(name, 0, 0);
  grid->addWidget(edName, 0, 1);
  grid->addWidget(label("lblCatalogURL", "URL:"), 1, 0);
  grid->addWidget(edURL, 1, 1);
  grid->addWidget(label("lblCatalogMemo", "Memo:"), 2, 0, Qt::AlignTop);
  grid->addWidget(memoMemo, 2, 1);
  auto* buttons = new QHBoxLayout;
  auto* ok = new QPushButton("OK", this);
  ok->setObjectName("Button1");
  // Enter in one of the line edits presses OK; in the memo it starts a new line.
  ok->setDefault(true);
  auto* cancel = new QPushButton("Cancel", this);
  cancel->setObjectName("Button2");
  cancel->setProperty(kPhraseKeyProperty, "btnCancel");
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  grid->addLayout(buttons, 3, 0, 1, 2);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  resize(420, 260);
}

TfrmCatalogGroup::TfrmCatalogGroup(QWidget* parent)
    : TfrmCatalogShop(parent, "frmCatalogGroup", "Catalog Group", "Catalog Group Name:", "lblCatalogGroupName")
{
}

// --- The part ---

LeatherController::LeatherController(TfrmSkiv& window, CanvasController& canvas, ToolsController& tools)
    : m_window(window), m_state(window.state()), m_canvas(canvas), m_tools(tools),
      FCatalogDict(std::make_unique<TSK_CatalogDict>()), m_noLeather(EmptyGuidString),
      m_noLeatherPicture(noLeatherPicture()),
      m_noLeatherSwatch(std::make_shared<SwatchPicture>(m_noLeatherPicture, nullptr, nullptr))
{
  // The order below matters: ResetLeatherList needs the list made by buildPanel and hands
  // *m_workers to its entry, and the connection to the simulator's button needs actExportCatalog
  // from buildActions.
  setObjectName("LeatherController");
  m_noLeather.FName.assign(1, '-'); // not = "-": GCC 12 takes that for an overlapping copy
  frmCatalogItem = new TfrmCatalogItem(&window);
  frmCatalogShop = new TfrmCatalogShop(&window, "frmCatalogShop", "New Catalog", "Catalog Name:", "lblCatalogName");
  frmCatalogGroup = new TfrmCatalogGroup(&window);
  frmCatalogItem->showMessage = [this](const QString& message) {
    m_window.prompts().showInformation(frmCatalogItem, message);
  };
  m_workers = std::make_unique<PictureWorkers>();
  m_fileDialogs = std::make_unique<CatalogFileDialogs>(m_window);
  m_fileChooser = m_fileDialogs.get();
  // The callback comes on the write's thread, so it only stores the result under the mutex; the
  // queued call then reports it on the window's thread. tellEndedWrites takes all that is stored,
  // so a second queued call may find nothing left and does nothing.
  m_writes = std::make_unique<CatalogWriteQueue>(writeCatalogFiles, [this](CatalogWriteResult result) {
    {
      const std::lock_guard<std::mutex> lock(m_endedMutex);
      m_ended.push_back(std::move(result));
    }
    QMetaObject::invokeMethod(
        this, [this] { tellEndedWrites(); }, Qt::QueuedConnection);
  });
  buildPanel();
  buildSwitches();
  buildActions();
  ResetLeatherList();
  // From here on the canvas asks this object for pictures by GUID, through leatherPicture and
  // leatherTile.
  m_canvas.canvasScene().setLeatherPictures(this);
  // The export goes with the simulator's button, whichever way a tool is chosen (button or key).
  if (QToolButton* button = m_canvas.toolButton(ToolButton::sbLeatherSimulator))
    connect(button, &QToolButton::toggled, actExportCatalog, &QAction::setEnabled);
  tools.features().toolPages.push_back(this);
}

// The leather list shows with the simulator, by its button, Esc back into it or a command.
void LeatherController::toolSwitched(ToolButton tool)
{
  // The stitch order is looked at whenever the simulator becomes the tool, and the canvas is
  // painted again only when that call reports true.
  if (tool != ToolButton::sbLeatherSimulator) return;
  m_window.showRightTab(true, "tabTop_Leather");
  if (FixStitchOrderIfBroken(m_state)) refresh();
}

LeatherController::~LeatherController()
{
  // The workers and the write's thread hand their results to this part: they go first.
  m_workers.reset();
  m_writes.reset();
  // Undoes the two registrations made in the constructor. Both places hold plain pointers, and one
  // left behind would be called after this object is gone.
  std::erase(m_tools.features().toolPages, static_cast<ToolPage*>(this));
  m_canvas.canvasScene().setLeatherPictures(nullptr);
}

QString LeatherController::text(const char* key, const char* english) const
{
  return m_window.windowText(key, QString::fromUtf8(english));
}

// The translated text is the pattern and the English one goes along to formatPhrase, which fills
// args into places such as %s and %d. The arguments must therefore come in the order the phrase
// names them in English.
std::string LeatherController::phrase(const char* key, const char* english, const std::vector<PhraseArg>& args) const
{
  return formatPhrase(text(key, english).toStdString(), english, args);
}

// The lookup holds a reference to the settings and not to this controller, so it can be called for
// as long as the editor state lives.
PhraseLookup LeatherController::phrases() const
{
  return [&settings = m_state.settings](const std::string& key) { return settings.translate(key); };
}

bool LeatherController::confirm(const QString& question)
{
  // Only Yes goes ahead: closing the box or Escape changes nothing.
  return m_window.prompts().askYesNo(&m_window, question);
}

void LeatherController::showProblem(const QString& message)
{
  m_window.prompts().showProblem(&m_window, message);
}

void LeatherController::refresh()
{
  m_canvas.RefreshCanvas();
}

void LeatherController::buildPanel()
{
  tabTop_Leather = m_window.addRightTab("tabTop_Leather", "Leather");
  auto* layout = new QVBoxLayout(tabTop_Leather);
  layout->setContentsMargins(4, 4, 4, 4);
  // The leather row passes null for box: its list is added further down on its own, with a stretch
  // of 1 that gives it the spare height.
  const auto row = [&](const char* labelName, const char* labelText, QWidget* box, QToolButton* add, QToolButton* del,
                       QToolButton* edit) {
    // The caption shares its line with the buttons, so that the box below has the whole width
    // for the names it lists.
    auto* l = new QLabel(QString::fromUtf8(labelText), tabTop_Leather);
    l->setObjectName(labelName);
    m_window.setDesignText(l, labelText);
    auto* line = new QHBoxLayout;
    line->addWidget(l, 1);
    for (QToolButton* b : {add, del, edit}) line->addWidget(b);
    layout->addLayout(line);
    if (box) layout->addWidget(box);
  };
  // The tuple's order, add, delete, edit, must match the std::tie calls below. All three have the
  // same type, so a swap would compile unnoticed.
  const auto buttons = [&](const char* add, const char* del, const char* edit) {
    return std::make_tuple(toolButton(tabTop_Leather, add, "+", "Add"), toolButton(tabTop_Leather, del, "-", "Delete"),
                           toolButton(tabTop_Leather, edit, "...", "Edit"));
  };
  cmbLeatherShop = new QComboBox(tabTop_Leather);
  cmbLeatherShop->setObjectName("cmbLeatherShop");
  std::tie(sbLeather_addShop, sbLeather_deleteShop, sbLeather_editShop) =
      buttons("sbLeather_addShop", "sbLeather_deleteShop", "sbLeather_editShop");
  row("lblLeatherShop", "Shop:", cmbLeatherShop, sbLeather_addShop, sbLeather_deleteShop, sbLeather_editShop);
  cmbLeatherBrand = new QComboBox(tabTop_Leather);
  cmbLeatherBrand->setObjectName("cmbLeatherBrand");
  std::tie(sbLeather_addBrand, sbLeather_deleteBrand, sbLeather_editBrand) =
      buttons("sbLeather_addBrand", "sbLeather_deleteBrand", "sbLeather_editBrand");
  row("lblLeatherBrand", "Brand:", cmbLeatherBrand, sbLeather_addBrand, sbLeather_deleteBrand, sbLeather_editBrand);
  std::tie(sbLeather_addLeather, sbLeather_deleteLeather, sbLeather_editLeather) =
      buttons("sbLeather_addLeather", "sbLeather_deleteLeather", "sbLeather_editLeather");
  row("lblLeatherItem", "Leather:", nullptr, sbLeather_addLeather, sbLeather_deleteLeather, sbLeather_editLeather);

  lbLeatherItems = new QListWidget(tabTop_Leather);
  lbLeatherItems->setObjectName("lbLeatherItems");
  lbLeatherItems->setContextMenuPolicy(Qt::CustomContextMenu);
  lbLeatherItems->setMinimumHeight(200);
  layout->addWidget(lbLeatherItems, 1);
  lblShopURL = linkLabel(tabTop_Leather, "lblShopURL");
  lblBrandURL = linkLabel(tabTop_Leather, "lblBrandURL");
  lblLeatherPrice = linkLabel(tabTop_Leather, "lblLeatherPrice");
  for (QLabel* l : {lblShopURL, lblBrandURL, lblLeatherPrice}) {
    layout->addWidget(l);
    l->installEventFilter(this);
  }
  memoLeatherDescription = new QPlainTextEdit(tabTop_Leather);
  memoLeatherDescription->setObjectName("memoLeatherDescription");
  memoLeatherDescription->setReadOnly(true);
  memoLeatherDescription->setMaximumHeight(140);
  layout->addWidget(memoLeatherDescription);

  pmLeatherItems = new QMenu(lbLeatherItems);
  pmLeatherItems->setObjectName("pmLeatherItems");
  const auto item = [this](const char* name, const char* caption) {
    QAction* a = m_window.addAction(pmLeatherItems, name, caption);
    return a;
  };
  miLeather_MoveUp = item("miLeather_MoveUp", "Move up");
  miLeather_MoveDown = item("miLeather_MoveDown", "Move down");
  miLeather_Edit = item("miLeather_Edit", "Edit leather information");
  miLeather_Delete = item("miLeather_Delete", "Delete leather");

  // currentIndexChanged also fires when code sets the index. The functions that refill a box
  // therefore block its signals and call the handler themselves, once, when the box is complete.
  connect(cmbLeatherShop, &QComboBox::currentIndexChanged, this, [this] { cmbLeatherShopChange(); });
  connect(cmbLeatherBrand, &QComboBox::currentIndexChanged, this, [this] { cmbLeatherBrandChange(); });
  // Moving to a row only shows its texts, while a click also gives the leather to the selected
  // shapes. So the arrow keys change nothing in the document, and a click on the row that is
  // already current applies its leather again.
  connect(lbLeatherItems, &QListWidget::currentRowChanged, this, [this] { lbLeatherItemsChange(); });
  connect(lbLeatherItems, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* entry) { listItemLeatherClick(lbLeatherItems->row(entry)); });
  // The position comes in the viewport's coordinates, hence the mapping through the viewport. The
  // entries are enabled for the current row just before the menu opens.
  connect(lbLeatherItems, &QListWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    pmLeatherItemsPopup();
    pmLeatherItems->popup(lbLeatherItems->viewport()->mapToGlobal(at));
  });
  connect(miLeather_MoveUp, &QAction::triggered, this, [this] { miLeather_MoveUpClick(); });
  connect(miLeather_MoveDown, &QAction::triggered, this, [this] { miLeather_MoveDownClick(); });
  connect(miLeather_Edit, &QAction::triggered, this, [this] { sbLeather_editLeatherClick(); });
  connect(miLeather_Delete, &QAction::triggered, this, [this] { sbLeather_deleteLeatherClick(); });
  connect(sbLeather_addShop, &QToolButton::clicked, this, [this] { sbLeather_addShopClick(); });
  connect(sbLeather_editShop, &QToolButton::clicked, this, [this] { sbLeather_editShopClick(); });
  connect(sbLeather_deleteShop, &QToolButton::clicked, this, [this] { sbLeather_deleteShopClick(); });
  connect(sbLeather_addBrand, &QToolButton::clicked, this, [this] { sbLeather_addBrandClick(); });
  connect(sbLeather_editBrand, &QToolButton::clicked, this, [this] { sbLeather_editBrandClick(); });
  connect(sbLeather_deleteBrand, &QToolButton::clicked, this, [this] { sbLeather_deleteBrandClick(); });
  connect(sbLeather_addLeather, &QToolButton::clicked, this, [this] { sbLeather_addLeatherClick(); });
  connect(sbLeather_editLeather, &QToolButton::clicked, this, [this] { sbLeather_editLeatherClick(); });
  connect(sbLeather_deleteLeather, &QToolButton::clicked, this, [this] { sbLeather_deleteLeatherClick(); });
}

// The event is only observed: after the link has been dealt with it still goes on to the label.
bool LeatherController::eventFilter(QObject* watched, QEvent* event)
{
  if (event->type() == QEvent::MouseButtonRelease)
    if (auto* label = qobject_cast<QLabel*>(watched))
      if (label == lblShopURL || label == lblBrandURL || label == lblLeatherPrice) lblShopURLClick(label);
  return QObject::eventFilter(watched, event);
}

void LeatherController::buildSwitches()
{
  QWidget* region = m_window.region(WindowRegion::BelowCanvas);
  auto* bar = new QWidget(region);
  bar->setObjectName("pnlLeatherSwitches");
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(6, 0, 6, 0);
  chkFillOn = new QCheckBox(bar);
  chkFillOn->setObjectName("chkFillOn");
  m_window.setDesignText(chkFillOn, "Show filled shapes");
  chkSimulatorOn = new QCheckBox(bar);
  chkSimulatorOn->setObjectName("chkSimulatorOn");
  m_window.setDesignText(chkSimulatorOn, "Show leather simulation");
  for (QCheckBox* box : {chkFillOn, chkSimulatorOn}) {
    // Set before the signals are connected, so the handlers below do not run for it; the canvas
    // switches are set to match by hand.
    box->setChecked(true);
    row->addWidget(box);
  }
  row->addStretch(1);
  if (region->layout()) region->layout()->addWidget(bar);
  CanvasSwitches& switches = m_canvas.canvasScene().switches();
  switches.chkFillOn = switches.chkSimulatorOn = true;
  // Turning the fills off greys the simulation box but leaves its check mark and its switch as
  // they are, so the former choice is back as soon as the fills are.
  connect(chkFillOn, &QCheckBox::toggled, this, [this](bool on) {
    m_canvas.canvasScene().switches().chkFillOn = on;
    chkSimulatorOn->setEnabled(on);
    refresh();
  });
  connect(chkSimulatorOn, &QCheckBox::toggled, this, [this](bool on) {
    m_canvas.canvasScene().switches().chkSimulatorOn = on;
    refresh();
  });
}

void LeatherController::buildActions()
{
  QMenu* file = m_window.menu(MainMenu::File);
  actExportCatalog = m_window.addAction(nullptr, "actExportCatalog", "Export leather and tool catalog data");
  actImportCatalog = m_window.addAction(nullptr, "actImportCatalog", "Import leather and tool catalog data");
  // After the import commands.
  QAction* before = nullptr;
  const QList<QAction*> fileActions = file->actions();
  const qsizetype importAt = fileActions.indexOf(m_window.insertionPoint(MenuPlace::AfterImport));
  // Both commands go before the entry that follows the insertion point: with the point at index 3
  // of 8 entries, before the one at index 4, export first. When the point is not in the menu (-1)
  // or is its last entry, before stays null and insertAction appends.
  if (importAt >= 0 && importAt + 1 < fileActions.size()) before = fileActions[importAt + 1];
  file->insertAction(before, actExportCatalog);
  file->insertAction(before, actImportCatalog);
  // Stays disabled until the simulator's button is toggled on; the constructor makes that
  // connection.
  actExportCatalog->setEnabled(false);
  connect(actExportCatalog, &QAction::triggered, this, [this] { actExportCatalogExecute(); });
  connect(actImportCatalog, &QAction::triggered, this, [this] { actImportCatalogExecute(); });

  QMenu* selection = m_window.menu(MainMenu::SelectionPopup);
  miLeatherSimulator = selection->addMenu(QString());
  miLeatherSimulator->setObjectName("miLeatherSimulator");
  miLeatherSimulator->menuAction()->setObjectName("miLeatherSimulator");
  m_window.setDesignText(miLeatherSimulator, "Leather Simulator");
  QMenu* menu = miLeatherSimulator;
  actSimulateWithLeatherPicture =
      m_window.addAction(menu, "actSimulateWithLeatherPicture", "Simulate with leather picture");
  actLeatherSim_RotateImage =
      m_window.addAction(menu, "actLeatherSim_RotateImage", "Rotate leather image 90 dgrees clockwise");
  menu->addSeparator();
  actSim_ZoomIn1pct = m_window.addAction(menu, "actSim_ZoomIn1pct", "Zoom in leather simulator image by 1%");
  actSim_ZoomIn5pct = m_window.addAction(menu, "actSim_ZoomIn5pct", "Zoom in leather simulator image by 5%");
  actSim_ZoomOut1pct = m_window.addAction(menu, "actSim_ZoomOut1pct", "Zoom out leather simulator image by 1%");
  actSim_ZoomOut5pct = m_window.addAction(menu, "actSim_ZoomOut5pct", "Zoom out leather simulator image by 5%");
  actSim_ResetZoom = m_window.addAction(menu, "actSim_ResetZoom", "Reset leather simulator image zoom");
  connect(actSimulateWithLeatherPicture, &QAction::triggered, this, [this] { actSimulateWithLeatherPictureExecute(); });
  connect(actLeatherSim_RotateImage, &QAction::triggered, this, [this] { actLeatherSim_RotateImageExecute(); });
  // The step is a percentage, positive to zoom in and negative to zoom out; the reset command uses
  // the same function with 0.
  for (auto [action, step] : {std::pair{actSim_ZoomIn1pct, 1},
                              {actSim_ZoomIn5pct, 5},
                              {actSim_ZoomOut1pct, -1},
                              {actSim_ZoomOut5pct, -5},
                              {actSim_ResetZoom, 0}})
    connect(action, &QAction::triggered, this, [this, step] { actSim_ZoomExecute(step); });
}

// --- Catalogue files ---

void LeatherController::LoadCatalogShops()
{
  // Problems are told only after the list is filled, so the shops that could be read already stand
  // in the panel behind the message box. When nothing was loaded the panel stays as it was.
  const SettingsState& settings = m_state.settings;
  bool loaded = false;
  if (!CatalogFilesExist(settings.FCatalogPath, settings.FAppDataPath)) {
    // A first start: the starter shop, written as a shop file at exit.
    loaded = InstallCatalogArchive(*FCatalogDict, BuiltInCatalogArchive()) > 0;
  } else {
    loaded = skivora::LoadCatalogShops(*FCatalogDict, settings.FCatalogPath, settings.FAppDataPath);
  }
  if (loaded) RefillShopList();
  if (!FCatalogDict->unreadFiles().empty())
    showProblem(
        QString::fromStdString(UnreadCatalogEntriesText(FCatalogDict->unreadFiles(), [&settings](std::string_view key) {
          return settings.translate(std::string(key));
        })));
  // Pictures the budget left out stay in their files; the user hears of them as after an import,
  // shop by shop.
  std::string refused;
  // Collects one text for all shops, with a blank line between them, instead of opening a box for
  // each.
  for (const auto& [shop, count] : FCatalogDict->picturesRefusedByShop())
    refused += (refused.empty() ? "" : "\n\n") + CatalogShopHeading(shop, phrases()) + "\n" +
               CatalogPicturesRefusedText(count, settings.message("CatalogPicturesRefused"));
  if (!refused.empty()) showProblem(QString::fromStdString(refused));
}

void LeatherController::SaveShopCatalogs()
{
  // Part of closing the program. It returns when nothing is left that a new try could help, and
  // throws ShutdownWriteError otherwise, so it has to bear being called again. Without a catalogue
  // folder there is nothing to do.
  if (m_state.settings.FCatalogPath.empty()) return;
  // Pictures still being encoded and an import still being read are taken in first.
  m_workers->finish();
  // The writes queued go first; then what is left (a failed write's shops too) is written here.
  const CatalogWriteResult last = m_writes->finish(*FCatalogDict, m_state.settings.FCatalogPath);
  // Results the queue has already stored are told first; the failures in last are sorted below.
  tellEndedWrites();
  // A shop too large stays so however often it is tried: told once, with what is lost, and not
  // offered again. Only the others are asked about.
  CatalogWriteResult again;
  std::string lost;
  for (const CatalogWriteFailure& failure : last.failures) {
    if (!failure.tooLarge) {
      again.failures.push_back(failure);
    } else if (std::find(m_lostAtClose.begin(), m_lostAtClose.end(), failure.shop) == m_lostAtClose.end()) {
      // Remembered across calls. With shop A too large and shop B failing for another reason, the
      // first call tells of A and throws for B; a second call throws for B alone and does not
      // mention A again.
      m_lostAtClose.push_back(failure.shop);
      CatalogWriteResult one;
      one.failures.push_back(failure);
      // A result with a single failure, so that each lost shop gets a paragraph of its own.
      lost += (lost.empty() ? "" : "\n\n") + writeFailureText(one, false);
    }
  }
  if (!lost.empty())
    showProblem(QString::fromStdString(
        lost + "\n" +
        m_state.settings.translateOr("catalogChangesLostAtClose",
                                     "The program closes without writing this shop: its changes are lost, and its "
                                     "file keeps what it held.")));
  // The exception carries both what failed and what giving up would cost, so nothing is asked
  // here; the question is left to whoever catches it.
  if (!again.failures.empty()) throw ShutdownWriteError(writeFailureText(again, false), retryQuestion(again));
}

std::string LeatherController::retryQuestion(const CatalogWriteResult& unwritten) const
{
  const SettingsState& settings = m_state.settings;
  using File = CatalogWriteFailure::File;
  // One question has to cover a mix of failures, and the gravest kind chooses it: a failed removal
  // together with a failed index asks about the removal.
  const auto any = [&unwritten](File file) {
    return std::any_of(unwritten.failures.begin(), unwritten.failures.end(),
                       [file](const CatalogWriteFailure& f) { return f.file == file; });
  };
  // What answering No loses, the most first: a shop's changes, a deletion, the shops' order.
  if (any(File::Shop) || any(File::KeptShop))
    return settings.translateOr("shutdownWriteRetry",
                                "Try to write it again? If you answer No, the program closes without writing it and "
                                "this change is lost.");
  if (any(File::Removal))
    return settings.translateOr("catalogRemovalRetry",
                                "Try to remove it again? If you answer No, the program closes without removing it, "
                                "and the deleted shop is back at the next start.");
  return settings.translateOr("catalogIndexRetry",
                              "Try to write it again? If you answer No, the program closes without writing it. No "
                              "shop is lost: only the order of the shops list set in this window is not kept.");
}

// Queues the write and returns without waiting; a failure comes back later through
// tellEndedWrites. Callers finish their change and mark an edited shop as modified first, for a
// change made after this call needs another one.
void LeatherController::WriteCatalogNow()
{
  const fs::path folder = m_state.settings.FCatalogPath;
  if (folder.empty()) return;
  m_writes->write(*FCatalogDict, folder);
}

void LeatherController::waitForPictureWork()
{
  m_workers->finish();
}

bool LeatherController::pictureWorkBusy() const
{
  return m_workers->busy();
}

// The queued call that reports a result may not have run yet when the queue falls idle, so the
// results are told here directly. That queued call later finds the list empty.
void LeatherController::waitForCatalogWrite()
{
  m_writes->waitIdle();
  tellEndedWrites();
}

// again adds the sentence about the next try, which SaveShopCatalogs leaves out because it brings
// its own question. With one shop too large and another failing for a different reason the
// sentence is added; with only shops that are too large it is not.
std::string LeatherController::writeFailureText(const CatalogWriteResult& result, bool again) const
{
  const SettingsState& settings = m_state.settings;
  const std::string failure = CatalogWriteFailuresText(result.failures, phrases());
  // A shop too large is written again only once it fits: its message says what to do.
  const bool retried = std::any_of(result.failures.begin(), result.failures.end(),
                                   [](const CatalogWriteFailure& f) { return !f.tooLarge; });
  if (!again || !retried) return failure;
  return failure + "\n" +
         settings.translateOr("catalogWriteAgain",
                              "The change is written again at the next change; if it still cannot be written when the "
                              "program closes, you will be asked.");
}

// The results are taken out under the lock and told without it: a message box can stay open for
// long, and the write's thread needs the mutex to store its next result.
void LeatherController::tellEndedWrites()
{
  std::vector<CatalogWriteResult> ended;
  {
    const std::lock_guard<std::mutex> lock(m_endedMutex);
    ended.swap(m_ended);
  }
  for (const CatalogWriteResult& result : ended) {
    if (!result.failures.empty()) showProblem(QString::fromStdString(writeFailureText(result, true)));
    constexpr const char* kKeptAside =
        "A leather catalog file could not be read when it was written again. Its content was kept as %s, "
        "and the shop was written as this window holds it.";
    for (const fs::path& backup : result.keptAside)
      showProblem(QString::fromStdString(phrase("catalogShopKeptAside", kKeptAside, {backup.string()})));
    // A change to a shop another window deleted keeps the shop: the user hears why it is back.
    constexpr const char* kBroughtBack =
        "The shop \"%s\" had been deleted in another window. Your change in this window brought it back.";
    for (const std::string& name : result.broughtBack)
      m_window.prompts().showInformation(
          &m_window, QString::fromStdString(phrase("catalogShopBroughtBack", kBroughtBack, {name})));
  }
}

// For changes that add or remove whole shops or brands. The removed items must still exist here,
// or a new item at a reused address could meet an old entry. The catalogue, on the other hand,
// must already be without them, because m_encoding is sorted out by asking it.
void LeatherController::dropPictures()
{
  m_pictures.clear();
  m_swatches.clear();
  m_tiles.clear();
  // A tile job still running then finds its key gone and drops its result.
  m_tileJobs.clear();
  // Has to go to zero together with the tiles, as it is the sum the limit in leatherTile is
  // checked against.
  m_tileBytes = 0;
  // A picture being encoded stays wanted while its item is listed: the others are dropped.
  std::erase_if(m_encoding, [this](const auto& e) { return !FCatalogDict->findShopByCatalogItem(e.first); });
}

// The budget counts refused pictures while the text is parsed, so refused() is read only after the
// shop is complete.
CatalogImportResult LeatherController::InstallCatalogText(std::string_view exchange)
{
  PictureBudget budget;
  std::unique_ptr<TSK_CatalogShop> shop = ParseCatalogExchange(exchange, budget);
  return installShop(std::move(shop), budget.refused());
}

// Only a shop that was installed leads to a write and a refill; for the other outcomes the status
// alone goes back to the caller. After an install the first shop of the list is selected, as
// RefillShopList leaves it, which need not be the new one.
CatalogImportResult LeatherController::installShop(std::unique_ptr<TSK_CatalogShop> shop, int picturesRefused)
{
  CatalogImportResult result = InstallCatalogShop(*FCatalogDict, std::move(shop));
  if (result.status == CatalogImportResult::Status::Installed) {
    result.picturesRefused = picturesRefused;
    WriteCatalogNow();
    dropPictures();
    RefillShopList();
    refresh();
  }
  return result;
}

// For a catalogue that is already in memory as text: it is parsed on the spot, without the worker
// and the progress window that importFile uses.
CatalogImportResult LeatherController::ImportCatalogShopJson(std::string_view exchange)
{
  const CatalogImportResult result = InstallCatalogText(exchange);
  tellImport(result);
  return result;
}

// Pictures left out are told apart from the status, since a shop can be installed without some of
// its pictures. A shop installed whole gives no message.
void LeatherController::tellImport(const CatalogImportResult& result)
{
  if (result.picturesRefused > 0)
    showProblem(QString::fromStdString(
        CatalogShopHeading(result.shopName, phrases()) + "\n" +
        CatalogPicturesRefusedText(result.picturesRefused, m_state.settings.message("CatalogPicturesRefused"))));
  if (result.status == CatalogImportResult::Status::AlreadyInstalled)
    m_window.prompts().showInformation(&m_window, QString::fromStdString(CatalogAlreadyInstalledText(result.shopName)));
  else if (result.status == CatalogImportResult::Status::TooLarge)
    showProblem(QString::fromStdString(CatalogImportTooLargeText(result, phrases())));
  else if (result.status == CatalogImportResult::Status::NotACatalog)
    showProblem(text("CatalogImportFailed", "This file holds no leather catalog."));
}

void LeatherController::actExportCatalogExecute()
{
  TSK_CatalogShop* shop = selectedShop();
  if (!shop) {
    m_window.prompts().showInformation(&m_window, "Nothing to export.");
    return;
  }
  QString file = m_fileChooser->exportFile(QString::fromStdString(CatalogExportFileName(*shop)));
  if (file.isEmpty()) return;
  // A name typed without the ending gets it: "belts" becomes "belts.ctlg", while "belts.CTLG"
  // stays as it is.
  if (!file.endsWith(".ctlg", Qt::CaseInsensitive)) file += ".ctlg";
  exportShop(*shop, file);
}

// Works in three steps: the copy is made here, a worker encodes and writes it, and the step the
// worker returns closes the progress window and tells of a failure.
void LeatherController::exportShop(const TSK_CatalogShop& shop, const QString& file)
{
  // From a copy of the shop (its pictures shared), so the catalogue may change meanwhile.
  showTransferProgress("catalogExporting", "Exporting the leather catalog…");
  std::shared_ptr<TSK_CatalogShop> copy = shop.clone();
  // A picture still being encoded for the catalogue is encoded for the copy too.
  std::vector<std::pair<TSK_Catalog*, QImage>> encoding;
  // The clone has its brands and items in the same order, so the same two indexes lead from an
  // item to its copy.
  for (size_t b = 0; b < shop.Brands.size(); ++b)
    for (size_t i = 0; i < shop.Brands[b]->Items.size(); ++i)
      if (const auto it = m_encoding.find(shop.Brands[b]->Items[i].get()); it != m_encoding.end())
        encoding.emplace_back(copy->Brands[b]->Items[i].get(), it->second.picture);
  // The worker sets pictures on the copy only, which belongs to this job, so the listed items may
  // change or be deleted while the file is being written.
  m_workers->run([this, copy, encoding, file = file.toStdString()]() -> PictureWorkers::Step {
    for (const auto& [item, picture] : encoding) item->setPicture(pngBytes(picture, kQuickPngQuality).toStdString());
    std::string failure;
    try {
      replaceFileContent(file, CatalogExchangeBytes(*copy, kAppVersion));
    } catch (const std::exception& e) {
      // The failure is carried over as text, because the message box has to be opened on the
      // window's thread.
      failure = e.what();
    }
    return [this, file, failure] {
      endTransferProgress();
      constexpr const char* kFailed = "The leather catalog cannot be exported to %s.";
      if (!failure.empty())
        showProblem(QString::fromStdString(phrase("catalogExportWriteFailed", kFailed, {file}) + "\n" + failure));
    };
  });
}

// There is one transfer window at a time: an earlier one is removed before the new one is made.
void LeatherController::showTransferProgress(const char* key, const char* english)
{
  endTransferProgress();
  // The window keeps painting behind it, and takes no change until the work is done.
  m_transfer = new QProgressDialog(text(key, english), QString(), 0, 0, &m_window);
  // The range from 0 to 0 shows a busy bar without an end, and the null button text leaves out the
  // Cancel button.
  m_transfer->setObjectName("pgCatalogTransfer");
  m_transfer->setWindowModality(Qt::WindowModal);
  // Zero drops the dialog's usual waiting time before it appears.
  m_transfer->setMinimumDuration(0);
  m_transfer->show();
}

// Deleting a null pointer does nothing, so this may also be called when no transfer window was
// opened.
void LeatherController::endTransferProgress()
{
  delete m_transfer.data();
}

void LeatherController::actImportCatalogExecute()
{
  const QString file = m_fileChooser->importFile();
  if (file.isEmpty()) return;
  importFile(file);
}

void LeatherController::importFile(const QString& file)
{
  // Read and unpacked on a worker; installed here.
  showTransferProgress("catalogImporting", "Importing the leather catalog…");
  // The size limit is read here, before the job starts, so the worker does not have to touch the
  // dictionary.
  m_workers->run([this, file = file.toStdString(), limit = FCatalogDict->largestFile()]() -> PictureWorkers::Step {
    std::string failure;
    // The shared pointer around the unique one keeps the returned lambda copyable; a captured
    // unique_ptr would make it move-only.
    auto shop = std::make_shared<std::unique_ptr<TSK_CatalogShop>>();
    PictureBudget budget;
    // A device, a pipe or a file too large is refused by the read, with its reason.
    try {
      *shop = ParseCatalogExchange(readFileBytes(file, limit), budget);
    } catch (const FileIoError& e) {
      failure = e.what();
    }
    return [this, file, failure, shop, refused = budget.refused()] {
      // The progress window goes first, so that it is not in the way of the message boxes that may
      // follow.
      endTransferProgress();
      // A failed read ends here: there is no shop to install, and the catalogue stays as it was.
      if (!failure.empty()) {
        constexpr const char* kFailed = "The leather catalog cannot be imported from %s.";
        showProblem(QString::fromStdString(phrase("catalogImportReadFailed", kFailed, {file}) + "\n" + failure));
        return;
      }
      tellImport(installShop(std::move(*shop), refused));
    };
  });
}

// --- The panel ---

TSK_CatalogShop* LeatherController::selectedShop() const
{
  // The box's index is used as the index in shops(), so a change to one has to be made to the
  // other in the same place. With nothing selected the index is -1 and the result is null.
  const int i = cmbLeatherShop->currentIndex();
  const auto& shops = FCatalogDict->shops();
  return i >= 0 && size_t(i) < shops.size() ? shops[size_t(i)].get() : nullptr;
}

TSK_CatalogGroup* LeatherController::selectedBrand() const
{
  // Null also when no shop is selected. A brand therefore implies a shop, and callers that have
  // tested the brand use selectedShop() without another test.
  TSK_CatalogShop* shop = selectedShop();
  const int i = cmbLeatherBrand->currentIndex();
  return shop && i >= 0 && size_t(i) < shop->Brands.size() ? shop->Brands[size_t(i)].get() : nullptr;
}

TSK_Catalog* LeatherController::itemAt(int row) const
{
  // Row 0 is the no-leather entry, even with no brand chosen, so row n stands for Items[n - 1].
  // With three leathers rows 1 to 3 are found and row 4 gives null. The cast is needed because the
  // entry is a member and this function is const.
  if (row == 0) return const_cast<TSK_Catalog*>(&m_noLeather);
  TSK_CatalogGroup* brand = selectedBrand();
  if (!brand || row < 1 || size_t(row) > brand->Items.size()) return nullptr;
  return brand->Items[size_t(row - 1)].get();
}

// Ends on the first shop, if there is one; a caller that wants another shop selected sets the
// index afterwards.
void LeatherController::RefillShopList()
{
  const QSignalBlocker quiet(cmbLeatherShop);
  cmbLeatherShop->clear();
  for (const auto& shop : FCatalogDict->shops()) cmbLeatherShop->addItem(QString::fromStdString(shop->FName));
  if (cmbLeatherShop->count() > 0) cmbLeatherShop->setCurrentIndex(0);
  cmbLeatherShopChange();
}

// The brand box is filled with its signals blocked, and the brand handler is then called once.
// That also happens for a shop without brands, where only the no-leather entry remains in the
// list.
void LeatherController::cmbLeatherShopChange()
{
  ResetLeatherList();
  const QSignalBlocker quiet(cmbLeatherBrand);
  cmbLeatherBrand->clear();
  if (TSK_CatalogShop* shop = selectedShop()) {
    for (const auto& brand : shop->Brands) cmbLeatherBrand->addItem(QString::fromStdString(brand->FName));
    if (cmbLeatherBrand->count() > 0) cmbLeatherBrand->setCurrentIndex(0);
  }
  cmbLeatherBrandChange();
}

// Rebuilds the list and leaves the selection on the no-leather row, so callers that want to keep a
// row select it again afterwards.
void LeatherController::cmbLeatherBrandChange()
{
  ResetLeatherList();
  if (TSK_CatalogGroup* brand = selectedBrand())
    for (const auto& item : brand->Items) AddLeatherListItem(*item);
  if (lbLeatherItems->count() > 0) lbLeatherItems->setCurrentRow(0);
  // Called directly as well, so that the labels are right even if selecting the row gave no
  // signal.
  lbLeatherItemsChange();
}

// Clearing could report row changes in the middle of a rebuild, so the signals are blocked. The
// labels keep their old texts until the caller goes on to lbLeatherItemsChange.
void LeatherController::ResetLeatherList()
{
  const QSignalBlocker quiet(lbLeatherItems);
  lbLeatherItems->clear();
  AddLeatherListItem(m_noLeather);
}

// The no-leather entry is known by its address, not by its name or GUID, so m_noLeather itself has
// to be passed and not a copy.
void LeatherController::AddLeatherListItem(TSK_Catalog& item)
{
  const bool none = &item == &m_noLeather;
  // Made with the list as its parent, the entry is appended at once; the order of the calls is
  // thus the order of the rows.
  auto* entry = new QListWidgetItem(lbLeatherItems);
  entry->setSizeHint(QSize(10, none ? kNoLeatherEntryHeight : kEntryHeight));
  entry->setToolTip(QString::fromStdString(item.FName));
  auto* widget = new QWidget;
  // The list takes the clicks: neither child catches the pointer.
  widget->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* column = new QVBoxLayout(widget);
  column->setContentsMargins(2, 0, 2, 5);
  column->setSpacing(0);
  auto* name = new QLabel(QString::fromStdString(item.FName), widget);
  name->setFixedHeight(kEntryNameHeight);
  auto* picture = new LeatherSwatch(none ? m_noLeatherSwatch : swatchOf(item), *m_workers,
                                    none ? kNoLeatherPictureHeight : kEntryPictureHeight, widget);
  column->addWidget(name);
  column->addWidget(picture);
  // The list takes over the widget here and deletes it together with the entry.
  lbLeatherItems->setItemWidget(entry, widget);
}

// The address is kept apart from the shown text because the price label can show a price and still
// open the leather's address. Without an address the underline goes too, and a click does nothing.
void LeatherController::setLinkLabel(QLabel* label, const QString& shown, const std::string& link, const QString& hint)
{
  label->setText(shown);
  label->setToolTip(hint);
  QFont font = label->font();
  font.setUnderline(!link.empty());
  label->setFont(font);
  label->setProperty("link", QString::fromStdString(link));
}

// The no-leather row counts as an item, so the links of the chosen shop and brand still show on
// it. When there is no row, shop, brand or item, all labels and the memo are cleared.
void LeatherController::lbLeatherItemsChange()
{
  const int row = lbLeatherItems->currentRow();
  TSK_CatalogShop* shop = selectedShop();
  TSK_CatalogGroup* brand = selectedBrand();
  TSK_Catalog* item = itemAt(row);
  if (row < 0 || !shop || !brand || !item) {
    for (QLabel* l : {lblShopURL, lblBrandURL, lblLeatherPrice}) setLinkLabel(l, QString(), {}, QString());
    memoLeatherDescription->clear();
    return;
  }
  setLinkLabel(lblShopURL, QString::fromStdString(shop->FURL), shop->FURL, QString::fromStdString(shop->FMemo));
  setLinkLabel(lblBrandURL, QString::fromStdString(brand->FURL), brand->FURL, QString::fromStdString(brand->FMemo));
  // A price of 0 counts as not given, and the label then shows the address itself. Both forms open
  // the same link.
  if (item->FUnitPrice > 0.0f)
    setLinkLabel(lblLeatherPrice, QString::fromStdString(formatShortNumber(item->FUnitPrice) + " " + item->FUnitStr),
                 item->FURL, {});
  else
    setLinkLabel(lblLeatherPrice, QString::fromStdString(item->FURL), item->FURL, {});
  // The nearest memo wins: the leather's own, else the brand's, else the shop's, even if that one
  // is empty too.
  const std::string& memo = !item->FMemo.empty() ? item->FMemo : !brand->FMemo.empty() ? brand->FMemo : shop->FMemo;
  memoLeatherDescription->setPlainText(QString::fromStdString(memo));
}

void LeatherController::lblShopURLClick(QLabel* label)
{
  const QString link = label->property("link").toString();
  if (!link.isEmpty()) OpenURL(link);
}

// Row 0 is not a special case: a click on it runs the same command with the no-leather entry's own
// GUID.
void LeatherController::listItemLeatherClick(int row)
{
  const TSK_Catalog* item = itemAt(row);
  if (!item) return;
  if (ApplyLeatherToSelection(m_tools.editContext(), item->FGUID) == LeatherApplyResult::ShapesNotClosed)
    showProblem(
        text("ShapesNotClosed", "To simulate with leather picture, selected shapes need to be closed (looped)."));
}

// The count includes the no-leather row. With two leathers it is 3: row 1 can go down but not up,
// row 2 up but not down, and on row 0 all four entries are disabled.
void LeatherController::pmLeatherItemsPopup()
{
  const int i = lbLeatherItems->currentRow();
  const int count = lbLeatherItems->count();
  miLeather_MoveUp->setEnabled(i > 1);
  miLeather_MoveDown->setEnabled(i > 0 && i < count - 1);
  miLeather_Edit->setEnabled(i > 0);
  miLeather_Delete->setEnabled(i > 0);
}

void LeatherController::miLeather_MoveUpClick()
{
  const int i = lbLeatherItems->currentRow();
  TSK_CatalogGroup* brand = selectedBrand();
  // Row 1 is refused because only the no-leather entry is above it. From row 3, Items[2] and
  // Items[1] change places and the leather ends on row 2.
  if (!brand || i < 2 || size_t(i) > brand->Items.size()) return;
  std::swap(brand->Items[size_t(i - 1)], brand->Items[size_t(i - 2)]);
  selectedShop()->FIsModified = true;
  WriteCatalogNow();
  // The rebuild leaves row 0 selected, so the moved leather is selected again by its new row.
  cmbLeatherBrandChange();
  lbLeatherItems->setCurrentRow(i - 1);
}

void LeatherController::miLeather_MoveDownClick()
{
  const int i = lbLeatherItems->currentRow();
  TSK_CatalogGroup* brand = selectedBrand();
  // The last leather sits on row Items.size() and is refused here. From row 2 of three leathers,
  // Items[1] and Items[2] are swapped and row 3 is selected.
  if (!brand || i < 1 || size_t(i) >= brand->Items.size()) return;
  std::swap(brand->Items[size_t(i - 1)], brand->Items[size_t(i)]);
  selectedShop()->FIsModified = true;
  WriteCatalogNow();
  cmbLeatherBrandChange();
  lbLeatherItems->setCurrentRow(i + 1);
}

// The entry after the removed one has moved up to its index; when the last one went, the new last
// is taken. Removing index 2 of three entries gives min(2, 1) = 1. An emptied box is left without
// a selection.
void LeatherController::selectNeighbour(QComboBox* box, int removedIndex)
{
  if (box->count() == 0) return;
  box->setCurrentIndex(std::min(removedIndex, box->count() - 1));
}

CatalogEntryTexts LeatherController::shopTexts() const
{
  return {frmCatalogShop->edName->text().toStdString(), frmCatalogShop->edURL->text().toStdString(),
          frmCatalogShop->memoMemo->toPlainText().toStdString()};
}

CatalogEntryTexts LeatherController::brandTexts() const
{
  return {frmCatalogGroup->edName->text().toStdString(), frmCatalogGroup->edURL->text().toStdString(),
          frmCatalogGroup->memoMemo->toPlainText().toStdString()};
}

void LeatherController::sbLeather_addShopClick()
{
  m_window.PrepareDialog(frmCatalogShop);
  if (!m_window.prompts().showDialog(*frmCatalogShop)) return;
  auto shop = std::make_unique<TSK_CatalogShop>();
  TakeDialogTexts(*shop, shopTexts(), CatalogDialogUse::Adding);
  shop->FIsModified = true;
  // Copied before the shop is moved into the catalogue: afterwards this unique_ptr is empty.
  const std::string name = shop->FName;
  FCatalogDict->addShop(std::move(shop));
  WriteCatalogNow();
  {
    const QSignalBlocker quiet(cmbLeatherShop);
    // The new name goes to the end of the box, and selectedShop will look for the new shop at that
    // same index in shops().
    cmbLeatherShop->addItem(QString::fromStdString(name));
    cmbLeatherShop->setCurrentIndex(cmbLeatherShop->count() - 1);
  }
  cmbLeatherShopChange();
}

void LeatherController::sbLeather_editShopClick()
{
  TSK_CatalogShop* shop = selectedShop();
  if (!shop) return;
  frmCatalogShop->edName->setText(QString::fromStdString(shop->FName));
  frmCatalogShop->edURL->setText(QString::fromStdString(shop->FURL));
  frmCatalogShop->memoMemo->setPlainText(QString::fromStdString(shop->FMemo));
  if (!m_window.prompts().showDialog(*frmCatalogShop)) return;
  TakeDialogTexts(*shop, shopTexts(), CatalogDialogUse::Editing);
  shop->FIsModified = true;
  WriteCatalogNow();
  // Both indexes are noted before RefillShopList, which goes back to the first shop and its first
  // brand.
  const int index = cmbLeatherShop->currentIndex();
  const int brand = cmbLeatherBrand->currentIndex();
  RefillShopList();
  cmbLeatherShop->setCurrentIndex(index);
  // The brand box holds the edited shop's brands again by now, so the former brand can be
  // selected. For a shop without brands the noted index was -1 and nothing is set.
  if (brand >= 0 && brand < cmbLeatherBrand->count()) cmbLeatherBrand->setCurrentIndex(brand);
}

void LeatherController::sbLeather_deleteShopClick()
{
  TSK_CatalogShop* shop = selectedShop();
  if (!shop) return;
  if (!confirm(text("deleteCatalog", "Are you sure to delete the following catalog?(WARNING: All the items in this "
                                     "catalog are also deleted!!)") +
               "\r\n" + QString::fromStdString(shop->FName)))
    return;
  const int index = cmbLeatherShop->currentIndex();
  // The shop is held in gone until the function ends, so dropPictures can clear the caches while
  // the items they are keyed by still exist.
  std::unique_ptr<TSK_CatalogShop> gone = FCatalogDict->deleteShop(shop);
  dropPictures();
  // The file goes with the write, under the shop's lock: a write of the shop in another window
  // then finds it deleted.
  WriteCatalogNow();
  {
    const QSignalBlocker quiet(cmbLeatherShop);
    cmbLeatherShop->removeItem(index);
    // The removal and the choice of the next shop happen with signals blocked; the single call
    // below then rebuilds brands, leathers and labels together.
    selectNeighbour(cmbLeatherShop, index);
  }
  cmbLeatherShopChange();
  refresh();
}

void LeatherController::sbLeather_addBrandClick()
{
  TSK_CatalogShop* shop = selectedShop();
  if (!shop) return;
  m_window.PrepareDialog(frmCatalogGroup);
  if (!m_window.prompts().showDialog(*frmCatalogGroup)) return;
  auto brand = std::make_unique<TSK_CatalogGroup>();
  TakeDialogTexts(*brand, brandTexts(), CatalogDialogUse::Adding);
  const QString name = QString::fromStdString(brand->FName);
  shop->Brands.push_back(std::move(brand));
  // Set before the write is queued: the flag marks the shop whose file has to be written for the
  // new brand.
  shop->FIsModified = true;
  WriteCatalogNow();
  {
    const QSignalBlocker quiet(cmbLeatherBrand);
    cmbLeatherBrand->addItem(name);
    cmbLeatherBrand->setCurrentIndex(cmbLeatherBrand->count() - 1);
  }
  cmbLeatherBrandChange();
}

void LeatherController::sbLeather_editBrandClick()
{
  TSK_CatalogGroup* brand = selectedBrand();
  if (!brand) return;
  frmCatalogGroup->edName->setText(QString::fromStdString(brand->FName));
  frmCatalogGroup->edURL->setText(QString::fromStdString(brand->FURL));
  frmCatalogGroup->memoMemo->setPlainText(QString::fromStdString(brand->FMemo));
  if (!m_window.prompts().showDialog(*frmCatalogGroup)) return;
  TakeDialogTexts(*brand, brandTexts(), CatalogDialogUse::Editing);
  selectedShop()->FIsModified = true;
  WriteCatalogNow();
  // cmbLeatherShopChange fills the box with the new name but selects the first brand, so the index
  // is noted here and put back after it.
  const int index = cmbLeatherBrand->currentIndex();
  cmbLeatherShopChange();
  cmbLeatherBrand->setCurrentIndex(index);
}

void LeatherController::sbLeather_deleteBrandClick()
{
  TSK_CatalogShop* shop = selectedShop();
  TSK_CatalogGroup* brand = selectedBrand();
  if (!brand) return;
  if (!confirm(text("deleteCatalog", "Are you sure to delete the following catalog?(WARNING: All the items in this "
                                     "catalog are also deleted!!)") +
               "\r\n" + QString::fromStdString(brand->FName)))
    return;
  const int index = cmbLeatherBrand->currentIndex();
  // take hands over the ownership, so the brand and its leathers live on in gone until the index
  // and the caches no longer name them.
  std::unique_ptr<TSK_CatalogGroup> gone = shop->take(brand);
  shop->FIsModified = true;
  // Has to come before dropPictures, which asks the catalogue which items are still listed and
  // drops the encodings of the others.
  FCatalogDict->reindex();
  WriteCatalogNow();
  dropPictures();
  {
    const QSignalBlocker quiet(cmbLeatherBrand);
    cmbLeatherBrand->removeItem(index);
    selectNeighbour(cmbLeatherBrand, index);
  }
  cmbLeatherBrandChange();
  refresh();
}

// Carries the dialog's answers into an item, for a new leather as well as an edited one. The
// picture takes one of three ways: it is left alone when unchanged, stored with the bytes of the
// imported file when that was taken whole, and otherwise encoded as PNG by a worker.
void LeatherController::takeItemFromDialog(TSK_Catalog& item)
{
  TfrmCatalogItem& d = *frmCatalogItem;
  // A picture that did not change keeps its stored bytes: its format and depth, and the file its
  // size. A new one is encoded once, on a worker.
  QImage picture;
  std::string png;
  const bool changed = d.pictureChanged();
  if (changed) {
    picture = d.croppedPicture();
    png = d.importedWholeFile();
  }
  // Texts, price and resolution are stored at once, whatever happens to the picture below.
  TakeDialogTexts(item, {d.edName->text().toStdString(), d.edURL->text().toStdString(),
                         d.memoMemo->toPlainText().toStdString(), d.edCatalogItemUnit->text().toStdString(),
                         d.cmbCatalogItemCategory->currentText().toStdString()});
  item.FUnitPrice = float(d.nbCatalogItemUnitPrice->Value());
  item.FImageDPI = float(d.nbCatalogItemDPI->Value());
  if (!changed || picture.isNull()) return;
  // Has to come before the new entries are made, for it also erases what m_encoding and m_swatches
  // hold for this item.
  forgetPicture(&item);
  if (png.empty()) {
    // The token tells this picture from a later one: if the item gets token 7 and is given another
    // picture before that job ends, its entry holds token 8 and the result of 7 is dropped.
    const uint64_t token = ++m_lastToken;
    // Until the PNG is stored, this entry is the item's picture for the list, the canvas, the
    // dialog and an export.
    m_encoding[&item] = Encoding{token, displayable(picture)};
    item.setPictureComing(true);
    // The job carries the item's address only as a key and does not look into the item, which may
    // be deleted in the meantime.
    m_workers->run([this, item = &item, token, picture]() -> PictureWorkers::Step {
      std::string encoded = pngBytes(picture, kQuickPngQuality).toStdString();
      return [this, item, token, encoded = std::move(encoded)]() mutable {
        storeEncodedPicture(item, token, std::move(encoded));
      };
    });
    return;
  }
  // The list's entry is made from the picture at hand, which is then let go.
  if (item.setPicture(std::move(png)))
    m_swatches[&item] = {item.pictureRevision(),
                         std::make_shared<SwatchPicture>(displayable(picture), item.picture(), m_swatchDecodes)};
}

// Ends what takeItemFromDialog began. Both the token and the catalogue are asked before the item
// is touched, since the address may no longer belong to a listed item.
void LeatherController::storeEncodedPicture(const TSK_Catalog* encoded, uint64_t token, std::string png)
{
  // An item deleted meanwhile is no longer listed here; one given another picture has another
  // token.
  const auto it = m_encoding.find(encoded);
  if (it == m_encoding.end() || it->second.token != token) return;
  m_encoding.erase(it);
  TSK_CatalogShop* shop = FCatalogDict->findShopByCatalogItem(encoded);
  if (!shop) return;
  // The maps and the jobs hold the address as const, but it names one of the catalogue's own
  // changeable items, as the search above has just confirmed.
  auto& item = const_cast<TSK_Catalog&>(*encoded);
  item.setPictureComing(false);
  if (!item.setPicture(std::move(png))) return;
  // The list entry shows this picture already; the photo itself is not kept for it.
  if (const auto swatch = m_swatches.find(&item); swatch != m_swatches.end()) {
    // swatchOf tells by this revision whether a swatch still fits its item; left at an older
    // number, the swatch would be thrown away and made again.
    swatch->second.first = item.pictureRevision();
    swatch->second.second->setStored(item.picture());
  }
  // Written now: a write that started before had the item without it.
  shop->FIsModified = true;
  WriteCatalogNow();
  refresh();
}

// An empty result lets OK go through, otherwise it holds the reason for refusing. The check runs
// while the dialog is still open, so a refused picture has not touched the shop.
QString LeatherController::pictureRefusal(const TSK_CatalogShop& shop, const TSK_Catalog* item) const
{
  const TfrmCatalogItem& d = *frmCatalogItem;
  if (!d.pictureChanged()) return {};
  // The bytes stored: the imported file taken whole, else the crop as a PNG at its largest (its
  // pixels with a filter byte a row, packed no smaller, and its chunks).
  uint64_t bytes = d.importedWholeFile().size();
  if (bytes == 0) {
    const QImage crop = d.croppedPicture();
    const uint64_t pixels = uint64_t(crop.sizeInBytes());
    // Reckoned on the high side, because the crop is not encoded yet. A crop of 1000 by 800 at 4
    // bytes a pixel gives 3,200,000 + 12,500 + 800 + 4,096 = 3,217,396 bytes.
    bytes = pixels + pixels / 256 + uint64_t(crop.height()) + 4096;
  }
  // The same limit importFile reads with, so the check is made against what can be loaded again
  // and not against free space.
  const uint64_t limit = FCatalogDict->largestFile();
  if (ShopFileFitsWithPicture(shop, item, bytes, limit)) return {};
  constexpr const char* kTooLarge =
      "This picture is not taken: with it, the file of the shop \"%s\" would be larger than the %d MB the program "
      "reads back. Choose a smaller part of the picture, or remove some leathers or pictures of the shop.";
  return QString::fromStdString(
      phrase("catalogPictureTooLarge", kTooLarge, {shop.FName, int(std::min<uint64_t>(limit >> 20, INT32_MAX))}));
}

void LeatherController::sbLeather_addLeatherClick()
{
  // Shop and brand are tested one after the other, so that the message names the one the user has
  // to make first.
  TSK_CatalogShop* shop = selectedShop();
  if (!shop) {
    showProblem("Please make a shop first.");
    return;
  }
  TSK_CatalogGroup* brand = selectedBrand();
  if (!brand) {
    showProblem("Please make a brand first.");
    return;
  }
  TfrmCatalogItem& d = *frmCatalogItem;
  m_window.PrepareDialog(&d);
  // The dialog is reused and its answer is read from PressedButton afterwards, so the answer of
  // the last use has to go first.
  d.resetModalResult();
  d.setImage({}, kDefaultCatalogDpi);
  d.edName->clear();
  // The callback holds the shop by a plain pointer, so it is taken away again as soon as the
  // dialog has closed. Null for the item says that there is no listed leather whose picture would
  // be replaced.
  d.refuseOk = [this, shop] { return pictureRefusal(*shop, nullptr); };
  m_window.prompts().showDialog(d);
  d.refuseOk = nullptr;
  // Lets the dialog's picture go on each way out from here, cancelled or not, but only after
  // takeItemFromDialog has read it.
  const auto release = qScopeGuard([&d] { d.releasePicture(); });
  if (d.PressedButton() != 1) return;
  auto item = std::make_unique<TSK_Catalog>();
  takeItemFromDialog(*item);
  // The reference stays good after the move below, which passes on the ownership and leaves the
  // object where it is.
  TSK_Catalog& added = *item;
  brand->Items.push_back(std::move(item));
  // The index has to know the new leather before its encoding job reports back:
  // storeEncodedPicture drops the picture of an item the catalogue does not find.
  FCatalogDict->reindex();
  shop->FIsModified = true;
  WriteCatalogNow();
  AddLeatherListItem(added);
  // The leather was added at the end of both Items and the list, so it is on the last row and the
  // rows still match.
  lbLeatherItems->setCurrentRow(lbLeatherItems->count() - 1);
}

void LeatherController::sbLeather_editLeatherClick()
{
  const int row = lbLeatherItems->currentRow();
  // The no-leather entry is the same for every brand: there is nothing of it to edit.
  if (row < 1) return;
  TSK_Catalog* item = itemAt(row);
  if (!item) return;
  TfrmCatalogItem& d = *frmCatalogItem;
  d.edName->setText(QString::fromStdString(item->FName));
  d.edURL->setText(QString::fromStdString(item->FURL));
  d.memoMemo->setPlainText(QString::fromStdString(item->FMemo));
  d.nbCatalogItemUnitPrice->setValue(item->FUnitPrice);
  d.edCatalogItemUnit->setText(QString::fromStdString(item->FUnitStr));
  // findText gives -1 for a category the box does not offer; the max below then selects the first
  // entry.
  const int category = d.cmbCatalogItemCategory->findText(QString::fromStdString(item->FCategory));
  d.cmbCatalogItemCategory->setCurrentIndex(std::max(0, category));
  dialogPictureOf(*item);
  d.resetModalResult();
  // Here the item goes along to the check, since the new picture would take the place of the one
  // it has.
  if (const TSK_CatalogShop* shop = FCatalogDict->findShopByCatalogItem(item))
    d.refuseOk = [this, shop, item] { return pictureRefusal(*shop, item); };
  m_window.prompts().showDialog(d);
  d.refuseOk = nullptr;
  m_dialogWaits = 0; // a picture still on its way is not wanted any more
  const auto release = qScopeGuard([&d] { d.releasePicture(); });
  if (d.PressedButton() != 1) return;
  takeItemFromDialog(*item);
  if (TSK_CatalogShop* shop = FCatalogDict->findShopByCatalogItem(item)) shop->FIsModified = true;
  WriteCatalogNow();
  // The list is built anew with the changed name and picture and then stands on row 0, so the
  // edited row is selected again.
  cmbLeatherBrandChange();
  lbLeatherItems->setCurrentRow(row);
  refresh();
}

// Tries the sources in turn: the picture still being encoded, one the canvas has ready, a small
// one decoded on the spot, and last a decoding by a worker. An item without a picture passes all
// four, and the dialog gets an empty image.
void LeatherController::dialogPictureOf(const TSK_Catalog& item)
{
  TfrmCatalogItem& d = *frmCatalogItem;
  // A resolution of 0 or less counts as not given, and the default takes its place.
  const float dpi = item.FImageDPI > 0.0f ? item.FImageDPI : kDefaultCatalogDpi;
  // The dialog's picture is decoded for the dialog alone, and let go when it closes: only a
  // picture the canvas shows stays decoded.
  QImage picture;
  const auto kept = m_pictures.find(&item);
  // A decoded picture counts only while its revision is the item's present one; an older one would
  // show what the leather used to look like.
  const bool keptReady =
      kept != m_pictures.end() && kept->second.revision == item.pictureRevision() && kept->second.picture->ready();
  if (const auto encoding = m_encoding.find(&item); encoding != m_encoding.end()) {
    picture = encoding->second.picture;
  } else if (keptReady) {
    picture = kept->second.picture->image();
  } else if (item.hasPicture() && uint64_t(item.pixelWidth()) * item.pixelHeight() <= kQuickPicturePixels) {
    picture = decodeForDialog(*item.picture());
  } else if (item.picture()) {
    // Decoded on a worker: the dialog opens at once and shows the picture when it is there. A
    // picture the budget left out is unpacked from its text for this edit.
    d.setImage({}, dpi);
    d.setPictureComing();
    const uint64_t token = ++m_lastToken;
    m_dialogWaits = token;
    // If the canvas has a decoding object for this revision, the job uses it even when it is not
    // ready yet, so that the picture need not be decoded a second time for the dialog.
    const std::shared_ptr<DecodedPicture> decoded =
        kept != m_pictures.end() && kept->second.revision == item.pictureRevision() ? kept->second.picture : nullptr;
    m_workers->run([this, token, decoded, stored = item.picture()]() -> PictureWorkers::Step {
      QImage shown = decoded ? decoded->image() : decodeForDialog(*stored);
      return [this, token, shown = std::move(shown)] {
        // The dialog may have been closed or opened for another leather by now. m_dialogWaits then
        // no longer equals the token, and the picture is dropped.
        if (m_dialogWaits == token) frmCatalogItem->takeLoadedPicture(shown);
      };
    });
    return;
  }
  d.setImage(picture, dpi);
  // The frame starts out as the whole picture, measured in its pixels.
  d.pictureView().setFrame(TRectF(0.0f, 0.0f, float(picture.width()), float(picture.height())));
}

void LeatherController::sbLeather_deleteLeatherClick()
{
  const int row = lbLeatherItems->currentRow();
  TSK_CatalogGroup* brand = selectedBrand();
  TSK_Catalog* item = itemAt(row);
  if (row < 1 || !brand || !item) return;
  if (!confirm(text("deleteLeather", "Are you sure to delete the following leather?") + "\r\n" +
               QString::fromStdString(item->FName)))
    return;
  // Done while the item still exists, because the entries are found by its address.
  forgetPicture(item);
  std::unique_ptr<TSK_Catalog> gone = brand->take(item);
  FCatalogDict->reindex();
  selectedShop()->FIsModified = true;
  WriteCatalogNow();
  // takeItem hands the entry over to the caller, so it has to be deleted here. As the item has
  // left Items too, row n still stands for Items[n - 1] without a rebuild.
  delete lbLeatherItems->takeItem(row);
  // The leather below has moved into the freed row. After the last of three was deleted the count
  // is 3, and min(3, 2) selects row 2.
  lbLeatherItems->setCurrentRow(std::min(row, lbLeatherItems->count() - 1));
  refresh();
}

void LeatherController::sbLeatherSimulatorClick()
{
  // Goes through the button itself, so that what hangs on its signals, such as enabling the
  // export, happens as it does for a click by the user.
  if (QToolButton* button = m_canvas.toolButton(ToolButton::sbLeatherSimulator)) button->click();
}

// --- Selection commands ---

void LeatherController::actSimulateWithLeatherPictureExecute()
{
  // The command runs on the selection first and the tool is switched afterwards, whatever the
  // command did.
  SimulateWithLeatherPicture(m_tools.editContext());
  sbLeatherSimulatorClick();
}

void LeatherController::actLeatherSim_RotateImageExecute()
{
  RotateLeatherImage(m_tools.editContext());
}

void LeatherController::actSim_ZoomExecute(int percent)
{
  ZoomLeatherImage(m_tools.editContext(), percent);
}

// --- Pictures for the canvas ---

void LeatherController::forgetPicture(const TSK_Catalog* item)
{
  // Needed both when an item is given another picture and when it is deleted. A job whose entry is
  // erased here still runs to its end, but its result is then dropped.
  m_pictures.erase(item);
  m_swatches.erase(item);
  m_encoding.erase(item);
  std::erase_if(m_tiles, [item](const auto& tile) { return std::get<0>(tile.first) == item; });
  std::erase_if(m_tileJobs, [item](const auto& key) { return std::get<0>(key) == item; });
}

// Makes one decoding object for a revision and replaces it once the item's picture has changed; a
// job that holds the old object keeps it alive. The pixels need not be there yet: callers ask
// ready() first or accept that image() decodes on the spot.
std::shared_ptr<DecodedPicture> LeatherController::decodedOf(const TSK_Catalog& item)
{
  Decoded& d = m_pictures[&item];
  if (!d.picture || d.revision != item.pictureRevision()) {
    d.revision = item.pictureRevision();
    d.picture = std::make_shared<DecodedPicture>(item.picture(), m_pictureDecodes);
  }
  return d.picture;
}

// The reference leads into m_encoding or m_pictures, so it must not be kept across a call that
// changes one of them.
const QImage& LeatherController::pictureOf(const TSK_Catalog& item)
{
  if (const auto encoding = m_encoding.find(&item); encoding != m_encoding.end()) return encoding->second.picture;
  return decodedOf(item)->image();
}

// A swatch is reused as long as the revision matches, so a list rebuilt after a change of shop or
// brand does not begin again with each picture.
std::shared_ptr<SwatchPicture> LeatherController::swatchOf(const TSK_Catalog& item)
{
  auto& [revision, swatch] = m_swatches[&item];
  if (swatch && revision == item.pictureRevision()) return swatch;
  revision = item.pictureRevision();
  // Pixels already in memory are preferred, from the encoding entry or from a decoding that is
  // ready; only the last case starts from the stored bytes. While a picture is being encoded there
  // are no stored bytes yet, hence the null.
  const auto decoded = m_pictures.find(&item);
  if (const auto encoding = m_encoding.find(&item); encoding != m_encoding.end())
    swatch = std::make_shared<SwatchPicture>(encoding->second.picture, nullptr, m_swatchDecodes);
  else if (decoded != m_pictures.end() && decoded->second.revision == revision && decoded->second.picture->ready())
    swatch = std::make_shared<SwatchPicture>(decoded->second.picture->image(), item.picture(), m_swatchDecodes);
  else
    swatch = std::make_shared<SwatchPicture>(item.picture(), m_swatchDecodes);
  return swatch;
}

// Counts the full-size pictures in memory: those being encoded, the dialog's, the ready ones for
// the canvas and those a swatch still holds. A picture held in two of these places counts twice.
int LeatherController::wholePicturesHeld() const
{
  int held = int(m_encoding.size()) + (frmCatalogItem->holdsPicture() ? 1 : 0);
  for (const auto& [item, decoded] : m_pictures) held += decoded.picture && decoded.picture->ready() ? 1 : 0;
  for (const auto& [item, swatch] : m_swatches) held += swatch.second->holdsWholePicture() ? 1 : 0;
  return held;
}

// The decodings come from two running counters, while the scalings are summed over the swatches
// held now, so those of dropped swatches no longer count.
LeatherController::PictureWork LeatherController::pictureWork() const
{
  PictureWork work;
  work.decoded = *m_pictureDecodes + *m_swatchDecodes;
  for (const auto& [item, swatch] : m_swatches) work.swatchesScaled += swatch.second->scaledCount();
  return work;
}

std::optional<LeatherPictureFacts> LeatherController::leatherPicture(std::string_view guid) const
{
  const TSK_Catalog* item = FCatalogDict->findCatalogItem(guid);
  if (!item) return std::nullopt;
  // The picture being encoded comes first, because the sizes in the item are still those of its
  // former picture, if it had one.
  if (const auto encoding = m_encoding.find(item); encoding != m_encoding.end())
    return LeatherPictureFacts{uint32_t(encoding->second.picture.width()), uint32_t(encoding->second.picture.height()),
                               item->FImageDPI};
  if (!item->hasPicture()) return std::nullopt;
  return LeatherPictureFacts{item->pixelWidth(), item->pixelHeight(), item->FImageDPI};
}

// Answers without waiting for a large picture: with the exact tile, else with one made for another
// size, else with null. In the last two cases the right tile follows from a worker.
std::shared_ptr<const CanvasPicture> LeatherController::leatherTile(std::string_view guid,
                                                                    const LeatherTileRequest& tile)
{
  const TSK_Catalog* item = FCatalogDict->findCatalogItem(guid);
  if (!item) return nullptr;
  // With the revision in the key, a new picture cannot meet the tiles of the old one, and each
  // size and rotation gets a tile of its own.
  const auto key = std::make_tuple(item, item->pictureRevision(), tile.width, tile.height, tile.rotation,
                                   tile.stretched, tile.source.width(), tile.source.height());
  if (const auto it = m_tiles.find(key); it != m_tiles.end()) return it->second;
  // Stores a finished tile, whether it was made here or by a worker. A null image is not stored,
  // so the next paint can ask for it again.
  const auto keep = [this, key](QImage made) -> std::shared_ptr<const CanvasPicture> {
    if (made.isNull()) return nullptr;
    const size_t bytes = size_t(made.sizeInBytes());
    // With 200 MB held, a tile of 100 MB would make 300, over the limit of 256: all the others go
    // and the count starts again with the new one. A single tile above the limit is kept all the
    // same. One still in use elsewhere lives on through its shared pointer.
    if (m_tileBytes + bytes > kMaxTileBytes) {
      m_tiles.clear();
      m_tileBytes = 0;
    }
    auto picture = std::make_shared<const QtCanvasPicture>(std::move(made));
    m_tiles.emplace(key, picture);
    m_tileBytes += bytes;
    return picture;
  };
  const auto encoding = m_encoding.find(item);
  // Tested before decodedOf, which would otherwise add an entry to m_pictures for an item that has
  // nothing to decode.
  if (encoding == m_encoding.end() && !item->hasPicture()) return nullptr;
  const std::shared_ptr<DecodedPicture> decoded = encoding != m_encoding.end() ? nullptr : decodedOf(*item);
  // A small picture is decoded at once, as the list and the dialog decode it.
  const bool small = uint64_t(item->pixelWidth()) * item->pixelHeight() <= kQuickPicturePixels;
  // Null only for a large picture that is not decoded yet. Otherwise the pointer leads into
  // m_encoding or into decoded, so neither may change while it is in use.
  const QImage* atHand = encoding != m_encoding.end() ? &encoding->second.picture
                         : decoded->ready() || small  ? &decoded->image()
                                                      : nullptr;
  // A small picture at hand is made into a tile at once; a photo is decoded, turned and scaled
  // on a worker, and the canvas painted again when its tile is there.
  if (atHand && uint64_t(atHand->width()) * uint64_t(atHand->height()) <= kQuickPicturePixels)
    return keep(leatherTileOf(*atHand, tile));
  // insert tells whether the key is new, so further paints during the job do not start a second
  // one for the same tile.
  if (m_tileJobs.insert(key).second) {
    // The image goes along as a QImage of its own, which shares the pixels, so the job does not
    // depend on the entry in m_encoding staying there.
    m_workers->run([this, key, keep, tile, decoded, source = atHand ? *atHand : QImage()]() -> PictureWorkers::Step {
      QImage made = leatherTileOf(decoded ? decoded->image() : source, tile);
      return [this, key, keep, made = std::move(made)]() mutable {
        // A tile of an item deleted or given another picture meanwhile is not wanted.
        if (m_tileJobs.erase(key) == 0 || made.isNull()) return;
        keep(std::move(made));
        // The paint this brings about asks for the same key again and now finds the tile in
        // m_tiles.
        refresh();
      };
    });
  }
  // Meanwhile a tile of the same picture made for another zoom, stretched by the fill.
  for (const auto& [made, picture] : m_tiles)
    if (std::get<0>(made) == item && std::get<1>(made) == std::get<1>(key) && std::get<4>(made) == tile.rotation &&
        std::get<5>(made) == tile.stretched)
      return picture;
  // No tile of this picture with this rotation is held yet; the canvas is painted again when the
  // job has made one.
  return nullptr;
}

} // namespace skivora::ui

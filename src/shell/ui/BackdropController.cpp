/*
 * Runs the Trace Image tab and gives the canvas input and the scene their access to the backdrops.
 * A chosen file is checked, decoded, held against the picture budget, put into the document and
 * listed in the combo box. The box holds the shown backdrops first and the kept entries after
 * them, so a row below the size of FBackdrops is also the index in that list. Choosing a row fills
 * the number boxes, and edits in them go back to the chosen backdrop. Decoded pictures are cached
 * in m_images by the backdrop's address, so an entry must go when its backdrop does. For painting,
 * paintOverlay builds m_jobs, which are drawn at once or later through markers.
 */
#include "shell/ui/BackdropController.h"

#include "canvas/CanvasInput.h"
#include "canvas/CanvasRecording.h"
#include "canvas/PaintRules.h"
#include "canvas/ToolButtons.h"
#include "canvas/ui/CanvasController.h"
#include "canvas/ui/CanvasWidget.h"
#include "canvas/ui/QtCanvasPainter.h"
#include "document/BackdropPlacement.h"
#include "document/BackdropState.h"
#include "document/DocumentState.h"
#include "document/EditorState.h"
#include "document/InputState.h"
#include "document/SettingsState.h"
#include "document/ui/MainNumberBoxes.h"
#include "document/ui/NumberBox.h"
#include "document/ui/NumberBoxUnits.h"
#include "geometry/SKPath.h"
#include "io/ui/TfrmPDFViewer.h"
#include "shell/DocumentCommands.h"
#include "shell/ui/PictureFiles.h"
#include "shell/ui/TfrmSkiv.h"
#include "tools/ui/ToolsController.h"
#include "translations/PhraseFormat.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPdfDocument>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <utility>

namespace fs = std::filesystem;

namespace skivora::ui {

namespace {

// Measured on the screen from the rotation centre, with the edge counted as a hit. The cross is
// drawn 16 out from the centre, so its tips lie outside this circle.
constexpr float kHandleRadiusPx = 12.0f;
// The Trace Image box grows with its rows up to this many pixels, so that a very long file name
// cannot widen the window beyond a small screen.
constexpr int kBackdropBoxMaxWidth = 420;

QColor qcolor(TAlphaColor c)
{
  // fromRgba keeps the alpha byte; the QColor constructor that takes a QRgb would drop it and make
  // the colour opaque.
  return QColor::fromRgba(c);
}

} // namespace

// The window, the canvas and the tools are kept by reference and must outlive this object, as the
// destructor still calls the last two.
BackdropController::BackdropController(TfrmSkiv& window, CanvasController& canvas, ToolsController& tools)
    : m_window(window), m_state(window.state()), m_canvas(canvas), m_tools(tools)
{
  QWidget* tab = window.addTopTab("tabTop_Backdrop", "Trace Image");
  auto* row = new QHBoxLayout(tab);
  row->setContentsMargins(6, 4, 6, 4);
  actAddBackdrop = window.addAction(window.menu(MainMenu::File), "actAddBackdrop", "Add Trace Image...");
  auto* add = new QPushButton(tab);
  add->setObjectName("btnAddBackdrop");
  window.setDesignText(add, "Add");
  // The button goes through the menu action, so both ways of adding end in actAddBackdropExecute.
  connect(add, &QPushButton::clicked, actAddBackdrop, &QAction::trigger);
  cmbBackdrop = new QComboBox(tab);
  cmbBackdrop->setObjectName("cmbBackdrop");
  cmbBackdrop->setMinimumWidth(140);
  // The chosen row shows whole in the closed box: a kept entry's name and its reason.
  cmbBackdrop->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  cmbBackdrop->setMaximumWidth(kBackdropBoxMaxWidth);
  MainNumberBoxes& boxes = window.numberBoxes();
  const auto box = [tab, row, &window](const char* name, const char* label, double min, double max, double value) {
    auto* caption = new QLabel(tab);
    caption->setObjectName(QString(name) + "Label");
    window.setDesignText(caption, label);
    auto* b = new TNumberBox(tab);
    b->setObjectName(name);
    b->setRange(min, max);
    b->setValue(value);
    b->setFixedWidth(80);
    // Stays disabled until cmbBackdropChange finds a shown backdrop chosen.
    b->setEnabled(false);
    row->addWidget(caption);
    row->addWidget(b);
    return b;
  };
  row->addWidget(add);
  row->addWidget(cmbBackdrop);
  boxes.nbBackdropX1 = box("nbBackdropX1", "X", -10000, 10000, 0);
  boxes.nbBackdropY1 = box("nbBackdropY1", "Y", -10000, 10000, 0);
  boxes.nbBackdropAngle = box("nbBackdropAngle", "Angle", -360, 360, 0);
  boxes.nbBackdropDpi = box("nbBackdropDpi", "DPI", 1, 100000, 300);
  chkOpacity = new QCheckBox(tab);
  chkOpacity->setObjectName("chkOpacity");
  window.setDesignText(chkOpacity, "Show");
  chkOpacity->setChecked(true);
  tbOpacity = new QSlider(Qt::Horizontal, tab);
  tbOpacity->setObjectName("tbOpacity");
  tbOpacity->setRange(0, 100);
  tbOpacity->setValue(80);
  tbOpacity->setFixedWidth(120);
  btnDeleteBackdrop = new QPushButton(tab);
  btnDeleteBackdrop->setObjectName("btnDeleteBackdrop");
  window.setDesignText(btnDeleteBackdrop, "Delete");
  btnDeleteBackdrop->setEnabled(false);
  for (QWidget* w : std::initializer_list<QWidget*>{chkOpacity, tbOpacity, btnDeleteBackdrop}) row->addWidget(w);
  row->addStretch(1);

  connect(actAddBackdrop, &QAction::triggered, this, [this] { actAddBackdropExecute(); });
  connect(cmbBackdrop, &QComboBox::currentIndexChanged, this, [this] { cmbBackdropChange(); });
  connect(btnDeleteBackdrop, &QPushButton::clicked, this, [this] { btnDeleteBackdropClick(); });
  // The slider got its first value of 80 before this connection, so building the tab does not
  // write 0.8 into the document's FBackdropAlpha.
  connect(tbOpacity, &QSlider::valueChanged, this, [this] { tbOpacityChange(); });
  connect(chkOpacity, &QCheckBox::toggled, this, [this](bool on) {
    m_canvas.canvasScene().switches().chkOpacity = on;
    m_canvas.RefreshCanvas();
  });
  // The View menu shows or hides the pictures beside the print areas; the H key does the same.
  actShowHideTracings = window.addAction(nullptr, "actShowHideTracings", "Show/Hide Tracings");
  window.setKeyText(actShowHideTracings, "H");
  QMenu* view = window.menu(MainMenu::View);
  const QList<QAction*> viewItems = view->actions();
  const auto printAreas = std::find_if(viewItems.begin(), viewItems.end(),
                                       [](QAction* a) { return a->objectName() == "actShowHidePrintAreas"; });
  // insertAction puts the new item before the one given, hence the item after the print areas is
  // looked up. With none after it, or no print area item at all, the null makes Qt append at the
  // end of the menu.
  view->insertAction(printAreas != viewItems.end() && printAreas + 1 != viewItems.end() ? *(printAreas + 1) : nullptr,
                     actShowHideTracings);
  connect(actShowHideTracings, &QAction::triggered, this, [this] { actShowHideTracingsExecute(); });

  // The canvas input reaches the backdrops through its features; the scene paints them.
  CanvasFeatures features = tools.canvasInput().features();
  features.backdrops = this;
  tools.canvasInput().setFeatures(features);
  canvas.canvasScene().addOverlays(this);
  canvas.pbox->setPictureMarkerPainter([this](int marker, const TRectF&, QPainter& painter) {
    // The marker's number gives the place in m_jobs, which therefore has to stay filled after
    // paintOverlay returns. A number below the first marker wraps round to a huge size_t and fails
    // the range test.
    const size_t i = size_t(marker - CanvasWidget::kFirstPictureMarker);
    if (i < m_jobs.size()) paintJob(m_jobs[i], painter);
  });
}

void BackdropController::actShowHideTracingsExecute()
{
  // Toggling the check box, not the scene's switch, keeps the two alike: the toggled handler
  // writes the switch and repaints.
  chkOpacity->toggle();
}

// Takes back the three registrations of the constructor, as the scene, the canvas widget and the
// canvas input would otherwise go on calling a destroyed object.
BackdropController::~BackdropController()
{
  m_canvas.canvasScene().removeOverlays(this);
  m_canvas.pbox->setPictureMarkerPainter({});
  CanvasFeatures features = m_tools.canvasInput().features();
  features.backdrops = nullptr;
  m_tools.canvasInput().setFeatures(features);
}

// Gives null for -1, the index of an empty box, and for the rows of kept entries. With two shown
// backdrops and one kept entry, row 2 gives null.
TBackdrop* BackdropController::at(int index) const
{
  const auto& list = m_state.backdrops.FBackdrops;
  return index >= 0 && size_t(index) < list.size() ? list[size_t(index)].get() : nullptr;
}

// Makes a backdrop that stores the image as PNG bytes, unturned and with its rotation centre in
// the middle. It gives null when the image cannot be encoded or the model refuses the bytes.
std::unique_ptr<TBackdrop> BackdropController::backdropOf(const QImage& image, float dpi)
{
  const QByteArray png = pngBytes(image);
  if (png.isEmpty()) return nullptr;
  auto backdrop = std::make_unique<TBackdrop>();
  if (!backdrop->setPicture(png.toStdString())) return nullptr;
  backdrop->setDPI(dpi);
  backdrop->FAngle = 0.0f;
  backdrop->FRotationCenter = {backdrop->Width() / 2, backdrop->Height() / 2};
  // The image at hand goes into the cache, which saves decoding the PNG again. Moving the
  // unique_ptr later leaves the object at its address, so the key holds; whoever drops the
  // backdrop must erase this entry.
  m_images[backdrop.get()] = image;
  return backdrop;
}

std::unique_ptr<TBackdrop> BackdropController::loadPicture(const fs::path& file)
{
  const QImage image = readCheckedPicture(file);
  if (image.isNull()) return nullptr;
  std::unique_ptr<TBackdrop> backdrop = backdropOf(image, kDefaultBackdropDpi);
  if (backdrop) backdrop->FFullPath = file.string();
  return backdrop;
}

bool BackdropController::pictureDecodes(const TBackdrop& b)
{
  // imageOf caches a failed decode as well, as a null image, which is why a failure has to be
  // taken out again below.
  if (!imageOf(b).isNull()) return true;
  // A backdrop whose picture does not decode is not kept: its address may come back for another.
  m_images.erase(&b);
  return false;
}

QString BackdropController::problemText(StoredPictureProblem problem, const std::string& path) const
{
  return QString::fromStdString(m_state.settings.translate(StoredPictureProblemKey(problem)) + path);
}

// Lets the user choose pages and renders each into a backdrop of its own. The result has either a
// problem and no pages, or at least one page; pages that failed beside good ones are reported
// here, and the caller reports the rest.
PdfPageChoice BackdropController::choosePdfPages(const fs::path& file)
{
  PdfPageChoice choice;
  const QString name = QString::fromStdString(file.string());
  // Checked before the chooser is built, so an unusable file shows no dialog.
  if (const auto problem = ReadableFileProblem(file, kMaxBackdropFileBytes)) {
    choice.problem = problem;
    return choice;
  }
  TfrmPDFViewer chooser(&m_window);
  m_window.PrepareDialog(&chooser);
  try {
    chooser.setPDF(name);
  } catch (const PdfOpenError& e) {
    choice.problem = StoredPictureProblem::DamagedPdf;
    choice.detail = e.what();
    return choice;
  }
  // Cancelling the dialog and accepting it with no page ticked count as the same thing, which the
  // caller passes over in silence.
  if (!m_window.prompts().showDialog(chooser) || chooser.checkedPages().empty()) {
    chooser.closeDocument();
    choice.problem = StoredPictureProblem::NoPageChosen;
    return choice;
  }
  chooser.FPdfView->hide(); // the preview renders nothing more
  // Qt stacks override cursors, so this one needs its restore below. The loop has no return for
  // that reason; one added there would leave the wait cursor on.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The name without folder and last extension: "plans/coat.pdf" gives "coat".
  const std::string base = file.stem().string();
  const int pageCount = chooser.document().pageCount();
  QStringList failed;
  for (const int page : chooser.checkedPages()) {
    const QSizeF points = chooser.document().pagePointSize(page);
    const std::optional<PdfPageRaster> raster = PdfPageRasterSize(points.width(), points.height(), m_pdfPagePixelLimit);
    // A page without a raster size, one that renders to nothing and one that makes no backdrop all
    // end in the failed list, and the loop goes on with the next page.
    const QImage image = raster ? chooser.renderPage(page, QSize(raster->width, raster->height)) : QImage();
    std::unique_ptr<TBackdrop> backdrop = image.isNull() ? nullptr : backdropOf(image, raster->dpi);
    if (!backdrop) {
      // Pages count from 0 in the document and from 1 for the user, so page 0 is reported as 1.
      failed << QString::number(page + 1);
      continue;
    }
    backdrop->FFullPath = PdfPageBackdropName(base, page + 1, pageCount);
    choice.pages.push_back(std::move(backdrop));
  }
  chooser.closeDocument();
  QApplication::restoreOverrideCursor();
  if (choice.pages.empty()) {
    choice.problem = StoredPictureProblem::NoUsablePage; // told once, by the caller
  } else if (!failed.isEmpty()) {
    m_window.prompts().showProblem(
        &m_window,
        QString::fromStdString(formatPhrase(m_state.settings.message("BackdropPagesNotDrawn"),
                                            "These pages could not be drawn: %s", {failed.join(", ").toStdString()})) +
            "\n" + name);
  }
  return choice;
}

// Takes over the new backdrops and gives back those that fit, in their order. The budget starts
// from what the document's pictures leave and is asked for one picture after another; a refusal
// does not end the loop, so later pictures still get their turn. Null entries are skipped without
// being named.
std::vector<std::unique_ptr<TBackdrop>>
BackdropController::keepWithinBudget(std::vector<std::unique_ptr<TBackdrop>> added)
{
  PictureBudget budget = PictureBudgetLeft(m_state.backdrops);
  std::vector<std::unique_ptr<TBackdrop>> kept;
  QStringList dropped;
  for (auto& b : added) {
    if (!b) continue;
    // The cast makes the product 64 bits wide: 70000 by 70000 pixels is 4,900,000,000, more than
    // 32 bits can hold.
    if (budget.take(b->pictureBytes().size(), uint64_t(b->pixelWidth()) * b->pixelHeight())) {
      kept.push_back(std::move(b));
    } else {
      dropped << QString::fromStdString(fs::path(b->FFullPath).filename().string());
      // The refused backdrop is destroyed with the list. Its cache entry must not stay, or a later
      // backdrop at the same address would show this picture.
      m_images.erase(b.get());
    }
  }
  if (!dropped.isEmpty())
    m_window.prompts().showProblem(
        &m_window, QString::fromStdString(BackdropNotAddedText(m_state.settings.message("BackdropNotAdded"))) + "\n" +
                       dropped.join(", "));
  return kept;
}

QString BackdropController::rowText(const TBackdrop& b)
{
  return QString::fromStdString(fs::path(b.FFullPath).filename().string());
}

QString BackdropController::keptRowText(const KeptEntry& kept) const
{
  return QString::fromStdString(KeptBackdropRowText(kept, m_state.settings));
}

// The backdrop must already be in FBackdrops at this index. Inserting at the index keeps the kept
// entries behind the shown ones: with two shown and one kept, a new backdrop gets row 2 and the
// kept entry moves to row 3.
void BackdropController::listAdded(size_t index)
{
  cmbBackdrop->insertItem(int(index), rowText(*m_state.backdrops.FBackdrops[index]));
  cmbBackdrop->setCurrentIndex(int(index));
}

// Fills the box anew from the document and chooses a row. An index past the end becomes the last
// row, and with an empty box the minimum is -1, which chooses nothing.
void BackdropController::relist(int chosen)
{
  {
    // Clearing and adding rows would fire the change handler while the box is half filled. It is
    // called once below instead, also when the row number stays the same, since that row may now
    // be another backdrop.
    const QSignalBlocker quiet(cmbBackdrop);
    cmbBackdrop->clear();
    for (const auto& b : m_state.backdrops.FBackdrops) cmbBackdrop->addItem(rowText(*b));
    for (const KeptEntry& kept : m_state.backdrops.FKeptBackdrops) cmbBackdrop->addItem(keptRowText(kept));
    cmbBackdrop->setCurrentIndex(std::min(chosen, cmbBackdrop->count() - 1));
  }
  // Kept entries count too, because the user can delete them.
  btnDeleteBackdrop->setEnabled(cmbBackdrop->count() > 0);
  cmbBackdropChange();
}

// Adds the picture or PDF pages and returns the backdrop added last, still owned by the document,
// or null when nothing came in. Problems are told here, but marking the document as changed is
// left to the caller.
TBackdrop* BackdropController::LoadBackdropFile(const std::string& picturePath)
{
  std::string ext = fs::path(picturePath).extension().string();
  // tolower is undefined for negative values, which a plain char may have in names outside ASCII;
  // hence the unsigned char.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  if (ext == ".pdf") return LoadBackdropImageOrPdf(picturePath);
  // Each file that will not do is named with its own reason, as opening a document names it.
  std::unique_ptr<TBackdrop> backdrop;
  if (const auto problem = PictureFileProblem(picturePath, kMaxBackdropFileBytes)) {
    m_window.prompts().showProblem(&m_window, problemText(*problem, picturePath));
    return nullptr;
  }
  backdrop = loadPicture(picturePath);
  if (!backdrop) {
    m_window.prompts().showProblem(&m_window, problemText(UnreadablePictureProblem(picturePath), picturePath));
    return nullptr;
  }
  {
    // keepWithinBudget works on lists, so the single backdrop travels in a list of one.
    std::vector<std::unique_ptr<TBackdrop>> one;
    one.push_back(std::move(backdrop));
    one = keepWithinBudget(std::move(one));
    if (one.empty()) return nullptr;
    backdrop = std::move(one.front());
  }
  // Taken before the unique_ptr is moved away; the object itself stays where it is.
  TBackdrop* added = backdrop.get();
  // The picture of an entry kept for want of it takes that entry's place: the document then holds
  // it once, where it was.
  if (const auto kept = KeptBackdropNaming(m_state.backdrops, m_state.document.FFilename, picturePath)) {
    relist(int(PutInKeptPlace(m_state.backdrops, *kept, std::move(backdrop))));
    return added;
  }
  auto& list = m_state.backdrops.FBackdrops;
  // The first backdrop starts at the top left of the current view. Later ones go 10 mm to the
  // right of the rightmost edge at Y 0, so with that edge at 210 the next one starts at X 220.
  if (list.empty())
    backdrop->FLeftTop = m_tools.canvasInput().ScreenToWorld({0.0f, 0.0f});
  else
    backdrop->FLeftTop = {GetBackdropsRightEdge(m_state.backdrops) + 10.0f, 0.0f};
  // Recorded after the place is set, so that the first undo state holds it.
  backdrop->addCurrentStateToUndo();
  list.push_back(std::move(backdrop));
  listAdded(list.size() - 1);
  return added;
}

// Adds the chosen pages and returns the last one, or null. After a problem the list of pages is
// empty, and the steps below then add nothing.
TBackdrop* BackdropController::LoadBackdropImageOrPdf(const std::string& pdfPath)
{
  PdfPageChoice choice = choosePdfPages(pdfPath);
  // Closing the chooser without a page is the user's own choice: nothing to tell.
  if (choice.problem && choice.problem != StoredPictureProblem::NoPageChosen) {
    QString message = problemText(*choice.problem, pdfPath);
    if (!choice.detail.empty()) message += "\n" + QString::fromStdString(choice.detail);
    m_window.prompts().showProblem(&m_window, message);
  }
  std::vector<std::unique_ptr<TBackdrop>> pages = keepWithinBudget(std::move(choice.pages));
  // The size before appending is the index of the first new page. With two backdrops there and
  // three pages added, rows 2, 3 and 4 are listed and row 4 stays chosen.
  const size_t first = m_state.backdrops.FBackdrops.size();
  TBackdrop* last = AppendPdfPageBackdrops(m_state.backdrops, std::move(pages));
  {
    // Without this each page listed would fire the change handler and a repaint; one call after
    // the loop does for all.
    const QSignalBlocker batch(cmbBackdrop);
    for (size_t i = first; i < m_state.backdrops.FBackdrops.size(); ++i) listAdded(i);
  }
  if (last) cmbBackdropChange();
  return last;
}

void BackdropController::actAddBackdropExecute()
{
  const QString file =
      QFileDialog::getOpenFileName(&m_window, QString(), QString(), "Image Files (*.jpg *.jpeg *.png *.pdf)");
  if (file.isEmpty()) return;
  if (LoadBackdropFile(file.toStdString())) {
    m_tools.TakeUndoSnapshot();
    markChanged();
  }
  m_canvas.RefreshCanvas();
  // listAdded does not touch the button, so it is brought up to date here.
  btnDeleteBackdrop->setEnabled(cmbBackdrop->count() > 0);
}

void BackdropController::markChanged()
{
  if (m_state.document.PathList) m_state.document.MarkModified(true);
}

void BackdropController::showChosenInBoxes()
{
  MainNumberBoxes& boxes = m_window.numberBoxes();
  TBackdrop* b = at(cmbBackdrop->currentIndex());
  if (!b) return;
  // Setting the boxes can report changes, which ApplyBackdropEdits ignores while this flag is set.
  // The former value is put back, not false, because cmbBackdropChange calls this with the flag
  // already set and still needs it.
  const bool was = m_selectionChanging;
  m_selectionChanging = true;
  // The place is held in millimetres and shown in the user's length unit; angle and DPI go in as
  // they are.
  SetBoxValueFromMm(boxes.nbBackdropX1, m_state.settings.FOptions.LengthFormatSettings, b->FLeftTop.x);
  SetBoxValueFromMm(boxes.nbBackdropY1, m_state.settings.FOptions.LengthFormatSettings, b->FLeftTop.y);
  boxes.nbBackdropAngle->setValue(b->FAngle);
  boxes.nbBackdropDpi->setValue(b->Dpi());
  // Boxes emptied while nothing was chosen show their value again, also when it did not change.
  for (TNumberBox* box : {boxes.nbBackdropX1, boxes.nbBackdropY1, boxes.nbBackdropAngle, boxes.nbBackdropDpi})
    if (box->text().isEmpty()) box->setText(box->ValueText());
  m_selectionChanging = was;
}

// Moves the selection to the backdrop of the current row: flags, number boxes, tool tip and
// canvas. For a kept entry or an empty box nothing is selected and the number boxes are disabled
// and emptied.
void BackdropController::cmbBackdropChange()
{
  m_selectionChanging = true;
  ResetBackdropFlags();
  MainNumberBoxes& boxes = m_window.numberBoxes();
  const std::vector<TNumberBox*> all{boxes.nbBackdropX1, boxes.nbBackdropY1, boxes.nbBackdropAngle,
                                     boxes.nbBackdropDpi};
  TBackdrop* b = at(cmbBackdrop->currentIndex());
  // The row number means something only while the box matches the document. If the lists have
  // changed and the box is not yet refilled, the row could name another backdrop, so it is taken
  // as none chosen.
  const bool ok = b && size_t(cmbBackdrop->count()) ==
                           m_state.backdrops.FBackdrops.size() + m_state.backdrops.FKeptBackdrops.size();
  for (TNumberBox* box : all) {
    box->setEnabled(ok);
    // Without a backdrop chosen the boxes show nothing: no other document's place or resolution.
    if (!ok) box->clear();
  }
  if (ok) {
    b->FIsSelected = true;
    cmbBackdrop->setToolTip(QString::fromStdString(b->FFullPath));
    showChosenInBoxes();
  }
  m_selectionChanging = false;
  m_canvas.RefreshCanvas();
}

// Carries the number boxes over to the chosen backdrop. With record false it is a passing change
// that only moves the picture; with record true it also stores an undo state and may mark the
// document as changed.
void BackdropController::ApplyBackdropEdits(bool record)
{
  if (m_selectionChanging) return;
  TBackdrop* b = at(cmbBackdrop->currentIndex());
  if (!b) return;
  MainNumberBoxes& boxes = m_window.numberBoxes();
  const bool inch = m_state.settings.FOptions.UnitMode == TUnitMode::umIN;
  const TPointF leftTop{float(GetBoxValueMm(*boxes.nbBackdropX1, inch)),
                        float(GetBoxValueMm(*boxes.nbBackdropY1, inch))};
  const float angle = float(boxes.nbBackdropAngle->Value());
  const float dpi = float(boxes.nbBackdropDpi->Value());
  // Values that are not finite stop here, before they reach the backdrop or its undo states.
  if (!std::isfinite(leftTop.x) || !std::isfinite(leftTop.y) || !std::isfinite(angle) || !std::isfinite(dpi)) return;
  // Compared before applyEdits, which brings the new values into the backdrop.
  const bool changed = leftTop != b->FLeftTop || angle != b->FAngle || dpi != b->Dpi();
  b->applyEdits(leftTop, angle, dpi);
  // The boxes are written back, so they show what the backdrop took on.
  showChosenInBoxes();
  if (!record) {
    // Remembered for the final change, which may find nothing different. Say a tracking change
    // moves X from 0 to 25: the final one compares 25 with 25, and only this flag tells it that
    // the document changed.
    m_unrecordedEdit = m_unrecordedEdit || changed;
  } else {
    b->addCurrentStateToUndo();
    // A box fires its tracking change, which moves the backdrop, before the final one.
    if (changed || std::exchange(m_unrecordedEdit, false)) markChanged();
  }
  m_canvas.RefreshCanvas();
}

void BackdropController::btnDeleteBackdropClick()
{
  const int index = cmbBackdrop->currentIndex();
  if (index < 0) return;
  // Rows from this number on are kept entries. With two shown backdrops, row 3 is kept entry 1;
  // the subtraction below cannot go under zero, because at() has already ruled out the shown rows.
  const size_t shown = m_state.backdrops.FBackdrops.size();
  if (TBackdrop* b = at(index)) {
    // Erased while the backdrop still exists, as its address is the key.
    m_images.erase(b);
    DeleteBackdrop(m_state.backdrops, size_t(index));
  } else if (size_t(index) - shown < m_state.backdrops.FKeptBackdrops.size()) {
    // A kept entry: the user gives it up, and saving no longer writes it.
    DeleteKeptBackdrop(m_state.backdrops, size_t(index) - shown);
  } else {
    return;
  }
  markChanged();
  relist(0);
  m_canvas.RefreshCanvas();
}

void BackdropController::tbOpacityChange()
{
  // The slider runs from 0 to 100 and the opacity from 0 to 1, so 80 gives 0.8.
  m_state.backdrops.FBackdropAlpha = float(tbOpacity->value()) / 100.0f;
  m_canvas.RefreshCanvas();
}

// Brings the tab in line with the document's current backdrops: cache, opacity slider, check box
// and rows.
void BackdropController::refillBox()
{
  // Pictures of backdrops that are gone are dropped from the cache.
  std::map<const TBackdrop*, QImage> kept;
  for (const auto& b : m_state.backdrops.FBackdrops)
    if (auto it = m_images.find(b.get()); it != m_images.end()) kept.insert(*it);
  m_images.swap(kept);
  {
    // The slider holds whole percent. Unblocked, its handler would write the rounded value back,
    // turning an opacity of 0.333 into 0.33.
    const QSignalBlocker quiet(tbOpacity);
    tbOpacity->setValue(int(std::lround(m_state.backdrops.FBackdropAlpha * 100.0f)));
  }
  chkOpacity->setChecked(true);
  // The last backdrop shown is chosen, as after adding it; with none, the first kept entry.
  relist(std::max(0, int(m_state.backdrops.FBackdrops.size()) - 1));
}

// Returns whether a backdrop was there to take the undo or redo, not whether anything changed:
// with no state left to go to it still gives true. False means that the backdrop tool is up or no
// shown backdrop is chosen.
bool BackdropController::undoBackdrop(bool redo)
{
  const std::optional<int> chosen = GetSelectedBackdrop();
  TBackdrop* b = chosen ? at(*chosen) : nullptr;
  if (!b) return false;
  const TBackdropUndoValues v = redo ? b->performRedo() : b->performUndo();
  if (!v.isEmpty()) {
    showChosenInBoxes();
    markChanged();
    m_canvas.RefreshCanvas();
  }
  return true;
}

// Decodes at the first request and answers from the cache afterwards. A std::map keeps its entries
// in place when others are added, so paintOverlay can hold pointers to several images while it
// fetches more.
const QImage& BackdropController::imageOf(const TBackdrop& b)
{
  auto it = m_images.find(&b);
  if (it == m_images.end()) {
    // Checked by the model before: a picture within the pixel limit, which the decoder is allowed.
    it = m_images.emplace(&b, decodeModelPicture(b.pictureBytes())).first;
  }
  return it->second;
}

// --- BackdropEditing ---

std::optional<int> BackdropController::GetSelectedBackdrop() const
{
  // The row in the box counts as selected only while the backdrop tool is down. Undo, the handle
  // hit test and the handle drawing all rest on this.
  if (!m_tools.canvasInput().isPressed(ToolButton::sbBackdrop)) return std::nullopt;
  const int index = cmbBackdrop->currentIndex();
  if (!at(index)) return std::nullopt;
  return index;
}

// Searches from the start of the list, so where pictures overlap, the one listed first is
// returned.
std::optional<int> BackdropController::BackdropAtPoint(TPointF model) const
{
  const auto& list = m_state.backdrops.FBackdrops;
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i]->contains(model)) return int(i);
  return std::nullopt;
}

bool BackdropController::HitBackdropHandle(float x, float y) const
{
  const std::optional<int> chosen = GetSelectedBackdrop();
  if (!chosen) return false;
  // The centre is compared in screen coordinates, which keeps the handle equally easy to hit at
  // each zoom. at() cannot be null here, as GetSelectedBackdrop has checked the index.
  const TPointF c = m_tools.canvasInput().view().worldToScreen(at(*chosen)->GetBackdropRotationCentre());
  return std::hypot(c.x - x, c.y - y) <= kHandleRadiusPx;
}

// Like the other getters here, it answers an index without a backdrop with zero values, and the
// setters then do nothing.
TPointF BackdropController::BackdropLeftTop(int backdrop) const
{
  return at(backdrop) ? at(backdrop)->FLeftTop : TPointF{};
}

// Changes the backdrop alone. The undo state and the changed mark come from BackdropAddUndo, and
// the boxes follow through ShowBackdropInBox.
void BackdropController::SetBackdropLeftTop(int backdrop, TPointF leftTop)
{
  if (TBackdrop* b = at(backdrop)) b->FLeftTop = leftTop;
}

float BackdropController::BackdropAngle(int backdrop) const
{
  return at(backdrop) ? at(backdrop)->FAngle : 0.0f;
}

// The centre is given from the backdrop's own top left corner before turning, not in canvas
// coordinates.
void BackdropController::SetBackdropRotationCenter(int backdrop, TPointF local)
{
  if (TBackdrop* b = at(backdrop)) b->FRotationCenter = local;
}

TPointF BackdropController::GetBackdropRotatedCorner(int backdrop) const
{
  return at(backdrop) ? at(backdrop)->GetBackdropRotatedCorner() : TPointF{};
}

TPointF BackdropController::GetBackdropRotationCentre(int backdrop) const
{
  return at(backdrop) ? at(backdrop)->GetBackdropRotationCentre() : TPointF{};
}

void BackdropController::BackdropAddUndo(int backdrop)
{
  if (TBackdrop* b = at(backdrop)) {
    b->addCurrentStateToUndo();
    markChanged();
  }
}

void BackdropController::ShowBackdropInBox(int backdrop, bool changed)
{
  if (!at(backdrop)) return;
  if (changed) {
    cmbBackdrop->setCurrentIndex(backdrop); // fires the change handler when it moves
    // Called directly as well, because setCurrentIndex fires nothing when the row is already the
    // current one, and the boxes must still show the backdrop's new values.
    cmbBackdropChange();
  } else {
    // Only the row moves here; selection flags and number boxes stay as they were.
    const QSignalBlocker quiet(cmbBackdrop);
    cmbBackdrop->setCurrentIndex(backdrop);
  }
}

void BackdropController::BackdropBoxChanged()
{
  cmbBackdropChange();
}

void BackdropController::ResetBackdropFlags()
{
  for (const auto& b : m_state.backdrops.FBackdrops) b->FIsSelected = false;
}

// Sets the flag without clearing the others; ResetBackdropFlags has to come first when a single
// backdrop is to be selected.
void BackdropController::SelectBackdropOfBox()
{
  if (TBackdrop* b = at(cmbBackdrop->currentIndex())) b->FIsSelected = true;
}

bool BackdropController::BackdropOpacityChecked() const
{
  return chkOpacity->isChecked();
}

// --- Painting ---

void BackdropController::paintJob(const PaintJob& job, QPainter& p)
{
  p.save();
  // The origin moves to the rotation centre before the turn, so the picture turns about that
  // point. job.rect is given relative to it and usually starts at negative coordinates.
  p.translate(job.pivot);
  p.rotate(job.angle);
  p.setRenderHint(QPainter::SmoothPixmapTransform, true);
  p.setOpacity(job.opacity);
  if (job.image && !job.image->isNull()) p.drawImage(job.rect, *job.image);
  if (job.frame) {
    // The frame is drawn at full opacity, so a selected backdrop can be found even with the slider
    // at 0.
    p.setOpacity(1.0);
    p.setPen(QPen(job.frameColor, job.frameWidth, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(job.rect);
  }
  p.restore();
}

// Called by the scene for its steps, of which two matter here: the pictures, and later the cross
// at the rotation centre of the selected one.
void BackdropController::paintOverlay(CanvasOverlayStep step, CanvasPainter& canvas, const PaintTarget& target)
{
  const ViewTransform& view = target.view;
  const TStrokeDefs& defs = m_canvas.canvasScene().strokeDefs();
  if (step == CanvasOverlayStep::Backdrops) {
    const bool toolDown = m_tools.canvasInput().isPressed(ToolButton::sbBackdrop);
    m_jobs.clear();
    uint64_t tag = 1469598103934665603ull;
    const auto mix = [&tag](double v) {
      uint64_t bits = 0;
      // Copies the bits of the double, so that any change of value, however small, alters the tag.
      std::memcpy(&bits, &v, sizeof bits);
      tag = (tag ^ bits) * 1099511628211ull;
    };
    for (const auto& b : m_state.backdrops.FBackdrops) {
      PaintJob job;
      job.image = &imageOf(*b); // decoded here, on the window's thread
      const TPointF topLeft = view.worldToScreen(b->FLeftTop);
      // With the top left at (100, 50) on screen, a rotation centre of (40, 30) and a scale of 2,
      // the pivot is (180, 110) and the rectangle starts at (-80, -60), which leads back to (100,
      // 50) at angle 0.
      job.pivot =
          QPointF(topLeft.x + b->FRotationCenter.x * view.scale.x, topLeft.y + b->FRotationCenter.y * view.scale.y);
      job.rect = QRectF(-b->FRotationCenter.x * view.scale.x, -b->FRotationCenter.y * view.scale.y,
                        b->Width() * view.scale.x, b->Height() * view.scale.y);
      job.angle = b->FAngle;
      job.opacity = m_state.backdrops.FBackdropAlpha;
      job.frame = b->FIsSelected && toolDown;
      job.frameColor = qcolor(defs.SelectionColor);
      job.frameWidth = std::max(1.0f, defs.SelectionThickness);
      // The backdrop's address stands for its picture in the tag, so no pixels need to be read.
      for (double v : {double(reinterpret_cast<uintptr_t>(b.get())), job.pivot.x(), job.pivot.y(), job.rect.x(),
                       job.rect.y(), job.rect.width(), job.rect.height(), double(job.angle), double(job.opacity),
                       double(job.frame), double(job.frameColor.rgba())})
        mix(v);
      m_jobs.push_back(job);
    }
    // Each marker gets the whole canvas as its area; the place of the picture comes from its job.
    // The tag covers all backdrops together, so a change to one gives each marker a new tag.
    const TRectF area(0.0f, 0.0f, canvas.width(), canvas.height());
    if (auto* recording = dynamic_cast<CanvasRecording*>(&canvas)) {
      // The window keeps the layers below the shapes as one picture: the pictures go in as
      // markers whose tag changes with anything that changes their look.
      for (size_t i = 0; i < m_jobs.size(); ++i)
        recording->addMarker(CanvasWidget::kFirstPictureMarker + int(i), area, tag + i);
    } else if (auto* qt = dynamic_cast<QtCanvasPainter*>(&canvas)) {
      // A painter that draws straight away needs no markers, so the jobs are painted here in list
      // order, later ones on top.
      for (const PaintJob& job : m_jobs) paintJob(job, qt->qpainter());
    }
  } else if (step == CanvasOverlayStep::BackdropHandles) {
    const std::optional<int> chosen = GetSelectedBackdrop();
    if (!chosen) return;
    const TPointF c = view.worldToScreen(at(*chosen)->GetBackdropRotationCentre());
    // A drag counts as well as hovering, so the cross keeps its highlight while it is being moved.
    const bool active = m_state.input.FPivotHover || m_tools.canvasInput().input().FDraggingPivot.has_value();
    const auto draw = [&canvas, c](const CanvasStroke& stroke, float opacity) {
      canvas.stroke = stroke;
      canvas.drawLine(c - TPointF{16, 0}, c + TPointF{16, 0}, opacity);
      canvas.drawLine(c - TPointF{0, 16}, c + TPointF{0, 16}, opacity);
      canvas.drawEllipse({c.x - 5, c.y - 5, c.x + 5, c.y + 5}, opacity);
    };
    // The wide white cross goes first and the thin one over it. With 4 under 1.5, a white rim of
    // 1.25 stays on each side and keeps the cross visible on dark pictures.
    draw({0xFFFFFFFF, 4.0f, TStrokeDash::Solid}, 0.9f);
    draw({active ? defs.SelectionColor : TAlphaColor(0xFF000000), 1.5f, TStrokeDash::Solid}, 1.0f);
  }
}

} // namespace skivora::ui

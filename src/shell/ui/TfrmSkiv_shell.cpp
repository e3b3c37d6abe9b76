// The main window's life: start-up and shut-down, closing, resizing, the side bar, the language,
// the program's documents and further program windows.
#include "canvas/CanvasScene.h"
#include "canvas/KeyboardRules.h"
#include "canvas/ui/CanvasController.h"
#include "canvas/ui/CanvasWidget.h"
#include "document/DocumentState.h"
#include "document/InputState.h"
#include "document/SettingsState.h"
#include "document/StitchState.h"
#include "document/ui/GlobalEdit.h"
#include "document/ui/NumberBox.h"
#include "shell/BuiltInContent.h"
#include "shell/DocumentCommands.h"
#include "shell/ui/BackdropController.h"
#include "shell/ui/DocumentController.h"
#include "shell/ui/EditController.h"
#include "shell/ui/LeatherController.h"
#include "shell/ui/MarkingController.h"
#include "shell/ui/ProgramApplication.h"
#include "shell/ui/RepositoryController.h"
#include "shell/ui/StitchSimulationController.h"
#include "shell/ui/TextToolController.h"
#include "shell/ui/TfrmFontList.h"
#include "shell/ui/TfrmSkiv.h"
#include "shell/ui/UpdateCheckController.h"
#include "tools/ui/MandalaController.h"
#include "tools/ui/PrickingController.h"
#include "tools/ui/PrickingIronTree.h"
#include "tools/ui/ShapeCommandsController.h"
#include "tools/ui/TangentController.h"
#include "tools/ui/ToolsController.h"
#include "translations/PhraseFormat.h"
#include "translations/ProgramMessages.h"
#include "translations/TMultiLang.h"
#include "translations/TranslationTsv.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileDialog>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QThreadPool>
#include <QTime>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace skivora::ui {

namespace {

// Carries the window from start-up to shut-down and passes its events, keys and commands to the
// controller parts. FormCreate hands the shared m_state and the window to runStartup, then wires
// the number boxes and lays out the panels. Closing or destroying the window leads to
// shutDownOnce, which lets runShutdown run at most once. The flag m_created holds back layout and
// shut-down work until start-up has run. A language change sets the texts first and then measures
// the panels, because their sizes depend on the words.
constexpr const char* kCommandFailedSavedText =
    "A command failed and was stopped. The drawing was saved to %s. The program goes on; check the drawing and save "
    "it.";
constexpr const char* kCommandFailedUnsavedText = "A command failed and was stopped. The drawing could not be saved "
                                                  "automatically. The program goes on; save the drawing now.";

} // namespace

// The parts must still be alive during shutDownOnce, because the window's shut-down steps call
// into them. They are removed only afterwards, the last one made first.
TfrmSkiv::~TfrmSkiv()
{
  // Taken away first, so that a command failing from now on does not reach a window that is being
  // torn down.
  if (ProgramApplication* app = ProgramApplication::instance()) app->setEscapedHandler({});
  shutDownOnce();
  // A part may use the parts made before it.
  while (!m_parts.empty()) m_parts.pop_back();
}

// Runs start-up and then completes the window around the result. If start-up was not accepted, the
// wiring and layout are still done before the window closes itself and false is returned, so the
// closing meets a complete window.
bool TfrmSkiv::FormCreate()
{
  // The documents start-up opens speak once the window is on screen (see showEvent).
  m_documentPart->holdMessages(true);
  const bool accepted = runStartup(*m_state, *this, m_environment);
  m_documentPart->holdMessages(false);
  // From here on showEvent, resizeEvent and shutDownOnce do their full work. It has to be set
  // before close() below, or the shut-down would be skipped.
  m_created = true;
  m_toolsPart->UpdateSelectionActions();
  m_editPart->RefreshLayerList();
  // Actions made later in start-up get their shortcuts once the window is idle.
  QTimer::singleShot(0, this, [this] { m_toolsPart->applyActionShortcuts(); });
  // These callbacks look up the parts when they are called, not now, so the number boxes can reach
  // the canvas, tools, tangent, backdrop and text parts without knowing them.
  MainNumberBoxActions actions;
  actions.lengthFormat = [this] { return m_state->settings.FOptions.LengthFormatSettings; };
  actions.applyLineLength = [this](double lengthMm) { m_toolsPart->ApplyLineLength(lengthMm); };
  actions.applyEllipseSize = [this](double xMm, double yMm) { m_toolsPart->ApplyEllipseSize(xMm, yMm); };
  actions.refreshCanvas = [this] { m_canvasPart->RefreshCanvas(); };
  actions.mandalaPanelChanged = [this] { m_mandalaPart->readPanel(); };
  actions.isTangentCircleMode = [this] { return m_tangentPart->IsTangentCircleMode(); };
  actions.setupTangentScene = [this] { m_tangentPart->SetupTangentScene(); };
  actions.applyBackdropEdits = [this](bool record) { m_backdropPart->ApplyBackdropEdits(record); };
  actions.fitLeftPanelScrollWidth = [this] { FitLeftPanelScrollWidth(); };
  actions.showShapesInBoxes = [this] {
    m_backdropPart->showChosenInBoxes();
    m_textPart->showEditedTextRadius();
  };
  actions.reportError = [this](TNumberBox&, const QString& message) { m_prompts->showProblem(this, message); };
  actions.showStatusMessage = [this](const std::string& key, const std::vector<PhraseArg>& args) {
    m_canvasPart->showStatusText(m_state->settings.translateFormatted(key, args));
  };
  // The actions are moved into the registry and must not be used afterwards. Every callback
  // therefore has to be set above this line.
  m_numberBoxes = std::make_unique<NumberBoxRegistry>(m_numberBoxValues, std::move(actions), *m_globalEdit);
  m_numberBoxes->wireHandlers();
  // Resize events that came before m_created was set laid out nothing, so the layout is done once
  // here.
  applyRightPanelLayout();
  FitLeftPanelScrollWidth();
  placeCanvasHintPanels();
  if (!accepted) {
    close();
    return false;
  }
  return true;
}

// Tells the user that a command was stopped, after trying to save a rescue copy. The message has
// the outcome on its first line and the reason below it, with "-" standing for an empty reason.
void TfrmSkiv::tellFailedCommand(const std::string& what)
{
  const SettingsState& settings = m_state->settings;
  const std::string reason = what.empty() ? std::string("-") : what;
  // Without a document there is nothing to rescue, so only the reason is shown.
  if (!m_state->document.PathList) {
    m_prompts->showProblem(this, QString::fromStdString(reason));
    return;
  }
  std::string message;
  try {
    const std::string file = documents().SaveRescueCopy().string();
    message = formatPhrase(settings.translate("commandFailedSaved"), kCommandFailedSavedText, {file}) + "\n" + reason;
  } catch (const std::exception& e) {
    // The rescue copy failed as well. Both causes are told: first why the command stopped, then
    // why saving did not work.
    message = settings.translateOr("commandFailedUnsaved", kCommandFailedUnsavedText) + "\n" + reason + "\n" + e.what();
  }
  m_prompts->showProblem(this, QString::fromStdString(message));
}

// Called from closeEvent and again from the destructor. After an accepted close the second call
// finds m_shutDown set and returns. A window whose FormCreate never got through start-up writes
// nothing.
void TfrmSkiv::shutDownOnce()
{
  if (!m_created || m_shutDown) return;
  // Set before the work, so that a call arriving while runShutdown is still busy, for instance
  // during a retry question, does not start it again.
  m_shutDown = true;
  runShutdown(*m_state, *this);
}

// --- Start-up steps of the window ---

void TfrmSkiv::prepareControls()
{
  if (QToolButton* mandala = m_canvasPart->toolButton(ToolButton::sbMandala)) mandala->show();
}

void TfrmSkiv::selectStartTool()
{
  m_toolsPart->selectStartTool();
}

std::vector<std::string> TfrmSkiv::systemFontFamilies()
{
  std::vector<std::string> families;
  TfrmFontList::GetSystemFonts(families);
  return families;
}

// Carries the stored settings to the controls; storeSettings goes the other way for the two check
// boxes here.
void TfrmSkiv::showSettings()
{
  const SettingsControls& c = m_state->settings.FSettingsControls;
  chkPinSideBar->setChecked(c.chkPinSideBar);
  // Must follow the line above: applySideBarPin reads the check box and writes it back to the
  // settings, so calling it earlier would overwrite the stored value with the box's old state.
  applySideBarPin();
  chkOpenDemoAtStartup->setChecked(c.chkOpenDemoAtStartup);
  // The panel follows the option to load the demo, not the stored mark of the check box set above.
  pnlOpenDemoAtStartup->setVisible(m_state->settings.FOptions.LoadDemoProjectAtStartup);
  for (const auto& part : m_parts) part->showSettings();
}

void TfrmSkiv::storeSettings()
{
  SettingsControls& c = m_state->settings.FSettingsControls;
  c.chkPinSideBar = chkPinSideBar->isChecked();
  c.chkOpenDemoAtStartup = chkOpenDemoAtStartup->isChecked();
  m_prickingPart->storeSettings();
}

std::string TfrmSkiv::platformLanguage()
{
  // QLocale names have the form language_TERRITORY, such as "ja_JP"; platformLanguageId turns that
  // into one of the program's language IDs.
  return platformLanguageId(QLocale::system().name().toStdString());
}

void TfrmSkiv::applyLanguage(const std::string& langId)
{
  // Only the first letter's case tells the two methods apart. The other one does the work and also
  // serves the language menu.
  ApplyLanguage(langId);
}

void TfrmSkiv::showPrickingIrons()
{
  // The tree is filled first, since the default iron is chosen among its entries.
  m_prickingIronPart->FillPrickingIronTree();
  m_prickingIronPart->SelectDefaultPrickingIron();
}

bool TfrmSkiv::showLicense(const std::string& langId, bool requireAgreement)
{
  return m_prompts->showLicense(this, langId, requireAgreement);
}

void TfrmSkiv::showReadMe(const std::string& langId)
{
  m_prompts->showReadMe(this, langId);
}

bool TfrmSkiv::loadProject(const std::string& path)
{
  return m_documentPart->loadProject(path);
}

bool TfrmSkiv::recoverAutoSave()
{
  return m_documentPart->recoverAutoSave();
}

void TfrmSkiv::takeFirstUndoSnapshot()
{
  m_toolsPart->TakeUndoSnapshot();
}

void TfrmSkiv::openDemoAtStartup()
{
  m_documentPart->openDemoAtStartup();
}

void TfrmSkiv::finishStartup()
{
  pnlTutorial->hide();
}

void TfrmSkiv::releaseViewResources() {}

void TfrmSkiv::extractDemoProject()
{
  try {
    ExtractDemoProject(m_state->settings);
  } catch (const std::exception& e) {
    // A demo that cannot be written is reported but does not end the caller's work.
    reportProblem(e.what());
  }
}

void TfrmSkiv::loadPartsRepository()
{
  m_repositoryPart->load();
}

std::vector<ShutdownWrite> TfrmSkiv::partsRepositoryWrites()
{
  return m_repositoryPart->shutdownWrites();
}

void TfrmSkiv::loadCatalogShops()
{
  m_leatherPart->LoadCatalogShops();
}

void TfrmSkiv::saveShopCatalogs()
{
  m_leatherPart->SaveShopCatalogs();
}

void TfrmSkiv::reportProblem(const std::string& message)
{
  m_prompts->showProblem(this, QString::fromStdString(message));
}

bool TfrmSkiv::askRetryShutdownWrite(const std::string& message)
{
  return m_prompts->askRetry(this, QString::fromStdString(message));
}

// --- Caption and language ---

void TfrmSkiv::UpdateCaption(const std::string& filePath)
{
  setWindowTitle(QString::fromStdString(windowCaption(filePath)));
}

// Switches the whole window to a language. The state goes first because the texts fetched
// afterwards come from its tables. Panel widths, hint panel positions and status texts come last,
// since they depend on the new captions.
void TfrmSkiv::ApplyLanguage(const std::string& langId)
{
  m_state->ApplyLanguage(langId); // renames the irons too
  m_qtDialogTexts->apply(langId);
  m_prickingIronPart->TranslatePrickingIronTree();
  m_prickingPart->TranslateCornerModes();
  for (QAction* item : miLanguage->actions()) {
    // Entries without data, such as the separator, the translator entry and the import command,
    // are no languages and keep their state.
    const QVariant code = item->data();
    if (code.isValid()) item->setChecked(code.toString().toStdString() == langId);
  }
  applyLanguageTexts(langId);
  m_prickingIronPart->TranslatePrickingIronTree();
  PrepareDialog(this);
  m_stitchSimulationPart->FitLabelFont();
  // Measured anew for every language, so the panel can also become narrower again after a language
  // with long words.
  fitRightPanelWidth();
  placeCanvasHintPanels();
  refreshStatusTexts();
}

// Also used by actOpenOptionsExecute after a change of unit, because these texts contain lengths.
void TfrmSkiv::refreshStatusTexts()
{
  m_toolsPart->UpdateSelectionActions(); // the total length and the tool's hint
  m_canvasPart->RefreshStatusTexts();
}

void TfrmSkiv::fitRightPanelWidth()
{
  // Hidden parts count too: the tool pages of the tab control and all of its tabs side by side.
  // The panels' scroll bar, when they scroll, takes its width beside them.
  const int margins = m_rightBaseLayout->contentsMargins().left() + m_rightBaseLayout->contentsMargins().right() +
                      style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  // The base panel's own hint already includes its margins; the other three get them added. With
  // side margins of 4 and 4 and a scroll bar of 14, margins is 22, so a tab bar of 300 needs 322.
  const int need = std::max({pnlRightBase->minimumSizeHint().width(), tabRight->minimumSizeHint().width() + margins,
                             tabRight->tabBar()->sizeHint().width() + margins,
                             pnlRightButtons->minimumSizeHint().width() + margins});
  // kRightPanelWidth is the lower limit; only a larger need widens the panel.
  pnlRightBase->setFixedWidth(std::max(kRightPanelWidth, need));
}

// Rebuilds the language menu from the language table. It does not mark the current language
// itself; ApplyLanguage sets the check marks from the data stored with each entry.
void TfrmSkiv::FillLanguageList()
{
  // actions() returns a list of its own, so entries can be taken out of the menu during the loop.
  for (QAction* item : miLanguage->actions()) {
    miLanguage->removeAction(item);
    // The import and translator commands are lasting members and are added again below. Other
    // entries, the old separator included, belong to this menu only and are deleted once control
    // is back in the event loop.
    if (item != actImportTranslationFile && item != miBecomeATranslator) item->deleteLater();
  }
  for (const auto& language : m_state->settings.FMultiLang->languageMenu()) {
    auto* item = new QAction(QString::fromStdString(language.caption), miLanguage);
    item->setCheckable(true);
    item->setData(QString::fromStdString(language.code));
    const std::string code = language.code;
    connect(item, &QAction::triggered, this, [this, code] {
      // An entry with an empty code can stand in the menu but does nothing when chosen.
      if (!code.empty()) ApplyLanguage(code);
    });
    miLanguage->addAction(item);
  }
  miLanguage->addSeparator()->setObjectName("miSplitter");
  miLanguage->addAction(miBecomeATranslator);
  miLanguage->addAction(actImportTranslationFile);
}

void TfrmSkiv::actImportTranslationFileExecute()
{
  const QString file = QFileDialog::getOpenFileName(this, QString(), QString(), "Skivora Translation TSV File (*.tsv)");
  // An empty name means the user cancelled the file dialog.
  if (!file.isEmpty()) ImportTranslationFile(file);
}

void TfrmSkiv::ImportTranslationFile(const QString& file)
{
  QApplication::setOverrideCursor(Qt::WaitCursor);
  try {
    m_state->settings.FMultiLang->importTSV(file.toStdString(), m_state->settings.FLangID);
  } catch (const std::exception& e) {
    // The wait cursor is taken back before the message, so that it does not stay over the dialog.
    // Each way out of this method restores it exactly once.
    QApplication::restoreOverrideCursor();
    // A refused file leaves the table as it was, so the menu stays too, its language checked,
    // and the message is said in that language.
    const auto* refused = dynamic_cast<const TranslationImportError*>(&e);
    // An import error that carries a phrase key is translated with its arguments; any other
    // exception shows its own text.
    const std::string text = refused && !refused->phraseKey().empty()
                                 ? m_state->settings.translateFormatted(refused->phraseKey(), refused->args())
                                 : std::string(e.what());
    m_prompts->showProblem(this, QString::fromStdString(text));
    return;
  }
  QApplication::restoreOverrideCursor();
  FillLanguageList();
}

// --- Documents ---

void TfrmSkiv::actShowLicenseAgreementExecute()
{
  // The final false means that no agreement is required: here the licence is only being read.
  m_prompts->showLicense(this, m_state->settings.FLangID, false);
}

void TfrmSkiv::actShowReleaseNoteExecute()
{
  // Shows the read-me through the prompts; actViewReleaseNotesExecute, by contrast, opens a help
  // page written to disk.
  m_prompts->showReadMe(this, m_state->settings.FLangID);
}

// --- Closing ---

void TfrmSkiv::actCloseExecute()
{
  close();
}

// Asks about unsaved work before the window goes. If AskSaveProject returns false, the event is
// ignored, the window stays and no shut-down step runs. Without a document there is nothing to
// ask.
void TfrmSkiv::closeEvent(QCloseEvent* event)
{
  const bool mayClose = !m_state->document.PathList || documents().AskSaveProject();
  if (!mayClose) {
    event->ignore();
    return;
  }
  event->accept();
  shutDownOnce();
}

// --- Layout ---

void TfrmSkiv::showEvent(QShowEvent* event)
{
  QMainWindow::showEvent(event);
  BringMainWindowToFront(this);
  // Qt sends a show event at every showing, so m_activated keeps the steps below to the first one.
  // A showing before start-up is done does not use up that one time.
  if (!m_activated && m_created) {
    m_activated = true;
    // Once the window is up and idle, the length boxes take the unit of the settings.
    QTimer::singleShot(0, this, [this] { ApplyUnitModeOnce(); });
    // Then what the documents opened at start-up have to say, over the window.
    QTimer::singleShot(0, this, [this] { m_documentPart->showHeldMessages(); });
  }
}

void TfrmSkiv::ApplyUnitModeOnce()
{
  // The flag lies in the settings and is set only after the boxes took the unit, so a call made
  // before they exist does not count as done.
  if (!m_numberBoxes || m_state->settings.FDoneOnce) return;
  // A precision the user chose last time stays; only a first start takes the unit's own.
  m_numberBoxes->ApplyUnitModeOnce(m_state->settings.FSettingsControls.precisionFromFile);
  m_state->settings.FDoneOnce = true;
}

void TfrmSkiv::resizeEvent(QResizeEvent* event)
{
  QMainWindow::resizeEvent(event);
  if (!m_created || !m_state->document.PathList) return; // nothing to lay out before the document exists
  applyRightPanelLayout();
  FitLeftPanelScrollWidth();
  placeCanvasHintPanels();
  m_stitchSimulationPart->UpdateStitchPatternOverlay();
}

// Chooses one or two columns by the window's height and places the panels anew. In one column
// pnlRight2 sits in the base panel with the buttons below it; in two columns it moves to its own
// column and the buttons go to the top.
void TfrmSkiv::applyRightPanelLayout()
{
  m_rightLayout = rightPanelLayoutFor(height());
  // All are taken out first, whatever the former layout was. Removing a widget that a layout does
  // not hold has no effect.
  m_rightBaseLayout->removeWidget(pnlRightButtons);
  m_rightBaseLayout->removeWidget(pnlRight2);
  m_rightColumnLayout->removeWidget(pnlRight2);
  if (m_rightLayout == RightPanelLayout::OneColumn) {
    pnlRight2->setParent(pnlRightBase);
    m_rightBaseLayout->addWidget(pnlRight2);
    m_rightBaseLayout->addWidget(pnlRightButtons); // at the bottom
  } else {
    pnlRight2->setParent(pnlRight2Column);
    m_rightColumnLayout->addWidget(pnlRight2);
    m_rightBaseLayout->insertWidget(0, pnlRightButtons); // at the top
  }
  // Needed after the moves: Qt hides a widget when it gets a new parent, and this call shows
  // pnlRight2 again if the side bar is pinned.
  applySideBarPin();
}

// Brings the panels in line with the check box: pinned shows them and hides the callout strip,
// unpinned does the reverse. The canvas input calls this too when it takes the focus, which puts
// away panels that were only opened by hovering.
void TfrmSkiv::applySideBarPin()
{
  const bool pinned = chkPinSideBar->isChecked();
  m_state->settings.FSettingsControls.chkPinSideBar = pinned;
  pnlRight->setVisible(pinned);
  pnlRight2->setVisible(pinned);
  CalloutPanel1->setVisible(!pinned);
  // isHidden asks for the panel's own flag. isVisible would also depend on the column around it
  // and stay false while that column is hidden, so the column could never appear.
  pnlRight2Column->setVisible(m_rightLayout == RightPanelLayout::TwoColumns && !pnlRight2->isHidden());
}

// The hint repeats the box's caption and is refreshed on entry, so it follows a caption changed by
// a new language.
void TfrmSkiv::chkPinSideBarMouseEnter()
{
  if (chkPinSideBar->toolTip() != chkPinSideBar->text()) chkPinSideBar->setToolTip(chkPinSideBar->text());
}

// Opens the unpinned side bar when the pointer enters the callout strip. The check box and the
// setting stay as they are, so the next applySideBarPin closes the panels again. If pnlRight is
// already open, nothing happens.
void TfrmSkiv::CalloutPanel1MouseEnter()
{
  if (!pnlRight->isHidden()) return;
  CalloutPanel1->hide();
  for (QWidget* panel : {pnlRight, pnlRight2}) {
    auto* effect = new QGraphicsOpacityEffect(panel);
    // Fully transparent before show() below, so that the panel does not flash up before the fade
    // begins.
    effect->setOpacity(0.0);
    panel->setGraphicsEffect(effect);
    auto* fade = new QPropertyAnimation(effect, "opacity", panel);
    fade->setDuration(200);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    // Setting no effect deletes the opacity effect, and the panel is painted directly again once
    // the fade is over.
    connect(fade, &QPropertyAnimation::finished, panel, [panel] { panel->setGraphicsEffect(nullptr); });
    panel->show();
    fade->start(QAbstractAnimation::DeleteWhenStopped);
  }
  // Both panels have just been shown, so here the column depends on the layout alone.
  pnlRight2Column->setVisible(m_rightLayout == RightPanelLayout::TwoColumns);
}

void TfrmSkiv::FitLeftPanelScrollWidth()
{
  const QSize panel = pnlLeft->sizeHint();
  // No value means that the present width is kept. Otherwise it is rounded to the nearest pixel:
  // 243.6 becomes 244 and 243.4 becomes 243.
  if (auto width = fittedLeftScrollWidth(float(panel.width()), float(panel.height()), float(vscrollLeft->height()),
                                         float(vscrollLeft->width())))
    vscrollLeft->setFixedWidth(int(*width + 0.5f));
}

// Puts both hint panels into the canvas's upper right corner. They share one spot, and
// pnlTutorial, raised last, lies on top when both are shown. The canvas geometry is given in its
// parent's coordinates, so the panels must have that same parent.
void TfrmSkiv::placeCanvasHintPanels()
{
  const QRect canvas = m_canvasPart->pbox->geometry();
  for (QWidget* panel : {pnlOpenDemoAtStartup, pnlTutorial}) {
    // The size is settled before the move, because the left edge is worked out from the width: for
    // a canvas whose right() is 899 and a panel of 200, x becomes 694.
    panel->adjustSize();
    panel->move(canvas.right() - panel->width() - 5, canvas.top() + 5);
    panel->raise();
  }
  updateCanvasCoveredBoxes();
}

// The scale bar moves below the hint panels shown over the canvas, as below the banners.
void TfrmSkiv::updateCanvasCoveredBoxes()
{
  // The event filter can call this while the canvas does not exist yet.
  if (!m_canvasPart || !m_canvasPart->pbox) return;
  const QPoint origin = m_canvasPart->pbox->geometry().topLeft();
  std::vector<TRectF> boxes;
  for (const QWidget* panel : {pnlOpenDemoAtStartup, pnlTutorial}) {
    if (!panel || panel->isHidden()) continue;
    // Changes from the parent's coordinates to the canvas's own. With the canvas at (100, 20), a
    // panel at (694, 25) gets the box corner (594, 5).
    const QRect r = panel->geometry().translated(-origin);
    // The far edges are position plus size, because QRect's right() and bottom() lie one pixel
    // short of them.
    boxes.emplace_back(float(r.x()), float(r.y()), float(r.x() + r.width()), float(r.y() + r.height()));
  }
  // The overlays are redrawn only if the scene answers true, so repeated events need not each cost
  // a repaint.
  if (m_canvasPart->canvasScene().setCoveredBoxes(std::move(boxes))) m_canvasPart->RefreshOverlays();
}

// --- Keys: the canvas input and the tools' commands decide ---

void TfrmSkiv::keyPressEvent(QKeyEvent* event)
{
  // The tools part sees the key first. What it returns names a command that belongs to another
  // part, and the switch only passes it on; other results need nothing more here.
  const KeyCommand command = m_toolsPart->FormKeyDown(ToolsController::keyPressOf(*event));
  switch (command) {
  case KeyCommand::ClearDrawing:
    documents().btnClearAllClick();
    break;
  case KeyCommand::EditLineAngle:
    m_shapeCommandsPart->actEditLineAngleExecute();
    break;
  case KeyCommand::EditShapeSize:
    m_shapeCommandsPart->actEditShapeSizeExecute();
    break;
  case KeyCommand::OpenRepository:
    m_repositoryPart->btnOpenRepositoryClick();
    break;
  case KeyCommand::ToggleDimSingleLine:
  case KeyCommand::ToggleDimArrowOnly:
  case KeyCommand::ToggleDimTextReverse:
  case KeyCommand::ToggleDimTextInside:
    // The four dimension keys share one handler, which gets the command itself to tell them apart.
    m_markingPart->toggleDimensionOption(command);
    break;
  case KeyCommand::PressLeatherSimulator:
    m_leatherPart->sbLeatherSimulatorClick();
    break;
  case KeyCommand::ShowHideTracings:
    m_backdropPart->actShowHideTracingsExecute();
    break;
  case KeyCommand::CycleStitchParity:
    // The two flags are not changed here: the boxes are set to what the stitch state holds after
    // FormKeyDown.
    m_stitchSimulationPart->chkShowEvenStitches->setChecked(m_state->stitch.FShowEvenStitches);
    m_stitchSimulationPart->chkShowOddStitches->setChecked(m_state->stitch.FShowOddStitches);
    break;
  default:
    break;
  }
  // Stored after the command, so that during FormKeyDown the field still holds the key before this
  // one.
  m_state->input.FLastKey = event->key();
  event->accept();
}

void TfrmSkiv::keyReleaseEvent(QKeyEvent* event)
{
  // The tools part learns only whether the released key was Shift, not which other key it was.
  m_toolsPart->FormKeyUp(event->key() == Qt::Key_Shift);
  QMainWindow::keyReleaseEvent(event);
}

// Watches the canvas frame, the hint panels, the callout strip and the pin box. It only reacts and
// does not swallow these events; the result is that of QMainWindow.
bool TfrmSkiv::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == canvasFrame && event->type() == QEvent::Resize) placeCanvasHintPanels();
  // Moves made by placeCanvasHintPanels arrive here as well. That cannot go round in a circle,
  // because updateCanvasCoveredBoxes moves no panel.
  if ((watched == pnlOpenDemoAtStartup || watched == pnlTutorial) &&
      (event->type() == QEvent::Show || event->type() == QEvent::Hide || event->type() == QEvent::Move ||
       event->type() == QEvent::Resize))
    updateCanvasCoveredBoxes();
  if (watched == CalloutPanel1 && event->type() == QEvent::Enter) CalloutPanel1MouseEnter();
  if (watched == chkPinSideBar && event->type() == QEvent::Enter) chkPinSideBarMouseEnter();
  return QMainWindow::eventFilter(watched, event);
}

// --- Further program windows ---

void TfrmSkiv::actOpenNewWindowExecute()
{
  // Starts another program window without blocking this one. The overlay and wait cursor come up
  // first, a pool thread then runs the launcher, and a call queued to the GUI thread clears both
  // and reports a failure.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  m_launchHud.Show(this, windowText("OpeningNewWindow", QString::fromUtf8("Opening a new window\u2026")));
  // Becomes null if the window is destroyed while the launch is under way. The launcher is copied
  // for the same reason: the worker does not have to read a member of the window.
  const QPointer<TfrmSkiv> self(this);
  const InstanceLauncher launcher = m_launchInstance;
  // Queued, so that the overlay is painted before the work starts.
  QTimer::singleShot(0, this, [self, launcher] {
    QThreadPool::globalInstance()->start([self, launcher] {
      const auto started = std::chrono::steady_clock::now();
      std::string failure;
      try {
        const QTime now = QTime::currentTime();
        // The ID of the new instance is formed from the time of day, down to the millisecond.
        launcher(instanceIdFromTime(now.hour(), now.minute(), now.second(), now.msec()));
      } catch (const std::exception& e) {
        failure = e.what(); // told once the overlay is gone
      } catch (...) {
        failure = messageText("newWindowNotStarted", "Cannot start %s: a new window could not be opened.",
                              {QCoreApplication::applicationFilePath().toStdString()});
      }
      // Keeps the overlay up for at least half a second, so that it does not merely flicker. A
      // launch taking 120 ms waits about 380 ms more, and one taking 700 ms does not wait.
      while (std::chrono::steady_clock::now() - started < std::chrono::milliseconds(500))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      // Widgets and the cursor may be touched only in the GUI thread. The call is bound to qApp
      // and not to the window, so the override cursor is restored even if the window is gone by
      // then.
      QMetaObject::invokeMethod(
          qApp,
          [self, failure] {
            if (self) self->m_launchHud.Hide();
            QApplication::restoreOverrideCursor();
            // Comes last, so the message appears without the overlay and with the normal cursor.
            // If the window no longer exists, the failure is not shown.
            if (self && !failure.empty()) self->reportProblem(failure);
          },
          Qt::QueuedConnection);
    });
  });
}

// Starts the same executable again as a detached process, which goes on running after this one
// ends. A failed start is thrown as an exception, which actOpenNewWindowExecute catches and
// reports.
void LaunchAnotherInstance(const std::string& instanceId)
{
  const QString program = QCoreApplication::applicationFilePath();
  if (!QProcess::startDetached(program, {"--instance-id", QString::fromStdString(instanceId)}))
    throw std::runtime_error(messageText("newWindowNotStarted", "Cannot start %s: a new window could not be opened.",
                                         {program.toStdString()}));
}

void BringMainWindowToFront(QWidget* window)
{
  // Raising alone does not bring back a minimized window, so it is restored first.
  if (window->isMinimized()) window->showNormal();
  window->raise();
  window->activateWindow();
}

} // namespace skivora::ui

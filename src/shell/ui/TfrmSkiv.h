#pragma once
// The main window: a view over the editor's state (EditorState) with the menus, the left tool
// bar, the top option tabs, the canvas with its rulers, the right-hand panels and the status line.
//
// The window itself holds the frame (menus, layout regions, texts in the interface language),
// the start-up and shut-down, the language and the side bar. Each subsystem fills the frame
// through a part of its own (a WindowPart, MainWindowFrame.h) that the window makes in the
// order of the layers and keeps: the canvas (canvas/ui/CanvasController), the drawing tools and
// the canvas input (tools/ui/ToolsController), the documents (DocumentController) and the
// editing commands with the layer list (EditController). A new
// subsystem adds its part in the constructor; its widgets and actions stay in the part.
#include "document/EditorState.h"
#include "document/ui/MainWindowFrame.h"
#include "platform/FileLock.h"
#include "shell/HelpPages.h"
#include "shell/Lifecycle.h"
#include "shell/MakerAddresses.h"
#include "shell/ui/LaunchHud.h"
#include "shell/ui/NumberBoxRegistry.h"
#include "shell/ui/QtDialogTexts.h"
#include "shell/ui/WindowPrompts.h"
#include "tools/ui/ToolsFeatures.h"

#include <QApplication>
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QBoxLayout;
class QCheckBox;
class QKeyEvent;
class QLabel;
class QListWidget;
class QMenu;
class QScrollArea;
class QTabWidget;
class QTimer;
class QVBoxLayout;

namespace skivora {
class DocumentCommands;
}

namespace skivora::ui {

class AutomationController;
class CanvasController;
class DocumentController;
class EditController;
class GeneratorsController;
class LintController;
class MandalaController;
class ShapeCommandsController;
class PrickingController;
class PrickingIronTree;
class StitchSimulationController;
class TangentController;
class StitchCommandsController;
class PrintController;
class PatternAidsController;
class TfrmAbout;
class TfrmFontList;
class TfrmLengthAdjustDialog;
class TfrmOptions;
class RepositoryController;
class BackdropController;
class MarkingController;
class TextToolController;
class StlExportController;
class SvgDxfController;
class ToolsController;
class LeatherController;
class UpdateCatalogAccess;
class UpdateCheckController;

class TfrmSkiv : public QMainWindow, public LifecycleHost, public MainWindowFrame {
  Q_OBJECT
public:
  // Starts a further program window with the given id; throws when it cannot be started.
  using InstanceLauncher = std::function<void(const std::string& instanceId)>;

  explicit TfrmSkiv(StartupEnvironment environment, std::unique_ptr<WindowPrompts> prompts = makeModalPrompts(),
                    QWidget* parent = nullptr);
  ~TfrmSkiv() override;

  // Builds the window's state in the start-up order. False when the terms of use were refused;
  // the window is closed then and the caller ends the program.
  bool FormCreate();

  EditorState& state() { return *m_state; }
  const EditorState& state() const { return *m_state; }
  WindowPrompts& prompts() { return *m_prompts; }

  // --- The parts ---
  CanvasController& canvas() { return *m_canvasPart; }
  ToolsController& tools() { return *m_toolsPart; }
  DocumentController& documentPart() { return *m_documentPart; }
  EditController& edit() { return *m_editPart; }
  PrickingIronTree& prickingIrons() { return *m_prickingIronPart; }
  PrickingController& pricking() { return *m_prickingPart; }
  StlExportController& stlExport() { return *m_stlExportPart; }
  MandalaController& mandala() { return *m_mandalaPart; }
  LintController& lint() { return *m_lintPart; }
  TangentController& tangent() { return *m_tangentPart; }
  ShapeCommandsController& shapeCommands() { return *m_shapeCommandsPart; }
  StitchSimulationController& stitchSimulation() { return *m_stitchSimulationPart; }
  StitchCommandsController& stitchCommands() { return *m_stitchCommandsPart; }
  SvgDxfController& svgDxf() { return *m_svgDxfPart; }
  PrintController& printing() { return *m_printPart; }
  RepositoryController& repository() { return *m_repositoryPart; }
  BackdropController& backdrops() { return *m_backdropPart; }
  PatternAidsController& patternAids() { return *m_patternAidsPart; }
  GeneratorsController& generators() { return *m_generatorsPart; }
  MarkingController& marking() { return *m_markingPart; }
  TextToolController& textTool() { return *m_textPart; }
  LeatherController& leather() { return *m_leatherPart; }
  UpdateCheckController& updateCheck() { return *m_updatePart; }
  DocumentCommands& documents();
  // The automation interface while it listens; null when the settings leave it off or its port
  // was taken.
  AutomationController* automation() const { return m_automation; }
  // The port it listens on when start-up starts it: 7777, or 0 for any free port (tests).
  void setAutomationPort(int port) { m_automationPort = port; }

  // --- MainWindowFrame ---
  QWidget* window() override { return this; }
  QMenu* menu(MainMenu which) override;
  void registerMenu(MainMenu which, QMenu* menu) override;
  QAction* action(const QString& id) const override;
  void setInsertionPoint(MenuPlace place, QAction* after) override;
  QAction* insertionPoint(MenuPlace place) const override;
  QWidget* region(WindowRegion which) override;
  QStatusBar* statusBar() override { return QMainWindow::statusBar(); }
  QWidget* addTopTab(const char* name, const QString& designText) override;
  void addHomeButton(QWidget* button) override;
  void showTopTab(const QString& name) override;
  QWidget* addRightTab(const char* name, const QString& designText) override;
  void showRightTab(bool visible, const QString& page) override;
  QString visibleRightTab() const override;
  MainNumberBoxes& numberBoxes() override { return m_numberBoxValues; }
  QString windowText(const QString& key, const QString& designText) const override;
  void setDesignText(QObject* object, const QString& designText) override;
  QAction* addAction(QMenu* menu, const QString& name, const QString& designText) override;
  void setKeyText(QAction* action, const QString& key) override;
  void PrepareDialog(QWidget* form) override;

  // Sizes the window to 1280 × 800 where the screen's available area has room for it with its
  // frame, else to that area less the frame, and centres it there. The first window takes the
  // screen it opens on.
  void placeOnScreen(const QRect& available);

  // --- Shell: start-up, shut-down, caption, language ---
  void UpdateCaption(const std::string& filePath);
  void ApplyLanguage(const std::string& langId);
  void FillLanguageList();
  void actCloseExecute();
  void actOpenNewWindowExecute();
  void actShowLicenseAgreementExecute();
  void actShowReleaseNoteExecute();
  void actImportTranslationFileExecute();
  // The import command once a file is chosen: the table from the file, then the menu from the
  // table; a refused file is reported and changes nothing.
  void ImportTranslationFile(const QString& file);
  void miBecomeATranslatorClick();
  // Fits the font of a text control to its text (set the text first).
  static void FitControlFontToText(QWidget* control);

  // --- Settings, font list and the Help menu ---
  void actOpenOptionsExecute();
  void actEditFontListExecute();
  void actShowAboutExecute();
  void actShowDonationExecute();
  void actViewHotKeyListExecute();
  void actViewReleaseNotesExecute();
  void actVisitFAQExecute();
  void actVisitTwitterExecute();
  void actVisitWebsiteExecute();
  void actVisitYouTubeExecute();
  // The help pages; a page added here opens by name with OpenHelpPage.
  HelpPageLibrary& helpPages() { return m_helpPages; }
  // Writes the page in the interface language into the settings folder and opens it.
  void OpenHelpPage(const std::string& name) override;
  // The maker's addresses this window offers; an empty one disables its command.
  const MakerAddresses& makerAddresses() const { return m_makerAddresses; }
  void setMakerAddresses(const MakerAddresses& addresses);
  TfrmOptions* optionsDialog() const { return frmOptions; }
  TfrmFontList* fontListDialog() const { return frmFontList; }
  TfrmLengthAdjustDialog* lengthAdjustDialog() const { return frmLengthAdjustDialog; }
  TfrmAbout* aboutBox() const { return frmAbout; }
  void setInstanceLauncher(InstanceLauncher launcher) { m_launchInstance = std::move(launcher); }
  TLaunchHUD& launchHud() { return m_launchHud; }
  // The right-hand layout now in force (by the window's height).
  RightPanelLayout rightPanelLayout() const { return m_rightLayout; }
  // Applies the pin check box to the side panels.
  void applySideBarPin();
  void CalloutPanel1MouseEnter();
  // The pin box's hint follows its caption (a caption changed by the language).
  void chkPinSideBarMouseEnter();
  void FitLeftPanelScrollWidth();

  // --- Menus ---
  QMenu* miFile = nullptr;
  QMenu* miEdit = nullptr;
  QMenu* miView = nullptr;
  QMenu* miTools = nullptr;
  QMenu* miLanguage = nullptr;
  QMenu* miHelp = nullptr;
  // The shared menus beyond the main ones, the actions by id and the menu places.
  std::map<MainMenu, QPointer<QMenu>> m_sharedMenus;
  std::map<QString, QPointer<QAction>> m_actions;
  std::map<MenuPlace, QPointer<QAction>> m_insertionPoints;
  QAction* actOpenNewWindow = nullptr;
  QAction* actClose = nullptr;
  QAction* actShowLicenseAgreement = nullptr;
  QAction* actShowReleaseNote = nullptr;
  QAction* actImportTranslationFile = nullptr;
  QAction* miBecomeATranslator = nullptr;
  QAction* actOpenOptions = nullptr;
  QAction* actEditFontList = nullptr;
  QAction* actShowAbout = nullptr;
  QAction* actShowDonation = nullptr;
  QAction* actViewHotKeyList = nullptr;
  QAction* actViewReleaseNotes = nullptr;
  QAction* actVisitFAQ = nullptr;
  QAction* actVisitTwitter = nullptr;
  QAction* actVisitWebsite = nullptr;
  QAction* actVisitYouTube = nullptr;
  QLabel* Label32 = nullptr;     // foot of the right-hand panel: opens the settings
  QLabel* lblYouTube = nullptr;  // tutorial panel
  QLabel* lblDonation = nullptr; // tutorial panel
  // The update check's timer: enabled while either leather-picture option is on.
  QTimer* timerCheckUpdate = nullptr;

  // --- Number boxes ---
  // The registry made in FormCreate from the boxes the parts registered converts the length
  // boxes and wires their handlers.
  NumberBoxRegistry* numberBoxRegistry() const { return m_numberBoxes.get(); }
  TGlobalEdit& globalEdit() { return *m_globalEdit; }
  // The one-shot set-up after the window is first shown: the length boxes follow the unit.
  void ApplyUnitModeOnce();

  // --- Layout ---
  QTabWidget* tabConTop = nullptr; // one page per tool's options; Home while no tool has options
  QWidget* tabTop_Home = nullptr;
  QScrollArea* vscrollLeft = nullptr;
  QWidget* pnlLeft = nullptr; // the tool bar region
  QWidget* canvasFrame = nullptr;
  QWidget* pnlOpenDemoAtStartup = nullptr;
  QCheckBox* chkOpenDemoAtStartup = nullptr;
  QWidget* pnlTutorial = nullptr;
  QWidget* pnlRightBase = nullptr;    // the right-hand column
  QWidget* pnlRightButtons = nullptr; // command buttons; top or bottom of the column
  QWidget* pnlRight = nullptr;        // pin check box, tool panels, layers
  QCheckBox* chkPinSideBar = nullptr;
  QTabWidget* tabRight = nullptr; // panels of the stitch, mandala and leather tools
  QListWidget* lbLayers = nullptr;
  QWidget* pnlRight2 = nullptr; // the line-type palette
  QWidget* pnlPallet = nullptr;
  QWidget* pnlRight2Column = nullptr; // holds pnlRight2 in the two-column layout
  QWidget* CalloutPanel1 = nullptr;   // the strip that brings back an unpinned side bar

  // LifecycleHost
  void prepareControls() override;
  void fillLanguageList() override { FillLanguageList(); }
  void updateCaption(const std::string& filePath) override { UpdateCaption(filePath); }
  void selectStartTool() override;
  std::vector<std::string> systemFontFamilies() override;
  void showPrickingIrons() override;
  void showSettings() override;
  std::string platformLanguage() override;
  void applyLanguage(const std::string& langId) override;
  bool showLicense(const std::string& langId, bool requireAgreement) override;
  void showReadMe(const std::string& langId) override;
  bool loadProject(const std::string& path) override;
  bool recoverAutoSave() override;
  void takeFirstUndoSnapshot() override;
  void finishStartup() override;
  void openDemoAtStartup() override;
  void startAutomationServer() override;
  void stopAutomationServer() override;
  void releaseViewResources() override;
  void hideWindow() override { hide(); }
  void storeSettings() override;
  void reportProblem(const std::string& message) override;
  bool askRetryShutdownWrite(const std::string& message) override;
  void extractDemoProject() override;
  void loadPartsRepository() override;
  std::vector<ShutdownWrite> partsRepositoryWrites() override;
  void loadCatalogShops() override;
  void saveShopCatalogs() override;
  void queueAutoDownloadQuestion() override;

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;   // may close only when the document is safe
  void resizeEvent(QResizeEvent* event) override; // right-panel layout by height
  void showEvent(QShowEvent* event) override;     // brings the window to the front
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void buildMenus();
  void buildLayout();
  QWidget* buildLeftToolBar();
  QWidget* buildCanvasArea();
  QWidget* buildRightPanels();
  void applyRightPanelLayout();
  void placeCanvasHintPanels();
  void updateCanvasCoveredBoxes();
  // The right column widens for captions its design width cannot show (longer translations).
  void fitRightPanelWidth();
  static constexpr int kRightPanelWidth = 230;
  QScrollArea* m_rightTabScroll = nullptr; // holds tabRight
  void buildSettingsCommands();
  void buildUpdateCheck(); // TfrmSkiv_update.cpp
  void applyLanguageTexts(const std::string& langId);
  // The status texts and the tool's hint in the present language and unit, at once.
  void refreshStatusTexts();
  void shutDownOnce();
  // A command ended by an exception no handler caught: the drawing is saved aside and the user
  // told; the program goes on (ProgramApplication).
  void tellFailedCommand(const std::string& what);
  // Keeps the part; parts go in the opposite order of their making.
  template <class Part> Part& addPart(std::unique_ptr<Part> part)
  {
    Part& kept = *part;
    m_parts.push_back(std::move(part));
    return kept;
  }

  std::unique_ptr<EditorState> m_state;
  StartupEnvironment m_environment;
  std::unique_ptr<WindowPrompts> m_prompts;
  // A lock the window's thread waits for (another window writing the same file) shows the busy
  // cursor: the window cannot answer meanwhile.
  FileLock::WaitNoticeScope m_lockWaits{[](bool waiting) {
    if (waiting)
      QApplication::setOverrideCursor(Qt::WaitCursor);
    else
      QApplication::restoreOverrideCursor();
  }};
  std::unique_ptr<ProblemReport> m_problemReport; // the editing commands' messages, as m_prompts shows them
  InstanceLauncher m_launchInstance;
  TLaunchHUD m_launchHud;
  std::unique_ptr<TGlobalEdit> m_globalEdit;
  // Qt's own dialogs in the interface language, behind the program's own button texts.
  std::unique_ptr<QtDialogTexts> m_qtDialogTexts;
  MainNumberBoxes m_numberBoxValues;
  std::unique_ptr<NumberBoxRegistry> m_numberBoxes;
  std::map<WindowRegion, QWidget*> m_regions;
  QBoxLayout* m_homeLayout = nullptr;
  // The text each control had before its unit word "mm" became "in".
  std::map<QPointer<QObject>, QString> FMmInchDict;
  QVBoxLayout* m_rightBaseLayout = nullptr;
  QVBoxLayout* m_rightColumnLayout = nullptr;
  RightPanelLayout m_rightLayout = RightPanelLayout::TwoColumns;
  bool m_created = false; // start-up has made the document
  bool m_activated = false;
  bool m_shutDown = false; // shut-down has run
  std::vector<std::unique_ptr<WindowPart>> m_parts;
  CanvasController* m_canvasPart = nullptr;
  ToolsController* m_toolsPart = nullptr;
  DocumentController* m_documentPart = nullptr;
  EditController* m_editPart = nullptr;
  PrickingIronTree* m_prickingIronPart = nullptr;
  PrickingController* m_prickingPart = nullptr;
  StlExportController* m_stlExportPart = nullptr;
  MandalaController* m_mandalaPart = nullptr;
  LintController* m_lintPart = nullptr;
  TangentController* m_tangentPart = nullptr;
  ShapeCommandsController* m_shapeCommandsPart = nullptr;
  StitchSimulationController* m_stitchSimulationPart = nullptr;
  StitchCommandsController* m_stitchCommandsPart = nullptr;
  SvgDxfController* m_svgDxfPart = nullptr;
  PrintController* m_printPart = nullptr;
  MakerAddresses m_makerAddresses = buildMakerAddresses();
  HelpPageLibrary m_helpPages = builtInHelpPages();
  TfrmOptions* frmOptions = nullptr;
  TfrmFontList* frmFontList = nullptr;
  TfrmLengthAdjustDialog* frmLengthAdjustDialog = nullptr;
  TfrmAbout* frmAbout = nullptr;
  RepositoryController* m_repositoryPart = nullptr;
  BackdropController* m_backdropPart = nullptr;
  PatternAidsController* m_patternAidsPart = nullptr;
  GeneratorsController* m_generatorsPart = nullptr;
  // The launcher's part (TfrmSkiv_generators.cpp).
  void addGeneratorsPart();
  MarkingController* m_markingPart = nullptr;
  TextToolController* m_textPart = nullptr;
  AutomationController* m_automation = nullptr; // a child of the window
  int m_automationPort = 7777;
  LeatherController* m_leatherPart = nullptr;
  UpdateCheckController* m_updatePart = nullptr;
  std::unique_ptr<UpdateCatalogAccess> m_updateCatalog; // the leather panel's catalogue for the check
};

// Starts the program's own executable again with "--instance-id <id>".
void LaunchAnotherInstance(const std::string& instanceId);

// Raises the window above the others, restoring it from minimised.
void BringMainWindowToFront(QWidget* window);

} // namespace skivora::ui

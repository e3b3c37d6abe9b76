#pragma once
// The main window: a view over the editor's state (EditorState) with the menus, the left tool
// bar, the top option tabs, the canvas with its rulers, the right-hand panels and the status line.
//
// Subsystems extend the window in files of their own, TfrmSkiv_<subsystem>.cpp, which define the
// methods they declare in their group below. Commands are added as actions to the menus
// (miFile, miEdit, miView, miTools, miHelp) or to panels with addAction(); every text set through
// addAction(), setDesignText() or the make*() helpers follows the interface language.
#include "document/EditorState.h"
#include "shell/DocumentCommands.h"
#include "shell/Lifecycle.h"
#include "shell/ui/LaunchHud.h"
#include "shell/ui/NumberBoxRegistry.h"
#include "shell/ui/WindowPrompts.h"

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <string>

class QAction;
class QButtonGroup;
class QCheckBox;
class QKeyEvent;
class QLabel;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QScrollArea;
class QTabWidget;
class QToolButton;
class QVBoxLayout;
class QHBoxLayout;
class QTimer;

namespace skivora {
class CanvasInput;
class CanvasScene;
class GroupBoundsCache;
class LinePalette;
struct DrawingToolOptions;
struct EditContext;
struct KeyPress;
} // namespace skivora

class QRadioButton;
class TSK_Path;

namespace skivora::ui {

// The canvas part of the window (TfrmSkiv_canvas.cpp).
struct CanvasPart;
struct CanvasPartDeleter {
  void operator()(CanvasPart* part) const;
};

class TfrmSkiv : public QMainWindow, public LifecycleHost {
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

  // --- Texts ---
  // The interface text of a key; the design text when the table has no real phrase for it.
  QString windowText(const QString& key, const QString& designText) const;
  // Remembers the English design text of a named object (action, menu, button, label, tab page)
  // and shows its translation now and after every language change.
  void setDesignText(QObject* object, const QString& designText);
  // An action named `name` with its design text, appended to the menu (when given).
  QAction* addAction(QMenu* menu, const QString& name, const QString& designText);
  // Translates the window or a dialog by the names of its parts.
  void PrepareDialog(QWidget* form);

  // --- Shell: start-up, shut-down, caption, language ---
  void UpdateCaption(const std::string& filePath);
  void ApplyLanguage(const std::string& langId);
  void FillLanguageList();
  void actCloseExecute();
  void actOpenNewWindowExecute();
  void actShowLicenseAgreementExecute();
  void actShowReleaseNoteExecute();
  void actImportTranslationFileExecute();
  void setInstanceLauncher(InstanceLauncher launcher) { m_launchInstance = std::move(launcher); }
  TLaunchHUD& launchHud() { return m_launchHud; }
  // The right-hand layout now in force (by the window's height).
  RightPanelLayout rightPanelLayout() const { return m_rightLayout; }
  // Applies the pin check box to the side panels.
  void applySideBarPin();
  void CalloutPanel1MouseEnter();
  void Expander1Click();
  void FitLeftPanelScrollWidth();

  // The tool button of the left tool bar by name ("sbSelect", "sbLine", ...), null if none.
  QToolButton* toolButton(const QString& name) const;

  // --- Menus ---
  QMenu* miFile = nullptr;
  QMenu* miEdit = nullptr;
  QMenu* miView = nullptr;
  QMenu* miTools = nullptr;
  QMenu* miLanguage = nullptr;
  QMenu* miHelp = nullptr;
  QAction* actOpenNewWindow = nullptr;
  QAction* actClose = nullptr;
  QAction* actShowLicenseAgreement = nullptr;
  QAction* actShowReleaseNote = nullptr;
  QAction* actImportTranslationFile = nullptr;

  // --- Number boxes ---
  // The window's number boxes by name. The option tabs fill it while the window is built; the
  // registry made from it in FormCreate converts the length boxes and wires their handlers.
  MainNumberBoxes numberBoxes;
  NumberBoxRegistry* numberBoxRegistry() const { return m_numberBoxes.get(); }
  TGlobalEdit& globalEdit() { return *m_globalEdit; }
  // The one-shot set-up after the window is first shown: the length boxes follow the unit.
  void ApplyUnitModeOnce();

  // --- Top option tabs: one page per tool's options; Home while no tool has options ---
  QTabWidget* tabConTop = nullptr;
  QWidget* tabTop_Home = nullptr;
  QHBoxLayout* homeLayout = nullptr; // buttons of the Home page

  // --- Left tool bar ---
  QScrollArea* vscrollLeft = nullptr;
  QWidget* pnlLeft = nullptr;
  QButtonGroup* toolGroup = nullptr; // "Shapes": exactly one tool pressed
  QToolButton* sbSelect = nullptr;

  // --- Canvas area ---
  QWidget* canvasFrame = nullptr; // holds rulers, canvas and the hint panels over the canvas
  QWidget* pbox = nullptr;        // the drawing canvas
  QWidget* pbRulerX = nullptr;
  QWidget* pbRulerY = nullptr;
  QWidget* pnlOpenDemoAtStartup = nullptr;
  QCheckBox* chkOpenDemoAtStartup = nullptr;
  QWidget* pnlTutorial = nullptr;
  QToolButton* Expander1 = nullptr;
  QPlainTextEdit* memoProject = nullptr;
  QLabel* lblStatus = nullptr;

  // --- Right-hand panels ---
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

  // --- Canvas (TfrmSkiv_canvas.cpp) ---
  // The canvas, its rulers and the palette swatches, in place of the layout's placeholders; the
  // palette exists from here on, before the settings are read.
  void createCanvas();
  CanvasScene& canvasScene();
  LinePalette& FPalletList();
  void RefreshCanvas(bool rulersOnly = false);
  void RepaintPalettes();
  void ResetViewTransform();
  void actResetViewExecute();
  void actShowHideGridExecute();
  void actShowHidePrintAreasExecute();
  void actSetGridBackgroundBlackExecute();
  void actSetGridBackgroundWhiteExecute();
  // "Recalc Intersections": the document's list rebuilt by the outline finder, markers shown.
  void btnRecalcIntersectionsClick();
  void btnEditPaletteClick();
  void pbPallet00MouseDown(int index, Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint globalPos);
  void pbPallet00DblClick(int index);
  void TogglePaletteShapes(int index);
  // Digit keys 1 … 9 and 0 act as a left click on swatches 0 … 9.
  void SelectPaletteByKey(char key, Qt::KeyboardModifiers modifiers);
  QAction* actResetView = nullptr;
  QAction* actShowHideGrid = nullptr;
  QAction* actShowHidePrintAreas = nullptr;
  QAction* actSetGridBackgroundBlack = nullptr;
  QAction* actSetGridBackgroundWhite = nullptr;
  QAction* actRecalcIntersections = nullptr; // in the Tools menu
  QMenu* pmLinePalette = nullptr;
  // Canvas input (TfrmSkiv_input.cpp). The input state machine behind the canvas is made once
  // the document exists; tool switches by key go through canvasInput().
  void SetUpCanvasInput();
  CanvasInput& canvasInput();
  // Null until the canvas exists.
  LinePalette* linePalette();
  GroupBoundsCache* groupBounds();

  // --- Drawing and editing tools (TfrmSkiv_tools.cpp) ---
  // Option tabs, actions and status labels of the drawing tools and the undo history; the
  // tools act through the canvas input once the canvas exists.
  void SetUpTools();
  EditContext editContext();
  // The option tabs' values, lengths in millimetres.
  DrawingToolOptions drawingToolOptions() const;
  void TakeUndoSnapshot();
  void actUndoExecute();
  void actRedoExecute();
  void actConvertToPathExecute();
  void actConvertACopyToPathExecute();
  void actConvertArcToBezierExecute();
  void ApplyLineLength(double lengthMm);
  void ApplyEllipseSize(double widthMm, double heightMm);
  // Status texts.
  void UpdateCoordinateStatus(float canvasX, float canvasY);
  void ShowShapeInfo(TSK_Path& shape);
  void ShowLineAngleInfo();
  void UpdateSelectionActions();
  // Keys: the handler's rules and the action shortcuts.
  void FormKeyDown(const KeyPress& key);
  void FormKeyUp(bool shiftReleased);
  void applyActionShortcuts();
  void takeFirstUndoSnapshot() override;

  QWidget* tabTop_Line = nullptr;
  QWidget* tabTop_Rect = nullptr;
  QWidget* tabTop_Ellipse = nullptr;
  QWidget* tabTop_Arc = nullptr;
  QRadioButton* rbLineAngleNone = nullptr;
  QRadioButton* rbLineHorizontal = nullptr;
  QRadioButton* rbLineRelativeAngle = nullptr;
  QRadioButton* rbArc_R = nullptr;
  QRadioButton* rbArc_HalfMoonRatio = nullptr;
  QRadioButton* rbArc_3_points = nullptr;
  QAction* actUndo = nullptr;
  QAction* actRedo = nullptr;
  QAction* actConvertToPath = nullptr;
  QAction* actConvertACopyToPath = nullptr;
  QAction* actConvertArcToBezier = nullptr;
  QToolButton* btnUndo = nullptr;
  QToolButton* BtnRedo = nullptr;
  QLabel* lblID = nullptr;
  QLabel* lblRange = nullptr;
  QLabel* lblLength = nullptr;
  QLabel* lblNumOfStitches = nullptr;
  QLabel* lblTotalLength = nullptr;

  // --- Document files (TfrmSkiv_document.cpp) ---
  // Open, Save, Save As, New, Clear All, Open Demo, the memo, auto-save and recovery.
  DocumentCommands& documents() { return *m_documents; }
  QAction* actNewProject = nullptr;
  QAction* actLoadProject = nullptr;
  QAction* actOpenDemoProject = nullptr;
  QAction* actSaveProject = nullptr;
  QAction* actSaveProjectAs = nullptr;
  QAction* actClearAll = nullptr;
  QToolButton* btnClearAll = nullptr;
  QTimer* TimerAutoSave = nullptr; // 1000 ms, running from the start
  bool loadProject(const std::string& path) override;
  bool recoverAutoSave() override;
  void openDemoAtStartup() override;

  // --- Stitching and threads (TfrmSkiv_stitching.cpp) ---

  // --- Import, export and printing (TfrmSkiv_io.cpp) ---

  // --- Generators (TfrmSkiv_generators.cpp) ---

  // --- Automation (TfrmSkiv_automation.cpp) ---

  // LifecycleHost
  void prepareControls() override;
  void fillLanguageList() override { FillLanguageList(); }
  void updateCaption(const std::string& filePath) override { UpdateCaption(filePath); }
  void selectStartTool() override;
  std::vector<std::string> systemFontFamilies() override;
  void showSettings() override;
  std::string platformLanguage() override;
  void applyLanguage(const std::string& langId) override;
  bool showLicense(const std::string& langId, bool requireAgreement) override;
  void showReadMe(const std::string& langId) override;
  void finishStartup() override;
  void releaseViewResources() override;
  void hideWindow() override { hide(); }
  void storeSettings() override;
  void reportProblem(const std::string& message) override;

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
  void shutDownOnce();
  void buildDocumentCommands();
  friend class WindowDocumentHost;

  std::unique_ptr<EditorState> m_state;
  std::unique_ptr<CanvasPart, CanvasPartDeleter> m_canvas;
  StartupEnvironment m_environment;
  std::unique_ptr<WindowPrompts> m_prompts;
  InstanceLauncher m_launchInstance;
  TLaunchHUD m_launchHud;
  std::map<QString, QToolButton*> m_toolButtons;
  std::unique_ptr<TGlobalEdit> m_globalEdit;
  std::unique_ptr<NumberBoxRegistry> m_numberBoxes;
  std::unique_ptr<DocumentHost> m_documentHost;
  std::unique_ptr<DocumentCommands> m_documents;
  // The text each control had before its unit word "mm" became "in".
  std::map<QPointer<QObject>, QString> FMmInchDict;
  QVBoxLayout* m_rightBaseLayout = nullptr;
  QVBoxLayout* m_rightColumnLayout = nullptr;
  RightPanelLayout m_rightLayout = RightPanelLayout::TwoColumns;
  bool m_created = false; // start-up has made the document
  bool m_activated = false;
  bool m_shutDown = false; // shut-down has run
  struct ToolParts;
  struct ToolPartsDeleter {
    void operator()(ToolParts* parts) const;
  };
  // The drawing tools and their services; the canvas input below refers to them, so they go
  // after it.
  std::unique_ptr<ToolParts, ToolPartsDeleter> m_toolParts;
  void buildToolTabs();
  struct CanvasParts;
  struct CanvasPartsDeleter {
    void operator()(CanvasParts* parts) const;
  };
  // Last: it refers to the state and the widgets.
  std::unique_ptr<CanvasParts, CanvasPartsDeleter> m_canvasParts;
};

// Starts the program's own executable again with "--instance-id <id>".
void LaunchAnotherInstance(const std::string& instanceId);

// Raises the window above the others, restoring it from minimised.
void BringMainWindowToFront(QWidget* window);

} // namespace skivora::ui

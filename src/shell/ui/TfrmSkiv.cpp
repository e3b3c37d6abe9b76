// The main window's layout and its texts.
#include "shell/ui/TfrmSkiv.h"

#include "canvas/Selection.h"
#include "canvas/ui/CanvasController.h"
#include "canvas/ui/CanvasWidget.h"
#include "document/DocumentState.h"
#include "document/SettingsState.h"
#include "document/ui/GlobalEdit.h"
#include "document/ui/NumberBox.h"
#include "generators/ui/PatternAidsController.h"
#include "io/ui/StlExportController.h"
#include "io/ui/SvgDxfController.h"
#include "shell/ui/BackdropController.h"
#include "shell/ui/DocumentController.h"
#include "shell/ui/EditController.h"
#include "shell/ui/LeatherController.h"
#include "shell/ui/MarkingController.h"
#include "shell/ui/PanelSwitchesController.h"
#include "shell/ui/PrintController.h"
#include "shell/ui/ProgramApplication.h"
#include "shell/ui/RepositoryController.h"
#include "shell/ui/SidePanelWheel.h"
#include "shell/ui/StandardButtonTexts.h"
#include "shell/ui/StitchCommandsController.h"
#include "shell/ui/StitchSimulationController.h"
#include "shell/ui/TextControls.h"
#include "shell/ui/TextToolController.h"
#include "shell/ui/TfrmRepository.h"
#include "shell/ui/UpdateCheckController.h"
#include "tools/ui/CanvasOverlayController.h"
#include "tools/ui/LintController.h"
#include "tools/ui/MandalaController.h"
#include "tools/ui/PrickingController.h"
#include "tools/ui/PrickingIronTree.h"
#include "tools/ui/ShapeCommandsController.h"
#include "tools/ui/ShapeEditToolsController.h"
#include "tools/ui/TangentController.h"
#include "tools/ui/ToolsController.h"
#include "translations/TMultiLang.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace skivora::ui {
namespace {

// Builds the main window's frame (menus, top tabs, left tool bar, canvas area, right-hand panels)
// and then makes the parts that fill it. The constructor sets the order: menus and layout first,
// then the parts, which reach the frame through the window and take earlier parts by reference.
// Menus, actions, regions and menu places are shared through maps on the window. For texts,
// setDesignText stores a built-in wording on the object, windowText chooses between the phrase and
// that wording, and showText puts the result on screen. PrepareDialog repeats this for a whole
// form when the language or the length unit changes.
constexpr const char* kKeyTextProperty = "skivoraKeyText";

// The object name does real work: it is the default phrase key for translation, and showTopTab and
// showRightTab find pages by it. Renaming a widget therefore cuts it off from its phrase.
QWidget* namedWidget(const char* name, QWidget* parent)
{
  auto* w = new QWidget(parent);
  w->setObjectName(name);
  return w;
}

// The key of an object's phrase: the key it names, else its own name.
QString phraseKey(const QObject* object)
{
  const QVariant key = object->property(kPhraseKeyProperty);
  return key.isValid() ? key.toString() : object->objectName();
}

// An '&' before a blank or at the end is a plain ampersand ("Hot Keys & Shortcut Keys", "Fix
// alignment & connection issues"), not the mark of a key letter, so menus and buttons show it
// doubled.
QString withPlainAmpersands(QString text)
{
  // The lookahead wants a blank or the end after the '&', so "&File" keeps its key letter while
  // "Keys & More" becomes "Keys && More". The lookbehind refuses an '&' that follows another, so a
  // text already doubled passes through unchanged and may be treated again.
  static const QRegularExpression lone("(?<!&)&(?=\\s|$)");
  return text.replace(lone, "&&");
}

// A key written as "Shift+Ctrl+]" named the way the system shows shortcuts in the current
// language; a text that names no key stays as it is.
QString shownKey(const QString& key)
{
  // An empty key gives an empty sequence and comes back empty, which showText takes to mean that
  // the action has no key to show.
  const QKeySequence sequence(key, QKeySequence::PortableText);
  const QString native = sequence.toString(QKeySequence::NativeText);
  return sequence.isEmpty() || native.isEmpty() ? key : native;
}

// Applies a text to the kinds of objects that show one.
void showText(QObject* object, const QString& shown)
{
  // The order of these tests matters. A QToolButton is also a QAbstractButton, so the under-icon
  // case must come before the general button case, and the plain widget case comes last because
  // buttons, menus and text controls are widgets too. The branch with the empty body is a finished
  // case: setControlText has already set the text.
  if (auto* action = qobject_cast<QAction*>(object)) {
    const QString text = withPlainAmpersands(shown);
    // A key of the key handler shows in the menu after a tab, named as the system names keys
    // (in German "Strg+]", as Qt shows the shortcuts of other items); buttons show the text alone.
    const QString key = shownKey(action->property(kKeyTextProperty).toString());
    action->setText(key.isEmpty() ? text : text + '\t' + key);
    // Without an icon text of its own, a QAction derives one from its text, and a tool button
    // bound to the action would show the key as well. Setting it here keeps the tab and the key in
    // the menu.
    if (!key.isEmpty()) action->setIconText(text);
  } else if (auto* menu = qobject_cast<QMenu*>(object)) {
    menu->setTitle(withPlainAmpersands(shown));
  } else if (auto* tool = qobject_cast<QToolButton*>(object);
             tool && tool->toolButtonStyle() == Qt::ToolButtonTextUnderIcon && !tool->icon().isNull()) {
    showUnderIconCaption(tool, withPlainAmpersands(shown));
  } else if (auto* button = qobject_cast<QAbstractButton*>(object)) {
    button->setText(withPlainAmpersands(shown));
  } else if (setControlText(object, shown)) {
  } else if (auto* page = qobject_cast<QWidget*>(object)) {
    // A page of a tab control shows its text on the tab.
    for (QWidget* p = page->parentWidget(); p; p = p->parentWidget()) {
      // QTabWidget keeps its pages inside an inner stacked widget, so the page's direct parent is
      // not the tab control and the loop has to climb. The nearest tab control ends the search: a
      // widget that merely lies somewhere inside a page gets index -1 there, and the tab keeps its
      // title.
      if (auto* tabs = qobject_cast<QTabWidget*>(p)) {
        const int index = tabs->indexOf(page);
        if (index >= 0) tabs->setTabText(index, shown);
        break;
      }
    }
  }
}

// A dialog sized before (by the program or by an earlier showing) grows to show its texts whole
// after a translation: to its least size, and to the height its wrapped texts need at its width.
// One not sized yet takes the size its texts need when first shown.
void fitDialogToTexts(QWidget* form)
{
  QLayout* layout = form->layout();
  if (!layout || !form->testAttribute(Qt::WA_Resized)) return;
  // The layout must take in the new texts first, otherwise the size hints read below could still
  // describe the old ones.
  layout->activate();
  // The size grows and never shrinks: 400 x 300 with a least size of 450 x 280 becomes 450 x 300.
  // The height for wrapped texts is asked afterwards, at the new width, because a wider dialog may
  // need fewer lines.
  QSize want = form->size().expandedTo(form->minimumSizeHint());
  if (layout->hasHeightForWidth()) want.setHeight(std::max(want.height(), layout->totalHeightForWidth(want.width())));
  if (want != form->size()) form->resize(want);
}

// The editing commands' messages, shown as the window's problem boxes.
class PromptedProblems final : public ProblemReport {
public:
  // Both arguments are kept as references, so they must outlive this object. In TfrmSkiv the
  // member m_prompts is declared before m_problemReport, hence made earlier and destroyed later.
  PromptedProblems(WindowPrompts& prompts, QWidget& window) : m_prompts(prompts), m_window(window) {}
  void showProblem(const std::string& text) override { m_prompts.showProblem(&m_window, QString::fromStdString(text)); }

private:
  WindowPrompts& m_prompts;
  QWidget& m_window;
};

} // namespace

// A null prompts argument is replaced by the modal ones, so m_prompts can be dereferenced
// everywhere below. Members are initialised in the order of their declaration in the class,
// whatever this list says; m_prompts must stay declared before m_problemReport, whose initialiser
// dereferences it.
TfrmSkiv::TfrmSkiv(StartupEnvironment environment, std::unique_ptr<WindowPrompts> prompts, QWidget* parent)
    : QMainWindow(parent), m_state(std::make_unique<EditorState>()), m_environment(std::move(environment)),
      m_prompts(prompts ? std::move(prompts) : makeModalPrompts()),
      m_problemReport(std::make_unique<PromptedProblems>(*m_prompts, *this)), m_launchInstance(&LaunchAnotherInstance),
      m_globalEdit(std::make_unique<TGlobalEdit>())
{
  setObjectName("frmSkiv");
  // Yes, No and Cancel of every message box in the window's language.
  auto* standardButtons = new StandardButtonTexts(
      [this](const std::string& key) -> std::string {
        // The settings are read at the moment a text is asked for, so a language chosen later
        // takes effect without a new translator. The answer is empty for English, while no table
        // is loaded, and for a language or key the table lacks.
        const SettingsState& settings = m_state->settings;
        if (!settings.FMultiLang || settings.FLangID == "en") return {};
        const auto table = settings.FMultiLang->LangDict();
        const TIndividualLang* lang = table->language(settings.FLangID);
        const std::string* phrase = lang ? lang->tryGetValue(key) : nullptr;
        return phrase ? *phrase : std::string();
      },
      this);
  QCoreApplication::installTranslator(standardButtons);
  m_qtDialogTexts = std::make_unique<QtDialogTexts>(standardButtons);
  // Menus and layout must exist before the first part is made: until then the menu pointers are
  // null and region() has nothing to return.
  buildMenus();
  buildLayout();
  // addPart takes ownership and returns a reference; the pointer kept here does not own the part.
  // A part may receive only parts made above it, since the pointers of later ones are still null.
  // PrickingController, for example, dereferences m_prickingIronPart and so has to follow
  // PrickingIronTree.
  m_canvasPart = &addPart(std::make_unique<CanvasController>(*m_state, *this));
  connect(m_canvasPart, &CanvasController::told, this,
          [this](const QString& text) { m_prompts->showInformation(this, text); });
  m_toolsPart = &addPart(std::make_unique<ToolsController>(*m_state, *this, *m_canvasPart));
  // This pointer is borrowed: the window keeps the report object for its whole life.
  m_toolsPart->features().problems = m_problemReport.get();
  addPart(std::make_unique<ShapeEditToolsController>(*m_state, *this, *m_canvasPart, *m_toolsPart));
  m_documentPart = &addPart(std::make_unique<DocumentController>(*this, *m_canvasPart, *m_toolsPart));
  m_editPart = &addPart(
      std::make_unique<EditController>(*m_state, *this, *m_prompts, *m_canvasPart, *m_toolsPart, m_globalEdit.get()));
  // The tree is given a way to pass key events on to the window's own keyPressEvent, so that
  // program keys can still be handled when the tree has received them.
  m_prickingIronPart = &addPart(std::make_unique<PrickingIronTree>(*m_state, *this, *m_canvasPart,
                                                                   [this](QKeyEvent& key) { keyPressEvent(&key); }));
  m_prickingPart = &addPart(
      std::make_unique<PrickingController>(*m_state, *this, *m_canvasPart, *m_toolsPart, *m_prickingIronPart,
                                           [this](const QString& text) { m_prompts->showProblem(this, text); }));
  // The selection is handed over as a function, not as a list, because it changes while the
  // program runs; each call reads the path list as it is then.
  m_stlExportPart = &addPart(std::make_unique<StlExportController>(
      *m_state, *this, [this] { return GetSelectedShapes(*m_state->document.PathList, false, false); },
      [this](const QString& text) { m_prompts->showProblem(this, text); }));
  m_mandalaPart = &addPart(std::make_unique<MandalaController>(*m_state, *this, *m_canvasPart, *m_toolsPart));
  m_lintPart = &addPart(std::make_unique<LintController>(*m_state, *this, *m_canvasPart, *m_toolsPart));
  m_tangentPart = &addPart(std::make_unique<TangentController>(*m_state, *this, *m_canvasPart, *m_toolsPart));
  // The part reaches its dialogs and messages through these functions, which go to m_prompts. A
  // window constructed with other prompts therefore replaces them here too, without any change in
  // the part.
  ShapeCommandsController::Prompts shapePrompts;
  shapePrompts.askText = [this](const QString& caption, const QString& prompt, const QString& text) {
    return m_prompts->askText(this, caption, prompt, text);
  };
  shapePrompts.showDialog = [this](QDialog& dialog) { return m_prompts->showDialog(dialog); };
  shapePrompts.showInformation = [this](const QString& text) { m_prompts->showInformation(this, text); };
  shapePrompts.showProblem = [this](const QString& text) { m_prompts->showProblem(this, text); };
  m_shapeCommandsPart = &addPart(std::make_unique<ShapeCommandsController>(
      *m_state, *this, std::move(shapePrompts), *m_canvasPart, *m_toolsPart, m_globalEdit.get()));
  m_stitchSimulationPart =
      &addPart(std::make_unique<StitchSimulationController>(*m_state, *this, *m_prompts, *m_canvasPart, *m_toolsPart));
  // The length dialog is passed as a function because frmLengthAdjustDialog is still null at this
  // point; passing the pointer itself would fix that null for good.
  m_stitchCommandsPart = &addPart(std::make_unique<StitchCommandsController>(
      *m_state, *this, *m_prompts, *m_canvasPart, *m_toolsPart, *m_prickingIronPart, m_globalEdit.get(),
      [this] { return frmLengthAdjustDialog; }));
  // The hooks fetch the edit context, the palette and the canvas at the time of each call, so the
  // part needs no reference to the canvas or tools part itself.
  m_svgDxfPart = &addPart(std::make_unique<SvgDxfController>(
      *m_state, *this,
      SvgDxfController::Hooks{[this] { return m_toolsPart->editContext(); },
                              [this]() -> const LinePalette& { return m_canvasPart->FPalletList(); },
                              [this] { m_canvasPart->actResetViewExecute(); },
                              [this] { m_canvasPart->pbox->repaint(); }}));
  m_printPart = &addPart(std::make_unique<PrintController>(*m_state, *this, *m_prompts, *m_canvasPart, *m_toolsPart));
  m_repositoryPart = &addPart(std::make_unique<RepositoryController>(*this, *m_canvasPart, *m_toolsPart));
  // The print part is made before the repository part and so cannot take it in its constructor; it
  // gets it here instead.
  m_printPart->setToolWindows(m_repositoryPart);
  m_backdropPart = &addPart(std::make_unique<BackdropController>(*this, *m_canvasPart, *m_toolsPart));
  m_patternAidsPart = &addPart(std::make_unique<PatternAidsController>(*m_state, *this, *m_canvasPart, *m_toolsPart,
                                                                       *m_prickingPart, m_globalEdit.get()));
  m_markingPart =
      &addPart(std::make_unique<MarkingController>(*m_state, *this, *m_canvasPart, *m_toolsPart, *m_repositoryPart));
  m_textPart = &addPart(std::make_unique<TextToolController>(*m_state, *this, *m_canvasPart, *m_toolsPart));
  addPart(std::make_unique<CanvasOverlayController>(*m_state, *this, *m_canvasPart, *m_toolsPart));
  addPart(std::make_unique<PanelSwitchesController>(*this, *m_tangentPart));
  m_leatherPart = &addPart(std::make_unique<LeatherController>(*this, *m_canvasPart, *m_toolsPart));
  // The two parts need each other: BackdropController takes the tools part in its constructor, so
  // the way back can be set only once both exist.
  m_toolsPart->features().backdropUndo = m_backdropPart;
  m_toolsPart->buildHomeCommandButtons();
  // Whatever the signal carries is ignored; the pin state is simply applied again.
  connect(m_toolsPart, &ToolsController::pointerOverCanvas, this, [this] { applySideBarPin(); });
  addGeneratorsPart();
  buildSettingsCommands();
  buildUpdateCheck();
  // This has to follow the parts and the settings and update commands, which may add to the File
  // menu; otherwise Close would not stand last.
  miFile->addSeparator();
  miFile->addAction(actClose);
  // The hint panels float over the canvas.
  for (QWidget* hint : {pnlOpenDemoAtStartup, pnlTutorial}) hint->raise();
  // Placing comes late because placeOnScreen uses minimumSizeHint(), which counts the panels and
  // buttons the parts have added by now.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) placeOnScreen(screen->availableGeometry());
  if (ProgramApplication* app = ProgramApplication::instance())
    app->setEscapedHandler([this](const std::string& what) { tellFailedCommand(what); });
}

void TfrmSkiv::placeOnScreen(const QRect& available)
{
  // Room left for the title bar and the borders, which the window system adds once it is shown.
  const QSize frame(16, 40);
  // An available area of 1366 x 728 leaves 1350 x 688 after the frame, so the window gets 1280 x
  // 688. The least size is applied last and therefore wins: on a very small screen the window may
  // be larger than the area.
  const QSize size = QSize(1280, 800).boundedTo(available.size() - frame).expandedTo(minimumSizeHint());
  resize(size);
  move(available.center() - QPoint(size.width() / 2, size.height() / 2));
}

DocumentCommands& TfrmSkiv::documents()
{
  return m_documentPart->documents();
}

QMenu* TfrmSkiv::menu(MainMenu which)
{
  switch (which) {
  case MainMenu::File:
    return miFile;
  case MainMenu::Edit:
    return miEdit;
  case MainMenu::View:
    return miView;
  case MainMenu::Tools:
    return miTools;
  case MainMenu::Language:
    return miLanguage;
  case MainMenu::Help:
    return miHelp;
  case MainMenu::SelectionPopup:
  case MainMenu::BezierHandlePopup:
  case MainMenu::LinePalettePopup:
    // The popup is made at the first request, unless registerMenu has already supplied one. The
    // map holds a QPointer, which turns null when the menu is deleted, so a later request makes a
    // fresh menu and does not return a dangling pointer.
    if (QPointer<QMenu>& popup = m_sharedMenus[which]; !popup) {
      static const std::map<MainMenu, const char*> names{{MainMenu::SelectionPopup, "pmForSelectedItems"},
                                                         {MainMenu::BezierHandlePopup, "pmForBezierControlPoints"},
                                                         {MainMenu::LinePalettePopup, "pmLinePalette"}};
      popup = new QMenu(this);
      popup->setObjectName(names.at(which));
    }
    return m_sharedMenus[which];
  // This menu is not made here: it comes from registerMenu, and callers get null until that has
  // happened.
  case MainMenu::Order:
    break;
  }
  const auto registered = m_sharedMenus.find(which);
  return registered == m_sharedMenus.end() ? nullptr : registered->second.data();
}

void TfrmSkiv::registerMenu(MainMenu which, QMenu* menu)
{
  m_sharedMenus[which] = menu;
}

QAction* TfrmSkiv::action(const QString& id) const
{
  // Null means either that no action has this id or that the action has been deleted since;
  // callers have to check for it.
  const auto found = m_actions.find(id);
  return found == m_actions.end() ? nullptr : found->second.data();
}

void TfrmSkiv::setInsertionPoint(MenuPlace place, QAction* after)
{
  m_insertionPoints[place] = after;
}

QAction* TfrmSkiv::insertionPoint(MenuPlace place) const
{
  // The places are held weakly as well, so null covers both a place that was never set and one
  // whose action is gone.
  const auto found = m_insertionPoints.find(place);
  return found == m_insertionPoints.end() ? nullptr : found->second.data();
}

QWidget* TfrmSkiv::region(WindowRegion which)
{
  // at() throws std::out_of_range for a region not entered in the map, so this may be called only
  // after buildLayout has filled it.
  return m_regions.at(which);
}

QWidget* TfrmSkiv::addTopTab(const char* name, const QString& designText)
{
  QWidget* page = namedWidget(name, tabConTop);
  // The tab is added with an empty title because showText finds the tab by climbing from the page
  // to its tab control. Calling setDesignText before addTab would find no tab to write on.
  tabConTop->addTab(page, QString());
  setDesignText(page, designText);
  return page;
}

void TfrmSkiv::addHomeButton(QWidget* button)
{
  // Before the stretch that keeps the buttons to the left.
  m_homeLayout->insertWidget(m_homeLayout->count() - 1, button);
}

void TfrmSkiv::showTopTab(const QString& name)
{
  // findChild searches at any depth, so the name may belong to a control inside a page; the
  // indexOf test below lets only real pages through. An unknown name leaves the present tab in
  // place.
  if (QWidget* page = tabConTop->findChild<QWidget*>(name))
    if (tabConTop->indexOf(page) >= 0) tabConTop->setCurrentWidget(page);
}

QWidget* TfrmSkiv::addRightTab(const char* name, const QString& designText)
{
  QWidget* page = namedWidget(name, tabRight);
  tabRight->addTab(page, QString());
  setDesignText(page, designText);
  return page;
}

void TfrmSkiv::showRightTab(bool visible, const QString& page)
{
  // This must be read before the visibility changes. It is empty while the panel is hidden, so
  // hiding a page and showing the same one again also counts as a change and scrolls to the top,
  // while showing the page already in view keeps its scroll position.
  const QString before = visibleRightTab();
  m_rightTabScroll->setVisible(visible);
  tabRight->setVisible(visible);
  if (!page.isEmpty())
    if (QWidget* w = tabRight->findChild<QWidget*>(page))
      if (tabRight->indexOf(w) >= 0) tabRight->setCurrentWidget(w);
  // A panel opens at its top, where its first boxes are, whatever the panels shown before were
  // scrolled to.
  if (visible && visibleRightTab() != before) m_rightTabScroll->verticalScrollBar()->setValue(0);
}

QString TfrmSkiv::visibleRightTab() const
{
  // isVisible() is also false while a parent is hidden, so the answer is empty before the window
  // is shown, even if a page has been chosen.
  if (!tabRight->isVisible() || !tabRight->currentWidget()) return {};
  return tabRight->currentWidget()->objectName();
}

QString TfrmSkiv::windowText(const QString& key, const QString& designText) const
{
  // If the key "miFile" yields nothing or just "miFile", the menu shows its design text "File";
  // any other phrase is shown as it is.
  const QString phrase = QString::fromStdString(m_state->settings.translate(key.toStdString()));
  // A phrase that only repeats its key stands in for a translation not written yet.
  if (phrase.isEmpty() || phrase == key) return designText;
  return phrase;
}

void TfrmSkiv::setDesignText(QObject* object, const QString& designText)
{
  // The design text stays on the object so that PrepareDialog can fall back on it after a later
  // change of language.
  object->setProperty(kDesignTextProperty, designText);
  showText(object, windowText(phraseKey(object), designText));
}

QAction* TfrmSkiv::addAction(QMenu* menu, const QString& name, const QString& designText)
{
  // The window owns the action, not the menu, so a null menu is allowed: the action can still be
  // found by its name and placed in a menu later.
  auto* action = new QAction(this);
  action->setObjectName(name);
  setDesignText(action, designText);
  if (menu) menu->addAction(action);
  // The first action of a name keeps it, as long as it lives.
  if (QPointer<QAction>& registered = m_actions[name]; !registered) registered = action;
  return action;
}

void TfrmSkiv::setKeyText(QAction* action, const QString& key)
{
  action->setProperty(kKeyTextProperty, key);
  // The whole text is built again from the phrase and the stored design text. Call this after
  // addAction or setDesignText: without a design text, an action that has no phrase would end up
  // blank.
  showText(action, windowText(phraseKey(action), action->property(kDesignTextProperty).toString()));
}

void TfrmSkiv::PrepareDialog(QWidget* form)
{
  // With an empty design text, a form without a phrase yields an empty caption and keeps its
  // title. The main window may be passed too; it keeps both its title and its size.
  const QString caption = windowText(form->objectName(), QString());
  if (!caption.isEmpty() && form != this) form->setWindowTitle(caption);
  const bool inches = m_state->settings.FOptions.UnitMode == TUnitMode::umIN;
  // The unit counts only as a word between blanks or at an end: "Width mm" matches, "5mm" and
  // "(mm)" do not.
  static const QRegularExpression unitWord("(?<=\\s|^)mm(?=\\s|$)");
  const QList<QObject*> parts = form->findChildren<QObject*>();
  for (QObject* part : parts) {
    // A button bound to an action shows the action's text, which is translated by its own name.
    const auto* toolButton = qobject_cast<QToolButton*>(part);
    if (toolButton && toolButton->defaultAction()) continue;
    const bool textControl = isTextControl(part);
    const QVariant design = part->property(kDesignTextProperty);
    const QString key = phraseKey(part);
    // A key without any text (an imported table may lack it) leaves the control as it shows; the
    // design text stands in only for a phrase that repeats its key.
    QString translated;
    if (!m_state->settings.translate(key.toStdString()).empty()) {
      // An object with a design text is translated whatever its kind. One without is considered
      // only if it is a kind that shows text, and then a phrase that merely repeats its key gives
      // an empty result, which leaves the object alone.
      if (design.isValid()) {
        translated = windowText(key, design.toString());
      } else if (textControl || qobject_cast<QAction*>(part) || qobject_cast<QMenu*>(part)) {
        translated = windowText(key, QString());
      }
    }
    auto stored = FMmInchDict.find(QPointer<QObject>(part));
    // In inches a control shows "Width in" while its phrase is "Width mm", so the two differ and
    // the millimetre text is put back first; the unit step below then switches it again. Actions
    // and menus are compared with an empty text and so are set on every pass.
    if (!translated.isEmpty() && translated != (textControl ? controlText(part) : QString())) {
      showText(part, translated);
      if (auto* widget = qobject_cast<QWidget*>(part); widget && textControl) FitControlFontToText(widget);
    }
    // The text kept for millimetres follows each new translation.
    if (!translated.isEmpty() && stored != FMmInchDict.end()) stored->second = translated;
    if (!textControl) continue;

    // Text controls show "in" for a lone "mm" while the unit is inches.
    auto* widget = static_cast<QWidget*>(part);
    // Read again here, because the translation above may just have replaced the text.
    const QString text = controlText(part);
    if (inches) {
      QString switched = text;
      switched.replace(unitWord, "in");
      if (switched != text) {
        // "Width mm" is stored and "Width in" shown. try_emplace leaves an existing entry
        // untouched; an entry's text is renewed by the translation step above. A second pass over
        // "Width in" finds no "mm" and does nothing.
        FMmInchDict.try_emplace(QPointer<QObject>(part), text);
        setControlText(part, switched);
        FitControlFontToText(widget);
      }
    } else if (stored != FMmInchDict.end() && stored->second != text) {
      // Back in millimetres, the stored "Width mm" replaces "Width in". The original is restored
      // rather than "in" replaced, since "in" can also be an ordinary word in a caption.
      setControlText(part, stored->second);
      FitControlFontToText(widget);
    }
  }
  if (form != this) fitDialogToTexts(form);
}

void TfrmSkiv::buildMenus()
{
  QMenuBar* bar = menuBar();
  const auto makeMenu = [&](const char* name, const char* designText) {
    auto* menu = new QMenu(this);
    menu->setObjectName(name);
    setDesignText(menu, designText);
    bar->addMenu(menu);
    return menu;
  };
  miFile = makeMenu("miFile", "File");
  miEdit = makeMenu("miEdit", "Edit");
  miView = makeMenu("miView", "View");
  miTools = makeMenu("miTools", "Tools");
  miLanguage = makeMenu("miLanguage", "Language");
  miHelp = makeMenu("miHelp", "Help");

  actOpenNewWindow = addAction(miFile, "actOpenNewWindow", "Open New Window");
  // This is a real Qt shortcut, which triggers the action by itself. A key given through
  // setKeyText is merely shown in the menu and has to be handled elsewhere.
  actOpenNewWindow->setShortcut(QKeySequence("Ctrl+Shift+N"));
  connect(actOpenNewWindow, &QAction::triggered, this, [this] { actOpenNewWindowExecute(); });
  miFile->addSeparator();
  // Close is the File menu's last command; the parts' commands go before it.
  actClose = addAction(nullptr, "actClose", "Close");
  connect(actClose, &QAction::triggered, this, [this] { actCloseExecute(); });

  actShowLicenseAgreement = addAction(miHelp, "actShowLicenseAgreement", "Show License Agreement");
  connect(actShowLicenseAgreement, &QAction::triggered, this, [this] { actShowLicenseAgreementExecute(); });
  actShowReleaseNote = addAction(miHelp, "actShowReleaseNote", "Show Release Notes");
  connect(actShowReleaseNote, &QAction::triggered, this, [this] { actShowReleaseNoteExecute(); });

  actImportTranslationFile = addAction(nullptr, "actImportTranslationFile", "Import Translation TSV File...");
  connect(actImportTranslationFile, &QAction::triggered, this, [this] { actImportTranslationFileExecute(); });
}

void TfrmSkiv::buildLayout()
{
  auto* central = new QWidget(this);
  central->setObjectName("layoutMain");
  auto* column = new QVBoxLayout(central);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  tabConTop = new QTabWidget(central);
  tabConTop->setObjectName("tabConTop");
  tabConTop->setDocumentMode(true);
  tabTop_Home = namedWidget("tabTop_Home", tabConTop);
  m_homeLayout = new QHBoxLayout(tabTop_Home);
  m_homeLayout->setContentsMargins(6, 4, 6, 4);
  // addHomeButton counts on this stretch being the last item of the layout, so nothing may be
  // added behind it directly.
  m_homeLayout->addStretch(1);
  tabConTop->addTab(tabTop_Home, QString());
  setDesignText(tabTop_Home, "Home");
  // The fixed height keeps the canvas below from moving or changing size when another tab page is
  // shown.
  tabConTop->setFixedHeight(84);
  column->addWidget(tabConTop);

  auto* body = new QHBoxLayout;
  body->setContentsMargins(0, 0, 0, 0);
  body->setSpacing(0);
  QWidget* left = buildLeftToolBar();
  body->addWidget(left);
  body->addWidget(buildCanvasArea(), 1);
  QWidget* right = buildRightPanels();
  body->addWidget(right);
  column->addLayout(body, 1);
  // Turning the wheel over a side panel scrolls it, and changes no list or number on the way.
  auto* wheel = new SidePanelWheel(this);
  wheel->watch(left);
  wheel->watch(right);
  setCentralWidget(central);
}

QWidget* TfrmSkiv::buildLeftToolBar()
{
  vscrollLeft = new QScrollArea(this);
  vscrollLeft->setObjectName("vscrollLeft");
  vscrollLeft->setWidgetResizable(true);
  vscrollLeft->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  vscrollLeft->setFrameShape(QFrame::NoFrame);
  pnlLeft = namedWidget("layoutLeftToolBar", vscrollLeft);
  auto* column = new QVBoxLayout(pnlLeft);
  column->setContentsMargins(0, 0, 0, 0);
  // The region is the panel inside the scroll area, not the scroll area itself, so that what the
  // tools part adds scrolls with it.
  m_regions[WindowRegion::ToolBar] = pnlLeft;
  vscrollLeft->setWidget(pnlLeft);
  return vscrollLeft;
}

QWidget* TfrmSkiv::buildCanvasArea()
{
  auto* area = namedWidget("layoutCanvasArea", this);
  auto* column = new QVBoxLayout(area);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  canvasFrame = namedWidget("layoutCanvas", area);
  auto* grid = new QGridLayout(canvasFrame);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(0);
  m_regions[WindowRegion::Canvas] = canvasFrame;
  column->addWidget(canvasFrame, 1);

  // Hint panels float over the canvas's top right corner.
  pnlOpenDemoAtStartup = namedWidget("pnlOpenDemoAtStartup", canvasFrame);
  // The panel is a child of the canvas frame but is not put into its grid, so no layout places it.
  // It lies over the canvas and fills its own background, otherwise the drawing would show
  // through.
  pnlOpenDemoAtStartup->setAutoFillBackground(true);
  auto* demoRow = new QHBoxLayout(pnlOpenDemoAtStartup);
  demoRow->setContentsMargins(8, 4, 4, 4);
  chkOpenDemoAtStartup = new QCheckBox(pnlOpenDemoAtStartup);
  chkOpenDemoAtStartup->setObjectName("chkOpenDemoAtStartup");
  setDesignText(chkOpenDemoAtStartup, "Open demo project at startup");
  auto* closeDemo = new QToolButton(pnlOpenDemoAtStartup);
  closeDemo->setObjectName("sbCloseDemoPanel");
  closeDemo->setText("X");
  closeDemo->setAutoRaise(true);
  connect(closeDemo, &QToolButton::clicked, pnlOpenDemoAtStartup, &QWidget::hide);
  demoRow->addWidget(chkOpenDemoAtStartup);
  demoRow->addWidget(closeDemo);

  pnlTutorial = namedWidget("pnlTutorial", canvasFrame);
  pnlTutorial->hide();
  // The window watches the canvas frame and both hint panels through its eventFilter, since it has
  // to place the panels itself.
  canvasFrame->installEventFilter(this);
  pnlOpenDemoAtStartup->installEventFilter(this);
  pnlTutorial->installEventFilter(this);

  QWidget* below = namedWidget("layoutBelowCanvas", area);
  auto* belowColumn = new QVBoxLayout(below);
  belowColumn->setContentsMargins(0, 0, 0, 0);
  belowColumn->setSpacing(0);
  m_regions[WindowRegion::BelowCanvas] = below;
  column->addWidget(below);
  return area;
}

QWidget* TfrmSkiv::buildRightPanels()
{
  auto* holder = namedWidget("layoutRight", this);
  auto* row = new QHBoxLayout(holder);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);

  pnlRight2Column = namedWidget("layoutRight2Column", holder);
  pnlRight2Column->setFixedWidth(190);
  m_rightColumnLayout = new QVBoxLayout(pnlRight2Column);
  m_rightColumnLayout->setContentsMargins(2, 2, 2, 2);

  pnlRightBase = namedWidget("pnlRightBase", holder);
  pnlRightBase->setFixedWidth(kRightPanelWidth);
  // This layout and m_rightColumnLayout are kept as members because the right-hand arrangement
  // depends on the window's height and can change after the build.
  m_rightBaseLayout = new QVBoxLayout(pnlRightBase);
  m_rightBaseLayout->setContentsMargins(2, 2, 2, 2);
  m_rightBaseLayout->setSpacing(4);

  pnlRightButtons = namedWidget("pnlRightButtons", pnlRightBase);
  auto* buttons = new QVBoxLayout(pnlRightButtons);
  buttons->setContentsMargins(0, 0, 0, 0);
  m_regions[WindowRegion::RightButtons] = pnlRightButtons;

  pnlRight = namedWidget("pnlRight", pnlRightBase);
  auto* right = new QVBoxLayout(pnlRight);
  right->setContentsMargins(0, 0, 0, 0);
  chkPinSideBar = new QCheckBox(pnlRight);
  chkPinSideBar->setObjectName("chkPinSideBar");
  // Checked before the signal is connected: otherwise applySideBarPin would run here, while the
  // tabs, the palette and the callout strip are still null.
  chkPinSideBar->setChecked(true);
  setDesignText(chkPinSideBar, "Pin Sidebar");
  connect(chkPinSideBar, &QCheckBox::toggled, this, [this] { applySideBarPin(); });
  chkPinSideBar->installEventFilter(this);
  right->addWidget(chkPinSideBar);
  // The tools' panels scroll where the window is too low for them, so that showing one never
  // makes the window taller than the screen.
  m_rightTabScroll = new QScrollArea(pnlRight);
  m_rightTabScroll->setObjectName("sbRightTabs");
  m_rightTabScroll->setWidgetResizable(true);
  m_rightTabScroll->setFrameShape(QFrame::NoFrame);
  m_rightTabScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  tabRight = new QTabWidget(m_rightTabScroll);
  tabRight->setObjectName("tabRight");
  tabRight->hide();
  m_rightTabScroll->setWidget(tabRight);
  m_rightTabScroll->hide();
  // Spare height is shared 2 to 1 between the tool panels and the layer list. While the panels are
  // hidden they take no room, and the list gets all of it.
  right->addWidget(m_rightTabScroll, 2);
  auto* layerCaption = new QLabel(pnlRight);
  layerCaption->setObjectName("lblLayerListCaption");
  setDesignText(layerCaption, "Layers");
  right->addWidget(layerCaption);
  lbLayers = new QListWidget(pnlRight);
  lbLayers->setObjectName("lbLayers");
  right->addWidget(lbLayers, 1);
  m_regions[WindowRegion::LayerList] = lbLayers;

  pnlRight2 = namedWidget("pnlRight2", pnlRightBase);
  auto* right2 = new QVBoxLayout(pnlRight2);
  right2->setContentsMargins(0, 0, 0, 0);
  auto* paletteCaption = new QLabel(pnlRight2);
  paletteCaption->setObjectName("lblPaletteCaption");
  setDesignText(paletteCaption, "Line types");
  right2->addWidget(paletteCaption);
  auto* paletteFrame = new QFrame(pnlRight2);
  paletteFrame->setObjectName("pnlPallet");
  paletteFrame->setFrameShape(QFrame::StyledPanel);
  paletteFrame->setFrameShadow(QFrame::Sunken);
  // The member is a plain QWidget pointer, so the frame's shape and shadow are set through the
  // local QFrame pointer before it.
  pnlPallet = paletteFrame;
  pnlPallet->setMinimumHeight(330);
  auto* paletteColumn = new QVBoxLayout(pnlPallet);
  paletteColumn->setContentsMargins(4, 4, 4, 4);
  m_regions[WindowRegion::Palette] = pnlPallet;
  right2->addWidget(pnlPallet, 1);

  m_rightBaseLayout->addWidget(pnlRightButtons);
  m_rightBaseLayout->addWidget(pnlRight, 1);
  // Adding the palette here moves it from pnlRightBase, its parent at creation, into the second
  // column. This matches the starting value TwoColumns of m_rightLayout; the two have to be
  // changed together.
  m_rightColumnLayout->addWidget(pnlRight2);

  CalloutPanel1 = namedWidget("CalloutPanel1", holder);
  CalloutPanel1->setFixedWidth(18);
  CalloutPanel1->setAutoFillBackground(true);
  CalloutPanel1->setToolTip("Pin Sidebar");
  auto* calloutColumn = new QVBoxLayout(CalloutPanel1);
  calloutColumn->setContentsMargins(0, 0, 0, 0);
  auto* arrow = new QLabel(QString::fromUtf8("\u25C0"), CalloutPanel1);
  arrow->setAlignment(Qt::AlignCenter);
  calloutColumn->addWidget(arrow);
  // The strip starts hidden because the side bar starts pinned, with its check box ticked above.
  CalloutPanel1->hide();
  CalloutPanel1->installEventFilter(this);

  row->addWidget(pnlRight2Column);
  row->addWidget(pnlRightBase);
  row->addWidget(CalloutPanel1);
  return holder;
}

} // namespace skivora::ui

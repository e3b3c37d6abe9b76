// The main window's layout and its texts.
#include "shell/ui/TfrmSkiv.h"

#include "document/SettingsState.h"
#include "document/ui/GlobalEdit.h"
#include "document/ui/NumberBox.h"
#include "shell/ui/ToolIcons.h"
#include "translations/TMultiLang.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace skivora::ui {
namespace {

constexpr const char* kDesignTextProperty = "skivoraDesignText";

struct ToolButtonSpec {
  const char* name;
  const char* designText;
  const char* hint;
};

// The tools of the left tool bar, in their order on the bar.
const ToolButtonSpec kToolButtons[] = {
    {"sbSelect", "Select", "Hotkey: A"},
    {"sbDot", "Dot", "Hotkey: D"},
    {"sbLine", "Line", "Hotkey: L"},
    {"sbBezier", "Bezier", "Hotkey: B"},
    {"sbCircle", "Ellipse", "Hotkey: E"},
    {"sbArc", "Arc", "Hotkey: V"},
    {"sbRect", "Rectangle", "Hotkey: R"},
    {"sbText", "Text", "Hotkey: T"},
    {"sbStitch", "Pricking", "Hotkey: P"},
    {"sbMentori", "Fillet", "Hotkey: X"},
    {"sbOffset", "Offset", "Hotkey: O"},
    {"sbCenterLine", "Center Line", "Hotkey: C"},
    {"sbDistMarkLine", "Marking", "Hotkey: M"},
    {"sbTrimming", "Trim", "Hotkey: !"},
    {"sbDimensionLine", "Dimension", "Hotkey: #"},
    {"sbMandala", "Mandala", "Hotkey: Q"},
    {"sbBackdrop", "Backdrop", "Hotkey: W"},
    {"sbLeatherSimulator", "Leather", "Hotkey: U"},
};

QWidget* namedWidget(const char* name, QWidget* parent)
{
  auto* w = new QWidget(parent);
  w->setObjectName(name);
  return w;
}

// Applies a text to the kinds of objects that show one.
void showText(QObject* object, const QString& text)
{
  if (auto* action = qobject_cast<QAction*>(object)) {
    action->setText(text);
  } else if (auto* menu = qobject_cast<QMenu*>(object)) {
    menu->setTitle(text);
  } else if (auto* button = qobject_cast<QAbstractButton*>(object)) {
    button->setText(text);
  } else if (auto* label = qobject_cast<QLabel*>(object)) {
    label->setText(text);
  } else if (auto* page = qobject_cast<QWidget*>(object)) {
    // A page of a tab control shows its text on the tab.
    for (QWidget* p = page->parentWidget(); p; p = p->parentWidget()) {
      if (auto* tabs = qobject_cast<QTabWidget*>(p)) {
        const int index = tabs->indexOf(page);
        if (index >= 0) tabs->setTabText(index, text);
        break;
      }
    }
  }
}

} // namespace

TfrmSkiv::TfrmSkiv(StartupEnvironment environment, std::unique_ptr<WindowPrompts> prompts, QWidget* parent)
    : QMainWindow(parent), m_state(std::make_unique<EditorState>()), m_environment(std::move(environment)),
      m_prompts(prompts ? std::move(prompts) : makeModalPrompts()), m_launchInstance(&LaunchAnotherInstance),
      m_globalEdit(std::make_unique<TGlobalEdit>())
{
  setObjectName("frmSkiv");
  resize(1280, 800);
  buildMenus();
  buildLayout();
  createCanvas();
  buildDocumentCommands();
}

QString TfrmSkiv::windowText(const QString& key, const QString& designText) const
{
  const QString phrase = QString::fromStdString(m_state->settings.translate(key.toStdString()));
  // A phrase that only repeats its key stands in for a translation not written yet.
  if (phrase.isEmpty() || phrase == key) return designText;
  return phrase;
}

void TfrmSkiv::setDesignText(QObject* object, const QString& designText)
{
  object->setProperty(kDesignTextProperty, designText);
  showText(object, windowText(object->objectName(), designText));
}

QAction* TfrmSkiv::addAction(QMenu* menu, const QString& name, const QString& designText)
{
  auto* action = new QAction(this);
  action->setObjectName(name);
  setDesignText(action, designText);
  if (menu) menu->addAction(action);
  return action;
}

void TfrmSkiv::PrepareDialog(QWidget* form)
{
  const QString caption = windowText(form->objectName(), QString());
  if (!caption.isEmpty() && form != this) form->setWindowTitle(caption);
  const bool inches = m_state->settings.FOptions.UnitMode == TUnitMode::umIN;
  static const QRegularExpression unitWord("(?<=\\s|^)mm(?=\\s|$)");
  QList<QObject*> parts = form->findChildren<QObject*>();
  for (QObject* part : parts) {
    const QVariant design = part->property(kDesignTextProperty);
    // A button bound to an action shows the action's text.
    const auto* toolButton = qobject_cast<QToolButton*>(part);
    if (design.isValid() && !(toolButton && toolButton->defaultAction()))
      showText(part, windowText(part->objectName(), design.toString()));

    // Text controls show "in" for a lone "mm" while the unit is inches.
    auto* label = qobject_cast<QLabel*>(part);
    auto* button = qobject_cast<QAbstractButton*>(part);
    if (!label && !button) continue;
    const QString text = label ? label->text() : button->text();
    const auto setText = [&](const QString& t) { label ? label->setText(t) : button->setText(t); };
    if (inches) {
      QString switched = text;
      switched.replace(unitWord, "in");
      if (switched != text) {
        FMmInchDict.try_emplace(QPointer<QObject>(part), text);
        setText(switched);
      }
    } else if (auto it = FMmInchDict.find(QPointer<QObject>(part)); it != FMmInchDict.end()) {
      setText(it->second);
    }
  }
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
  actOpenNewWindow->setShortcut(QKeySequence("Ctrl+Shift+N"));
  connect(actOpenNewWindow, &QAction::triggered, this, [this] { actOpenNewWindowExecute(); });
  miFile->addSeparator();
  actClose = addAction(miFile, "actClose", "Close");
  connect(actClose, &QAction::triggered, this, [this] { actCloseExecute(); });

  actShowLicenseAgreement = addAction(miHelp, "actShowLicenseAgreement", "Show License Agreement");
  connect(actShowLicenseAgreement, &QAction::triggered, this, [this] { actShowLicenseAgreementExecute(); });
  actShowReleaseNote = addAction(miHelp, "actShowReleaseNote", "Show Release Notes");
  connect(actShowReleaseNote, &QAction::triggered, this, [this] { actShowReleaseNoteExecute(); });

  actImportTranslationFile = addAction(nullptr, "actImportTranslationFile", "Import Translation File...");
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
  homeLayout = new QHBoxLayout(tabTop_Home);
  homeLayout->setContentsMargins(6, 4, 6, 4);
  homeLayout->addStretch(1);
  tabConTop->addTab(tabTop_Home, QString());
  setDesignText(tabTop_Home, "Home");
  tabConTop->setFixedHeight(84);
  column->addWidget(tabConTop);

  auto* body = new QHBoxLayout;
  body->setContentsMargins(0, 0, 0, 0);
  body->setSpacing(0);
  body->addWidget(buildLeftToolBar());
  body->addWidget(buildCanvasArea(), 1);
  body->addWidget(buildRightPanels());
  column->addLayout(body, 1);
  setCentralWidget(central);

  lblStatus = new QLabel(this);
  lblStatus->setObjectName("lblStatus");
  statusBar()->addWidget(lblStatus, 1);
}

QWidget* TfrmSkiv::buildLeftToolBar()
{
  vscrollLeft = new QScrollArea(this);
  vscrollLeft->setObjectName("vscrollLeft");
  vscrollLeft->setWidgetResizable(true);
  vscrollLeft->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  vscrollLeft->setFrameShape(QFrame::NoFrame);

  pnlLeft = namedWidget("pnlLeft", vscrollLeft);
  auto* grid = new QGridLayout(pnlLeft);
  grid->setContentsMargins(4, 4, 4, 4);
  grid->setSpacing(2);
  toolGroup = new QButtonGroup(this);
  toolGroup->setObjectName("Shapes");
  toolGroup->setExclusive(true);
  const QColor ink = palette().color(QPalette::WindowText);
  int index = 0;
  for (const auto& spec : kToolButtons) {
    auto* button = new QToolButton(pnlLeft);
    button->setObjectName(spec.name);
    button->setCheckable(true);
    button->setAutoRaise(true);
    button->setToolTip(spec.hint);
    button->setIcon(toolIcon(spec.name, ink));
    button->setIconSize(QSize(28, 28));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setFixedSize(80, 58);
    QFont small = button->font();
    small.setPointSizeF(std::max(6.5, small.pointSizeF() - 1.5));
    button->setFont(small);
    setDesignText(button, spec.designText);
    toolGroup->addButton(button);
    grid->addWidget(button, index / 2, index % 2);
    m_toolButtons[spec.name] = button;
    ++index;
  }
  grid->setRowStretch(index / 2 + 1, 1);
  sbSelect = m_toolButtons["sbSelect"];
  vscrollLeft->setWidget(pnlLeft);
  vscrollLeft->setFixedWidth(pnlLeft->sizeHint().width());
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
  const auto makeStrip = [&](const char* name, QColor colour) {
    QWidget* w = namedWidget(name, canvasFrame);
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, colour);
    w->setPalette(p);
    return w;
  };
  const QColor rulerColour(0xE8, 0xE8, 0xE8);
  QWidget* corner = makeStrip("rectRulerCorner", rulerColour);
  corner->setFixedSize(22, 22);
  pbRulerX = makeStrip("pbRulerX", rulerColour);
  pbRulerX->setFixedHeight(22);
  pbRulerY = makeStrip("pbRulerY", rulerColour);
  pbRulerY->setFixedWidth(22);
  pbox = makeStrip("pbox", QColor::fromRgba(0xFF000000));
  pbox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  pbox->setMinimumSize(200, 150);
  grid->addWidget(corner, 0, 0);
  grid->addWidget(pbRulerX, 0, 1);
  grid->addWidget(pbRulerY, 1, 0);
  grid->addWidget(pbox, 1, 1);
  column->addWidget(canvasFrame, 1);

  // Hint panels float over the canvas's top right corner.
  pnlOpenDemoAtStartup = namedWidget("pnlOpenDemoAtStartup", canvasFrame);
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
  canvasFrame->installEventFilter(this);

  Expander1 = new QToolButton(area);
  Expander1->setObjectName("Expander1");
  Expander1->setCheckable(true);
  Expander1->setArrowType(Qt::RightArrow);
  Expander1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  Expander1->setAutoRaise(true);
  Expander1->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setDesignText(Expander1, "Project memo");
  memoProject = new QPlainTextEdit(area);
  memoProject->setObjectName("memoProject");
  memoProject->setFixedHeight(90);
  memoProject->hide();
  connect(Expander1, &QToolButton::clicked, this, [this] { Expander1Click(); });
  column->addWidget(Expander1);
  column->addWidget(memoProject);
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
  pnlRightBase->setFixedWidth(230);
  m_rightBaseLayout = new QVBoxLayout(pnlRightBase);
  m_rightBaseLayout->setContentsMargins(2, 2, 2, 2);
  m_rightBaseLayout->setSpacing(4);

  pnlRightButtons = namedWidget("pnlRightButtons", pnlRightBase);
  auto* buttons = new QVBoxLayout(pnlRightButtons);
  buttons->setContentsMargins(0, 0, 0, 0);

  pnlRight = namedWidget("pnlRight", pnlRightBase);
  auto* right = new QVBoxLayout(pnlRight);
  right->setContentsMargins(0, 0, 0, 0);
  chkPinSideBar = new QCheckBox(pnlRight);
  chkPinSideBar->setObjectName("chkPinSideBar");
  chkPinSideBar->setChecked(true);
  setDesignText(chkPinSideBar, "Pin Sidebar");
  connect(chkPinSideBar, &QCheckBox::toggled, this, [this] { applySideBarPin(); });
  right->addWidget(chkPinSideBar);
  tabRight = new QTabWidget(pnlRight);
  tabRight->setObjectName("tabRight");
  tabRight->hide();
  right->addWidget(tabRight);
  auto* layerCaption = new QLabel(pnlRight);
  layerCaption->setObjectName("lblLayerListCaption");
  setDesignText(layerCaption, "Layers");
  right->addWidget(layerCaption);
  lbLayers = new QListWidget(pnlRight);
  lbLayers->setObjectName("lbLayers");
  right->addWidget(lbLayers, 1);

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
  pnlPallet = paletteFrame;
  pnlPallet->setMinimumHeight(330);
  right2->addWidget(pnlPallet, 1);

  m_rightBaseLayout->addWidget(pnlRightButtons);
  m_rightBaseLayout->addWidget(pnlRight, 1);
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
  CalloutPanel1->hide();
  CalloutPanel1->installEventFilter(this);

  row->addWidget(pnlRight2Column);
  row->addWidget(pnlRightBase);
  row->addWidget(CalloutPanel1);
  return holder;
}

QToolButton* TfrmSkiv::toolButton(const QString& name) const
{
  const auto it = m_toolButtons.find(name);
  return it == m_toolButtons.end() ? nullptr : it->second;
}

} // namespace skivora::ui

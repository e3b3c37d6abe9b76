/*
 * Draws the stitching simulation and the thread list over the canvas, and keeps the switches, menu
 * commands and Change Thread button in step with the editor state. The object hooks into the
 * canvas scene, the tools' features and the canvas widget's events, and its destructor undoes all
 * three. Painting comes in through paintOverlay, and the mouse through eventFilter, which asks the
 * thread list whether a link lies under the pointer. A switch writes its value to the state before
 * the canvas is refreshed; where a command changes the state first, the box follows with its
 * signals blocked.
 */
#include "shell/ui/StitchSimulationController.h"

#include "canvas/CanvasInput.h"
#include "canvas/StatusTexts.h"
#include "canvas/ui/CanvasController.h"
#include "canvas/ui/CanvasWidget.h"
#include "canvas/ui/RulerWidget.h"
#include "document/DocumentState.h"
#include "document/EditorState.h"
#include "document/PaintState.h"
#include "document/SettingsState.h"
#include "document/StitchState.h"
#include "shell/ui/OpenURL.h"
#include "shell/ui/TextControls.h"
#include "shell/ui/WindowPrompts.h"
#include "stitching/ThreadCatalog.h"
#include "tools/StitchSimulationCommands.h"
#include "tools/ThreadAssignment.h"
#include "tools/ui/TThreadPickerForm.h"
#include "tools/ui/ToolsController.h"

#include <QAbstractButton>
#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QEvent>
#include <QFontMetricsF>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

namespace skivora::ui {
namespace {

// The thread-change button over the canvas: a teal rounded rectangle; its caption is a label
// inside it.
class ThreadChangeButton final : public QAbstractButton {
public:
  explicit ThreadChangeButton(QWidget* parent) : QAbstractButton(parent)
  {
    setFixedSize(168, 30);
    setCursor(Qt::PointingHandCursor);
    // A click leaves the keyboard focus with the widget that had it.
    setFocusPolicy(Qt::NoFocus);
  }

protected:
  // QAbstractButton leaves painting to its subclasses. The outline is one pixel wide and centred
  // on the rectangle's edge, so the rectangle is drawn half a pixel inside: for 168 by 30 it runs
  // from 0.5 to 167.5 across and from 0.5 to 29.5 down, and no side is cut off.
  void paintEvent(QPaintEvent*) override
  {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x0E, 0x8C, 0x7E), 1.0));
    painter.setBrush(QColor(0x14, 0xB8, 0xA6));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6.0, 6.0);
  }
};

} // namespace

StitchSimulationController::StitchSimulationController(EditorState& state, MainWindowFrame& frame,
                                                       WindowPrompts& prompts, CanvasController& canvas,
                                                       ToolsController& tools)
    : m_state(state), m_frame(frame), m_prompts(prompts), m_canvas(canvas), m_tools(tools),
      m_simulation(state, canvas.canvasScene())
{
  setObjectName("StitchSimulationController");
  m_canvas.canvasScene().addOverlays(this);
  buildActions();
  buildSwitches();
  buildThreadButton();
  // UpdateStitchPatternOverlay runs on the canvas's refreshed signal, so it must not ask for a
  // refresh itself, or the two could call each other without end.
  connect(&canvas, &CanvasController::canvasRefreshed, this, [this] { UpdateStitchPatternOverlay(); });
  // From here on the tools part can call back into this object, so it is set once the switches and
  // the button have been built.
  tools.features().stitchPattern = this;
  if (m_canvas.pbox) {
    // Without tracking, Qt sends mouse moves only while a button is held, and the hand cursor over
    // thread links would not follow the pointer.
    m_canvas.pbox->setMouseTracking(true);
    m_canvas.pbox->installEventFilter(this);
  }
}

// Undoes the constructor's registrations while the members still exist. The feature pointer is
// cleared only if it still names this object, so another one put there since is kept.
StitchSimulationController::~StitchSimulationController()
{
  if (m_tools.features().stitchPattern == this) m_tools.features().stitchPattern = nullptr;
  m_canvas.canvasScene().removeOverlays(this);
  if (m_canvas.pbox) m_canvas.pbox->removeEventFilter(this);
}

bool StitchSimulationController::leatherSimulatorPressed() const
{
  return m_tools.canvasInput().isPressed(ToolButton::sbLeatherSimulator);
}

void StitchSimulationController::refresh()
{
  m_canvas.RefreshCanvas();
}

void StitchSimulationController::buildActions()
{
  QMenu* stitches = m_frame.menu(MainMenu::View)->addMenu(QString());
  stitches->setObjectName("miStitchPattern");
  m_frame.setDesignText(stitches, "Stitching Simulator");
  actShowHideStitchingSimulator =
      m_frame.addAction(stitches, "actShowHideStitchingSimulator", "Turn On/Off Stitching Simulator");
  connect(actShowHideStitchingSimulator, &QAction::triggered, this, [this] { actShowHideStitchingSimulatorExecute(); });
  actToggleAlwaysShowStitchSimulator =
      m_frame.addAction(stitches, "actToggleAlwaysShowStitchSimulator", "Turn on/off always show stitch simulator");
  connect(actToggleAlwaysShowStitchSimulator, &QAction::triggered, this,
          [this] { actToggleAlwaysShowStitchSimulatorExecute(); });
  actChangeThreadColor =
      m_frame.addAction(stitches, "actChangeThreadColor", "Change thread color for stitching simulator");
  connect(actChangeThreadColor, &QAction::triggered, this, [this] { actChangeThreadColorExecute(); });
  // The Tools menu has the command too: that is where the other commands on shapes are.
  m_frame.menu(MainMenu::Tools)->addAction(actChangeThreadColor);
  // Runs after the three actions are made, so that they are there to receive their shortcuts.
  m_tools.applyActionShortcuts();
}

void StitchSimulationController::buildSwitches()
{
  QWidget* region = m_frame.region(WindowRegion::BelowCanvas);
  auto* bar = new QWidget(region);
  bar->setObjectName("pnlStitchSimulation");
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(6, 2, 6, 2);
  const auto check = [&](const char* name, const char* caption, bool checked) {
    auto* box = new QCheckBox(bar);
    box->setObjectName(name);
    m_frame.setDesignText(box, caption);
    box->setChecked(checked);
    row->addWidget(box);
    return box;
  };
  chkShowStitchPattern = check("chkShowStitchPattern", "Show Stitches", m_state.settings.FOptions.ShowStitchPattern);
  chkShowEvenStitches = check("chkShowEvenStitches", "Even", m_state.stitch.FShowEvenStitches);
  chkShowOddStitches = check("chkShowOddStitches", "Odd", m_state.stitch.FShowOddStitches);
  FChkHideStrokes = check("chkHideStrokeLines", "Hide drawing lines", false);
  // Starts unticked and disabled; SetStitchPatternShown enables it together with the pattern.
  FChkHideStrokes->setEnabled(false);
  row->addStretch(1);
  if (region->layout()) region->layout()->addWidget(bar);

  // Connected only after the boxes have their starting values, so building the bar runs none of
  // the handlers: nothing is stored, repaired or repainted.
  connect(chkShowStitchPattern, &QCheckBox::toggled, this, [this] { chkShowStitchPatternChange(); });
  // The flag is stored before the shared step, because that step ends in a repaint that should
  // already see it. The odd box works the same way.
  connect(chkShowEvenStitches, &QCheckBox::toggled, this, [this](bool on) {
    m_state.stitch.FShowEvenStitches = on;
    chkShowStitchPatternChange();
  });
  connect(chkShowOddStitches, &QCheckBox::toggled, this, [this](bool on) {
    m_state.stitch.FShowOddStitches = on;
    chkShowStitchPatternChange();
  });
  connect(FChkHideStrokes, &QCheckBox::toggled, this, [this] { UpdateHideStrokes(); });
}

// The three boxes share this step: whichever changed, the show-stitches setting takes that box's
// state again and, shown, the holes' order is repaired.
void StitchSimulationController::chkShowStitchPatternChange()
{
  // Stored first: the overlay update reads the show-stitches setting to decide whether the button
  // is visible.
  StoreShowStitchesBox(m_state, chkShowStitchPattern->isChecked());
  UpdateStitchPatternOverlay();
  refresh();
}

void StitchSimulationController::buildThreadButton()
{
  if (!m_canvas.pbRulerX) return;
  // The button is a child of the ruler's parent, not of the canvas. UpdateStitchPatternOverlay
  // moves it by the canvas's geometry, so the canvas must sit in that same parent. Without a ruler
  // there is no button and no label, and the methods that use them test for null.
  auto* button = new ThreadChangeButton(m_canvas.pbRulerX->parentWidget());
  button->setObjectName("FBtnChangeThread");
  button->hide();
  FBtnChangeThread = button;
  FBtnChangeThreadLbl = new QLabel(button);
  FBtnChangeThreadLbl->setObjectName("btnChangeThreadColor");
  FBtnChangeThreadLbl->setGeometry(button->rect());
  FBtnChangeThreadLbl->setAlignment(Qt::AlignCenter);
  // The label covers the whole button, so mouse events have to pass through it to reach the
  // button.
  FBtnChangeThreadLbl->setAttribute(Qt::WA_TransparentForMouseEvents);
  // White on teal whatever the window's style sheet says of labels; the size is fitted here, not
  // by the window's text fitting.
  FBtnChangeThreadLbl->setStyleSheet("QLabel { color: #FFFFFF; background: transparent; }");
  FBtnChangeThreadLbl->setProperty(kAutoSizeProperty, true);
  m_frame.setDesignText(FBtnChangeThreadLbl, "Change Thread");
  // Follows the text, because the fit measures what the label holds at that moment.
  FitLabelFont();
  connect(button, &QAbstractButton::clicked, this, [this] { actChangeThreadColorExecute(); });
}

// Shows the button while the stitches or the leather simulator are on, and then puts it at the
// place StitchOverlayPosition gives for the canvas and button sizes. It runs often, after canvas
// refreshes and canvas events, so it does little when nothing has moved.
void StitchSimulationController::UpdateStitchPatternOverlay()
{
  if (!FBtnChangeThread || !m_canvas.pbox) return;
  const bool shown = m_state.settings.FOptions.ShowStitchPattern || leatherSimulatorPressed();
  FBtnChangeThread->setVisible(shown);
  if (!shown) return;
  // The far edges passed below are left plus width and top plus height, because QRect's right()
  // and bottom() fall one pixel short: a canvas at 20 that is 800 wide ends at 820, where right()
  // says 819.
  const QRect canvas = m_canvas.pbox->geometry();
  const TPointF at =
      StitchOverlayPosition(TRectF(float(canvas.left()), float(canvas.top()), float(canvas.left() + canvas.width()),
                                   float(canvas.top() + canvas.height())),
                            float(FBtnChangeThread->width()), float(FBtnChangeThread->height()));
  // The fraction is cut off, so 412.7 becomes 412. The current position is compared with this
  // whole-pixel value, and a fraction alone never causes a move.
  const QPoint place(int(at.x), int(at.y));
  if (FBtnChangeThread->pos() == place) return;
  FBtnChangeThread->move(place);
  FBtnChangeThread->raise();
}

// Lets FitLabelFontSize try point sizes, answering each with the width of the caption at that
// size, and applies the size it settles on for the button's width.
void StitchSimulationController::FitLabelFont()
{
  if (!FBtnChangeThreadLbl || !FBtnChangeThread) return;
  QFont font = FBtnChangeThreadLbl->font();
  const QString text = FBtnChangeThreadLbl->text();
  const float size = FitLabelFontSize(
      [&](float tried) -> std::optional<float> {
        font.setPointSizeF(tried);
        return float(QFontMetricsF(font).horizontalAdvance(text));
      },
      float(FBtnChangeThread->width()));
  // Set again after the search: the lambda changes this same font, which still has the last size
  // tried, not necessarily the one chosen.
  font.setPointSizeF(size);
  FBtnChangeThreadLbl->setFont(font);
}

void StitchSimulationController::paintOverlay(CanvasOverlayStep step, CanvasPainter& canvas, const PaintTarget& target)
{
  switch (step) {
  case CanvasOverlayStep::StitchSimulation:
    if (m_simulation.isShown()) {
      m_simulation.PaintStitchSimulation(canvas, target);
      m_simulation.MarkLooseSelectedHoles(canvas, target);
    }
    break;
  case CanvasOverlayStep::ThreadList:
    // The list appears on screen only, while the leather simulator is pressed. In other cases it
    // is cleared, so that no links remain to be hit where no names are drawn.
    if (!target.printing && leatherSimulatorPressed()) {
      std::vector<TRectF> keepClear;
      if (m_state.document.PathList) keepClear = TextBoxesOnCanvas(*m_state.document.PathList, target.view);
      // The Change Thread button floats over the canvas: no thread's name goes under it.
      if (FBtnChangeThread && FBtnChangeThread->isVisible() && m_canvas.pbox) {
        // The button's geometry is in its parent's coordinates; taking off the canvas's position
        // gives canvas coordinates. With the button at (500, 60) and the canvas at (20, 20), the
        // area to keep clear starts at (480, 40).
        const QRect button = FBtnChangeThread->geometry().translated(-m_canvas.pbox->pos());
        keepClear.push_back({float(button.left()), float(button.top()), float(button.left() + button.width()),
                             float(button.top() + button.height())});
      }
      m_threadList.PaintThreadLabels(canvas, m_state.document.PathList.get(), m_state.settings.FOptions,
                                     m_state.settings.FLangID, m_state.paint.FIsBlackBackgroundMode,
                                     m_state.stitch.FThreadListHover, keepClear);
    } else
      m_threadList.clear();
    break;
  default:
    break;
  }
}

void StitchSimulationController::actShowHideStitchingSimulatorExecute()
{
  ShowHideStitchingSimulator(m_tools.editContext());
  if (chkShowStitchPattern) {
    // The command has already dealt with the setting. Unblocked, the box's toggled handler would
    // store it and refresh once more.
    const QSignalBlocker quiet(chkShowStitchPattern);
    chkShowStitchPattern->setChecked(m_state.settings.FOptions.ShowStitchPattern);
  }
}

void StitchSimulationController::actToggleAlwaysShowStitchSimulatorExecute()
{
  ToggleAlwaysShowStitchSimulator(m_tools.editContext());
}

void StitchSimulationController::SetStitchPatternShown(bool show)
{
  // Done before the early return below, so the hide-lines box and its effect are brought up to
  // date even when the call there reports false.
  if (FChkHideStrokes) {
    FChkHideStrokes->setEnabled(show);
    UpdateHideStrokes();
  }
  // The namespace is spelled out because the member of the same name hides the free function. On
  // false, neither the show-stitches box nor the canvas is touched.
  if (!skivora::SetStitchPatternShown(m_state, show)) return;
  if (chkShowStitchPattern) {
    const QSignalBlocker quiet(chkShowStitchPattern);
    chkShowStitchPattern->setChecked(show);
  }
  refresh();
}

void StitchSimulationController::TickShowStitches()
{
  // The box's change handler does the rest; a box ticked already brought all of it then.
  if (chkShowStitchPattern) chkShowStitchPattern->setChecked(true);
}

void StitchSimulationController::showSettings()
{
  const QSignalBlocker quiet(chkShowStitchPattern); // no document to repair yet
  chkShowStitchPattern->setChecked(m_state.settings.FOptions.ShowStitchPattern);
}

void StitchSimulationController::UpdateHideStrokes()
{
  if (!FChkHideStrokes) return;
  // The free function gets both the tick and the leather simulator's state, and the canvas is
  // repainted only when it returns true.
  if (skivora::UpdateHideStrokes(m_state, FChkHideStrokes->isChecked(), leatherSimulatorPressed())) refresh();
}

// Both branches reach UpdateHideStrokes. A box that already has the value would send no toggled
// signal, so the update is called directly; otherwise setChecked sends the signal and the
// connected handler does it.
void StitchSimulationController::SetHideStrokes(bool value)
{
  if (!FChkHideStrokes) return;
  if (FChkHideStrokes->isChecked() == value)
    UpdateHideStrokes();
  else
    FChkHideStrokes->setChecked(value);
}

// Lets the user pick a thread with a live preview on the canvas, then keeps or cancels it. It
// needs a document and at least one hole to work on, and presses the leather simulator button
// first if it is not yet on.
void StitchSimulationController::actChangeThreadColorExecute()
{
  if (!m_state.document.PathList) return;
  if (!leatherSimulatorPressed())
    if (QToolButton* leather = m_canvas.toolButton(ToolButton::sbLeatherSimulator)) leather->click();
  // Taken after the click above, so the context is made with the simulator's button already dealt
  // with.
  const EditContext ctx = m_tools.editContext();
  ThreadColorChange change(ctx);
  if (!change.hasHoles()) return;
  TThreadPickerForm picker(m_frame.window(), m_frame, m_state.settings.FLangID, m_state.paint.FHideStrokeLines);
  const auto choice = [&picker] {
    ThreadChoice c;
    c.code = picker.SelectedCode();
    c.diameterMm = picker.SelectedDiameter();
    c.cycleMm = picker.SelectedCycleMm();
    c.leatherMm = picker.SelectedLeatherMm();
    c.startPhase = picker.SelectedStartPhase();
    return c;
  };
  // The callbacks refer to locals of this method. The picker is declared after the change and so
  // is destroyed before it, which means a preview cannot reach a change that is gone.
  picker.OnPreview = [&] { change.preview(choice()); };
  picker.OnHideStrokes = [this](bool on) { SetHideStrokes(on); };
  picker.OnOpenUrl = [](const std::string& url) { OpenURL(QString::fromStdString(url)); };
  // Code, diameter and cycle come from the change, leather thickness and start phase from the
  // options.
  picker.SetInitial(change.initialCode(), change.initialDiameterMm(), change.initialCycleMm(),
                    m_state.settings.FOptions.LeatherThicknessMm, m_state.settings.FOptions.ThreadStartPhase);
  // Raised before the refresh, so that the repaint already sees the dialog as open.
  m_state.stitch.FThreadDialogOpen = true;
  refresh();
  const bool ok = m_prompts.showDialog(picker);
  // A cancel comes before the flag is lowered and the canvas refreshed, so that repaint follows
  // it. An accepted choice is applied last, read from the picker, which still exists after
  // closing.
  if (!ok) change.cancel();
  m_state.stitch.FThreadDialogOpen = false;
  refresh();
  if (ok) change.accept(choice());
}

// Opens a menu of the shops for one thread series. An empty key, an unknown series or one without
// sites ends without a menu.
void StitchSimulationController::ShowThreadSitesMenu(const std::string& seriesKey, const QPoint& globalPos)
{
  if (seriesKey.empty()) return;
  const int index = FindThreadSeries(seriesKey);
  if (index < 0) return;
  TThreadSeriesInfo series;
  GetThreadSeries(index, series);
  if (ThreadSiteCount(seriesKey) == 0) return; // no page to open: no menu at all
  // Deleted later, not at once, so the old menu can finish an event it may still be handling.
  if (FThreadSiteMenu) FThreadSiteMenu->deleteLater();
  auto* menu = new QMenu(m_frame.window());
  menu->setObjectName("FThreadSiteMenu");
  FThreadSiteMenu = menu;
  FThreadSiteURLs.clear();
  for (size_t i = 0; i < series.Sites.size(); ++i) {
    // Added even when empty, to keep the list in step with the sites: for three sites where the
    // second has no address, the list has three entries and the menu items carry 0 and 2.
    FThreadSiteURLs.push_back(series.Sites[i].URL);
    // A shop whose page is not known has no entry: a guessed address could lead anywhere.
    if (series.Sites[i].URL.empty()) continue;
    QAction* item =
        menu->addAction(QString::fromStdString(ThreadSiteDisplayName(series.Sites[i], m_state.settings.FLangID)));
    item->setData(int(i));
    connect(item, &QAction::triggered, this, [this, item] {
      const int tag = item->data().toInt();
      // The list belongs to the controller and is refilled for the next menu, so the item's number
      // is checked against its present size.
      if (tag >= 0 && tag < int(FThreadSiteURLs.size())) OpenURL(QString::fromStdString(FThreadSiteURLs[size_t(tag)]));
    });
  }
  // popup() returns at once, unlike exec(), so the mouse press that led here can finish; the menu
  // therefore lives on the heap.
  if (!menu->isEmpty()) menu->popup(globalPos);
}

void StitchSimulationController::UpdateThreadLinkCursor(const QPoint& p)
{
  const int hover = m_threadList.linkRowAt({float(p.x()), float(p.y())});
  // Mouse moves arrive in large numbers; only a change of row goes on to the cursor and the
  // repaint.
  if (hover == m_state.stitch.FThreadListHover) return;
  // Stored before the refresh, because paintOverlay hands this row to the thread list. A negative
  // row means that no link is under the pointer.
  m_state.stitch.FThreadListHover = hover;
  if (m_canvas.pbox) {
    if (hover >= 0)
      m_canvas.pbox->setCursor(Qt::PointingHandCursor);
    else
      m_canvas.pbox->unsetCursor();
  }
  refresh();
}

bool StitchSimulationController::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == m_canvas.pbox) {
    // The button is not a child of the canvas, so it does not follow when the canvas moves or
    // changes size and has to be placed again.
    if (event->type() == QEvent::Resize || event->type() == QEvent::Move || event->type() == QEvent::Show) {
      UpdateStitchPatternOverlay();
    } else if (event->type() == QEvent::MouseMove) {
      UpdateThreadLinkCursor(static_cast<QMouseEvent*>(event)->position().toPoint());
    } else if (event->type() == QEvent::MouseButtonPress) {
      auto* mouse = static_cast<QMouseEvent*>(event);
      std::string key;
      const QPointF p = mouse->position();
      if (mouse->button() == Qt::LeftButton && m_threadList.FindThreadLinkAt({float(p.x()), float(p.y())}, key)) {
        ShowThreadSitesMenu(key, mouse->globalPosition().toPoint());
        // Remembered so that the matching release is held back too.
        m_listPressed = true;
        return true; // the press is the list's, also when the series has no sites
      }
    } else if (event->type() == QEvent::MouseButtonRelease && m_listPressed) {
      m_listPressed = false;
      return true; // and so is its release: the canvas never saw the press
    }
  }
  // The base class returns false, so events not taken above, mouse moves included, go on to the
  // canvas.
  return QObject::eventFilter(watched, event);
}

} // namespace skivora::ui

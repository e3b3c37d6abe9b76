/*
 * Puts the boundary frame, the dice cup and the letter stamp simulator behind actions of the main
 * window. The cup runs in a fixed order: dialog, wall calculation, then drawing inside one undo
 * step, with CupTools operating the palette and the pricking tab on its behalf. CupTools saves
 * those settings when it is made and writes them back when it is destroyed. Snap and click state
 * belong to the whole editor, so code here that feeds a tool through them sets them just before
 * the call and clears them after it. Dialogs and messages go through m_prompts, which can be
 * replaced.
 */
#include "generators/ui/PatternAidsController.h"

#include "canvas/LinePalette.h"
#include "canvas/ui/CanvasController.h"
#include "document/DocumentState.h"
#include "document/EditorState.h"
#include "document/InputState.h"
#include "document/SettingsState.h"
#include "document/SnapState.h"
#include "document/UndoHistory.h"
#include "document/ui/MainNumberBoxes.h"
#include "document/ui/NumberBox.h"
#include "document/ui/NumberBoxUnits.h"
#include "generators/BoundaryFrame.h"
#include "generators/DiceCup.h"
#include "generators/FrustumPattern.h"
#include "generators/PaletteEntryPen.h"
#include "generators/ui/TfrmDiceCup.h"
#include "generators/ui/TfrmLetterStampSimulator.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "io/ui/ExchangePrompts.h"
#include "tools/MarkingTools.h"
#include "tools/ui/PrickingController.h"
#include "tools/ui/ToolsController.h"
#include "translations/PhraseFormat.h"

#include <QAction>
#include <QLayout>
#include <QMenu>
#include <QRadioButton>
#include <QToolButton>

namespace skivora::ui {

// The cup's marks and holes through the window's tools. What it changes on the way (the current
// palette entry, the pitch mode and hole count of the pricking tab, the sticky point) comes back
// when it goes, however the cup ends.
class PatternAidsController::CupTools final : public DiceCupTools {
public:
  // Takes the snapshot the destructor writes back, so it must be constructed before the cup's
  // drawing touches a tool.
  explicit CupTools(PatternAidsController& part)
      : m_part(part), m_palette(part.m_canvas.FPalletList().GetSelectedPalletIndex()),
        m_autoPitch(part.m_pricking.rbAutoPitchAdjust->isChecked()),
        m_fixedPitch(part.m_pricking.rbFixedPitch->isChecked()),
        m_holeCount(part.m_pricking.rbSetNumOfHoles->isChecked()),
        m_holes(part.m_pricking.nbNumOfStitchingHoles->Value()), m_sticky(part.m_state.snap.FStickyExists),
        m_stickyPoint(part.m_state.snap.FStickyPoint), m_clickedPoints(part.m_state.input.Clicked_Points)
  {
  }
  ~CupTools() override
  {
    PrickingController& p = m_part.m_pricking;
    p.nbNumOfStitchingHoles->setValue(m_holes);
    // A radio button goes off when another of its group is checked, so the mode that was on is
    // checked again instead of the present one being unchecked.
    if (m_autoPitch) p.rbAutoPitchAdjust->setChecked(true);
    if (m_fixedPitch) p.rbFixedPitch->setChecked(true);
    if (m_holeCount) p.rbSetNumOfHoles->setChecked(true);
    // A negative saved index is no entry that could be selected again, so the palette is then left
    // as it is.
    if (m_palette >= 0) m_part.m_canvas.SelectPalette(m_palette);
    m_part.m_state.snap.FStickyExists = m_sticky;
    m_part.m_state.snap.FStickyPoint = m_stickyPoint;
    m_part.m_state.input.Clicked_Points = m_clickedPoints;
  }

  // Returns null without a marker function, and passes on the marker's own null when it finds no
  // crossing.
  TSK_Path* AddDistanceMark(TPointF from, TPointF towards, float distance) override
  {
    if (!m_part.m_distanceMarker) return nullptr;
    // The marks are drawn in the stitching lines' entry.
    m_part.m_canvas.SelectPalette(kDiceCupStitchPaletteIndex);
    TSK_Path* mark = m_part.m_distanceMarker(from, towards, distance);
    // The user's entry comes back straight after the mark, so the stitching entry does not stay
    // selected for the cup's next steps. Should the marker throw, the destructor still restores
    // it.
    if (m_palette >= 0) m_part.m_canvas.SelectPalette(m_palette);
    return mark;
  }

  void PrickOutlineAt(TPointF at) override
  {
    // The click lands exactly on the point whatever the zoom: a snap to a neighbouring outline
    // would prick that one.
    SnapState& snap = m_part.m_state.snap;
    snap.FStickyExists = true;
    snap.FStickyPoint = at;
    // The pricking tool takes screen pixels like a real click, so the world point is converted
    // with the current view; the sticky point set above supplies the exact position.
    const TPointF pixel = m_part.m_canvas.canvasScene().view().worldToScreen(at);
    m_part.m_pricking.AutoPrickAt(pixel.x, pixel.y);
    // Cleared at once so that a later step is not pulled to this point. The user's own sticky
    // point returns in the destructor.
    snap.FStickyExists = false;
  }

  void PrickRoute(TPointF a, TPointF b, int holeCount) override
  {
    PrickingController& p = m_part.m_pricking;
    // A count of 12 selects the hole-number mode and enters 12; a count of 0 or less selects the
    // automatic pitch and leaves the number box alone.
    if (holeCount > 0) {
      p.rbSetNumOfHoles->setChecked(true);
      p.nbNumOfStitchingHoles->setValue(holeCount);
    } else {
      p.rbAutoPitchAdjust->setChecked(true);
    }
    p.ConnectRoutePoints(a, b);
  }

private:
  PatternAidsController& m_part;
  int m_palette;
  bool m_autoPitch, m_fixedPitch, m_holeCount;
  double m_holes;
  bool m_sticky;
  TPointF m_stickyPoint;
  // A full copy, because the default distance marker overwrites and then empties the editor's
  // list.
  std::vector<TPointF> m_clickedPoints;
};

PatternAidsController::PatternAidsController(EditorState& state, MainWindowFrame& frame, CanvasController& canvas,
                                             ToolsController& tools, PrickingController& pricking,
                                             TGlobalEdit* globalEdit)
    : m_state(state), m_frame(frame), m_canvas(canvas), m_tools(tools), m_pricking(pricking),
      m_prompts(makeModalExchangePrompts(frame.window()))
{
  setObjectName("PatternAidsController");
  actDrawBoundary = frame.addAction(frame.menu(MainMenu::Tools), "actDrawBoundary", "Draw Boundary");
  connect(actDrawBoundary, &QAction::triggered, this, [this] { btnDrawOuterOffsetEdgeClick(); });
  QWidget* buttons = frame.region(WindowRegion::RightButtons);
  btnDrawOuterOffsetEdge = new QToolButton(buttons);
  btnDrawOuterOffsetEdge->setObjectName("btnDrawOuterOffsetEdge");
  // The button takes its text and enabled state from the action and triggers it, so the connection
  // made above serves both menu and button.
  btnDrawOuterOffsetEdge->setDefaultAction(actDrawBoundary);
  btnDrawOuterOffsetEdge->setToolButtonStyle(Qt::ToolButtonTextOnly);
  btnDrawOuterOffsetEdge->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  buttons->layout()->addWidget(btnDrawOuterOffsetEdge);

  // Run by the tools launcher only: on no menu.
  actSecret_MakeDiceCup = frame.addAction(nullptr, "actSecret_MakeDiceCup", "Dice Cup Designer");
  actSecret_letter_stamp_simulator =
      frame.addAction(nullptr, "actSecret_letter_stamp_simulator", "Letter Stamp Simulator");
  connect(actSecret_MakeDiceCup, &QAction::triggered, this, [this] { actSecret_MakeDiceCupExecute(); });
  connect(actSecret_letter_stamp_simulator, &QAction::triggered, this,
          [this] { actSecret_letter_stamp_simulatorExecute(); });

  // The distance-mark tool's operation, from an origin on the line's end, with the mark length
  // of the Distance Marking tab.
  m_distanceMarker = [this](TPointF from, TPointF towards, float distance) -> TSK_Path* {
    // The contexts are fetched at the call, not when the lambda is stored, so a mark goes into the
    // document as it is then.
    const EditContext ctx = m_tools.editContext();
    MarkingToolOptions options;
    options.markingDistance = distance;
    // Without the number box the mark length keeps the default of MarkingToolOptions.
    if (const TNumberBox* markLength = m_frame.numberBoxes().nbMarkLen1)
      options.markLength = float(GetBoxValueMm(*markLength, m_state.settings.FOptions.UnitMode == TUnitMode::umIN));
    m_state.snap.FStickyExists = false;
    // The origin is passed as the one clicked point, as if the user had just clicked there.
    // Emptying the list afterwards keeps it from being taken for the start of the next operation.
    m_state.input.Clicked_Points = {from};
    TSK_Path* tick = AddDistanceMarks(ctx, m_tools.queryContext(), towards, options);
    m_state.input.Clicked_Points.clear();
    return tick;
  };

  // Both dialogs are made once and reused, so what was entered can still be there at the next
  // opening; the window owns them as their parent.
  m_diceCup = new TfrmDiceCup(frame.window(), globalEdit);
  m_diceCup->setWindowModality(Qt::ApplicationModal);
  m_letterStamps = new TfrmLetterStampSimulator(frame.window());
  m_letterStamps->setWindowModality(Qt::ApplicationModal);
  m_letterStamps->setTexts([this](const std::string& key, const std::vector<PhraseArg>& args) {
    return QString::fromStdString(args.empty() ? m_state.settings.translate(key)
                                               : m_state.settings.translateFormatted(key, args));
  });
}

// Defaulted here because deleting the prompts needs the complete ExchangePrompts type, which the
// header merely declares.
PatternAidsController::~PatternAidsController() = default;

void PatternAidsController::setPrompts(std::unique_ptr<ExchangePrompts> prompts)
{
  m_prompts = std::move(prompts);
}

QString PatternAidsController::text(const std::string& key, const QString& english) const
{
  return QString::fromStdString(m_state.settings.translateOr(key, english.toStdString()));
}

void PatternAidsController::btnDrawOuterOffsetEdgeClick()
{
  const EditContext ctx = m_tools.editContext();
  const std::optional<TRectF> bounds = BoundaryBounds(ctx);
  if (!bounds) {
    m_prompts->showError(text("Require1Shape", "At least one shape is required to draw boundary."));
    return;
  }
  const auto answer = m_prompts->askText("Margin", "Please specify the margin length in mm:", "5");
  if (!answer) return;
  // Cancelling has already returned above. Text that cannot be parsed counts as 0, so a frame is
  // still drawn, with no margin.
  const double margin = ParseMarginText(answer->toStdString()).value_or(0.0);
  AddBoundaryFrame(ctx, *bounds, margin, PaletteEntryPen(m_canvas.FPalletList(), kBoundaryPaletteIndex));
}

// Returns nullopt when the dialog is cancelled, when the wall cannot be built and when drawing
// fails.
std::optional<DiceCupShapes> PatternAidsController::actSecret_MakeDiceCupExecute()
{
  m_state.snap.FStickyExists = false;
  m_frame.PrepareDialog(m_diceCup);
  m_diceCup->setUnitMode(m_state.settings.FOptions);
  if (!m_prompts->runDialog(*m_diceCup)) return std::nullopt;
  const DiceCupInputs in = m_diceCup->inputs();

  // Everything that can be refused is worked out before the first shape is added.
  DiceCupWall wall;
  try {
    wall = BuildDiceCupWall(in);
  } catch (const std::exception& e) {
    m_prompts->showError(QString::fromStdString(e.what()));
    return std::nullopt;
  }

  const EditContext ctx = m_tools.editContext();
  // Compared after the drawing to tell whether a failed cup left shapes behind.
  const size_t shapesBefore = ctx.document().items().size();
  bool failed = false;
  DiceCupShapes drawn;
  {
    // Declared before the undo step and so destroyed after it: the step closes first, then the
    // user's choices come back. Both are gone before the undo below runs.
    CupTools tools(*this);
    UndoStep step(ctx);
    try {
      drawn = DrawDiceCup(ctx, in, wall, PaletteEntryPen(m_canvas.FPalletList(), kDiceCupStitchPaletteIndex), tools);
    } catch (const std::exception& e) {
      failed = true;
      m_prompts->showError(QString::fromStdString(e.what()));
    }
    // Also reached after a failure, so a half-drawn cup is recorded as a change and can be undone.
    step.changed();
  }
  // A cup that broke off half-way is taken back whole.
  if (failed && ctx.document().items().size() != shapesBefore) UndoLastChange(ctx);
  // The view is reset after a failed drawing as well; cancelling or a refused wall leaves it
  // alone.
  m_canvas.actResetViewExecute();
  if (failed) return std::nullopt;
  return drawn;
}

void PatternAidsController::actSecret_letter_stamp_simulatorExecute()
{
  m_frame.PrepareDialog(m_letterStamps);
  // The data path is set before prepareToShow, so the preparation can already use it.
  m_letterStamps->setAppDataPath(m_state.settings.FAppDataPath);
  m_letterStamps->prepareToShow();
  m_prompts->runDialog(*m_letterStamps);
  // The dialog's own FrameCreate decides whether a frame is drawn; the result of runDialog is not
  // looked at.
  if (!m_letterStamps->FrameCreate()) return;
  // The last mouse position is in screen pixels and is converted with the view as it is after the
  // dialog closes.
  const TPointF origin = m_canvas.canvasScene().view().screenToWorld(m_state.input.FLastMousePos);
  AddPlaceholderFrame(m_tools.editContext(), origin, m_letterStamps->FrameSize());
}

} // namespace skivora::ui

/*
 * Turns clicks on the canvas into rows of stitching holes and shows the outcome in the main
 * window. A click or a pair of route points goes through withPlacement, which gathers the
 * drawing's current state, into the pricking tool, and apply then carries the tool's result to the
 * canvas, the undo history and the status labels. The option widgets are not pushed into the tool:
 * options() reads them afresh for each click. The tool keeps the iron's reach between calls, so a
 * change of blades has to go through UpdatePrickingIronReach. The iron tree must already have
 * built its widgets, because the options are placed on its page.
 */
#include "tools/ui/PrickingController.h"

#include "canvas/CanvasInput.h"
#include "canvas/EditorCanvasQueries.h"
#include "canvas/IntersectionUpkeep.h"
#include "canvas/LinePalette.h"
#include "canvas/ui/CanvasController.h"
#include "document/DocumentFile.h" // kStitchHolePaletteIndex
#include "document/EditorState.h"
#include "document/InputState.h"
#include "document/PaintState.h"
#include "document/SettingsState.h"
#include "document/SnapState.h"
#include "document/StitchState.h"
#include "document/ui/MainNumberBoxes.h"
#include "document/ui/NumberBox.h"
#include "document/ui/NumberBoxUnits.h"
#include "tools/PrickingIronPreview.h"
#include "tools/SelectionCommands.h"
#include "tools/StitchPlacement.h"
#include "tools/ui/PrickingIronTree.h"
#include "tools/ui/ToolsController.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

namespace skivora::ui {
namespace {

// The position in this array is the mode number that ends up in AutoPrickMode, so reordering the
// entries would change the meaning of stored settings. A new entry also needs the upper bound 2 in
// showSettings raised.
constexpr const char* kCornerModeTexts[] = {"1:SmartCorner", "2:AllJunctions", "3:Uniform"};

} // namespace

// Registers this object with the canvas input and the scene by plain pointer, so both must outlive
// it; the destructor withdraws the registrations.
PrickingController::PrickingController(EditorState& state, MainWindowFrame& frame, CanvasController& canvas,
                                       ToolsController& tools, PrickingIronTree& tree, ShowMessage showMessage)
    : m_state(state), m_frame(frame), m_canvas(canvas), m_tools(tools), m_tree(tree),
      m_showMessage(std::move(showMessage))
{
  setObjectName("PrickingController");
  buildControls();

  CanvasInput& input = m_tools.canvasInput();
  // The feature set is read, changed in one field and written back, so that features other
  // controllers have registered stay in place.
  CanvasFeatures features = input.features();
  features.stitching = this;
  input.setFeatures(features);
  m_canvas.canvasScene().addOverlays(this);

  // A blade count chosen in the tree changes the reach (after the tree has taken the choice).
  connect(m_tree.tvPrickingIrons, &QTreeWidget::itemClicked, this, [this] { UpdatePrickingIronReach(); });
}

PrickingController::~PrickingController()
{
  m_canvas.canvasScene().removeOverlays(this);
  CanvasInput& input = m_tools.canvasInput();
  CanvasFeatures features = input.features();
  // The entry is cleared only while it still points here; if another object has taken over the
  // stitching clicks since, its registration survives.
  if (features.stitching == this) features.stitching = nullptr;
  input.setFeatures(features);
}

// Adds the option widgets to the column the tree reserved between its pitch row and the irons. The
// signals are connected after the initial values are set, so building the page triggers no canvas
// refresh and no reach update.
void PrickingController::buildControls()
{
  QWidget* page = m_tree.tvPrickingIrons->parentWidget();
  QVBoxLayout* column = m_tree.optionsColumn;
  const auto radio = [this, page](const char* name, const char* caption) {
    auto* button = new QRadioButton(page);
    button->setObjectName(name);
    m_frame.setDesignText(button, caption);
    return button;
  };

  // This button belongs to the tree and is only borrowed here, so both classes act on the same
  // widget.
  rbFixedPitch = m_tree.rbFixedPitch;
  rbAutoPitchAdjust = radio("rbAutoPitchAdjust", "Auto Pitch");
  column->addWidget(rbAutoPitchAdjust);

  auto* holesRow = new QHBoxLayout();
  rbSetNumOfHoles = radio("rbSetNumOfHoles", "Set # of holes:");
  holesRow->addWidget(rbSetNumOfHoles);
  nbNumOfStitchingHoles = new TNumberBox(page);
  nbNumOfStitchingHoles->setObjectName("nbNumOfStitchingHoles");
  nbNumOfStitchingHoles->setRange(2, 10000);
  nbNumOfStitchingHoles->setDecimalDigits(0);
  nbNumOfStitchingHoles->setValue(10);
  nbNumOfStitchingHoles->setFixedWidth(90);
  holesRow->addWidget(nbNumOfStitchingHoles);
  holesRow->addStretch();
  column->addLayout(holesRow);

  // One choice among the three pitch modes, though the first sits in the pitch row.
  auto* modes = new QButtonGroup(page);
  for (QRadioButton* button : {rbFixedPitch, rbAutoPitchAdjust, rbSetNumOfHoles}) modes->addButton(button);
  rbAutoPitchAdjust->setChecked(true);

  cmbCornerMode = new QComboBox(page);
  cmbCornerMode->setObjectName("cmbCornerMode");
  for (const char* text : kCornerModeTexts) cmbCornerMode->addItem(QString::fromUtf8(text));
  column->addWidget(cmbCornerMode);

  auto* angleRow = new QHBoxLayout();
  lblCornerAngle = new QLabel(page);
  lblCornerAngle->setObjectName("lblCornerAngle");
  m_frame.setDesignText(lblCornerAngle, "Thresh:");
  angleRow->addWidget(lblCornerAngle);
  nbCornerAngle = new TNumberBox(page);
  nbCornerAngle->setObjectName("nbCornerAngle");
  nbCornerAngle->setRange(0, 180);
  nbCornerAngle->setValue(160);
  nbCornerAngle->setFixedWidth(90);
  angleRow->addWidget(nbCornerAngle);
  angleRow->addStretch();
  column->addLayout(angleRow);

  chkInverted = new QCheckBox(page);
  chkInverted->setObjectName("chkInverted");
  m_frame.setDesignText(chkInverted, "Reverse");
  chkInverted->setChecked(m_state.stitch.FIsInvertedStitchMode);
  column->addWidget(chkInverted);

  chkReduceOneBlade = new QCheckBox(page);
  chkReduceOneBlade->setObjectName("chkReduceOneBlade");
  m_frame.setDesignText(chkReduceOneBlade, "Reduce 1 Blade");
  chkReduceOneBlade->setChecked(true);
  column->addWidget(chkReduceOneBlade);

  // The window's shared set of boxes gets these pointers so that code holding only the frame can
  // reach them.
  MainNumberBoxes& boxes = m_frame.numberBoxes();
  boxes.nbNumOfStitchingHoles = nbNumOfStitchingHoles;
  boxes.nbCornerAngle = nbCornerAngle;
  boxes.rbSetNumOfHoles = rbSetNumOfHoles;

  connect(rbFixedPitch, &QRadioButton::toggled, this, [this] { rbFixedPitchChange(); });
  connect(rbSetNumOfHoles, &QRadioButton::toggled, this, [this] { rbSetNumOfHolesChange(); });
  connect(cmbCornerMode, &QComboBox::currentIndexChanged, this, [this] { cmbCornerModeChange(); });
  connect(chkReduceOneBlade, &QCheckBox::toggled, this, [this] { chkReduceOneBladeChange(); });
  connect(chkInverted, &QCheckBox::toggled, this, [this] { chkInvertedChange(); });
  // The slots are called by hand because the initial values were set before the connections
  // existed. The corner mode call also writes index 0 into the settings, so stored settings have
  // to be loaded after this point for showSettings to find them.
  rbFixedPitchChange();
  rbSetNumOfHolesChange();
  cmbCornerModeChange();
}

void PrickingController::rbFixedPitchChange()
{
  m_tree.nbFixedPitchLen1->setEnabled(rbFixedPitch->isChecked());
}

void PrickingController::rbSetNumOfHolesChange()
{
  nbNumOfStitchingHoles->setEnabled(rbSetNumOfHoles->isChecked());
}

// Only mode 0 uses the threshold angle, so the angle box and its label are enabled for that mode
// alone. With no current item the index is -1: both are disabled and the settings keep their last
// valid mode.
void PrickingController::cmbCornerModeChange()
{
  const int index = cmbCornerMode->currentIndex();
  const bool smartCorner = index == 0;
  nbCornerAngle->setEnabled(smartCorner);
  lblCornerAngle->setEnabled(smartCorner);
  if (index < 0) return;
  m_state.settings.FOptions.AutoPrickMode = index;
  m_state.settings.FSettingsControls.cmbCornerMode = index;
}

// The reach is recomputed first, so that the refreshed canvas can draw with the new one.
void PrickingController::chkReduceOneBladeChange()
{
  UpdatePrickingIronReach();
  m_canvas.RefreshCanvas();
}

void PrickingController::chkInvertedChange()
{
  m_state.stitch.FIsInvertedStitchMode = chkInverted->isChecked();
  m_canvas.RefreshCanvas();
}

// Only fixed pitch or not is stored, so a session saved in hole count mode comes back as Auto
// Pitch.
void PrickingController::showSettings()
{
  const SettingsControls& c = m_state.settings.FSettingsControls;
  (c.rbFixedPitch ? rbFixedPitch : rbAutoPitchAdjust)->setChecked(true);
  // A stored mode outside the list is pulled to the nearest entry, for example 7 becomes 2. If
  // that changes the current item, cmbCornerModeChange runs and writes the corrected number back
  // to the settings.
  cmbCornerMode->setCurrentIndex(std::clamp(c.cmbCornerMode, 0, 2));
  nbCornerAngle->setValue(c.nbCornerAngle);
}

void PrickingController::storeSettings()
{
  SettingsControls& c = m_state.settings.FSettingsControls;
  c.rbFixedPitch = rbFixedPitch->isChecked();
  c.cmbCornerMode = cmbCornerMode->currentIndex();
  c.nbCornerAngle = float(nbCornerAngle->Value());
}

// Looks up the keys cmbCornerMode_0 to cmbCornerMode_2 and replaces only the texts, so the current
// index and with it the stored mode stay as they are. An entry without a translation keeps the
// text it has.
void PrickingController::TranslateCornerModes()
{
  for (int i = 0; i < cmbCornerMode->count(); ++i) {
    const std::string text = m_state.settings.translate("cmbCornerMode_" + std::to_string(i));
    if (!text.empty()) cmbCornerMode->setItemText(i, QString::fromStdString(text));
  }
}

// Pitch, threshold and hole count are all filled in whatever the mode; chain.mode tells the tool
// which of them applies.
PrickingToolOptions PrickingController::options() const
{
  PrickingToolOptions o;
  const TSK_Options& settings = m_state.settings.FOptions;
  ChainPrickOptions& chain = o.chain;
  chain.mode = rbFixedPitch->isChecked()      ? PitchMode::Fixed
               : rbSetNumOfHoles->isChecked() ? PitchMode::HoleCount
                                              : PitchMode::Auto;
  // A combo box without a current item reports -1, which is passed on as mode 0.
  chain.cornerMode = std::max(0, cmbCornerMode->currentIndex());
  // The box holds the pitch in the display unit, so the conversion has to know whether that is
  // inches.
  chain.pitch = float(GetBoxValueMm(*m_tree.nbFixedPitchLen1, settings.UnitMode == TUnitMode::umIN));
  chain.cornerThreshold = float(nbCornerAngle->Value());
  chain.wantedHoles = float(nbNumOfStitchingHoles->Value());
  chain.search.steps = settings.AutoPitchSteps;
  chain.search.precision = settings.AutoPitchPrecision;
  chain.search.stopGap = settings.AutoPitchStopGap;
  chain.search.forceFitLastPrick = settings.ForceFitLastPrick;
  o.reduceOneBlade = chkReduceOneBlade->isChecked();
  const SettingsState& texts = m_state.settings;
  // The function refers to the live settings, not to a copy, so the returned options must not
  // outlive the editor state.
  o.translate = [&texts](std::string_view key) { return texts.translate(std::string(key)); };
  o.units = settings.LengthFormatSettings;
  return o;
}

// Builds a fresh context for one action and drops it on return, so the action must not keep a
// reference to it. The context keeps its own default hole colour when the palette has no stitch
// hole entry.
template <class Action> void PrickingController::withPlacement(Action&& action)
{
  const CanvasQueryContext query = m_tools.queryContext();
  HolePlacementContext ctx{query, m_state.stitch};
  ctx.inverted = m_state.stitch.FIsInvertedStitchMode;
  const LinePalette& palette = m_canvas.FPalletList();
  if (palette.contains(kStitchHolePaletteIndex)) ctx.holeColor = palette[kStitchHolePaletteIndex].GetColor();
  action(ctx);
}

// The raw position is passed along even when a sticky point exists; the tool receives both and
// decides between them.
void PrickingController::AutoPrickAt(float x, float y)
{
  withPlacement([&](const HolePlacementContext& ctx) {
    PrickClick click;
    click.canvasPos = {x, y};
    if (m_state.snap.FStickyExists) click.sticky = m_state.snap.FStickyPoint;
    click.shiftHeld = m_tools.canvasInput().input().FLastShiftState.shift;
    apply(m_tool.AutoPrickAt(ctx, click, options()));
  });
}

// The points come from the caller, so no sticky point or shift state is handed over here. The
// result goes through apply like a click's, with the same refresh, undo step and labels.
void PrickingController::ConnectRoutePoints(TPointF a, TPointF b)
{
  withPlacement([&](const HolePlacementContext& ctx) { apply(m_tool.ConnectRoutePoints(ctx, a, b, options())); });
}

void PrickingController::UpdatePrickingIronReach()
{
  withPlacement(
      [&](const HolePlacementContext& ctx) { m_tool.UpdatePrickingIronReach(ctx, chkReduceOneBlade->isChecked()); });
}

// Returns null unless a row has been started and the stitch mode is active. The list belongs to
// the tool, so the caller must neither delete it nor hold on to it.
const TIntersections* PrickingController::ReachCrossings() const
{
  const bool rowUnderWay = m_state.stitch.FStitchingCount > 0 && m_tools.canvasInput().inMode(CanvasInputMode::Stitch);
  return rowUnderWay ? &m_tool.reach().list() : nullptr;
}

void PrickingController::apply(const PrickClickResult& result)
{
  if (result.walkAborted && m_showMessage)
    m_showMessage(QString::fromStdString(m_state.settings.translate("endlessloop")));
  // The clicked points go before the refresh and the undo snapshot below, so both already find the
  // finished row's points gone.
  if (result.rowEnded) m_state.input.Clicked_Points.clear();
  // A click that changed nothing leaves no undo step behind.
  if (result.changed) {
    m_canvas.RefreshCanvas();
    m_tools.TakeUndoSnapshot();
  }
  // The tool switch empties the selection's labels: the results are shown after it.
  if (result.backToSelect) BackToSelectTool(m_tools.canvasInput());
  // Each text is optional, and a missing one leaves its label as it was.
  if (result.statusText) m_canvas.showStatusText(*result.statusText);
  if (result.holesText) m_canvas.lblNumOfStitches->setText(QString::fromStdString(*result.holesText));
  if (result.pitchText) m_canvas.lblLength->setText(QString::fromStdString(*result.pitchText));
}

void PrickingController::paintOverlay(CanvasOverlayStep step, CanvasPainter& canvas, const PaintTarget& target)
{
  // The scene offers several paint steps; drawing in just one of them keeps the preview from being
  // painted repeatedly and fixes its place in the stacking order.
  if (step != CanvasOverlayStep::PrickingIronPreview) return;
  if (!m_tools.canvasInput().inMode(CanvasInputMode::Stitch) || m_state.stitch.FStitchingCount < 1) return;
  withPlacement([&](const HolePlacementContext& ctx) {
    PrickingIronPreviewInput input;
    input.mousePos = m_state.input.FLastMousePos;
    // Sticky point and shift state come from the same places as in AutoPrickAt. A change to how a
    // click reads them belongs here too, or the preview would no longer match the holes the click
    // makes.
    if (m_state.snap.FStickyExists) input.sticky = m_state.snap.FStickyPoint;
    input.shiftHeld = m_tools.canvasInput().input().FLastShiftState.shift;
    input.strokeDefs = m_canvas.canvasScene().strokeDefs();
    input.paintView = target.view;
    PaintPrickingIronPreview(canvas, ctx, input);
  });
}

} // namespace skivora::ui

// Start-up offscreen with a settings file whose every key that a control of the main window
// shows holds a value other than the default: after start-up each control shows the stored
// value, in millimetres and in inches, and the next dimension line and text are made with them.
// The arc tool starts in three-point mode.
#include "canvas/ToolButtons.h"
#include "canvas/ui/CanvasController.h"
#include "canvas/ui/CanvasWidget.h"
#include "document/DocumentState.h"
#include "document/InputState.h"
#include "document/PaintState.h"
#include "document/SettingsState.h"
#include "document/ui/MainNumberBoxes.h"
#include "document/ui/NumberBox.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "shell/ui/MarkingController.h"
#include "shell/ui/StitchSimulationController.h"
#include "shell/ui/TextToolController.h"
#include "shell/ui/TfrmSkiv.h"
#include "support/AgreeingPrompts.h"
#include "support/TestEnvironment.h"
#include "tools/ui/PrickingController.h"
#include "tools/ui/ToolsController.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace skivora;
using namespace skivora::ui;

namespace {

// Every key a control shows, none at its default.
constexpr const char* kStoredSettings =
    "[Version]\nAppVersion=3.7.5\nLastLicVer=20240908\n"
    "[AutoPricking]\nIsFixedPitchDefault=1\nCornerMode=2\nCornerAngleThreshold=120\n"
    "[Edit]\nShowLintWarnings=0\n"
    "[Dimension]\nLineType=5\nGap=7.5\nFontSize=12\nPrecision=3\n"
    "[Text]\nFontFace=Beta Serif\nFontSize=33\n"
    "[Stitch]\nShowStitchPattern=1\n"
    "[General]\nPinSidebar=0\n"
    "[Demo]\nLoadAtStartup=0\n"
    "[Notch]\nNotchDepth=4.5\n"
    "[Font]\nRequireReset=0\ncount=2\nfamily0=Alpha Sans\nfamily1=Beta Serif\n";

// What the length boxes show after start-up: in inches the unit step rounds them to a round
// fraction (7.5 mm to 9/32 in, 4.5 mm to 11/64 in), as for any switch of the unit.
struct ShownUnit {
  // Also picks the Unit key that SetUp writes to the settings file: 1 for inches, 0 for
  // millimetres.
  TUnitMode unit;
  // Given in the shown unit, not always in millimetres. 7.5, 4.5, 9/32 and 11/64 are all exact in
  // binary, so the boxes can be compared with EXPECT_EQ.
  double gap;   // nbDim_Gap1
  double notch; // nbNotchDepth1
};

// Starts a real window on a settings file of its own for each test and unit. The helpers then
// drive it as a user would, through tool buttons and mouse events on the canvas.
class StoredSettingsWindow : public ::testing::TestWithParam<ShownUnit> {
protected:
  std::unique_ptr<TfrmSkiv> window;

  void SetUp() override
  {
    const bool inches = GetParam().unit == TUnitMode::umIN;
    const auto folder = test::makeScratchFolder("stored-settings");
    // The file has to be on disk before the window is created. Unit comes in a second [General]
    // section after the one with PinSidebar, and the tests check both keys, so the reader has to
    // merge sections of the same name.
    test::writeFileBytes(folder / "sk_options.ini",
                         std::string(kStoredSettings) + "[General]\nUnit=" + (inches ? "1" : "0") + "\n");
    window = std::make_unique<TfrmSkiv>(StartupEnvironment{folder, {}}, std::make_unique<test::AgreeingPrompts>());
    ASSERT_TRUE(window->FormCreate());
    window->resize(1280, 800);
    window->show();
    QApplication::processEvents();
    // Called here so that the boxes have been rounded to the unit before a test reads them.
    window->ApplyUnitModeOnce(); // the first idle moment's unit step
    window->state().paint.FShowGrid = false;
    // The tests click within about 100 units of the origin, far less than one grid step.
    window->state().paint.FGridTick = 1000.0f;
  }
  // GoogleTest calls this even after a failed ASSERT in SetUp; the window already exists by then.
  // The changed mark is cleared first, because the dimension and text test leaves new shapes in
  // the document.
  void TearDown() override
  {
    window->state().document.MarkModified(false);
    window.reset();
  }

  bool inches() const { return GetParam().unit == TUnitMode::umIN; }
  const MainNumberBoxes& boxes() { return window->numberBoxes(); }
  TShapeList& doc() { return *window->state().document.PathList; }
  // Takes document coordinates and turns them into canvas pixels with the current view. sendEvent
  // delivers at once, so both events have been handled on return. The release carries NoButton as
  // its held buttons, as Qt reports it once the last button is up.
  void click(TPointF at)
  {
    QWidget* canvas = window->canvas().pbox;
    const TPointF p = window->canvas().canvasScene().view().worldToScreen(at);
    const QPointF px(p.x, p.y);
    QMouseEvent press(QEvent::MouseButtonPress, px, canvas->mapToGlobal(px), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(canvas, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, px, canvas->mapToGlobal(px), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(canvas, &release);
  }
  void press(ToolButton tool) { window->canvas().toolButton(tool)->click(); }
};

} // namespace

TEST_P(StoredSettingsWindow, EveryControlShowsItsStoredValue)
{
  // Stops here on a wrong unit, since the expected gap and notch below depend on it.
  ASSERT_EQ(window->state().settings.FOptions.UnitMode, GetParam().unit);
  EXPECT_EQ(window->marking().cmbDim_Pallet->currentIndex(), 5);
  EXPECT_EQ(boxes().nbDim_Gap1->Value(), GetParam().gap);
  EXPECT_EQ(boxes().nbDMS_FontSize->Value(), 12);
  EXPECT_EQ(boxes().nbDMS_Precision->Value(), 3) << "the stored precision outlives the unit step";
  EXPECT_EQ(boxes().nbFontSize->Value(), 33);
  QComboBox* fonts = window->textTool().cmbFontNames;
  // The list comes from the two families in the [Font] section. The expected one is the second, so
  // a box left on its first entry would fail.
  ASSERT_EQ(fonts->count(), 2);
  EXPECT_EQ(fonts->currentText(), "Beta Serif");
  EXPECT_EQ(boxes().nbNotchDepth1->Value(), GetParam().notch);

  const StitchSimulationController& stitches = window->stitchSimulation();
  EXPECT_TRUE(window->state().settings.FOptions.ShowStitchPattern);
  EXPECT_TRUE(stitches.chkShowStitchPattern->isChecked()) << "the stitches are drawn, so the box is ticked";
  EXPECT_FALSE(stitches.FChkHideStrokes->isEnabled()) << "the leather simulator's choice, not the stitches'";
  auto* lint = window->findChild<QAction*>("showLintWarnings");
  ASSERT_TRUE(lint);
  EXPECT_FALSE(lint->isChecked());

  EXPECT_TRUE(window->pricking().rbFixedPitch->isChecked());
  EXPECT_EQ(window->pricking().cmbCornerMode->currentIndex(), 2);
  EXPECT_EQ(window->pricking().nbCornerAngle->Value(), 120);
  // The stored angle must be shown even though the box is disabled.
  EXPECT_FALSE(window->pricking().nbCornerAngle->isEnabled());
  EXPECT_FALSE(window->chkPinSideBar->isChecked());
  EXPECT_FALSE(window->chkOpenDemoAtStartup->isChecked());
  EXPECT_TRUE(window->tools().rbArc_3_points->isChecked());

  // Start-up changed none of the stored values it showed.
  const SettingsControls& stored = window->state().settings.FSettingsControls;
  // In inches the box shows 9/32 in, which is 7.14375 mm, yet the stored gap must stay 7.5:
  // rounding for display must not be written back.
  EXPECT_EQ(stored.nbDim_Gap1, 7.5f);
  EXPECT_EQ(stored.cmbDim_Pallet, 5);
  EXPECT_EQ(stored.nbFontSize, 33.0f);
}

TEST_P(StoredSettingsWindow, TheNextDimensionAndTextUseTheStoredValues)
{
  const DimensionStyle style = window->marking().dimensionStyle();
  EXPECT_EQ(style.pen.paletteIndex, 5);
  // The style's gap is in millimetres and follows the box, not the file: 0.28125 * 25.4 = 7.14375
  // in the inch case. The tolerance allows for float rounding.
  EXPECT_NEAR(style.gap, inches() ? GetParam().gap * 25.4 : 7.5, 1e-5);
  EXPECT_EQ(style.fontSize, 12.0f);
  EXPECT_EQ(style.precision, 3);

  // Two clicks 100 apart, then a third off their line, complete one dimension.
  press(ToolButton::sbDimensionLine);
  click({0, 0});
  click({100, 0});
  click({50, -20});
  int parts = 0;
  for (const TSK_Path* s : doc()) {
    if (!s->FIsDimensionLine) continue;
    ++parts;
    EXPECT_EQ(s->FPalletIndex, 5);
    if (isKind(*s, TShapeKind::Text)) {
      EXPECT_EQ(s->FFontSize, 12.0f);
    }
  }
  // Without this count the loop would also pass on a document with no dimension in it.
  EXPECT_EQ(parts, 5);

  // New shapes go to the end of the list, so the old count is the index of the text made next.
  const int before = doc().count();
  press(ToolButton::sbText);
  click({30, 30});
  TextToolController& text = window->textTool();
  text.edText->setText("H");
  text.edText->setFocus();
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
  // Return in the edit box turns the typed text into a shape.
  QApplication::sendEvent(text.edText, &enter);
  // Has to stop the test on failure, as the next lines index the new shape.
  ASSERT_EQ(doc().count(), before + 1);
  EXPECT_EQ(doc()[before]->FFontSize, 33.0f);
  EXPECT_EQ(doc()[before]->FFontFamily, "Beta Serif");
}

INSTANTIATE_TEST_SUITE_P(Units, StoredSettingsWindow,
                         ::testing::Values(ShownUnit{TUnitMode::umMM, 7.5, 4.5},
                                           ShownUnit{TUnitMode::umIN, 9.0 / 32.0, 11.0 / 64.0}),
                         [](const auto& info) {
                           // GoogleTest needs unique names of letters, digits or underscores here;
                           // they end the test's name, as in "/Inches".
                           return std::string(info.param.unit == TUnitMode::umIN ? "Inches" : "Mm");
                         });

// The boundary frame, the dice cup and the letter-stamp simulator in the main window, offscreen.
// Cup: the wall's bottom seam gets as many holes as the bottom, the rim none unless asked; a
// cylinder unrolls into a rectangle π·Db' long; a wide shallow cup's stitching lines follow the
// whole arcs; the side-seam marks take the Distance Marking tab's mark length; a cup wider at the bottom matches its
// count on the outer seam; a drawing far left of the origin gives the same cup, shifted; a refused cup draws nothing
// and every choice it touches comes back; its eight length boxes take arithmetic in the shared overlay editor; the
// drawing check finds nothing in a cup, its side seam and marks lying along the wall's straight edge. Boundary:
// the message on an empty drawing, the frame's pen and margin. Stamps: a set made, counted and framed; a taken name
// asked again; a bad cell changes nothing; a damaged file read in part, kept as ".bak" before it is rewritten, and
// beside an older backup kept under the next free name and told by that name; import adds new names only; two
// windows saving a set of one name keep and show both, each with its font face or number; a save, rename or
// delete the file cannot take (its lock held by another window) is told in the window's language and not shown
// as done, an import also putting the stamp height and gap back; a set deleted in one window and renamed in another
// comes back, and the renaming window is told; Escape and the close box ask before an edited grid is dropped.
#include "canvas/LinePalette.h"
#include "canvas/ui/CanvasController.h"
#include "document/DocumentState.h"
#include "document/InputState.h"
#include "document/SettingsState.h"
#include "document/SharedSideFile.h"
#include "document/StitchState.h"
#include "document/UndoHistory.h"
#include "document/UndoState.h"
#include "document/ui/GlobalEdit.h"
#include "document/ui/MainNumberBoxes.h"
#include "document/ui/NumberBox.h"
#include "generators/BoundaryFrame.h"
#include "generators/FrustumPattern.h"
#include "generators/ui/PatternAidsController.h"
#include "generators/ui/TfrmDiceCup.h"
#include "generators/ui/TfrmLetterStampSimulator.h"
#include "geometry/GeometryHelpers.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "platform/FileLock.h"
#include "platform/ShownText.h"
#include "support/MainWindowFixture.h"
#include "support/RecordingExchangePrompts.h"
#include "support/ShapeFactory.h"
#include "support/TestEnvironment.h"
#include "tools/EditContext.h"
#include "tools/ui/LintController.h"
#include "tools/ui/PrickingController.h"
#include "tools/ui/ToolsController.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <algorithm>
#include <cmath>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <numbers>
#include <set>

using namespace skivora;
using namespace skivora::ui;
using ::testing::HasSubstr;

namespace {

// A route's holes are laid along its pieces flattened as BEZIER outlines are (0.3 mm).
constexpr double kOnSeam = 0.3;

// Distance from p to a LINE, BEZIER or circle, sampled finely along the exact curve.
double distanceToCurve(const TSK_Path& s, TPointF p)
{
  if (s.FShapeType == TShapeKind::Ellipse) return std::abs(PointDistance(p, s.FCenter) - s.FWidth / 2);
  const bool line = s.FShapeType == TShapeKind::Line;
  const TPointF c1 = line ? s.FStartPt : s.FBezierCp1, c2 = line ? s.FEndPt : s.FBezierCp2;
  double best = 1e30;
  constexpr int kSamples = 20000;
  for (int i = 0; i <= kSamples; ++i) {
    const double t = double(i) / kSamples, u = 1 - t;
    const double x = u * u * u * s.FStartPt.x + 3 * u * u * t * c1.x + 3 * u * t * t * c2.x + t * t * t * s.FEndPt.x;
    const double y = u * u * u * s.FStartPt.y + 3 * u * u * t * c1.y + 3 * u * t * t * c2.y + t * t * t * s.FEndPt.y;
    best = std::min(best, std::hypot(x - p.x, y - p.y));
  }
  return best;
}

class PatternAidsWindow : public test::MainWindowFixture {
protected:
  PatternAidsWindow() : MainWindowFixture("pattern-aids-window") {}

  void SetUp() override
  {
    MainWindowFixture::SetUp();
    if (HasFatalFailure()) return;
    auto prompts = std::make_unique<test::RecordingExchangePrompts>();
    prompts_ = prompts.get();
    aids().setPrompts(std::move(prompts));
    auto stampPrompts = std::make_unique<test::RecordingExchangePrompts>();
    stampPrompts_ = stampPrompts.get();
    stamps().setPrompts(std::move(stampPrompts));
  }

  PatternAidsController& aids() { return window->patternAids(); }
  TfrmDiceCup& cup() { return aids().diceCupDialog(); }
  TfrmLetterStampSimulator& stamps() { return aids().letterStampDialog(); }
  PrickingController& pricking() { return window->pricking(); }

  void addLine(TPointF a, TPointF b)
  {
    auto line = test::makeLine(a, b, doc().getNextID());
    doc().add(std::move(line), 0);
  }

  void setCup(double top, double bottom, double height, bool rim = true)
  {
    cup().nbDC_TopD->setValue(top);
    cup().nbDC_BottomD->setValue(bottom);
    cup().nbDC_CupHeight->setValue(height);
    cup().chkStitchTopRim->setChecked(rim);
  }

  // Holes on the shapes: within the flattening tolerance of their true curves.
  size_t holesOn(const std::vector<TSK_Path*>& shapes)
  {
    size_t n = 0;
    for (const TSK_Path* hole : doc()) {
      if (hole->FShapeType != TShapeKind::StitchHole) continue;
      bool on = false;
      for (const TSK_Path* shape : shapes) on = on || distanceToCurve(*shape, hole->FCenter) < kOnSeam;
      if (on) ++n;
    }
    return n;
  }

  std::filesystem::path stampFile() { return window->state().settings.FAppDataPath / kLetterStampFileName; }

  test::RecordingExchangePrompts* prompts_ = nullptr;
  test::RecordingExchangePrompts* stampPrompts_ = nullptr;
};

float distance(TPointF a, TPointF b)
{
  return PointDistance(a, b);
}

} // namespace

TEST_F(PatternAidsWindow, CupBottomSeamMatchesTheBottomAndAnUntickedRimStaysBare)
{
  setCup(60, 50, 90, false);
  const auto shapes = aids().actSecret_MakeDiceCupExecute();
  ASSERT_TRUE(shapes);
  EXPECT_TRUE(prompts_->errors.empty());
  ASSERT_GE(shapes->bottomHoles, 2);
  EXPECT_EQ(holesOn(shapes->lowerLine), size_t(shapes->bottomHoles));
  EXPECT_EQ(holesOn({shapes->bottomStitchLine}), size_t(shapes->bottomHoles));
  ASSERT_TRUE(shapes->A && shapes->B && shapes->C && shapes->D);
  // The rim's line has only the side seams' end holes, no row of its own.
  EXPECT_LE(holesOn(shapes->upperLine), 2u);
  EXPECT_EQ(shapes->lowerLine.front()->FPalletIndex, kDiceCupStitchPaletteIndex);
  // The side seams are ss (2.5) along the stitching lines from their ends.
  EXPECT_NEAR(distance(*shapes->A, shapes->lowerLine.front()->FStartPt), 2.5f, 0.01f);
  EXPECT_NEAR(distance(*shapes->D, shapes->upperLine.back()->FEndPt), 2.5f, 0.01f);
  // One undo step takes the whole cup away.
  const size_t undoSteps = window->state().undo.FUndoList.size();
  EXPECT_GE(undoSteps, 2u);
  EXPECT_TRUE(UndoLastChange(window->tools().editContext()));
  EXPECT_TRUE(doc().isEmpty());
}

TEST_F(PatternAidsWindow, CupMarksTakeTheMarkLengthOfTheDistanceMarkingTab)
{
  ASSERT_TRUE(window->numberBoxes().nbMarkLen1);
  window->numberBoxes().nbMarkLen1->setValue(6.0);
  setCup(60, 50, 90, false);
  const auto shapes = aids().actSecret_MakeDiceCupExecute();
  ASSERT_TRUE(shapes && shapes->A && shapes->D);
  for (const TPointF mark : {*shapes->A, *shapes->B, *shapes->C, *shapes->D}) {
    const TSK_Path* tick = nullptr;
    for (const TSK_Path* s : doc())
      if (s->FShapeType == TShapeKind::Line && distance((s->FStartPt + s->FEndPt) * 0.5f, mark) < 1e-3f) tick = s;
    ASSERT_NE(tick, nullptr);
    EXPECT_NEAR(distance(tick->FStartPt, tick->FEndPt), 6.0f, 1e-3f);
  }
}

TEST_F(PatternAidsWindow, CupWithTheRimTickedPricksTheRim)
{
  setCup(60, 50, 90, true);
  const auto shapes = aids().actSecret_MakeDiceCupExecute();
  ASSERT_TRUE(shapes);
  EXPECT_GT(holesOn(shapes->upperLine), 4u);
}

TEST_F(PatternAidsWindow, EqualDiametersGiveARectanglePiTimesTheBottomLong)
{
  setCup(50, 50, 90);
  const auto shapes = aids().actSecret_MakeDiceCupExecute();
  ASSERT_TRUE(shapes);
  const double length = std::numbers::pi * (50 + 2 * 0.58 * 2);
  ASSERT_EQ(shapes->outerArc.size(), 1u);
  EXPECT_NEAR(distance(shapes->outerArc[0]->FStartPt, shapes->outerArc[0]->FEndPt), length, 1e-3);
  EXPECT_NEAR(distance(shapes->edgeAtAngle->FStartPt, shapes->edgeAtAngle->FEndPt), 90, 1e-3);
  // The stitching lines lie inside the rectangle.
  const float left = shapes->innerArc[0]->FStartPt.x;
  EXPECT_NEAR(shapes->lowerLine.front()->FStartPt.x, left + 3, 1e-3);
  EXPECT_NEAR(shapes->upperLine.front()->FStartPt.x, left + 90 - 3, 1e-3);
  EXPECT_EQ(holesOn(shapes->lowerLine), size_t(shapes->bottomHoles));
}

TEST_F(PatternAidsWindow, WideShallowCupHasLinesAlongTheWholeArcs)
{
  setCup(100, 40, 50); // a sector of about 185°
  const auto shapes = aids().actSecret_MakeDiceCupExecute();
  ASSERT_TRUE(shapes);
  EXPECT_GT(shapes->outerArc.size(), 1u);
  EXPECT_GT(shapes->innerArc.size(), 1u);
  // Each stitching line runs from one end of its arc to the other, sd or st inside.
  EXPECT_NEAR(distance(shapes->lowerLine.front()->FStartPt, shapes->innerArc.front()->FStartPt), 3, 0.01);
  EXPECT_NEAR(distance(shapes->lowerLine.back()->FEndPt, shapes->innerArc.back()->FEndPt), 3, 0.01);
  EXPECT_NEAR(distance(shapes->upperLine.front()->FStartPt, shapes->outerArc.front()->FStartPt), 3, 0.01);
  EXPECT_NEAR(distance(shapes->upperLine.back()->FEndPt, shapes->outerArc.back()->FEndPt), 3, 0.01);
  // The rim's row runs along the rim, not the shorter way round over the seams and the bottom line.
  EXPECT_EQ(holesOn(shapes->lowerLine), size_t(shapes->bottomHoles));
  EXPECT_GT(holesOn(shapes->upperLine), size_t(shapes->bottomHoles));
  // The bottom lies clear of the wall.
  const float bottomRight = shapes->bottom->FCenter.x + shapes->bottom->FWidth / 2;
  for (const TSK_Path* piece : shapes->outerArc) EXPECT_LT(bottomRight, piece->FStartPt.x);
}

TEST_F(PatternAidsWindow, WiderAtTheBottomMatchesTheCountOnTheOuterSeam)
{
  setCup(50, 60, 90);
  const auto shapes = aids().actSecret_MakeDiceCupExecute();
  ASSERT_TRUE(shapes);
  // The lower line follows the outer arc (the bottom's radius), inside the wall.
  EXPECT_NEAR(distance(shapes->lowerLine.front()->FStartPt, shapes->outerArc.front()->FStartPt), 3, 0.01);
  EXPECT_NEAR(distance(shapes->upperLine.front()->FStartPt, shapes->innerArc.front()->FStartPt), 3, 0.01);
  EXPECT_EQ(holesOn(shapes->lowerLine), size_t(shapes->bottomHoles));
}

TEST_F(PatternAidsWindow, DrawingFarLeftGivesTheSameCupShifted)
{
  setCup(60, 50, 90);
  const auto alone = aids().actSecret_MakeDiceCupExecute();
  ASSERT_TRUE(alone);
  std::vector<TPointF> ownPoints;
  for (const TSK_Path* s : doc()) ownPoints.push_back(s->FStartPt - alone->outerArc[0]->FStartPt);
  ASSERT_TRUE(UndoLastChange(window->tools().editContext()));

  addLine({-3000, 0}, {-2500, 0});
  const auto shifted = aids().actSecret_MakeDiceCupExecute();
  ASSERT_TRUE(shifted);
  EXPECT_LT(shifted->outerArc[0]->FStartPt.x, -2000);
  std::vector<TPointF> points;
  for (const TSK_Path* s : doc())
    if (s != doc()[0]) points.push_back(s->FStartPt - shifted->outerArc[0]->FStartPt);
  ASSERT_EQ(points.size(), ownPoints.size());
  for (size_t i = 0; i < points.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(points[i].x, ownPoints[i].x, 0.01);
    EXPECT_NEAR(points[i].y, ownPoints[i].y, 0.01);
  }
}

// Regression: a 70/50/100 cup on an empty drawing brought up the drawing check's red banner. The
// side-seam marks B and C lie ss = 2.5 mm along the stitching lines from the straight edge at
// angle 0 and stood square to the lines there, turned off the axis by ss / R (0.302° and 0.256°
// in the default cup, 0.409° in the 70/50/100 one: past the marks' 0.1° snap, within the check's
// 0.5°), and the seam line between them was a few hundred-thousandths of a millimetre off the
// horizontal. The seam and its marks now lie along the edge, exactly horizontal, the seam's ends
// still on the stitching lines; no cup leaves a warning.
TEST_F(PatternAidsWindow, DrawingCheckFindsNothingInTheCups)
{
  const struct {
    double top, bottom, height;
  } cups[] = {{60, 50, 90}, {70, 50, 100}, {60, 60, 90}};
  for (const auto& c : cups) {
    SCOPED_TRACE(std::to_string(int(c.top)) + "/" + std::to_string(int(c.bottom)) + "/" +
                 std::to_string(int(c.height)));
    while (UndoLastChange(window->tools().editContext())) {
    }
    ASSERT_EQ(doc().count(), 0);
    setCup(c.top, c.bottom, c.height);
    const auto shapes = aids().actSecret_MakeDiceCupExecute();
    ASSERT_TRUE(shapes && shapes->B && shapes->C);
    window->lint().RunDrawingLint();
    EXPECT_TRUE(window->lint().FLintWarnings().empty()) << window->lint().FLintWarnings().front().Info;

    // The seam B–C runs along the edge at angle 0, and each of its marks along it, centred on
    // its end, which lies on its stitching line.
    EXPECT_EQ(shapes->B->y, shapes->C->y);
    for (const TPointF end : {*shapes->B, *shapes->C}) {
      const TSK_Path* tick = nullptr;
      for (const TSK_Path* s : doc())
        if (s->FShapeType == TShapeKind::Line && PointDistance(s->FStartPt, s->FEndPt) < 5 &&
            distance((s->FStartPt + s->FEndPt) * 0.5f, end) < 1e-4f)
          tick = s;
      ASSERT_TRUE(tick) << end.x;
      EXPECT_EQ(tick->FStartPt.y, tick->FEndPt.y);
      double nearest = 1e9;
      for (const std::vector<TSK_Path*>* line : {&shapes->lowerLine, &shapes->upperLine})
        for (const TSK_Path* piece : *line) nearest = std::min(nearest, distanceToCurve(*piece, end));
      EXPECT_LT(nearest, kOnSeam) << end.x;
    }
  }
}

TEST_F(PatternAidsWindow, RefusedCupDrawsNothingAndPutsEveryChoiceBack)
{
  pricking().nbNumOfStitchingHoles->setValue(17);
  pricking().rbFixedPitch->setChecked(true);
  window->canvas().SelectPalette(5);
  setCup(60, 10, 90);                            // sb 3 on each side of a 10 mm bottom leaves 4 mm: fine
  cup().nbDC_OffsetToStitchLine_sb->setValue(6); // ... 6 does not fit
  EXPECT_FALSE(aids().actSecret_MakeDiceCupExecute());
  ASSERT_EQ(prompts_->errors.size(), 1u);
  EXPECT_TRUE(doc().isEmpty());
  ASSERT_TRUE(pricking().rbFixedPitch->isChecked());

  cup().nbDC_OffsetToStitchLine_sb->setValue(3);
  ASSERT_TRUE(aids().actSecret_MakeDiceCupExecute()) << prompts_->errors.back().toStdString();
  EXPECT_TRUE(pricking().rbFixedPitch->isChecked());
  EXPECT_EQ(pricking().nbNumOfStitchingHoles->Value(), 17);
  EXPECT_EQ(window->canvas().FPalletList().GetSelectedPalletIndex(), 5);
  EXPECT_TRUE(window->state().input.Clicked_Points.empty());
}

TEST_F(PatternAidsWindow, CupLengthBoxesTakeArithmeticInTheSharedEditor)
{
  TfrmDiceCup& d = cup();
  const QList<TNumberBox*> lengths{d.nbDC_TopD,
                                   d.nbDC_BottomD,
                                   d.nbDC_CupHeight,
                                   d.nbDC_LeatherThickness,
                                   d.nbDC_OffsetToStitchLine_sb,
                                   d.nbDC_OffsetToStitchLine_ss,
                                   d.nbDC_OffsetToStitchLine_sd,
                                   d.nbDC_OffsetToStitchLine_st};
  TGlobalEdit& overlay = window->globalEdit();
  const auto clickOn = [](QWidget* w) {
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      QMouseEvent e(type, QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                    type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(w, &e);
    }
  };
  const auto press = [](QWidget* w, int key, const QString& text) {
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &e);
  };
  prompts_->dialog = [&](QDialog& dialog) {
    dialog.show();
    for (TNumberBox* box : lengths) {
      SCOPED_TRACE(box->objectName().toStdString());
      clickOn(box);
      EXPECT_EQ(overlay.NumberBox(), box);
      if (!overlay.Edit()) continue;
      overlay.Edit()->selectAll();
      for (const QChar c : QString("30+32")) press(overlay.Edit(), c.unicode(), QString(c));
      press(overlay.Edit(), Qt::Key_Return, "\r");
      for (int i = 0; i < 3; ++i) QApplication::processEvents();
      EXPECT_EQ(box->Value(), 62);
    }
    // The correction factor is a percentage, not a length: no overlay.
    clickOn(d.nbDC_CompensationFactor);
    EXPECT_NE(overlay.NumberBox(), d.nbDC_CompensationFactor);
    dialog.hide();
    return false;
  };
  EXPECT_FALSE(aids().actSecret_MakeDiceCupExecute());
  const DiceCupInputs in = d.inputs();
  EXPECT_EQ(in.topDiameter, 62);
  EXPECT_EQ(in.upperOffset, 62);
  EXPECT_EQ(in.compensationPercent, 58);
}

TEST_F(PatternAidsWindow, CancelledCupDialogDrawsNothing)
{
  prompts_->dialog = [](QDialog&) { return false; };
  EXPECT_FALSE(aids().actSecret_MakeDiceCupExecute());
  EXPECT_TRUE(doc().isEmpty());
}

TEST_F(PatternAidsWindow, BoundaryOnAnEmptyDrawingSaysSo)
{
  aids().btnDrawOuterOffsetEdgeClick();
  ASSERT_EQ(prompts_->errors.size(), 1u);
  EXPECT_EQ(prompts_->errors[0], "At least one shape is required to draw boundary.");
  EXPECT_TRUE(doc().isEmpty());
}

TEST_F(PatternAidsWindow, BoundaryInTheFramePenAtTheTypedMargin)
{
  addLine({0, 0}, {100, 50});
  window->canvas().SelectPalette(2);
  prompts_->texts = {"1,5"};
  aids().actDrawBoundary->trigger();
  ASSERT_EQ(doc().count(), 5);
  const TDrawPallet& entry = window->canvas().FPalletList()[kBoundaryPaletteIndex];
  EXPECT_EQ(doc()[1]->FStartPt, (TPointF{-1.5f, -1.5f}));
  EXPECT_EQ(doc()[3]->FStartPt, (TPointF{101.5f, 51.5f}));
  for (int i = 1; i < 5; ++i) {
    EXPECT_EQ(doc()[i]->FPalletIndex, kBoundaryPaletteIndex);
    EXPECT_EQ(doc()[i]->FColor, entry.GetColor());
    EXPECT_EQ(doc()[i]->FThickness, entry.FThickness);
  }
  // Cancelled: nothing.
  prompts_->texts.clear();
  aids().btnDrawOuterOffsetEdgeClick();
  EXPECT_EQ(doc().count(), 5);
}

TEST_F(PatternAidsWindow, StampSetMadeCountedAndFramedAtTheMouse)
{
  window->state().input.FLastMousePos = window->canvas().canvasScene().view().worldToScreen(TPointF{10, 20});
  stampPrompts_->texts = {"Mine"};
  prompts_->dialog = [this](QDialog&) {
    stamps().btnLS_AddFontClick();
    stamps().btnLS_SaveClick(false);
    stamps().memoText->setPlainText("AB\nA");
    stamps().calcUsage();
    EXPECT_TRUE(stamps().btnLS_MakePlaceholder->isEnabled());
    stamps().btnLS_MakePlaceholderClick();
    return true;
  };
  aids().actSecret_letter_stamp_simulatorExecute();
  EXPECT_THAT(stamps().memoUsage->toPlainText().toStdString(),
              HasSubstr("Size: 6.00mm x 14.00mm\n[A]=2 (-2)\n[B]=1 (-1)"));
  ASSERT_EQ(stamps().fontSets().items.size(), 1u);
  EXPECT_EQ(stamps().fontSets().items[0]->LetterStamps.size(), 94u);
  ASSERT_EQ(doc().count(), 4);
  EXPECT_EQ(doc()[0]->FStartPt, (TPointF{10, 20}));
  EXPECT_EQ(doc()[1]->FStartPt, (TPointF{16, 20}));
  EXPECT_EQ(doc()[2]->FStartPt, (TPointF{16, 34}));
  const int32_t group = doc()[0]->FGroupID;
  EXPECT_GT(group, 0);
  for (const TSK_Path* line : doc()) {
    EXPECT_EQ(line->FGroupID, group);
    EXPECT_NE(line->ID(), group);
    EXPECT_TRUE(line->FSelected);
  }
  EXPECT_TRUE(window->state().input.FIsShapeDragging);
  // The file holds the set.
  const LetterStampFileContent file = readLetterStampFile(stampFile());
  ASSERT_EQ(file.sets.size(), 1u);
  EXPECT_EQ(file.sets[0]->Name, "Mine");
}

TEST_F(PatternAidsWindow, StampDialogClosedWithoutFrameDrawsNothingAndNoCountedLineKeepsFrameOff)
{
  stampPrompts_->texts = {"Set"};
  prompts_->dialog = [this](QDialog&) {
    stamps().btnLS_AddFontClick();
    stamps().btnLS_SaveClick(false);
    stamps().memoText->setPlainText("`");
    stamps().calcUsage();
    EXPECT_FALSE(stamps().btnLS_MakePlaceholder->isEnabled());
    return false;
  };
  aids().actSecret_letter_stamp_simulatorExecute();
  EXPECT_TRUE(doc().isEmpty());
}

TEST_F(PatternAidsWindow, TakenNameIsAskedAgainAndABadCellChangesNothing)
{
  prompts_->dialog = [this](QDialog&) {
    stampPrompts_->texts = {"Mine"};
    stamps().btnLS_AddFontClick();
    stamps().btnLS_SaveClick(false);
    // The same name again: refused with a message, then another.
    stampPrompts_->texts = {"Mine", "Other"};
    stamps().btnLS_AddFontClick();
    stamps().btnLS_SaveClick(false);
    EXPECT_EQ(stampPrompts_->errors.size(), 1u);
    // Renaming "Other" to "Mine" is refused too, and giving up keeps "Other".
    stampPrompts_->texts = {"Mine"};
    stamps().btnLS_RenameClick();
    EXPECT_EQ(stampPrompts_->errors.size(), 2u);
    EXPECT_EQ(stamps().SelectedFontSet()->Name, "Other");

    const std::string before = test::readFileBytes(stampFile());
    stamps().btnLS_EditFontClick();
    stamps().sgrid->item(2, 1)->setText("x");
    EXPECT_TRUE(stamps().isModified());
    stamps().btnLS_SaveClick(false);
    EXPECT_EQ(stampPrompts_->errors.size(), 3u);
    EXPECT_THAT(stampPrompts_->errors.back().toStdString(), HasSubstr("3"));
    EXPECT_EQ(test::readFileBytes(stampFile()), before);
    EXPECT_EQ(stamps().SelectedFontSet()->LetterStamps.size(), 94u);
    EXPECT_TRUE(stamps().onEditorPage());
    // Leaving with the change asks first; No stays.
    stampPrompts_->yes = false;
    stamps().btnLS_CloseClick();
    EXPECT_TRUE(stamps().onEditorPage());
    return false;
  };
  aids().actSecret_letter_stamp_simulatorExecute();
  const LetterStampFileContent file = readLetterStampFile(stampFile());
  ASSERT_EQ(file.sets.size(), 2u);
  EXPECT_EQ(file.sets[1]->Name, "Other");
}

TEST_F(PatternAidsWindow, DamagedStampFileIsReadInPartAndKeptBeforeItIsRewritten)
{
  const std::string damaged = R"({"letter_height":5,"gap":1,"font_sets":[{"stamps":[]},)"
                              R"({"name":"Good","stamps":[{"lt":"A","w":5,"q":1},{"lt":"B"}]}]})";
  test::writeFileBytes(stampFile(), damaged);
  prompts_->dialog = [this](QDialog&) {
    EXPECT_EQ(stampPrompts_->errors.size(), 1u);
    EXPECT_EQ(stamps().nbLS_LetterHeight->Value(), 5);
    EXPECT_EQ(stamps().cmbLS_FontSet->count(), 1);
    stampPrompts_->texts = {"Better"};
    stamps().btnLS_RenameClick();
    return false;
  };
  aids().actSecret_letter_stamp_simulatorExecute();
  auto backup = stampFile();
  backup += ".bak";
  EXPECT_EQ(test::readFileBytes(backup), damaged);
  EXPECT_EQ(readLetterStampFile(stampFile()).sets.at(0)->Name, "Better");
}

// A damaged settings file beside an older backup: that backup stays, the damaged bytes go to the
// next free name at the opening, and the message names that file; the sets saved then are written.
TEST_F(PatternAidsWindow, DamagedStampFileBesideAnOlderBackupIsKeptUnderAFreeNameAndTold)
{
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {{"a set without a name", R"({"font_sets":[{"stamps":[]},{"name":"Good"}]})"},
               {"not JSON", "{\"font_sets\":[{\"name\":\"Go"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto backup = stampFile(), second = stampFile();
    backup += ".bak";
    second += ".bak2";
    std::filesystem::remove(second);
    test::writeFileBytes(backup, "an older backup");
    test::writeFileBytes(stampFile(), c.bytes);
    stampPrompts_->errors.clear();
    prompts_->dialog = [this, &second](QDialog&) {
      EXPECT_EQ(stampPrompts_->errors.size(), 1u);
      if (!stampPrompts_->errors.empty()) {
        EXPECT_THAT(stampPrompts_->errors[0].toStdString(), HasSubstr(second.string()));
      }
      stampPrompts_->texts = {"Saved"};
      stamps().btnLS_AddFontClick();
      stamps().btnLS_SaveClick(false);
      return false;
    };
    aids().actSecret_letter_stamp_simulatorExecute();
    EXPECT_EQ(test::readFileBytes(backup), "an older backup");
    EXPECT_EQ(test::readFileBytes(second), c.bytes);
    EXPECT_EQ(stampPrompts_->errors.size(), 1u) << "told once";
    const LetterStampFileContent file = readLetterStampFile(stampFile());
    ASSERT_FALSE(file.sets.empty());
    EXPECT_EQ(file.sets.back()->Name, "Saved");
  }
}

TEST_F(PatternAidsWindow, ImportAddsOnlyNewNames)
{
  const auto other = test::makeScratchFolder("stamp-import") / "in.skls";
  test::writeFileBytes(other, R"({"font_sets":[{"name":"Mine","font_face":"X"},{"name":"New"}]})");
  prompts_->dialog = [this, other](QDialog&) {
    stampPrompts_->texts = {"Mine"};
    stamps().btnLS_AddFontClick();
    stamps().btnLS_SaveClick(false);
    stampPrompts_->openFiles = {QString::fromStdString(other.string())};
    stamps().btnLS_ImportClick();
    return false;
  };
  aids().actSecret_letter_stamp_simulatorExecute();
  const LetterStampFileContent file = readLetterStampFile(stampFile());
  ASSERT_EQ(file.sets.size(), 2u);
  EXPECT_EQ(file.sets[0]->FontFace, "Arial");
  EXPECT_EQ(file.sets[1]->Name, "New");
  EXPECT_EQ(file.letterHeight, 7.0);
}

// Two windows each with the letter-stamp dialog open: A saves set "One", then B saves set "Two"
// from its open dialog. The file keeps both.
TEST(LetterStampWindows, SetsSavedInTwoOpenDialogsAreBothKept)
{
  const std::filesystem::path folder = test::makeScratchFolder("stamp-two-dialogs");
  TfrmLetterStampSimulator a, b;
  test::RecordingExchangePrompts* prompts[2] = {};
  TfrmLetterStampSimulator* dialogs[2] = {&a, &b};
  for (int i = 0; i < 2; ++i) {
    auto p = std::make_unique<test::RecordingExchangePrompts>();
    prompts[i] = p.get();
    dialogs[i]->setPrompts(std::move(p));
    dialogs[i]->setAppDataPath(folder);
    dialogs[i]->prepareToShow();
  }
  const char* names[2] = {"One", "Two"};
  for (int i = 0; i < 2; ++i) {
    prompts[i]->texts = {names[i]};
    dialogs[i]->btnLS_AddFontClick();
    dialogs[i]->btnLS_SaveClick(false);
    EXPECT_TRUE(prompts[i]->errors.empty());
  }
  const LetterStampFileContent file = readLetterStampFile(folder / kLetterStampFileName);
  std::vector<std::string> kept;
  for (const auto& set : file.sets) kept.push_back(set->Name);
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(kept, (std::vector<std::string>{"One", "Two"}));
}

// Two windows save a set of the same name, each from its open dialog: the file keeps both, and
// the next opening shows both.
TEST(LetterStampWindows, SetsOfOneNameSavedInTwoOpenDialogsAreBothKeptAndShown)
{
  const std::filesystem::path folder = test::makeScratchFolder("stamp-same-name");
  TfrmLetterStampSimulator a, b, later;
  test::RecordingExchangePrompts* prompts[3] = {};
  TfrmLetterStampSimulator* dialogs[3] = {&a, &b, &later};
  for (int i = 0; i < 3; ++i) {
    auto p = std::make_unique<test::RecordingExchangePrompts>();
    prompts[i] = p.get();
    dialogs[i]->setPrompts(std::move(p));
    dialogs[i]->setAppDataPath(folder);
  }
  for (int i = 0; i < 2; ++i) dialogs[i]->prepareToShow();
  for (int i = 0; i < 2; ++i) {
    prompts[i]->texts = {"Custom"};
    dialogs[i]->btnLS_AddFontClick();
    dialogs[i]->btnLS_SaveClick(false);
    EXPECT_TRUE(prompts[i]->errors.empty());
  }
  const LetterStampFileContent file = readLetterStampFile(folder / kLetterStampFileName);
  ASSERT_EQ(file.sets.size(), 2u);
  EXPECT_EQ(file.sets[0]->Name, "Custom");
  EXPECT_EQ(file.sets[1]->Name, "Custom");
  later.prepareToShow();
  EXPECT_EQ(later.cmbLS_FontSet->count(), 2);
  EXPECT_TRUE(prompts[2]->errors.empty());
}

// Another window holds the set file's lock: a rename, a delete and the save of a new set each
// wait, fail and are told in the window's language (German here), and none is shown as done: the
// list keeps what the file holds, and the save leaves the user in the editor with the grid as
// typed. Once the other window let go, the same save goes through.
TEST_F(PatternAidsWindow, ChangesTheBusyStampFileCannotTakeAreToldAndNotShownAsDone)
{
  window->ApplyLanguage("de");
  const std::string busy = "kann nicht geschrieben werden: Ein anderes Fenster des Programms hielt die Datei belegt.";
  prompts_->dialog = [&](QDialog&) {
    stampPrompts_->texts = {"Kept"};
    stamps().btnLS_AddFontClick();
    stamps().btnLS_SaveClick(false);
    EXPECT_TRUE(stampPrompts_->errors.empty());
    auto other = std::make_unique<FileLock>(sideFileLockOf(stampFile()), std::chrono::milliseconds(0));
    EXPECT_TRUE(other->locked());

    stampPrompts_->texts = {"Renamed"};
    stamps().btnLS_RenameClick();
    EXPECT_EQ(stamps().SelectedFontSet()->Name, "Kept");
    EXPECT_EQ(stamps().cmbLS_FontSet->currentText().toStdString(), "Kept");
    stampPrompts_->yes = true;
    stamps().btnLS_DeleteFontClick();
    EXPECT_EQ(stamps().fontSets().items.size(), 1u);
    EXPECT_EQ(stamps().cmbLS_FontSet->count(), 1);

    stampPrompts_->texts = {"Busy1"};
    stamps().btnLS_AddFontClick();
    stamps().sgrid->item(0, 1)->setText("7");
    stamps().btnLS_SaveClick(true);
    EXPECT_TRUE(stamps().onEditorPage());
    EXPECT_EQ(stamps().sgrid->item(0, 1)->text().toStdString(), "7");
    EXPECT_TRUE(stamps().isModified());
    EXPECT_EQ(stamps().fontSets().items.size(), 1u);
    EXPECT_EQ(stamps().cmbLS_FontSet->count(), 1);
    EXPECT_EQ(stamps().cmbLS_FontSet->currentText().toStdString(), "Kept");
    EXPECT_EQ(stampPrompts_->errors.size(), 3u);
    for (const QString& error : stampPrompts_->errors) EXPECT_THAT(error.toStdString(), HasSubstr(busy));

    other.reset();
    stampPrompts_->texts = {"Busy1"};
    stamps().btnLS_SaveClick(true);
    EXPECT_FALSE(stamps().onEditorPage());
    EXPECT_EQ(stamps().cmbLS_FontSet->currentText().toStdString(), "Busy1");
    EXPECT_EQ(stampPrompts_->errors.size(), 3u);
    return false;
  };
  aids().actSecret_letter_stamp_simulatorExecute();
  const LetterStampFileContent file = readLetterStampFile(stampFile());
  ASSERT_EQ(file.sets.size(), 2u);
  EXPECT_EQ(file.sets[0]->Name, "Kept");
  EXPECT_EQ(file.sets[1]->Name, "Busy1");
  ASSERT_FALSE(file.sets[1]->LetterStamps.empty());
  EXPECT_EQ(file.sets[1]->LetterStamps[0].Quantity, 7);
}

namespace {

struct StampWindows {
  explicit StampWindows(const std::string& name, size_t count) : folder(test::makeScratchFolder(name))
  {
    for (size_t i = 0; i < count; ++i) {
      dialogs.push_back(std::make_unique<TfrmLetterStampSimulator>());
      auto p = std::make_unique<test::RecordingExchangePrompts>();
      prompts.push_back(p.get());
      dialogs.back()->setPrompts(std::move(p));
      dialogs.back()->setAppDataPath(folder);
    }
  }
  // A new set saved in dialog i.
  void save(size_t i, const char* name, const char* face = "Arial")
  {
    prompts[i]->texts = {name};
    dialogs[i]->btnLS_AddFontClick();
    dialogs[i]->edFontName->setText(face);
    dialogs[i]->btnLS_SaveClick(false);
    EXPECT_TRUE(prompts[i]->errors.empty());
  }
  std::filesystem::path folder;
  std::vector<std::unique_ptr<TfrmLetterStampSimulator>> dialogs;
  std::vector<test::RecordingExchangePrompts*> prompts;
};

std::vector<std::string> comboTexts(const QComboBox& combo)
{
  std::vector<std::string> texts;
  for (int i = 0; i < combo.count(); ++i) texts.push_back(combo.itemText(i).toStdString());
  return texts;
}

} // namespace

// Three windows save a set named "Custom", two of them in one face: the next opening lists all
// three apart, and so does each window's own list once it holds two of them.
TEST(LetterStampWindows, SetsOfOneNameShowTheirFontFaceOrNumber)
{
  StampWindows w("stamp-same-name-labels", 4);
  for (size_t i = 0; i < 3; ++i) w.dialogs[i]->prepareToShow();
  w.save(0, "Custom", "Arial");
  w.save(1, "Custom", "Futura");
  w.save(2, "Custom", "Arial");
  w.dialogs[3]->prepareToShow();
  EXPECT_EQ(comboTexts(*w.dialogs[3]->cmbLS_FontSet),
            (std::vector<std::string>{"Custom (Arial, 1)", "Custom (Futura)", "Custom (Arial, 2)"}));
  w.save(3, "Mine", "Arial");
  EXPECT_EQ(w.dialogs[3]->cmbLS_FontSet->itemText(3).toStdString(), "Mine");
}

// Regression: set names that differ only by blanks at their ends ("Spezial", "Spezial ",
// "Spezial  ", as a file of another version or an edit by hand holds them) showed as three
// entries that read alike. They read apart, the file keeps the names as they are, and a typed
// name that differs from a set's only there is refused as taken.
TEST(LetterStampWindows, NamesDifferingInSpacesReadApart)
{
  StampWindows w("stamp-names-in-spaces", 1);
  TLS_FontSets sets;
  for (const char* name : {"Spezial", "Spezial ", "Spezial  "}) {
    sets.items.push_back(std::make_unique<TLS_FontSet>());
    sets.items.back()->Name = name;
  }
  const std::filesystem::path file = w.folder / kLetterStampFileName;
  writeLetterStampFile(file, 7, 0, sets);
  w.dialogs[0]->prepareToShow();
  const std::vector<std::string> texts = comboTexts(*w.dialogs[0]->cmbLS_FontSet);
  EXPECT_EQ(texts, (std::vector<std::string>{"Spezial (Arial, 1)", "Spezial (Arial, 2)", "Spezial (Arial, 3)"}));
  EXPECT_EQ(std::set<std::string>(texts.begin(), texts.end()).size(), 3u) << "no two entries read alike";

  w.prompts[0]->texts = {" Spezial\t"};
  w.dialogs[0]->btnLS_AddFontClick();
  w.dialogs[0]->btnLS_SaveClick(false);
  ASSERT_EQ(w.prompts[0]->errors.size(), 1u);
  EXPECT_EQ(w.prompts[0]->errors[0].toStdString(),
            "A font set of this name exists already. Please choose another name.");
  const LetterStampFileContent read = readLetterStampFile(file);
  ASSERT_EQ(read.sets.size(), 3u);
  EXPECT_EQ(read.sets[1]->Name, "Spezial ");
  EXPECT_EQ(read.sets[2]->Name, "Spezial  ");
}

// Regression: set names that differ only by a character that shows nothing (a zero-width space),
// by a no-break space for a space, or by "é" written as "e" and a combining accent, listed as two
// "Spezial", two "Mein Satz", two "Café"; renaming a set to "Spezi" U+200B "al" was taken and
// made a third. The list compares and shows names as they read, and such a name is refused as
// taken; the file keeps every name as it was.
TEST(LetterStampWindows, NamesDifferingInInvisibleCharactersOrAccentFormsReadApart)
{
  StampWindows w("stamp-names-invisible", 1);
  const std::vector<std::string> names = {"Spezial",        "Spez\u200Bial", "Mein Satz",
                                          "Mein\u00A0Satz", "Caf\u00E9",     "Cafe\u0301"};
  TLS_FontSets sets;
  for (const std::string& name : names) {
    sets.items.push_back(std::make_unique<TLS_FontSet>());
    sets.items.back()->Name = name;
  }
  const std::filesystem::path file = w.folder / kLetterStampFileName;
  writeLetterStampFile(file, 7, 0, sets);
  w.dialogs[0]->prepareToShow();
  const std::vector<std::string> texts = comboTexts(*w.dialogs[0]->cmbLS_FontSet);
  EXPECT_EQ(texts, (std::vector<std::string>{"Spezial (Arial, 1)", "Spezial (Arial, 2)", "Mein Satz (Arial, 1)",
                                             "Mein Satz (Arial, 2)", "Caf\u00E9 (Arial, 1)", "Caf\u00E9 (Arial, 2)"}));
  std::set<std::string> read;
  for (const std::string& text : texts) read.insert(ShownText(text));
  EXPECT_EQ(read.size(), texts.size()) << "no two entries read alike";

  // Each typed name reads like a set's name: each is refused, and nothing is renamed.
  const char* typed[] = {"Spezi\u200Bal", "Spe\u00ADzial\u2060", "Mein\u202FSatz", "Cafe\u0301\u200D"};
  w.dialogs[0]->cmbLS_FontSet->setCurrentIndex(4);
  for (const char* name : typed) {
    SCOPED_TRACE(name);
    w.prompts[0]->errors.clear();
    w.prompts[0]->texts = {name};
    w.dialogs[0]->btnLS_RenameClick();
    ASSERT_EQ(w.prompts[0]->errors.size(), 1u);
    EXPECT_EQ(w.prompts[0]->errors[0].toStdString(),
              "A font set of this name exists already. Please choose another name.");
  }
  EXPECT_EQ(comboTexts(*w.dialogs[0]->cmbLS_FontSet), texts);
  const LetterStampFileContent kept = readLetterStampFile(file);
  ASSERT_EQ(kept.sets.size(), names.size());
  for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(kept.sets[i]->Name, names[i]) << i;
}

// Window A deletes a set while window B, which read it before, renames it: B's change brings the
// set back under its new name, and B is told so; A hears nothing.
TEST(LetterStampWindows, ASetDeletedInOneWindowAndRenamedInAnotherComesBackAndIsTold)
{
  StampWindows w("stamp-deleted-renamed", 2);
  w.dialogs[0]->prepareToShow();
  w.save(0, "Keep");
  w.dialogs[1]->prepareToShow();
  w.prompts[0]->yes = true;
  w.dialogs[0]->btnLS_DeleteFontClick();
  ASSERT_TRUE(readLetterStampFile(w.folder / kLetterStampFileName).sets.empty());

  w.prompts[1]->texts = {"Kept"};
  w.dialogs[1]->btnLS_RenameClick();
  const LetterStampFileContent file = readLetterStampFile(w.folder / kLetterStampFileName);
  ASSERT_EQ(file.sets.size(), 1u);
  EXPECT_EQ(file.sets[0]->Name, "Kept");
  ASSERT_EQ(w.prompts[1]->information.size(), 1u);
  EXPECT_THAT(w.prompts[1]->information[0].toStdString(),
              HasSubstr("The font set \"Kept\" had been deleted in another window."));
  EXPECT_TRUE(w.prompts[0]->information.empty());
  EXPECT_TRUE(w.prompts[1]->errors.empty());
}

// Escape and the window's close box leave the editor as the Close button does: with the grid
// changed (also right after a save the file could not take) they ask first, and anything but Yes
// keeps the dialog open on the editor with the grid as typed; Yes closes it. Unchanged, they close
// at once.
TEST(LetterStampWindows, EscapeAndTheCloseBoxAskBeforeDroppingTheEditedGrid)
{
  const struct {
    const char* what;
    bool escape;     // else the close box
    bool failedSave; // the grid's save failed first: its lock held by another window
  } cases[] = {
      {"Escape", true, false},
      {"close box", false, false},
      {"Escape after a failed save", true, true},
      {"close box after a failed save", false, true},
  };
  const auto leave = [](TfrmLetterStampSimulator& d, bool escape) {
    if (escape) {
      QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
      QCoreApplication::sendEvent(d.sgrid, &press);
    } else {
      d.close();
    }
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    StampWindows w("stamp-escape", 1);
    TfrmLetterStampSimulator& d = *w.dialogs[0];
    test::RecordingExchangePrompts& prompts = *w.prompts[0];
    d.prepareToShow();
    d.show();
    d.btnLS_AddFontClick();
    d.sgrid->item(0, 1)->setText("7");
    std::unique_ptr<FileLock> other;
    if (c.failedSave) {
      other = std::make_unique<FileLock>(sideFileLockOf(w.folder / kLetterStampFileName), std::chrono::milliseconds(0));
      prompts.texts = {"Busy"};
      d.btnLS_SaveClick(false);
      ASSERT_EQ(prompts.errors.size(), 1u);
    }
    ASSERT_TRUE(d.onEditorPage());

    prompts.yes = false;
    leave(d, c.escape);
    EXPECT_EQ(prompts.questions.size(), 1u);
    if (!prompts.questions.empty()) {
      EXPECT_EQ(prompts.questions[0].toStdString(),
                "Font set is changed. Do you want to leave without saving the changes?");
    }
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(d.onEditorPage());
    EXPECT_EQ(d.sgrid->item(0, 1)->text().toStdString(), "7");

    prompts.yes = true;
    leave(d, c.escape);
    EXPECT_EQ(prompts.questions.size(), 2u);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Rejected);
  }
  // Nothing changed in the editor: no question.
  StampWindows w("stamp-escape-unchanged", 1);
  TfrmLetterStampSimulator& d = *w.dialogs[0];
  d.prepareToShow();
  d.show();
  d.btnLS_AddFontClick();
  d.close();
  EXPECT_FALSE(d.isVisible());
  EXPECT_TRUE(w.prompts[0]->questions.empty());
}

// An import the settings file cannot take (its lock held by another window) takes back the stamp
// height and gap it brought as well as its sets, so the next change does not write them.
TEST(LetterStampWindows, FailedImportPutsTheHeightAndGapBack)
{
  StampWindows w("stamp-failed-import", 1);
  TfrmLetterStampSimulator& d = *w.dialogs[0];
  test::RecordingExchangePrompts& prompts = *w.prompts[0];
  d.prepareToShow();
  w.save(0, "Kept");
  const auto imported = w.folder / "in.skls";
  test::writeFileBytes(imported, R"({"letter_height":9.5,"gap":2.5,"font_sets":[{"name":"New"}]})");
  auto other =
      std::make_unique<FileLock>(sideFileLockOf(w.folder / kLetterStampFileName), std::chrono::milliseconds(0));
  prompts.openFiles = {QString::fromStdString(imported.string())};
  d.btnLS_ImportClick();
  EXPECT_EQ(prompts.errors.size(), 1u);
  EXPECT_EQ(d.fontSets().items.size(), 1u);
  EXPECT_EQ(d.cmbLS_FontSet->count(), 1);
  EXPECT_EQ(d.nbLS_LetterHeight->Value(), 7.0);
  EXPECT_EQ(d.nbLS_LineGap->Value(), 0.0);

  // The next change, once the other window let go, writes the sizes the dialog had.
  other.reset();
  prompts.texts = {"Renamed"};
  d.btnLS_RenameClick();
  const LetterStampFileContent file = readLetterStampFile(w.folder / kLetterStampFileName);
  ASSERT_EQ(file.sets.size(), 1u);
  EXPECT_EQ(file.sets[0]->Name, "Renamed");
  EXPECT_EQ(file.letterHeight, 7.0);
  EXPECT_EQ(file.gap, 0.0);
}

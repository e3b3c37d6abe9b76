// The main window's number boxes: the 17 registered length boxes and their order, the one-shot
// set-up (overlay editor, conversion in inch mode, dimension decimals), unit changes, and the
// handlers: select on click, arithmetic on Enter with line length and ellipse size applied in
// millimetres, check boxes ticked by the user's changes but not by a unit conversion, typed text
// feeding live previews, and backdrop edits with and without an undo snapshot.
#include "shell/ui/NumberBoxRegistry.h"

#include "document/ui/GlobalEdit.h"
#include "support/NumberBoxUiSupport.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <gtest/gtest.h>
#include <vector>

using namespace skivora;
using namespace skivora::ui;
using namespace skivora::ui::test;

namespace {

// A stand-in for the main window's side panel with every box and button the handlers touch.
struct Panel {
  // Members are destroyed in reverse order, so this window, the parent of the boxes and buttons,
  // goes last. Whatever refers to the boxes has to be declared below it.
  QWidget window;
  MainNumberBoxes boxes;
  TGlobalEdit globalEdit;
  // Read through the lengthFormat action each time it is called. Assigning it changes how the next
  // Enter is understood, but converts no box by itself.
  TLengthFormatSettings settings = makeLengthFormatSettings(TUnitMode::umMM);

  std::vector<double> lineLengths;
  std::vector<std::pair<double, double>> ellipseSizes;
  // One entry per call, in call order: true for an edit with an undo snapshot, false for one
  // without.
  std::vector<bool> backdropEdits;
  std::vector<QString> errors;
  int refreshes = 0;
  int tangentScenes = 0;
  int fits = 0;
  std::vector<double> shapeShowsAt; // nbRectWidth1 when the shapes were shown again
  bool tangentMode = false;

  // Declared last and so destroyed first, while the boxes, the settings and the counters its
  // actions write to still exist.
  std::unique_ptr<NumberBoxRegistry> registry;

  // The top edge follows the window's child count, 2 pixels per child, which spreads the boxes
  // out. They still overlap, because each is 20 pixels high.
  TNumberBox* box(double value, double max = 1000)
  {
    auto* b = makeBox(&window, value, 0, max, 1, 10);
    b->setGeometry(0, int(window.children().size()) * 2, 80, 20);
    return b;
  }
  QCheckBox* check() { return new QCheckBox(&window); }

  Panel()
  {
    MainNumberBoxes& b = boxes;
    // The loop goes over the addresses of the struct's pointers, so each assignment fills the
    // field itself. All boxes start at 10 with a maximum of 1000, and the numbers expected in the
    // tests below build on that. A box that a handler uses has to be in this list.
    for (TNumberBox** p : {&b.nbArc_HalfMoonRatio,
                           &b.nbBackdropAngle,
                           &b.nbBackdropDpi,
                           &b.nbBackdropX1,
                           &b.nbBackdropY1,
                           &b.nbCenterLineLength1,
                           &b.nbCornerAngle,
                           &b.nbDMS_FontSize,
                           &b.nbDMS_Precision,
                           &b.nbDim_Gap1,
                           &b.nbEllipseXlen1,
                           &b.nbEllipseYlen1,
                           &b.nbFixedPitchLen1,
                           &b.nbFontSize,
                           &b.nbLineAngle,
                           &b.nbLineLength1,
                           &b.nbMandala_NumSections,
                           &b.nbMandala_Rotation,
                           &b.nbMandala_circle_factor,
                           &b.nbMarkLen1,
                           &b.nbMarkingDistance1,
                           &b.nbNotchAngle,
                           &b.nbNotchDepth1,
                           &b.nbNumDividingCenter,
                           &b.nbNumOfStitchingHoles,
                           &b.nbOffsetDist1,
                           &b.nbR,
                           &b.nbRectHeight1,
                           &b.nbRectWidth1,
                           &b.nbRforArc1,
                           &b.nbTextRadius1,
                           &b.nbTextRotation,
                           &b.nbTextTracking})
      *p = box(10);
    b.chkLineLength = check();
    b.chkEllipseXlen = check();
    b.chkEllipseYlen = check();
    b.chkRectWidth = check();
    b.chkRectHeight = check();
    // Radio buttons with the same parent exclude each other in Qt, so choosing one of these two
    // clears the other.
    b.rbLineRelativeAngle = new QRadioButton(&window);
    b.rbSetNumOfHoles = new QRadioButton(&window);

    // The lambdas hold the address of this Panel, so it must stay where it was built for as long
    // as the registry can call them.
    MainNumberBoxActions a;
    a.lengthFormat = [this] { return settings; };
    a.isTangentCircleMode = [this] { return tangentMode; };
    a.setupTangentScene = [this] { ++tangentScenes; };
    a.applyLineLength = [this](double mm) { lineLengths.push_back(mm); };
    a.applyEllipseSize = [this](double x, double y) { ellipseSizes.emplace_back(x, y); };
    a.refreshCanvas = [this] { ++refreshes; };
    a.applyBackdropEdits = [this](bool snapshot) { backdropEdits.push_back(snapshot); };
    a.fitLeftPanelScrollWidth = [this] { ++fits; };
    // Stores the width at the moment of the call. That tells a test whether the boxes were already
    // converted when the shapes were shown again.
    a.showShapesInBoxes = [this] { shapeShowsAt.push_back(boxes.nbRectWidth1->Value()); };
    a.reportError = [this](TNumberBox&, const QString& message) { errors.push_back(message); };
    registry = std::make_unique<NumberBoxRegistry>(boxes, a, globalEdit);
    // Only the handlers are connected here. The list of length boxes stays unregistered until a
    // test calls RegisterNumberBoxes or ApplyUnitModeOnce, so both states can be tested.
    registry->wireHandlers();
    activate(window);
  }

  // Puts the whole expression in at once and leaves the evaluation to the Return key.
  void enterText(TNumberBox* b, const QString& text)
  {
    b->setFocus();
    b->setText(text);
    pressKey(b, Qt::Key_Return);
  }
};

} // namespace

TEST(NumberBoxRegistry, RegistersSeventeenLengthBoxesInOrder)
{
  Panel p;
  p.registry->RegisterNumberBoxes();
  const MainNumberBoxes& b = p.boxes;
  const QList<TNumberBox*> expected{b.nbOffsetDist1,
                                    b.nbLineLength1,
                                    b.nbEllipseXlen1,
                                    b.nbEllipseYlen1,
                                    b.nbBackdropX1,
                                    b.nbBackdropY1,
                                    b.nbCenterLineLength1,
                                    b.nbRectWidth1,
                                    b.nbRectHeight1,
                                    b.nbMarkingDistance1,
                                    b.nbFixedPitchLen1,
                                    b.nbMarkLen1,
                                    b.nbDim_Gap1,
                                    b.nbTextRadius1,
                                    b.nbNotchDepth1,
                                    b.nbRforArc1,
                                    b.nbR};
  EXPECT_EQ(p.registry->FNBList(), expected);
  for (TNumberBox* box : expected) {
    EXPECT_TRUE(box->ShowHint());
    EXPECT_FALSE(box->testAttribute(Qt::WA_InputMethodEnabled));
    // Stops the test on a missing handler, because one of these handlers is called directly below.
    ASSERT_TRUE(bool(box->OnMouseEnter()));
  }
  // 12.7 mm is exactly half an inch, so the millimetres, the fraction and the decimals of the hint
  // can all be given exactly. The handler is called by hand, without moving a mouse.
  b.nbDim_Gap1->setValue(12.7);
  b.nbDim_Gap1->OnMouseEnter()(*b.nbDim_Gap1);
  EXPECT_EQ(b.nbDim_Gap1->Hint(), "12.70 mm (1/2 in (0.500000))");
}

TEST(NumberBoxRegistry, ApplyUnitModeOnceInMillimetres)
{
  Panel p;
  EXPECT_TRUE(p.registry->ApplyUnitModeOnce());
  EXPECT_TRUE(p.shapeShowsAt.empty()); // nothing was converted
  EXPECT_TRUE(p.registry->FDoneOnce());
  EXPECT_EQ(p.registry->FNBList().size(), 17);
  EXPECT_DOUBLE_EQ(p.boxes.nbLineLength1->Value(), 10);
  // The box was made with 10, so a 2 here shows that the set-up wrote the decimals for
  // millimetres.
  EXPECT_DOUBLE_EQ(p.boxes.nbDMS_Precision->Value(), 2);
  EXPECT_EQ(p.fits, 1);
  // The second call reports false and repeats nothing: the list does not grow to 34 and the panel
  // width is not fitted again.
  EXPECT_FALSE(p.registry->ApplyUnitModeOnce());
  EXPECT_EQ(p.registry->FNBList().size(), 17);
  EXPECT_EQ(p.fits, 1);
}

TEST(NumberBoxRegistry, ApplyUnitModeOnceInInchesConvertsWithoutTickingChecks)
{
  Panel p;
  p.settings = makeLengthFormatSettings(TUnitMode::umIN);
  EXPECT_TRUE(p.registry->ApplyUnitModeOnce());
  // 10 mm are 0.3937 in, or 12.6 thirty-seconds of an inch, and the box ends on the nearest whole
  // one, 13.
  EXPECT_DOUBLE_EQ(p.boxes.nbLineLength1->Value(), 0.40625); // 13/32
  EXPECT_DOUBLE_EQ(p.boxes.nbR->Value(), 0.40625);
  EXPECT_EQ(p.shapeShowsAt, std::vector<double>{0.40625}); // after the conversion
  EXPECT_DOUBLE_EQ(p.boxes.nbLineAngle->Value(), 10);      // angles are not lengths
  EXPECT_DOUBLE_EQ(p.boxes.nbDMS_Precision->Value(), 4);
  // Each step into a conversion has to be matched by a step out, so the depth is back at 0
  // afterwards.
  EXPECT_EQ(p.registry->NumberBoxConversionDepth(), 0);
  for (auto* chk : {p.boxes.chkLineLength, p.boxes.chkEllipseXlen, p.boxes.chkEllipseYlen, p.boxes.chkRectWidth,
                    p.boxes.chkRectHeight})
    EXPECT_FALSE(chk->isChecked());
  EXPECT_EQ(p.tangentScenes, 0);
}

TEST(NumberBoxRegistry, UnitChangeConvertsBackAndForth)
{
  Panel p;
  p.registry->ApplyUnitModeOnce();
  p.boxes.nbRectWidth1->setValue(50);
  // Cleared after the value was set, so a tick found at the end could only come from the
  // conversions.
  p.boxes.chkRectWidth->setChecked(false);
  p.settings = makeLengthFormatSettings(TUnitMode::umIN);
  p.registry->UnitModeChanged(p.settings);
  // 50 mm are 1.9685 in, which the box rounds to 2.0. Calculated back from there it would be 50.8
  // mm, so the 50 expected further down cannot come from the rounded inches alone.
  EXPECT_DOUBLE_EQ(p.boxes.nbRectWidth1->Value(), 2.0);
  // The limit is converted without rounding to an inch step: 1000 mm become about 39.37 in, kept
  // with float precision.
  EXPECT_DOUBLE_EQ(p.boxes.nbLineLength1->Max(), float(1000 / 25.4));
  EXPECT_DOUBLE_EQ(p.boxes.nbDMS_Precision->Value(), 4);
  EXPECT_EQ(p.refreshes, 1);
  p.settings = makeLengthFormatSettings(TUnitMode::umMM);
  p.registry->UnitModeChanged(p.settings);
  EXPECT_EQ(p.boxes.nbRectWidth1->Value(), 50); // untouched: exactly, not 51
  // The boxes of chosen shapes were shown again after each conversion.
  EXPECT_EQ(p.shapeShowsAt, (std::vector<double>{2.0, 50}));
  // Here too the old value returns exactly, although 0.40625 in would be 10.32 mm.
  EXPECT_DOUBLE_EQ(p.boxes.nbLineLength1->Value(), 10);
  EXPECT_DOUBLE_EQ(p.boxes.nbLineLength1->Max(), 1000);
  EXPECT_DOUBLE_EQ(p.boxes.nbDMS_Precision->Value(), 2);
  EXPECT_FALSE(p.boxes.chkRectWidth->isChecked());
  EXPECT_FALSE(p.boxes.chkLineLength->isChecked());
}

TEST(NumberBoxRegistry, UserChangesTickTheirCheckBoxes)
{
  Panel p;
  const MainNumberBoxes& b = p.boxes;
  struct Case {
    TNumberBox* box;
    // The common base class of check boxes and radio buttons, needed because the line angle ticks
    // a radio button.
    QAbstractButton* check;
  } cases[] = {
      {b.nbLineLength1, b.chkLineLength}, {b.nbEllipseXlen1, b.chkEllipseXlen}, {b.nbEllipseYlen1, b.chkEllipseYlen},
      {b.nbRectWidth1, b.chkRectWidth},   {b.nbRectHeight1, b.chkRectHeight},   {b.nbLineAngle, b.rbLineRelativeAngle},
  };
  for (const auto& c : cases) {
    c.box->setFocus();
    // With the old text selected, the typed 3 replaces "10.00" instead of being added to it.
    c.box->selectAll();
    type(c.box, "3");
    EXPECT_TRUE(c.check->isChecked());
  }
  // A value set by code ticks its button as well. This also clears rbLineRelativeAngle, which
  // shares the parent, so that button had to be checked in the loop before.
  b.nbNumOfStitchingHoles->setValue(20);
  EXPECT_TRUE(b.rbSetNumOfHoles->isChecked());
}

TEST(NumberBoxRegistry, EllipseWidthRebuildsTangentSceneInTangentCircleMode)
{
  Panel p;
  p.boxes.nbEllipseXlen1->setValue(20);
  EXPECT_EQ(p.tangentScenes, 0);
  // Only the mode differs between the two changes of the width, and the count goes from 0 to 1.
  p.tangentMode = true;
  p.boxes.nbEllipseXlen1->setValue(30);
  EXPECT_EQ(p.tangentScenes, 1);
}

TEST(NumberBoxRegistry, EnterEvaluatesAndAppliesLineLength)
{
  Panel p;
  p.enterText(p.boxes.nbLineLength1, "12+3");
  EXPECT_DOUBLE_EQ(p.boxes.nbLineLength1->Value(), 15);
  ASSERT_EQ(p.lineLengths.size(), 1u);
  EXPECT_DOUBLE_EQ(p.lineLengths[0], 15);

  // The unit is switched without UnitModeChanged, so no box is converted. Only the reading of the
  // next entry changes: 1/2 is taken as inches and handed on as 12.7 mm.
  p.settings = makeLengthFormatSettings(TUnitMode::umIN);
  p.enterText(p.boxes.nbLineLength1, "1/2");
  ASSERT_EQ(p.lineLengths.size(), 2u);
  EXPECT_DOUBLE_EQ(p.lineLengths[1], 12.7);

  p.enterText(p.boxes.nbOffsetDist1, "2*3"); // any other box: just the value
  EXPECT_DOUBLE_EQ(p.boxes.nbOffsetDist1->Value(), 6);
  EXPECT_EQ(p.lineLengths.size(), 2u);
}

TEST(NumberBoxRegistry, EnterFailureIsReportedAndNothingApplied)
{
  Panel p;
  // The bracket is never closed, so the evaluation fails and the box keeps its value of 10.
  p.enterText(p.boxes.nbLineLength1, "(1+2");
  EXPECT_EQ(p.errors.size(), 1u);
  EXPECT_TRUE(p.lineLengths.empty());
  EXPECT_DOUBLE_EQ(p.boxes.nbLineLength1->Value(), 10);
  EXPECT_EQ(p.boxes.nbLineLength1->text(), "(1+2"); // left for correcting
}

TEST(NumberBoxRegistry, EnterOnEllipseBoxesAppliesTickedSizes)
{
  struct Case {
    bool x, y;
    double a, b;
  } cases[] = {
      {true, false, 20, 20},
      {false, true, 30, 30},
      {true, true, 20, 30},
      {false, false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << c.y);
    // A new panel for each case, so ellipseSizes starts empty and exactly one call can be
    // expected.
    Panel p;
    p.boxes.nbEllipseXlen1->setValue(20);
    p.boxes.nbEllipseYlen1->setValue(30);
    // The ticks are set after the values, because changing a value ticks its box.
    p.boxes.chkEllipseXlen->setChecked(c.x);
    p.boxes.chkEllipseYlen->setChecked(c.y);
    // The box already holds 30, so entering it again leaves the ticks alone. Otherwise the first
    // case would give 20 and 30 instead of 20 and 20.
    p.enterText(p.boxes.nbEllipseYlen1, "30");
    ASSERT_EQ(p.ellipseSizes.size(), 1u);
    EXPECT_DOUBLE_EQ(p.ellipseSizes[0].first, c.a);
    EXPECT_DOUBLE_EQ(p.ellipseSizes[0].second, c.b);
  }
}

TEST(NumberBoxRegistry, TypedTextFeedsLivePreviewBoxes)
{
  Panel p;
  TNumberBox* r = p.boxes.nbR;
  r->setFocus();
  r->selectAll();
  type(r, "25");
  EXPECT_DOUBLE_EQ(r->Value(), 25);
  EXPECT_EQ(r->text(), "25"); // typing is not disturbed
  // "25+" is an unfinished expression, so the box keeps the last value that could be read.
  type(r, "+");
  EXPECT_DOUBLE_EQ(r->Value(), 25);
}

TEST(NumberBoxRegistry, MandalaAndBackdropBoxes)
{
  Panel p;
  p.boxes.nbMandala_NumSections->setValue(6);
  EXPECT_GE(p.refreshes, 1);
  // Drops whatever was recorded so far, so that only the change of X1 is counted.
  p.backdropEdits.clear();
  p.boxes.nbBackdropX1->setValue(3);
  // One change makes two calls: first the edit without a snapshot, then the same edit with one.
  EXPECT_EQ(p.backdropEdits, (std::vector<bool>{false, true}));
}

TEST(NumberBoxRegistry, ClickSelectsTextUntilOverlayIsAttached)
{
  Panel p;
  TNumberBox* len = p.boxes.nbLineLength1;
  click(len);
  settle();
  EXPECT_EQ(len->selectedText(), "10.00");
  // Before the set-up the click only selects the text, and no overlay editor is opened.
  EXPECT_EQ(p.globalEdit.Edit(), nullptr);

  p.registry->ApplyUnitModeOnce();
  click(len);
  settle();
  QLineEdit* edit = p.globalEdit.Edit();
  ASSERT_NE(edit, nullptr);
  edit->setText("12+3*2");
  // Losing the focus commits the overlay's text. Multiplication goes first, so 12+3*2 gives 18 and
  // not 30.
  edit->clearFocus();
  EXPECT_DOUBLE_EQ(len->Value(), 18);
  EXPECT_TRUE(p.boxes.chkLineLength->isChecked());

  // Boxes outside the length list keep selecting their text.
  click(p.boxes.nbLineAngle);
  settle();
  EXPECT_EQ(p.globalEdit.Edit(), nullptr);
  EXPECT_EQ(p.boxes.nbLineAngle->selectedText(), "10.00");
}

// The window's members go before its child boxes; a focused box still commits its text then.
TEST(NumberBoxRegistry, RegistryGoneBeforeItsBoxesIsHarmless)
{
  Panel p;
  TNumberBox* len = p.boxes.nbLineLength1;
  len->setFocus();
  len->setText("12");
  // The registry goes while the box has the focus and its text "12" is not yet committed.
  p.registry.reset();
  p.boxes.nbR->setFocus(); // commits nbLineLength1: its handlers must not reach the registry
  EXPECT_DOUBLE_EQ(len->Value(), 12);
  EXPECT_FALSE(p.boxes.chkLineLength->isChecked());
  // Nothing is expected of this Return except that it gets through without the registry.
  pressKey(p.boxes.nbR, Qt::Key_Return);
}

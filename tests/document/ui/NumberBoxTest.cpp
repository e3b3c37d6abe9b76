// The number box: clamping, '.' text with the box's decimals, typed text committed on Enter or
// leaving, arrow keys, wheel only while focused, drag steps, click versus drag, change events;
// and the unit helpers over boxes: millimetre reads and writes, the two-unit hint and the
// conversion of a set of boxes there and back, to round values of the new unit and back exactly
// when untouched; the value's own text, rounded, never reads back as a new value.
#include "document/ui/NumberBoxUnits.h"
#include "support/NumberBoxUiSupport.h"
#include "support/TestEnvironment.h"

#include <QWheelEvent>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace skivora;
using namespace skivora::ui;
using namespace skivora::ui::test;

TEST(NumberBox, ClampsAndShowsDecimalsWithPoint)
{
  skivora::test::ScopedCommaLocale comma;
  TNumberBox box;
  box.setRange(-10, 100);
  box.setValue(12.345);
  EXPECT_EQ(box.text(), "12.35");
  box.setValue(500);
  EXPECT_DOUBLE_EQ(box.Value(), 100);
  box.setValue(-50);
  EXPECT_DOUBLE_EQ(box.Value(), -10);
  box.setDecimalDigits(0);
  EXPECT_EQ(box.text(), "-10");
  box.setMax(-20); // max below min pulls min down with it
  EXPECT_DOUBLE_EQ(box.Min(), -20);
  EXPECT_DOUBLE_EQ(box.Value(), -20);
}

TEST(NumberBox, ChangeEventsFireOnlyOnRealChanges)
{
  TNumberBox box;
  int tracking = 0;
  int change = 0;
  box.setOnChangeTracking([&](TNumberBox&) { ++tracking; });
  box.setOnChange([&](TNumberBox&) { ++change; });
  box.setValue(5);
  box.setValue(5);
  EXPECT_EQ(tracking, 1);
  EXPECT_EQ(change, 1);
  box.setRange(0, 3); // clamps 5 to 3
  EXPECT_EQ(change, 2);
  EXPECT_DOUBLE_EQ(box.Value(), 3);
}

TEST(NumberBox, TypedTextCommitsOnEnterAndBadTextIsPutBack)
{
  QWidget window;
  TNumberBox* box = makeBox(&window, 10);
  activate(window);
  box->setFocus();
  QCoreApplication::processEvents();
  ASSERT_TRUE(box->hasFocus());
  int tracking = 0;
  box->setOnChangeTracking([&](TNumberBox&) { ++tracking; });
  box->selectAll();
  type(box, "42.5");
  EXPECT_GT(tracking, 0); // typing reports progress
  EXPECT_DOUBLE_EQ(box->Value(), 10);
  pressKey(box, Qt::Key_Return);
  EXPECT_DOUBLE_EQ(box->Value(), 42.5);
  EXPECT_EQ(box->text(), "42.50");

  box->selectAll();
  type(box, "abc");
  box->clearFocus(); // leaving commits too
  EXPECT_DOUBLE_EQ(box->Value(), 42.5);
  EXPECT_EQ(box->text(), "42.50");
}

TEST(NumberBox, ArrowKeysAndWheelStepByVerticalIncrement)
{
  QWidget window;
  TNumberBox* box = makeBox(&window, 10, 0, 100, 1, 5);
  auto* other = new QWidget(&window);
  other->setFocusPolicy(Qt::StrongFocus);
  activate(window);
  box->setFocus();
  pressKey(box, Qt::Key_Up);
  EXPECT_DOUBLE_EQ(box->Value(), 15);
  pressKey(box, Qt::Key_Down);
  pressKey(box, Qt::Key_Down);
  EXPECT_DOUBLE_EQ(box->Value(), 5);

  auto wheel = [&](int dy) {
    QWheelEvent e(QPointF(5, 5), box->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, dy), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(box, &e);
  };
  wheel(120);
  EXPECT_DOUBLE_EQ(box->Value(), 10);
  other->setFocus();
  wheel(120); // an unfocused box ignores the wheel
  EXPECT_DOUBLE_EQ(box->Value(), 10);
}

TEST(NumberBox, HorizontalDragStepsWithoutClicking)
{
  QWidget window;
  TNumberBox* box = makeBox(&window, 10, 0, 100, 0.5, 5);
  activate(window);
  int clicks = 0;
  int changes = 0;
  int tracking = 0;
  box->setOnClick([&](TNumberBox&) { ++clicks; });
  box->setOnChange([&](TNumberBox&) { ++changes; });
  box->setOnChangeTracking([&](TNumberBox&) { ++tracking; });
  mouse(box, QEvent::MouseButtonPress, QPointF(10, 5), Qt::LeftButton);
  mouse(box, QEvent::MouseMove, QPointF(10 + 4 * TNumberBox::kPixelsPerDragStep, 5), Qt::LeftButton);
  EXPECT_DOUBLE_EQ(box->Value(), 12);
  EXPECT_GT(tracking, 0);
  EXPECT_EQ(changes, 0); // still dragging
  mouse(box, QEvent::MouseMove, QPointF(10 - 2 * TNumberBox::kPixelsPerDragStep, 5), Qt::LeftButton);
  EXPECT_DOUBLE_EQ(box->Value(), 9);
  mouse(box, QEvent::MouseButtonRelease, QPointF(10 - 2 * TNumberBox::kPixelsPerDragStep, 5), Qt::NoButton);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(clicks, 0);

  click(box);
  EXPECT_EQ(clicks, 1);
}

TEST(NumberBox, MouseEnterRunsHandler)
{
  TNumberBox box;
  int entered = 0;
  box.setOnMouseEnter([&](TNumberBox&) { ++entered; });
  QEnterEvent e(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
  QCoreApplication::sendEvent(&box, &e);
  EXPECT_EQ(entered, 1);
}

TEST(NumberBox, KeyHandlerMayConsumeKey)
{
  QWidget window;
  TNumberBox* box = makeBox(&window, 10);
  activate(window);
  box->setFocus();
  box->setOnKeyDown([](TNumberBox&, QKeyEvent& key) { return key.key() == Qt::Key_Up; });
  pressKey(box, Qt::Key_Up);
  EXPECT_DOUBLE_EQ(box->Value(), 10);
  pressKey(box, Qt::Key_Down);
  EXPECT_DOUBLE_EQ(box->Value(), 5);
}

TEST(NumberBoxUnits, BoxValueInMillimetres)
{
  QWidget window;
  TNumberBox* box = makeBox(&window, 0.5);
  auto* other = makeBox(&window, 0);
  activate(window);
  EXPECT_DOUBLE_EQ(GetBoxValueMm(*box, true), 12.7);
  EXPECT_DOUBLE_EQ(GetBoxValueMm(*box, false), 0.5);
  box->setFocus();
  box->setText("2");
  EXPECT_DOUBLE_EQ(GetBoxValueMm(*box, true), 50.8); // the typed text counts while focused
  box->setText("2+");
  EXPECT_DOUBLE_EQ(GetBoxValueMm(*box, false), 0.5); // no number: the value
  other->setFocus();
  EXPECT_DOUBLE_EQ(GetBoxValueMm(*box, false), 0.5); // leaving put the bad text back
}

TEST(NumberBoxUnits, SetBoxValueFromMillimetres)
{
  TNumberBox box;
  const auto in = makeLengthFormatSettings(TUnitMode::umIN);
  EXPECT_DOUBLE_EQ(SetBoxValueFromMm(nullptr, in, 25.4), 1.0);
  EXPECT_DOUBLE_EQ(SetBoxValueFromMm(&box, in, 12.7), 0.5);
  EXPECT_EQ(box.DecimalDigits(), 6);
  EXPECT_EQ(box.text(), "0.500000");
  const auto mm = makeLengthFormatSettings(TUnitMode::umMM);
  EXPECT_DOUBLE_EQ(SetBoxValueFromMm(&box, mm, 12.7), 12.7);
  EXPECT_EQ(box.DecimalDigits(), 2);
  EXPECT_EQ(box.text(), "12.70");
  EXPECT_DOUBLE_EQ(SetBoxValueFromMm(&box, mm, 5000), 5000);
  EXPECT_DOUBLE_EQ(box.Value(), 100); // clamped by the box, not refused
}

TEST(NumberBoxUnits, LengthHintShowsBothUnits)
{
  TNumberBox box;
  box.setValue(12.7);
  SetLengthHint(box, makeLengthFormatSettings(TUnitMode::umMM));
  EXPECT_EQ(box.Hint(), "12.70 mm (1/2 in (0.500000))");
  box.setDecimalDigits(6);
  box.setValue(0.5);
  SetLengthHint(box, makeLengthFormatSettings(TUnitMode::umIN));
  EXPECT_EQ(box.Hint(), "1/2 in (0.500000) (12.70 mm)");
}

TEST(NumberBoxUnits, ConvertBoxesToInchesAndBack)
{
  QWidget window;
  TNumberBox* ten = makeBox(&window, 10, 0, 100, 1, 10);
  TNumberBox* fifty = makeBox(&window, 50, 0, 1000, 0.5, 1);
  const QList<TNumberBox*> boxes{ten, fifty, nullptr};
  int depth = 0;
  int depthSeen = -1;
  ten->setOnChangeTracking([&](TNumberBox&) { depthSeen = depth; });

  ConvertNumberBoxes(boxes, makeLengthFormatSettings(TUnitMode::umIN), &depth);
  EXPECT_EQ(depth, 0);
  EXPECT_EQ(depthSeen, 1);
  EXPECT_DOUBLE_EQ(ten->Value(), 0.40625); // 13/32
  EXPECT_EQ(ten->text(), "0.406250");
  EXPECT_DOUBLE_EQ(ten->Max(), 4.0);
  EXPECT_DOUBLE_EQ(ten->VertIncrement(), 0.375);
  EXPECT_DOUBLE_EQ(ten->HorzIncrement(), 0.0625);
  EXPECT_EQ(ten->DecimalDigits(), 6);
  EXPECT_DOUBLE_EQ(fifty->Value(), 2.0);
  EXPECT_DOUBLE_EQ(fifty->HorzIncrement(), 1.0 / 32);
  EXPECT_FLOAT_EQ(float(fifty->Max()), float(1000 / 25.4));

  ConvertNumberBoxes(boxes, makeLengthFormatSettings(TUnitMode::umMM), &depth);
  EXPECT_DOUBLE_EQ(ten->Value(), 10);
  EXPECT_EQ(ten->text(), "10.00");
  EXPECT_DOUBLE_EQ(ten->Max(), 100);
  EXPECT_DOUBLE_EQ(ten->VertIncrement(), 10);
  EXPECT_DOUBLE_EQ(ten->HorzIncrement(), 1);
  EXPECT_EQ(ten->DecimalDigits(), 2);
  EXPECT_EQ(fifty->Value(), 50); // exactly, not 51: untouched, the box gets back what it held
  EXPECT_DOUBLE_EQ(fifty->Max(), 1000);
  EXPECT_DOUBLE_EQ(fifty->HorzIncrement(), 0.5);
  EXPECT_DOUBLE_EQ(fifty->VertIncrement(), 1);
}

TEST(NumberBoxUnits, ConversionDepthDropsWhenAHandlerFails)
{
  TNumberBox box;
  box.setValue(10);
  box.setOnChangeTracking([](TNumberBox&) { throw std::runtime_error("handler failed"); });
  int depth = 0;
  EXPECT_THROW(ConvertNumberBoxes({&box}, makeLengthFormatSettings(TUnitMode::umIN), &depth), std::runtime_error);
  EXPECT_EQ(depth, 0);
  EXPECT_TRUE(box.updatesEnabled());
}

// A 20 mm length shown in inches reads "0.787402": Enter, leaving the box, evaluating it and
// reading it as millimetres all took that rounded text for the value (20.0000108 mm).
TEST(NumberBoxUnits, TheValuesOwnTextChangesNothingWhenReadBack)
{
  const auto in = makeLengthFormatSettings(TUnitMode::umIN);
  QWidget window;
  TNumberBox* box = makeBox(&window, 0, 0, 1000);
  TNumberBox* evaluated = makeBox(&window, 0, 0, 1000);
  evaluateExpressionOnEnter(*evaluated, 2);
  activate(window);
  int changes = 0;
  for (TNumberBox* b : {box, evaluated}) {
    SetBoxValueFromMm(b, in, 20);
    b->setOnChange([&](TNumberBox&) { ++changes; });
  }
  const double shown = 20 / 25.4;
  ASSERT_EQ(box->text(), "0.787402");

  box->setFocus();
  QCoreApplication::processEvents();
  ASSERT_TRUE(box->hasFocus());
  EXPECT_NEAR(GetBoxValueMm(*box, true), 20, 1e-12);
  EXPECT_TRUE(EvaluateBoxText(*box).isEmpty());
  pressKey(box, Qt::Key_Return);
  box->clearFocus();
  evaluated->setFocus();
  pressKey(evaluated, Qt::Key_Return);
  evaluated->clearFocus();
  EXPECT_EQ(box->Value(), shown);
  EXPECT_EQ(evaluated->Value(), shown);
  EXPECT_EQ(changes, 0);

  // What is typed still counts.
  box->setFocus();
  box->setText("1/2");
  EXPECT_TRUE(EvaluateBoxText(*box).isEmpty());
  EXPECT_DOUBLE_EQ(box->Value(), 0.5);
  EXPECT_EQ(changes, 1);
}

// Enter in a dialog's box: text that is no arithmetic goes once to the dialog's reporter and the
// value stays; arithmetic is taken and nothing is reported.
TEST(NumberBoxUnits, AFailedEvaluationGoesToTheDialogsReporter)
{
  QWidget dialog;
  TNumberBox* box = makeBox(&dialog, 7);
  std::vector<QString> reported;
  const auto report = [&](const QString& text) { reported.push_back(text); };
  box->setText("12+");
  const QString failure = EvaluateBoxText(*box);
  ASSERT_FALSE(failure.isEmpty());
  EXPECT_TRUE(EvaluateBoxTextReportingFailure(*box, dialog, report));
  EXPECT_EQ(reported, std::vector<QString>{failure});
  EXPECT_EQ(box->Value(), 7);
  box->setText("12+3");
  EXPECT_FALSE(EvaluateBoxTextReportingFailure(*box, dialog, report));
  EXPECT_EQ(reported.size(), 1u);
  EXPECT_EQ(box->Value(), 15);
}

// A conversion set the limits first, with the change handlers running for a value clamped by
// limits of the other unit (110 mm seen as 39.37 on its way to 4.25 in).
TEST(NumberBoxUnits, AConversionReportsOnlyTheConvertedValue)
{
  QWidget window;
  TNumberBox* box = makeBox(&window, 110, 0, 1000, 1, 10);
  std::vector<double> seen;
  std::vector<bool> converting;
  box->setOnChange([&](TNumberBox& b) {
    seen.push_back(b.Value());
    converting.push_back(b.InUnitConversion());
  });
  ConvertNumberBoxes({box}, makeLengthFormatSettings(TUnitMode::umIN));
  EXPECT_EQ(seen, std::vector<double>{4.25});
  EXPECT_EQ(converting, std::vector<bool>{true});
  EXPECT_FALSE(box->InUnitConversion());
}

// Fillet radius 5.00 came back 4.80 and offset 3.00 came back 3.20 after mm -> in -> mm.
TEST(NumberBoxUnits, ThereAndBackLeavesEveryBoxAsItWas)
{
  QWidget window;
  const QList<TNumberBox*> boxes{makeBox(&window, 5, 0, 1000, 0.5, 1), makeBox(&window, 3, 0, 1000, 0.1, 1),
                                 makeBox(&window, 12.34, 0.1, 1000, 0.5, 2), makeBox(&window, 100000, 0, 100000, 1, 5)};
  std::vector<NumberBoxValues> before;
  for (TNumberBox* b : boxes) before.push_back(b->values());
  ConvertNumberBoxes(boxes, makeLengthFormatSettings(TUnitMode::umIN));
  EXPECT_EQ(boxes[0]->text(), "0.187500"); // 3/16
  EXPECT_EQ(boxes[1]->text(), "0.125000"); // 1/8
  ConvertNumberBoxes(boxes, makeLengthFormatSettings(TUnitMode::umMM));
  for (int i = 0; i < boxes.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(sameBox(boxes[i]->values(), before[size_t(i)]));
  }
  EXPECT_EQ(boxes[0]->text(), "5.00");
  EXPECT_EQ(boxes[1]->text(), "3.00");
}

// Untouched boxes come back exactly; a box the user changed in inches converts what it holds now
// by the rounding rule.
TEST(NumberBoxUnits, AChangedBoxConvertsByTheRoundingRule)
{
  QWidget window;
  TNumberBox* untouched = makeBox(&window, 5, 0, 1000, 0.5, 1);
  TNumberBox* typed = makeBox(&window, 5, 0, 1000, 0.5, 1);
  TNumberBox* twice = makeBox(&window, 10, 0, 100, 1, 10);
  const QList<TNumberBox*> boxes{untouched, typed, twice};
  const auto in = makeLengthFormatSettings(TUnitMode::umIN);
  const auto mm = makeLengthFormatSettings(TUnitMode::umMM);
  ConvertNumberBoxes(boxes, in);
  EXPECT_EQ(typed->Value(), 0.1875);
  typed->setValue(0.5); // the user's half inch
  ConvertNumberBoxes(boxes, mm);
  EXPECT_EQ(untouched->Value(), 5);
  EXPECT_EQ(typed->Value(), 13); // 12.7 mm to whole millimetres
  EXPECT_EQ(typed->text(), "13.00");
  EXPECT_EQ(typed->Max(), 1000); // its limits were not touched

  // A second round trip starts from what the box holds then.
  ConvertNumberBoxes(boxes, in);
  EXPECT_EQ(typed->Value(), 0.5); // 13 mm on 1/32 steps
  EXPECT_EQ(twice->Value(), 0.40625);
  ConvertNumberBoxes(boxes, mm);
  EXPECT_EQ(typed->Value(), 13);
  EXPECT_EQ(twice->Value(), 10);
  EXPECT_EQ(untouched->Value(), 5);
}

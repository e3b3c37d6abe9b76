// The shared overlay editor: a click on an attached box lays an edit over it with the box's
// text and focuses it (queued); leaving it evaluates the arithmetic into the box in the box's
// unit; Escape cancels; text that does not evaluate leaves the old value; only one overlay is
// open at a time; overlays are freed after their exit, and by the editor's destructor.
#include "document/ui/GlobalEdit.h"

#include "support/NumberBoxUiSupport.h"

#include <QLineEdit>
#include <QPointer>
#include <gtest/gtest.h>

using namespace skivora::ui;
using namespace skivora::ui::test;

namespace {

struct Form {
  QWidget window;
  TNumberBox* box;
  TNumberBox* other;
  TGlobalEdit globalEdit;

  Form()
  {
    box = makeBox(&window, 10);
    box->setGeometry(20, 30, 90, 24);
    other = makeBox(&window, 1);
    other->setGeometry(20, 80, 90, 24);
    AttachGlobalEdit({box, other}, globalEdit);
    activate(window);
  }

  QLineEdit* open(TNumberBox* b)
  {
    click(b);
    settle();
    return globalEdit.Edit();
  }
};

} // namespace

TEST(GlobalEdit, ClickOpensFocusedOverlayOverTheBox)
{
  Form f;
  QLineEdit* edit = f.open(f.box);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(f.globalEdit.NumberBox(), f.box);
  EXPECT_EQ(edit->parentWidget(), &f.window);
  EXPECT_EQ(edit->geometry(), f.box->geometry());
  EXPECT_EQ(edit->text(), "10.00");
  EXPECT_TRUE(edit->isVisible());
  EXPECT_TRUE(edit->hasFocus());
  EXPECT_EQ(edit->selectedText(), "10.00");
  EXPECT_DOUBLE_EQ(f.box->Value(), 10); // the box underneath is unchanged
}

TEST(GlobalEdit, LeavingEvaluatesIntoTheBox)
{
  struct Case {
    const char* text;
    double expected;
  } cases[] = {
      {"12+3*2", 18}, {"SQRT(16)*2", 8},  {"1,5", 1.5},
      {"5--3", 8},    {"(40-2*3)/2", 17}, {"4/0", 10}, // fails: old value kept
      {"(1+2", 10},                                    // fails
      {"", 10},                                        // fails
      {"2000", 1000}                                   // clamped by the box
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Form f;
    QLineEdit* edit = f.open(f.box);
    ASSERT_NE(edit, nullptr);
    edit->setText(c.text);
    edit->clearFocus();
    EXPECT_EQ(f.globalEdit.Edit(), nullptr);
    EXPECT_FALSE(edit->isVisible());
    EXPECT_DOUBLE_EQ(f.box->Value(), c.expected);
  }
}

TEST(GlobalEdit, EnterEndsEditing)
{
  Form f;
  QLineEdit* edit = f.open(f.box);
  ASSERT_NE(edit, nullptr);
  edit->selectAll();
  type(edit, "7*3");
  EXPECT_EQ(edit->text(), "7*3");
  pressKey(edit, Qt::Key_Return);
  EXPECT_DOUBLE_EQ(f.box->Value(), 21);
  EXPECT_EQ(f.globalEdit.Edit(), nullptr);
}

TEST(GlobalEdit, EscapeLeavesValueAndTextAsBefore)
{
  Form f;
  QLineEdit* edit = f.open(f.box);
  ASSERT_NE(edit, nullptr);
  edit->selectAll();
  type(edit, "99");
  pressKey(edit, Qt::Key_Escape);
  EXPECT_EQ(edit->text(), "10.00");
  EXPECT_DOUBLE_EQ(f.box->Value(), 10);
  EXPECT_EQ(f.box->text(), "10.00");
  EXPECT_EQ(f.globalEdit.Edit(), nullptr);
}

TEST(GlobalEdit, OnlyArithmeticCharactersCanBeTyped)
{
  Form f;
  QLineEdit* edit = f.open(f.box);
  ASSERT_NE(edit, nullptr);
  edit->selectAll();
  type(edit, "1a2(b)+3x/4*5-6.7,");
  EXPECT_EQ(edit->text(), "12+3/4*5-6.7");
}

TEST(GlobalEdit, ClickOnAnotherBoxEndsTheOpenOverlayFirst)
{
  Form f;
  QLineEdit* first = f.open(f.box);
  ASSERT_NE(first, nullptr);
  first->setText("3+4");
  QPointer<QLineEdit> firstAlive(first);
  QLineEdit* second = f.open(f.other);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_DOUBLE_EQ(f.box->Value(), 7);
  EXPECT_EQ(f.globalEdit.NumberBox(), f.other);
  EXPECT_TRUE(firstAlive.isNull()); // freed by the queued step
  second->setText("2*2");
  second->clearFocus();
  EXPECT_DOUBLE_EQ(f.other->Value(), 4);
  EXPECT_DOUBLE_EQ(f.box->Value(), 7);
}

TEST(GlobalEdit, OverlayIsFreedAfterExitNotInsideIt)
{
  Form f;
  QPointer<QLineEdit> edit(f.open(f.box));
  ASSERT_FALSE(edit.isNull());
  edit->clearFocus();
  EXPECT_FALSE(edit.isNull()); // still there right after its exit
  settle();
  EXPECT_TRUE(edit.isNull());
}

TEST(GlobalEdit, DestructorFreesARemainingOverlay)
{
  QWidget window;
  TNumberBox* box = makeBox(&window, 10);
  activate(window);
  QPointer<QLineEdit> edit;
  {
    TGlobalEdit globalEdit;
    edit = globalEdit.setNumberBox(box);
    ASSERT_FALSE(edit.isNull());
  }
  EXPECT_TRUE(edit.isNull());
  click(box); // an attachment that outlived its editor does nothing
}

TEST(GlobalEdit, BoxGoneWhileEditingIsHarmless)
{
  Form f;
  QLineEdit* edit = f.open(f.box);
  ASSERT_NE(edit, nullptr);
  edit->setText("5");
  delete f.box;
  edit->clearFocus();
  EXPECT_EQ(f.globalEdit.Edit(), nullptr);
  EXPECT_EQ(f.globalEdit.NumberBox(), nullptr);
}

TEST(GlobalEdit, AttachReplacesTheBoxClickHandler)
{
  QWidget window;
  TNumberBox* box = makeBox(&window, 10);
  activate(window);
  int ownClicks = 0;
  box->setOnClick([&](TNumberBox&) { ++ownClicks; });
  TGlobalEdit globalEdit;
  AttachGlobalEdit({box}, globalEdit);
  click(box);
  settle();
  EXPECT_EQ(ownClicks, 0);
  EXPECT_NE(globalEdit.Edit(), nullptr);
}

// A length shown in inches ("0.787402" for 20 mm): opening the overlay and leaving it, or Enter
// in it, took the rounded text for the value.
TEST(GlobalEdit, LeavingTheBoxsOwnTextKeepsTheValue)
{
  Form f;
  f.box->setDecimalDigits(6);
  f.box->setValue(20 / 25.4);
  int changes = 0;
  f.box->setOnChange([&](TNumberBox&) { ++changes; });
  for (int key : {0, int(Qt::Key_Return)}) {
    SCOPED_TRACE(key);
    QLineEdit* edit = f.open(f.box);
    ASSERT_NE(edit, nullptr);
    ASSERT_EQ(edit->text(), "0.787402");
    if (key)
      pressKey(edit, key);
    else
      edit->clearFocus();
    settle();
    EXPECT_EQ(f.globalEdit.Edit(), nullptr);
    EXPECT_EQ(f.box->Value(), 20 / 25.4);
  }
  EXPECT_EQ(changes, 0);
}

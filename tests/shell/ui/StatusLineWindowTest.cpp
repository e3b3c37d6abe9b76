// The status line of the main window offscreen:
//  - at 1280 pixels the position with the offset tool's hint and the shape's details (its id, range
//    and length) all show whole, none cut by the others;
//  - a language or unit switch writes the position, the hint and the shape's details again at
//    once, in the new words and units, as the next pointer move would.
#include "document/InputState.h"
#include "document/Options.h"
#include "document/SettingsState.h"
#include "shell/ui/TfrmOptions.h"
#include "support/MainWindowFixture.h"
#include "support/ShapeFactory.h"

#include <QLabel>
#include <QRadioButton>
#include <QStatusBar>
#include <functional>

using namespace skivora;
using namespace skivora::ui;

namespace {

// Agrees to everything; a dialog shown goes to onDialog.
class DialogPrompts : public test::AgreeingPrompts {
public:
  std::function<bool(QDialog&)> onDialog;
  bool showDialog(QDialog& dialog) override { return onDialog ? onDialog(dialog) : false; }
};

class StatusLineWindow : public test::MainWindowFixture {
protected:
  StatusLineWindow()
      : MainWindowFixture("status-line-window", [this] {
          auto prompts = std::make_unique<DialogPrompts>();
          m_prompts = prompts.get();
          return prompts;
        })
  {
  }

  QString text(QLabel* label) const { return label->text(); }
  CanvasController& c() { return window->canvas(); }
  void settle()
  {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
  }
  void chooseInches(bool inches)
  {
    m_prompts->onDialog = [inches](QDialog& d) {
      auto& options = static_cast<TfrmOptions&>(d);
      (inches ? options.rbUnitModeImperial : options.rbUnitModeMetrics)->setChecked(true);
      return true;
    };
    window->actOpenOptions->trigger();
  }
  // The label's text as the next pointer move at the same place writes it.
  QString afterAMove(QLabel* label)
  {
    const TPointF at = window->state().input.FLastMousePos;
    const QPointF p(at.x, at.y);
    QMouseEvent move(QEvent::MouseMove, p, canvas()->mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(canvas(), &move);
    return label->text();
  }

private:
  DialogPrompts* m_prompts = nullptr;
};

} // namespace

TEST_F(StatusLineWindow, PositionWithTheOffsetHintAndTheShapeDetailsAllShowWholeAt1280Pixels)
{
  ASSERT_EQ(window->width(), 1280);
  key(Qt::Key_L, "l");
  click({10, 10});
  click({80, 10});
  click({10, 30});
  click({80, 30});
  ASSERT_EQ(doc().count(), 2);
  // The offset tool: the first line chosen shows its details; over the second the hint for
  // adding it, the longest of the tool's hints.
  key(Qt::Key_O, "o");
  click({45, 10});
  moveTo({45, 30});
  ASSERT_TRUE(text(c().lblStatus).contains("Click: adds this piece")) << text(c().lblStatus).toStdString();
  ASSERT_TRUE(text(c().lblID).contains("ID=")) << text(c().lblID).toStdString();
  ASSERT_TRUE(text(c().lblLength).startsWith("Length=70.00 mm")) << text(c().lblLength).toStdString();
  settle();

  // The details are single lines as wide as their texts.
  for (QLabel* label : {c().lblID, c().lblRange, c().lblLength}) {
    SCOPED_TRACE(label->objectName().toStdString() + ": " + label->text().toStdString());
    EXPECT_TRUE(label->isVisible());
    EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width());
  }
  // The position with the hint wraps into the room beside them and shows every line.
  QLabel* status = c().lblStatus;
  EXPECT_TRUE(status->wordWrap());
  EXPECT_LE(status->heightForWidth(status->contentsRect().width()), status->contentsRect().height())
      << status->text().toStdString();
  EXPECT_LE(status->geometry().bottom(), window->statusBar()->rect().bottom());
  // And no taller than its lines: the bar takes no room from the canvas for nothing.
  EXPECT_LE(status->height(),
            std::max(status->heightForWidth(status->width()), 2 * status->fontMetrics().lineSpacing()));
  EXPECT_LE(window->statusBar()->height(), status->height() + 12);
  // Side by side, inside the window.
  EXPECT_LE(status->geometry().right(), c().lblID->geometry().left());
  EXPECT_LE(c().lblTotalLength->geometry().right(), window->statusBar()->width());
}

TEST_F(StatusLineWindow, LanguageSwitchWritesTheShapeDetailsAndTheHintAgainAtOnce)
{
  doc().add(test::makeCircle({40, 40}, 10, doc().getNextID()), 0);
  key(Qt::Key_O, "o");
  click({50, 40});
  ASSERT_TRUE(text(c().lblLength).startsWith("Diameter=")) << text(c().lblLength).toStdString();
  moveTo({100, 100});
  ASSERT_TRUE(text(c().lblStatus).contains("Click: places the offset of the chosen pieces (1)"))
      << text(c().lblStatus).toStdString();

  window->ApplyLanguage("de");
  EXPECT_TRUE(text(c().lblLength).startsWith("Durchmesser=")) << text(c().lblLength).toStdString();
  EXPECT_TRUE(text(c().lblLength).contains("Umfang=")) << text(c().lblLength).toStdString();
  EXPECT_TRUE(text(c().lblStatus).contains("Klick: setzt den Versatz der gewählten Teile (1)"))
      << text(c().lblStatus).toStdString();
  EXPECT_TRUE(text(c().lblID).startsWith("ID="));

  window->ApplyLanguage("en");
  EXPECT_TRUE(text(c().lblLength).startsWith("Diameter=")) << text(c().lblLength).toStdString();
  EXPECT_TRUE(text(c().lblStatus).contains("Click: places the offset of the chosen pieces (1)"))
      << text(c().lblStatus).toStdString();
}

TEST_F(StatusLineWindow, UnitSwitchWritesThePositionAndTheShapeDetailsAgainAtOnce)
{
  key(Qt::Key_L, "l");
  click({10, 10});
  click({60.8f, 10});
  ASSERT_EQ(doc().count(), 1);
  moveTo({25.4f, 50.8f});
  const QString millimetres = text(c().lblStatus);
  ASSERT_TRUE(millimetres.contains("Pos: (25.40, 50.80)")) << millimetres.toStdString();
  ASSERT_TRUE(text(c().lblLength).startsWith("Length=50.80 mm")) << text(c().lblLength).toStdString();

  chooseInches(true);
  ASSERT_EQ(window->state().settings.FOptions.UnitMode, TUnitMode::umIN);
  const QString status = text(c().lblStatus);
  const QString length = text(c().lblLength);
  const QString range = text(c().lblRange);
  EXPECT_NE(status.toStdString(), millimetres.toStdString());
  EXPECT_FALSE(length.contains("mm")) << length.toStdString();
  EXPECT_TRUE(length.startsWith("Length=2")) << length.toStdString();
  EXPECT_EQ(afterAMove(c().lblStatus).toStdString(), status.toStdString());

  chooseInches(false);
  EXPECT_EQ(text(c().lblStatus).toStdString(), millimetres.toStdString());
  EXPECT_TRUE(text(c().lblLength).startsWith("Length=50.80 mm")) << text(c().lblLength).toStdString();
  EXPECT_NE(text(c().lblRange).toStdString(), range.toStdString());
}

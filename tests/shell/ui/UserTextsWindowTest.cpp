// Texts the main window shows a user, offscreen: the offset tool's hint for the next click stays
// whole (wrapped) beside a selected shape's details, which show whole too, however narrow the
// window, and tells of the frame a drag with Ctrl or Alt draws; the Language menu's title in
// German, Japanese, Russian and French; the save question's Yes, No and Cancel in German and
// Japanese; the thread list in the leather simulator keeps out from under the Change Thread button;
// the text tool's hints in the language chosen; the Rotate / Scale keys named as the system names
// shortcuts (German "Strg+]").
#include "canvas/ToolButtons.h"
#include "canvas/ui/CanvasController.h"
#include "canvas/ui/CanvasWidget.h"
#include "document/DocumentState.h"
#include "document/SettingsState.h"
#include "document/ui/NumberBox.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeKind.h"
#include "geometry/ShapeList.h"
#include "shell/DocumentCommands.h"
#include "shell/ui/StitchSimulationController.h"
#include "shell/ui/TfrmSkiv.h"
#include "shell/ui/WindowPrompts.h"
#include "support/AgreeingPrompts.h"
#include "support/MainWindowFixture.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTextBoundaryFinder>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace skivora;
using namespace skivora::ui;

namespace {

// Agrees to everything but puts the save question as the program does: a modal message box.
class ModalSaveQuestion : public test::AgreeingPrompts {
public:
  std::unique_ptr<WindowPrompts> modal = makeModalPrompts();
  SaveChangesAnswer askSaveChanges(QWidget* parent, const QString& text) override
  {
    return modal->askSaveChanges(parent, text);
  }
};

class UserTexts : public test::MainWindowFixture {
protected:
  UserTexts() : MainWindowFixture("user-texts", [] { return std::make_unique<ModalSaveQuestion>(); }) {}

  TSK_Path& line(TPointF a, TPointF b)
  {
    auto s = std::make_unique<TSK_Path>(0, 0xFFFFFFFF, 1.0f, TStrokeDash::Solid, doc().getNextID());
    s->drawLinePath(a, b);
    TSK_Path& added = *s;
    doc().add(std::move(s), 0);
    return added;
  }
};

} // namespace

TEST_F(UserTexts, OffsetHintStaysWholeBesideTheShapeDetails)
{
  for (const char* lang : {"en", "de", "ja"}) {
    SCOPED_TRACE(lang);
    window->ApplyLanguage(lang);
    // As narrow as the window goes.
    window->resize(200, 600);
    QApplication::processEvents();
    const QString frameWords = QString::fromUtf8(std::string(lang) == "de" ? "Strg oder Alt" : "Ctrl または Alt");
    window->canvas().toolButton(ToolButton::sbOffset)->click();
    line({10.0f, 10.0f}, {50.0f, 10.0f});
    line({10.0f, 30.0f}, {50.0f, 30.0f});
    window->canvas().RefreshCanvas(false);
    click({30.0f, 10.0f});
    // Over the second line: the hint for adding it to the chosen one.
    moveTo({30.0f, 30.0f});
    QApplication::processEvents();
    QLabel& status = *window->canvas().lblStatus;
    const QString text = status.text();
    if (std::string(lang) == "en")
      EXPECT_TRUE(text.contains("Ctrl or Alt drag chooses pieces by a frame")) << text.toStdString();
    else
      EXPECT_TRUE(text.contains(frameWords)) << text.toStdString();
    EXPECT_FALSE(window->canvas().lblLength->text().isEmpty()) << "the chosen line's details are shown";
    // It wraps beside the details: every line shows, and no word is wider than the label.
    EXPECT_GE(status.contentsRect().height(), status.heightForWidth(status.contentsRect().width()))
        << "the status is cut: " << text.toStdString();
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
    for (qsizetype from = 0, to = breaks.toNextBoundary(); to > 0; from = to, to = breaks.toNextBoundary()) {
      const QString word = text.mid(from, to - from).trimmed();
      EXPECT_GE(status.contentsRect().width(), status.fontMetrics().horizontalAdvance(word)) << word.toStdString();
    }
    for (QLabel* details : {window->canvas().lblID, window->canvas().lblLength})
      EXPECT_GE(details->contentsRect().width(), details->fontMetrics().horizontalAdvance(details->text()))
          << details->text().toStdString();
    window->canvas().toolButton(ToolButton::sbSelect)->click();
    doc().clearAll();
  }
}

TEST_F(UserTexts, LanguageMenuTitleFollowsTheLanguage)
{
  const std::pair<const char*, const char*> titles[] = {
      {"de", "Sprache"}, {"ja", "言語"}, {"ru", "Язык"}, {"fr", "Langue"}, {"en", "Language"}};
  for (const auto& [lang, title] : titles) {
    window->ApplyLanguage(lang);
    EXPECT_EQ(window->miLanguage->title().toStdString(), title) << lang;
  }
}

TEST_F(UserTexts, SaveQuestionButtonsSpeakTheLanguage)
{
  struct Case {
    const char* lang;
    const char* yes;
    const char* no;
    const char* cancel;
  } cases[] = {
      {"de", "Ja", "Nein", "Abbrechen"},
      {"ja", "はい", "いいえ", "キャンセル"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lang);
    window->ApplyLanguage(c.lang);
    window->state().document.MarkModified(true);
    QStringList shown;
    QTimer::singleShot(0, [&shown] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      for (auto button : {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel})
        shown << (box->button(button) ? box->button(button)->text() : QString());
      box->button(QMessageBox::Cancel)->click();
    });
    EXPECT_FALSE(window->documents().AskSaveProject()) << "Cancel keeps the document";
    EXPECT_EQ(shown, QStringList({QString::fromUtf8(c.yes), QString::fromUtf8(c.no), QString::fromUtf8(c.cancel)}));
  }
  // English keeps Qt's own texts, with their keyboard marks.
  window->ApplyLanguage("en");
  QStringList shown;
  QTimer::singleShot(0, [&shown] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    for (auto button : {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel})
      shown << (box->button(button) ? box->button(button)->text().remove('&') : QString());
    box->button(QMessageBox::Cancel)->click();
  });
  EXPECT_FALSE(window->documents().AskSaveProject());
  EXPECT_EQ(shown, QStringList({"Yes", "No", "Cancel"}));
}

TEST_F(UserTexts, ThreadListKeepsOutFromUnderTheChangeThreadButton)
{
  // A thread whose key names no catalogue colour is listed by its key: a long one reaches across
  // the canvas to the button in the bottom-right corner.
  for (int i = 0; i < 3; ++i) {
    auto s = std::make_unique<TSK_Path>(36, 0xFF000000, 1.0f, TStrokeDash::Solid, doc().getNextID());
    s->drawDotPath({20.0f + 4.0f * float(i), 20.0f}, 0.6f);
    s->FShapeType = TShapeKind::StitchHole;
    s->FThreadCode = "WORKSHOP:" + std::string(120, 'W');
    doc().add(std::move(s), 0);
  }
  window->canvas().toolButton(ToolButton::sbLeatherSimulator)->click();
  QApplication::processEvents();
  QAbstractButton& button = *window->stitchSimulation().FBtnChangeThread;
  ASSERT_TRUE(button.isVisible());
  CanvasWidget& canvas = *window->canvas().pbox;
  canvas.renderToImage(canvas.width(), canvas.height());
  const QRect under = button.geometry().translated(-canvas.pos());
  std::string seriesKey;
  // The row reaches past the button's left edge...
  ASSERT_LT(under.left() + 20, canvas.width());
  bool rowBeside = false;
  for (int y = 0; y < canvas.height() && !rowBeside; y += 2)
    rowBeside =
        window->stitchSimulation().threadList().FindThreadLinkAt({float(under.left() + 10), float(y)}, seriesKey);
  EXPECT_TRUE(rowBeside) << "the row is as wide as the canvas";
  // ...but not under the button.
  for (int x = under.left(); x <= under.right(); x += 4)
    for (int y = under.top(); y <= under.bottom(); y += 2)
      EXPECT_FALSE(window->stitchSimulation().threadList().FindThreadLinkAt({float(x), float(y)}, seriesKey))
          << x << "," << y;
}

// Regression: the text tool's three hints were set once, before the language was applied: the
// arched-text hint read English in every language, and the stretch hint never showed.
TEST_F(UserTexts, TextToolHintsFollowTheLanguage)
{
  struct Case {
    const char* lang;
    const char* ccw;
    const char* stretch;
    const char* radius;
  };
  const Case cases[] = {
      {"de", "Bogentext gegen den Uhrzeigersinn schreiben (unterer Text eines Abzeichens)", "Laufweite des Textes",
       "Textradius"},
      {"fr", "Écrire le texte en arc dans le sens antihoraire (texte du bas d'un écusson)", "Approche du texte",
       "Rayon du texte"},
      {"en", "Draw arched text counter-clockwise (badge bottom text)", "Text Stretch", "Text Radius"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lang);
    window->ApplyLanguage(c.lang);
    EXPECT_EQ(window->findChild<QWidget*>("chkTextCCW")->toolTip().toStdString(), c.ccw);
    auto* stretch = window->findChild<TNumberBox*>("nbTextTracking");
    auto* radius = window->findChild<TNumberBox*>("nbTextRadius1");
    ASSERT_TRUE(stretch && radius);
    EXPECT_EQ(stretch->Hint().toStdString(), c.stretch);
    EXPECT_EQ(radius->Hint().toStdString(), c.radius);
    EXPECT_TRUE(stretch->ShowHint()) << "the stretch hint shows";
    EXPECT_TRUE(radius->ShowHint());
  }
}

// Regression: the Rotate / Scale submenu read "Ctrl+]" in a German menu whose other items read
// "Strg+…". Its keys are named as Qt names the shortcuts of the other items, in each language.
TEST_F(UserTexts, RotateScaleKeysAreNamedAsTheSystemNamesShortcuts)
{
  const auto keyOf = [this](const char* name) {
    QAction* a = window->action(name);
    return a ? a->text().section('\t', 1).toStdString() : std::string("(no action)");
  };
  window->ApplyLanguage("de");
  EXPECT_EQ(keyOf("actScaleUp1"), "Strg+]");
  EXPECT_EQ(keyOf("actScaleDown5"), "Strg+Umschalt+[");
  EXPECT_EQ(keyOf("actRotateCW1Deg"), "]");
  EXPECT_EQ(keyOf("actDeleteSelectedShapes"), "Entf");
  // The same words as an item whose shortcut Qt shows itself.
  EXPECT_EQ(QKeySequence("Ctrl+R").toString(QKeySequence::NativeText).toStdString(), "Strg+R");
  window->ApplyLanguage("en");
  EXPECT_EQ(keyOf("actScaleUp1"), "Ctrl+]");
  EXPECT_EQ(keyOf("actScaleDown5"), "Ctrl+Shift+[");
}

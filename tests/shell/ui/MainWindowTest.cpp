// The main window offscreen: first start shows the terms gate and writes the settings only after
// acceptance, a second start reads them back identically, refusal ends the program without a
// settings file, the window's menus, tool bar and panels, the 1080-pixel layout rule, the side bar
// pin, the language menu, the documents window, and the overlay of "Open New Window".
#include "canvas/CanvasInput.h"
#include "canvas/ui/CanvasController.h"
#include "canvas/ui/CanvasWidget.h"
#include "canvas/ui/RulerWidget.h"
#include "document/DocumentState.h"
#include "document/SettingsState.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "shell/ui/DocumentController.h"
#include "shell/ui/LaunchHud.h"
#include "shell/ui/TfrmDocuments.h"
#include "shell/ui/TfrmSkiv.h"
#include "support/AgreeingPrompts.h"
#include "support/TestEnvironment.h"
#include "support/WaitFor.h"
#include "tools/ui/ToolsController.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QGlyphRun>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextLayout>
#include <QToolButton>
#include <atomic>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <sstream>

using namespace skivora;
using namespace skivora::ui;

namespace {

std::string readFile(const std::filesystem::path& p)
{
  return skivora::test::readFileBytes(p);
}

// The window owns its prompts, so what they record is kept here, where the test can still read it.
// Except for saveAnswer, which the test sets, the fields are filled by FakePrompts.
struct PromptLog {
  int licenseRequired = 0;
  int licenseShown = 0;
  int readMe = 0;
  int saveQuestions = 0;
  std::string saveQuestion;
  // Read at the moment of the question, so a test can change it between two attempts to close the
  // same window.
  SaveChangesAnswer saveAnswer = SaveChangesAnswer::Cancel;
  std::vector<std::string> problems;
};

// Answers without opening a dialog, so that no test waits for a user. It keeps a reference to the
// log, which must therefore be declared before the window and outlive it.
class FakePrompts : public WindowPrompts {
public:
  FakePrompts(PromptLog& log, bool agree) : m_log(log), m_agree(agree) {}
  bool showLicense(QWidget*, const std::string&, bool requireAgreement) override
  {
    // The conditional yields the counter itself, not a copy, so the increment lands in the log: a
    // call with requireAgreement true raises licenseRequired, any other raises licenseShown.
    ++(requireAgreement ? m_log.licenseRequired : m_log.licenseShown);
    return m_agree;
  }
  void showReadMe(QWidget*, const std::string&) override { ++m_log.readMe; }
  SaveChangesAnswer askSaveChanges(QWidget*, const QString& text) override
  {
    ++m_log.saveQuestions;
    m_log.saveQuestion = text.toStdString();
    return m_log.saveAnswer;
  }
  void showProblem(QWidget*, const QString& text) override { m_log.problems.push_back(text.toStdString()); }

private:
  PromptLog& m_log;
  bool m_agree;
};

// The window is built but FormCreate() is left to the caller, which lets a test check its result
// or add widgets first. The log is held by reference and has to outlive the returned window.
std::unique_ptr<TfrmSkiv> makeWindow(const std::filesystem::path& folder, PromptLog& log, bool agree = true,
                                     std::vector<std::string> args = {})
{
  return std::make_unique<TfrmSkiv>(StartupEnvironment{folder, std::move(args)},
                                    std::make_unique<FakePrompts>(log, agree));
}

using test::waitFor;

QStringList menuTitles(QMainWindow& w)
{
  QStringList titles;
  for (QAction* a : w.menuBar()->actions()) titles << a->text();
  return titles;
}

} // namespace

TEST(MainWindow, FirstStartShowsTheTermsAndASecondStartReadsTheSettingsBack)
{
  // The window is given a path below the scratch folder that this test does not create itself; the
  // directory checks further down show that start-up made it.
  const auto folder = test::makeScratchFolder("window-first") / "skivora";
  PromptLog log;
  std::string written;
  {
    auto window = makeWindow(folder, log);
    ASSERT_TRUE(window->FormCreate());
    EXPECT_EQ(log.licenseRequired, 1);
    EXPECT_EQ(log.readMe, 1);
    EXPECT_TRUE(std::filesystem::is_directory(folder / "repository"));
    EXPECT_TRUE(std::filesystem::is_directory(folder / "catalogs"));
    // Written once the terms are accepted, so that a start after a crash does not ask again.
    EXPECT_NE(readFile(folder / "sk_options.ini").find("LastLicVer=20240908"), std::string::npos);
    window->show();
    EXPECT_TRUE(window->close());
    // Read again after close(), because closing writes the settings too. This text is what the
    // second start has to reproduce.
    written = readFile(folder / "sk_options.ini");
    // rfind() with position 0 can match only at the very beginning, so this is a "starts with"
    // check; on failure the first 80 characters are printed.
    EXPECT_EQ(written.rfind("[Version]\nAppVersion=3.7.5\n", 0), 0u) << written.substr(0, 80);
    EXPECT_NE(written.find("LastLicVer=20240908"), std::string::npos);
  }
  // A fresh log, so that its zeros belong to the second start alone. The first window is already
  // destroyed by the end of the block above.
  PromptLog second;
  auto window = makeWindow(folder, second);
  ASSERT_TRUE(window->FormCreate());
  EXPECT_EQ(second.licenseRequired, 0);
  EXPECT_EQ(second.readMe, 0);
  EXPECT_EQ(window->state().settings.FOptions.LastVersion, "3.7.5");
  window->show();
  window->close();
  // The whole text is compared, so a setting that is lost, reordered or formatted differently
  // between reading and writing fails here even though no line names it.
  EXPECT_EQ(readFile(folder / "sk_options.ini"), written);
}

TEST(MainWindow, RefusedTermsCloseTheWindowWithoutSettingsFile)
{
  const auto folder = test::makeScratchFolder("window-refused");
  PromptLog log;
  auto window = makeWindow(folder, log, false);
  EXPECT_FALSE(window->FormCreate());
  EXPECT_EQ(log.readMe, 0);
  EXPECT_FALSE(window->isVisible());
  // Destroyed before the file is looked for, so that a write during destruction would be noticed
  // as well.
  window.reset();
  EXPECT_FALSE(std::filesystem::exists(folder / "sk_options.ini"));
}

TEST(MainWindow, LooksLikeTheDraftingWindowAfterStartup)
{
  const auto folder = test::makeScratchFolder("window-layout");
  PromptLog log;
  auto window = makeWindow(folder, log);
  ASSERT_TRUE(window->FormCreate());
  // The first start opens the demo document, unpacked from the program.
  EXPECT_EQ(window->windowTitle(), "demo_2.0.8_en.skc - Skivora ver3.7.5");
  EXPECT_GT(window->state().document.PathList->count(), 0);
  EXPECT_EQ(menuTitles(*window), (QStringList{"File", "Edit", "View", "Tools", "Bonus Features", "Language", "Help"}));
  EXPECT_TRUE(window->canvas().toolButton(ToolButton::sbSelect)->isChecked());
  EXPECT_EQ(window->tabConTop->currentWidget(), window->tabTop_Home);
  int tools = 0;
  for (const char* name : {"sbSelect", "sbDot", "sbLine", "sbBezier", "sbCircle", "sbArc", "sbRect", "sbText",
                           "sbStitch", "sbMentori", "sbOffset", "sbCenterLine", "sbDistMarkLine", "sbTrimming",
                           "sbDimensionLine", "sbMandala", "sbBackdrop", "sbLeatherSimulator"}) {
    QToolButton* b = window->canvas().toolButton(name);
    // An assertion that stops the test, since the next line dereferences the button.
    ASSERT_NE(b, nullptr) << name;
    EXPECT_FALSE(b->icon().isNull()) << name;
    ++tools;
  }
  EXPECT_EQ(tools, 18);
  EXPECT_EQ(window->canvas().toolButton("sbLine")->toolTip(), "Hotkey: L");
  EXPECT_FALSE(window->documentPart().memoProject->isVisible());
  EXPECT_TRUE(window->pnlTutorial->isHidden());
  EXPECT_FALSE(window->pnlOpenDemoAtStartup->isHidden()); // the demo is opened at start by default
  EXPECT_TRUE(window->chkOpenDemoAtStartup->isChecked());

  // The canvas is painted dark.
  window->resize(1200, 800);
  window->show();
  QApplication::processEvents();
  const QImage image = window->grab().toImage();
  // The grabbed image covers the whole window, so the centre of the canvas has to be expressed in
  // window coordinates.
  const QPoint centre = window->canvas().pbox->mapTo(window.get(), window->canvas().pbox->rect().center());
  // Grid lines cross the canvas, so the background is read from the darkest pixel near the centre.
  QColor darkest(Qt::white);
  // Samples 9 × 9 = 81 points around the centre; starting from white, any darker sample takes
  // over. The offsets are logical pixels and are scaled to image pixels: at a ratio of 2, point
  // (600, 400) is read at (1200, 800).
  for (int dy = -4; dy <= 4; ++dy)
    for (int dx = -4; dx <= 4; ++dx) {
      const QColor c = image.pixelColor((centre + QPoint(dx, dy)) * image.devicePixelRatio());
      if (c.lightness() < darkest.lightness()) darkest = c;
    }
  EXPECT_EQ(darkest, QColor(Qt::black));
  window->close();
}

// The key a menu item shows: its own shortcut, else the key the key handler gives it.
QString shownKey(const QAction* action)
{
  // A real shortcut wins. Otherwise the key is taken from the text after the tab, which Qt draws
  // in the shortcut column: "Clear All\t*" gives "*". With no tab the result is empty, which the
  // tests expect for commands without a key.
  if (!action->shortcut().isEmpty()) return action->shortcut().toString();
  const qsizetype tab = action->text().indexOf('\t');
  return tab < 0 ? QString() : action->text().mid(tab + 1);
}

TEST(MainWindow, MenusShowTheCommandsWithTheirKeys)
{
  struct YesPrompts : test::AgreeingPrompts {
    int questions = 0;
    // Counts and agrees in one expression: the first question makes the counter 1, and 1 > 0 is
    // the yes.
    bool askYesNo(QWidget*, const QString&) override { return ++questions > 0; }
  };
  auto prompts = std::make_unique<YesPrompts>();
  // Taken before the pointer is moved into the window. The move hands over ownership but leaves
  // the object where it is, so the reference stays good as long as the window lives.
  YesPrompts& answers = *prompts;
  TfrmSkiv window(StartupEnvironment{test::makeScratchFolder("window-menus"), {}}, std::move(prompts));
  ASSERT_TRUE(window.FormCreate());

  // Keyed by object name, so the comparison covers the set of commands and their keys but not
  // their order in the menu. Submenus count as entries too, under the name of their action.
  std::map<QString, QString> edit;
  for (const QAction* action : window.miEdit->actions())
    if (!action->isSeparator()) edit[action->objectName()] = shownKey(action);
  EXPECT_EQ(edit, (std::map<QString, QString>{{"actUndo", "Ctrl+Z"},
                                              {"actRedo", "Ctrl+Shift+Z"},
                                              {"actConvertToPath", "F9"},
                                              {"actConvertACopyToPath", "F10"},
                                              {"actConvertArcToBezier", ""},
                                              {"actClearAll", "*"},
                                              {"actCopyToClipboard", "Ctrl+C"},
                                              {"actCutToClipboard", "Ctrl+X"},
                                              {"actPasteFromClipboard", "Ctrl+V"},
                                              {"actDeleteSelectedShapes", "Del"},
                                              {"actMoveOrCopyWithSetDistance", "Ctrl+Shift+C"},
                                              {"actDeleteDuplicates", ""},
                                              {"actExtendOrTrimLines", "Z"},
                                              {"actSelectAll", "Ctrl+A"},
                                              {"actDeselectAll", "Ctrl+D"},
                                              {"actBackToSelectMode", "Ctrl+B"},
                                              {"actCreateGroup", "Ctrl+G"},
                                              {"actUngroup", "Ctrl+U"},
                                              {"actOrder", ""},
                                              {"miTransform", ""},
                                              {"actAlignment", ""},
                                              {"actLayer", ""},
                                              {"actOpenOptions", ""},
                                              {"actEditFontList", ""},
                                              {"actMirrorMandalaItem", "Ctrl+Y"},
                                              {"actResolveAll", ""},
                                              {"actLineSymmetry", "Ctrl+L"},
                                              {"actReversePath", "Ctrl+F"},
                                              {"actSeparateTemplateIntoShapes", "F8"},
                                              {"actEditShapeSize", ""},
                                              {"actEditLineAngle", ""}}));
  EXPECT_EQ(shownKey(window.canvas().actShowHideGrid), "G");
  EXPECT_EQ(window.documentPart().btnClearAll->text(), "Clear All"); // the button shows no key

  // Listed in the order of the menu, because the loop below compares entry by entry with the same
  // index.
  const struct {
    const char* tool;
    const char* key;
  } tools[] = {{"sbSelect", "A"},       {"sbDot", "D"},      {"sbLine", "L"},
               {"sbBezier", "B"},       {"sbCircle", "E"},   {"sbArc", "V"},
               {"sbRect", "R"},         {"sbText", "T"},     {"sbStitch", "P"},
               {"sbMentori", "X"},      {"sbOffset", "O"},   {"sbCenterLine", "C"},
               {"sbDistMarkLine", "M"}, {"sbTrimming", "!"}, {"sbDimensionLine", "#"},
               {"sbMandala", "Q"},      {"sbBackdrop", "W"}, {"sbLeatherSimulator", "U"}};
  const QList<QAction*> listed = window.miTools->actions();
  // The tools, then apart from them the commands of the menu: the intersections, after another
  // separator the design guides and the common tangent, the Bézier submenu, the thread colour,
  // then the parts repository (open it, register the selection in it), then the boundary frame.
  ASSERT_EQ(listed.size(), qsizetype(std::size(tools)) + 11);
  // With 18 tools at 0 to 17, this separator is entry 18, the intersections are 19, the second
  // separator is 20 and the eight commands are 21 to 28: 29 entries, the 18 + 11 asserted above. A
  // new entry shifts the offsets used below.
  EXPECT_TRUE(listed[qsizetype(std::size(tools))]->isSeparator());
  EXPECT_EQ(listed[qsizetype(std::size(tools)) + 1], window.canvas().actRecalcIntersections);
  EXPECT_TRUE(listed[qsizetype(std::size(tools)) + 2]->isSeparator());
  const QStringList commands{"actDesignHelper_GoldenRatio",
                             "actDesignHelper_WhiteSilverRatio",
                             "actDrawCommonTangent",
                             "actBezierMenu",
                             "actChangeThreadColor",
                             "actOpenRepository",
                             "miToParts",
                             "actDrawBoundary"};
  for (qsizetype i = 0; i < commands.size(); ++i)
    EXPECT_EQ(listed[qsizetype(std::size(tools)) + 3 + i]->objectName(), commands[i]);
  // The commands start at offset 3, so offset 5 is commands[2], the common tangent, and offset 8
  // is commands[5], the parts repository.
  EXPECT_EQ(shownKey(listed[qsizetype(std::size(tools)) + 5]), "Ctrl+E");
  EXPECT_EQ(shownKey(listed[qsizetype(std::size(tools)) + 8]), "Y");
  for (size_t i = 0; i < std::size(tools); ++i) {
    EXPECT_EQ(listed[qsizetype(i)]->objectName(), tools[i].tool);
    EXPECT_EQ(shownKey(listed[qsizetype(i)]), tools[i].key) << tools[i].tool;
  }
  // A tool chosen from the menu is chosen as by its button.
  listed[2]->trigger();
  // Entry 2 is sbLine. One trigger has to reach four places: the tool the canvas input works with,
  // the checked button, the page of the top tab and the mark in the menu.
  EXPECT_EQ(window.tools().canvasInput().pressedTool(), ToolButton::sbLine);
  EXPECT_TRUE(window.canvas().toolButton(ToolButton::sbLine)->isChecked());
  EXPECT_EQ(window.tabConTop->currentWidget(), window.tools().tabTop_Line);
  EXPECT_TRUE(listed[2]->isChecked());
  // The other direction: a click on the button has to move the mark in the menu to entry 6,
  // sbRect.
  window.canvas().toolButton(ToolButton::sbRect)->click();
  EXPECT_TRUE(listed[6]->isChecked());

  // The key shown for Clear All clears the drawing.
  window.state().document.PathList->add(std::make_unique<TSK_Path>(1, 0xFFFFFFFF, 1.0f, TStrokeDash::Solid, 1), 0);
  // sendEvent() delivers the key straight to the window and returns when it is handled, so the
  // result can be checked at once without depending on keyboard focus.
  QKeyEvent star(QEvent::KeyPress, Qt::Key_Asterisk, Qt::NoModifier, "*");
  QApplication::sendEvent(&window, &star);
  // Clearing asks once before it acts, and the list is emptied because YesPrompts agrees.
  EXPECT_EQ(answers.questions, 1);
  EXPECT_EQ(window.state().document.PathList->count(), 0);
  // Takes back the modified mark, so that the window goes away with a document that counts as
  // unchanged.
  window.state().document.MarkModified(false);
}

TEST(MainWindow, FirstWindowFitsAFullHdScreenAt150Percent)
{
  const auto folder = test::makeScratchFolder("window-screen");
  PromptLog log;
  auto window = makeWindow(folder, log);
  ASSERT_TRUE(window->FormCreate());
  // 1920 × 1080 pixels at 150 % are 1280 × 720 logical pixels; a 48-pixel panel takes 32 of them.
  const QRect available(0, 32, 1280, 688);
  // The rectangle is passed in instead of being taken from a screen, which makes the result
  // independent of the display the test runs on.
  window->placeOnScreen(available);
  window->show();
  QApplication::processEvents();
  EXPECT_TRUE(available.contains(window->geometry())) << window->width() << " x " << window->height();
  // geometry() leaves out the window frame, so fitting into the area is not enough: of the 688
  // pixels the window may use at most 658.
  EXPECT_LE(window->height(), available.height() - 30) << "room for the title bar";
  // Shrinking to fit must not go below what the contents need, or the widgets would be squeezed.
  const QSize least = window->minimumSizeHint();
  EXPECT_GE(window->width(), least.width());
  EXPECT_GE(window->height(), least.height());
  // On a large screen it keeps its own size, centred.
  window->placeOnScreen(QRect(0, 0, 2560, 1400));
  EXPECT_EQ(window->size(), QSize(1280, 800));
  // The distance is the sum of both axes, so 2 allows one pixel of rounding in each when an odd
  // remainder is halved.
  EXPECT_LE((window->geometry().center() - QRect(0, 0, 2560, 1400).center()).manhattanLength(), 2);
  window->close();
}

// Every character of the texts has a glyph in the fonts the text is laid out with (the font's
// own or a fallback): glyph 0 is the box drawn for a missing character.
std::vector<std::string> textsWithoutGlyphs(const QStringList& texts, const QFont& font)
{
  std::vector<std::string> missing;
  for (const QString& text : texts) {
    // The layout picks fallback fonts as drawing does; asking the given font alone would report
    // characters that are in fact shown.
    QTextLayout layout(text, font);
    // Glyph runs exist only after a line has been laid out between beginLayout() and endLayout().
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    bool complete = true;
    // A text may be split into several runs with different fonts, and one missing glyph in any of
    // them marks the whole text. An empty text, such as that of a plain separator, has no runs and
    // counts as complete.
    for (const QGlyphRun& run : layout.glyphRuns())
      for (const quint32 glyph : run.glyphIndexes()) complete = complete && glyph != 0;
    if (!complete) missing.push_back(text.toStdString());
  }
  return missing;
}

TEST(MainWindow, JapaneseMenusShowEveryCharacter)
{
  const auto folder = test::makeScratchFolder("window-japanese");
  PromptLog log;
  auto window = makeWindow(folder, log);
  ASSERT_TRUE(window->FormCreate());
  window->ApplyLanguage("ja");
  QStringList texts;
  for (QAction* item : window->menuBar()->actions()) {
    texts << item->text();
    // Relies on every entry of the menu bar having a menu. Only the first level is collected; the
    // entries inside submenus are not.
    for (const QAction* action : item->menu()->actions()) texts << action->text();
  }
  // Guards the check below: had the language not changed, the menus would hold other texts and the
  // glyph test would prove nothing about Japanese.
  ASSERT_TRUE(texts.contains(QString::fromUtf8("ファイル"))) << texts.join(", ").toStdString();
  for (const QMenu* menu : {window->miFile, window->miTools})
    EXPECT_EQ(textsWithoutGlyphs(texts, menu->font()), std::vector<std::string>{})
        << menu->font().family().toStdString();
}

TEST(MainWindow, RightPanelsFollowTheWindowHeight)
{
  const auto folder = test::makeScratchFolder("window-height");
  PromptLog log;
  auto window = makeWindow(folder, log);
  ASSERT_TRUE(window->FormCreate());
  window->show();
  // 1080 is the last height with two columns; one pixel more, below, gives one column. The two
  // sizes together pin down the exact boundary.
  window->resize(1400, 1080);
  QApplication::processEvents();
  // Stops here if the window did not take the requested height, since the layout checks would then
  // be about another size.
  ASSERT_EQ(window->height(), 1080);
  EXPECT_EQ(window->rightPanelLayout(), RightPanelLayout::TwoColumns);
  // The panel is one widget that changes its parent: it sits in the extra column while the window
  // is low and moves to the base panel when there is height enough, leaving the column hidden.
  EXPECT_EQ(window->pnlRight2->parentWidget(), window->pnlRight2Column);
  EXPECT_FALSE(window->pnlRight2Column->isHidden());

  window->resize(1400, 1081);
  QApplication::processEvents();
  EXPECT_EQ(window->rightPanelLayout(), RightPanelLayout::OneColumn);
  EXPECT_EQ(window->pnlRight2->parentWidget(), window->pnlRightBase);
  EXPECT_TRUE(window->pnlRight2Column->isHidden());
  EXPECT_GT(window->pnlRightButtons->y(), window->pnlRight->y()); // buttons at the bottom
  window->close();
}

TEST(MainWindow, UnpinnedSideBarComesBackOverTheCallout)
{
  const auto folder = test::makeScratchFolder("window-pin");
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // the window reads it. Its version lines are those a finished first start leaves behind, and the
  // demo is switched off.
  std::ofstream(folder / "sk_options.ini") << "[Version]\nAppVersion=3.7.5\nLastLicVer=20240908\n"
                                              "[General]\nPinSidebar=0\n[Demo]\nLoadAtStartup=0\n";
  PromptLog log;
  auto window = makeWindow(folder, log);
  ASSERT_TRUE(window->FormCreate());
  EXPECT_FALSE(window->chkPinSideBar->isChecked());
  // isHidden() reports the widget's own state, so it can be checked here although the window
  // itself is not shown in this test.
  EXPECT_TRUE(window->pnlRight->isHidden());
  EXPECT_TRUE(window->pnlRight2->isHidden());
  EXPECT_FALSE(window->CalloutPanel1->isHidden());
  EXPECT_TRUE(window->pnlOpenDemoAtStartup->isHidden());
  EXPECT_FALSE(window->chkOpenDemoAtStartup->isChecked());

  // The handler is called directly in place of a real pointer movement. It swaps the two sides:
  // both panels appear and the callout goes.
  window->CalloutPanel1MouseEnter();
  EXPECT_FALSE(window->pnlRight->isHidden());
  EXPECT_FALSE(window->pnlRight2->isHidden());
  EXPECT_TRUE(window->CalloutPanel1->isHidden());

  // Pinning has to reach the file on close, while the demo setting, which nothing changed, must
  // come out as it was read.
  window->chkPinSideBar->setChecked(true);
  window->close();
  const auto text = readFile(folder / "sk_options.ini");
  EXPECT_NE(text.find("PinSidebar=1"), std::string::npos);
  EXPECT_NE(text.find("[Demo]\nLoadAtStartup=0"), std::string::npos);
}

TEST(MainWindow, LanguageMenuAndSavedLanguage)
{
  const auto folder = test::makeScratchFolder("window-language");
  std::ofstream(folder / "sk_options.ini") << "[Version]\nAppVersion=3.7.5\nLastLicVer=20240908\n"
                                              "[General]\nLangID=ja\n";
  PromptLog log;
  auto window = makeWindow(folder, log);
  ASSERT_TRUE(window->FormCreate());
  EXPECT_EQ(window->state().settings.FLangID, "ja");

  QStringList codes;
  QAction* german = nullptr;
  for (QAction* item : window->miLanguage->actions()) {
    // Only the language entries carry data, their code; the separator and the two commands at the
    // end are passed over.
    if (!item->data().isValid()) continue;
    codes << item->data().toString();
    // Checked for every language, so it also fails if a second entry is marked besides the saved
    // one.
    EXPECT_EQ(item->isChecked(), item->data().toString() == "ja");
    if (item->data().toString() == "de") german = item;
  }
  EXPECT_EQ(codes,
            (QStringList{"am", "de", "en", "es", "fr", "it", "ja", "no", "pb", "pl", "ro", "ru", "tr", "uk", "zh-cn"}));
  const auto items = window->miLanguage->actions();
  // The lines below index from the end down to size() - 3, which needs at least three entries.
  ASSERT_GE(items.size(), 3);
  EXPECT_TRUE(items[items.size() - 3]->isSeparator());
  EXPECT_EQ(items[items.size() - 2], window->miBecomeATranslator);
  EXPECT_EQ(items.back(), window->actImportTranslationFile);

  ASSERT_NE(german, nullptr);
  german->trigger();
  // The choice takes effect in the settings at once; the file is checked only after close().
  EXPECT_EQ(window->state().settings.FLangID, "de");
  EXPECT_TRUE(german->isChecked());
  window->close();
  EXPECT_NE(readFile(folder / "sk_options.ini").find("LangID=de"), std::string::npos);
}

TEST(MainWindow, OpenNewWindowOverlayStaysHalfASecond)
{
  const auto folder = test::makeScratchFolder("window-new");
  PromptLog log;
  auto window = makeWindow(folder, log);
  ASSERT_TRUE(window->FormCreate());
  // The pointer checked is the launch's own. A paint slow enough shows the busy pointer of its
  // own, and a loaded machine makes any paint that slow: no paint here counts as long.
  window->canvas().pbox->setLongPaint(1e9, 1e9);
  window->show();
  // Start-up may already have reported something, so the loop counts from here and not from zero.
  const size_t problemsBefore = log.problems.size();

  // The order matters for the count at the end of each round: the successful launch adds no
  // problem, so the failing one must bring the total to exactly one more.
  for (bool fails : {false, true}) {
    SCOPED_TRACE(fails ? "launch fails" : "launch succeeds");
    // The launcher may run on another thread, so the id is guarded by the mutex and the flag is
    // atomic.
    std::mutex mutex;
    std::string launchedId;
    std::atomic<bool> launched{false};
    // The launcher refers to variables of this round, so it must have run to its end before the
    // round does. The next round replaces it with one that refers to its own.
    window->setInstanceLauncher([&](const std::string& id) {
      {
        std::lock_guard lock(mutex);
        launchedId = id;
      }
      // Set before the exception is thrown, so that the flag proves the call in the failing round
      // as well.
      launched = true;
      if (fails) throw std::runtime_error("cannot start");
    });
    QElapsedTimer timer;
    // Started before the command, so the measured time includes all of the overlay's showing time
    // and cannot fall short of it.
    timer.start();
    window->actOpenNewWindowExecute();
    EXPECT_TRUE(window->launchHud().IsShown());
    EXPECT_FALSE(window->launchHud().message().isEmpty());
    ASSERT_TRUE(waitFor([&] { return !window->launchHud().IsShown(); }));
    // The overlay's own least showing time: a lower bound, which no load on the machine breaks.
    EXPECT_GE(timer.elapsed(), 500);
    EXPECT_TRUE(launched);
    std::lock_guard lock(mutex);
    // The id passed to the new instance is nine decimal digits; the search for any other character
    // has to find nothing.
    EXPECT_EQ(launchedId.size(), 9u);
    EXPECT_EQ(launchedId.find_first_not_of("0123456789"), std::string::npos);
    // A window that cannot be started is told, once the overlay is gone.
    EXPECT_EQ(log.problems.size(), problemsBefore + (fails ? 1 : 0));
    // The count above is an EXPECT and does not stop the test, so the emptiness is checked before
    // back(), which is undefined on an empty vector.
    if (fails && !log.problems.empty()) {
      EXPECT_EQ(log.problems.back(), "cannot start");
    }
  }
  // Each launch has to take back the busy pointer it sets, the failing one too; a single one left
  // on Qt's stack would show here.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  window->close();
}

TEST(MainWindow, HelpMenuShowsTheDocumentsWithoutAgreement)
{
  const auto folder = test::makeScratchFolder("window-help");
  PromptLog log;
  auto window = makeWindow(folder, log);
  ASSERT_TRUE(window->FormCreate());
  window->actShowLicenseAgreement->trigger();
  window->actShowReleaseNote->trigger();
  EXPECT_EQ(log.licenseRequired, 1); // only the start-up gate asked for agreement
  EXPECT_EQ(log.licenseShown, 1);
  // One from the first start and one from the menu.
  EXPECT_EQ(log.readMe, 2);
  window->close();
}

TEST(DocumentsWindow, ButtonsFollowTheAgreementRequestAndTheLanguage)
{
  // One window shows four documents in turn, so each call has to set the buttons anew: the single
  // "Close" of the second call must give way to the two answers of the third.
  TfrmDocuments documents(nullptr);
  documents.showLicense("en", true);
  EXPECT_EQ(documents.windowTitle(), "License Agreement");
  EXPECT_EQ(documents.okButton()->text(), "Agree");
  EXPECT_EQ(documents.cancelButton()->text(), "Disagree");
  EXPECT_TRUE(documents.cancelButton()->isEnabled());
  EXPECT_TRUE(documents.shownText().startsWith("Skivora Terms of Use"));

  documents.showLicense("fr", false);
  EXPECT_EQ(documents.okButton()->text(), "Close");
  EXPECT_FALSE(documents.cancelButton()->isEnabled());

  documents.showLicense("ja", true);
  EXPECT_EQ(documents.okButton()->text(), QString::fromUtf8("同意する"));
  EXPECT_EQ(documents.cancelButton()->text(), QString::fromUtf8("同意しない"));

  documents.showReadMe("ja");
  EXPECT_EQ(documents.windowTitle(), QString::fromUtf8("リリースノート"));
  EXPECT_FALSE(documents.cancelButton()->isEnabled());
}

TEST(LaunchHud, ShowHideAndRebuildOnAnotherForm)
{
  QWidget a, b;
  a.resize(600, 400);
  b.resize(300, 200);
  // Declared after both forms, so it is destroyed first, while the widgets it was shown on still
  // exist.
  TLaunchHUD hud;
  EXPECT_FALSE(hud.IsShown());
  hud.Hide(); // never built: nothing happens
  hud.Show(&a, "Working");
  EXPECT_TRUE(hud.IsShown());
  EXPECT_EQ(hud.message(), "Working");
  // There is no Hide() in between: showing on another form has to remove the dimmer from the first
  // and build exactly one on the second.
  hud.Show(&b, "Elsewhere");
  EXPECT_TRUE(hud.IsShown());
  EXPECT_TRUE(a.findChildren<QWidget*>("launchHudDimmer").isEmpty());
  EXPECT_EQ(b.findChildren<QWidget*>("launchHudDimmer").size(), 1);
  hud.Hide();
  EXPECT_FALSE(hud.IsShown());
}

TEST(MainWindow, ClosingAsksAboutAChangedDocument)
{
  const auto folder = test::makeScratchFolder("window-close");
  PromptLog log;
  auto window = makeWindow(folder, log);
  ASSERT_TRUE(window->FormCreate());
  window->show();
  ASSERT_NE(window->state().document.PathList, nullptr);
  window->state().settings.FOptions.UnitMode = TUnitMode::umIN; // a change the shut-down writes

  window->state().document.MarkModified(true);
  log.saveAnswer = SaveChangesAnswer::Cancel;
  // close() returns false when the window refuses to close, which is what Cancel must lead to.
  EXPECT_FALSE(window->close());
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(log.saveQuestions, 1);
  EXPECT_EQ(log.saveQuestion, "Do you want to save the changes to the current project?");
  // The file still holds what start-up wrote. Had the shut-down run before the question, the
  // inches set above would already stand here as Unit=1.
  const std::string asStarted = readFile(folder / "sk_options.ini");
  EXPECT_NE(asStarted.find("\nUnit=0\n"), std::string::npos) << "nothing shut down yet";

  // The prompts read the log through their reference, so the same open window now gets the other
  // answer.
  log.saveAnswer = SaveChangesAnswer::No;
  EXPECT_TRUE(window->close());
  EXPECT_EQ(log.saveQuestions, 2);
  // "No" gives up the document's changes, not the settings. The line breaks around the text make
  // it match a whole line, so Unit=10 would not pass.
  EXPECT_NE(readFile(folder / "sk_options.ini").find("\nUnit=1\n"), std::string::npos);
}

TEST(MainWindow, UnitWordFollowsTheUnitAndLengthBoxesAreSetUpOnceShown)
{
  const auto folder = test::makeScratchFolder("window-unit");
  std::ofstream(folder / "sk_options.ini") << "[Version]\nAppVersion=3.7.5\nLastLicVer=20240908\n[General]\nUnit=1\n";
  PromptLog log;
  auto window = makeWindow(folder, log);
  // Added before FormCreate() so that the start-up pass over the labels finds them. The panel is
  // their parent and deletes them.
  auto* lone = new QLabel("10 mm", window->pnlRight);
  auto* bracketed = new QLabel("(mm)", window->pnlRight);
  auto* colon = new QLabel("mm:", window->pnlRight);
  ASSERT_TRUE(window->FormCreate());
  EXPECT_EQ(window->state().settings.FOptions.UnitMode, TUnitMode::umIN);
  // Only the unit word is exchanged and the number stays 10, with no conversion. The word is
  // replaced where it stands by itself; with a bracket or colon attached it is left alone.
  EXPECT_EQ(lone->text(), "10 in");
  EXPECT_EQ(bracketed->text(), "(mm)");
  EXPECT_EQ(colon->text(), "mm:");

  window->state().settings.FOptions.SetUnitMode(TUnitMode::umMM);
  // Changing the unit does not by itself update the labels for this check; PrepareDialog() goes
  // over them again, and it must work from "in" back to "mm" as well.
  window->PrepareDialog(window.get());
  EXPECT_EQ(lone->text(), "10 mm");

  EXPECT_FALSE(window->state().settings.FDoneOnce);
  window->show();
  // The set-up after showing is waited for instead of being expected as soon as show() returns;
  // before show(), the flag must still be false.
  ASSERT_TRUE(waitFor([&] { return window->state().settings.FDoneOnce; }));
  EXPECT_TRUE(window->numberBoxRegistry()->FDoneOnce());
  window->close();
}

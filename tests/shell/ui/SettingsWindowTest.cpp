// The settings and help side of the main window offscreen: the Language menu and what a language
// switch changes (Qt's own dialogs included), translation files (a refused one changes nothing,
// keeps the language checked and is reported in that language;
// after one that lacks keys, a control whose key has no text at all keeps what it shows), the unit
// word with translations, fitting translated texts, the options dialog
// and its OK steps, the stretch-compensation dialog, the font-list editor, the about box, the
// donation page, the help pages and the web addresses the program may open.
#include "document/SettingsState.h"
#include "document/ui/MainNumberBoxes.h"
#include "document/ui/NumberBox.h"
#include "shell/ui/NumberBoxRegistry.h"
#include "shell/ui/OpenURL.h"
#include "shell/ui/TextControls.h"
#include "shell/ui/TfrmAbout.h"
#include "shell/ui/TfrmDocuments.h"
#include "shell/ui/TfrmFontList.h"
#include "shell/ui/TfrmLengthAdjustDialog.h"
#include "shell/ui/TfrmOptions.h"
#include "shell/ui/TfrmSkiv.h"
#include "support/TestEnvironment.h"
#include "support/WaitFor.h"
#include "translations/TMultiLang.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <tuple>
#include <vector>

using namespace skivora;
using namespace skivora::ui;

namespace {

// Agrees to the terms; each dialog shown goes to onDialog, which answers OK or Cancel.
class DialogPrompts : public WindowPrompts {
public:
  // Answers for the user and gets the dialog itself, so a test can read and set its controls.
  // While it is empty, showDialog gives false, which counts as Cancel.
  std::function<bool(QDialog&)> onDialog;
  // Messages in the order they came. They pile up over a whole test, so a test either clears the
  // list or compares its size before and after a step.
  std::vector<QString> problems;

  bool showLicense(QWidget*, const std::string&, bool) override { return true; }
  void showReadMe(QWidget*, const std::string&) override {}
  // Leaves changes unsaved, so that closing a window at the end of a test needs no user to answer.
  SaveChangesAnswer askSaveChanges(QWidget*, const QString&) override { return SaveChangesAnswer::No; }
  void showProblem(QWidget*, const QString& text) override { problems.push_back(text); }
  // The dialog is not run in an event loop here: onDialog works on it directly, and its result
  // stands for the button pressed. Since nothing shows the dialog, isVisible() tells nothing about
  // its controls inside the callback.
  bool showDialog(QDialog& dialog) override { return onDialog ? onDialog(dialog) : false; }
};

// A main window together with a way to reach its prompts. The window owns the prompts, so the
// plain pointer must not be used once the window is gone.
struct Window {
  DialogPrompts* prompts = nullptr;
  std::unique_ptr<TfrmSkiv> window;
};

// Makes a main window over a fresh settings folder. The text in ini follows the [Version] section,
// so it has to start with a section of its own, as "[General]\nLangID=ja\n" does; otherwise its
// keys would land in [Version]. FormCreate is left to the caller, which lets a test add its own
// labels to the window first.
Window makeWindow(const std::string& name, const std::string& ini = "")
{
  const auto folder = test::makeScratchFolder(name);
  // The stream is a temporary that closes at the end of this statement, so the settings are
  // completely on disk before the window below is made over the folder.
  std::ofstream(folder / "sk_options.ini") << "[Version]\nAppVersion=3.7.5\nLastLicVer=20240908\n" << ini;
  auto prompts = std::make_unique<DialogPrompts>();
  Window w;
  // Has to come before the move below: afterwards the unique_ptr is empty and get() would give
  // null.
  w.prompts = prompts.get();
  w.window = std::make_unique<TfrmSkiv>(StartupEnvironment{folder, {}}, std::move(prompts));
  return w;
}

using test::waitFor;

// The languages checked in the Language menu.
std::vector<std::string> checkedLanguages(const TfrmSkiv& window)
{
  // All checked ids are returned rather than the first, so comparing with a one-element list also
  // fails when two languages are checked or none is. Entries that are not languages are told apart
  // by having no data.
  std::vector<std::string> ids;
  for (const QAction* item : window.miLanguage->actions())
    if (item->data().isValid() && item->isChecked()) ids.push_back(item->data().toString().toStdString());
  return ids;
}

// Imports a translation file into the program's one table and, when the test ends, puts the
// built-in phrases back (a file without phrases brings them back) for the tests after it.
class ImportedTranslations {
public:
  explicit ImportedTranslations(const std::string& name) : m_folder(test::makeScratchFolder(name)) {}
  // Works on the shared table directly, without going through a window. The tests declare this
  // object after their window, so it is destroyed first and the phrases are back before the window
  // goes.
  ~ImportedTranslations()
  {
    test::writeFileBytes(m_folder / "none.tsv", "");
    programTranslations().importTSV(m_folder / "none.tsv", "en");
  }
  // A copy would put the built-in phrases back when it is destroyed, which could be in the middle
  // of a test.
  ImportedTranslations(const ImportedTranslations&) = delete;
  ImportedTranslations& operator=(const ImportedTranslations&) = delete;

  // Goes through the window's own import command, so the current language, the menu and the
  // reported problems behave as they do for a user.
  void import(TfrmSkiv& window, const std::string& fileName, const std::string& bytes)
  {
    test::writeFileBytes(m_folder / fileName, bytes);
    window.ImportTranslationFile(QString::fromStdString((m_folder / fileName).string()));
  }

private:
  std::filesystem::path m_folder;
};

// Hands the key to the box directly, so neither focus nor a shown window is needed. sendEvent
// returns after the box has handled the key, and its new value can be checked at once.
void pressEnter(QWidget* box)
{
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(box, &press);
}

} // namespace

// Checks the menu's order and its two extra commands, then switches to German and back to English
// through the menu itself. The entries are taken by position: the ids "am", "de" and "en" sort
// first, so Deutsch is at 1 and English at 2.
TEST(LanguageMenu, LanguagesByIdThenSeparatorTranslatorAndImport)
{
  Window w = makeWindow("settings-menu");
  ASSERT_TRUE(w.window->FormCreate());
  const QList<QAction*> items = w.window->miLanguage->actions();
  // Fifteen languages at 0 to 14, the separator at 15 and two commands at 16 and 17. The fixed
  // positions used below depend on this count, hence ASSERT.
  ASSERT_EQ(items.size(), 18);
  QStringList names;
  for (int i = 0; i < 15; ++i) names << items[i]->text();
  EXPECT_EQ(names.front(), "Armenian");
  EXPECT_LT(names.indexOf("Brazilian Portuguese"), names.indexOf("Polski"));
  EXPECT_EQ(names.indexOf("Deutsch"), 1);
  EXPECT_TRUE(names.back().contains("Simplified Chinese"));
  EXPECT_TRUE(items[15]->isSeparator());
  EXPECT_EQ(items[16], w.window->miBecomeATranslator);
  EXPECT_EQ(items[17], w.window->actImportTranslationFile);

  // Switching back and forth in the menu keeps one entry checked.
  items[1]->trigger();
  EXPECT_EQ(w.window->state().settings.FLangID, "de");
  EXPECT_EQ(w.window->actOpenOptions->text(), "Einstellungen...");
  items[2]->trigger();
  EXPECT_EQ(w.window->state().settings.FLangID, "en");
  EXPECT_EQ(w.window->actOpenOptions->text(), "Settings...");
  EXPECT_EQ(w.window->Label32->text(), "Settings...");
  EXPECT_EQ(w.window->actViewHotKeyList->text(), "Hot Keys && Shortcut Keys"); // a plain ampersand
  EXPECT_EQ(w.window->actShowAbout->text(), "&About Skivora...");              // an access key
  EXPECT_EQ(w.window->actImportTranslationFile->text(), "Import Translation TSV File...");
  // Each checked entry adds 1. A sum of 1 together with items[2] being checked shows that English
  // is checked and the earlier choice, German, is not.
  int checked = 0;
  for (int i = 0; i < 15; ++i) checked += items[i]->isChecked();
  EXPECT_EQ(checked, 1);
  EXPECT_TRUE(items[2]->isChecked());
}

TEST(LanguageMenu, RefusedImportKeepsTheCurrentLanguageChecked)
{
  Window w = makeWindow("settings-refused-import");
  TfrmSkiv& window = *w.window;
  ASSERT_TRUE(window.FormCreate());
  // The window must be in German before the imports: the first file below is refused because it
  // has no column for the current language.
  window.ApplyLanguage("de");
  ImportedTranslations files("settings-refused-import-files");
  // Two different grounds for a refusal. The first file has the columns "en" and "fr" but no "de";
  // the second has "de" but gives the key "miFile" twice.
  const struct {
    const char* name;
    const char* bytes;
  } refused[] = {
      {"no-german.tsv", "x\ttwo-letter-codes\ten\tfr\nx\tLanguageName\tEnglish\tFrench\nx\tmiFile\tFile!\tFichier!\n"},
      {"twice.tsv", "x\ttwo-letter-codes\ten\tde\nx\tmiFile\tA\tB\nx\tmiFile\tC\tD\n"},
  };
  for (const auto& file : refused) {
    SCOPED_TRACE(file.name);
    // The list is not cleared between the two files, so the size before each import is kept and
    // has to grow by exactly one.
    const std::size_t problems = w.prompts->problems.size();
    files.import(window, file.name, file.bytes);
    EXPECT_EQ(w.prompts->problems.size(), problems + 1) << "the refusal is reported";
    EXPECT_EQ(window.miLanguage->actions().size(), 18) << "fifteen languages, the separator and two commands";
    EXPECT_EQ(checkedLanguages(window), std::vector<std::string>{"de"});
    // Reads the table itself and not a control. With "twice.tsv" the row before the repeated key
    // is well formed, so "B" here would mean that a refused file had been taken in part.
    EXPECT_EQ(window.state().settings.translate("miFile"), "Datei") << "the table is as it was";
  }
}

// The refusal speaks the window's language, with the file's language id, line and key in it.
TEST(LanguageMenu, RefusedImportIsReportedInTheWindowsLanguage)
{
  Window w = makeWindow("settings-refusal-words");
  TfrmSkiv& window = *w.window;
  ASSERT_TRUE(window.FormCreate());
  ImportedTranslations files("settings-refusal-words-files");
  const struct {
    const char* langId;
    const char* file;
    const char* bytes;
    const char* message;
  } cases[] = {
      {"de", "no-german.tsv", "x\ttwo-letter-codes\ten\tfr\nx\tmiFile\tFile!\tFichier!\n",
       "Die Übersetzungsdatei enthält keine Texte für die aktuelle Sprache „de“; es wurde nichts importiert."},
      {"de", "twice.tsv", "x\ttwo-letter-codes\ten\tde\nx\tmiFile\tA\tB\nx\tmiFile\tC\tD\n",
       "Zeile 3: Der Schlüssel „miFile“ hat in der Sprache „en“ bereits einen Text."},
      {"ru", "no-russian.tsv", "x\ttwo-letter-codes\ten\tfr\nx\tmiFile\tFile!\tFichier!\n",
       "В файле перевода нет фраз для текущего языка «ru»; ничего не импортировано."},
      {"en", "twice.tsv", "x\ttwo-letter-codes\ten\tde\nx\tmiFile\tA\tB\nx\tmiFile\tC\tD\n",
       "Line 3: The key \"miFile\" already has a phrase in the language \"en\"."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.langId) + " " + c.file);
    // Has to come before the import, as the current language decides the words of the message and
    // also whether a file without that language is refused.
    window.ApplyLanguage(c.langId);
    // Leaves this case's message as the single entry, so problems[0] below cannot be one from the
    // case before.
    w.prompts->problems.clear();
    files.import(window, c.file, c.bytes);
    ASSERT_EQ(w.prompts->problems.size(), 1u);
    EXPECT_EQ(w.prompts->problems[0].toStdString(), c.message);
  }
  window.ApplyLanguage("en");
}

// Qt's own dialogs follow the window's language: a file dialog and a colour dialog made after a
// switch to German show Qt's German texts, and English ones again after a switch back. Armenian,
// which Qt has no translation for, leaves them English.
TEST(LanguageMenu, QtDialogsSpeakTheWindowsLanguage)
{
  // Without this file Qt has no German texts to show, and the checks below would fail because of
  // the machine's setup. The test is then skipped.
  const QString germanFile = QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_de.qm";
  if (!QFileInfo::exists(germanFile))
    GTEST_SKIP() << germanFile.toStdString() << " is missing: install qt6-translations-l10n (scripts/packages.txt)";
  Window w = makeWindow("settings-qt-dialogs");
  TfrmSkiv& window = *w.window;
  ASSERT_TRUE(window.FormCreate());
  // Makes new dialogs on each call, so they take their texts in the language applied just before.
  // It returns the file dialog's "look in" text, the colour dialog's labels and the file dialog's
  // buttons.
  const auto dialogTexts = [&window] {
    QFileDialog files(&window);
    // A dialog of the platform has no Qt widgets inside. With Qt's own dialog the labels and
    // buttons can be found as children and read.
    files.setOption(QFileDialog::DontUseNativeDialog);
    QColorDialog colours(&window);
    colours.setOption(QColorDialog::DontUseNativeDialog);
    // This is the object name Qt gives the label in its own file dialog. If it is not found, the
    // text returned is empty and the comparison fails instead of the test crashing.
    const auto* lookIn = files.findChild<QLabel*>("lookInLabel");
    QStringList labels;
    for (const QLabel* l : colours.findChildren<QLabel*>()) labels << l->text();
    QStringList buttons;
    for (const QPushButton* b : files.findChildren<QPushButton*>()) buttons << b->text();
    return std::tuple{lookIn ? lookIn->text() : QString(), labels, buttons};
  };
  // The order is part of the test: German comes a second time after Armenian, which shows that a
  // language without Qt texts does not stop a later switch from working. A null cancel text leaves
  // out the check of the buttons.
  const struct {
    const char* langId;
    const char* lookIn;
    const char* customColours;
    const char* cancel;
  } cases[] = {
      {"de", "Suchen in:", "&Benutzerdefinierte Farben", "Abbrechen"},
      {"en", "Look in:", "&Custom colors", "Cancel"},
      {"am", "Look in:", "&Custom colors", nullptr},
      {"de", "Suchen in:", "&Benutzerdefinierte Farben", "Abbrechen"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.langId);
    window.ApplyLanguage(c.langId);
    const auto [lookIn, labels, buttons] = dialogTexts();
    EXPECT_EQ(lookIn.toStdString(), c.lookIn);
    EXPECT_TRUE(labels.contains(c.customColours)) << labels.join(" | ").toStdString();
    if (c.cancel) {
      EXPECT_TRUE(buttons.contains(c.cancel)) << buttons.join(" | ").toStdString();
    }
  }
  // Qt's translators work for the whole application and not for one window, so the test ends in
  // English.
  window.ApplyLanguage("en");
}

TEST(LanguageMenu, KeyWithoutAnyTextInTheImportedFileLeavesItsControlAsItIs)
{
  Window w = makeWindow("settings-lacking-import");
  TfrmSkiv& window = *w.window;
  ASSERT_TRUE(window.FormCreate());
  window.ApplyLanguage("ru");
  // The caption belongs to the tab widget and not to the page, so it is looked up through the
  // page's index. It is kept here to be compared after the import.
  const std::string homeTab = window.tabConTop->tabText(window.tabConTop->indexOf(window.tabTop_Home)).toStdString();
  ASSERT_EQ(homeTab, "Главная");
  ASSERT_EQ(window.miEdit->title().toStdString(), "Правка");

  // The file has Russian and English, but "miEdit" and "tabTop_Home" in neither; "miView" only in
  // English.
  ImportedTranslations files("settings-lacking-import-files");
  // The line "// partial" stands before the header and the file is still accepted. The Russian
  // cell of "miView" is empty, which counts as having no phrase: the menu shows the English one
  // and not a blank title.
  files.import(window, "partial.tsv",
               "// partial\nx\ttwo-letter-codes\ten\tru\nx\tLanguageName\tEnglish\tРусский\n"
               "x\tmiFile\tFile (imported)\tФайл (import)\nx\tmiView\tView (imported)\t\n");
  ASSERT_TRUE(w.prompts->problems.empty());
  // The user picks Russian from the rebuilt menu.
  QAction* russian = nullptr;
  // The entry is looked up by its id after the import. The menu has been rebuilt by then, so a
  // pointer to an entry taken earlier could no longer be relied on.
  for (QAction* item : window.miLanguage->actions())
    if (item->data().toString() == "ru") russian = item;
  ASSERT_NE(russian, nullptr);
  russian->trigger();
  EXPECT_EQ(window.miFile->title().toStdString(), "Файл (import)");
  EXPECT_EQ(window.miView->title().toStdString(), "View (imported)") << "the file's English stands in";
  EXPECT_EQ(window.miEdit->title().toStdString(), "Правка") << "no text at all: unchanged";
  EXPECT_EQ(window.tabConTop->tabText(window.tabConTop->indexOf(window.tabTop_Home)).toStdString(), homeTab);
  EXPECT_EQ(checkedLanguages(window), std::vector<std::string>{"ru"});
}

// The home bar holds Undo, Redo, Symmetry, Delete and View All, each shown with its action's
// text; Japanese makes them narrower, other languages leave Undo and Redo as they were.
TEST(LanguageMenu, HomeBarShowsFiveButtonsJapaneseOnesNarrower)
{
  Window w = makeWindow("settings-widths");
  TfrmSkiv& window = *w.window;
  ASSERT_TRUE(window.FormCreate());
  // The test compares widths in pixels. The layout settles them when the window has a size, is
  // shown and has had its events handled.
  window.resize(1280, 800);
  window.show();
  QApplication::processEvents();
  std::vector<QToolButton*> buttons;
  // Walks through the layout rather than the child widgets, so the buttons come in the order they
  // have on the bar. Layout items that are not tool buttons give null in the cast and are passed
  // over.
  for (int i = 0; i < window.tabTop_Home->layout()->count(); ++i)
    if (auto* b = qobject_cast<QToolButton*>(window.tabTop_Home->layout()->itemAt(i)->widget())) buttons.push_back(b);
  const char* const names[] = {"btnUndo", "BtnRedo", "btnLineSymmetry", "btnDelete", "btnResetView"};
  const char* const actions[] = {"actUndo", "actRedo", "actLineSymmetry", "actDeleteSelectedShapes", "actResetView"};
  ASSERT_EQ(buttons.size(), 5u);
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(buttons[i]->objectName(), names[i]);
    ASSERT_NE(buttons[i]->defaultAction(), nullptr) << names[i];
    EXPECT_EQ(buttons[i]->defaultAction()->objectName(), actions[i]);
    EXPECT_TRUE(buttons[i]->isVisible()) << names[i];
  }

  // Where a caption needs more than its width, as "Achsensymmetrie" or "Symétrie axiale" do, the
  // button widens to show it whole.
  const struct {
    const char* langId;
    // In the order of names above: Undo, Redo, Symmetry, Delete and View All. These are the
    // smallest widths; a longer caption may widen its button.
    int widths[5];
    // When true, the captions must fit into the widths listed. When false, a button may be wider
    // than its entry.
    bool captionsFit;
  } cases[] = {
      {"ja", {65, 65, 57, 50, 91}, true},
      {"en", {65, 65, 80, 65, 105}, true}, // Undo and Redo as Japanese left them
      {"de", {65, 65, 80, 65, 105}, false},
      {"fr", {65, 65, 80, 65, 105}, false},
  };
  for (const auto& c : cases) {
    window.ApplyLanguage(c.langId);
    QApplication::processEvents();
    for (size_t i = 0; i < 5; ++i) {
      // The width expected is the larger of the table's width and the width the button asks for. A
      // button listed with 80 that asks for 95 must be 95 wide, and one that asks for 70 stays at
      // 80.
      const int need = std::max(c.widths[i], buttons[i]->sizeHint().width());
      // Equal values mean that the button asks for no more than its listed width, so the caption
      // fits without widening.
      if (c.captionsFit) {
        EXPECT_EQ(c.widths[i], need) << c.langId << " " << names[i];
      }
      EXPECT_EQ(buttons[i]->width(), need) << c.langId << " " << names[i];
    }
  }
  // Relies on French being the last case of the loop above.
  EXPECT_EQ(buttons[2]->text(), "Symétrie axiale");
  EXPECT_GT(buttons[2]->width(), 80);
  window.ApplyLanguage("en");
  QApplication::processEvents();
  EXPECT_EQ(buttons[2]->text(), "Symmetry");
  EXPECT_EQ(buttons[3]->text(), "Delete");
  EXPECT_EQ(buttons[4]->text(), "View All");
  // French had widened this button. Being back at exactly 80 shows that the widening starts from
  // the listed width each time and does not build on the width of the language before.
  EXPECT_EQ(buttons[2]->width(), 80);
}

// Follows labels that hold "mm" through a start in inches, a change of language and a change back
// to millimetres. The unit word is replaced where it stands alone, as in "10 mm"; "(mm)" and "mm:"
// stay as they are.
TEST(UnitWord, TextKeptForMillimetresFollowsEachTranslation)
{
  Window w = makeWindow("settings-unitword", "[General]\nUnit=1\nLangID=en\n");
  TfrmSkiv& window = *w.window;
  // The labels are added before FormCreate, so they are already among the window's controls when
  // it translates them and puts in the unit word.
  auto* lone = new QLabel("10 mm", window.pnlRight);
  auto* bracketed = new QLabel("(mm)", window.pnlRight);
  auto* colon = new QLabel("mm:", window.pnlRight);
  auto* phrase = new QLabel(window.pnlRight);
  phrase->setObjectName("asksizebody"); // a key whose phrases hold a lone "mm"
  ASSERT_TRUE(window.FormCreate());
  EXPECT_EQ(lone->text(), "10 in");
  EXPECT_EQ(bracketed->text(), "(mm)");
  EXPECT_EQ(colon->text(), "mm:");
  EXPECT_EQ(phrase->text(), "Specify the width of the SVG import in in");

  window.ApplyLanguage("de");
  EXPECT_EQ(phrase->text(), "Geben Sie die Breite des SVG-Imports in in an");
  // Changing the option alone does not touch the labels; PrepareDialog then goes over the window's
  // controls again.
  window.state().settings.FOptions.SetUnitMode(TUnitMode::umMM);
  window.PrepareDialog(&window);
  // The label read "des SVG-Imports in in an", and just the second "in" becomes "mm". The shown
  // text cannot tell the preposition from the unit, so the phrase with "mm" has to be kept and the
  // shown text made from it each time.
  EXPECT_EQ(phrase->text(), "Geben Sie die Breite des SVG-Imports in mm an");
  EXPECT_EQ(lone->text(), "10 mm");
  EXPECT_EQ(bracketed->text(), "(mm)");
}

TEST(FitText, SmallFontsKeepTheirSizeAndUnalignedLabelsWiden)
{
  QWidget holder;
  auto* column = new QVBoxLayout(&holder);
  // This label lies in a layout and has a 10 point font. The text is far too long for 40 pixels,
  // and the font still must not shrink.
  auto* small = new QLabel(&holder);
  QFont ten = small->font();
  ten.setPointSizeF(10);
  small->setFont(ten);
  small->setFixedSize(40, 20);
  small->setText("A translation far longer than the label");
  column->addWidget(small);
  FitControlFontToText(small);
  EXPECT_EQ(small->font().pointSizeF(), 10);

  QWidget free;
  // This label is in no layout, so nothing else sets its width and it can grow to hold its text.
  auto* unaligned = new QLabel(&free);
  QFont twelve = unaligned->font();
  twelve.setPointSizeF(12);
  unaligned->setFont(twelve);
  unaligned->setGeometry(0, 0, 60, 30);
  unaligned->setText("A longer translation");
  FitControlFontToText(unaligned);
  EXPECT_EQ(unaligned->font().pointSizeF(), 12); // keeps its font
  EXPECT_GT(unaligned->width(), 60);             // and becomes wider
  const int widthOfText = unaligned->width() - 25;
  EXPECT_GT(widthOfText, 0);

  QLineEdit notText(&free);
  // A line edit is not a kind of control this function fits, and it says so with an exception
  // instead of leaving the control as it is without notice.
  EXPECT_THROW(FitControlFontToText(&notText), std::invalid_argument);
}

TEST(OptionsDialog, OkWithoutUnitChangeConvertsNothing)
{
  Window w = makeWindow("settings-options-same");
  TfrmSkiv& window = *w.window;
  ASSERT_TRUE(window.FormCreate());
  window.show();
  // FDoneOnce turns true some time after show(), once events are handled. The test waits for it so
  // that the steps of the start do not mix with the values set below.
  ASSERT_TRUE(waitFor([&] { return window.state().settings.FDoneOnce; }));
  TNumberBox* line = window.numberBoxes().nbLineLength1;
  // One inch exactly, so an unwanted conversion on OK would be plain to see as 1.
  line->setValue(25.4);
  // Checks what the dialog shows and answers OK without changing anything.
  w.prompts->onDialog = [](QDialog& d) {
    auto& options = static_cast<TfrmOptions&>(d);
    EXPECT_EQ(options.nbBoxStitchDistance->text(), "100.00");
    EXPECT_TRUE(options.rbUnitModeMetrics->isChecked());
    return true;
  };
  window.actOpenOptions->trigger();
  EXPECT_DOUBLE_EQ(line->Value(), 25.4);
  EXPECT_EQ(window.state().settings.FOptions.UnitMode, TUnitMode::umMM);
  // OK by itself counts as having made the choice about leather pictures, even though neither
  // picture option was touched. The timer stays off.
  EXPECT_TRUE(window.state().settings.FOptions.LeatherSimImageChoiseMade);
  EXPECT_FALSE(window.timerCheckUpdate->isActive());
  window.close();
}

TEST(OptionsDialog, InchesConvertTheSeventeenBoxesAndBack)
{
  Window w = makeWindow("settings-options-inch");
  TfrmSkiv& window = *w.window;
  auto* lone = new QLabel("10 mm", window.pnlRight);
  ASSERT_TRUE(window.FormCreate());
  window.show();
  ASSERT_TRUE(waitFor([&] { return window.state().settings.FDoneOnce; }));
  // The length boxes the parts made so far, of the 17 the window registers.
  const QList<TNumberBox*>& lengthBoxes = window.numberBoxRegistry()->FNBList();
  // An empty list would let the loop over the boxes below pass without checking anything.
  ASSERT_FALSE(lengthBoxes.isEmpty());
  EXPECT_LE(lengthBoxes.size(), 17);
  TNumberBox* line = window.numberBoxes().nbLineLength1;
  line->setValue(25.4);

  // Opens the options dialog and answers OK with the unit given. The inner function takes inches
  // by value, since it stays in the prompts after choose has returned.
  const auto choose = [&](bool inches) {
    w.prompts->onDialog = [inches](QDialog& d) {
      auto& options = static_cast<TfrmOptions&>(d);
      (inches ? options.rbUnitModeImperial : options.rbUnitModeMetrics)->setChecked(true);
      return true;
    };
    window.actOpenOptions->trigger();
  };
  choose(true);
  EXPECT_EQ(window.state().settings.FOptions.UnitMode, TUnitMode::umIN);
  // 25.4 mm divided by 25.4 gives 1 in.
  EXPECT_NEAR(line->Value(), 1.0, 1e-9);
  EXPECT_EQ(lone->text(), "10 in");
  // The pointer may be null when the box has not been made, and the check is then left out. The
  // box goes from 2 decimal digits in millimetres to 4 in inches.
  if (TNumberBox* precision = window.numberBoxes().nbDMS_Precision) {
    EXPECT_EQ(precision->Value(), 4);
  }
  for (TNumberBox* box : lengthBoxes)
    EXPECT_EQ(box->DecimalDigits(), window.state().settings.FOptions.LengthFormatSettings.InchDecimalDigits)
        << box->objectName().toStdString();

  choose(false);
  EXPECT_EQ(window.state().settings.FOptions.UnitMode, TUnitMode::umMM);
  EXPECT_EQ(line->Value(), 25.4); // the length it had, exactly
  EXPECT_EQ(lone->text(), "10 mm");
  if (TNumberBox* precision = window.numberBoxes().nbDMS_Precision) {
    EXPECT_EQ(precision->Value(), 2);
  }
  window.close();
}

TEST(OptionsDialog, DistanceShownAndSwitchedInOneVisitIsKeptInMillimetres)
{
  Window w = makeWindow("settings-options-distance");
  TfrmSkiv& window = *w.window;
  ASSERT_TRUE(window.FormCreate());
  w.prompts->onDialog = [](QDialog& d) {
    auto& options = static_cast<TfrmOptions&>(d);
    // The dialog opened in millimetres, so this 10 is 10 mm, although the unit is switched before
    // OK. Read in the new unit it would be 10 in, which is 254 mm.
    options.nbBoxStitchDistance->setValue(10);
    options.rbUnitModeImperial->setChecked(true);
    options.chkMentoriWithoutCtrl->setChecked(false);
    options.rbAutoPitchFixed->setChecked(true);
    return true;
  };
  window.actOpenOptions->trigger();
  // A reference to the window's own options, so it also shows their state after the second visit
  // to the dialog.
  const TSK_Options& o = window.state().settings.FOptions;
  EXPECT_FLOAT_EQ(o.BoxStitchDistance, 10.0f);
  EXPECT_EQ(o.UnitMode, TUnitMode::umIN);
  EXPECT_FALSE(o.MentoriWithoutCtrl);
  EXPECT_TRUE(o.IsFixedPitchDefault);
  // The default chosen in the dialog also has to reach the pitch setting in use now, not just the
  // stored option.
  EXPECT_TRUE(window.state().settings.FSettingsControls.rbFixedPitch);

  // Shown again in inches: 10 mm reads 0.3937, and its unit "in".
  w.prompts->onDialog = [](QDialog& d) {
    EXPECT_NEAR(static_cast<TfrmOptions&>(d).nbBoxStitchDistance->Value(), 10 / 25.4, 1e-4);
    EXPECT_EQ(d.findChild<QLabel*>("lblBoxStitchDistanceUnit")->text(), "in");
    return false; // Cancel changes nothing
  };
  window.actOpenOptions->trigger();
  EXPECT_FLOAT_EQ(o.BoxStitchDistance, 10.0f);
  window.close();
}

TEST(OptionsDialog, LeatherPictureOptionsDriveTheUpdateTimer)
{
  Window w = makeWindow("settings-options-timer");
  TfrmSkiv& window = *w.window;
  ASSERT_TRUE(window.FormCreate());
  // Confirms the dialog with the two boxes set as given and returns whether the update timer runs.
  // The inner function copies both values, as it stays in the prompts after this call ends.
  const auto set = [&](bool download, bool notify) {
    w.prompts->onDialog = [=](QDialog& d) {
      auto& options = static_cast<TfrmOptions&>(d);
      options.chkAutoDownload->setChecked(download);
      options.chkNotifyNewImages->setChecked(notify);
      return true;
    };
    window.actOpenOptions->trigger();
    // Holds for each combination, so confirming with both boxes off is a choice as well.
    EXPECT_TRUE(window.state().settings.FOptions.LeatherSimImageChoiseMade);
    return window.timerCheckUpdate->isActive();
  };
  // Either box is enough to keep the timer running. The order matters: the third call shows that
  // turning both off stops a timer that was running, and the fourth that it can start again.
  EXPECT_TRUE(set(true, false));
  EXPECT_TRUE(set(false, true));
  EXPECT_FALSE(set(false, false));
  EXPECT_TRUE(set(true, true));
  window.close();
}

TEST(OptionsDialog, EnterEvaluatesAndAFailureKeepsTheValue)
{
  std::vector<QString> failures;
  // The dialog is made without a main window here. Its second argument takes the messages that the
  // window would otherwise pass on to the user.
  TfrmOptions options(nullptr, [&](const QString& m) { failures.push_back(m); });
  TSK_Options settings;
  options.showOptions(settings);
  EXPECT_EQ(options.chkUseAutoSave->text(), "Save automatically when 3 seconds passed after the last edit.");
  // The box takes a sum: Enter works out 99+0.5 and leaves 99.5.
  options.nbPrintCalibrationX->setText("99+0.5");
  pressEnter(options.nbPrintCalibrationX);
  EXPECT_DOUBLE_EQ(options.nbPrintCalibrationX->Value(), 99.5);
  options.nbPrintCalibrationY->setText("(((");
  pressEnter(options.nbPrintCalibrationY);
  // The text "(((" cannot be worked out, so the value stays at the 100 it had from the settings.
  EXPECT_DOUBLE_EQ(options.nbPrintCalibrationY->Value(), 100);
  // One message in all: the sum above was accepted without any, and the failed one was reported
  // once.
  ASSERT_EQ(failures.size(), 1u);
  options.nbPrintCalibrationX->setText("500");
  pressEnter(options.nbPrintCalibrationX);
  EXPECT_DOUBLE_EQ(options.nbPrintCalibrationX->Value(), 150); // clamped by the box
}

TEST(LengthAdjustDialog, RadiosEnableTheirBoxAndTheLengthFollowsTheUnit)
{
  // A new dialog starts with no adjustment, with both boxes disabled and a rate of -1.5 percent.
  // Choosing a radio button enables its own box and disables the other.
  TfrmLengthAdjustDialog dialog(nullptr);
  EXPECT_TRUE(dialog.rbNoAdjustment->isChecked());
  EXPECT_FALSE(dialog.nbLength->isEnabled());
  EXPECT_FALSE(dialog.nbAdjustRate->isEnabled());
  EXPECT_DOUBLE_EQ(dialog.nbAdjustRate->Value(), -1.5);
  dialog.rbUseLength->setChecked(true);
  EXPECT_TRUE(dialog.nbLength->isEnabled());
  EXPECT_FALSE(dialog.nbAdjustRate->isEnabled());
  dialog.rbUseRatio->setChecked(true);
  EXPECT_FALSE(dialog.nbLength->isEnabled());
  EXPECT_TRUE(dialog.nbAdjustRate->isEnabled());
  EXPECT_EQ(dialog.choice(), TfrmLengthAdjustDialog::Choice::Ratio);

  TSK_Options options;
  options.SetUnitMode(TUnitMode::umIN);
  dialog.setUnitMode(options);
  // 100 mm shows as a round 4 in, as every converted length box does.
  EXPECT_DOUBLE_EQ(dialog.nbLength->Value(), 4);
  EXPECT_EQ(dialog.nbLength->text(), "4.000000");
  // The rounding changes the length itself: 100 mm would be about 3.937 in, the box holds 4, and 4
  // times 25.4 gives 101.6 mm.
  EXPECT_NEAR(dialog.lengthMm(), 101.6, 1e-9);
  EXPECT_DOUBLE_EQ(dialog.nbAdjustRate->Value(), -1.5); // percent: never converted
  dialog.setUnitMode(options);                          // same unit: nothing converts again
  EXPECT_DOUBLE_EQ(dialog.nbLength->Value(), 4);
}

TEST(FontListDialog, ListRulesPreviewAndOk)
{
  // Japanese is set because the preview's last line is checked for its Japanese sentence.
  Window w = makeWindow("settings-fonts", "[General]\nLangID=ja\n");
  TfrmSkiv& window = *w.window;
  ASSERT_TRUE(window.FormCreate());
  FontListBox& fonts = window.state().settings.FSettingsControls.cmbFontNames;
  fonts.items = {"Arial", "Noto Sans"};
  w.prompts->onDialog = [&](QDialog& d) {
    auto& list = static_cast<TfrmFontList&>(d);
    EXPECT_EQ(list.memoFontList->toPlainText(), "Arial\nNoto Sans");
    // value() gives an empty string for a row that is not there, so a preview that is too short
    // fails the comparisons below and does not crash.
    const QStringList preview = list.memoPreviewText->toPlainText().split('\n');
    EXPECT_EQ(preview.size(), 5);
    EXPECT_EQ(preview.value(3), "-+*/;@!\"#$%&'(){}[]<>?_\\=~|^");
    EXPECT_EQ(preview.value(4), QString::fromUtf8("これは日本語です。あいうえおかきくけこ。"));

    // Blank lines go and spaces and tabs around a name are cut off, but a repeated name stays. The
    // four lines give three entries: Serif, Mono and Serif.
    list.memoFontList->setPlainText("  Serif \n\n\tMono\nSerif");
    EXPECT_EQ(list.cmbFontList->count(), 3);
    EXPECT_EQ(list.cmbFontList->itemText(0), "Serif");
    EXPECT_EQ(list.cmbFontList->itemText(1), "Mono");
    EXPECT_EQ(list.cmbFontList->currentIndex(), 0);
    EXPECT_EQ(list.memoPreviewText->palette().color(QPalette::Text).rgba(), 0xFF000000u);

    list.memoFontList->setPlainText("\n  \n");
    EXPECT_EQ(list.cmbFontList->count(), 0);
    // With no font left to preview, the text turns from opaque black to grey.
    EXPECT_EQ(list.memoPreviewText->palette().color(QPalette::Text).rgba(), 0xFF808080u);

    // The last text set before OK. The same rules apply to what is stored, so the window gets
    // Serif, Mono and Serif with the first one selected.
    list.memoFontList->setPlainText(" Serif \nMono\n\nSerif\n");
    return true;
  };
  window.actEditFontList->trigger();
  EXPECT_EQ(fonts.items, (std::vector<std::string>{"Serif", "Mono", "Serif"}));
  EXPECT_EQ(fonts.selected, 0);

  // Typed preview text is kept; an empty list empties the font box.
  w.prompts->onDialog = [&](QDialog& d) {
    auto& list = static_cast<TfrmFontList&>(d);
    EXPECT_EQ(list.memoPreviewText->toPlainText().split('\n').size(), 5);
    list.memoFontList->clear();
    return true;
  };
  window.actEditFontList->trigger();
  EXPECT_TRUE(fonts.items.empty());
  // An empty list has no entry to select, so the index is -1 and not 0.
  EXPECT_EQ(fonts.selected, -1);
  window.close();
}

// "Open New Window" runs a second copy over the same settings: a font list confirmed in one
// window survives the other window closing after it, and the other's own change is kept too.
TEST(FontListDialog, TheListConfirmedInOneWindowSurvivesTheOtherClosingLater)
{
  const auto folder = test::makeScratchFolder("settings-two-windows");
  std::ofstream(folder / "sk_options.ini") << "[Version]\nAppVersion=3.7.5\nLastLicVer=20240908\n"
                                           << "[Demo]\nLoadAtStartup=0\n";
  // Opens one more window over the same folder. The reference parameter receives a plain pointer
  // to the prompts, which the window itself owns.
  const auto open = [&folder](DialogPrompts*& prompts) {
    auto p = std::make_unique<DialogPrompts>();
    prompts = p.get();
    auto window = std::make_unique<TfrmSkiv>(StartupEnvironment{folder, {}}, std::move(p));
    EXPECT_TRUE(window->FormCreate());
    return window;
  };
  DialogPrompts* promptsA = nullptr;
  DialogPrompts* promptsB = nullptr;
  auto windowA = open(promptsA);
  // Both windows are open before the list is confirmed in the first, so the second still holds the
  // old list in memory. If it wrote all its settings back when it closes last, the new list would
  // be lost.
  auto windowB = open(promptsB);

  promptsA->onDialog = [](QDialog& d) {
    static_cast<TfrmFontList&>(d).memoFontList->setPlainText("Alpha\nBeta\nGamma\nDelta");
    return true;
  };
  windowA->actEditFontList->trigger();
  EXPECT_TRUE(windowA->close());
  // A change made in the second window alone, so that its closing has something of its own to
  // store. 3.5 is exact in binary, which allows the plain comparison below.
  windowB->state().settings.FOptions.NotchDepth = 3.5f;
  EXPECT_TRUE(windowB->close());

  DialogPrompts* promptsC = nullptr;
  auto windowC = open(promptsC);
  // The third window reads the settings afresh, so this shows what was stored and not what one of
  // the first two held in memory.
  EXPECT_EQ(windowC->state().settings.FSettingsControls.cmbFontNames.items,
            (std::vector<std::string>{"Alpha", "Beta", "Gamma", "Delta"}));
  EXPECT_EQ(windowC->state().settings.FOptions.NotchDepth, 3.5f);
  windowC->close();
}

TEST(FontListDialog, ResetListsTheSystemFamiliesSortedAndOnce)
{
  TfrmFontList list(nullptr);
  list.Button1->click();
  const std::vector<std::string> families = list.fontFamilies();
  std::vector<std::string> expected;
  TfrmFontList::GetSystemFonts(expected);
  EXPECT_EQ(families, expected);
  // Each name must be strictly less than the next without regard to case, which shows the order
  // and rules out repeated names at once. Counting from 1 also keeps the loop right for an empty
  // list.
  for (std::size_t i = 1; i < families.size(); ++i)
    EXPECT_LT(QString::fromStdString(families[i - 1]).compare(QString::fromStdString(families[i]), Qt::CaseInsensitive),
              0);
  // Windows puts '@' before a family's name for its variant for vertical text; such names are not
  // offered.
  for (const auto& f : families) EXPECT_NE(f.front(), '@');
}

TEST(AboutBox, BorderlessCentredNotModalWithTheVersion)
{
  Window w = makeWindow("settings-about");
  TfrmSkiv& window = *w.window;
  ASSERT_TRUE(window.FormCreate());
  window.show();
  window.actShowAbout->trigger();
  TfrmAbout* about = window.aboutBox();
  ASSERT_NE(about, nullptr);
  EXPECT_TRUE(about->isVisible());
  EXPECT_EQ(about->lblVersion->text(), "ver3.7.5");
  EXPECT_TRUE(about->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_FALSE(about->isModal());
  EXPECT_TRUE(about->lblCopyright->text().contains("Skivora"));
  EXPECT_FALSE(about->ImageControl2->pixmap().isNull());
  // No addresses have been set yet, so there is nothing for these labels to lead to. isHidden()
  // reads the label's own state, whether or not the box around it is on screen.
  for (QLabel* l : {about->lblTwitter, about->lblWebsite, about->lblYouTube, about->Label6}) EXPECT_TRUE(l->isHidden());
  about->Button1->click();
  EXPECT_FALSE(about->isVisible());

  MakerAddresses addresses;
  addresses.xPage = "https://x.example/maker";
  addresses.instagram = "https://instagram.example/maker";
  window.setMakerAddresses(addresses);
  window.actShowAbout->trigger();
  // The box is asked for again after the command, since the pointer from the first showing need
  // not be the box shown now.
  about = window.aboutBox();
  EXPECT_FALSE(about->lblTwitter->isHidden());
  EXPECT_FALSE(about->lblYouTube->isHidden()); // the Instagram page
  EXPECT_TRUE(about->lblWebsite->isHidden());
  EXPECT_TRUE(about->Label6->isHidden());
  window.close();
}

TEST(DonationPage, GiftCardsOnlyInJapaneseAndCopyButtonsTellWhatTheyCopied)
{
  Window w = makeWindow("settings-donation");
  TfrmSkiv& window = *w.window;
  ASSERT_TRUE(window.FormCreate());
  // The gift card and Bitcoin addresses are given and the others left empty, so one visit shows
  // both what is offered with an address and what is left out without one.
  MakerAddresses addresses;
  addresses.giftCardPage = "https://gift.example/card";
  addresses.giftCardEmail = "gift@example.org";
  addresses.bitcoin = "bc1qexampleaddress";
  window.setMakerAddresses(addresses);

  std::vector<QString> told;
  // Counts the visits. The checks sit inside the callback, and without this count the test would
  // pass even if the page were not opened.
  int shown = 0;
  w.prompts->onDialog = [&](QDialog& d) {
    auto& documents = static_cast<TfrmDocuments&>(d);
    ++shown;
    const bool ja = documents.langId() == "ja";
    EXPECT_EQ(documents.tabDocuments->currentWidget(), documents.tabDonation);
    EXPECT_EQ(documents.TabControl_Donation->currentWidget(), documents.tabDONATION_Default);
    EXPECT_FALSE(documents.cancelButton()->isEnabled());
    EXPECT_EQ(documents.windowTitle(), ja ? QString::fromUtf8("寄付について") : QString("About Donations"));
    EXPECT_EQ(documents.okButton()->text(), ja ? QString::fromUtf8("閉じる") : QString("Close"));
    // isVisibleTo tells whether the panel would show along with the dialog. The prompts do not put
    // the dialog on screen, so isVisible() would be false for every control.
    EXPECT_EQ(documents.pnlGift->isVisibleTo(&documents), ja);
    EXPECT_EQ(documents.btnAmazonGift->isEnabled(), ja);
    EXPECT_TRUE(documents.Button3->isVisibleTo(&documents));
    EXPECT_FALSE(documents.Button4->isVisibleTo(&documents)); // no Ethereum address
    EXPECT_FALSE(documents.btnDonateOnline->isVisibleTo(&documents));
    EXPECT_TRUE(documents.lblDONATION_HowTo->isVisibleTo(&documents));
    // Collects the messages that would otherwise be shown to the user. The list lives outside the
    // callback, so it keeps those of both visits.
    documents.setInformer([&](const QString& m) { told.push_back(m); });
    documents.Button3->click();
    EXPECT_EQ(documents.TabControl_Donation->currentWidget(), documents.tabDN_BTC);
    documents.btnCopyBTC->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "bc1qexampleaddress");
    return true;
  };
  window.actShowDonation->trigger();
  window.ApplyLanguage("ja");
  window.actShowDonation->trigger();
  EXPECT_EQ(shown, 2);
  // On the second visit the clipboard already holds the address from the first. Two messages show
  // that the button worked each time.
  ASSERT_EQ(told.size(), 2u);
  EXPECT_EQ(told[0], "Copied BTC address (Native Segwit) to clipboard.");
  EXPECT_EQ(told[1], QString::fromUtf8("BTCアドレス(Native Segwit)をクリップボードにコピーしました"));
  window.close();
}

TEST(DonationPage, WithoutAnyAddressNothingIsOfferedAndNoPlaceholderShown)
{
  TfrmDocuments documents(nullptr, MakerAddresses{});
  // Japanese is the language in which gift cards are offered, so their absence here comes from the
  // missing address and not from the language.
  documents.showDonation("ja");
  // The type is written out because the controls are pointers to different classes, from which no
  // common element type could be deduced.
  for (QWidget* w : std::initializer_list<QWidget*>{documents.pnlGift, documents.btnAmazonGift,
                                                    documents.btnDonateOnline, documents.Button3, documents.Button4,
                                                    documents.btnRipple, documents.btnXLM, documents.lblDONATION_HowTo})
    EXPECT_FALSE(w->isVisibleTo(&documents)) << w->objectName().toStdString();
  EXPECT_TRUE(documents.edCrypto_BTC->text().isEmpty());
  EXPECT_TRUE(documents.lblDC_Donation->isVisibleTo(&documents));
}

TEST(HelpCommands, PagesInTheLanguageAndOnlyWebAddressesOpen)
{
  Window w = makeWindow("settings-help");
  TfrmSkiv& window = *w.window;
  ASSERT_TRUE(window.FormCreate());
  // Records the addresses the program opens, so the test can read them in order.
  RecordingUrlHandler handler;
  // The hot key page comes in English and Japanese here; German and Chinese get the English one.
  // Japanese has to stay last, as the pages opened after the loop are expected in the language it
  // ends with.
  const std::pair<const char*, const char*> cases[] = {
      {"en", "hotkeys_en.html"}, {"de", "hotkeys_en.html"}, {"zh-cn", "hotkeys_en.html"}, {"ja", "hotkeys_ja.html"}};
  for (const auto& [lang, file] : cases) {
    window.ApplyLanguage(lang);
    handler.clear();
    window.actViewHotKeyList->trigger();
    ASSERT_EQ(handler.opened().size(), 1) << lang;
    const QUrl url = handler.opened().front();
    EXPECT_TRUE(url.isLocalFile());
    EXPECT_TRUE(url.toLocalFile().endsWith(QString("/help/") + file)) << url.toString().toStdString();
    // The name alone is not enough: the file has to be on disk by the time its address is opened.
    EXPECT_TRUE(QFile::exists(url.toLocalFile()));
  }
  handler.clear();
  window.actVisitFAQ->trigger();
  window.actViewReleaseNotes->trigger();
  window.miBecomeATranslator->trigger();
  ASSERT_EQ(handler.opened().size(), 3);
  EXPECT_TRUE(handler.opened()[0].toLocalFile().endsWith("faq_ja.html"));
  EXPECT_TRUE(handler.opened()[1].toLocalFile().endsWith("releasenotes_ja.html"));
  EXPECT_TRUE(handler.opened()[2].toLocalFile().endsWith("translating_ja.html"));

  // The mandala panel's help opens its own page in the interface language.
  auto* mandalaHelp = window.findChild<QAction*>("actHowToUseMandala");
  ASSERT_TRUE(mandalaHelp);
  const std::tuple<const char*, const char*, const char*> mandalaPages[] = {
      {"ja", "mandala_ja.html", "マンダラモードの使い方"}, {"en", "mandala_en.html", "How to use Mandala Mode"}};
  for (const auto& [lang, file, title] : mandalaPages) {
    window.ApplyLanguage(lang);
    handler.clear();
    mandalaHelp->trigger();
    ASSERT_EQ(handler.opened().size(), 1) << lang;
    const QString page = handler.opened()[0].toLocalFile();
    EXPECT_TRUE(page.endsWith(file)) << page.toStdString();
    // Reads the page that was opened and looks for its title, so a file with the right name but
    // another language's text fails.
    QFile html(page);
    ASSERT_TRUE(html.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(html.readAll()).contains(QString::fromUtf8(title))) << lang;
  }
  // The loop above ended in English. The added page and the maker's Japanese address below both
  // depend on this switch.
  window.ApplyLanguage("ja");

  // Another page opens by name.
  window.helpPages().add("extra", [](const std::string& e) { return helpHtmlDocument(e, "Extra", "<p>M</p>"); });
  handler.clear();
  window.OpenHelpPage("extra");
  ASSERT_EQ(handler.opened().size(), 1);
  EXPECT_TRUE(handler.opened()[0].toLocalFile().endsWith("extra_ja.html"));

  // The maker's pages: without an address the command is off.
  EXPECT_FALSE(window.actVisitWebsite->isEnabled());
  EXPECT_FALSE(window.actVisitTwitter->isEnabled());
  EXPECT_FALSE(window.actVisitYouTube->isEnabled());
  // Two addresses for one command: Japanese opens the Japanese site, and other languages open the
  // general one, as German shows below.
  MakerAddresses addresses;
  addresses.website = "https://example.org/en/";
  addresses.websiteJa = "https://example.org/ja/";
  window.setMakerAddresses(addresses);
  EXPECT_TRUE(window.actVisitWebsite->isEnabled());
  handler.clear();
  window.actVisitWebsite->trigger();
  window.ApplyLanguage("de");
  window.actVisitWebsite->trigger();
  ASSERT_EQ(handler.opened().size(), 2);
  EXPECT_EQ(handler.opened()[0].toString(), "https://example.org/ja/");
  EXPECT_EQ(handler.opened()[1].toString(), "https://example.org/en/");

  handler.clear();
  // A file address, a plain path and a script address are all refused with false. The handler was
  // emptied just before, so its empty list shows that none of them was passed on. The help pages
  // above do open as local files, but by their own commands and not by giving OpenURL a path.
  for (const char* target : {"file:///etc/passwd", "/usr/bin/xterm", "javascript:x"})
    EXPECT_FALSE(OpenURL(target)) << target;
  EXPECT_TRUE(handler.opened().isEmpty());
  window.close();
}

// A document whose trace pictures are stored by their file path alone, opened in the window
// offscreen after the picture files were moved away:
// - one message names every missing file ("File not found: " and the stored path);
// - nothing is drawn for them, and saving writes each one back as it was read, in its place
//   among the backdrops that did open;
// - once the files are back, the next open shows the pictures where they were stored;
// - a picture file that exists but cannot be used (a text file named .png) is named with its
//   reason and kept the same way, and shows at its place once a real picture replaces it;
// - the message comes once the document is in place: the canvas behind it shows the file's layers;
// - the Trace Image box lists every kept entry with the reason told at open (an entry without a
//   path by a phrase saying so), whole in the closed box, and Delete removes it for good;
// - the picture added again by hand takes the kept entry's place: one backdrop after save and open;
// - a document named on the command line says what is missing once the window is on screen;
// - after opening, the greyed backdrop boxes show nothing of the previous document's backdrop.
#include "canvas/CanvasScene.h"
#include "canvas/ui/CanvasController.h"
#include "canvas/ui/CanvasWidget.h"
#include "document/Backdrop.h"
#include "document/BackdropState.h"
#include "document/DocumentFile.h"
#include "document/DocumentState.h"
#include "document/FileReplace.h"
#include "document/LayerState.h"
#include "document/PaintState.h"
#include "document/ui/MainNumberBoxes.h"
#include "document/ui/NumberBox.h"
#include "geometry/ShapeList.h"
#include "platform/Json.h"
#include "shell/ui/BackdropController.h"
#include "shell/ui/DocumentController.h"
#include "shell/ui/TfrmSkiv.h"
#include "support/HostilePictures.h"
#include "support/PlainPicture.h"
#include "support/ScriptedWindowPrompts.h"
#include "support/TestEnvironment.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabWidget>
#include <functional>
#include <gtest/gtest.h>

using namespace skivora;
using namespace skivora::ui;
namespace fs = std::filesystem;

namespace {

const QRgb kRed = qRgb(220, 30, 30);

// A backdrop stored by its path: 40 x 30 pixels at 150 DPI are 6.773 x 5.08 mm.
JsonValue storedByPath(const fs::path& picture, TPointF leftTop)
{
  return JsonValue{{"fullpath", picture.string()},
                   {"topleft", JsonValue::array({leftTop.x, leftTop.y})},
                   {"angle", "0.0"},
                   {"rotc", JsonValue::array({3.3866666, 2.54})},
                   {"dpi", "150.0"},
                   {"w", "6.7733332"},
                   {"h", "5.0799999"}};
}

// The scripted prompts, with a look at the window as each problem is shown.
class WatchingPrompts : public test::ScriptedWindowPrompts {
public:
  WatchingPrompts(test::PromptAnswers& answers, std::function<void()>& onProblem)
      : ScriptedWindowPrompts(answers), m_onProblem(onProblem)
  {
  }
  void showProblem(QWidget* parent, const QString& text) override
  {
    if (m_onProblem) m_onProblem();
    ScriptedWindowPrompts::showProblem(parent, text);
  }

private:
  std::function<void()>& m_onProblem;
};

class MissingBackdropWindow : public ::testing::Test {
protected:
  fs::path folder = test::makeScratchFolder("missing-backdrop");
  fs::path pictures = folder / "pictures"; // not beside the document: only the stored path finds them
  fs::path document = folder / "traced.skc";
  test::PromptAnswers answers;
  std::function<void()> onProblem;
  std::unique_ptr<TfrmSkiv> window;

  void SetUp() override
  {
    fs::create_directories(pictures);
    for (const char* name : {"front.png", "back.png"})
      test::writeFileBytes(pictures / name, test::plainPngBytes(40, 30, kRed));
    window = std::make_unique<TfrmSkiv>(
        StartupEnvironment{test::makeSettingsFolderWithoutDemo("missing-backdrop-settings"), {}},
        std::make_unique<WatchingPrompts>(answers, onProblem));
    ASSERT_TRUE(window->FormCreate());
    window->resize(1280, 800);
    window->show();
    QApplication::processEvents();
    window->state().paint.FShowGrid = false;
  }
  void TearDown() override
  {
    window->state().document.MarkModified(false);
    window.reset();
  }

  void open()
  {
    answers.problems.clear();
    answers.openFiles.push_back(QString::fromStdString(document.string()));
    window->documentPart().actLoadProject->trigger();
  }
  // The canvas colour at the middle of a backdrop stored at leftTop.
  QRgb shownAt(TPointF leftTop)
  {
    const QImage frame = window->canvas().pbox->renderToImage(800, 600);
    const TPointF p = window->canvas().canvasScene().view().worldToScreen({leftTop.x + 3.4f, leftTop.y + 2.5f});
    return frame.pixel(int(p.x), int(p.y));
  }
  void save()
  {
    window->state().document.MarkModified(true);
    window->documentPart().actSaveProject->trigger();
  }
  JsonValue savedBackdrops() const { return parseJsonText(decodeTextFileBytes(readFileBytes(document)))["backdrops"]; }
  QStringList boxRows() const
  {
    QStringList rows;
    for (int i = 0; i < window->backdrops().cmbBackdrop->count(); ++i)
      rows << window->backdrops().cmbBackdrop->itemText(i);
    return rows;
  }
  // The picture's red at the backdrops' opacity, over whatever background the canvas has.
  static bool reddish(QRgb c) { return qRed(c) > 120 && qRed(c) > 3 * qGreen(c) && qRed(c) > 3 * qBlue(c); }
};

} // namespace

TEST_F(MissingBackdropWindow, AMovedPictureIsNamedKeptOnSaveAndShowsOnceItIsBack)
{
  const TPointF frontAt{10, 10}, embeddedAt{30, 10}, backAt{50, 10};
  JsonValue embedded = test::backdropObject(
      "embedded.png", EncodeZippedPicture(test::plainPngBytes(40, 30, qRgb(30, 30, 220)), "trace_image.bmp"));
  embedded["topleft"] = JsonValue::array({embeddedAt.x, embeddedAt.y});
  const std::vector<JsonValue> stored{storedByPath(pictures / "front.png", frontAt), embedded,
                                      storedByPath(pictures / "back.png", backAt)};
  TShapeList empty;
  writeDocumentFile(document, empty, stored);

  // The pictures are moved away.
  fs::rename(pictures, folder / "elsewhere");
  open();
  ASSERT_EQ(window->state().document.FFilename, document.string());
  EXPECT_EQ(answers.problems, std::vector<std::string>{"File not found: " + (pictures / "front.png").string() +
                                                       "\nFile not found: " + (pictures / "back.png").string()});
  ASSERT_EQ(window->state().backdrops.FBackdrops.size(), 1u) << "only the embedded picture is a backdrop to edit";
  const QRgb background = shownAt({40, 25});
  EXPECT_EQ(shownAt(frontAt), background) << "nothing is drawn for a missing picture";
  EXPECT_EQ(shownAt(backAt), background);

  window->state().document.MarkModified(true);
  window->documentPart().actSaveProject->trigger();
  EXPECT_EQ(answers.saveDialogs, 0);
  const JsonValue saved = parseJsonText(decodeTextFileBytes(readFileBytes(document)));
  ASSERT_EQ(saved["backdrops"].size(), 3u);
  EXPECT_EQ(saved["backdrops"][0], stored[0]) << "written back as it was read";
  EXPECT_EQ(saved["backdrops"][1]["zipbmp"], stored[1]["zipbmp"]);
  EXPECT_EQ(saved["backdrops"][2], stored[2]);

  // Back in place, the pictures show where they were stored.
  fs::rename(folder / "elsewhere", pictures);
  open();
  EXPECT_EQ(answers.problems, std::vector<std::string>{});
  const auto& list = window->state().backdrops.FBackdrops;
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0]->FLeftTop, frontAt);
  EXPECT_EQ(list[0]->Dpi(), 150.0f);
  EXPECT_EQ(list[2]->FLeftTop, backAt);
  EXPECT_TRUE(reddish(shownAt(frontAt))) << std::hex << shownAt(frontAt);
  EXPECT_TRUE(reddish(shownAt(backAt))) << std::hex << shownAt(backAt);
}

TEST_F(MissingBackdropWindow, ANewDocumentForgetsTheMissingPictures)
{
  writeDocumentFile(document, TShapeList(), {storedByPath(folder / "gone.png", {0, 0})});
  open();
  ASSERT_EQ(answers.problems.size(), 1u);
  window->documentPart().actNewProject->trigger();
  EXPECT_TRUE(window->state().backdrops.backdropObjects().empty());
}

// The reported document: good.png, missing.png and corrupt.png (a text file). Both unusable files
// are named, once the document is in place; Save writes all three entries; once corrupt.png is a
// real picture, opening shows it where it was stored.
TEST_F(MissingBackdropWindow, AFileThatIsNoPictureIsNamedKeptOnSaveAndShowsOnceReplaced)
{
  const TPointF goodAt{10, 10}, missingAt{30, 10}, corruptAt{50, 10};
  test::writeFileBytes(pictures / "good.png", test::plainPngBytes(40, 30, kRed));
  test::writeFileBytes(pictures / "corrupt.png", "not a picture, only text");
  const std::vector<JsonValue> stored{storedByPath(pictures / "good.png", goodAt),
                                      storedByPath(pictures / "missing.png", missingAt),
                                      storedByPath(pictures / "corrupt.png", corruptAt)};
  // The file's only layer is not the one the empty window has active.
  TShapeList layered;
  layered.clearAll();
  layered.deleteLayer(0);
  layered.addLayer(5, "Cut", true);
  writeDocumentFile(document, layered, stored);

  int looked = 0;
  onProblem = [this, &looked] {
    ++looked;
    const TShapeList& doc = *window->state().document.PathList;
    EXPECT_EQ(doc.Layers(), std::vector<int32_t>{5});
    EXPECT_EQ(window->state().layers.FActiveLayer, 5) << "the canvas would warn of a hidden layer";
    EXPECT_TRUE(doc.GetlayerVisible(window->state().layers.FActiveLayer));
    EXPECT_EQ(window->state().backdrops.FBackdrops.size(), 1u);
  };
  open();
  EXPECT_EQ(looked, 1);
  onProblem = nullptr;
  EXPECT_EQ(answers.problems, std::vector<std::string>{"File not found: " + (pictures / "missing.png").string() +
                                                       "\nNot a picture: " + (pictures / "corrupt.png").string()});
  EXPECT_EQ(boxRows(), (QStringList{"good.png", "missing.png (File not found)", "corrupt.png (Not a picture)"}));

  save();
  const JsonValue saved = savedBackdrops();
  ASSERT_EQ(saved.size(), 3u);
  EXPECT_EQ(saved[1], stored[1]);
  EXPECT_EQ(saved[2], stored[2]) << "written back as it was read";

  test::writeFileBytes(pictures / "corrupt.png", test::plainPngBytes(40, 30, kRed));
  open();
  EXPECT_EQ(answers.problems, std::vector<std::string>{"File not found: " + (pictures / "missing.png").string()});
  const auto& list = window->state().backdrops.FBackdrops;
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1]->FLeftTop, corruptAt);
  EXPECT_TRUE(reddish(shownAt(corruptAt))) << std::hex << shownAt(corruptAt);
}

TEST_F(MissingBackdropWindow, AKeptEntryIsListedWithItsReasonAndDeleteRemovesIt)
{
  writeDocumentFile(document, TShapeList(),
                    {storedByPath(pictures / "front.png", {10, 10}), storedByPath(folder / "gone.png", {30, 10}),
                     storedByPath(pictures / "back.png", {50, 10})});
  open();
  ASSERT_EQ(answers.problems.size(), 1u);
  BackdropController& box = window->backdrops();
  ASSERT_EQ(boxRows(), (QStringList{"front.png", "back.png", "gone.png (File not found)"}));
  box.cmbBackdrop->setCurrentIndex(2);
  EXPECT_TRUE(box.btnDeleteBackdrop->isEnabled());
  box.btnDeleteBackdrop->click();
  EXPECT_EQ(boxRows(), (QStringList{"front.png", "back.png"}));
  EXPECT_TRUE(window->state().document.PathList->FIsChanged);

  save();
  const JsonValue saved = savedBackdrops();
  ASSERT_EQ(saved.size(), 2u);
  EXPECT_EQ(saved[0]["fullpath"], (pictures / "front.png").string());
  EXPECT_EQ(saved[1]["fullpath"], (pictures / "back.png").string());

  // A document of nothing but a kept entry: Delete is there for it too.
  writeDocumentFile(document, TShapeList(), {storedByPath(folder / "gone.png", {30, 10})});
  open();
  EXPECT_EQ(boxRows(), QStringList{"gone.png (File not found)"});
  ASSERT_TRUE(box.btnDeleteBackdrop->isEnabled());
  box.btnDeleteBackdrop->click();
  EXPECT_TRUE(boxRows().isEmpty());
  EXPECT_FALSE(box.btnDeleteBackdrop->isEnabled());
  EXPECT_TRUE(window->state().backdrops.backdropObjects().empty());
}

// Regression: every kept entry read "(not found)" whatever the reason, an entry without a path
// read a bare "(not found)", and the closed box cut "pic_missing.png (nicht gefunden)". In German:
// each row names its reason as opening told it, and the chosen row shows whole in the closed box.
TEST_F(MissingBackdropWindow, KeptEntriesShowTheReasonToldAtOpenWholeInTheLanguage)
{
  test::writeFileBytes(pictures / "notes.png", "not a picture, only text");
  JsonValue noPath = storedByPath(pictures / "front.png", {70, 10});
  noPath.erase("fullpath");
  writeDocumentFile(
      document, TShapeList(),
      {storedByPath(pictures / "pic_missing.png", {10, 10}), storedByPath(pictures / "notes.png", {30, 10}), noPath});
  window->ApplyLanguage("de");
  open();
  const QStringList german{"pic_missing.png (Datei nicht gefunden)", "notes.png (Kein Bild)", "Bild ohne Dateinamen"};
  EXPECT_EQ(boxRows(), german);
  QComboBox& box = *window->backdrops().cmbBackdrop;
  // The box as the user sees it: on the Trace Image tab, on a 1366 pixel wide screen.
  window->resize(1366, 768);
  window->tabConTop->setCurrentWidget(window->findChild<QWidget*>("tabTop_Backdrop"));
  QApplication::processEvents();
  ASSERT_TRUE(box.isVisible());
  for (int row = 0; row < box.count(); ++row) {
    SCOPED_TRACE(box.itemText(row).toStdString());
    box.setCurrentIndex(row);
    QApplication::processEvents();
    QStyleOptionComboBox option;
    option.initFrom(&box);
    option.frame = box.hasFrame();
    option.currentText = box.currentText();
    const QRect field = box.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &box);
    EXPECT_GE(field.width(), box.fontMetrics().horizontalAdvance(box.currentText())) << "cut in the closed box";
  }
}

TEST_F(MissingBackdropWindow, APictureAddedAgainTakesTheKeptPlaceAndIsOneBackdropAfterSaveAndOpen)
{
  const TPointF frontAt{10, 10}, backAt{50, 10};
  writeDocumentFile(document, TShapeList(),
                    {storedByPath(pictures / "front.png", frontAt), storedByPath(pictures / "back.png", backAt)});
  fs::create_directories(folder / "away"); // not beside the document either
  fs::rename(pictures / "front.png", folder / "away" / "front.png");
  open();
  ASSERT_EQ(answers.problems.size(), 1u);
  ASSERT_EQ(boxRows(), (QStringList{"back.png", "front.png (File not found)"}));

  // The file is back, and the user adds it by hand.
  fs::rename(folder / "away" / "front.png", pictures / "front.png");
  TBackdrop* added = window->backdrops().LoadBackdropFile((pictures / "front.png").string());
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->FLeftTop, frontAt);
  EXPECT_EQ(added->Dpi(), 150.0f);
  EXPECT_EQ(boxRows(), (QStringList{"front.png", "back.png"}));
  EXPECT_EQ(window->backdrops().cmbBackdrop->currentIndex(), 0) << "the added picture is chosen";
  EXPECT_TRUE(window->state().backdrops.FKeptBackdrops.empty());

  save();
  open();
  EXPECT_EQ(answers.problems, std::vector<std::string>{});
  const auto& list = window->state().backdrops.FBackdrops;
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]->FLeftTop, frontAt);
  EXPECT_EQ(list[1]->FLeftTop, backAt);
  EXPECT_TRUE(reddish(shownAt(frontAt))) << std::hex << shownAt(frontAt);
}

// The document named on the command line is opened during start-up, before the window shows:
// its message waits, and comes over the window once it is on screen.
TEST(MissingBackdropStartup, TheCommandLineDocumentSpeaksOnceTheWindowIsOnScreen)
{
  const fs::path folder = test::makeScratchFolder("missing-backdrop-command-line");
  const fs::path document = folder / "traced.skc";
  TShapeList doc;
  writeDocumentFile(document, doc, {storedByPath(folder / "gone.png", {10, 10})});
  test::PromptAnswers answers;
  std::vector<bool> visibleAtProblem;
  TfrmSkiv* shown = nullptr;
  std::function<void()> onProblem = [&] { visibleAtProblem.push_back(shown && shown->isVisible()); };
  TfrmSkiv window(StartupEnvironment{test::makeSettingsFolderWithoutDemo("missing-backdrop-command-line-settings"),
                                     {document.string()}},
                  std::make_unique<WatchingPrompts>(answers, onProblem));
  shown = &window;
  ASSERT_TRUE(window.FormCreate());
  EXPECT_TRUE(answers.problems.empty()) << "nothing is said before the window is on screen";
  window.show();
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  EXPECT_EQ(answers.problems, std::vector<std::string>{"File not found: " + (folder / "gone.png").string()});
  EXPECT_EQ(visibleAtProblem, std::vector<bool>{true});
  window.state().document.MarkModified(false);
}

TEST_F(MissingBackdropWindow, OpeningADocumentEmptiesTheBackdropBoxes)
{
  TShapeList doc;
  JsonValue placed = storedByPath(pictures / "front.png", {12, 34});
  placed["angle"] = "15.0";
  writeDocumentFile(document, doc, {placed});
  open();
  MainNumberBoxes& boxes = window->numberBoxes();
  const std::vector<ui::TNumberBox*> all{boxes.nbBackdropX1, boxes.nbBackdropY1, boxes.nbBackdropAngle,
                                         boxes.nbBackdropDpi};
  ASSERT_EQ(window->state().backdrops.FBackdrops.size(), 1u);
  EXPECT_EQ(boxes.nbBackdropX1->text(), boxes.nbBackdropX1->ValueText());
  EXPECT_FALSE(boxes.nbBackdropX1->text().isEmpty());

  writeDocumentFile(document, doc, {});
  open();
  for (ui::TNumberBox* box : all) {
    EXPECT_FALSE(box->isEnabled()) << box->objectName().toStdString();
    EXPECT_TRUE(box->text().isEmpty()) << box->objectName().toStdString() << ": " << box->text().toStdString();
  }

  // The next backdrop shows its own values again.
  writeDocumentFile(document, doc, {placed});
  open();
  EXPECT_EQ(boxes.nbBackdropAngle->text(), boxes.nbBackdropAngle->ValueText());
  EXPECT_FALSE(boxes.nbBackdropAngle->text().isEmpty());
}

// A document whose trace pictures are stored by their file path alone, opened in the window
// offscreen after the picture files were moved away:
// - one message names every missing file ("File not found: " and the stored path);
// - nothing is drawn for them, and saving writes each one back as it was read, in its place
//   among the backdrops that did open;
// - once the files are back, the next open shows the pictures where they were stored.
#include "canvas/CanvasScene.h"
#include "canvas/ui/CanvasController.h"
#include "canvas/ui/CanvasWidget.h"
#include "document/BackdropState.h"
#include "document/DocumentFile.h"
#include "document/DocumentState.h"
#include "document/FileReplace.h"
#include "document/PaintState.h"
#include "geometry/ShapeList.h"
#include "platform/Json.h"
#include "shell/ui/DocumentController.h"
#include "shell/ui/TfrmSkiv.h"
#include "support/HostilePictures.h"
#include "support/PlainPicture.h"
#include "support/ScriptedWindowPrompts.h"
#include "support/TestEnvironment.h"

#include <QAction>
#include <QApplication>
#include <QImage>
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

class MissingBackdropWindow : public ::testing::Test {
protected:
  fs::path folder = test::makeScratchFolder("missing-backdrop");
  fs::path pictures = folder / "pictures"; // not beside the document: only the stored path finds them
  fs::path document = folder / "traced.skc";
  test::PromptAnswers answers;
  std::unique_ptr<TfrmSkiv> window;

  void SetUp() override
  {
    fs::create_directories(pictures);
    for (const char* name : {"front.png", "back.png"})
      test::writeFileBytes(pictures / name, test::plainPngBytes(40, 30, kRed));
    window = std::make_unique<TfrmSkiv>(
        StartupEnvironment{test::makeSettingsFolderWithoutDemo("missing-backdrop-settings"), {}},
        std::make_unique<test::ScriptedWindowPrompts>(answers));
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

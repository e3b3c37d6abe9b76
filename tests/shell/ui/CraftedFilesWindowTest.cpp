// Crafted documents opened in the real window, offscreen, after a good document: each shows the
// document or a message, the canvas paints, and the good document's file is never overwritten by
// a later Save. The files: ids 1, 1 and 2147483647 (the counter at its end), shapes on layer -1,
// and huge values (a circle 1e30 wide, ovals 1e30 and 10 km wide, a line to 1e12 beside another, a
// 1e7° arc, lines to 2e9 and to the edge of the float range, a hole at 1e30, a Bézier 2 km long,
// path text that a relative step takes past the range).
#include "document/DocumentFile.h"
#include "document/DocumentState.h"
#include "document/FileReplace.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "shell/DocumentCommands.h"
#include "shell/ui/DocumentController.h"
#include "shell/ui/TfrmSkiv.h"
#include "stitching/PrickingIron.h"
#include "support/ScriptedWindowPrompts.h"
#include "support/ShapeFactory.h"
#include "support/TestEnvironment.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <deque>
#include <gtest/gtest.h>

using namespace skivora;
using namespace skivora::ui;
namespace fs = std::filesystem;

namespace {

using Answers = skivora::test::PromptAnswers;
using ScriptedPrompts = skivora::test::ScriptedWindowPrompts;

JsonValue documentOf(std::vector<JsonValue> shapes)
{
  JsonValue root = JsonValue::object();
  root["meta"] = JsonValue{{"file_type", "Skivora"}, {"version", "3.7.5"}, {"memo", ""}};
  root["layers"] = JsonValue::array({JsonValue{{"id", 0}, {"chk", "-1"}, {"nam", "Layer 1"}, {"indp", "0"}}});
  root["shapes"] = JsonValue(std::move(shapes));
  return root;
}

JsonValue lineWithId(int id, float y)
{
  return test::makeLine({0, y}, {10, y}, id)->toJson();
}

struct CraftedFile {
  std::string name;
  JsonValue content;
};

std::vector<CraftedFile> craftedFiles()
{
  std::vector<CraftedFile> files;
  files.push_back({"ids-at-the-end", documentOf({lineWithId(1, 0), lineWithId(1, 5), lineWithId(INT32_MAX, 9)})});

  JsonValue onMinusOne = lineWithId(2, 5);
  onMinusOne["layer"] = "-1";
  files.push_back({"layer-minus-one", documentOf({lineWithId(1, 0), onMinusOne})});

  JsonValue circle = test::makeCircle({0, 0}, 10, 1)->toJson();
  circle["w"] = circle["h"] = "1e30";
  files.push_back({"circle-1e30", documentOf({circle})});

  for (const char* width : {"1e30", "10000000"}) {
    JsonValue oval = test::makeCircle({0, 0}, 10, 1)->toJson();
    oval["w"] = width;
    files.push_back({std::string("oval-") + width, documentOf({oval})});
  }

  files.push_back(
      {"line-to-1e12-and-a-line", documentOf({test::makeLine({0, 0}, {1e12f, 1e12f}, 1)->toJson(), lineWithId(2, 5)})});

  JsonValue arc = test::makeArc({0, 0}, 10, 0, 90, 1)->toJson();
  arc["swa"] = "1e7";
  files.push_back({"arc-sweep-1e7", documentOf({arc})});

  files.push_back({"line-to-2e9", documentOf({test::makeLine({0, 0}, {2e9f, 0}, 1)->toJson()})});
  files.push_back({"line-to-float-edge", documentOf({test::makeLine({-3e38f, 0}, {3e38f, 1}, 1)->toJson()})});

  const auto iron = std::make_shared<TPrickingIron>();
  iron->FBladeType = "D";
  iron->FPitch = 4.0f;
  TSK_Path hole(36, 0xFFFFFFFF, 0.5f, TStrokeDash::Solid, 1);
  hole.createStichPath({1e30f, 5.0f}, false, iron, 0.0f, 0.0f);
  files.push_back({"hole-at-1e30", documentOf({hole.toJson()})});

  files.push_back(
      {"bezier-2km", documentOf({test::makeBezier({0, 0}, {1e5f, 5e4f}, {2e5f, -5e4f}, {2e6f, 0}, 1)->toJson()})});

  JsonValue pastTheRange = lineWithId(1, 0);
  pastTheRange["type"] = "OTHER";
  pastTheRange["path"] = "M3e38,0 l3e38,0";
  files.push_back({"relative-step-past-the-range", documentOf({pastTheRange, lineWithId(2, 3)})});
  return files;
}

} // namespace

TEST(CraftedFilesWindow, EachOpensAsADocumentOrAMessageAndTheGoodFileIsNeverOverwritten)
{
  const auto folder = test::makeScratchFolder("crafted-window");
  Answers answers;
  TfrmSkiv window(StartupEnvironment{folder / "skivora", {}}, std::make_unique<ScriptedPrompts>(answers));
  ASSERT_TRUE(window.FormCreate());
  window.resize(1200, 800);
  window.show();

  TShapeList good;
  good.add(test::makeLine({0, 0}, {40, 20}, 1), 0);
  writeDocumentFile(folder / "good.skc", good, {});
  good.clearAll();
  const std::string goodBytes = readFileBytes(folder / "good.skc");

  for (const CraftedFile& file : craftedFiles()) {
    SCOPED_TRACE(file.name);
    const fs::path path = folder / (file.name + ".skc");
    replaceFileContent(path, jsonFileBytes(file.content));

    answers.openFiles.push_back(QString::fromStdString((folder / "good.skc").string()));
    window.documentPart().actLoadProject->trigger();
    ASSERT_EQ(window.state().document.FFilename, (folder / "good.skc").string());

    answers.problems.clear();
    answers.openFiles.push_back(QString::fromStdString(path.string()));
    window.documentPart().actLoadProject->trigger();
    QApplication::processEvents();
    const QImage painted = window.grab().toImage();
    EXPECT_FALSE(painted.isNull());
    const bool shown = window.state().document.PathList->count() > 0;
    EXPECT_TRUE(shown || !answers.problems.empty());

    // Save either rewrites the crafted file (read whole) or asks for a name; never the good file.
    const int dialogsBefore = answers.saveDialogs;
    window.documentPart().actSaveProject->trigger();
    if (window.state().document.FFilename.empty()) {
      EXPECT_EQ(answers.saveDialogs, dialogsBefore + 1);
    }
    EXPECT_EQ(readFileBytes(folder / "good.skc"), goodBytes);

    // What was saved opens again whole.
    if (window.state().document.FFilename == path.string()) {
      answers.problems.clear();
      answers.openFiles.push_back(QString::fromStdString(path.string()));
      window.documentPart().actLoadProject->trigger();
      EXPECT_EQ(window.state().document.FFilename, path.string());
      EXPECT_TRUE(answers.problems.empty()) << (answers.problems.empty() ? "" : answers.problems.front());
    }
  }
  window.close();
}

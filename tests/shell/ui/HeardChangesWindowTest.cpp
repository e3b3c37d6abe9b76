// Changes that Save writes and that were once made without being heard, each as a user makes it
// in the window, offscreen: a committed text restyled from the font size box (5 → 8 and Enter),
// the layer list's "Hide other layers", "Show all layers" and double click, and a trace picture
// placed from its box. After each:
//  - the document is marked changed, so File > Close asks whether to save it;
//  - the auto-save's next tick, once the document is left alone, writes the change;
//  - the Undo of a later step leaves the change as it is; the drawing's changes are undone by
//    their own Undo.
#include "canvas/ToolButtons.h"
#include "canvas/ui/CanvasController.h"
#include "document/Backdrop.h"
#include "document/BackdropState.h"
#include "document/DocumentFile.h"
#include "document/DocumentState.h"
#include "document/FileReplace.h"
#include "document/LayerState.h"
#include "document/TextEditState.h"
#include "document/ui/MainNumberBoxes.h"
#include "document/ui/NumberBox.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "platform/Json.h"
#include "platform/NumberText.h"
#include "shell/DocumentCommands.h"
#include "shell/ui/BackdropController.h"
#include "shell/ui/DocumentController.h"
#include "shell/ui/EditController.h"
#include "shell/ui/TextToolController.h"
#include "support/AgreeingPrompts.h"
#include "support/MainWindowFixture.h"
#include "support/ShapeFactory.h"
#include "tools/ui/ToolsController.h"

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

using namespace skivora;
using namespace skivora::ui;
namespace fs = std::filesystem;

namespace {

// Save As names a file of the test's folder; the question about unsaved changes is counted and
// answered with Cancel, so the window stays.
class CountingPrompts : public test::AgreeingPrompts {
public:
  QString saveFile;
  int saveQuestions = 0;
  SaveChangesAnswer askSaveChanges(QWidget*, const QString&) override
  {
    ++saveQuestions;
    return SaveChangesAnswer::Cancel;
  }
  QString chooseFileToSave(QWidget*, const QString&, const QString&) override { return saveFile; }
};

class HeardChangesWindow;

struct HeardCase {
  const char* name;
  // The drawing before the change, as the user made it.
  std::function<void(HeardChangesWindow&)> prepare;
  // The change, as the user makes it.
  std::function<void(HeardChangesWindow&)> change;
  // What a file holds of it, and what the live document holds; after the change both are
  // `expected`.
  std::function<std::string(const JsonValue&)> saved;
  std::function<std::string(HeardChangesWindow&)> live;
  std::string expected;
  // The change is an undo step of the drawing's own (a trace picture's place is not).
  bool ownUndoStep = true;
};

void PrintTo(const HeardCase& c, std::ostream* os)
{
  *os << c.name;
}

class HeardChangesWindow : public test::MainWindowFixture, public ::testing::WithParamInterface<HeardCase> {
public:
  CountingPrompts* prompts = nullptr;

  HeardChangesWindow()
      : MainWindowFixture("heard-changes", [this] {
          auto owned = std::make_unique<CountingPrompts>();
          prompts = owned.get();
          return owned;
        })
  {
  }

  TfrmSkiv& win() { return *window; }
  TextToolController& text() { return window->textTool(); }
  EditController& edit() { return window->edit(); }
  void enter(QWidget* box)
  {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QApplication::sendEvent(box, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, "\r");
    QApplication::sendEvent(box, &release);
  }
  // A text typed after a click of the text tool at p, committed with Enter.
  void addText(TPointF p, const QString& typed)
  {
    window->canvas().toolButton(ToolButton::sbText)->click();
    click(p);
    text().edText->setText(typed);
    enter(text().edText);
  }
  TSK_Path* firstText()
  {
    for (TSK_Path* s : doc())
      if (isKind(*s, TShapeKind::Text)) return s;
    return nullptr;
  }
  std::string layerFlags()
  {
    std::string flags;
    for (int32_t id : doc().Layers()) flags += doc().GetlayerVisible(id) ? "1" : "0";
    return flags;
  }
  // Another edit of its own: a line added, one undo step.
  void addLine()
  {
    auto line = test::makeLine({0, 50}, {20, 50}, doc().getNextID());
    doc().add(std::move(line), window->state().layers.FActiveLayer);
    window->tools().TakeUndoSnapshot();
  }
  // The document's times moved back as if it had been left alone, then one tick of the timer.
  void tickLeftAlone()
  {
    for (double* t : {&doc().FLastChangeTime, &doc().FLastOperatedTime, &doc().FLastSavedTime})
      if (*t != 0.0) *t -= 5.0 / 86400.0;
    window->documentPart().TimerAutoSave->timeout({});
    window->documents().waitForAutoSave();
  }
};

std::string layerFlagsIn(const JsonValue& file)
{
  std::string flags;
  for (const JsonValue& layer : file["layers"]) flags += layer["chk"].get<std::string>() == "-1" ? "1" : "0";
  return flags;
}

std::string fontSizeIn(const JsonValue& file)
{
  for (const JsonValue& shape : file["shapes"])
    if (shape["type"].get<std::string>() == "TEXT") return shape["fs"].get<std::string>();
  return "no text";
}

std::string backdropLeftIn(const JsonValue& file)
{
  return formatNumber(file["backdrops"][0]["topleft"][0].get<double>());
}

// Three layers, the first one active.
void threeLayers(HeardChangesWindow& w)
{
  w.edit().btnAddLayer->click();
  w.edit().btnAddLayer->click();
}

const HeardCase kCases[] = {
    {"TextRestyledFrom5To8",
     [](HeardChangesWindow& w) {
       w.win().numberBoxes().nbFontSize->setValue(5);
       w.addText({10, 10}, "abc");
     },
     [](HeardChangesWindow& w) {
       skivora::ui::TNumberBox* size = w.win().numberBoxes().nbFontSize;
       size->setText("8");
       w.enter(size);
     },
     fontSizeIn,
     [](HeardChangesWindow& w) {
       const TSK_Path* t = w.firstText();
       return t ? formatNumber(t->FFontSize) : std::string("no text");
     },
     "8.0"},
    {"HideOtherLayers", threeLayers,
     [](HeardChangesWindow& w) { w.edit().action("actLayer_HideOtherLayers")->trigger(); }, layerFlagsIn,
     [](HeardChangesWindow& w) { return w.layerFlags(); }, "100"},
    {"ShowAllLayers",
     [](HeardChangesWindow& w) {
       threeLayers(w);
       w.edit().lbLayers->item(1)->setCheckState(Qt::Unchecked);
     },
     [](HeardChangesWindow& w) { w.edit().action("actLayer_ShowAllLayers")->trigger(); }, layerFlagsIn,
     [](HeardChangesWindow& w) { return w.layerFlags(); }, "111"},
    {"LayerRowDoubleClicked",
     [](HeardChangesWindow& w) {
       threeLayers(w);
       w.edit().lbLayers->item(2)->setCheckState(Qt::Unchecked);
     },
     [](HeardChangesWindow& w) {
       QListWidget* list = w.edit().lbLayers;
       // The list's own signal of a double click: the offscreen view takes no synthetic one.
       emit list->itemDoubleClicked(list->item(1));
     },
     layerFlagsIn, [](HeardChangesWindow& w) { return w.layerFlags(); }, "010"},
    {"TracePictureMovedFromItsBox",
     [](HeardChangesWindow& w) {
       auto backdrop = std::make_unique<TBackdrop>();
       backdrop->FFullPath = "trace.png";
       backdrop->FLeftTop = {12.5f, 40.0f};
       w.win().state().backdrops.FBackdrops.push_back(std::move(backdrop));
       w.win().backdrops().refillBox();
     },
     [](HeardChangesWindow& w) {
       skivora::ui::TNumberBox* x = w.win().numberBoxes().nbBackdropX1;
       x->setText("20");
       w.enter(x);
     },
     backdropLeftIn,
     [](HeardChangesWindow& w) { return formatNumber(w.win().state().backdrops.FBackdrops.at(0)->FLeftTop.x); }, "20.0",
     false},
};

} // namespace

// Regression: these changes took no undo step and marked nothing: the auto-save never wrote them,
// File > Close ended without asking, and the Undo of a later step silently put the old state back.
TEST_P(HeardChangesWindow, TheChangeIsAutoSavedAskedAboutAndKeptByALaterUndo)
{
  const HeardCase& c = GetParam();
  c.prepare(*this);
  // Kept under a name, so that nothing is due before the change.
  prompts->saveFile = QString::fromStdString((fs::path(window->state().settings.FAppDataPath) / "kept.skc").string());
  window->documentPart().actSaveProjectAs->trigger();
  ASSERT_FALSE(doc().FIsChanged);
  const std::string before = c.live(*this);
  ASSERT_NE(before, c.expected);

  c.change(*this);
  ASSERT_EQ(c.live(*this), c.expected);
  EXPECT_TRUE(doc().FIsChanged) << "the change marks the document changed";

  const fs::path autoSave = window->documents().GetAutoSaveFileName();
  tickLeftAlone();
  ASSERT_TRUE(fs::exists(autoSave)) << "the tick after the change writes the document";
  EXPECT_EQ(c.saved(parseJsonText(decodeTextFileBytes(readFileBytes(autoSave)))), c.expected);

  EXPECT_FALSE(window->close()) << "Cancel keeps the window";
  EXPECT_EQ(prompts->saveQuestions, 1) << "File > Close asks whether to save";

  addLine();
  window->tools().actUndo->trigger();
  EXPECT_EQ(c.live(*this), c.expected) << "the Undo of the later step leaves the change";
  if (!c.ownUndoStep) return;
  window->tools().actUndo->trigger();
  EXPECT_EQ(c.live(*this), before) << "the change's own Undo takes it back";
}

INSTANTIATE_TEST_SUITE_P(Changes, HeardChangesWindow, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<HeardCase>& info) { return info.param.name; });

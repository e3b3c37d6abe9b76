// References into the document let go of shapes that leave it: the selection, the grabbed end
// and Bézier handle, the right-clicked shape, the text being edited, the last stitches, the
// marking tools' line and the cached group frame, through deleting, cutting into a template
// object, undo, a new document and opening a file. Each phase points everything at shapes of
// the document, runs the command and then works the editor further, so that a reference left
// behind is read (the address sanitizer reports it).
#include "ToolTestSupport.h"
#include "canvas/CanvasInput.h"
#include "canvas/DocumentInputHost.h"
#include "canvas/LinePalette.h"
#include "document/DocumentFile.h"
#include "document/DocumentState.h"
#include "document/EditState.h"
#include "document/InputState.h"
#include "document/SelectionState.h"
#include "document/StitchState.h"
#include "document/TextEditState.h"
#include "document/UndoHistory.h"
#include "geometry/SKPath.h"
#include "shell/DocumentCommands.h"
#include "stitching/PrickingIron.h"
#include "support/QuietWindowHost.h"
#include "support/ShapeFactory.h"
#include "support/TestEnvironment.h"
#include "tools/PathConversion.h"

#include <gtest/gtest.h>

using namespace skivora;
using namespace skivora::test;

namespace {

// The window's document side: no questions asked, undo steps go to the editor's history.
class QuietDocumentHost : public DocumentPrompts, public DocumentUndo {
public:
  explicit QuietDocumentHost(const EditContext& ctx) : m_ctx(ctx) {}
  SaveChangesAnswer askSaveChanges(const std::string&) override { return SaveChangesAnswer::No; }
  bool askYesNo(const std::string&) override { return true; }
  void showError(const std::string& text) override { errors.push_back(text); }
  std::optional<std::string> chooseFileToOpen() override { return std::nullopt; }
  std::optional<std::string> chooseFileToSave(const std::string&, const std::string&) override { return std::nullopt; }
  void takeUndoSnapshot() override { TakeUndoSnapshot(m_ctx); }

  std::vector<std::string> errors;

private:
  EditContext m_ctx;
};

// The shapes the references point at.
struct Pointed {
  TSK_Path* selected = nullptr; // also the one member of a group
  TSK_Path* dragged = nullptr;
  TSK_Path* curve = nullptr;
  TSK_Path* rightClicked = nullptr;
  TSK_Path* text = nullptr;
  TSK_Path* stitch = nullptr;
  TSK_Path* skippedStitch = nullptr;
  TSK_Path* mark = nullptr;
  int32_t group = 0;
};

class ShapeReferences : public ::testing::Test {
protected:
  TestEditor e; // makes the document first
  LinePalette palette;
  test::QuietWindowHost window;
  DocumentInputHost host{e.state, palette, window};
  CanvasInput input{e.state, host, window};
  QuietDocumentHost documentHost{e.ctx};
  DocumentCommands commands{e.state, documentHost, DocumentFeatures{.undo = &documentHost}};
  std::shared_ptr<TPrickingIron> iron = std::make_shared<TPrickingIron>();

  void SetUp() override
  {
    host.attach(&input);
    TakeUndoSnapshot(e.ctx);
  }

  TSK_Path* add(std::unique_ptr<TSK_Path> shape)
  {
    shape->updateId(e.doc().getNextID());
    return e.ctx.addToDocument(std::move(shape));
  }
  TSK_Path* hole(TPointF at)
  {
    auto shape = std::make_unique<TSK_Path>(0, 0xFF000000, 1.0f, TStrokeDash::Solid, 0);
    shape->createStichPath(at, false, iron, 0.0f, 0.0f);
    return add(std::move(shape));
  }

  // Fresh shapes, with every reference pointing at one of them; selects the ones named.
  Pointed pointIntoDocument(bool selectAll)
  {
    Pointed p;
    p.selected = add(makeLine({0, 0}, {10, 0}));
    p.dragged = add(makeLine({10, 0}, {10, 10}));
    p.curve = add(makeBezier({10, 10}, {5, 15}, {2, 15}, {0, 10}));
    p.rightClicked = add(makeLine({0, 10}, {0, 0}));
    auto text = std::make_unique<TSK_Path>(0, 0xFF000000, 1.0f, TStrokeDash::Solid, 0);
    text->FShapeType = TShapeKind::Text;
    text->FText = "A";
    text->Data().MoveTo({20, 0});
    text->Data().LineTo({22, 0});
    text->Data().LineTo({22, 3});
    text->Data().ClosePath();
    p.text = add(std::move(text));
    p.stitch = hole({3, 3});
    p.skippedStitch = hole({6, 3});
    p.mark = add(makeLine({30, 0}, {30, 2}));
    for (TSK_Path* shape : e.doc()) e.ctx.UpdateIntersectionsOf(shape);
    TakeUndoSnapshot(e.ctx);

    for (TSK_Path* shape : {p.selected, p.dragged, p.curve, p.rightClicked}) shape->SetSelected(true);
    if (selectAll)
      for (TSK_Path* shape : {p.text, p.stitch, p.skippedStitch, p.mark}) shape->SetSelected(true);
    p.group = e.doc().getNextID();
    p.selected->FGroupID = p.group;
    host.groupBounds().GetGroupBounds(e.doc(), p.group);

    EditorState& s = e.state;
    s.selection.FFirstSelection = p.selected;
    s.selection.FLastRightClickMousePosItem = p.rightClicked;
    s.text.FEditingText = p.text;
    s.stitch.FLastStitch = p.stitch;
    s.stitch.FSkippedStartStitch = p.skippedStitch;
    s.editing.FTempDistMarkLine = p.mark;
    s.editing.FDimensionShape = p.rightClicked;
    s.input.FIsEdgeDragging = true;
    // An end of the dragged line, and a crossing record of it.
    TIntersection* crossing = nullptr;
    for (const auto& rec : e.state.document.FIntersections)
      if (rec->FPath1 == p.dragged || rec->FPath2 == p.dragged) crossing = rec.get();
    EXPECT_NE(crossing, nullptr);
    input.input().FDraggingEdges = {{true, false, nullptr, p.dragged, 0.0f}, {false, false, crossing, nullptr, 0.0f}};
    input.input().FBezierEditInfo = {true, p.curve, true};
    EXPECT_GT(e.state.document.FIntersections.Count(), 0);
    return p;
  }

  void expectEveryReferenceLetGo(const Pointed& p)
  {
    const EditorState& s = e.state;
    EXPECT_EQ(s.selection.FFirstSelection, nullptr);
    EXPECT_EQ(s.selection.FLastRightClickMousePosItem, nullptr);
    EXPECT_EQ(s.text.FEditingText, nullptr);
    EXPECT_EQ(s.stitch.FLastStitch, nullptr);
    EXPECT_EQ(s.stitch.FSkippedStartStitch, nullptr);
    EXPECT_EQ(s.editing.FTempDistMarkLine, nullptr);
    EXPECT_EQ(s.editing.FDimensionShape, nullptr);
    EXPECT_TRUE(input.input().FDraggingEdges.empty());
    EXPECT_FALSE(s.input.FIsEdgeDragging);
    EXPECT_EQ(input.input().FBezierEditInfo.p, nullptr);
    EXPECT_FALSE(host.groupBounds().contains(p.group));
  }

  // Works the editor after a command: whatever still refers to a freed shape is read here.
  void workTheEditor()
  {
    for (const auto& rec : e.state.document.FIntersections) {
      EXPECT_GE(e.doc().indexOf(rec->FPath1), 0);
      EXPECT_GE(e.doc().indexOf(rec->FPath2), 0);
    }
    const TPointF at = input.view().worldToScreen({5, 5});
    input.MouseMove({MouseButton::None, {}, at});
    input.MouseDown({MouseButton::Left, {}, at});
    input.MouseMove({MouseButton::Left, {}, at + TPointF{3, 3}});
    input.MouseUp({MouseButton::Left, {}, at + TPointF{3, 3}});
    host.DeselectAll();
    e.ctx.DeselectAll();
    if (const TSK_Path* text = e.state.text.FEditingText) {
      EXPECT_EQ(text->FText, "A");
    }
    if (const TSK_Path* stitch = e.state.stitch.FLastStitch) {
      EXPECT_EQ(stitch->FShapeType, TShapeKind::StitchHole);
    }
  }
};

} // namespace

TEST_F(ShapeReferences, EveryReferenceLetsGoOfShapesThatLeaveTheDocument)
{
  {
    SCOPED_TRACE("delete");
    const Pointed p = pointIntoDocument(true);
    e.doc().removeShapes(e.ctx.GetSelectedShapes(false, false));
    EXPECT_EQ(e.doc().indexOf(p.stitch), -1);
    expectEveryReferenceLetGo(p);
    workTheEditor();
  }
  {
    SCOPED_TRACE("cut into a template object");
    const Pointed p = pointIntoDocument(false);
    ASSERT_TRUE(ConvertSelectionToPath(e.ctx, false));
    const EditorState& s = e.state;
    EXPECT_EQ(s.selection.FFirstSelection, nullptr);
    EXPECT_EQ(s.selection.FLastRightClickMousePosItem, nullptr);
    EXPECT_TRUE(input.input().FDraggingEdges.empty());
    EXPECT_EQ(input.input().FBezierEditInfo.p, nullptr);
    EXPECT_FALSE(host.groupBounds().contains(p.group));
    EXPECT_EQ(s.editing.FTempDistMarkLine, nullptr) << "deselecting drops the marking line";
    // Shapes that stay keep their references.
    EXPECT_EQ(s.text.FEditingText, p.text);
    EXPECT_EQ(s.stitch.FLastStitch, p.stitch);
    EXPECT_EQ(s.stitch.FSkippedStartStitch, p.skippedStitch);
    workTheEditor();
  }
  {
    SCOPED_TRACE("undo");
    const Pointed p = pointIntoDocument(true);
    ASSERT_TRUE(UndoLastChange(e.ctx));
    expectEveryReferenceLetGo(p);
    workTheEditor();
    ASSERT_TRUE(RedoLastChange(e.ctx));
    workTheEditor();
  }
  {
    SCOPED_TRACE("new document");
    const Pointed p = pointIntoDocument(true);
    commands.actNewProjectExecute();
    EXPECT_EQ(e.doc().count(), 0);
    expectEveryReferenceLetGo(p);
    workTheEditor();
  }
  {
    SCOPED_TRACE("open");
    const auto file = makeScratchFolder("references") / "two lines.skc";
    {
      TShapeList saved;
      saved.add(makeLine({0, 0}, {5, 5}, 1), 0);
      saved.add(makeLine({0, 5}, {5, 0}, 2), 0);
      writeDocumentFile(file, saved, {});
    }
    const Pointed p = pointIntoDocument(true);
    ASSERT_TRUE(commands.LoadProject(file.string()));
    EXPECT_EQ(e.doc().count(), 2);
    expectEveryReferenceLetGo(p);
    workTheEditor();
  }
  EXPECT_TRUE(documentHost.errors.empty());
}

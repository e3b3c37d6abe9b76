// Deleting a pricking-iron group while stitching holes of the document and of the undo history
// use its iron: the holes keep the iron (drawn, moved, written and restored as before), and the
// iron goes once the last hole that uses it has gone.
#include "ToolTestSupport.h"
#include "canvas/DocumentInputHost.h"
#include "canvas/LinePalette.h"
#include "document/DocumentFile.h"
#include "document/StitchState.h"
#include "document/UndoHistory.h"
#include "geometry/SKPath.h"
#include "stitching/PrickingIron.h"
#include "support/QuietWindowHost.h"

#include <gtest/gtest.h>

using namespace skivora;
using namespace skivora::test;

TEST(IronGroupDeletion, HolesAndUndoSnapshotsKeepTheIronOfADeletedGroup)
{
  TestEditor e;
  auto group = std::make_unique<TPrickingIronGroup>(false);
  group->PrickingIron().FName = "Diamond 3.85";
  group->PrickingIron().FBladeType = "D";
  group->PrickingIron().FPitch = 3.85f;
  const std::weak_ptr<const TPrickingIron> watch = group->sharedPrickingIron();
  e.state.stitch.FPrickingIronGroups.push_back(std::move(group));

  e.doc().clearPrintPagesInfo(); // as after New or Open
  TakeUndoSnapshot(e.ctx);
  std::vector<TSK_Path*> holes;
  for (int i = 0; i < 3; ++i) {
    auto hole = std::make_unique<TSK_Path>(36, 0xFFFFFFFF, 0.5f, TStrokeDash::Solid, e.doc().getNextID());
    hole->createStichPath({3.85f * float(i), 0}, false, e.state.stitch.FPrickingIronGroups[0]->sharedPrickingIron(), 0,
                          0);
    holes.push_back(e.ctx.addToDocument(std::move(hole)));
  }
  TakeUndoSnapshot(e.ctx);
  const std::string written = documentFileBytes(e.doc(), {});

  e.state.stitch.FPrickingIronGroups.clear(); // the toolbox deletes the user's group
  ASSERT_FALSE(watch.expired()) << "the holes keep the iron";
  for (const TSK_Path* hole : holes) {
    ASSERT_NE(hole->PrickingIron(), nullptr);
    EXPECT_EQ(hole->PrickingIron()->FName, "Diamond 3.85");
  }
  EXPECT_EQ(documentFileBytes(e.doc(), {}), written);

  // A hole is made again at its new place with its own iron.
  LinePalette palette;
  test::QuietWindowHost window;
  DocumentInputHost host(e.state, palette, window);
  host.MoveShapeBy(*holes[1], {0, 2}, false);
  EXPECT_EQ(holes[1]->FCenter, TPointF(3.85f, 2));
  EXPECT_EQ(holes[1]->FStitchType, "D");
  TakeUndoSnapshot(e.ctx);

  // The snapshots restore holes with the iron too.
  ASSERT_TRUE(UndoLastChange(e.ctx));
  EXPECT_EQ(documentFileBytes(e.doc(), {}), written);
  ASSERT_EQ(e.doc().count(), 3);
  EXPECT_EQ(e.doc()[1]->PrickingIron()->FPitch, 3.85f);
  ASSERT_TRUE(UndoLastChange(e.ctx));
  EXPECT_EQ(e.doc().count(), 0);
  ASSERT_TRUE(RedoLastChange(e.ctx));
  ASSERT_EQ(e.doc().count(), 3);
  EXPECT_EQ(e.doc()[0]->PrickingIron()->FBladeType, "D");

  // The iron goes with the last hole that uses it.
  ClearUndoHistory(e.state.undo);
  ClearRedoHistory(e.state.undo);
  EXPECT_FALSE(watch.expired());
  e.doc().clearAll();
  EXPECT_TRUE(watch.expired());
}

// Stitch links: a new hole joins the last hole when strictly closer than 1.8 pitches and the last
// hole has no next link; else the skipped start hole (one way); the skipped start is consumed by
// every call; holes that left the document are never linked to; the manual link mode's start and
// its three click rules; FindShapeById.
#include "document/StitchLinks.h"

#include "document/DocumentState.h"
#include "document/EditorState.h"
#include "document/SettingsState.h"
#include "document/StitchState.h"
#include "geometry/ShapeList.h"
#include "support/ShapeFactory.h"

#include <gtest/gtest.h>

using namespace skivora;
using skivora::test::makeHole;

namespace {

// Each test builds its own Links, so neither holes nor stitch pointers carry over. The constructor
// creates the document first because doc() dereferences its PathList.
struct Links {
  EditorState state;
  Links() { state.CreateDocument(); }
  TShapeList& doc() { return *state.document.PathList; }
  StitchState& stitch() { return state.stitch; }
  // Hands the shape over to the list and returns a plain pointer for the checks. The pointer is
  // taken before the move, which leaves s empty.
  TSK_Path* add(std::unique_ptr<TSK_Path> s)
  {
    TSK_Path* p = s.get();
    doc().add(std::move(s), 0);
    return p;
  }
};

} // namespace

// With pitch 4 the limit is 7.2: a hole at 7.16 (factor 1.79) is linked, one at 7.2 is not.
// Multiplying by 4 is exact in binary floating point, so the boundary case adds no rounding of its
// own.
TEST(StitchLinks, NearMeansStrictlyBelowOnePointEightPitches)
{
  const float pitch = 4.0f;
  const struct {
    float factor;
    bool linked;
  } cases[] = {{1.0f, true}, {1.79f, true}, {1.8f, false}, {2.5f, false}};
  for (const auto& c : cases) {
    Links l;
    TSK_Path* last = l.add(makeHole({0, 0}, 1));
    TSK_Path* hole = l.add(makeHole({c.factor * pitch, 0}, 2));
    l.stitch().FLastStitch = last;
    // Asked before linking, while neither hole has a link yet, because the next call changes both
    // holes. An id of -1 means no link.
    EXPECT_EQ(IsNearLastStitch(l.stitch(), l.doc(), *hole, pitch), c.linked) << c.factor;
    EXPECT_EQ(LinkToLastStitch(l.stitch(), l.doc(), *hole, pitch), c.linked) << c.factor;
    EXPECT_EQ(hole->FPrevStitchID, c.linked ? 1 : -1) << c.factor;
    EXPECT_EQ(last->FNextStitchID, c.linked ? 2 : -1) << c.factor;
  }
}

TEST(StitchLinks, LastHoleWithANextLinkGivesWayToTheSkippedStart)
{
  Links l;
  // The last hole's next link is already taken (7) and it lies 13 from the new hole, past the
  // limit of 7.2. The skipped start is 3 away, so the new hole joins that one.
  TSK_Path* last = l.add(makeHole({0, 0}, 1, -1, 7));
  TSK_Path* start = l.add(makeHole({10, 0}, 2));
  TSK_Path* hole = l.add(makeHole({13, 0}, 3));
  l.stitch().FLastStitch = last;
  l.stitch().FSkippedStartStitch = start;
  EXPECT_TRUE(LinkToLastStitch(l.stitch(), l.doc(), *hole, 4.0f));
  EXPECT_EQ(hole->FPrevStitchID, 2);
  EXPECT_EQ(start->FNextStitchID, -1) << "the start hole gets its next link from the next repair";
  EXPECT_EQ(last->FNextStitchID, 7);
  EXPECT_EQ(l.stitch().FSkippedStartStitch, nullptr);
}

TEST(StitchLinks, SkippedStartIsConsumedByEveryCall)
{
  Links l;
  TSK_Path* start = l.add(makeHole({0, 0}, 1));
  TSK_Path* far = l.add(makeHole({100, 0}, 2));
  TSK_Path* near = l.add(makeHole({4, 0}, 3));
  l.stitch().FSkippedStartStitch = start;
  // At distance 100 nothing is linked, yet the start is used up. The near hole, only 4 from it,
  // then finds nothing to join until the same hole is set as the last stitch.
  EXPECT_FALSE(LinkToLastStitch(l.stitch(), l.doc(), *far, 4.0f));
  EXPECT_EQ(l.stitch().FSkippedStartStitch, nullptr);
  EXPECT_FALSE(LinkToLastStitch(l.stitch(), l.doc(), *near, 4.0f)) << "consumed by the call before";
  l.stitch().FLastStitch = start;
  EXPECT_TRUE(LinkToLastStitch(l.stitch(), l.doc(), *near, 4.0f));
  EXPECT_EQ(l.stitch().FSkippedStartStitch, nullptr);
}

TEST(StitchLinks, HolesThatLeftTheDocumentAreNeverLinkedTo)
{
  Links l;
  TSK_Path* last = l.add(makeHole({0, 0}, 1));
  TSK_Path* start = l.add(makeHole({1, 0}, 2));
  TSK_Path* hole = l.add(makeHole({3, 0}, 3));
  l.stitch().FLastStitch = last;
  l.stitch().FSkippedStartStitch = start;
  // Both holes are within 7.2 of the new one (3 and 2 away), so distance alone would allow a link.
  // Removing them from the list must itself clear both stitch pointers, as nothing else runs
  // before the checks.
  l.doc().removeShapes({last, start});
  EXPECT_EQ(l.stitch().FLastStitch, nullptr);
  EXPECT_EQ(l.stitch().FSkippedStartStitch, nullptr);
  EXPECT_FALSE(LinkToLastStitch(l.stitch(), l.doc(), *hole, 4.0f));
  EXPECT_EQ(hole->FPrevStitchID, -1);
}

TEST(StitchLinks, FindShapeByIdTakesTheFirstInListOrder)
{
  Links l;
  TSK_Path* a = l.add(makeHole({0, 0}, 4));
  l.add(makeHole({1, 0}, 4));
  EXPECT_EQ(FindShapeById(l.doc(), 4), a);
  EXPECT_EQ(FindShapeById(l.doc(), 5), nullptr);
}

TEST(StitchLinks, ManualModeStartsFromTheFirstSelectedHole)
{
  Links l;
  l.add(makeHole({0, 0}, 1));
  TSK_Path* second = l.add(makeHole({4, 0}, 2));
  // Hole 3 is selected before hole 2, yet hole 2 becomes the start: list order decides, not the
  // order of selecting. Hole 1 is unselected and passed over.
  l.add(makeHole({8, 0}, 3))->SetSelected(true);
  second->SetSelected(true);
  StartSelectNextStitchingHoleMode(l.state);
  EXPECT_TRUE(l.stitch().FSelectNextStitchingHoleMode);
  // The setting is held both in the options and in the control, and the mode must switch on both.
  EXPECT_TRUE(l.state.settings.FOptions.ShowStitchPattern);
  EXPECT_TRUE(l.state.settings.FSettingsControls.chkShowStitchPattern);
  EXPECT_EQ(l.stitch().FLastStitch, second);
}

// Each row gives the links of L and C before and after one click. In the second row C's next link
// to L is cleared as L's next becomes C; left in place, the two holes would form a loop.
TEST(StitchLinks, ManualModeClickRules)
{
  struct Case {
    const char* name;
    int lastPrev, lastNext, clickedPrev, clickedNext;
    int wantLastPrev, wantLastNext, wantClickedPrev, wantClickedNext;
  };
  // L has id 1, the clicked hole C id 2, another hole id 3.
  const Case cases[] = {
      {"L without next: C follows", 3, -1, -1, -1, 3, 2, 1, -1},
      {"C linked back to L is undone", -1, -1, -1, 1, -1, 2, 1, -1},
      {"L with next only: C comes before", -1, 3, -1, -1, 2, 3, -1, 1},
      {"both set: C follows, overwriting", 3, 3, -1, -1, 3, 2, 1, -1},
  };
  for (const Case& c : cases) {
    Links l;
    TSK_Path* last = l.add(makeHole({0, 0}, 1, c.lastPrev, c.lastNext));
    TSK_Path* clicked = l.add(makeHole({4, 0}, 2, c.clickedPrev, c.clickedNext));
    // Hole 3 names L as its previous hole in every row, even where L does not point to it, so the
    // check below shows that a click leaves its link alone.
    TSK_Path* other = l.add(makeHole({8, 0}, 3, 1, -1));
    l.stitch().FLastStitch = last;
    ASSERT_TRUE(LinkNextStitchingHole(l.stitch(), l.doc(), *clicked)) << c.name;
    EXPECT_EQ(last->FPrevStitchID, c.wantLastPrev) << c.name;
    EXPECT_EQ(last->FNextStitchID, c.wantLastNext) << c.name;
    EXPECT_EQ(clicked->FPrevStitchID, c.wantClickedPrev) << c.name;
    EXPECT_EQ(clicked->FNextStitchID, c.wantClickedNext) << c.name;
    EXPECT_EQ(other->FPrevStitchID, 1) << c.name << ": the old next hole keeps its one-way link";
    // The clicked hole becomes the new last hole, so a further click carries on from it.
    EXPECT_EQ(l.stitch().FLastStitch, clicked) << c.name;
    EXPECT_TRUE(clicked->FSelected) << c.name;
  }
  // A fresh document, in which the clicked hole is the last hole itself: the call returns false.
  Links l;
  TSK_Path* last = l.add(makeHole({0, 0}, 1));
  l.stitch().FLastStitch = last;
  EXPECT_FALSE(LinkNextStitchingHole(l.stitch(), l.doc(), *last)) << "clicking the last hole again";
}

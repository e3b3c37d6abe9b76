// The stitch commands on the selection: counting, cutting the thread, fixing the order, changing
// the iron of holes and rebuilding them from edited irons, projecting holes onto a second line,
// and unrolling a stitching line into a straight gusset strip along its seam.
#include "tools/StitchCommands.h"

#include "ToolTestSupport.h"
#include "canvas/EditorCanvasQueries.h"
#include "canvas/LinePalette.h"
#include "canvas/ShapeBounds.h"
#include "document/SettingsState.h"
#include "document/StitchState.h"
#include "document/UndoState.h"
#include "geometry/GeometryHelpers.h"
#include "geometry/Intersection.h"
#include "geometry/SKPath.h"
#include "stitching/PrickingIron.h"
#include "support/ShapeFactory.h"
#include "tools/ChainPricking.h"
#include "tools/StitchPlacement.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <limits>

using namespace skivora;
using namespace skivora::test;

namespace {

// Runs the stitch commands on a small in-memory document and checks the links, outlines, colours
// and undo snapshots they leave. A test fills a StitchEditor with lines and holes, calls a command
// on its context and reads the document back. The constructor chooses one iron and takes a first
// snapshot, so the count starts at 1 and a call that records an undo step raises it by one. Lines
// come selected unless told otherwise and holes come unselected, which decides what a command acts
// on. Outlines are compared with holes built afresh from the same iron, so no geometry is written
// out by hand.
struct StitchEditor : TestEditor {
  std::shared_ptr<TPrickingIron> iron = std::make_shared<TPrickingIron>();

  StitchEditor()
  {
    iron->FBladeType = "D";
    iron->FWidth = 0.8f;
    iron->FHeight = 2.2f;
    state.stitch.FSelectedPrickingIron = iron;
    TakeUndoSnapshot(ctx);
  }
  // The ID is given before the shape moves into the document, so tests can link holes by ID at
  // once. The argument is empty after the call; go on with the returned pointer.
  TSK_Path* add(std::unique_ptr<TSK_Path> shape)
  {
    shape->updateId(doc().getNextID());
    return ctx.addToDocument(std::move(shape));
  }
  TSK_Path* line(TPointF a, TPointF b, bool selected = true)
  {
    TSK_Path* s = add(makeLine(a, b));
    s->SetSelected(selected);
    return s;
  }
  // The hole refers to the editor's shared iron object rather than to one of its own, so tests can
  // compare iron pointers. It is built not inverted and without links.
  TSK_Path* hole(TPointF centre, float rotation = 0)
  {
    auto h = std::make_unique<TSK_Path>(36, 0xFFFFFFFF, 1.0f, TStrokeDash::Solid, 0);
    h->createStichPath(centre, false, iron, rotation, 0);
    return add(std::move(h));
  }
  // Collects in document order and does not tell source holes from holes a command has made.
  // Callers must take the list before the command or tell them apart by position.
  std::vector<TSK_Path*> holes() const
  {
    std::vector<TSK_Path*> out;
    for (TSK_Path* s : *state.document.PathList)
      if (s->FShapeType == TShapeKind::StitchHole) out.push_back(s);
    return out;
  }
  size_t snapshots() const { return state.undo.FUndoList.size(); }
};

// The outline a hole of this iron has when built afresh.
TPathData freshOutline(TPointF centre, std::shared_ptr<const TPrickingIron> iron, float rotation, bool inverted)
{
  // The hole never enters a document, and its ID and colour differ from those of the tested holes.
  // Only the outline data is returned, so these differences do not matter to the comparison.
  TSK_Path h(36, 0, 1, TStrokeDash::Solid, 1);
  h.createStichPath(centre, inverted, std::move(iron), rotation, 0);
  return h.Data();
}

} // namespace

TEST(StitchCommands, CountsTheHolesOnTheSelectedLines)
{
  StitchEditor e;
  e.line({0, 0}, {48, 0});
  // The centres run from 2 to 2 + 4 × 11 = 46, so the twelve holes lie well inside the 48 mm line.
  for (int i = 0; i < 12; ++i) e.hole({2.0f + 4.0f * float(i), 0});
  e.hole({2, 5}); // off the line
  EXPECT_EQ(CountHolesOnSelectedPaths(e.ctx), 12);
  EXPECT_EQ(HoleCountMessage(e.state.settings.translate("numOfStitchingHoles"), 12), "Number of stitching holes: 12");
  EXPECT_EQ(e.snapshots(), 1u) << "counting changes nothing";
}

TEST(StitchCommands, CuttingTheThreadAfterAHole)
{
  StitchEditor e;
  TSK_Path* a = e.hole({0, 0});
  TSK_Path* b = e.hole({4, 0});
  TSK_Path* c = e.hole({8, 0});
  // A link is stored on both holes, as next on one and previous on the other. The chain a, b, c
  // therefore needs four assignments.
  a->FNextStitchID = b->ID();
  b->FPrevStitchID = a->ID();
  b->FNextStitchID = c->ID();
  c->FPrevStitchID = b->ID();

  // After the last hole of the chain: nothing changes, the snapshot is taken.
  c->SetSelected(true);
  // The whole document is compared as JSON, so a change to a hole other than the selected one
  // would show as well.
  const JsonValue before = documentJson(e.doc());
  EXPECT_TRUE(EndsStitchHere(e.ctx));
  EXPECT_EQ(documentJson(e.doc()), before);
  EXPECT_EQ(e.snapshots(), 2u);

  c->SetSelected(false);
  b->SetSelected(true);
  EXPECT_TRUE(EndsStitchHere(e.ctx));
  // The cut clears both sides of the link from b to c, while the link from a to b stays. The
  // thread now ends at b, and c has no previous hole.
  EXPECT_EQ(b->FNextStitchID, -1);
  EXPECT_EQ(c->FPrevStitchID, -1);
  EXPECT_EQ(b->FPrevStitchID, a->ID());
  EXPECT_EQ(e.snapshots(), 3u);

  // A link naming a deleted hole is only cleared on the selected hole.
  b->FNextStitchID = 99;
  EXPECT_TRUE(EndsStitchHere(e.ctx));
  EXPECT_EQ(b->FNextStitchID, -1);

  b->SetSelected(false);
  EXPECT_FALSE(EndsStitchHere(e.ctx)) << "no hole selected";
  // The count is 4: the constructor's snapshot and one for each of the three calls that returned
  // true. The refused call adds none.
  EXPECT_EQ(e.snapshots(), 4u);
}

TEST(StitchCommands, FixingTheOrderOfASelectionWithoutHolesTakesNoSnapshot)
{
  StitchEditor e;
  e.line({0, 0}, {20, 0});
  TSK_Path* first = e.hole({2, 0});
  TSK_Path* second = e.hole({6, 0});
  // The selected line does not count as a hole, so the command returns false before it takes a
  // snapshot.
  EXPECT_FALSE(FixStitchingOrder(e.ctx));
  EXPECT_EQ(e.snapshots(), 1u);

  first->SetSelected(true);
  second->SetSelected(true);
  EXPECT_TRUE(FixStitchingOrder(e.ctx));
  EXPECT_EQ(first->FNextStitchID, second->ID());
  EXPECT_EQ(second->FPrevStitchID, first->ID());
  EXPECT_EQ(e.snapshots(), 2u);
}

TEST(StitchCommands, ChangingTheIronRebuildsTheSelectedHoles)
{
  StitchEditor e;
  // The rotation differs from the default 0, so a rebuild that dropped it would fail the
  // comparison below.
  TSK_Path* turned = e.hole({0, 0}, -90);
  TSK_Path* other = e.hole({10, 0});
  turned->SetSelected(true);
  auto round = std::make_shared<TPrickingIron>();
  round->FBladeType = "R";
  round->FWidth = 1.2f;

  // The last argument is the inversion the rebuilt outline gets, and the result is the number of
  // holes changed. The unselected hole must keep its iron.
  EXPECT_EQ(ChangeIronOfSelectedHoles(e.ctx, round, true), 1);
  // Compares addresses: the hole must refer to the very iron passed in, not to an equal one.
  EXPECT_EQ(turned->PrickingIron(), round.get());
  EXPECT_EQ(turned->FStitchType, "R");
  EXPECT_EQ(turned->FRotation, -90.0f);
  EXPECT_EQ(turned->Data(), freshOutline({0, 0}, round, -90, true));
  EXPECT_EQ(other->PrickingIron(), e.iron.get());
  EXPECT_EQ(e.snapshots(), 2u);

  // No group chosen: the hole's own iron, reversed as asked.
  EXPECT_EQ(ChangeIronOfSelectedHoles(e.ctx, nullptr, false), 1);
  // The hole still has the round iron from the first call. Only the inversion differs, true before
  // and false now.
  EXPECT_EQ(turned->Data(), freshOutline({0, 0}, round, -90, false));
}

TEST(StitchCommands, AHoleStoredWithoutItsIronKeepsItsOutline)
{
  StitchEditor e;
  TSK_Path* hole = e.hole({0, 0});
  const JsonValue stored = hole->toJson();
  auto bare = std::make_unique<TSK_Path>(36, 0, 1, TStrokeDash::Solid, 0);
  bare->loadJson(stored, nullptr); // as the document reader leaves a hole without "pr"
  TSK_Path* orphan = e.add(std::move(bare));
  const TPathData outline = orphan->Data();
  orphan->SetSelected(true);

  EXPECT_EQ(RebuildAllStitchHoles(e.doc()), 1) << "only the hole with an iron";
  EXPECT_EQ(orphan->Data(), outline);
  // With neither a chosen iron nor one of its own, the hole has nothing to be rebuilt from. It is
  // not counted, its outline stays and no snapshot is taken.
  EXPECT_EQ(ChangeIronOfSelectedHoles(e.ctx, nullptr, false), 0);
  EXPECT_EQ(orphan->Data(), outline);
  EXPECT_EQ(e.snapshots(), 1u);

  // A chosen group gives it that group's iron.
  EXPECT_EQ(ChangeIronOfSelectedHoles(e.ctx, e.iron, false), 1);
  EXPECT_EQ(orphan->PrickingIron(), e.iron.get());
}

TEST(StitchCommands, EveryHoleOfAnEditedIronTakesItsNewWidth)
{
  StitchEditor e;
  TPrickingIronGroup group(false);
  group.PrickingIron().FBladeType = "F";
  auto h = std::make_unique<TSK_Path>(36, 0, 1, TStrokeDash::Solid, 0);
  // The hole shares the group's iron object, so an edit made through the group reaches it without
  // assigning the iron again. Its outline stays as built until the holes are rebuilt.
  h->createStichPath({5, 5}, true, group.sharedPrickingIron(), 30, 0);
  TSK_Path* hole = e.add(std::move(h));
  TSK_Path* unrelated = e.hole({20, 0});
  const TPathData unrelatedBefore = unrelated->Data();

  group.PrickingIron().FWidth = 0.6f; // applied in the toolbox
  // The result counts the holes rebuilt, not those whose outline changed. The unrelated hole is
  // one of the two, yet its iron was not edited and its outline comes out the same.
  EXPECT_EQ(RebuildAllStitchHoles(e.doc()), 2);
  EXPECT_EQ(hole->Data(), freshOutline({5, 5}, group.sharedPrickingIron(), 30, true));
  EXPECT_TRUE(hole->FStitchInversed);
  EXPECT_EQ(unrelated->Data(), unrelatedBefore);
}

TEST(StitchCommands, NearestEndPointPrefersTheEarlierPathAndThenTheEndPoint)
{
  auto a = makeLine({0, 0}, {10, 0});
  auto b = makeLine({10, 0}, {20, 0});
  // The end of the first line and the start of the second are the same point, 3 mm away, so both
  // paths give (10, 0).
  EXPECT_EQ(NearestEndPoint({a.get(), b.get()}, {10, 3}), TPointF(10, 0));
  EXPECT_EQ(NearestEndPoint({b.get()}, {10, 3}), TPointF(10, 0));
  // Both ends are √(5² + 3²) ≈ 5.83 mm away, so only the tie rule decides.
  EXPECT_EQ(NearestEndPoint({a.get()}, {5, 3}), TPointF(10, 0)) << "the end point wins within a path";
  // A nearer end on a later path still wins: (20, 0) is 1 mm away and (10, 0) is 11 mm away.
  EXPECT_EQ(NearestEndPoint({a.get(), b.get()}, {21, 0}), TPointF(20, 0));
  // Without paths the given point comes back unchanged.
  EXPECT_EQ(NearestEndPoint({}, {3, 4}), TPointF(3, 4));
}

TEST(StitchCommands, ProjectionLaysAPartnerStraightAcrossEachHole)
{
  StitchEditor e;
  e.line({0, 0}, {50, 0});
  TSK_Path* target = e.line({0, 5}, {50, 5});
  std::vector<TSK_Path*> sourceHoles;
  for (float x : {5.0f, 25.0f, 45.0f}) sourceHoles.push_back(e.hole({x, 0}, -90));
  // Two lines and three holes make 5. The partners are appended in the order of their source
  // holes, so they are found at indexes 5, 6 and 7.
  const size_t before = e.doc().count();

  EXPECT_EQ(ProjectStitchingHoles(e.ctx, 100, {0xFF123456, false}), 3);
  ASSERT_EQ(size_t(e.doc().count()), before + 3);
  const float across[] = {5, 25, 45};
  for (size_t i = 0; i < 3; ++i) {
    const TSK_Path* partner = e.doc()[int32_t(before + i)];
    EXPECT_EQ(partner->FShapeType, TShapeKind::StitchHole);
    EXPECT_NEAR(partner->FCenter.x, across[i], 1e-3);
    EXPECT_NEAR(partner->FCenter.y, 5.0f, 1e-3);
    EXPECT_EQ(partner->FRotation, -90.0f) << "turned along the target";
    EXPECT_EQ(partner->FColor, 0xFF123456u);
    // A partner starts without a previous hole and does not take over a link from its source.
    EXPECT_EQ(partner->FPrevStitchID, -1);
  }
  // Each source hole is marked with its path's direction; the target carries no hole.
  EXPECT_EQ(e.state.stitch.FProjectionMarks.size(), 3u);
  // The marks are keyed by the hole's pointer, and the value is the unit direction of the source
  // line, here along x.
  for (const TSK_Path* hole : sourceHoles) EXPECT_EQ(e.state.stitch.FProjectionMarks.at(hole), TPointF(1, 0));
  EXPECT_FALSE(e.state.stitch.FProjectionMarks.count(target));
  EXPECT_EQ(e.snapshots(), 2u);

  // A mark goes when its hole is deselected or leaves the document.
  sourceHoles[0]->SetSelected(true);
  e.ctx.DeselectAll();
  // The second hole's pointer must not be followed after this; the check below uses only the third
  // hole.
  e.doc().removeShapes({sourceHoles[1]});
  EXPECT_EQ(e.state.stitch.FProjectionMarks.size(), 1u);
  EXPECT_TRUE(e.state.stitch.FProjectionMarks.count(sourceHoles[2]));
}

TEST(StitchCommands, ProjectionOntoATargetOffToTheSideLandsOnItsNearestEnd)
{
  StitchEditor e;
  e.line({0, 0}, {50, 0});
  // The target covers x from 60 to 80, so a line straight across from x = 5 or x = 45 misses it.
  // Both partners then land on the same point, its start.
  e.line({60, 5}, {80, 5});
  e.hole({5, 0});
  e.hole({45, 0});
  EXPECT_EQ(ProjectStitchingHoles(e.ctx, 100, {}), 2);
  for (const TSK_Path* hole : e.holes()) {
    // The source holes lie at y = 0, so this leaves only the new partners.
    if (hole->FCenter.y != 0) {
      EXPECT_EQ(hole->FCenter, TPointF(60, 5));
    }
  }

  // Without a target, nothing is made and no snapshot taken.
  StitchEditor alone;
  alone.line({0, 0}, {50, 0});
  alone.hole({5, 0});
  EXPECT_EQ(ProjectStitchingHoles(alone.ctx, 100, {}), 0);
  EXPECT_EQ(alone.snapshots(), 1u);
}

TEST(GussetStrip, StretchFactors)
{
  using K = StretchCompensation::Kind;
  EXPECT_FLOAT_EQ(StretchFactor({K::None, 0, 0}, 100), 1.0f);
  // The ratio is a percentage added to the whole: 1 + (-1.5 / 100) = 0.985.
  EXPECT_FLOAT_EQ(StretchFactor({K::Ratio, 0, -1.5}, 100), 0.985f);
  // The wanted length is divided by the measured one: 120 / 100 = 1.2.
  EXPECT_FLOAT_EQ(StretchFactor({K::Length, 120, 0}, 100), 1.2f);
  // A measured length of zero cannot be divided by, so the factor falls back to 1.
  EXPECT_FLOAT_EQ(StretchFactor({K::Length, 120, 0}, 0), 1.0f);
}

TEST(GussetStrip, AHundredMillimetreChainBecomesAStripBelowTheDrawing)
{
  StitchEditor e;
  // A seam of two pieces, the second drawn backwards, holes every 4 mm from 2 to 98.
  TSK_Path* first = e.line({0, 0}, {50, 0});
  e.line({50, 50}, {50, 0});
  std::vector<TSK_Path*> chain;
  for (int i = 0; i < 25; ++i) {
    const float at = 2.0f + 4.0f * float(i);
    // At i = 12 the distance is exactly 50, which puts that hole on the corner (50, 0). Later
    // holes go up the second line, the last one to (50, 48).
    chain.push_back(at < 50 ? e.hole({at, 0}) : e.hole({50, at - 50}));
  }
  // Taken before the call, because the strip is placed relative to the drawing as it was and would
  // enlarge these bounds itself.
  const TRectF drawing = GetBoundsOfShapes(e.doc().items());

  float asked = -1;
  // The point lies beside (0, 0), so the walk begins at that end of the seam and the distances
  // below count from there.
  const GussetStripResult r = ExtractAsBoxStitchLine(e.ctx, {-5, 0},
                                                     [&](float L) {
                                                       // Keeps the measured length handed to the callback.
                                                       // The initial -1 would remain if the callback were
                                                       // not called.
                                                       asked = L;
                                                       return StretchCompensation{};
                                                     },
                                                     {0xFF00FF00, false});
  EXPECT_NEAR(asked, 100, 1e-3);
  ASSERT_NE(r.line, nullptr);
  EXPECT_NEAR(r.line->FStartPt.x, drawing.Left, 1e-4);
  EXPECT_NEAR(r.line->FStartPt.y, drawing.Bottom + 10, 1e-4);
  EXPECT_NEAR(r.line->FEndPt.x - r.line->FStartPt.x, 100, 1e-3);
  EXPECT_EQ(r.line->FEndPt.y, r.line->FStartPt.y);
  EXPECT_TRUE(r.line->FSelected);
  ASSERT_EQ(r.holes.size(), 25u);
  for (size_t i = 0; i < r.holes.size(); ++i) {
    // A hole's distance along the seam becomes its x offset on the strip. The corner hole, 50 mm
    // along, lies 50 mm from the strip's start.
    EXPECT_NEAR(r.holes[i]->FCenter.x - r.line->FStartPt.x, 2.0f + 4.0f * float(i), 1e-3) << i;
    EXPECT_EQ(r.holes[i]->FCenter.y, r.line->FStartPt.y);
    EXPECT_TRUE(r.holes[i]->FSelected);
    EXPECT_GT(r.holes[i]->ID(), r.line->ID());
  }
  // The same two colours mark the ends on the strip and on the original seam, which shows how the
  // two correspond.
  EXPECT_EQ(r.holes.front()->FColor, kGussetFirstHoleColor);
  EXPECT_EQ(r.holes.back()->FColor, kGussetLastHoleColor);
  EXPECT_EQ(chain.front()->FColor, kGussetFirstHoleColor);
  EXPECT_EQ(chain.back()->FColor, kGussetLastHoleColor);
  EXPECT_FALSE(first->FSelected) << "only the new shapes stay selected";
  EXPECT_EQ(e.snapshots(), 2u);
}

TEST(GussetStrip, AStretchRatioShrinksTheStripAndItsGaps)
{
  StitchEditor e;
  e.line({0, 0}, {100, 0});
  for (int i = 0; i < 25; ++i) e.hole({2.0f + 4.0f * float(i), 0});
  const GussetStripResult r =
      ExtractAsBoxStitchLine(e.ctx, {0, 0},
                             [](float) {
                               // The factor 0.985 turns 100 mm into 98.5, the first hole's 2 into
                               // 1.97 and the last hole's 98 into 96.53.
                               return StretchCompensation{StretchCompensation::Kind::Ratio, 0, -1.5};
                             },
                             {});
  ASSERT_NE(r.line, nullptr);
  EXPECT_NEAR(r.line->FEndPt.x - r.line->FStartPt.x, 98.5, 1e-3);
  ASSERT_EQ(r.holes.size(), 25u);
  EXPECT_NEAR(r.holes.front()->FCenter.x - r.line->FStartPt.x, 2 * 0.985, 1e-3);
  EXPECT_NEAR(r.holes.back()->FCenter.x - r.line->FStartPt.x, 98 * 0.985, 1e-3);
}

// After a piece the walk goes on with the piece joined at its end, even where the sum of both
// ends' distances favours one across the outline: on a 60 × 40 mm rectangle with 3 mm fillets,
// walked from its bottom-right arc, the right side (sum 41.4) once came before the bottom side
// that joins the arc (sum 54), and the strip put (57, 40) beside (60, 32.75).
TEST(GussetStrip, AFilletedRectangleIsUnrolledAlongItsSeam)
{
  StitchEditor e;
  std::vector<TSK_Path*> pieces;
  for (auto& piece : makeFilletedRectangle(60, 40, 3)) pieces.push_back(e.add(std::move(piece)));
  TIntersections intersections;
  LinePalette palette;
  const CanvasQueryContext query = queryContextOf(e.state, intersections, palette);
  HolePlacementContext placement{query, e.state.stitch};
  ChainPrickOptions allJunctions;
  allJunctions.cornerMode = 1; // a hole on every junction, (57, 40) too
  AutoPrickChain(placement, pieces, pieces.front()->FStartPt, allJunctions);
  // Taken before the strip exists, since its holes are stitch holes too and would spoil the counts
  // and gaps below.
  const std::vector<TSK_Path*> holes = e.holes();
  ASSERT_GT(holes.size(), 40u);
  // Only one side is selected, yet the strip must carry as many holes as the whole outline, so the
  // walk has to go on beyond the selection.
  for (TSK_Path* piece : pieces) piece->SetSelected(piece == pieces[2]); // the right side

  const GussetStripResult r = ExtractAsBoxStitchLine(e.ctx, {60, 38}, [](float) { return StretchCompensation{}; }, {});
  ASSERT_EQ(r.holes.size(), holes.size());
  ASSERT_EQ(r.seamHoles.size(), holes.size());
  // The spread of the seam's own gaps, between holes linked as neighbours.
  float shortest = std::numeric_limits<float>::infinity();
  // Starting from infinity and zero lets the first linked pair set both limits.
  float longest = 0;
  for (const TSK_Path* hole : holes)
    for (const TSK_Path* other : holes)
      if (hole->FNextStitchID == other->ID()) {
        shortest = std::min(shortest, PointDistance(hole->FCenter, other->FCenter));
        longest = std::max(longest, PointDistance(hole->FCenter, other->FCenter));
      }
  for (size_t i = 0; i + 1 < r.seamHoles.size(); ++i) {
    const TSK_Path* a = r.seamHoles[i];
    const TSK_Path* b = r.seamHoles[i + 1];
    // Either direction will do, since the walk may run against the thread.
    EXPECT_TRUE(a->FNextStitchID == b->ID() || b->FNextStitchID == a->ID())
        << "(" << a->FCenter.x << ", " << a->FCenter.y << ") and (" << b->FCenter.x << ", " << b->FCenter.y
        << ") are no neighbours on the seam";
    // The two result lists run in parallel: holes[i] on the strip belongs to seamHoles[i] on the
    // outline.
    const float gap = r.holes[i + 1]->FCenter.x - r.holes[i]->FCenter.x;
    EXPECT_GE(gap, shortest - 0.05f) << i;
    EXPECT_LE(gap, longest + 0.05f) << i;
  }
}

TEST(GussetStrip, CancelChangesNothingAndNoHolesOnlyMeasures)
{
  StitchEditor e;
  e.line({0, 0}, {100, 0});
  e.hole({2, 0});
  const JsonValue before = documentJson(e.doc());
  // An empty answer from the callback means cancel, and then neither the strip nor the end colours
  // may be applied.
  GussetStripResult r = ExtractAsBoxStitchLine(e.ctx, {0, 0}, [](float) { return std::nullopt; }, {});
  EXPECT_TRUE(r.cancelled);
  EXPECT_EQ(documentJson(e.doc()), before);

  StitchEditor bare;
  bare.line({0, 0}, {30, 40});
  r = ExtractAsBoxStitchLine(bare.ctx, {0, 0}, [](float) { return StretchCompensation{}; }, {});
  EXPECT_TRUE(r.asked);
  // The line's length is √(30² + 40²) = 50. It is measured and the callback is asked, but without
  // holes no strip is drawn and no snapshot is taken.
  EXPECT_NEAR(r.lengthMm, 50, 1e-3);
  EXPECT_EQ(r.line, nullptr);
  EXPECT_EQ(bare.snapshots(), 1u);

  StitchEditor none;
  none.line({0, 0}, {30, 40}, false);
  r = ExtractAsBoxStitchLine(none.ctx, {0, 0}, [](float) { return StretchCompensation{}; }, {});
  EXPECT_FALSE(r.asked) << "nothing happens without selected paths";
}

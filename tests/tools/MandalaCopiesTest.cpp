// Mandalas in the document: a line drawn in one section becomes one line per section with the
// drawn one selected (the line tool's typed length taken), a circle on the centre becomes one arc per section, and an
// edited member carries the others with it (a missing section is made again). A rectangle gives one mandala per side, a
// template is turned about its own centre into each section.
#include "tools/MandalaCopies.h"

#include "EditTestSupport.h"
#include "document/MandalaState.h"
#include "document/UndoState.h"
#include "geometry/GeometryHelpers.h"
#include "geometry/MandalaSections.h"
#include "support/PointExpectations.h"

#include <cmath>
#include <gtest/gtest.h>
#include <set>

using namespace skivora;
using namespace skivora::test;

TEST(AddMandalaLine, SixLinesWithTheDrawnOneSelected)
{
  EditEditor e;
  const TPointF c{50, 50};
  e.state.mandala.FLastMandalaCenter = c;
  const TPointF a = atDegrees(10, 140, c); // section 2
  const TPointF b = atDegrees(20, 150, c);
  const auto members = AddMandalaLine(e.ctx, a, b, ShapePen{}, false, true);
  ASSERT_EQ(members.size(), 6u);
  ASSERT_EQ(e.doc().count(), 6);
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    const TSK_Path& s = *members[size_t(i)];
    EXPECT_EQ(s.FMandalaID, members[0]->FMandalaID);
    EXPECT_EQ(s.FMandalaSectionID, i);
    EXPECT_EQ(s.FNumMandalaSections, 6);
    EXPECT_EQ(s.FSelected, i == 2);
    expectNear(s.FStartPt, atDegrees(10, 140 + 60.0f * float(i - 2), c));
    expectNear(s.FEndPt, atDegrees(20, 150 + 60.0f * float(i - 2), c));
  }
  EXPECT_GT(members[0]->FMandalaID, 0);
}

// The line tool's click in mandala mode: "Length:" 10 with the second click 40 mm away gives six
// lines of 10 mm, the drawn one along the clicked direction, in one undo step.
TEST(AddDrawnMandalaLine, SixSectionsWithLengthTenGiveSixTenMillimetreLines)
{
  EditEditor e;
  const TPointF c{50, 50};
  e.state.mandala.FLastMandalaCenter = c;
  DrawingToolOptions options;
  options.lineLengthOn = true;
  options.lineLength = 10;
  const TPointF a = atDegrees(10, 140, c); // section 2
  const TPointF b = a + TPointF{0, 40};
  const size_t snapshots = e.state.undo.FUndoList.size();
  const auto members = AddDrawnMandalaLine(e.ctx, a, b, options);
  ASSERT_EQ(members.size(), 6u);
  for (const TSK_Path* s : members) {
    SCOPED_TRACE(s->FMandalaSectionID);
    EXPECT_NEAR(PointDistance(s->FStartPt, s->FEndPt), 10.0f, 1e-4f);
  }
  expectNear(members[2]->FStartPt, a);
  expectNear(members[2]->FEndPt, a + TPointF{0, 10});
  EXPECT_TRUE(members[2]->FSelected);
  EXPECT_EQ(e.state.undo.FUndoList.size(), snapshots + 1);
  // In the current pen; the status line ends with the drawn line.
  EXPECT_EQ(members[5]->FThickness, e.services.pen.thickness);
  EXPECT_EQ(members[5]->FDash, e.services.pen.dash);
  ASSERT_FALSE(e.services.shownEnds.empty());
  expectNear(e.services.shownEnds.back().first, a);
  // Without "Length:" the line ends at the click.
  EditEditor plain;
  plain.state.mandala.FLastMandalaCenter = c;
  const auto asClicked = AddDrawnMandalaLine(plain.ctx, a, b, DrawingToolOptions{});
  ASSERT_EQ(asClicked.size(), 6u);
  expectNear(asClicked[2]->FEndPt, b);
}

TEST(AddMandalaEllipse, ACircleOnTheCentreBecomesQuarterArcs)
{
  EditEditor e;
  e.state.mandala.FNumSections = 4;
  e.state.mandala.FLastMandalaCenter = {10, 10};
  const auto circle = makeCircle({10, 10}, 5);
  const auto members = AddMandalaEllipse(e.ctx, *circle, false, false);
  ASSERT_EQ(members.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(isKind(*members[size_t(i)], TShapeKind::Arc));
    EXPECT_NEAR(members[size_t(i)]->FSweepAngle, 90.0f, 1e-3f);
    expectNear(members[size_t(i)]->FStartPt, atDegrees(5, 90.0f * float(i), {10, 10}));
  }
  // Off the centre the circle itself is repeated.
  const auto off = makeCircle({30, 10}, 5);
  const auto circles = AddMandalaEllipse(e.ctx, *off, false, false);
  ASSERT_EQ(circles.size(), 4u);
  expectNear(circles[1]->FCenter, {10, 30});
}

TEST(UpdateMandalaCopies, EditedMemberCarriesTheOthersAndRestoresAMissingSection)
{
  EditEditor e;
  const TPointF c{0, 0};
  const auto members = AddMandalaLine(e.ctx, {10, 1}, {20, 2}, ShapePen{}, false, false);
  ASSERT_EQ(members.size(), 6u);
  TSK_Path* member = members[0];
  const int32_t mandala = member->FMandalaID;
  e.doc().removeShapes({members[3]});
  member->drawLinePath({12, 3}, {25, 4});
  member->FThickness = 2.5f;
  UpdateMandalaCopies(e.ctx, *member, true);
  ASSERT_EQ(e.doc().count(), 6);
  for (TSK_Path* s : e.doc()) {
    SCOPED_TRACE(s->FMandalaSectionID);
    EXPECT_EQ(s->FMandalaID, mandala);
    EXPECT_EQ(s->FThickness, 2.5f);
    const float turn = 60.0f * float(s->FMandalaSectionID);
    expectNear(s->FStartPt, RotatePointDeg({12, 3}, c, turn));
    expectNear(s->FEndPt, RotatePointDeg({25, 4}, c, turn));
  }
  // An ordinary shape has no copies.
  TSK_Path* plain = e.add(makeLine({0, 0}, {5, 5}));
  UpdateMandalaCopies(e.ctx, *plain, true);
  EXPECT_EQ(e.doc().count(), 7);
}

TEST(MirrorMandalaItem, ALineMemberGivesASecondMandalaMirroredInItsSection)
{
  EditEditor e;
  const TPointF c{0, 0};
  const auto members = AddMandalaLine(e.ctx, atDegrees(10, 10, c), atDegrees(20, 20, c), ShapePen{}, false, false);
  const size_t snapshots = e.state.undo.FUndoList.size();
  for (TSK_Path* s : e.doc()) s->SetSelected(false);
  members[0]->SetSelected(true);
  ASSERT_TRUE(MirrorSelectedMandalas(e.ctx));
  ASSERT_EQ(e.doc().count(), 12);
  const TSK_Path& mirrored = *e.doc()[6];
  EXPECT_NE(mirrored.FMandalaID, members[0]->FMandalaID);
  expectNear(mirrored.FStartPt, atDegrees(10, 50, c)); // across the bisector at 30°
  expectNear(mirrored.FEndPt, atDegrees(20, 40, c));
  EXPECT_EQ(e.state.undo.FUndoList.size(), snapshots + 1);

  auto text = std::make_unique<TSK_Path>(0, 0xFF000000, 1.0f, TStrokeDash::Solid, 0);
  text->FMandalaID = 99;
  text->FNumMandalaSections = 6;
  EXPECT_FALSE(MirrorMandalaItem(e.ctx, *text));
}

TEST(DetachFromMandala, EachPieceBecomesAMandalaOfItsOwn)
{
  EditEditor e;
  const auto members = AddMandalaLine(e.ctx, {10, 1}, {20, 2}, ShapePen{}, false, false);
  TSK_Path* member = members[0];
  auto piece = member->createCopy();
  piece->updateId(e.doc().getNextID());
  piece->drawLinePath({20, 2}, {30, 3});
  TSK_Path* partner = e.ctx.addToDocument(std::move(piece));
  member->drawLinePath({10, 1}, {20, 2});
  const int32_t old = member->FMandalaID;
  DetachFromMandala(e.ctx, *member, partner);
  EXPECT_NE(member->FMandalaID, old);
  EXPECT_NE(partner->FMandalaID, old);
  EXPECT_NE(partner->FMandalaID, member->FMandalaID);
  ASSERT_EQ(e.doc().count(), 12);
  int ofMember = 0;
  int ofPartner = 0;
  for (const TSK_Path* s : e.doc()) {
    EXPECT_NE(s->FMandalaID, old);
    ofMember += s->FMandalaID == member->FMandalaID;
    ofPartner += s->FMandalaID == partner->FMandalaID;
  }
  EXPECT_EQ(ofMember, 6);
  EXPECT_EQ(ofPartner, 6);
}

TEST(AddMandalaLines, ARectangleGivesFourMandalasOfItsSides)
{
  EditEditor e;
  e.state.mandala.FNumSections = 4;
  const TPointF c{0, 0};
  e.state.mandala.FLastMandalaCenter = c;
  const size_t snapshots = e.state.undo.FUndoList.size();
  // Corners in section 0 (between 0° and 90°).
  const auto members = AddMandalaLines(e.ctx, {10, 5}, {20, 15}, ShapePen{}, false, true);
  ASSERT_EQ(members.size(), 16u);
  std::set<int32_t> mandalas;
  for (const TSK_Path* s : members) mandalas.insert(s->FMandalaID);
  EXPECT_EQ(mandalas.size(), 4u);
  // Section 0 of each side is the drawn rectangle's side, and it is the selected one.
  expectNear(members[0]->FStartPt, {10, 5});
  expectNear(members[0]->FEndPt, {20, 5});
  expectNear(members[4]->FEndPt, {20, 15});
  EXPECT_TRUE(members[0]->FSelected);
  EXPECT_FALSE(members[1]->FSelected);
  // Section 1 is turned by 90° about the centre.
  expectNear(members[1]->FStartPt, RotatePointDeg({10, 5}, c, 90.0f));
  EXPECT_EQ(e.state.undo.FUndoList.size(), snapshots + 1) << "one undo step for the four mandalas";
}

TEST(AddMandalaPath, EachSectionHoldsTheTemplateTurnedAboutItsOwnCentre)
{
  EditEditor e;
  e.state.mandala.FNumSections = 4;
  e.state.mandala.FLastMandalaCenter = {0, 0};
  auto pattern = makeLine({20, 10}, {30, 10});
  pattern->FShapeType = TShapeKind::Other;
  const auto members = AddMandalaPath(e.ctx, *pattern, false, false);
  ASSERT_EQ(members.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    TSK_Path& s = *members[size_t(i)];
    EXPECT_EQ(s.FMandalaSectionID, i);
    const TRectF box = s.getBoundary(false);
    expectNear(box.center(), RotatePointDeg({25, 10}, {0, 0}, 90.0f * float(i)));
    // The outline is turned with its section: a horizontal bar in sections 0 and 2, upright in 1 and 3.
    EXPECT_NEAR(i % 2 == 0 ? box.width() : box.height(), 10.0f, 1e-3f);
  }
  EXPECT_TRUE(members[0]->FSelected);
}

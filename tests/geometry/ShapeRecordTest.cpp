// Comparing a shape with its stored copy: a copy equals its shape; any field that a copy carries
// tells them apart when it differs (floats bit for bit, so -0 is not 0); the fields a copy starts
// afresh count only for IsFreshCopyOf; the selection flag counts only for SameShapeRecord.
#include "geometry/ShapeRecord.h"

#include "geometry/SKPath.h"
#include "support/ShapeFactory.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using skivora::test::makeArc;
using skivora::test::makeLine;

namespace {

// One way of making a shape differ from its stored copy. The loops apply change to the shape after
// the copy is taken and stream name into a failure, so the broken case can be told from the rest.
struct FieldCase {
  const char* name;
  std::function<void(TSK_Path&)> change;
};

// Each change must leave a value other than the one makeLine gives the field; an entry that wrote
// the same value back would leave shape and record equal and fail both checks.
const FieldCase kCarried[] = {
    {"outline",
     [](TSK_Path& s) {
       // The tests build their line to {10, 0}, so only the end's y moves, from 0 to 0.5.
       s.drawLinePath({0, 0}, {10, 0.5f});
     }},
    {"minus zero", [](TSK_Path& s) { s.FCenter.x = -0.0f; }},
    {"colour", [](TSK_Path& s) { s.FColor = 0xFF00FF00; }},
    {"palette", [](TSK_Path& s) { s.FPalletIndex = 7; }},
    {"thickness", [](TSK_Path& s) { s.FThickness = 0.8f; }},
    {"dash", [](TSK_Path& s) { s.FDash = TStrokeDash::Dot; }},
    {"layer", [](TSK_Path& s) { s.FLayerID = 2; }},
    {"group", [](TSK_Path& s) { s.FGroupID = 4; }},
    {"guid", [](TSK_Path& s) { s.FGUID = "{00000000-0000-0000-0000-000000000001}"; }},
    {"id", [](TSK_Path& s) { s.updateId(99); }},
    {"text", [](TSK_Path& s) { s.FText = "A"; }},
    {"thread colour", [](TSK_Path& s) { s.FThreadColor = 0xFFFFFFFF; }},
    {"stitch link", [](TSK_Path& s) { s.FNextStitchID = 3; }},
    {"mandala", [](TSK_Path& s) { s.FMandalaRotation = 30.0f; }},
    {"clicked point",
     [](TSK_Path& s) {
       s.FClickedPoint = {1, 1};
     }},
    {"catalogue scale",
     [](TSK_Path& s) {
       s.FCatalogScale = {2, 1};
     }},
    {"text fill", [](TSK_Path& s) { s.FTextFill = false; }},
};

// These work only with values other than the ones a new copy begins with.
const FieldCase kFresh[] = {
    {"arrow length", [](TSK_Path& s) { s.FArrowLen = 2.0f; }},
    {"clicked piece", [](TSK_Path& s) { s.FClickedPathIndex = 1; }},
    {"clicked by hand", [](TSK_Path& s) { s.FIsManuallyClicked = true; }},
    {"svg dash", [](TSK_Path& s) { s.FExportStrokeDashToSVG = true; }},
};

} // namespace

TEST(ShapeRecord, ACopyIsTheSameRecord)
{
  std::vector<std::unique_ptr<TSK_Path>> shapes;
  shapes.push_back(makeLine({0, 0}, {10, 0}, 5));
  shapes.push_back(makeArc({0, 0}, 5, 0, 90, 6));
  for (const auto& shape : shapes) {
    const auto copy = shape->createCopy();
    EXPECT_TRUE(SameShapeRecord(*shape, *copy));
    // The supposed copy goes first and its source second.
    EXPECT_TRUE(IsFreshCopyOf(*copy, *shape));
  }
}

TEST(ShapeRecord, EveryCarriedFieldTellsShapesApart)
{
  for (const FieldCase& c : kCarried) {
    // A new pair for each case keeps one change from hiding whether the next is noticed.
    const auto shape = makeLine({0, 0}, {10, 0}, 5);
    const auto record = shape->createCopy();
    c.change(*shape);
    EXPECT_FALSE(SameShapeRecord(*shape, *record)) << c.name;
    EXPECT_FALSE(IsFreshCopyOf(*shape, *record)) << c.name;
  }
}

TEST(ShapeRecord, FieldsACopyStartsAfreshCountOnlyForAFreshCopy)
{
  for (const FieldCase& c : kFresh) {
    const auto shape = makeLine({0, 0}, {10, 0}, 5);
    const auto record = shape->createCopy();
    c.change(*shape);
    EXPECT_TRUE(SameShapeRecord(*shape, *record)) << c.name << ": a new copy would drop it anyway";
    // The changed shape stands in the copy's place here, so its altered field rules it out as a
    // fresh copy of record.
    EXPECT_FALSE(IsFreshCopyOf(*shape, *record)) << c.name;
  }
}

TEST(ShapeRecord, SelectionCountsOnlyForTheRecord)
{
  const auto shape = makeLine({0, 0}, {10, 0}, 5);
  const auto record = shape->createCopy();
  // Selected after the copy is taken, so the record doesn't have the flag.
  shape->SetSelected(true);
  EXPECT_FALSE(SameShapeRecord(*shape, *record));
  EXPECT_TRUE(IsFreshCopyOf(*shape, *record)) << "restoring sets the selection itself";
}

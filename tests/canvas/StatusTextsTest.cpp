// Status-bar texts: the pointer position with the scale truncated to two decimals, the sticky
// mark and the pending wheel transformation, the shape labels per kind, the corner angle of two
// selected lines, the total length of the selection, the actions enabled by the selection, what
// the offset tool's next click does (in English, German and Japanese), and the thread-change
// button's place and label size.
#include "canvas/StatusTexts.h"

#include "canvas/IntersectionUpkeep.h"
#include "geometry/Intersection.h"
#include "geometry/ShapeList.h"
#include "support/ShapeFactory.h"
#include "translations/TMultiLang.h"

#include <gtest/gtest.h>

using namespace skivora;
using namespace skivora::test;

namespace {

// Shared by the millimetre tests. The labels print a unit with it ("20.00 mm"), while the pointer
// position prints bare numbers ("1.23").
const TLengthFormatSettings kMm = makeLengthFormatSettings(TUnitMode::umMM);

// Fixed lookup in place of the translation table. Only two keys are turned into label text; any
// other key comes back unchanged, so a label built from another key would show the key itself.
std::string english(std::string_view key)
{
  if (key == "diameter") return "Diameter=";
  if (key == "rounddist") return "Circumference=";
  return std::string(key);
}

// A document that frees its shapes.
struct Drawing {
  // The document owns the shapes. The intersections are computed from them, so the destructor
  // empties the intersections first and frees the shapes afterwards.
  TShapeList doc;
  TIntersections intersections;
  ~Drawing()
  {
    intersections.Clear();
    doc.clearAll();
  }
  // Hands the shape to the document and returns a plain pointer that stays usable only while the
  // document keeps the shape. Shapes are selected unless the caller passes false. The ID passed
  // when the shape was made is replaced by the document's next one.
  TSK_Path* add(std::unique_ptr<TSK_Path> shape, bool selected = true)
  {
    shape->updateId(doc.getNextID());
    shape->SetSelected(selected);
    // The pointer must be taken before the move, which leaves the unique_ptr empty.
    TSK_Path* s = shape.get();
    doc.add(std::move(shape), 0);
    // Runs after the insertion, so the new shape is already in the document when its crossings
    // with the others are worked out. The corner angle test relies on these being up to date after
    // each add.
    UpdateIntersectionsOf(doc, intersections, s);
    return s;
  }
  // Collects the selected shapes in document order, reading the flag afresh on each call.
  std::vector<TSK_Path*> selection() const
  {
    std::vector<TSK_Path*> sel;
    for (TSK_Path* s : doc)
      if (s->FSelected) sel.push_back(s);
    return sel;
  }
};

} // namespace

TEST(CoordinateStatus, ScaleIsTruncatedToTwoDecimals)
{
  // 10.567 tells truncation from rounding: rounding would give 10.57. A whole scale, as in the
  // next check, is printed without decimals.
  EXPECT_EQ(CoordinateStatusText(10.567f, {1.234f, -5.5f}, false, "", kMm), "Scale 10.56, Pos: (1.23, -5.50)");
  EXPECT_EQ(CoordinateStatusText(10.0f, {0, 0}, false, "", kMm), "Scale 10, Pos: (0.00, 0.00)");
}

TEST(CoordinateStatus, StickyMarkAndPendingTransformation)
{
  EXPECT_EQ(CoordinateStatusText(10.0f, {1, 2}, true, "", kMm), "Scale 10, Pos: (1.00, 2.00)<Sticky>");
  // The first argument is the rotation and the second the scaling. A part that is zero is left
  // out, and two zeros give an empty text, which the coordinate text treats as nothing pending.
  const std::string pending = GetTransformStatusText(2, 0);
  EXPECT_EQ(pending, "Rotate: 2");
  // Sticky is on here too, but the pending transformation takes the place of the "<Sticky>" mark
  // instead of following it.
  EXPECT_EQ(CoordinateStatusText(10.0f, {1, 2}, true, pending, kMm), "Scale 10, Pos: (1.00, 2.00);  Rotate: 2");
  EXPECT_EQ(GetTransformStatusText(0, 0), "");
  EXPECT_EQ(GetTransformStatusText(0, -3), "Scale: -3");
  EXPECT_EQ(GetTransformStatusText(1, 4), "Rotate: 1; Scale: 4");
}

TEST(CoordinateStatus, InchesAreDecimalWithoutUnit)
{
  const TLengthFormatSettings inches = makeLengthFormatSettings(TUnitMode::umIN);
  // 25.4 mm is exactly 1 inch and 12.7 mm half an inch, shown with six decimals.
  EXPECT_EQ(CoordinateStatusText(10.0f, {25.4f, 12.7f}, false, "", inches), "Scale 10, Pos: (1.000000, 0.500000)");
}

TEST(ShapeInfo, CircleAndEllipse)
{
  auto circle = makeCircle({0, 0}, 10, 7);
  const ShapeInfoTexts c = ShowShapeInfo(*circle, 0, kMm, english);
  EXPECT_EQ(c.lblID, "ID=7; ");
  // rfind with position 0 matches only at the start of the text, so this is a prefix test. It
  // leaves the last digits of the circumference (2π · 10 = 62.83...) open, and the actual label is
  // printed on failure.
  EXPECT_EQ(c.lblLength.rfind("Diameter=20.00 mm; Circumference=62.8", 0), 0u) << c.lblLength;
  EXPECT_EQ(c.lblRange, " Palette=1; Color=FF000000; ");

  auto ellipse = std::make_unique<TSK_Path>(4, 0xFF00FF00, 1.0f, TStrokeDash::Solid, 8);
  ellipse->drawEllipsePath({0, 0}, 20, 10);
  // The second argument raises the count in the ID label by one: 2 gives "(Sel=3)", while 0 above
  // gives no such prefix.
  const ShapeInfoTexts e = ShowShapeInfo(*ellipse, 2, kMm, english);
  EXPECT_EQ(e.lblID, "(Sel=3) ID=8; ");
  EXPECT_EQ(e.lblLength.rfind("Diameter=dx=20.00 mm;dy=10.00 mm; ; Circumference=", 0), 0u) << e.lblLength;
  // The palette number shown is one above the index given to the constructor: 4 appears as 5.
  EXPECT_EQ(e.lblRange, " Palette=5; Color=FF00FF00; ");
}

TEST(ShapeInfo, LineAndArc)
{
  auto line = makeLine({0, 0}, {30, 40}, 3);
  const ShapeInfoTexts l = ShowShapeInfo(*line, 0, kMm, english);
  EXPECT_EQ(l.lblRange, "Range=(0.00, 0.00)-(30.00, 40.00);  Palette=1; Color=FF000000; ");
  // The sides 30 and 40 give a length of exactly 50.
  EXPECT_EQ(l.lblLength, "Length=50.00 mm; ");

  auto arc = makeArc({0, 0}, 10, 0, -90, 4);
  const ShapeInfoTexts a = ShowShapeInfo(*arc, 0, kMm, english);
  // The angle is shown without its sign, so -90 reads 90.0. A quarter of a circle of radius 10 is
  // 15.7 long.
  EXPECT_EQ(a.lblLength.rfind("R=10.00 mm, 90.0deg, Circumference=15.7", 0), 0u) << a.lblLength;
}

TEST(LineAngleInfo, CornerOfTwoSelectedLines)
{
  Drawing d;
  d.add(makeLine({0, 0}, {10, 0}));
  // Starts where the first line ends, at (10, 0), and leaves at a right angle; that shared end is
  // the corner being measured.
  d.add(makeLine({10, 0}, {10, 10}));
  EXPECT_EQ(LineAngleInfoPrefix(d.doc, d.intersections), "Angle=90.00 degree, ");

  d.add(makeLine({50, 0}, {60, 0}), false);
  EXPECT_EQ(LineAngleInfoPrefix(d.doc, d.intersections), "Angle=90.00 degree, ") << "unselected shapes do not count";
  // Index 2 is the line added unselected just above. Selecting it makes three, and the prefix is
  // then empty although the corner still exists.
  d.doc.at(2)->SetSelected(true);
  EXPECT_EQ(LineAngleInfoPrefix(d.doc, d.intersections), "") << "three selected shapes";
}

TEST(SelectionLabels, TotalLengthOfTwoOrMore)
{
  Drawing d;
  for (int i = 0; i < 3; ++i) d.add(makeLine({0, float(i * 5)}, {10, float(i * 5)}));
  EXPECT_EQ(SelectionLabelTexts(d.selection(), kMm).lblTotalLength, "Total Length=30.00 mm  ");
  // A single shape gets no total, and its own labels are to be kept, so clearShapeLabels stays
  // false.
  const SelectionLabels one = SelectionLabelTexts({d.doc.at(0)}, kMm);
  EXPECT_EQ(one.lblTotalLength, "");
  EXPECT_FALSE(one.clearShapeLabels);
}

TEST(SelectionLabels, NoMeasuredShapeShowsTheLastShape)
{
  Drawing d;
  auto dot = std::make_unique<TSK_Path>(2, 0x80102030, 1.0f, TStrokeDash::Solid, 0);
  dot->drawDotPath({1, 1}, 0.5f);
  TSK_Path* shape = d.add(std::move(dot));
  const SelectionLabels labels = SelectionLabelTexts({shape}, kMm);
  EXPECT_TRUE(labels.clearShapeLabels);
  // The ID is read back from the shape because add() replaced the 0 given above. The colour keeps
  // its alpha byte, 80, in the text.
  EXPECT_EQ(labels.lblRange, "ID=" + std::to_string(shape->ID()) + "; Palette=3; Color=80102030; ");
  // With nothing selected lblRange holds no value at all, which differs from an empty text.
  EXPECT_FALSE(SelectionLabelTexts({}, kMm).lblRange);
}

TEST(SelectionActions, ByTheSelection)
{
  Drawing d;
  TSK_Path* a = d.add(makeLine({0, 0}, {10, 0}));
  TSK_Path* b = d.add(makeLine({0, 5}, {10, 5}));
  auto states = SelectionActionStates(d.doc, {a, b}, {});
  EXPECT_TRUE(states["actExtendOrTrimLines"]);
  EXPECT_TRUE(states["actAlignLeft"]);
  EXPECT_TRUE(states["actCreateGroup"]);
  EXPECT_FALSE(states["actUngroup"]);
  EXPECT_FALSE(states["actUndo"]);
  EXPECT_TRUE(states["actPasteFromClipboard"]);

  // Keeps the selected flags in step with the list passed below, since the call receives both the
  // document and the list.
  b->SetSelected(false);
  TSK_Path* arc = d.add(makeArc({0, 0}, 5, 0, 90));
  states = SelectionActionStates(d.doc, {a, arc}, {});
  EXPECT_FALSE(states["actExtendOrTrimLines"]) << "a line and an arc";
  EXPECT_TRUE(states["actConvertArcToBezier"]);

  // Both shapes now share one group, so there is something to ungroup but nothing left to group.
  a->FGroupID = arc->FGroupID = 9;
  states = SelectionActionStates(d.doc, {a, arc}, {2, 0, false});
  EXPECT_TRUE(states["actUngroup"]);
  EXPECT_FALSE(states["actCreateGroup"]) << "one group, nothing ungrouped";
  EXPECT_TRUE(states["actUndo"]);
  EXPECT_FALSE(states["actRedo"]);

  // The last flag overrides the two numbers: redo is enabled here although its number is 0,
  // whereas the same 0 left it disabled in the call before.
  states = SelectionActionStates(d.doc, {}, {1, 0, true});
  EXPECT_TRUE(states["actUndo"]) << "the backdrop tool undoes picture moves";
  EXPECT_TRUE(states["actRedo"]);
  EXPECT_FALSE(states["actConvertToPath"]);
}

// The commands whose rules rest on more than the selection: the layer below, the shape under the
// pointer and the first selected shape's closed chain; Symmetry as its button.
TEST(SelectionActions, LayersPointerChainAndSymmetry)
{
  Drawing d;
  TSK_Path* a = d.add(makeLine({0, 0}, {10, 0}));
  // Each row gives a selection, the extra inputs and the four expected states. The second row sets
  // the extra inputs with nothing selected, showing that moving to the layer below and simulating
  // also need a selection, while activating a layer needs only the shape under the pointer.
  const struct {
    std::vector<TSK_Path*> selection;
    SelectionActionInputs inputs;
    bool moveBelow, activate, simulate, symmetry;
  } cases[] = {
      {{}, {}, false, false, false, false},
      {{},
       {.layerBelowExists = true, .draggableShapeUnderMouse = true, .firstHasConnectedChain = true},
       false,
       true,
       false,
       false},
      {{a}, {}, false, false, false, false}, // one shape in the drawing: nothing to mirror on
      {{a}, {.layerBelowExists = true}, true, false, false, false},
      {{a}, {.firstHasConnectedChain = true}, false, false, true, false},
  };
  int i = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(i++);
    auto states = SelectionActionStates(d.doc, c.selection, c.inputs);
    EXPECT_EQ(states["actLayer_MoveSelectedShapesToTheLayerBelow"], c.moveBelow);
    EXPECT_EQ(states["actLayer_DuplicateSelectedShapesOnBelowLayer"], c.moveBelow);
    EXPECT_EQ(states["actLayer_ActivateLayerOfSelectedShape"], c.activate);
    EXPECT_EQ(states["actSimulateWithLeatherPicture"], c.simulate);
    EXPECT_EQ(states["actLineSymmetry"], c.symmetry);
    EXPECT_EQ(states["btnLineSymmetry"], c.symmetry);
  }
  // The passed selection still holds only the first line; the second shape in the drawing is what
  // turns Symmetry on.
  d.add(makeLine({0, 5}, {10, 5}));
  auto states = SelectionActionStates(d.doc, {a}, {});
  EXPECT_TRUE(states["actLineSymmetry"]) << "two shapes, one selected";
  EXPECT_TRUE(states["btnLineSymmetry"]);
}

TEST(OffsetClickHint, SaysWhatTheNextClickDoes)
{
  TMultiLang table;
  // The number of chosen pieces picks the wording as well as filling it in: on empty canvas 0 asks
  // for a piece, while 8 offers to place the offset and shows "(8)".
  struct Case {
    OffsetClickTarget target;
    int chosen;
    const char* lang;
    const char* text;
  } cases[] = {
      {OffsetClickTarget::EmptyCanvas, 0, "en",
       "Click a line, arc or curve to offset: each click chooses one piece (choose every piece of an outline to "
       "offset it as one chain); Ctrl or Alt drag chooses pieces by a frame"},
      {OffsetClickTarget::NewPiece, 0, "en",
       "Click: chooses this piece to offset (all pieces of an outline make one chain); Ctrl or Alt drag chooses "
       "pieces by a frame"},
      {OffsetClickTarget::NewPiece, 3, "en",
       "Click: adds this piece (pieces joined end to end make one chain); Ctrl or Alt drag chooses pieces by a frame"},
      {OffsetClickTarget::ChosenPiece, 3, "en",
       "This piece is chosen; click empty canvas on the side the offset should go"},
      {OffsetClickTarget::EmptyCanvas, 8, "en", "Click: places the offset of the chosen pieces (8) on this side"},
      {OffsetClickTarget::EmptyCanvas, 8, "de", "Klick: setzt den Versatz der gewählten Teile (8) auf diese Seite"},
      {OffsetClickTarget::NewPiece, 1, "de",
       "Klick: fügt dieses Teil hinzu (aneinanderstoßende Teile ergeben eine Kette); Ziehen mit Strg oder Alt wählt "
       "Teile per Rahmen"},
      {OffsetClickTarget::EmptyCanvas, 0, "de",
       "Linie, Bogen oder Kurve anklicken: Jeder Klick wählt ein Teil (sind alle Teile einer Kontur gewählt, wird "
       "sie als Kette versetzt); Strg oder Alt + Ziehen: Rahmen"},
      {OffsetClickTarget::EmptyCanvas, 8, "ja", "クリック: 選択中の部分 (8 個) をこちら側にオフセットします"},
      {OffsetClickTarget::ChosenPiece, 2, "ja",
       "この部分は選択済みです。オフセットしたい側の何もない所をクリックしてください"},
      {OffsetClickTarget::NewPiece, 0, "ja",
       "クリック: この部分を選びます (輪郭の全部分で一つの連なり)。Ctrl または Alt でドラッグすると枠で選べます"},
      // Every language has its own phrases.
      {OffsetClickTarget::EmptyCanvas, 2, "fr", "Clic : place le décalage des morceaux choisis (2) de ce côté"},
      {OffsetClickTarget::EmptyCanvas, 0, "ru",
       "Щелчок по линии, дуге или кривой выбирает один участок (выбраны все участки контура — смещение одной "
       "цепочкой); Ctrl/Alt + перетаскивание — рамка"},
  };
  for (const Case& c : cases) {
    // Binds the row's language, so the hint itself only ever asks for a key.
    const Translate translate = [&](std::string_view key) { return table.getTranslation(c.lang, std::string(key)); };
    EXPECT_EQ(OffsetClickHint(c.target, c.chosen, translate), c.text) << c.lang << " " << c.chosen;
  }
}

TEST(StitchOverlay, TwelvePixelsInsideTheCorner)
{
  const TPointF at = StitchOverlayPosition(TRectF(100, 50, 900, 650), 168, 30);
  // The right and bottom edges less the button's size and the margin: 900 - 168 - 12 = 720 and 650
  // - 30 - 12 = 608.
  EXPECT_EQ(at, TPointF(900 - 168 - 12, 650 - 30 - 12));
}

TEST(FitLabelFont, FromSeventeenDownToEleven)
{
  // Text 8 pixels wide per point of size; the button is 168 wide, so 152 pixels are usable.
  EXPECT_FLOAT_EQ(FitLabelFontSize([](float size) { return std::optional<float>(size); }, 168), 17.0f);
  // At ten pixels per point, size 16 needs 160 of the 152 usable pixels and size 15 needs 150, so
  // 15 is the first that fits.
  EXPECT_FLOAT_EQ(FitLabelFontSize([](float size) { return std::optional<float>(size * 10); }, 168), 15.0f);
  // Nothing fits here, as even size 11 needs 1100 pixels; the search stops at the lower limit.
  EXPECT_FLOAT_EQ(FitLabelFontSize([](float size) { return std::optional<float>(size * 100); }, 168), 11.0f);
  // Without a measurement the largest size is kept.
  EXPECT_FLOAT_EQ(FitLabelFontSize([](float) { return std::optional<float>(); }, 168), 17.0f);
}

TEST(ThreePointCircle, CentreAndTurning)
{
  // All three points lie 10 from the origin, so the centre must be (0, 0). The last two are
  // variables because the call may reorder them.
  TPointF b{10, 0};
  TPointF c{0, 10};
  const auto circle = ShowLineAngleStatus({-10, 0}, b, c);
  ASSERT_TRUE(circle);
  EXPECT_NEAR(circle->centre.x, 0.0f, 2e-3f);
  EXPECT_NEAR(circle->centre.y, 0.0f, 2e-3f);
  EXPECT_EQ(circle->statusText, "Angle=-1");
  TPointF b2{5, 0};
  TPointF c2{10, 0};
  // Points on one line have no circle. The reordering still happens: (10, 0) is farther from (0,
  // 0) than (5, 0), so b2 and c2 change places even though no result is returned.
  EXPECT_FALSE(ShowLineAngleStatus({0, 0}, b2, c2));
  EXPECT_EQ(b2, TPointF(10, 0)) << "the farthest pair comes first";
}

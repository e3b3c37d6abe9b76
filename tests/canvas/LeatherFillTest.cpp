// The leather fill of templates:
// - a picture with a resolution repeats at its true size by the shape's scale, turned by its
//   rotation (600 × 300 pixels at 300 per inch: every 50.8 × 25.4 mm, turned 25.4 × 50.8 mm);
// - a tile over 6000 pixels a side is halved until it fits and still covers its full size;
// - a picture without a resolution is cut to the shape's proportions and stretched over it;
// - the scene fills a template with its item's tile from the box's top-left, and with its solid
//   colour when the simulation is off, the item unknown or without a picture.
#include "canvas/LeatherFill.h"

#include "canvas/CanvasRecording.h"
#include "canvas/CanvasScene.h"
#include "document/DocumentState.h"
#include "document/EditorState.h"
#include "document/PaintState.h"
#include "document/ViewState.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeKind.h"
#include "geometry/ShapeList.h"
#include "support/NullPainter.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <map>

namespace skivora {
namespace {

// Tests the leather fill on two levels. The layout tests call layoutLeatherTile with a picture's
// size and resolution, a scale, a rotation, the pixel density and a box, and check the tile
// request and the size it covers. The scene tests use LeatherScene: addTemplate() puts a shape
// into the list, and fills() paints the scene into a recording and keeps the fill commands.
// FakeLeathers stands between the two, answering the scene's look-ups and noting the tiles it asks
// for. This key is the one item the fake knows, so a template carrying another guid has no
// picture.
constexpr const char* kLeather = "{11111111-1111-4111-8111-111111111111}";

TEST(LeatherTileLayout, TruePictureSizeByResolutionScaleAndRotation)
{
  struct Case {
    TPointF scale;
    float rotation;
    int w, h; // tile pixels at 10 pixels per millimetre
    int rotationOut;
  };
  // The first row is 600 / 300 × 25.4 = 50.8 mm, so 508 pixels at 10 per millimetre. A quarter
  // turn swaps the sides, while 45° is not a quarter turn and counts as 0. Scale applies to each
  // axis by itself: 0.5 × 508 = 254 and 2 × 254 = 508.
  const std::vector<Case> cases = {
      {{1.0f, 1.0f}, 0.0f, 508, 254, 0},     {{1.0f, 1.0f}, 90.0f, 254, 508, 90}, {{1.0f, 1.0f}, 270.0f, 254, 508, 270},
      {{1.0f, 1.0f}, 180.0f, 508, 254, 180}, {{1.0f, 1.0f}, 45.0f, 508, 254, 0},  {{0.5f, 2.0f}, 0.0f, 254, 508, 0},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const auto layout = layoutLeatherTile({600, 300, 300.0f}, cases[i].scale, cases[i].rotation, {10.0f, 10.0f},
                                          TRectF(0.0f, 0.0f, 100.0f, 100.0f));
    // The layout is optional and is dereferenced below, so the test must stop here when there is
    // none.
    ASSERT_TRUE(layout) << i;
    EXPECT_EQ(layout->request.width, cases[i].w) << i;
    EXPECT_EQ(layout->request.height, cases[i].h) << i;
    EXPECT_EQ(layout->request.rotation, cases[i].rotationOut) << i;
    EXPECT_FALSE(layout->request.stretched) << i;
    EXPECT_NEAR(layout->tileSize.x, float(cases[i].w), 0.01f) << i;
    EXPECT_NEAR(layout->tileSize.y, float(cases[i].h), 0.01f) << i;
  }
}

TEST(LeatherTileLayout, ALargeTileIsHalvedButCoversItsFullSize)
{
  // 50.8 mm at 200 pixels per millimetre: 10160 pixels, halved once.
  const auto layout =
      layoutLeatherTile({600, 300, 300.0f}, {1.0f, 1.0f}, 0.0f, {200.0f, 200.0f}, TRectF(0.0f, 0.0f, 10.0f, 10.0f));
  ASSERT_TRUE(layout);
  // Only the requested pixels are halved, on both sides to keep the proportions. tileSize stays at
  // the full 10160, so the smaller tile is drawn enlarged and the pattern keeps its true size.
  EXPECT_EQ(layout->request.width, 5080);
  EXPECT_EQ(layout->request.height, 2540);
  EXPECT_NEAR(layout->tileSize.x, 10160.0f, 0.5f);
  // A picture without width gives no layout at all, which the caller has to check before using the
  // result.
  EXPECT_FALSE(layoutLeatherTile({0, 300, 300.0f}, {1.0f, 1.0f}, 0.0f, {10.0f, 10.0f}, {}));
}

TEST(LeatherTileLayout, APictureWithoutResolutionIsStretchedToTheShape)
{
  struct Case {
    TRectF box;
    TRectF source;
  };
  // r is the box's height divided by its width. For 100 × 200 it is 2 and the cut keeps 600 / 2 =
  // 300 of the picture's width; for 200 × 50 it is 0.25 and keeps 300 × 0.25 = 75 of its height. A
  // box without width cannot be divided by, so r is 1 and the whole picture is used.
  const std::vector<Case> cases = {
      {TRectF(10.0f, 10.0f, 110.0f, 210.0f), TRectF(0.0f, 0.0f, 300.0f, 300.0f)}, // tall: r = 2
      {TRectF(0.0f, 0.0f, 200.0f, 50.0f), TRectF(0.0f, 0.0f, 600.0f, 75.0f)},     // wide: r = 0.25
      {TRectF(0.0f, 0.0f, 0.0f, 50.0f), TRectF(0.0f, 0.0f, 600.0f, 300.0f)},      // no width: r = 1
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    // Zero and negative resolutions both count as none.
    for (const float dpi : {0.0f, -5.0f}) {
      const auto layout = layoutLeatherTile({600, 300, dpi}, {1.0f, 1.0f}, 90.0f, {10.0f, 10.0f}, cases[i].box);
      ASSERT_TRUE(layout) << i;
      EXPECT_TRUE(layout->request.stretched) << i;
      EXPECT_EQ(layout->request.source, cases[i].source) << i;
      // The 90° passed in is ignored for a stretched picture.
      EXPECT_EQ(layout->request.rotation, 0) << i;
      // The tile is as wide as the box but at least 1, which keeps a box without width from giving
      // an empty tile.
      EXPECT_NEAR(layout->tileSize.x, std::max(1.0f, cases[i].box.width()), 0.01f) << i;
    }
  }
}

class FakePicture : public CanvasPicture {};

// Stands in for the leather catalogue. It hands out the same tile for any guid and request, so a
// test can compare the pointer, and it keeps the requests in the order they came.
class FakeLeathers : public LeatherPictures {
public:
  std::map<std::string, LeatherPictureFacts> items;
  std::vector<LeatherTileRequest> asked;
  std::shared_ptr<const CanvasPicture> tile = std::make_shared<FakePicture>();

  std::optional<LeatherPictureFacts> leatherPicture(std::string_view guid) const override
  {
    const auto it = items.find(std::string(guid));
    // An empty optional is the answer for an unknown item, and the scene must then fall back to
    // the solid colour.
    if (it == items.end()) return std::nullopt;
    return it->second;
  }
  std::shared_ptr<const CanvasPicture> leatherTile(std::string_view, const LeatherTileRequest& request) override
  {
    asked.push_back(request);
    return tile;
  }
};

class MeasureOnly : public test::NullPainter {
public:
  MeasureOnly() : NullPainter(400.0f, 300.0f) {}
};

struct LeatherScene {
  EditorState state;
  // Creates the shape list inside the state and binds a reference to it in one step. Members are
  // built in the order declared, so state must stand before list, and state, palette and log
  // before the scene that takes them.
  TShapeList& list = *(state.document.PathList = std::make_unique<TShapeList>());
  LinePalette palette;
  PaintErrorLog log{test::makeScratchFolder("leather-scene") / kPaintErrorLogName};
  CanvasScene scene{state, palette, log};
  FakeLeathers leathers;
  MeasureOnly measure;

  LeatherScene()
  {
    state.paint.FShowGrid = false;
    scene.switches().chkFillOn = true;
    scene.switches().chkSimulatorOn = true;
    // The scene gets a pointer to the fake, so items and tiles changed afterwards are seen by
    // later paints.
    scene.setLeatherPictures(&leathers);
    leathers.items[kLeather] = {600, 300, 300.0f};
  }
  // A closed 20 × 10 mm template at (2, 3) carrying the leather.
  TSK_Path& addTemplate(const std::string& guid = kLeather)
  {
    auto shape = std::make_unique<TSK_Path>(10, 0xFF0000FF, 1.0f, TStrokeDash::Solid, list.getNextID());
    shape->FShapeType = TShapeKind::Other;
    TPathData& d = shape->Data();
    d.MoveTo({2.0f, 3.0f});
    d.LineTo({22.0f, 3.0f});
    d.LineTo({22.0f, 13.0f});
    d.LineTo({2.0f, 13.0f});
    d.ClosePath();
    shape->FCatalogGUID = guid;
    // The reference is taken before the move, as the unique_ptr is empty afterwards. The list owns
    // the shape from then on, and the reference is good as long as the shape stays in it.
    TSK_Path& added = *shape;
    list.add(std::move(shape), 0);
    return added;
  }
  // Paints the whole scene and keeps picture fills and path fills in painting order, so outlines
  // and other commands do not disturb the counts.
  std::vector<CanvasRecording::Command> fills()
  {
    CanvasRecording recording(measure);
    scene.paint(recording);
    std::vector<CanvasRecording::Command> out;
    for (size_t i = 0; i < recording.size(); ++i)
      if (recording.command(i).op == CanvasRecording::Op::PictureFill ||
          recording.command(i).op == CanvasRecording::Op::FillPath)
        out.push_back(recording.command(i));
    return out;
  }
};

TEST(LeatherFillScene, ATemplateIsFilledWithItsTileFromTheBoxCorner)
{
  LeatherScene s;
  s.addTemplate().FCatalogRotation = 90.0f;
  const auto fills = s.fills();
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_EQ(fills[0].op, CanvasRecording::Op::PictureFill);
  EXPECT_EQ(fills[0].picture.tile, s.leathers.tile);
  // The corner (2, 3) in millimetres times 10. Anchoring the tile to the box makes the leather
  // move along with its template.
  EXPECT_EQ(fills[0].picture.origin, TPointF(20.0f, 30.0f)) << "the box's top-left at 10 pixels per millimetre";
  EXPECT_NEAR(fills[0].picture.tileSize.x, 254.0f, 0.01f);
  EXPECT_NEAR(fills[0].picture.tileSize.y, 508.0f, 0.01f);
  EXPECT_EQ(fills[0].opacity, 1.0f);
  // One paint of one template asks for one tile.
  ASSERT_EQ(s.leathers.asked.size(), 1u);
  EXPECT_EQ(s.leathers.asked[0].rotation, 90);
}

TEST(LeatherFillScene, SolidFillWhenThereIsNoPictureToShow)
{
  struct Case {
    const char* what;
    bool simulator;
    const char* guid;
  };
  const std::vector<Case> cases = {{"simulation off", false, kLeather},
                                   {"unknown item", true, "{22222222-2222-4222-8222-222222222222}"},
                                   {"no item", true, "{00000000-0000-0000-0000-000000000000}"}};
  for (const Case& c : cases) {
    LeatherScene s;
    s.scene.switches().chkSimulatorOn = c.simulator;
    // An opacity other than 1 shows that the solid fill takes the shape's own value.
    s.addTemplate(c.guid).FOpacity = 0.4f;
    const auto fills = s.fills();
    ASSERT_EQ(fills.size(), 1u) << c.what;
    EXPECT_EQ(fills[0].op, CanvasRecording::Op::FillPath) << c.what;
    EXPECT_FLOAT_EQ(fills[0].opacity, 0.4f) << c.what;
  }
}

TEST(LeatherFillScene, TwoPaintsOfTheSameFillRecordTheSameCommands)
{
  LeatherScene s;
  s.addTemplate();
  CanvasRecording a(s.measure), b(s.measure);
  s.scene.paint(a);
  s.scene.paint(b);
  EXPECT_TRUE(a.sameCommands(b));
  // The new picture has no content to compare, so it differs from the old one only by being
  // another object.
  s.leathers.tile = std::make_shared<FakePicture>();
  s.scene.paint(b);
  EXPECT_FALSE(a.sameCommands(b)) << "another tile is another picture";
}

} // namespace
} // namespace skivora

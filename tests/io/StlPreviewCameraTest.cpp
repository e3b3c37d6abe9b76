// The STL preview's camera, materials, status line and rasteriser:
//  - a 100 × 60 × 2.5 model is framed at scale 0.18 from about 36.95 away, yaw 180, pitch −15;
//  - a 100-pixel drag turns the yaw by 40°, the pitch stops at 85, the right button pans;
//  - two wheel notches forward from 100 give 81, within 0.5..5000;
//  - "Metallic" then red keeps the preset's values with ambient (128, 0, 0);
//  - a portrait view is framed by its narrower, horizontal angle;
//  - the status line shows the model's size, the scene scale and depth, the view's size and the
//    camera, with '.' under any locale; an empty mesh shows the float range's ends as its depth;
//  - the rasteriser draws a lit model over the background, either side of a face, nearer faces
//    in front, and blends a clear material over what lies behind.
#include "io/StlPreviewCamera.h"

#include "io/StlRasterizer.h"
#include "io/StlTestShapes.h"
#include "support/TestEnvironment.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

namespace {

using namespace skivora;
using namespace skivora::test;

TPreviewBBox boxOf(float x, float y, float z)
{
  TPreviewBBox b;
  b.Valid = true;
  b.Max = {x, y, z};
  return b;
}

TEST(StlPreviewCamera, FramingAHundredBySixtyPiece)
{
  StlPreviewCamera c;
  c.Yaw = 10;
  c.PanX = 4;
  c.frame(boxOf(100, 60, 2.5f));
  EXPECT_FLOAT_EQ(c.SceneScale, 0.18f);
  EXPECT_NEAR(c.Distance, 36.95, 0.01);
  EXPECT_EQ(c.Yaw, 180.0f);
  EXPECT_EQ(c.Pitch, -15.0f);
  EXPECT_EQ(c.target(), (TPoint3D{0, 0, 0}));
  const TPoint3D p = c.position();
  EXPECT_NEAR(p.X, 0.0, 1e-4);
  EXPECT_NEAR(p.Y, c.Distance * std::sin(-15 * M_PI / 180), 1e-4) << "above the model (y up is negative)";
  EXPECT_NEAR(p.Z, -c.Distance * std::cos(15 * M_PI / 180), 1e-4) << "on the side of the top face";
  // A tiny model takes 1 as its extent; an invalid box changes nothing.
  c.frame(boxOf(0.0001f, 0, 0));
  EXPECT_FLOAT_EQ(c.SceneScale, 18.0f);
  c.SceneScale = 3;
  c.frame(TPreviewBBox{});
  EXPECT_EQ(c.SceneScale, 3.0f);
}

TEST(StlPreviewCamera, DraggingTurnsAndPans)
{
  StlPreviewCamera c;
  c.mouseDown(200, 200, false);
  c.mouseMove(300, 200);
  EXPECT_FLOAT_EQ(c.Yaw, 220.0f);
  c.mouseMove(300, -10000);
  EXPECT_FLOAT_EQ(c.Pitch, 85.0f);
  c.mouseMove(300, 10000);
  EXPECT_FLOAT_EQ(c.Pitch, -85.0f);
  c.mouseUp();
  c.mouseMove(0, 0);
  EXPECT_FLOAT_EQ(c.Yaw, 220.0f) << "moves without a button held change nothing";

  c.mouseDown(0, 0, true);
  c.mouseMove(50, -20);
  EXPECT_FLOAT_EQ(c.PanX, -50 * 100.0f / 500.0f);
  EXPECT_FLOAT_EQ(c.PanY, 20 * 100.0f / 500.0f);
}

TEST(StlPreviewCamera, WheelNotchesMoveTenPercentWithinLimits)
{
  StlPreviewCamera c;
  c.wheel(240);
  EXPECT_NEAR(c.Distance, 81.0, 1e-4);
  for (int i = 0; i < 200; ++i) c.wheel(120);
  EXPECT_EQ(c.Distance, 0.5f);
  for (int i = 0; i < 200; ++i) c.wheel(-120);
  EXPECT_EQ(c.Distance, 5000.0f);
}

TEST(StlPreviewMaterial, MetallicThenRed)
{
  const TSTLMaterialPreset& metal = MaterialPresetOf(4);
  EXPECT_EQ(metal.Color, 0xFFA8A8B0u);
  const TSTLMaterial m = MaterialOf(0xFFFF0000, 4);
  EXPECT_EQ(m.Diffuse, 0xFFFF0000u);
  EXPECT_EQ(m.Ambient, 0xFF800000u) << "(128, 0, 0)";
  EXPECT_EQ(m.Specular, 0xFFFFFFFFu);
  EXPECT_EQ(m.Shininess, 96.0f);
  EXPECT_EQ(m.Emissive, 0xFF303030u);
  EXPECT_EQ(MaterialOf(0xFFFFFFFF, 3).Opacity, 0.65f) << "Acrylic (clear)";
  EXPECT_EQ(TextBodyMaterial().Opacity, 1.0f);
  const TSTLMaterial none = MaterialOf(0x80646464, -1);
  EXPECT_EQ(none.Diffuse, 0xFF646464u) << "the diffuse is opaque";
  EXPECT_EQ(none.Ambient, 0xFF141414u) << "factor 0.2";
}

TEST(StlPreviewCamera, PortraitViewFramesByTheNarrowerHorizontalAngle)
{
  StlPreviewCamera c;
  EXPECT_FLOAT_EQ(c.narrowerAngle(1.5f), 30.0f) << "landscape: the vertical angle";
  const float portrait = 528.0f / 670.0f;
  const float across =
      2.0f * std::atan(std::tan(15.0f * std::numbers::pi_v<float> / 180) * portrait) * 180 / std::numbers::pi_v<float>;
  EXPECT_NEAR(c.narrowerAngle(portrait), across, 1e-4f);
  c.frame(boxOf(100, 60, 2.5f), portrait);
  EXPECT_NEAR(c.Distance, 18.0f / (2.0f * std::tan(across * std::numbers::pi_v<float> / 360)) * 1.1f, 1e-3f);
  EXPECT_GT(c.Distance, 36.9f * 1.2f);
}

// A framed preview of the triangles, as the dialog shows it.
struct Scene {
  StlPreviewCamera camera;
  TPreviewMesh mesh;
  TPreviewBBox box;

  explicit Scene(const TTriangleList& t)
  {
    BuildPreviewMesh(&t, mesh, box, 0.0f);
    camera.frame(box);
    BuildPreviewMesh(&t, mesh, box, camera.SceneScale);
  }
};

struct Image {
  int w, h;
  std::vector<uint32_t> pixels;
  Image(int width, int height) : w(width), h(height), pixels(size_t(width * height)) {}
  TRasterTarget target() { return {pixels.data(), w, h, w}; }
  uint32_t at(int x, int y) const { return pixels[size_t(y * w + x)]; }
};

int red(uint32_t c)
{
  return int(c >> 16 & 0xFF);
}
int blue(uint32_t c)
{
  return int(c & 0xFF);
}

TTriangleList plate()
{
  OpenShapeWarning w;
  TTriangleList t;
  AddRegionExtrude(regionOf(rectPath(0, 0, 100, 60)), settingsOfHeight(2.5), t, w);
  return t;
}

TEST(StlPreviewStatus, LineShowsSizeScaleSceneDepthViewAndCamera)
{
  const Scene scene(plate());
  EXPECT_EQ(PreviewStatusLine(scene.camera, scene.box, scene.mesh, 640, 480),
            "mm=100.0x60.0x2.5  scale=0.180  scnZ=-0.23..0.23  vp=640x480  cam.dist=36.9  fov=30.0\u00B0  yaw=180");
}

TEST(StlPreviewStatus, EmptyMeshShowsTheFloatRangeEndsAsSceneDepth)
{
  const std::string line = PreviewStatusLine(StlPreviewCamera{}, TPreviewBBox{}, TPreviewMesh{}, 200, 150);
  EXPECT_NE(line.find("  scnZ=340282346638528859811704183484516925440.00..-340282346638528859811704183484516925440.00"
                      "  vp=200x150  "),
            std::string::npos)
      << line;
}

TEST(StlPreviewStatus, LineWritesADotUnderACommaLocale)
{
  const Scene scene(plate());
  test::ScopedCommaLocale comma;
  if (!comma.active()) GTEST_SKIP() << "no locale with a decimal comma";
  EXPECT_EQ(PreviewStatusLine(scene.camera, scene.box, scene.mesh, 640.4f, 479.6f),
            "mm=100.0x60.0x2.5  scale=0.180  scnZ=-0.23..0.23  vp=640x480  cam.dist=36.9  fov=30.0\u00B0  yaw=180");
}

TEST(StlRasterizer, DrawsTheLitModelOverTheBackground)
{
  const Scene scene(plate());
  Image img(200, 150);
  StlRasterizer r;
  const TRasterMesh body{&scene.mesh, MaterialOf(0xFFFF0000, 0), true};
  r.render(img.target(), scene.camera, std::span(&body, 1), PreviewLights());
  EXPECT_EQ(img.at(0, 0), StlRasterizer::kBackground);
  const uint32_t centre = img.at(100, 75);
  EXPECT_NE(centre, StlRasterizer::kBackground);
  EXPECT_GT(red(centre), 100) << std::hex << centre;
  EXPECT_EQ(blue(centre), 0);
  // Seen from behind (yaw 0), the other face is drawn just as well: every face is two-sided.
  StlPreviewCamera back = scene.camera;
  back.Yaw = 0;
  r.render(img.target(), back, std::span(&body, 1), PreviewLights());
  EXPECT_GT(red(img.at(100, 75)), 40);
}

TEST(StlRasterizer, NearerFacesHideFartherOnesAndClearMaterialsBlend)
{
  // Two squares facing the camera, the red one nearer (the camera looks along +z).
  auto square = [](double z, double size) {
    const double s = size / 2;
    return TTriangleList{{{-s, -s, z}, {s, -s, z}, {s, s, z}}, {{-s, -s, z}, {s, s, z}, {-s, s, z}}};
  };
  TTriangleList near = square(-1, 4), far = square(1, 8);
  TTriangleList all = far;
  all.insert(all.end(), near.begin(), near.end());
  TPreviewBBox box;
  TPreviewMesh nearMesh, farMesh;
  BuildPreviewMesh(&all, farMesh, box, 0.0f);
  BuildTextPreviewMesh(&near, nearMesh, box, 1.0f);
  BuildTextPreviewMesh(&far, farMesh, box, 1.0f);
  StlPreviewCamera camera;
  camera.Pitch = 0;
  camera.Distance = 30;
  Image img(100, 100);
  StlRasterizer r;
  const TRasterMesh meshes[2] = {{&nearMesh, MaterialOf(0xFFFF0000, -1), true},
                                 {&farMesh, MaterialOf(0xFF0000FF, -1), true}};
  r.render(img.target(), camera, meshes, PreviewLights());
  EXPECT_GT(red(img.at(50, 50)), 0);
  EXPECT_EQ(blue(img.at(50, 50)), 0) << "the far square is hidden behind the near one";
  EXPECT_GT(blue(img.at(50, 20)), 0) << "the far square shows round it";
  // A clear near square lets the far one shine through.
  TRasterMesh clear[2] = {meshes[0], meshes[1]};
  clear[0].Material = MaterialOf(0xFFFF0000, 3);
  r.render(img.target(), camera, clear, PreviewLights());
  EXPECT_GT(red(img.at(50, 50)), 0);
  EXPECT_GT(blue(img.at(50, 50)), 0);
}

TEST(StlRasterizer, CameraInsideTheModelClipsAtTheNearPlane)
{
  const Scene scene(plate());
  StlPreviewCamera inside = scene.camera;
  inside.Distance = 0.5f;
  inside.Pitch = 0;
  Image img(64, 48);
  StlRasterizer r;
  const TRasterMesh body{&scene.mesh, MaterialOf(0xFFFF0000, 0), true};
  r.render(img.target(), inside, std::span(&body, 1), PreviewLights());
  EXPECT_NE(img.at(32, 24), StlRasterizer::kBackground);
}

TEST(StlRasterizer, TheDrawingIsSeenAsDrawnNotMirrored)
{
  // A blue mark in the drawing's top-left corner (small x, small y), just above the top face, on
  // a plate: framed from the default angle it shows in the image's top-left quarter.
  const TTriangleList plateTris = plate();
  const TTriangleList mark{{{0, 0, -0.1}, {10, 0, -0.1}, {10, 10, -0.1}},
                           {{0, 0, -0.1}, {10, 10, -0.1}, {0, 10, -0.1}}};
  TPreviewBBox box;
  TPreviewMesh body, markMesh;
  StlPreviewCamera camera;
  BuildPreviewMesh(&plateTris, body, box, 0.0f);
  camera.frame(box);
  BuildPreviewMesh(&plateTris, body, box, camera.SceneScale);
  BuildTextPreviewMesh(&mark, markMesh, box, camera.SceneScale);
  Image img(200, 150);
  StlRasterizer r;
  const TRasterMesh meshes[2] = {{&body, MaterialOf(0xFFFF0000, -1), true}, {&markMesh, TextBodyMaterial(), true}};
  r.render(img.target(), camera, meshes, PreviewLights());
  int left = 0, right = 0, top = 0, bottom = 0;
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x)
      if (blue(img.at(x, y)) > 100 && red(img.at(x, y)) < 60) {
        (x < img.w / 2 ? left : right)++;
        (y < img.h / 2 ? top : bottom)++;
      }
  EXPECT_GT(left, 0);
  EXPECT_EQ(right, 0);
  EXPECT_GT(top, 0);
  EXPECT_EQ(bottom, 0);
}

} // namespace

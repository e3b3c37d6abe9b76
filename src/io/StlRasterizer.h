#pragma once
// A small z-buffered rasteriser for the STL preview: flat-shaded triangles lit by two
// directional lights into a 32-bit ARGB pixel buffer (the window hands in the bits of its
// image). It needs no graphics device, so the preview renders the same under any platform,
// the offscreen one of the tests included.
//
// Lighting per face: emissive + ambient + Σ lights · (diffuse · max(0, n·l) + specular ·
// max(0, n·h)^shininess), with the normal turned towards the viewer (every face is two-sided).
// Opaque meshes are drawn first, then lines (the ground grid), hidden by faces in front of them
// or in their plane, then a mesh with an opacity below 1 is blended over them, tested against
// the depth but not writing it.
#include "io/StlPreviewCamera.h"
#include "io/StlPreviewMesh.h"

#include <cstdint>
#include <span>
#include <vector>

namespace skivora {

// Where the pixels go: Width × Height pixels, Stride pixels from one row to the next.
struct TRasterTarget {
  uint32_t* Pixels = nullptr;
  int Width = 0, Height = 0;
  int Stride = 0;
};

struct TRasterLight {
  TPoint3D Direction; // the way the light travels (unit length not needed)
  uint32_t Color = 0xFFFFFFFF;
};

struct TRasterMesh {
  const TPreviewMesh* Mesh = nullptr;
  TSTLMaterial Material;
  bool Visible = true;
};

// A line in scene coordinates, one pixel wide.
struct TRasterLine {
  TPoint3D A, B;
  uint32_t Color = 0xFF3C3C48;
};

// The ground grid under a model: lines 10 mm apart on z = 0 (millimetres), over the model's box
// grown by a cell on each side, in the scene coordinates of BuildPreviewMesh with this scale (the
// box's centre moved to the origin). Very large models get a coarser grid (a multiple of 10 mm,
// at most 200 lines each way). None for an invalid box or a scale of 0 or below.
inline constexpr float kGroundGridCell = 10.0f;
std::vector<TRasterLine> GroundGrid(const TPreviewBBox& box, float scale);

// The preview's two lights: grey from the upper left front, a dim blue-grey from behind.
std::vector<TRasterLight> PreviewLights();
// The direction a light travels after turning by the rotation angles (degrees) about x, then y,
// then z, starting along +z.
TPoint3D LightDirection(float rotX, float rotY, float rotZ);

class StlRasterizer {
public:
  static constexpr uint32_t kBackground = 0xFF101015;

  // Clears the target to the background and draws the meshes as the camera sees them.
  void render(const TRasterTarget& target, const StlPreviewCamera& camera, std::span<const TRasterMesh> meshes,
              std::span<const TRasterLight> lights, uint32_t background = kBackground,
              std::span<const TRasterLine> lines = {});

private:
  std::vector<float> m_depth;
};

} // namespace skivora

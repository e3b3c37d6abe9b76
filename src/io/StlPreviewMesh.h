#pragma once
// The buffers the STL preview draws: every triangle of the solid with three vertices of its own
// (nothing shared, so each face is shaded flat), the positions centred on the solid's bounding
// box and scaled for the viewport, and that box for placing the camera and the ground grid.
// The viewport copies the buffers into its own mesh; nothing here knows the window.
#include "io/Triangle3D.h"

#include <cstdint>
#include <vector>

namespace skivora {

struct TPoint3D {
  float X = 0.0f;
  float Y = 0.0f;
  float Z = 0.0f;
  bool operator==(const TPoint3D&) const = default;
};

struct TPreviewBBox {
  bool Valid = false;
  TPoint3D Min, Max;

  TPoint3D Center() const; // (Min + Max) / 2
  TPoint3D Size() const;   // Max − Min
  float Diagonal() const;  // length of Size
};

struct TPreviewVertex {
  TPoint3D Position;
  TPoint3D Normal;
};

struct TPreviewMesh {
  std::vector<TPreviewVertex> Vertices;
  std::vector<uint32_t> Indices;
};

// Fills the mesh from the triangles (none or an empty list give empty buffers) and measures the
// box over all their vertices; with a scale above 0 each vertex is moved by −Center and scaled,
// otherwise taken as it is. Normals are the unit normals of the faces, (0, 0, 1) for a face
// without area.
void BuildPreviewMesh(const TTriangleList* triangles, TPreviewMesh& mesh, TPreviewBBox& box, float scale);
// The same for the text bodies, centred on the body's box, which is left as it is.
void BuildTextPreviewMesh(const TTriangleList* triangles, TPreviewMesh& mesh, const TPreviewBBox& box, float scale);

} // namespace skivora

/*
 * Turns triangle lists into vertex and index buffers for flat shading, and measures the model's
 * box. BuildPreviewMesh goes over the triangles twice, because the centre that fill subtracts is
 * known only once grow has seen every vertex. BuildTextPreviewMesh takes a finished box instead,
 * so text keeps its place relative to the body when both use the same scale.
 */
#include "io/StlPreviewMesh.h"

#include <algorithm>
#include <cmath>

namespace skivora {

namespace {

TPoint3D single(const TVec3& v)
{
  return {float(v.X), float(v.Y), float(v.Z)};
}

void grow(TPreviewBBox& box, const TPoint3D& p)
{
  // The first point sets both corners; growing from the default zeros would pull the origin into
  // the box.
  if (!box.Valid) {
    box.Valid = true;
    box.Min = box.Max = p;
    return;
  }
  box.Min = {std::min(box.Min.X, p.X), std::min(box.Min.Y, p.Y), std::min(box.Min.Z, p.Z)};
  box.Max = {std::max(box.Max.X, p.X), std::max(box.Max.Y, p.Y), std::max(box.Max.Z, p.Z)};
}

void fill(const TTriangleList& triangles, TPreviewMesh& mesh, const TPreviewBBox& box, float scale)
{
  const TPoint3D centre = box.Center();
  auto place = [&](const TVec3& v) {
    const TPoint3D p = single(v);
    if (!(scale > 0.0f)) return p;
    return TPoint3D{(p.X - centre.X) * scale, (p.Y - centre.Y) * scale, (p.Z - centre.Z) * scale};
  };
  mesh.Vertices.resize(3 * triangles.size());
  mesh.Indices.resize(3 * triangles.size());
  for (size_t i = 0; i < triangles.size(); ++i) {
    const TPoint3D a = place(triangles[i].A), b = place(triangles[i].B), c = place(triangles[i].C);
    // The cross product's length is twice the placed triangle's area, and its direction follows
    // the order A, B, C: (0, 0, 0), (1, 0, 0), (0, 1, 0) gives (0, 0, 1).
    const float ux = b.X - a.X, uy = b.Y - a.Y, uz = b.Z - a.Z;
    const float vx = c.X - a.X, vy = c.Y - a.Y, vz = c.Z - a.Z;
    TPoint3D n{uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx};
    const float length = std::sqrt(n.X * n.X + n.Y * n.Y + n.Z * n.Z);
    n = length > 1e-9f ? TPoint3D{n.X / length, n.Y / length, n.Z / length} : TPoint3D{0.0f, 0.0f, 1.0f};
    mesh.Vertices[3 * i] = {a, n};
    mesh.Vertices[3 * i + 1] = {b, n};
    mesh.Vertices[3 * i + 2] = {c, n};
    // Triangle 2 gets the indices 6, 7 and 8.
    for (uint32_t k = 0; k < 3; ++k) mesh.Indices[3 * i + k] = uint32_t(3 * i + k);
  }
}

} // namespace

TPoint3D TPreviewBBox::Center() const
{
  return {(Min.X + Max.X) * 0.5f, (Min.Y + Max.Y) * 0.5f, (Min.Z + Max.Z) * 0.5f};
}

TPoint3D TPreviewBBox::Size() const
{
  return {Max.X - Min.X, Max.Y - Min.Y, Max.Z - Min.Z};
}

float TPreviewBBox::Diagonal() const
{
  const TPoint3D s = Size();
  return std::sqrt(s.X * s.X + s.Y * s.Y + s.Z * s.Z);
}

void BuildPreviewMesh(const TTriangleList* triangles, TPreviewMesh& mesh, TPreviewBBox& box, float scale)
{
  // Reset before the empty check, so an empty list leaves an invalid box, which frame and
  // GroundGrid ignore.
  box = TPreviewBBox{};
  if (!triangles || triangles->empty()) {
    mesh.Vertices.clear();
    mesh.Indices.clear();
    return;
  }
  for (const TTriangle3D& t : *triangles) {
    grow(box, single(t.A));
    grow(box, single(t.B));
    grow(box, single(t.C));
  }
  fill(*triangles, mesh, box, scale);
}

void BuildTextPreviewMesh(const TTriangleList* triangles, TPreviewMesh& mesh, const TPreviewBBox& box, float scale)
{
  if (!triangles || triangles->empty()) {
    mesh.Vertices.clear();
    mesh.Indices.clear();
    return;
  }
  fill(*triangles, mesh, box, scale);
}

} // namespace skivora

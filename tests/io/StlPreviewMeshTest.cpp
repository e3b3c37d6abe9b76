// The STL preview buffers: an empty list gives empty buffers and an invalid box of zeros; a
// triangle is measured, centred and scaled with three vertices of its own and its face normal
// (up for a face without area); scale 0 keeps the coordinates; the text mesh is centred on the
// body's box so that both line up.
#include "io/StlPreviewMesh.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

using namespace skivora;

TEST(StlPreviewMesh, EmptyListGivesEmptyBuffersAndAnInvalidBox)
{
  TPreviewMesh mesh;
  mesh.Vertices.resize(3);
  mesh.Indices.resize(3);
  TPreviewBBox box{true, {1, 1, 1}, {2, 2, 2}};
  const TTriangleList none;
  BuildPreviewMesh(&none, mesh, box, 1.0f);
  EXPECT_TRUE(mesh.Vertices.empty());
  EXPECT_TRUE(mesh.Indices.empty());
  EXPECT_FALSE(box.Valid);
  EXPECT_EQ(box.Min, TPoint3D());
  EXPECT_EQ(box.Max, TPoint3D());
  BuildPreviewMesh(nullptr, mesh, box, 1.0f);
  EXPECT_TRUE(mesh.Vertices.empty());
}

TEST(StlPreviewMesh, OneTriangleIsCentredWithItsNormal)
{
  const TTriangleList t{{{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}};
  TPreviewMesh mesh;
  TPreviewBBox box;
  BuildPreviewMesh(&t, mesh, box, 1.0f);
  ASSERT_TRUE(box.Valid);
  EXPECT_EQ(box.Min, TPoint3D(0, 0, 0));
  EXPECT_EQ(box.Max, TPoint3D(2, 2, 0));
  EXPECT_EQ(box.Center(), TPoint3D(1, 1, 0));
  EXPECT_EQ(box.Size(), TPoint3D(2, 2, 0));
  EXPECT_FLOAT_EQ(box.Diagonal(), std::sqrt(8.0f));
  ASSERT_EQ(mesh.Vertices.size(), 3u);
  EXPECT_EQ(mesh.Vertices[0].Position, TPoint3D(-1, -1, 0));
  EXPECT_EQ(mesh.Vertices[1].Position, TPoint3D(1, -1, 0));
  EXPECT_EQ(mesh.Vertices[2].Position, TPoint3D(-1, 1, 0));
  for (const TPreviewVertex& v : mesh.Vertices) EXPECT_EQ(v.Normal, TPoint3D(0, 0, 1));
  EXPECT_EQ(mesh.Indices, (std::vector<uint32_t>{0, 1, 2}));
}

TEST(StlPreviewMesh, ScaleZeroKeepsCoordinatesAndFlatFacesPointUp)
{
  const TTriangleList t{{{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, {{0, 0, 0}, {0, 0, 3}, {0, 3, 0}}};
  TPreviewMesh mesh;
  TPreviewBBox box;
  BuildPreviewMesh(&t, mesh, box, 0.0f);
  ASSERT_EQ(mesh.Vertices.size(), 6u);
  EXPECT_EQ(mesh.Vertices[0].Normal, TPoint3D(0, 0, 1)) << "a face without area";
  EXPECT_EQ(mesh.Vertices[4].Position, TPoint3D(0, 0, 3));
  EXPECT_EQ(mesh.Vertices[3].Normal, TPoint3D(-1, 0, 0));
}

TEST(StlPreviewMesh, TextMeshLinesUpWithTheBody)
{
  const TTriangleList body{{{0, 0, 0}, {10, 0, 0}, {0, 10, 2}}};
  const TTriangleList text{{{2, 2, 0}, {3, 2, 0}, {2, 3, 0}}};
  TPreviewMesh bodyMesh, textMesh;
  TPreviewBBox box;
  BuildPreviewMesh(&body, bodyMesh, box, 2.0f);
  const TPreviewBBox before = box;
  BuildTextPreviewMesh(&text, textMesh, box, 2.0f);
  EXPECT_EQ(box.Min, before.Min);
  ASSERT_EQ(textMesh.Vertices.size(), 3u);
  EXPECT_EQ(textMesh.Vertices[0].Position, TPoint3D((2 - 5) * 2, (2 - 5) * 2, (0 - 1) * 2));
  EXPECT_EQ(bodyMesh.Vertices[0].Position, TPoint3D(-10, -10, -2));
}

} // namespace

/*
 * Draws lit triangles and lines into a pixel buffer in software. render clears the pixels and the
 * depth, builds the view frame with viewOf, then runs a Painter over opaque meshes, lines and
 * transparent meshes in that order. drawMesh shades a face once and passes it through toView,
 * drawClipped and project to fill, which tests each covered pixel. The depth buffer holds 1/z, so
 * larger means nearer and the cleared value 0 means nothing is there. The colour and blend members
 * set by drawMesh are what fill reads.
 */
#include "io/StlRasterizer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace skivora {

namespace {

struct V3 {
  float x = 0, y = 0, z = 0;
};
V3 operator-(V3 a, V3 b)
{
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
V3 operator+(V3 a, V3 b)
{
  return {a.x + b.x, a.y + b.y, a.z + b.z};
}
V3 operator*(V3 a, float s)
{
  return {a.x * s, a.y * s, a.z * s};
}
float dot(V3 a, V3 b)
{
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
V3 cross(V3 a, V3 b)
{
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
V3 normalized(V3 a)
{
  const float l = std::sqrt(dot(a, a));
  // A vector without length becomes +z instead of NaN, so later dot products stay usable.
  return l > 1e-20f ? a * (1.0f / l) : V3{0, 0, 1};
}
V3 toV3(const TPoint3D& p)
{
  return {p.X, p.Y, p.Z};
}

struct Rgb {
  float r = 0, g = 0, b = 0;
};
// The colour's channels in 0..1, scaled by its alpha when asked (specular and emissive colours
// carry their strength in the alpha).
Rgb rgbOf(uint32_t c, bool byAlpha = false)
{
  const float a = byAlpha ? float(c >> 24) / 255.0f : 1.0f;
  return {float(c >> 16 & 0xFF) / 255.0f * a, float(c >> 8 & 0xFF) / 255.0f * a, float(c & 0xFF) / 255.0f * a};
}

uint32_t channel(float v)
{
  // Lighting sums may exceed 1 and saturate here; adding 0.5 rounds, so 0.5 becomes 128.
  return uint32_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// The camera as a view frame and a projection onto the target.
struct View {
  V3 eye, right, up, forward;
  float focal = 1.0f, cx = 0.0f, cy = 0.0f;
  static constexpr float kNear = 0.01f;
};

View viewOf(const StlPreviewCamera& camera, const TRasterTarget& t)
{
  View v;
  v.eye = toV3(camera.position());
  v.forward = normalized(toV3(camera.target()) - v.eye);
  // Screen up is −y: the drawing's y grows downwards. Looking straight along y, +z is up.
  V3 worldUp{0, -1, 0};
  // Near-parallel vectors would leave the cross product below with almost no length. Dragging
  // stops at a pitch of 85, where the dot product's size is about 0.996, still under the limit.
  if (std::fabs(dot(v.forward, worldUp)) > 0.9999f) worldUp = {0, 0, 1};
  v.right = normalized(cross(v.forward, worldUp));
  // No normalising is needed, as right and forward are perpendicular unit vectors.
  v.up = cross(v.right, v.forward);
  // The same fallback below 1 degree as in narrowerAngle, so that framing and drawing use one
  // angle.
  const float angle = (camera.AngleOfView < 1.0f ? StlPreviewCamera::kAngleOfView : camera.AngleOfView) *
                      float(std::numbers::pi / 180.0);
  // The focal length is in pixels: a height of 480 and 30 degrees give about 896, so a point 1
  // unit aside at depth 10 lands about 90 pixels from the centre.
  v.focal = float(t.Height) / 2.0f / std::tan(angle / 2.0f);
  v.cx = float(t.Width) / 2.0f;
  v.cy = float(t.Height) / 2.0f;
  return v;
}

// A vertex in view space (x right, y up, z the depth in front of the camera).
struct ViewPoint {
  float x, y, z;
};

// Depth is kept as 1/z because that value varies linearly across the screen over a flat face, so
// fill can interpolate it with plain weights.
struct ScreenPoint {
  float x, y, invZ;
};

// Holds references to the target, the depth and the view, which must outlive it.
class Painter {
public:
  Painter(const TRasterTarget& t, std::vector<float>& depth, const View& v) : m_t(t), m_depth(depth), m_view(v) {}

  void drawMesh(const TRasterMesh& m, std::span<const TRasterLight> lights, bool blend)
  {
    const auto& vs = m.Mesh->Vertices;
    const auto& idx = m.Mesh->Indices;
    const Rgb diffuse = rgbOf(m.Material.Diffuse), ambient = rgbOf(m.Material.Ambient);
    const Rgb specular = rgbOf(m.Material.Specular, true), emissive = rgbOf(m.Material.Emissive, true);
    const bool hasSpecular = specular.r + specular.g + specular.b > 0.0f;
    m_alpha = std::clamp(m.Material.Opacity, 0.0f, 1.0f);
    m_blend = blend;
    // Testing i + 2 skips an incomplete last triple and handles an empty list. Each index must lie
    // within Vertices.
    for (size_t i = 0; i + 2 < idx.size(); i += 3) {
      const TPreviewVertex& a = vs[idx[i]];
      const TPreviewVertex& b = vs[idx[i + 1]];
      const TPreviewVertex& c = vs[idx[i + 2]];
      const V3 pa = toV3(a.Position), pb = toV3(b.Position), pc = toV3(c.Position);
      const ViewPoint va = toView(pa), vb = toView(pb), vc = toView(pc);
      // Faces wholly behind the near plane are dropped before the lighting work; those partly
      // behind are left to drawClipped.
      if (va.z < View::kNear && vb.z < View::kNear && vc.z < View::kNear) continue;

      // Flat shading, two-sided: the normal is turned towards the viewer.
      V3 n = normalized(toV3(a.Normal));
      // Any point of the face's plane gives the same sign in the test below, so one corner is
      // enough.
      const V3 toEye = m_view.eye - pa;
      if (dot(n, toEye) < 0.0f) n = n * -1.0f;
      const V3 viewDir = normalized(m_view.eye - (pa + pb + pc) * (1.0f / 3.0f));
      Rgb colour{emissive.r + ambient.r, emissive.g + ambient.g, emissive.b + ambient.b};
      for (const TRasterLight& l : lights) {
        const V3 toLight = normalized(toV3(l.Direction) * -1.0f);
        const float ndl = std::max(0.0f, dot(n, toLight));
        const Rgb lc = rgbOf(l.Color);
        float spec = 0.0f;
        // A face turned away from the light gets no highlight either.
        if (hasSpecular && ndl > 0.0f) {
          const float ndh = std::max(0.0f, dot(n, normalized(toLight + viewDir)));
          spec = std::pow(ndh, std::max(1.0f, m.Material.Shininess));
        }
        colour.r += lc.r * (diffuse.r * ndl + specular.r * spec);
        colour.g += lc.g * (diffuse.g * ndl + specular.g * spec);
        colour.b += lc.b * (diffuse.b * ndl + specular.b * spec);
      }
      m_colour = 0xFF000000u | channel(colour.r) << 16 | channel(colour.g) << 8 | channel(colour.b);
      // Kept unclamped for blending: a red of 1.4 at opacity 0.65 over black gives 0.91, not 0.65.
      m_rgb = colour;
      drawClipped(va, vb, vc);
    }
  }

  // A line hidden by every face nearer than it or in its plane (within a relative depth of
  // kLineDepthBias), not writing the depth.
  void drawLine(const TRasterLine& line)
  {
    ViewPoint a = toView(toV3(line.A)), b = toView(toV3(line.B));
    if (a.z < View::kNear && b.z < View::kNear) return;
    if (a.z < View::kNear || b.z < View::kNear) {
      ViewPoint& out = a.z < View::kNear ? a : b;
      const ViewPoint& in = a.z < View::kNear ? b : a;
      // With depths 1.01 in front and -0.99 behind, t is -1 / -2 = 0.5. The end behind the camera
      // moves to the plane, as project cannot handle it.
      const float t = (View::kNear - in.z) / (out.z - in.z);
      out = {in.x + (out.x - in.x) * t, in.y + (out.y - in.y) * t, View::kNear};
    }
    const ScreenPoint p = project(a), q = project(b);
    const float span = std::max(std::fabs(q.x - p.x), std::fabs(q.y - p.y));
    // About one step per pixel along the longer axis. The added 1 avoids dividing by zero for a
    // line seen end-on, and the cap bounds the work when an end near the camera projects far away.
    const int steps = int(std::min(span, 1.0e5f)) + 1;
    for (int i = 0; i <= steps; ++i) {
      const float t = float(i) / float(steps);
      const int x = int(std::floor(p.x + (q.x - p.x) * t)), y = int(std::floor(p.y + (q.y - p.y) * t));
      if (x < 0 || y < 0 || x >= m_t.Width || y >= m_t.Height) continue;
      // 1/z is not linear along the screen line's parameter; between the ends of a grid
      // line it is close enough for a line that only has to hide behind faces.
      const float invZ = p.invZ + (q.invZ - p.invZ) * t;
      float& depth = m_depth[size_t(y) * size_t(m_t.Width) + size_t(x)];
      // Over a face at depth 10 (stored as 0.1) a line needs more than 0.1001, so it must be
      // nearer than about 9.99. A stored 0 means no face, and the line shows.
      if (depth > 0.0f && invZ <= depth * (1.0f + kLineDepthBias)) continue;
      m_t.Pixels[size_t(y) * size_t(m_t.Stride) + size_t(x)] = line.Color;
    }
  }

private:
  static constexpr float kLineDepthBias = 1e-3f;

  ViewPoint toView(V3 p) const
  {
    const V3 d = p - m_view.eye;
    return {dot(d, m_view.right), dot(d, m_view.up), dot(d, m_view.forward)};
  }

  ScreenPoint project(const ViewPoint& p) const
  {
    // z must be positive, so callers clip at kNear first. y is subtracted below because rows count
    // downwards.
    const float inv = 1.0f / p.z;
    return {m_view.cx + p.x * m_view.focal * inv, m_view.cy - p.y * m_view.focal * inv, inv};
  }

  // Cuts the triangle at the near plane (into at most two) before drawing.
  void drawClipped(const ViewPoint& a, const ViewPoint& b, const ViewPoint& c)
  {
    if (a.z >= View::kNear && b.z >= View::kNear && c.z >= View::kNear) {
      fill(project(a), project(b), project(c));
      return;
    }
    // Each edge that crosses the plane adds a cut point: one corner behind leaves four points, two
    // behind leave three.
    ViewPoint out[4];
    int n = 0;
    const ViewPoint in[3] = {a, b, c};
    for (int i = 0; i < 3; ++i) {
      const ViewPoint& p = in[i];
      const ViewPoint& q = in[(i + 1) % 3];
      const bool pIn = p.z >= View::kNear, qIn = q.z >= View::kNear;
      if (pIn) out[n++] = p;
      if (pIn != qIn) {
        const float t = (View::kNear - p.z) / (q.z - p.z);
        out[n++] = {p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t, View::kNear};
      }
    }
    // The points keep their order round the outline, so a fan from the first one covers it.
    for (int i = 1; i + 1 < n; ++i) fill(project(out[0]), project(out[i]), project(out[i + 1]));
  }

  void fill(ScreenPoint a, ScreenPoint b, ScreenPoint c)
  {
    float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    if (std::fabs(area) < 1e-12f) return;
    // Swapping two corners makes the area positive, so inside means three weights of 0 or more
    // whichever way the face winds.
    if (area < 0.0f) {
      std::swap(b, c);
      area = -area;
    }
    const int x0 = std::max(0, int(std::floor(std::min({a.x, b.x, c.x}))));
    const int x1 = std::min(m_t.Width - 1, int(std::ceil(std::max({a.x, b.x, c.x}))));
    const int y0 = std::max(0, int(std::floor(std::min({a.y, b.y, c.y}))));
    const int y1 = std::min(m_t.Height - 1, int(std::ceil(std::max({a.y, b.y, c.y}))));
    if (x0 > x1 || y0 > y1) return;
    const float invArea = 1.0f / area;
    // Edge functions at pixel centres, stepped along rows and columns.
    auto edge = [](const ScreenPoint& p, const ScreenPoint& q, float x, float y) {
      return (q.x - p.x) * (y - p.y) - (q.y - p.y) * (x - p.x);
    };
    const float px = float(x0) + 0.5f, py = float(y0) + 0.5f;
    // Corners (0, 0), (4, 0), (0, 4) give an area value of 16; at (0.5, 0.5) the weights are 12, 2
    // and 2, which add up to it. One pixel to the right, dx0 = -4 turns the 12 into 8.
    float row0 = edge(b, c, px, py), row1 = edge(c, a, px, py), row2 = edge(a, b, px, py);
    const float dx0 = -(c.y - b.y), dx1 = -(a.y - c.y), dx2 = -(b.y - a.y);
    const float dy0 = c.x - b.x, dy1 = a.x - c.x, dy2 = b.x - a.x;
    const float za = a.invZ * invArea, zb = b.invZ * invArea, zc = c.invZ * invArea;
    for (int y = y0; y <= y1; ++y) {
      float w0 = row0, w1 = row1, w2 = row2;
      uint32_t* pixels = m_t.Pixels + size_t(y) * size_t(m_t.Stride);
      // Depth rows are Width long, whereas pixel rows are Stride apart.
      float* depth = m_depth.data() + size_t(y) * size_t(m_t.Width);
      for (int x = x0; x <= x1; ++x) {
        if (w0 >= 0.0f && w1 >= 0.0f && w2 >= 0.0f) {
          const float z = w0 * za + w1 * zb + w2 * zc;
          // Strictly nearer, so at equal depth the face drawn first stays.
          if (z > depth[x]) {
            if (m_blend) {
              pixels[x] = blended(pixels[x]);
            } else {
              depth[x] = z;
              pixels[x] = m_colour;
            }
          }
        }
        w0 += dx0;
        w1 += dx1;
        w2 += dx2;
      }
      row0 += dy0;
      row1 += dy1;
      row2 += dy2;
    }
  }

  uint32_t blended(uint32_t under) const
  {
    const Rgb u = rgbOf(under);
    const float a = m_alpha;
    return 0xFF000000u | channel(m_rgb.r * a + u.r * (1 - a)) << 16 | channel(m_rgb.g * a + u.g * (1 - a)) << 8 |
           channel(m_rgb.b * a + u.b * (1 - a));
  }

  const TRasterTarget& m_t;
  std::vector<float>& m_depth;
  const View& m_view;
  uint32_t m_colour = 0;
  Rgb m_rgb;
  float m_alpha = 1.0f;
  bool m_blend = false;
};

} // namespace

TPoint3D LightDirection(float rotX, float rotY, float rotZ)
{
  const double k = std::numbers::pi / 180.0;
  double x = 0, y = 0, z = 1;
  const double ax = rotX * k, ay = rotY * k, az = rotZ * k;
  // About x, then y, then z.
  double y1 = y * std::cos(ax) - z * std::sin(ax), z1 = y * std::sin(ax) + z * std::cos(ax);
  // Both new values are computed before either is stored, since each formula reads the old pair.
  // The angles (35, -25, 0) give about (-0.35, -0.57, 0.74).
  y = y1;
  z = z1;
  double x2 = x * std::cos(ay) + z * std::sin(ay), z2 = -x * std::sin(ay) + z * std::cos(ay);
  x = x2;
  z = z2;
  double x3 = x * std::cos(az) - y * std::sin(az), y3 = x * std::sin(az) + y * std::cos(az);
  return {float(x3), float(y3), float(z)};
}

std::vector<TRasterLight> PreviewLights()
{
  return {{LightDirection(35, -25, 0), 0xFF808080}, {LightDirection(-20, 150, 0), 0xFF383C44}};
}

std::vector<TRasterLine> GroundGrid(const TPreviewBBox& box, float scale)
{
  std::vector<TRasterLine> lines;
  if (!box.Valid || !(scale > 0.0f)) return lines;
  constexpr int kMostLines = 200;
  const TPoint3D c = box.Center();
  const float w = box.Size().X, h = box.Size().Y;
  // A 5000 mm model would need about 502 cells of 10, so the cell grows to 100 and about 52
  // remain.
  float cell = kGroundGridCell;
  while ((std::max(w, h) + 2.0f * cell) / cell > float(kMostLines)) cell *= 10.0f;
  // The edges fall on multiples of the cell: with a cell of 10, a box from 3 to 42 gets a grid
  // from -10 to 60.
  const float x0 = std::floor(box.Min.X / cell - 1.0f) * cell, x1 = std::ceil(box.Max.X / cell + 1.0f) * cell;
  const float y0 = std::floor(box.Min.Y / cell - 1.0f) * cell, y1 = std::ceil(box.Max.Y / cell + 1.0f) * cell;
  // Uses the same centre and scale as the mesh vertices, so the plane z = 0 lands at -c.Z * scale
  // under the model.
  auto scene = [&](float x, float y) { return TPoint3D{(x - c.X) * scale, (y - c.Y) * scale, (0.0f - c.Z) * scale}; };
  // Rounded, because the float quotient may fall just short of a whole number and truncation would
  // lose a line.
  const int columns = int(std::lround((x1 - x0) / cell)), rows = int(std::lround((y1 - y0) / cell));
  for (int i = 0; i <= columns; ++i) {
    const float x = x0 + float(i) * cell;
    lines.push_back({scene(x, y0), scene(x, y1)});
  }
  for (int j = 0; j <= rows; ++j) {
    const float y = y0 + float(j) * cell;
    lines.push_back({scene(x0, y), scene(x1, y)});
  }
  return lines;
}

void StlRasterizer::render(const TRasterTarget& target, const StlPreviewCamera& camera,
                           std::span<const TRasterMesh> meshes, std::span<const TRasterLight> lights,
                           uint32_t background, std::span<const TRasterLine> lines)
{
  if (!target.Pixels || target.Width <= 0 || target.Height <= 0 || target.Stride < target.Width) return;
  for (int y = 0; y < target.Height; ++y) {
    uint32_t* row = target.Pixels + size_t(y) * size_t(target.Stride);
    // Clears Width pixels only; what lies between Width and Stride is left alone.
    std::fill(row, row + target.Width, background);
  }
  // assign resizes and zeroes in one step, and the member keeps its memory between frames.
  m_depth.assign(size_t(target.Width) * size_t(target.Height), 0.0f);
  const View view = viewOf(camera, target);
  Painter painter(target, m_depth, view);
  for (bool transparent : {false, true}) {
    for (const TRasterMesh& m : meshes) {
      if (!m.Visible || !m.Mesh) continue;
      if ((m.Material.Opacity < 1.0f) != transparent) continue;
      painter.drawMesh(m, lights, transparent);
    }
    // Lines need the finished opaque depth, and come before the transparent pass so that they show
    // through it.
    if (!transparent)
      for (const TRasterLine& l : lines) painter.drawLine(l);
  }
}

} // namespace skivora

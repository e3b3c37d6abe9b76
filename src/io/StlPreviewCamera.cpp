/*
 * Keeps an orbit camera for a model preview and supplies the colours and status text that go with
 * it. Dragging and the wheel change the angles, pan and distance, from which position derives the
 * eye point whenever it is asked. mouseDown records the starting values and mouseMove computes
 * from them, so a move has no effect before a press. frame sets SceneScale together with Distance;
 * the two fit only a mesh built with that same scale.
 */
#include "io/StlPreviewCamera.h"

#include "platform/NumberText.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>

namespace skivora {

namespace {

constexpr float kDegrees = float(std::numbers::pi / 180.0);
constexpr float kTurnPerPixel = 0.4f;
constexpr float kPitchLimit = 85.0f;
constexpr float kPanDivisor = 500.0f;
constexpr float kWheelNotch = 120.0f;
constexpr float kWheelStep = 0.9f;
constexpr float kNearest = 0.5f, kFarthest = 5000.0f;

// The rows of the material combo, then the row for no preset chosen.
constexpr std::array<TSTLMaterialPreset, 7> kPresets = {{
    {0xFFCD853F, 0.3, 0x00000000, 1.0f, 0x00000000, 1.0f},    // Leather (brown)
    {0xFF3A2A20, 0.55, 0x30FFFFFF, 8.0f, 0xFF181818, 1.0f},   // Leather (black)
    {0xFFDCEEFF, 0.3, 0xA0FFFFFF, 64.0f, 0x00000000, 1.0f},   // Acrylic (glossy)
    {0xFFBFE2FF, 0.45, 0x80FFFFFF, 32.0f, 0x00000000, 0.65f}, // Acrylic (clear)
    {0xFFA8A8B0, 0.5, 0xFFFFFFFF, 96.0f, 0xFF303030, 1.0f},   // Metallic
    {0xFF8A6A4A, 0.25, 0x00000000, 1.0f, 0x00000000, 1.0f},   // Matte
    {0xFFFFFFFF, 0.2, 0x00000000, 1.0f, 0x00000000, 1.0f},    // none chosen
}};

uint32_t scaled(uint32_t channel, double factor)
{
  return uint32_t(std::clamp(std::lround(double(channel) * factor), 0L, 255L));
}

std::string fixed(double v, int decimals)
{
  return formatFixed(v, decimals);
}

} // namespace

TPoint3D StlPreviewCamera::position() const
{
  // The pan shifts eye and target() alike, so it never turns the view. With yaw 180, pitch -15,
  // distance 100 and no pan the eye lies near (0, -25.9, -96.6).
  const float y = Yaw * kDegrees, p = Pitch * kDegrees;
  return {PanX + Distance * std::cos(p) * std::sin(y), PanY + Distance * std::sin(p),
          Distance * std::cos(p) * std::cos(y)};
}

float StlPreviewCamera::narrowerAngle(float aspect) const
{
  const float vertical = AngleOfView < 1.0f ? kAngleOfView : AngleOfView;
  // The negated test also sends NaN to the vertical angle. At 30 degrees and aspect 0.5, the
  // tangent of 15 degrees halves to 0.134 and the result is about 15.3 degrees.
  if (!(aspect > 0.0f) || aspect >= 1.0f) return vertical;
  return 2.0f * std::atan(std::tan(vertical * kDegrees / 2.0f) * aspect) / kDegrees;
}

void StlPreviewCamera::frame(const TPreviewBBox& box, float aspect)
{
  if (!box.Valid) return;
  const TPoint3D size = box.Size();
  float m = std::max({size.X, size.Y, size.Z});
  // A box that is nearly a point would otherwise divide by zero or give a huge scale.
  if (m < 0.001f) m = 1.0f;
  SceneScale = kFramedExtent / m;
  const float angle = narrowerAngle(aspect);
  // At 30 degrees this is 18 / (2 * 0.268) * 1.1, about 36.9.
  Distance = std::max(5.0f, kFramedExtent / (2.0f * std::tan(angle * kDegrees / 2.0f)) * 1.1f);
  Yaw = 180.0f;
  Pitch = -15.0f;
  PanX = PanY = 0.0f;
}

void StlPreviewCamera::mouseDown(float x, float y, bool rightButton)
{
  m_down = true;
  m_right = rightButton;
  m_startX = x;
  m_startY = y;
  m_startYaw = Yaw;
  m_startPitch = Pitch;
  m_startPanX = PanX;
  m_startPanY = PanY;
}

void StlPreviewCamera::mouseMove(float x, float y)
{
  if (!m_down) return;
  const float dx = x - m_startX, dy = y - m_startY;
  if (m_right) {
    // Panning grows with distance: 0.2 units per pixel at distance 100. At the default yaw the
    // minus signs below make the model follow the pointer.
    const float c = Distance / kPanDivisor;
    PanX = m_startPanX - dx * c;
    PanY = m_startPanY - dy * c;
  } else {
    Yaw = m_startYaw + dx * kTurnPerPixel;
    Pitch = std::clamp(m_startPitch - dy * kTurnPerPixel, -kPitchLimit, kPitchLimit);
  }
}

void StlPreviewCamera::wheel(float delta)
{
  // The exponent lets part notches work: a delta of 60 multiplies by about 0.949, and -120 divides
  // by 0.9.
  Distance = std::clamp(Distance * std::pow(kWheelStep, delta / kWheelNotch), kNearest, kFarthest);
}

const TSTLMaterialPreset& MaterialPresetOf(int index)
{
  // The last row is not a choice of its own: -1 and 6 both land on it.
  if (index < 0 || index >= int(kPresets.size()) - 1) return kPresets.back();
  return kPresets[size_t(index)];
}

TSTLMaterial MaterialOf(uint32_t color, int presetIndex)
{
  const TSTLMaterialPreset& p = MaterialPresetOf(presetIndex);
  TSTLMaterial m;
  m.Diffuse = color | 0xFF000000u;
  // Black leather's 0x3A2A20 at 0.55 gives the channels 32, 23 and 18, so 0xFF201712.
  m.Ambient = 0xFF000000u | scaled(color >> 16 & 0xFF, p.AmbientFactor) << 16 |
              scaled(color >> 8 & 0xFF, p.AmbientFactor) << 8 | scaled(color & 0xFF, p.AmbientFactor);
  m.Specular = p.Specular;
  m.Shininess = p.Shininess;
  m.Emissive = p.Emissive;
  m.Opacity = p.Opacity;
  return m;
}

TSTLMaterial TextBodyMaterial()
{
  return {0xFF3060E0, 0xFF102060, 0x00000000, 1.0f, 0x00000000, 1.0f};
}

std::string PreviewStatusLine(const StlPreviewCamera& camera, const TPreviewBBox& box, const TPreviewMesh& body,
                              float viewWidth, float viewHeight)
{
  const TPoint3D size = box.Size();
  float lowZ = std::numeric_limits<float>::max();
  float highZ = std::numeric_limits<float>::lowest();
  for (const TPreviewVertex& v : body.Vertices) {
    lowZ = std::min(lowZ, v.Position.Z);
    highZ = std::max(highZ, v.Position.Z);
  }
  return "mm=" + fixed(size.X, 1) + "x" + fixed(size.Y, 1) + "x" + fixed(size.Z, 1) +
         "  scale=" + fixed(camera.SceneScale, 3) + "  scnZ=" + fixed(lowZ, 2) + ".." + fixed(highZ, 2) +
         "  vp=" + fixed(viewWidth, 0) + "x" + fixed(viewHeight, 0) + "  cam.dist=" + fixed(camera.Distance, 1) +
         "  fov=" + fixed(camera.AngleOfView, 1) + "\u00B0  yaw=" + fixed(camera.Yaw, 0);
}

} // namespace skivora

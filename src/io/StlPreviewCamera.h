#pragma once
// The STL preview's camera and materials, without any window: the orbit camera that the user
// turns by dragging, pans with the right button and moves closer or farther with the wheel; the
// framing that fits a model into the view; the material presets; and the status line under the
// view.
//
// Scene coordinates are those of the preview mesh (the model centred and scaled, STL axes:
// x right, y down the drawing, z the height). The camera orbits its target at FYaw degrees
// round the y axis and FPitch degrees above or below; a negative pitch lifts the camera to
// negative y, which is up on the screen, as the drawing's y grows downwards.
#include "io/StlPreviewMesh.h"

#include <cstdint>
#include <string>

namespace skivora {

class StlPreviewCamera {
public:
  // The view's angle (degrees) and the size a framed model's largest extent gets.
  static constexpr float kAngleOfView = 30.0f;
  static constexpr float kFramedExtent = 18.0f;

  float Yaw = 180.0f;
  float Pitch = -15.0f;
  float Distance = 100.0f;
  float PanX = 0.0f, PanY = 0.0f;
  float AngleOfView = kAngleOfView;
  float SceneScale = 1.0f;

  TPoint3D target() const { return {PanX, PanY, 0.0f}; }
  TPoint3D position() const;

  // Scale and camera for the box: its largest extent becomes 18 scene units, the camera backs
  // off to see it whole with a tenth to spare, and looks from the default angle. Nothing for an
  // invalid box. aspect is the view's width over its height: the angle of view is the vertical
  // one, so a portrait view sees less across, and the framing goes by the narrower angle.
  void frame(const TPreviewBBox& box, float aspect = 1.0f);
  // The narrower of the view's vertical and horizontal angles (degrees).
  float narrowerAngle(float aspect) const;

  // Dragging: with the right button it pans, with any other it turns (0.4 degree per pixel;
  // the pitch stops at ±85).
  void mouseDown(float x, float y, bool rightButton);
  void mouseMove(float x, float y);
  void mouseUp() { m_down = false; }
  bool dragging() const { return m_down; }
  // The wheel: each notch of 120 forwards brings the camera 10 % closer, within 0.5..5000.
  void wheel(float delta);

private:
  bool m_down = false;
  bool m_right = false;
  float m_startX = 0.0f, m_startY = 0.0f;
  float m_startYaw = 0.0f, m_startPitch = 0.0f, m_startPanX = 0.0f, m_startPanY = 0.0f;
};

// A lit material, colours AARRGGBB.
struct TSTLMaterial {
  uint32_t Diffuse = 0xFFFFFFFF;
  uint32_t Ambient = 0xFF000000;
  uint32_t Specular = 0x00000000;
  float Shininess = 1.0f;
  uint32_t Emissive = 0x00000000;
  float Opacity = 1.0f;
};

struct TSTLMaterialPreset {
  uint32_t Color; // the colour the preset sets when chosen
  double AmbientFactor;
  uint32_t Specular;
  float Shininess;
  uint32_t Emissive;
  float Opacity;
};

// The preset of a material combo index ("Leather (brown)" .. "Matte"); any other index gives
// the row used when no preset is chosen.
const TSTLMaterialPreset& MaterialPresetOf(int index);
// The body's material: the colour as diffuse (made opaque) and, scaled by the preset's ambient
// factor, as ambient; the rest from the preset.
TSTLMaterial MaterialOf(uint32_t color, int presetIndex);
// The text bodies' fixed blue material.
TSTLMaterial TextBodyMaterial();

// The status line under the view: the model's size in millimetres, the scene scale, the lowest
// and highest z of the body mesh (scene units), the view's size in pixels and the camera, as
// "mm=100.0x60.0x2.5  scale=0.180  scnZ=-0.23..0.23  vp=640x480  cam.dist=36.9  fov=30.0°  yaw=180".
// A mesh without vertices shows the float range's ends, the largest first.
std::string PreviewStatusLine(const StlPreviewCamera& camera, const TPreviewBBox& box, const TPreviewMesh& body,
                              float viewWidth, float viewHeight);

} // namespace skivora

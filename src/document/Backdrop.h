#pragma once
// A trace picture placed under the drawing: its picture (PNG bytes and pixel size; the window
// decodes them for painting), its place, turn and resolution, and its own small undo history.
// Stored in the document with the picture in the "zipbmp" form: the PNG bytes as the only entry
// of a Deflate ZIP archive, written as Base64 text in lines of 76 characters.
#include "platform/JsonFwd.h"
#include "platform/PointF.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace skivora {

// Pictures are checked before anything decodes them.
inline constexpr uint64_t kMaxBackdropEntryBytes = 256ull << 20;
inline constexpr uint64_t kMaxBackdropPixels = 100'000'000;
// A picture file larger than this is not opened.
inline constexpr uint64_t kMaxBackdropFileBytes = 256ull << 20;
inline constexpr float kDefaultBackdropDpi = 300.0f;

struct TBackdropUndoValues {
  TPointF LeftTop;
  float Angle = -1.0f;
  float Dpi = -1.0f;
  bool isEmpty() const { return Angle == -1.0f && Dpi == -1.0f; }
};

// The pixel size a PNG's header states; nullopt for bytes that are no PNG.
std::optional<std::pair<uint32_t, uint32_t>> PngPixelSize(std::string_view bytes);
// The pixel size of a PNG fit to keep: nullopt for bytes that are no PNG, or a picture over the
// entry or pixel limits, which is never decoded.
std::optional<std::pair<uint32_t, uint32_t>> CheckedPngPixelSize(std::string_view bytes);

// A picture's "zipbmp" text: the PNG as the one entry `entryName` of a ZIP archive, Base64 in
// 76-column lines. The entry's time is fixed, so the same picture always gives the same text.
std::string EncodeZippedPicture(const std::string& png, const char* entryName);
// The entry of such a text (within the entry limit); nullopt for a text that is not one.
std::optional<std::string> DecodeZippedPicture(std::string_view text);

class TBackdrop {
public:
  TBackdrop() = default;

  // The picture as PNG bytes; false (and no picture) when the bytes are no PNG or too large.
  bool setPicture(std::string png);
  const std::string& pictureBytes() const { return m_png; }
  uint32_t pixelWidth() const { return m_pixelWidth; }
  uint32_t pixelHeight() const { return m_pixelHeight; }
  bool hasPicture() const { return !m_png.empty(); }

  float Width() const { return FWidth; }
  float Height() const { return FHeight; }
  float Dpi() const { return FDpi; }
  const std::string& Base64ZippedBitmap() const { return FBase64ZippedBitmap; }

  // FDpi := value; the size follows the picture's pixels (a value not above 0 counts as 300).
  void setDPI(float value);
  void addCurrentStateToUndo();
  TBackdropUndoValues performUndo();
  TBackdropUndoValues performRedo();
  size_t undoCount() const { return m_undo.size(); }

  // The rotation centre in drawing coordinates, and where the top-left corner lies after the turn.
  TPointF GetBackdropRotationCentre() const { return FLeftTop + FRotationCenter; }
  TPointF GetBackdropRotatedCorner() const;
  // Within the unrotated rectangle, borders included.
  bool contains(TPointF p) const;

  // The box edits: position, angle and resolution; a new resolution keeps the rotation centre
  // where it is in the drawing.
  void applyEdits(TPointF leftTop, float angle, float dpi);

  // The stored object; the "zipbmp" text is made on the first call and reused afterwards.
  JsonValue ToJson();
  // Reads a stored object. A "zipbmp" text is kept as it is, so saving loses nothing even when
  // its picture cannot be shown.
  void loadJson(JsonNode jo);

  std::string convertBitmapToBase64Zip() const;
  // The picture of a "zipbmp" text: the archive's only entry; false when there is none.
  bool decodeZippedBitmap(std::string_view text);

  TPointF FLeftTop;
  float FAngle = 0.0f;
  bool FIsSelected = false;
  std::string FFullPath;
  TPointF FRotationCenter;

private:
  void apply(const TBackdropUndoValues& v);

  std::string m_png;
  uint32_t m_pixelWidth = 0;
  uint32_t m_pixelHeight = 0;
  float FWidth = 0.0f;
  float FHeight = 0.0f;
  float FDpi = kDefaultBackdropDpi;
  std::string FBase64ZippedBitmap;
  std::vector<TBackdropUndoValues> m_undo;
  std::vector<TBackdropUndoValues> m_redo;
};

} // namespace skivora

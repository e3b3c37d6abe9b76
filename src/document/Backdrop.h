#pragma once
// A trace picture placed under the drawing: its picture (the bytes of a PNG, BMP, JPEG or GIF
// and its pixel size; the window decodes them for painting), its place, turn and resolution, and
// its own small undo history. Stored in the document with the picture in the "zipbmp" form: the
// picture's bytes (PNG when the program makes them) as the only entry of a Deflate ZIP archive,
// written as Base64 text in lines of 76 characters.
#include "platform/JsonFwd.h"
#include "platform/PointF.h"
#include "translations/PhraseFormat.h"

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

// What the pictures of one document, or of one catalogue, may hold in all once unpacked: their
// bytes, and their pixels, which the window decodes at four bytes or more each. A picture
// beyond either is refused; those before it are kept.
inline constexpr uint64_t kMaxPictureBytesInAll = 128ull << 20;
inline constexpr uint64_t kMaxPicturePixelsInAll = 2 * kMaxBackdropPixels;

// What is left of those totals while a document or a catalogue is read, and how many pictures
// it turned away.
class PictureBudget {
public:
  // Whether a picture of these bytes and pixels fits in what is left.
  bool fits(uint64_t bytes, uint64_t pixels) const { return bytes <= m_bytesLeft && pixels <= m_pixelsLeft; }
  // Charges a picture that fits and returns true; otherwise counts it refused and returns false.
  bool take(uint64_t bytes, uint64_t pixels);
  // Charges a picture already held, fitting or not (what is left does not go below 0).
  void charge(uint64_t bytes, uint64_t pixels);
  void refuse() { ++m_refused; }
  int refused() const { return m_refused; }

private:
  uint64_t m_bytesLeft = kMaxPictureBytesInAll;
  uint64_t m_pixelsLeft = kMaxPicturePixelsInAll;
  int m_refused = 0;
};

// A message about pictures refused for the budget: the phrase filled with the leading values, then
// the budget's megabytes and millions of pixels; the English phrase when the phrase does not fit
// (an empty phrase included).
std::string PictureBudgetText(std::string_view phrase, std::string_view english, std::vector<PhraseArg> leading);
// The message after a document whose pictures were refused for the budget was read, from the
// "BackdropPicturesRefused" phrase of the chosen language.
std::string BackdropPicturesRefusedText(int count, std::string_view phrase = {});

// One state of a backdrop's own undo history. The rotation centre belongs to it: a drag of the
// centre moves it and shifts the corner so the picture stays put, and undoing only the corner
// would leave the centre where the drag put it.
struct TBackdropUndoValues {
  TPointF LeftTop;
  float Angle = -1.0f;
  float Dpi = -1.0f;
  TPointF RotationCenter; // from LeftTop, in the unrotated picture (mm)
  bool isEmpty() const { return Angle == -1.0f && Dpi == -1.0f; }
};

// The picture formats the model holds; the window decodes each of them.
enum class PictureFormat { Png, Bmp, Jpeg, Gif };

struct PictureHeader {
  PictureFormat format;
  uint32_t width;
  uint32_t height;
  uint64_t pixels() const { return uint64_t(width) * height; }
  bool operator==(const PictureHeader&) const = default;
};

// A JPEG states its size after its metadata: the first bytes of a picture searched for its header
// before the rest is unpacked.
inline constexpr size_t kPictureHeaderSearchBytes = 64 * 1024;

// The format and pixel size a picture's header states, the format found from the bytes whatever
// the name; nullopt for bytes of none of the formats, cut short before the size, or stating no
// pixels.
std::optional<PictureHeader> PictureHeaderOf(std::string_view bytes);
// The header of a picture fit to keep: nullopt for bytes of no format, or a picture over the entry
// or pixel limits, which is never decoded.
std::optional<PictureHeader> CheckedPictureHeader(std::string_view bytes);

// A picture's "zipbmp" text: its bytes as the one entry `entryName` of a ZIP archive, Base64 in
// 76-column lines. The entry's time is fixed, so the same picture always gives the same text.
std::string EncodeZippedPicture(const std::string& picture, const char* entryName);
// The entry of such a text (within the entry limit); nullopt for a text that is not one.
std::optional<std::string> DecodeZippedPicture(std::string_view text);
// The picture of such a text when it fits the budget, which is charged for it. A picture over the
// budget is counted refused there and is never unpacked beyond its header; nullopt for it, and
// for a text that holds no picture within the limits.
std::optional<std::string> DecodeZippedPicture(std::string_view text, PictureBudget& budget);

class TBackdrop {
public:
  TBackdrop() = default;

  // The picture's bytes; false (and no picture) when they are of no format the model holds, or
  // too large.
  bool setPicture(std::string picture);
  const std::string& pictureBytes() const { return m_picture; }
  uint32_t pixelWidth() const { return m_pixelWidth; }
  uint32_t pixelHeight() const { return m_pixelHeight; }
  bool hasPicture() const { return !m_picture.empty(); }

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
  // its picture cannot be shown; its picture is charged to the budget (the document's), and
  // left out when it does not fit.
  void loadJson(JsonNode jo, PictureBudget& budget);
  void loadJson(JsonNode jo);

  std::string convertBitmapToBase64Zip() const;
  // The picture of a "zipbmp" text: the archive's only entry; false when there is none or it does
  // not fit the budget.
  bool decodeZippedBitmap(std::string_view text, PictureBudget& budget);
  bool decodeZippedBitmap(std::string_view text);
  // The picture was left out for the budget: only its stored text is kept.
  bool pictureRefused() const { return m_refused; }

  TPointF FLeftTop;
  float FAngle = 0.0f;
  bool FIsSelected = false;
  std::string FFullPath;
  TPointF FRotationCenter;

private:
  void apply(const TBackdropUndoValues& v);

  std::string m_picture;
  bool m_refused = false;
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

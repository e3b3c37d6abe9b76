/*
 * Recognises PNG, BMP, JPEG and GIF data by its header, packs it as Base64 ZIP text, and gives
 * TBackdrop its placement, undo and JSON storage. Loading runs from loadJson through
 * decodeZippedBitmap and DecodeZippedPicture to setPicture, with one PictureBudget passed along so
 * that earlier pictures leave less for later ones. setPicture records only pixels; the size in
 * millimetres comes from setDPI or the stored object. The undo list keeps the current state as its
 * last entry, so addCurrentStateToUndo must run once before a change can be undone.
 */
#include "document/Backdrop.h"

#include "geometry/GeometryHelpers.h"
#include "platform/Base64.h"
#include "platform/Json.h"
#include "platform/NumberText.h"
#include "platform/ZipArchive.h"

#include <algorithm>
#include <cmath>

namespace skivora {

namespace {

constexpr const char* kEntryName = "trace_image.bmp";
constexpr std::string_view kJpegStart = "\xFF\xD8\xFF";
constexpr float kPi = 3.14159265358979f;

// Callers check the length first, since string_view indexing has no range check. The bytes go
// through uint8_t because a signed char of 0xFF would widen to 0xFFFFFFFF and swamp the other
// bits.
uint32_t bigEndian32(std::string_view b, size_t at)
{
  return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 | uint32_t(uint8_t(b[at + 2])) << 8 |
         uint32_t(uint8_t(b[at + 3]));
}

uint32_t bigEndian16(std::string_view b, size_t at)
{
  return uint32_t(uint8_t(b[at])) << 8 | uint32_t(uint8_t(b[at + 1]));
}

uint32_t littleEndian16(std::string_view b, size_t at)
{
  return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8;
}

uint32_t littleEndian32(std::string_view b, size_t at)
{
  return littleEndian16(b, at) | littleEndian16(b, at + 2) << 16;
}

std::optional<PictureHeader> sized(PictureFormat format, uint32_t w, uint32_t h)
{
  if (w == 0 || h == 0) return std::nullopt;
  return PictureHeader{format, w, h};
}

std::optional<PictureHeader> pngHeader(std::string_view b)
{
  // Eight signature bytes and a 4-byte chunk length put the chunk name at 12, the width at 16 and
  // the height at 20, so 24 bytes are enough.
  if (b.size() < 24 || b.substr(12, 4) != "IHDR") return std::nullopt;
  return sized(PictureFormat::Png, bigEndian32(b, 16), bigEndian32(b, 20));
}

// The file header, then the information header, whose first field is its own size: 12 bytes for
// the oldest form with 16-bit sizes; the later forms have 32-bit sizes, a negative height for
// rows stored top down.
std::optional<PictureHeader> bmpHeader(std::string_view b)
{
  if (b.size() < 26) return std::nullopt;
  const uint32_t infoSize = littleEndian32(b, 14);
  if (infoSize == 12) return sized(PictureFormat::Bmp, littleEndian16(b, 18), littleEndian16(b, 20));
  if (infoSize < 16) return std::nullopt;
  const auto w = int32_t(littleEndian32(b, 18)), h = int32_t(littleEndian32(b, 22));
  // INT32_MIN has no positive int32_t counterpart, so negating it below would overflow. A height
  // of -480 becomes 480; a height of 0 is left for sized to reject.
  if (w <= 0 || h == INT32_MIN) return std::nullopt;
  return sized(PictureFormat::Bmp, uint32_t(w), uint32_t(h < 0 ? -h : h));
}

// Segments after the start marker up to the frame header (SOF0 to SOF15, which are C0 to CF but
// for C4, C8 and CC); a scan or the end before it leaves the size unknown.
std::optional<PictureHeader> jpegHeader(std::string_view b)
{
  size_t at = 2;
  for (;;) {
    if (at >= b.size() || uint8_t(b[at]) != 0xFF) return std::nullopt;
    while (at < b.size() && uint8_t(b[at]) == 0xFF) ++at; // fill bytes
    if (at >= b.size()) return std::nullopt;
    const uint8_t marker = uint8_t(b[at++]);
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) continue; // no length follows
    if (marker == 0xD9 || marker == 0xDA || at + 2 > b.size()) return std::nullopt;
    // The length counts its own two bytes, so adding it to at lands on the next marker; a length
    // past the end is caught at the top of the loop.
    const uint32_t length = bigEndian16(b, at);
    if (length < 2) return std::nullopt;
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
      if (length < 8 || at + 7 > b.size()) return std::nullopt;
      // After the length come one precision byte, the height, then the width: FF C0 00 11 08 01 E0
      // 02 80 gives height 480 and width 640.
      return sized(PictureFormat::Jpeg, bigEndian16(b, at + 5), bigEndian16(b, at + 3));
    }
    at += length;
  }
}

std::optional<PictureHeader> gifHeader(std::string_view b)
{
  if (b.size() < 10) return std::nullopt;
  return sized(PictureFormat::Gif, littleEndian16(b, 6), littleEndian16(b, 8));
}

// A stored value as a single: a number, or a number text with '.'; nullopt otherwise.
std::optional<float> storedFloat(JsonNode v)
{
  std::optional<double> d;
  if (v.isNumber())
    d = v.number();
  else if (v.isString())
    d = parseNumber(v.string());
  // NaN, infinities and huge values stay out of the geometry; the caller falls back to its own
  // default.
  if (!d || !std::isfinite(*d) || std::fabs(*d) > 1e9) return std::nullopt;
  return float(*d);
}

std::optional<TPointF> storedPoint(JsonNode v)
{
  if (!v) return std::nullopt;
  try {
    const TPointF p = JsonToPointF(v);
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return std::nullopt;
    return p;
  } catch (const JsonError&) {
    return std::nullopt;
  }
}

} // namespace

std::optional<PictureHeader> PictureHeaderOf(std::string_view bytes)
{
  const auto startsWith = [bytes](std::string_view signature) {
    return bytes.substr(0, signature.size()) == signature;
  };
  if (startsWith("\x89PNG\r\n\x1a\n")) return pngHeader(bytes);
  if (startsWith("BM")) return bmpHeader(bytes);
  if (startsWith(kJpegStart)) return jpegHeader(bytes);
  if (startsWith("GIF87a") || startsWith("GIF89a")) return gifHeader(bytes);
  return std::nullopt;
}

std::optional<PictureHeader> CheckedPictureHeader(std::string_view bytes)
{
  const auto header = PictureHeaderOf(bytes);
  // pixels() multiplies in 64 bits, so huge stated sides cannot wrap to a small count that would
  // pass.
  if (!header || header->pixels() > kMaxBackdropPixels || bytes.size() > kMaxBackdropEntryBytes) return std::nullopt;
  return header;
}

std::string EncodeZippedPicture(const std::string& picture, const char* entryName)
{
  return Base64Encode(WriteZip({{entryName, picture, 315532800}}), 76);
}

std::optional<std::string> DecodeZippedPicture(std::string_view text)
{
  try {
    std::optional<std::string> bytes = Base64Decode(text);
    if (!bytes) return std::nullopt;
    const ZipReader zip(std::move(*bytes));
    if (zip.entries().size() != 1) return std::nullopt;
    return zip.read(0, kMaxBackdropEntryBytes);
  } catch (const ZipError&) {
    return std::nullopt;
  }
}

bool PictureBudget::take(uint64_t bytes, uint64_t pixels)
{
  if (!fits(bytes, pixels)) {
    refuse();
    return false;
  }
  charge(bytes, pixels);
  return true;
}

void PictureBudget::charge(uint64_t bytes, uint64_t pixels)
{
  // Clamped because the counters are unsigned: charging 8 bytes with 5 left gives 0 instead of
  // wrapping to a huge allowance.
  m_bytesLeft -= std::min(bytes, m_bytesLeft);
  m_pixelsLeft -= std::min(pixels, m_pixelsLeft);
}

std::string PictureBudgetText(std::string_view phrase, std::string_view english, std::vector<PhraseArg> leading)
{
  leading.emplace_back(int(kMaxPictureBytesInAll >> 20));
  leading.emplace_back(int(kMaxPicturePixelsInAll / 1000000));
  return formatPhrase(phrase, english, leading);
}

std::string BackdropPicturesRefusedText(int count, std::string_view phrase)
{
  return PictureBudgetText(phrase,
                           "%d backdrop picture(s) of this file are not shown: the pictures of one document may hold "
                           "%d MB and %d million pixels in all.",
                           {count});
}

// Only a failed budget check counts as refused. Bad text, a wrong number of entries or a picture
// over the single-picture limits gives nullopt without being counted.
std::optional<std::string> DecodeZippedPicture(std::string_view text, PictureBudget& budget)
{
  try {
    std::optional<std::string> bytes = Base64Decode(text);
    if (!bytes) return std::nullopt;
    const ZipReader zip(std::move(*bytes));
    if (zip.entries().size() != 1) return std::nullopt;
    // The header and the stated size decide before anything large is unpacked.
    const uint64_t stated = zip.entries()[0].size;
    if (stated > kMaxBackdropEntryBytes) return std::nullopt;
    const std::string start = zip.readStart(0, kPictureHeaderSearchBytes);
    std::optional<PictureHeader> header = PictureHeaderOf(start);
    std::string picture;
    // Zero pixels asks about the bytes alone, as the pixel count is still unknown. When start
    // already holds the whole entry, a second search would find nothing new.
    if (!header && start.starts_with(kJpegStart) && stated > start.size() && budget.fits(stated, 0)) {
      // A JPEG with more metadata than searched: its bytes are within the budget, so the whole
      // entry is searched, still before anything decodes its pixels.
      picture = zip.read(0, stated);
      header = PictureHeaderOf(picture);
    }
    if (!header || header->pixels() > kMaxBackdropPixels) return std::nullopt;
    if (!budget.fits(stated, header->pixels())) {
      budget.refuse();
      return std::nullopt;
    }
    if (picture.empty()) picture = zip.read(0, stated);
    // The unpacked bytes must state the same header as the one judged above, and the charge is for
    // their real length. It comes last, so a picture rejected here uses up none of the budget.
    if (CheckedPictureHeader(picture) != header || !budget.take(picture.size(), header->pixels())) return std::nullopt;
    return picture;
  } catch (const ZipError&) {
    return std::nullopt;
  }
}

// FWidth and FHeight keep their old values here, so setDPI has to follow for the size to match the
// new pixels.
bool TBackdrop::setPicture(std::string picture)
{
  m_refused = false;
  const auto header = CheckedPictureHeader(picture);
  if (!header) {
    m_picture.clear();
    m_pixelWidth = m_pixelHeight = 0;
    return false;
  }
  m_picture = std::move(picture);
  m_pixelWidth = header->width;
  m_pixelHeight = header->height;
  return true;
}

void TBackdrop::setDPI(float value)
{
  // The undo and the size divide by it.
  FDpi = value > 0.0f && std::isfinite(value) ? value : kDefaultBackdropDpi;
  // Pixels divided by DPI are inches of 25.4 mm: 600 pixels at 300 DPI give 50.8 mm. Without a
  // picture both sides become 0.
  FWidth = float(m_pixelWidth) / FDpi * 25.4f;
  FHeight = float(m_pixelHeight) / FDpi * 25.4f;
}

void TBackdrop::addCurrentStateToUndo()
{
  m_undo.push_back({FLeftTop, FAngle, FDpi, FRotationCenter});
  m_redo.clear();
}

void TBackdrop::apply(const TBackdropUndoValues& v)
{
  FLeftTop = v.LeftTop;
  FAngle = v.Angle;
  // Also recomputes the size, which the undo values do not hold.
  setDPI(v.Dpi);
  FRotationCenter = v.RotationCenter;
}

TBackdropUndoValues TBackdrop::performUndo()
{
  // A single entry is the current state, with nothing before it to return to. With A and B held, B
  // moves to the redo list, and A is applied, stays last and is returned. The value returned when
  // nothing can be undone satisfies isEmpty().
  if (m_undo.size() < 2) return {};
  m_redo.push_back(m_undo.back());
  m_undo.pop_back();
  apply(m_undo.back());
  return m_undo.back();
}

TBackdropUndoValues TBackdrop::performRedo()
{
  if (m_redo.empty()) return {};
  const TBackdropUndoValues v = m_redo.back();
  m_redo.pop_back();
  apply(v);
  // Pushed directly, because addCurrentStateToUndo would clear the redo states still waiting.
  m_undo.push_back(v);
  return v;
}

TPointF TBackdrop::GetBackdropRotatedCorner() const
{
  const float a = FAngle * kPi / 180.0f;
  const float c = std::cos(a), s = std::sin(a);
  const TPointF r = FRotationCenter;
  const TPointF pivot = FLeftTop + r;
  // The corner lies at -r from the pivot, and this turns that offset. With FLeftTop (0, 0), r (10,
  // 5) and 90 degrees the result is (15, -5); y grows downwards, so a positive angle turns
  // clockwise.
  return {pivot.x - (r.x * c - r.y * s), pivot.y - (r.x * s + r.y * c)};
}

bool TBackdrop::contains(TPointF p) const
{
  return p.x >= FLeftTop.x && p.y >= FLeftTop.y && p.x <= FLeftTop.x + FWidth && p.y <= FLeftTop.y + FHeight;
}

void TBackdrop::applyEdits(TPointF leftTop, float angle, float dpi)
{
  FLeftTop = leftTop;
  FAngle = angle;
  if (FWidth > 0.0f && FHeight > 0.0f) {
    // The centre is held as a fraction of the size, and the pivot taken, before setDPI changes the
    // size. For 50.8 by 25.4 mm at (0, 0) with its centre in the middle, going from 300 to 600 DPI
    // halves the size; the pivot stays at (25.4, 12.7) and the corner moves to (12.7, 6.35).
    const TPointF relative{FRotationCenter.x / FWidth, FRotationCenter.y / FHeight};
    const TPointF pivot = FLeftTop + FRotationCenter;
    setDPI(dpi);
    FRotationCenter = {relative.x * FWidth, relative.y * FHeight};
    FLeftTop = pivot - FRotationCenter;
  } else {
    setDPI(dpi);
  }
}

std::string TBackdrop::convertBitmapToBase64Zip() const
{
  return EncodeZippedPicture(m_picture, kEntryName);
}

bool TBackdrop::decodeZippedBitmap(std::string_view text, PictureBudget& budget)
{
  // A nullopt does not say why there is no picture; a changed count tells a budget refusal from
  // unusable text.
  const int refusedBefore = budget.refused();
  std::optional<std::string> picture = DecodeZippedPicture(text, budget);
  m_refused = budget.refused() != refusedBefore;
  return picture && setPicture(std::move(*picture));
}

bool TBackdrop::decodeZippedBitmap(std::string_view text)
{
  PictureBudget own;
  return decodeZippedBitmap(text, own);
}

JsonValue TBackdrop::ToJson()
{
  if (FBase64ZippedBitmap.empty() && hasPicture()) FBase64ZippedBitmap = convertBitmapToBase64Zip();
  JsonValue jo = JsonValue::object();
  jo["fullpath"] = FFullPath;
  jo["topleft"] = PointFToJson(FLeftTop);
  jo["angle"] = formatNumber(FAngle);
  jo["rotc"] = PointFToJson(FRotationCenter);
  jo["dpi"] = formatNumber(FDpi);
  jo["w"] = formatNumber(FWidth);
  jo["h"] = formatNumber(FHeight);
  jo["zipbmp"] = FBase64ZippedBitmap;
  return jo;
}

void TBackdrop::loadJson(JsonNode jo)
{
  PictureBudget own;
  loadJson(jo, own);
}

void TBackdrop::loadJson(JsonNode jo, PictureBudget& budget)
{
  if (!jo.isObject()) return;
  if (const auto p = storedPoint(jo.find("topleft"))) FLeftTop = *p;
  FAngle = storedFloat(jo.find("angle")).value_or(0.0f);
  const float dpi = storedFloat(jo.find("dpi")).value_or(kDefaultBackdropDpi);
  FDpi = dpi > 0.0f ? dpi : kDefaultBackdropDpi;
  // Taken as stored rather than through setDPI, which would give 0 for a backdrop whose picture is
  // refused.
  FWidth = std::max(0.0f, storedFloat(jo.find("w")).value_or(0.0f));
  FHeight = std::max(0.0f, storedFloat(jo.find("h")).value_or(0.0f));
  if (const JsonNode zip = jo.find("zipbmp"); zip.isString()) {
    FBase64ZippedBitmap = std::string(zip.string());
    decodeZippedBitmap(FBase64ZippedBitmap, budget);
  }
  // Read last, because the default is the middle of the size read above: 50 by 30 gives (25, 15).
  FRotationCenter = storedPoint(jo.find("rotc")).value_or(TPointF{FWidth / 2, FHeight / 2});
}

} // namespace skivora

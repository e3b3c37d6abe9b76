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
constexpr float kPi = 3.14159265358979f;

uint32_t bigEndian32(std::string_view b, size_t at)
{
  return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 | uint32_t(uint8_t(b[at + 2])) << 8 |
         uint32_t(uint8_t(b[at + 3]));
}

// A stored value as a single: a number, or a number text with '.'; nullopt otherwise.
std::optional<float> storedFloat(JsonNode v)
{
  std::optional<double> d;
  if (v.isNumber())
    d = v.number();
  else if (v.isString())
    d = parseNumber(v.string());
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

std::optional<std::pair<uint32_t, uint32_t>> PngPixelSize(std::string_view bytes)
{
  static constexpr std::string_view kSignature = "\x89PNG\r\n\x1a\n";
  if (bytes.size() < 24 || bytes.substr(0, 8) != kSignature || bytes.substr(12, 4) != "IHDR") return std::nullopt;
  const uint32_t w = bigEndian32(bytes, 16), h = bigEndian32(bytes, 20);
  if (w == 0 || h == 0) return std::nullopt;
  return std::make_pair(w, h);
}

std::optional<std::pair<uint32_t, uint32_t>> CheckedPngPixelSize(std::string_view bytes)
{
  const auto size = PngPixelSize(bytes);
  if (!size || uint64_t(size->first) * size->second > kMaxBackdropPixels || bytes.size() > kMaxBackdropEntryBytes)
    return std::nullopt;
  return size;
}

std::string EncodeZippedPicture(const std::string& png, const char* entryName)
{
  return Base64Encode(WriteZip({{entryName, png, 315532800}}), 76);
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
  m_bytesLeft -= std::min(bytes, m_bytesLeft);
  m_pixelsLeft -= std::min(pixels, m_pixelsLeft);
}

std::string PictureBudgetLimitText(std::string_view holder)
{
  return "the pictures of one " + std::string(holder) + " may hold " + std::to_string(kMaxPictureBytesInAll >> 20) +
         " MB and " + std::to_string(kMaxPicturePixelsInAll / 1000000) + " million pixels in all";
}

std::string BackdropPicturesRefusedText(int count)
{
  return std::to_string(count) +
         " backdrop picture(s) of this file are not shown: " + PictureBudgetLimitText("document") + ".";
}

std::optional<std::string> DecodeZippedPicture(std::string_view text, PictureBudget& budget)
{
  try {
    std::optional<std::string> bytes = Base64Decode(text);
    if (!bytes) return std::nullopt;
    const ZipReader zip(std::move(*bytes));
    if (zip.entries().size() != 1) return std::nullopt;
    // The header and the stated size decide before anything large is unpacked.
    const uint64_t stated = zip.entries()[0].size;
    const auto size = CheckedPngPixelSize(zip.readStart(0, 24));
    if (!size || stated > kMaxBackdropEntryBytes) return std::nullopt;
    const uint64_t pixels = uint64_t(size->first) * size->second;
    if (!budget.fits(stated, pixels)) {
      budget.refuse();
      return std::nullopt;
    }
    std::string png = zip.read(0, stated);
    if (CheckedPngPixelSize(png) != size || !budget.take(png.size(), pixels)) return std::nullopt;
    return png;
  } catch (const ZipError&) {
    return std::nullopt;
  }
}

bool TBackdrop::setPicture(std::string png)
{
  m_refused = false;
  const auto size = CheckedPngPixelSize(png);
  if (!size) {
    m_png.clear();
    m_pixelWidth = m_pixelHeight = 0;
    return false;
  }
  m_png = std::move(png);
  m_pixelWidth = size->first;
  m_pixelHeight = size->second;
  return true;
}

void TBackdrop::setDPI(float value)
{
  // The undo and the size divide by it.
  FDpi = value > 0.0f && std::isfinite(value) ? value : kDefaultBackdropDpi;
  FWidth = float(m_pixelWidth) / FDpi * 25.4f;
  FHeight = float(m_pixelHeight) / FDpi * 25.4f;
}

void TBackdrop::addCurrentStateToUndo()
{
  m_undo.push_back({FLeftTop, FAngle, FDpi});
  m_redo.clear();
}

void TBackdrop::apply(const TBackdropUndoValues& v)
{
  FLeftTop = v.LeftTop;
  FAngle = v.Angle;
  setDPI(v.Dpi);
}

TBackdropUndoValues TBackdrop::performUndo()
{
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
  m_undo.push_back(v);
  return v;
}

TPointF TBackdrop::GetBackdropRotatedCorner() const
{
  const float a = FAngle * kPi / 180.0f;
  const float c = std::cos(a), s = std::sin(a);
  const TPointF r = FRotationCenter;
  const TPointF pivot = FLeftTop + r;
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
  return EncodeZippedPicture(m_png, kEntryName);
}

bool TBackdrop::decodeZippedBitmap(std::string_view text, PictureBudget& budget)
{
  const int refusedBefore = budget.refused();
  std::optional<std::string> png = DecodeZippedPicture(text, budget);
  m_refused = budget.refused() != refusedBefore;
  return png && setPicture(std::move(*png));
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
  FWidth = std::max(0.0f, storedFloat(jo.find("w")).value_or(0.0f));
  FHeight = std::max(0.0f, storedFloat(jo.find("h")).value_or(0.0f));
  if (const JsonNode zip = jo.find("zipbmp"); zip.isString()) {
    FBase64ZippedBitmap = std::string(zip.string());
    decodeZippedBitmap(FBase64ZippedBitmap, budget);
  }
  FRotationCenter = storedPoint(jo.find("rotc")).value_or(TPointF{FWidth / 2, FHeight / 2});
}

} // namespace skivora

/*
 * Measures texts and turns them into vector outlines with Qt, working at one fixed reference size
 * and scaling the results to the size asked for. Both public calls refuse unusable sizes, then
 * look in their own cache under a key of family, size and text; on a miss they build a reference
 * font, whose family is first resolved to an installed one or the fallback. The caches are filled
 * from const methods without a lock, so one provider must not be called from two threads at once.
 */
#include "platform/ui/QtTextOutlineProvider.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainterPath>
#include <cmath>

namespace {

// Glyphs are laid out at this pixel size and scaled to the asked size, so that fractional
// sizes keep their exact proportions.
constexpr double kReferencePixelSize = 256.0;

QString toQString(std::string_view text)
{
  return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// Texts each cache keeps before it starts again (the rulers use a few dozen).
constexpr size_t kCachedTexts = 256;

// NaN, infinity, zero and negative sizes get an empty result before they can reach a cache key or
// the scaling.
bool usableSize(float fontSize)
{
  return std::isfinite(fontSize) && fontSize > 0.0f;
}

} // namespace

QString QtTextOutlineProvider::resolvedFamily(std::string_view fontFamily) const
{
  if (auto it = m_families.find(fontFamily); it != m_families.end()) return it->second;
  const QString wanted = toQString(fontFamily);
  const QString used = !wanted.isEmpty() && QFontDatabase::hasFamily(wanted) ? wanted : QString(kFallbackFamily);
  // The choice is remembered for the provider's life, fallback included, so a family installed
  // later is not picked up.
  m_families.emplace(std::string(fontFamily), used);
  return used;
}

QFont QtTextOutlineProvider::referenceFont(std::string_view fontFamily) const
{
  QFont font(resolvedFamily(fontFamily));
  font.setPixelSize(int(kReferencePixelSize));
  font.setKerning(true);
  // Hinting would fit the glyphs to the pixel grid of the reference size, and that distortion
  // would be scaled along.
  font.setHintingPreference(QFont::PreferNoHinting);
  return font;
}

std::string QtTextOutlineProvider::cacheKey(std::string_view fontFamily, float fontSize, std::string_view text)
{
  std::string key(fontFamily);
  // The zero byte ends the family name. The size always takes the same number of bytes, so the
  // text can follow it without a separator.
  key += '\0';
  key.append(reinterpret_cast<const char*>(&fontSize), sizeof fontSize);
  key += text;
  return key;
}

TTextExtent QtTextOutlineProvider::measureText(std::string_view fontFamily, float fontSize, std::string_view text) const
{
  if (!usableSize(fontSize)) return {};
  std::string key = cacheKey(fontFamily, fontSize, text);
  if (const auto it = m_extents.find(key); it != m_extents.end()) return it->second;
  const QFontMetricsF metrics(referenceFont(fontFamily));
  // For a size of 32 the factor is 0.125, so an advance of 800 reference pixels becomes 100.
  const double f = fontSize / kReferencePixelSize;
  const TTextExtent extent{float(metrics.horizontalAdvance(toQString(text)) * f), float(metrics.height() * f)};
  // A full cache is dropped whole, so no order of use has to be kept.
  if (m_extents.size() >= kCachedTexts) m_extents.clear();
  m_extents.emplace(std::move(key), extent);
  return extent;
}

TPathData QtTextOutlineProvider::textOutline(std::string_view fontFamily, float fontSize, std::string_view text) const
{
  if (!usableSize(fontSize) || text.empty()) return {};
  std::string key = cacheKey(fontFamily, fontSize, text);
  if (const auto it = m_outlines.find(key); it != m_outlines.end()) return it->second;
  TPathData out = layOutOutline(fontFamily, fontSize, text);
  if (m_outlines.size() >= kCachedTexts) m_outlines.clear();
  m_outlines.emplace(std::move(key), out);
  return out;
}

TPathData QtTextOutlineProvider::layOutOutline(std::string_view fontFamily, float fontSize, std::string_view text) const
{
  TPathData out;
  const QFont font = referenceFont(fontFamily);
  const QFontMetricsF metrics(font);
  QPainterPath path;
  // addText wants the baseline, so passing the ascent as y puts the top of the line at 0.
  path.addText(0.0, metrics.ascent(), font, toQString(text));
  const double f = fontSize / kReferencePixelSize;
  const auto at = [&](int i) {
    const QPainterPath::Element& e = path.elementAt(i);
    return TPointF{float(e.x * f), float(e.y * f)};
  };
  TPointF subpathStart;
  // Qt's path has no closing element, so a subpath that ends on its start point is closed here.
  // Both points go through the same scaling, which lets them be compared exactly. A lone MoveTo
  // stays open.
  const auto closeIfBack = [&]() {
    if (!out.IsEmpty() && out.points().back().Kind != TPathPointKind::MoveTo && out.LastPoint() == subpathStart)
      out.ClosePath();
  };
  for (int i = 0; i < path.elementCount(); ++i) {
    const QPainterPath::Element& e = path.elementAt(i);
    switch (e.type) {
    case QPainterPath::MoveToElement:
      closeIfBack();
      subpathStart = at(i);
      out.MoveTo(subpathStart);
      break;
    case QPainterPath::LineToElement:
      out.LineTo(at(i));
      break;
    case QPainterPath::CurveToElement:
      // A cubic takes three elements: the first control point, then the second one and the end
      // point as data elements, which are skipped after use.
      if (i + 2 < path.elementCount()) {
        out.CurveTo(at(i), at(i + 1), at(i + 2));
        i += 2;
      }
      break;
    case QPainterPath::CurveToDataElement:
      break;
    }
  }
  // No further MoveTo comes to close the last subpath.
  closeIfBack();
  return out;
}

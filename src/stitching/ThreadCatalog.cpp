/*
 * Answers thread lookups from one table, copied out of static rows on first use and constant
 * afterwards, so pointers into it stay valid. A thread key is split at its first colon: the front
 * part finds the series and the rest finds the colour within it, both by linear search. For
 * drawing, a distance along the thread is reduced to a position within one colour cycle, which
 * then picks or blends colours by spans, by sequence or by gradient. The display functions take
 * the Japanese text where the language asks for it and one exists, and otherwise fall back to the
 * plain one.
 */
#include "stitching/ThreadCatalog.h"

#include "platform/NumberText.h"
#include "stitching/ThreadCatalogData.h"

#include <cmath>

namespace {

// A size matches a diameter within this much.
constexpr float kDiameterTolerance = 0.001f;

// Changes only A to Z, whatever the locale; the bytes of non-ASCII UTF-8 characters pass through
// unchanged.
char asciiLower(char c)
{
  return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool sameText(std::string_view a, std::string_view b)
{
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (asciiLower(a[i]) != asciiLower(b[i])) return false;
  return true;
}

bool isJapanese(std::string_view langId)
{
  return sameText(langId, "ja");
}

// Exact halves go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4. Taking the floor first
// makes this hold for negative values too, so -1.5 becomes -2.
double roundHalfEven(double x)
{
  const double r = std::floor(x);
  const double diff = x - r;
  if (diff > 0.5) return r + 1.0;
  if (diff < 0.5) return r;
  return std::fmod(r, 2.0) == 0.0 ? r : r + 1.0;
}

// Turns the static rows into records that own their strings and lists. Row order is kept, so a
// series index is also the row's position.
std::vector<TThreadSeriesInfo> buildFromRows()
{
  size_t count = 0;
  const ThreadSeriesRow* rows = builtInThreadSeries(count);
  std::vector<TThreadSeriesInfo> all;
  all.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    const ThreadSeriesRow& r = rows[i];
    TThreadSeriesInfo s;
    s.Key = r.key;
    s.Brand = r.brand;
    s.BrandJa = r.brandJa;
    s.Series = r.series;
    s.SeriesJa = r.seriesJa;
    s.Material = r.material;
    s.MaterialJa = r.materialJa;
    s.Twist = r.twist;
    s.Strands = r.strands;
    for (size_t k = 0; k < r.sizeCount; ++k) {
      const ThreadSizeRow& z = r.sizes[k];
      s.Sizes.push_back(MakeThreadSize(z.name, z.twist, z.strands, z.diameterMm, z.codePrefix));
    }
    for (size_t k = 0; k < r.siteCount; ++k)
      s.Sites.push_back(MakeThreadSite(r.sites[k].name, r.sites[k].url, r.sites[k].nameJa));
    for (size_t k = 0; k < r.colorCount; ++k) {
      const ThreadColorRow& c = r.colors[k];
      const std::vector<TAlphaColor> cycle(c.cycle, c.cycle + c.cycleCount);
      // A row without spans is stored with cycle length 0, meaning not given, so its length later
      // comes from the caller's default.
      if (c.spans)
        s.Colors.push_back(MakeThreadColorWithSpans(c.code, c.name, c.color, c.kind, cycle,
                                                    std::vector<float>(c.spans, c.spans + c.spanCount), c.blendMm));
      else
        s.Colors.push_back(MakeThreadColor(c.code, c.name, c.color, c.kind, cycle, 0.0f));
    }
    all.push_back(std::move(s));
  }
  return all;
}

// The table, read-only once built.
const std::vector<TThreadSeriesInfo>& catalog()
{
  // A function-local static is initialised once even when several threads make the first call
  // together; the others wait until it is built.
  static const std::vector<TThreadSeriesInfo> table = buildFromRows();
  return table;
}

const TThreadSeriesInfo* seriesByKey(std::string_view key)
{
  const int index = FindThreadSeries(key);
  return index < 0 ? nullptr : &catalog()[size_t(index)];
}

// The colour a key names, in the table itself (no copy).
const TThreadColorInfo* colorByKey(std::string_view threadKey)
{
  // Only the first colon separates, so a later colon would belong to the colour code.
  const size_t colon = threadKey.find(':');
  if (colon == std::string_view::npos) return nullptr;
  const TThreadSeriesInfo* series = seriesByKey(threadKey.substr(0, colon));
  if (!series) return nullptr;
  const std::string_view code = threadKey.substr(colon + 1);
  for (const TThreadColorInfo& c : series->Colors)
    if (sameText(c.Code, code)) return &c;
  return nullptr;
}

int sizeIndexFor(const TThreadSeriesInfo& series, float diameterMm)
{
  // The first size within the tolerance wins. A tolerance is used because floats seldom compare
  // equal: 0.3504 finds a 0.35 size, while 0.352 does not.
  for (size_t i = 0; i < series.Sizes.size(); ++i)
    if (std::fabs(series.Sizes[i].Diameter - diameterMm) < kDiameterTolerance) return int(i);
  return -1;
}

// A twist given for the size wins; tiInherit leaves the switch and yields the series' twist.
TThreadTwist twistOf(TThreadTwistOverride twist, TThreadTwist inherited)
{
  switch (twist) {
  case TThreadTwistOverride::tiZ:
    return TThreadTwist::twZ;
  case TThreadTwistOverride::tiS:
    return TThreadTwist::twS;
  case TThreadTwistOverride::tiBraid:
    return TThreadTwist::twBraid;
  case TThreadTwistOverride::tiInherit:
    break;
  }
  return inherited;
}

// Spans come first, then a stated cycle length, then the caller's default. Records built from the
// rows carry no stated length, so for them it is the spans or the default.
float cycleLengthOf(const TThreadColorInfo& info, float defaultMm)
{
  const float total = ThreadSpanTotal(info);
  if (total > 0.0f) return total;
  if (info.CycleMm > 0.0f) return info.CycleMm;
  return defaultMm;
}

// Walks the spans to find the colour at fraction p of a cycle of length L. Callers must have
// checked that ThreadSpanTotal is above 0, which also guarantees one span per cycle colour. With
// spans 10 and 20 and a blend of 4, distance 0 becomes position 5, inside the first colour;
// distance 5 becomes position 10, the boundary, where both colours mix half and half.
TAlphaColor colorWithSpans(const TThreadColorInfo& info, float p, float L)
{
  const size_t n = info.Cycle.size();
  // Shifted by half the first span, so that distance 0 falls in the middle of the first colour and
  // not on the seam.
  float pos = p * L + info.Spans[0] / 2.0f;
  if (pos >= L) pos -= L;
  const float h = info.BlendMm / 2.0f;
  // The second half of the blend across the seam, from last colour to first; t starts at 0.5 here,
  // and the loop's last step covers the first half. With a blend width of 0 neither blend test can
  // hold, so nothing is divided by zero.
  if (pos < h) return BlendThreadColors(info.Cycle[n - 1], info.Cycle[0], (pos + h) / info.BlendMm);
  float S = 0.0f;
  for (size_t i = 0; i < n; ++i) {
    S += info.Spans[i];
    if (pos < S - h) return info.Cycle[i];
    if (pos < S + h) return BlendThreadColors(info.Cycle[i], info.Cycle[(i + 1) % n], (pos - (S - h)) / info.BlendMm);
  }
  // Gives a defined colour when no comparison held, as with a NaN position.
  return info.Cycle[n - 1];
}

} // namespace

TThreadSizeInfo MakeThreadSize(std::string_view name, TThreadTwistOverride twist, int strands, float diameterMm,
                               std::string_view codePrefix)
{
  // The braces fill the struct in field order, which differs from the parameter order; moving a
  // field means changing this line as well.
  return {std::string(name), diameterMm, twist, strands, std::string(codePrefix)};
}

TThreadSiteInfo MakeThreadSite(std::string_view name, std::string_view url, std::string_view nameJa)
{
  // NameJa comes before URL in the struct but after it in the parameters. Both are strings, so the
  // compiler would not notice a swap.
  return {std::string(name), std::string(nameJa), std::string(url)};
}

TThreadColorInfo MakeThreadColor(std::string_view code, std::string_view name, TAlphaColor color, TThreadKind kind,
                                 const std::vector<TAlphaColor>& cycle, float cycleMm)
{
  TThreadColorInfo c;
  c.Code = code;
  c.Name = name;
  c.Color = color;
  c.Kind = kind;
  c.Cycle = cycle;
  c.CycleMm = cycleMm;
  return c;
}

TThreadColorInfo MakeThreadColorWithSpans(std::string_view code, std::string_view name, TAlphaColor color,
                                          TThreadKind kind, const std::vector<TAlphaColor>& cycle,
                                          const std::vector<float>& spans, float blendMm)
{
  // The cycle length stays 0 because the sum of the spans takes its place.
  TThreadColorInfo c = MakeThreadColor(code, name, color, kind, cycle, 0.0f);
  c.Spans = spans;
  c.BlendMm = blendMm;
  return c;
}

// Only forces the table to be built ahead of time. Calling it is optional, since the lookups build
// the table themselves when needed.
void BuildThreadCatalog()
{
  (void)catalog();
}

int ThreadSeriesCount()
{
  return int(catalog().size());
}

void GetThreadSeries(int index, TThreadSeriesInfo& info)
{
  info = catalog()[size_t(index)];
}

int FindThreadSeries(std::string_view key)
{
  const auto& all = catalog();
  for (size_t i = 0; i < all.size(); ++i)
    if (sameText(all[i].Key, key)) return int(i);
  return -1;
}

bool FindThreadColor(std::string_view threadKey, TThreadColorInfo& info)
{
  const TThreadColorInfo* c = colorByKey(threadKey);
  // On failure the caller's record is left untouched.
  if (!c) return false;
  info = *c;
  return true;
}

std::string DefaultThreadKey()
{
  return "MEISI_SF:MS101";
}

float ThreadSpanTotal(const TThreadColorInfo& info)
{
  // A count mismatch makes the spans count as not given. Drawing relies on this, because
  // colorWithSpans indexes spans and cycle colours together.
  if (info.Spans.size() != info.Cycle.size()) return 0.0f;
  float total = 0.0f;
  for (float s : info.Spans) total += s;
  return total;
}

float ThreadCycleLength(std::string_view threadKey, float defaultMm)
{
  const TThreadColorInfo* c = colorByKey(threadKey);
  return c ? cycleLengthOf(*c, defaultMm) : defaultMm;
}

TAlphaColor ThreadColorAt(std::string_view threadKey, TAlphaColor fallbackColor, float distanceMm, float defaultCycleMm)
{
  const TThreadColorInfo* found = colorByKey(threadKey);
  return found ? ThreadColorAlong(*found, distanceMm, defaultCycleMm) : fallbackColor;
}

const TThreadColorInfo* FindThreadColorRecord(std::string_view threadKey)
{
  return colorByKey(threadKey);
}

TAlphaColor ThreadColorAlong(const TThreadColorInfo& info, float distanceMm, float defaultCycleMm)
{
  const size_t n = info.Cycle.size();
  if (info.Kind == TThreadKind::tkSolid || n == 0) return info.Color;
  const float L = cycleLengthOf(info, defaultCycleMm);
  // A length of zero, below zero or NaN cannot be divided by, so the base colour is used.
  if (!(L > 0.0f)) return info.Color;
  const float q = distanceMm / L;
  // Subtracting the floor keeps the fraction from 0 upwards for negative distances too: -0.25
  // cycles becomes 0.75.
  float p = q - std::floor(q);
  if (p >= 1.0f) p = 0.0f; // a tiny negative distance rounds up to a whole cycle
  // Spans decide before the kind does, so a gradient or sequence that has them is drawn by its
  // spans.
  if (ThreadSpanTotal(info) > 0.0f) return colorWithSpans(info, p, L);
  if (info.Kind == TThreadKind::tkSequence) {
    // Each colour takes an equal share of the cycle: with 3 colours, p = 0.5 gives 1.5 and so
    // index 1. The clamp holds the index to the last colour.
    size_t k = size_t(float(n) * p);
    if (k > n - 1) k = n - 1;
    return info.Cycle[k];
  }
  // The gradient runs to the last colour and back within one cycle, so cycles join without a jump.
  // With 3 colours and p = 0.875, g is 1.75 and folds to 0.25, x is 0.5, and the first two colours
  // mix half and half.
  float g = 2.0f * p;
  if (g > 1.0f) g = 2.0f - g;
  const float x = float(n - 1) * g;
  const size_t k = size_t(x);
  // At the turning point there is no next colour to blend with; this also handles a cycle of a
  // single colour.
  if (k >= n - 1) return info.Cycle[n - 1];
  return BlendThreadColors(info.Cycle[k], info.Cycle[k + 1], x - float(k));
}

TAlphaColor BlendThreadColors(TAlphaColor a, TAlphaColor b, float t)
{
  const auto channel = [t](uint8_t x, uint8_t y) {
    const double v = double(x) + (double(y) - double(x)) * double(t);
    // Halfway from 0 to 255 is 127.5, which rounds to 128. The mask wraps instead of saturating,
    // so a t outside 0 to 1 can turn 260 into 4.
    return uint8_t(int64_t(roundHalfEven(v)) & 0xFF);
  };
  return makeAlphaColor(0xFF, channel(redOf(a), redOf(b)), channel(greenOf(a), greenOf(b)),
                        channel(blueOf(a), blueOf(b)));
}

TThreadTwist ThreadSizeTwist(const TThreadSeriesInfo& series, int sizeIndex)
{
  // An index outside the list, such as the -1 of an unmatched diameter, gives the series' own
  // twist.
  if (sizeIndex < 0 || size_t(sizeIndex) >= series.Sizes.size()) return series.Twist;
  return twistOf(series.Sizes[size_t(sizeIndex)].Twist, series.Twist);
}

bool FindThreadSizeInfo(std::string_view threadKey, TThreadTwist& twist, int& strands, float diameterMm)
{
  // Set before any return, so the outputs are defined on failure as well.
  twist = TThreadTwist::twZ;
  strands = 0;
  const size_t colon = threadKey.find(':');
  if (colon == std::string_view::npos) return false;
  // Only the series part is looked up; a key with an unknown colour code still succeeds.
  const TThreadSeriesInfo* series = seriesByKey(threadKey.substr(0, colon));
  if (!series) return false;
  twist = series->Twist;
  strands = series->Strands;
  // A diameter of 0 or below skips the size search and keeps the series' values.
  if (diameterMm > 0.0f) {
    const int index = sizeIndexFor(*series, diameterMm);
    if (index >= 0) {
      const TThreadSizeInfo& size = series->Sizes[size_t(index)];
      twist = twistOf(size.Twist, twist);
      // A size with 0 strands keeps the series' count.
      if (size.Strands > 0) strands = size.Strands;
    }
  }
  return true;
}

std::string ThreadBrandDisplayName(const TThreadSeriesInfo& series, std::string_view langId)
{
  if (isJapanese(langId) && !series.BrandJa.empty()) return series.BrandJa + " (" + series.Brand + ")";
  return series.Brand;
}

std::string ThreadSeriesDisplayName(const TThreadSeriesInfo& series, std::string_view langId)
{
  std::string text = ThreadBrandDisplayName(series, langId);
  const std::string& name = isJapanese(langId) && !series.SeriesJa.empty() ? series.SeriesJa : series.Series;
  // An empty series name adds nothing, which avoids a trailing blank after the brand.
  if (!name.empty()) text += " " + name;
  return text;
}

std::string ThreadSiteDisplayName(const TThreadSiteInfo& site, std::string_view langId)
{
  return isJapanese(langId) && !site.NameJa.empty() ? site.NameJa : site.Name;
}

std::string ThreadTwistDisplayName(TThreadTwist twist, std::string_view langId)
{
  const bool ja = isJapanese(langId);
  switch (twist) {
  case TThreadTwist::twS:
    return ja ? "右撚り／S撚り" : "S-twist";
  case TThreadTwist::twBraid:
    return ja ? "編み込み" : "Braided";
  case TThreadTwist::twZ:
    break;
  }
  return ja ? "左撚り／Z撚り" : "Z-twist";
}

std::string ThreadSizeCaption(const TThreadSizeInfo& size)
{
  const std::string mm = skivora::formatFixed(size.Diameter, 2) + " mm";
  return size.Name.empty() ? mm : size.Name + " (" + mm + ")";
}

std::string ThreadSizeDisplayName(const TThreadSeriesInfo& series, int sizeIndex, std::string_view langId)
{
  if (sizeIndex < 0 || size_t(sizeIndex) >= series.Sizes.size()) return {};
  std::string text = ThreadSizeCaption(series.Sizes[size_t(sizeIndex)]);
  // The twist is shown only when the sizes differ in it. Effective twists are compared with the
  // first size's, so an inherited Z and an explicit Z count as the same.
  bool mixed = false;
  for (size_t i = 1; i < series.Sizes.size(); ++i)
    if (ThreadSizeTwist(series, int(i)) != ThreadSizeTwist(series, 0)) mixed = true;
  if (!mixed) return text;
  const std::string twist = ThreadTwistDisplayName(ThreadSizeTwist(series, sizeIndex), langId);
  return isJapanese(langId) ? text + "（" + twist + "）" : text + " (" + twist + ")";
}

std::string ThreadColorCodeWithPrefix(const TThreadSeriesInfo& series, int sizeIndex, std::string_view code)
{
  if (sizeIndex >= 0 && size_t(sizeIndex) < series.Sizes.size())
    return series.Sizes[size_t(sizeIndex)].CodePrefix + std::string(code);
  return std::string(code);
}

std::string ThreadCodeForDiameter(std::string_view seriesKey, std::string_view code, float diameterMm)
{
  const TThreadSeriesInfo* series = seriesByKey(seriesKey);
  if (!series) return std::string(code);
  // When no size has this diameter the index is -1, and the code comes back without a prefix.
  return ThreadColorCodeWithPrefix(*series, sizeIndexFor(*series, diameterMm), code);
}

std::string ThreadSizeLabel(std::string_view seriesKey, std::string_view langId, float diameterMm)
{
  if (const TThreadSeriesInfo* series = seriesByKey(seriesKey)) {
    const int index = sizeIndexFor(*series, diameterMm);
    if (index >= 0) return ThreadSizeDisplayName(*series, index, langId);
  }
  // Reached for an unknown series as well as for a diameter it does not list; the plain number is
  // shown, such as "0.55 mm".
  return skivora::formatFixed(diameterMm, 2) + " mm";
}

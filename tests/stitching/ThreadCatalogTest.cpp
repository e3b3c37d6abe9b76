// The thread catalogue: the series and their colour counts, key lookups (ASCII case ignored, the
// first ":" splits), colours along the thread for gradient and multicolour threads, blending
// half to even, twist and strand counts per size, display texts, and the written content
// (every solid colour named, no name twice in a series, shop pages empty or https).
#include "stitching/ThreadCatalog.h"

#include <gtest/gtest.h>
#include <set>

namespace {

// Checks the catalogue's data and the functions that look colours up and compute with them. The
// helpers here fetch a whole series by index or by key and return it by value, and the data tests
// compare counts, codes and colours with fixed expectations. Colour lookups take a "series:code"
// key. ThreadColorAt starts from such a lookup, wraps the distance into the colour's cycle and
// picks or blends from its colours; an unknown key gives back the caller's own colour. The text
// functions add size, twist and language, and the last test walks through every series to check
// rules for the content as a whole.
TThreadSeriesInfo series(int index)
{
  TThreadSeriesInfo info;
  GetThreadSeries(index, info);
  return info;
}

// Reports a missing key by its text, since a failure inside a shared helper does not show which
// series was asked for.
TThreadSeriesInfo seriesByKey(const char* key)
{
  const int index = FindThreadSeries(key);
  EXPECT_GE(index, 0) << key;
  return series(index);
}

TEST(ThreadCatalog, SeriesInOrderWithTheirColourCounts)
{
  struct Case {
    const char* key;
    size_t colors;
    TThreadTwist twist;
    int strands;
  };
  // The order is the index order, and FindThreadSeries returns these same positions: "VINIMO" is 8
  // and "VINIMO_PM" is 9. Inserting a series in the middle shifts all later ones.
  const Case cases[] = {
      {"MEISI_SF", 97, TThreadTwist::twZ, 3},        {"MEISI_LN", 65, TThreadTwist::twZ, 3},
      {"MEISI_XG", 48, TThreadTwist::twBraid, 9},    {"MEISI_XT", 84, TThreadTwist::twZ, 0},
      {"MEISI_WX", 69, TThreadTwist::twZ, 3},        {"MEISI_NM", 64, TThreadTwist::twBraid, 16},
      {"LIUHUA_WL", 59, TThreadTwist::twZ, 3},       {"LIUHUA_PE", 48, TThreadTwist::twZ, 3},
      {"VINIMO", 92, TThreadTwist::twZ, 3},          {"VINIMO_PM", 40, TThreadTwist::twS, 0},
      {"JK_RITZA25", 26, TThreadTwist::twBraid, 16},
  };
  // This has to stop the test on a mismatch, because the loop below runs over 11 fixed cases.
  ASSERT_EQ(ThreadSeriesCount(), 11);
  size_t total = 0;
  // Indexed by the enum's number, so the kinds must keep the values 0 to 2.
  int kinds[3] = {0, 0, 0};
  for (int i = 0; i < 11; ++i) {
    SCOPED_TRACE(i);
    const TThreadSeriesInfo s = series(i);
    EXPECT_EQ(s.Key, cases[i].key);
    EXPECT_EQ(s.Colors.size(), cases[i].colors);
    EXPECT_EQ(s.Twist, cases[i].twist);
    EXPECT_EQ(s.Strands, cases[i].strands);
    total += s.Colors.size();
    for (const TThreadColorInfo& c : s.Colors) ++kinds[int(c.Kind)];
  }
  // The kinds add up to the same total: 662 + 10 + 20 = 692.
  EXPECT_EQ(total, 692u);
  EXPECT_EQ(kinds[int(TThreadKind::tkSolid)], 662);
  EXPECT_EQ(kinds[int(TThreadKind::tkGradient)], 10);
  EXPECT_EQ(kinds[int(TThreadKind::tkSequence)], 20);
}

TEST(ThreadCatalog, CodesInCardOrder)
{
  const TThreadSeriesInfo sf = seriesByKey("MEISI_SF");
  EXPECT_EQ(sf.Colors.front().Code, "MS001");
  // Index 95 is MS096 and the next and last one, index 96, is MS101. The codes jump, so a code
  // cannot be worked out from its position.
  EXPECT_EQ(sf.Colors[95].Code, "MS096");
  EXPECT_EQ(sf.Colors.back().Code, "MS101");
  EXPECT_EQ(seriesByKey("MEISI_XT").Colors.back().Code, "ML0084");
  EXPECT_EQ(seriesByKey("MEISI_WX").Colors.front().Code, "MSW401");
  const TThreadSeriesInfo wl = seriesByKey("LIUHUA_WL");
  // Codes are texts in the order of the card, not sorted numbers: "56" comes before "00", and "00"
  // keeps both zeros.
  EXPECT_EQ(wl.Colors[4].Code, "56");
  EXPECT_EQ(wl.Colors[7].Code, "00");
  EXPECT_EQ(wl.Colors.back().Code, "37");
  const TThreadSeriesInfo vinimo = seriesByKey("VINIMO");
  EXPECT_EQ(vinimo.Colors[0].Code, "White");
  EXPECT_EQ(vinimo.Colors[0].Name, "White");
  EXPECT_EQ(vinimo.Colors[0].Color, 0xFFFFFFFFu);
  EXPECT_EQ(vinimo.Colors[1].Name, "Black");
  // Black need not be pure: the three channels together stay below 96, on average under 32 each.
  EXPECT_LT(redOf(vinimo.Colors[1].Color) + greenOf(vinimo.Colors[1].Color) + blueOf(vinimo.Colors[1].Color), 3 * 32);
  EXPECT_EQ(vinimo.Colors.back().Code, "181");
  const TThreadSeriesInfo jk = seriesByKey("JK_RITZA25");
  EXPECT_EQ(jk.Colors[2].Code, "JK85");
  EXPECT_EQ(jk.Colors.back().Code, "JK58");
}

TEST(ThreadCatalog, DefaultThreadIsNatural)
{
  EXPECT_EQ(DefaultThreadKey(), "MEISI_SF:MS101");
  TThreadColorInfo c;
  ASSERT_TRUE(FindThreadColor("MEISI_SF:MS101", c));
  EXPECT_EQ(c.Name, "Natural");
  EXPECT_EQ(c.Color, 0xFFE0D4B4u);
  EXPECT_EQ(c.Kind, TThreadKind::tkSolid);
}

TEST(ThreadCatalog, KeyRules)
{
  TThreadColorInfo c;
  EXPECT_TRUE(FindThreadColor("meisi_sf:ms101", c));
  // The colour comes back with the catalogue's spelling, not with that of the key asked for.
  EXPECT_EQ(c.Code, "MS101");
  EXPECT_FALSE(FindThreadColor("MEISI_SF", c));
  EXPECT_FALSE(FindThreadColor("MEISI_SF:", c));
  // The first ":" splits, so the code looked for is "MS037:X". It does not exist, although MS037
  // does.
  EXPECT_FALSE(FindThreadColor("MEISI_SF:MS037:X", c));
  EXPECT_FALSE(FindThreadColor("NOPE:MS101", c));
  // One key is the beginning of the other, so the whole key has to match; a prefix match could
  // return 9 for "VINIMO" or 8 for "vinimo_pm".
  EXPECT_EQ(FindThreadSeries("vinimo_pm"), 9);
  EXPECT_EQ(FindThreadSeries("VINIMO"), 8);
  EXPECT_EQ(FindThreadSeries(""), -1);
  // The same code in two series names two colours.
  TThreadColorInfo ln;
  ASSERT_TRUE(FindThreadColor("MEISI_SF:MS037", c));
  ASSERT_TRUE(FindThreadColor("MEISI_LN:MS037", ln));
  EXPECT_NE(c.Color, ln.Color);
}

TEST(ThreadCatalog, GradientAndSequenceData)
{
  TThreadColorInfo c;
  ASSERT_TRUE(FindThreadColor("MEISI_SF:MS068", c));
  EXPECT_EQ(c.Name, "Gradient Black");
  EXPECT_EQ(c.Kind, TThreadKind::tkGradient);
  const std::vector<TAlphaColor> cycle = {0xFF1B1A1C, 0xFF8D8C8D, 0xFF5B5A5C, 0xFF1B1A1C, 0xFF5B5A5C,
                                          0xFF8D8C8D, 0xFF1B1A1C, 0xFF5B5A5C, 0xFF8D8C8D, 0xFF5B5A5C};
  EXPECT_EQ(c.Cycle, cycle);
  // The spans add up to the colour's own length, which is why CycleMm can be 0 here.
  EXPECT_EQ(ThreadSpanTotal(c), 1385.0f);
  EXPECT_EQ(c.BlendMm, 20.0f);
  EXPECT_EQ(c.CycleMm, 0.0f);
  ASSERT_TRUE(FindThreadColor("LIUHUA_WL:37", c));
  EXPECT_EQ(c.Name, "rainbow");
  EXPECT_EQ(ThreadSpanTotal(c), 1420.0f);
  ASSERT_TRUE(FindThreadColor("MEISI_NM:63", c));
  EXPECT_EQ(c.Kind, TThreadKind::tkSequence);
  EXPECT_EQ(c.Cycle.size(), 8u);
  // Without spans the colours have no lengths of their own, and the caller's cycle length decides.
  EXPECT_TRUE(c.Spans.empty());
  EXPECT_EQ(c.BlendMm, 0.0f);
}

TEST(ThreadCatalog, ColourAlongAGradientWithSpans)
{
  const char* key = "MEISI_SF:MS068";
  EXPECT_EQ(ThreadColorAt(key, 0, 0.0f, 1260.0f), 0xFF1B1A1Cu);
  // The distance wraps at the colour's own 1385 mm. The 1260 mm passed in is ignored, as the spans
  // already give a length.
  EXPECT_EQ(ThreadColorAt(key, 0, 1385.0f, 1260.0f), 0xFF1B1A1Cu);
  EXPECT_EQ(ThreadColorAt(key, 0, 120.0f, 1260.0f), 0xFF8D8C8Du);
  // Negative distances wrap forwards: -10 + 1385 = 1375.
  EXPECT_EQ(ThreadColorAt(key, 0, -10.0f, 1260.0f), ThreadColorAt(key, 0, 1375.0f, 1260.0f));
  // Half way through the first boundary's blend (pos 130): the mean of dark and light.
  EXPECT_EQ(ThreadColorAt(key, 0, 65.0f, 1260.0f), BlendThreadColors(0xFF1B1A1C, 0xFF8D8C8D, 0.5f));
}

TEST(ThreadCatalog, ColourAlongASequenceWithoutSpans)
{
  TThreadColorInfo c;
  ASSERT_TRUE(FindThreadColor("MEISI_LN:MS037", c));
  EXPECT_EQ(ThreadColorAt("MEISI_LN:MS037", 0, 0.0f, 1260.0f), c.Cycle[0]);
  // Eight colours share 1260 mm in equal parts of 157.5 mm: 630 / 157.5 = 4 is the start of the
  // fifth, and 1259.9 still lies in the last.
  EXPECT_EQ(ThreadColorAt("MEISI_LN:MS037", 0, 630.0f, 1260.0f), c.Cycle[4]);
  EXPECT_EQ(ThreadColorAt("MEISI_LN:MS037", 0, 1259.9f, 1260.0f), c.Cycle[7]);
  // No cycle length at all: the colour as a whole.
  EXPECT_EQ(ThreadColorAt("MEISI_LN:MS037", 0, 300.0f, 0.0f), c.Color);
}

TEST(ThreadCatalog, SolidAndUnknownColours)
{
  // The distances include a negative one and one far beyond a cycle; neither may matter when there
  // is nothing to walk along.
  for (float d : {0.0f, 10.0f, -500.0f, 99999.0f}) {
    EXPECT_EQ(ThreadColorAt("MEISI_SF:MS101", 0, d, 1260.0f), 0xFFE0D4B4u) << d;
    EXPECT_EQ(ThreadColorAt("NOPE:1", 0xFFFFFFFF, d, 1260.0f), 0xFFFFFFFFu) << d;
    // The fallback comes back untouched, including an alpha other than FF.
    EXPECT_EQ(ThreadColorAt("", 0x12345678, d, 1260.0f), 0x12345678u) << d;
  }
}

TEST(ThreadCatalog, CycleLength)
{
  // A colour with spans answers with their sum, 1420, whatever length is passed. Without spans, or
  // with an unknown key, the passed length comes back.
  EXPECT_EQ(ThreadCycleLength("MEISI_SF:MS037", 1260.0f), 1420.0f);
  EXPECT_EQ(ThreadCycleLength("MEISI_LN:MS037", 1260.0f), 1260.0f);
  EXPECT_EQ(ThreadCycleLength("NOPE:X", 5.0f), 5.0f);
}

TEST(ThreadCatalog, BlendRoundsHalfToEven)
{
  // 0 → 1 at 0.5 is 0.5 → 0; 0 → 3 at 0.5 is 1.5 → 2; alpha is always FF.
  EXPECT_EQ(BlendThreadColors(0x00000000, 0x00010101, 0.5f), 0xFF000000u);
  EXPECT_EQ(BlendThreadColors(0x00000000, 0x00030303, 0.5f), 0xFF020202u);
  EXPECT_EQ(BlendThreadColors(0xFF102030, 0xFF405060, 0.0f), 0xFF102030u);
  EXPECT_EQ(BlendThreadColors(0xFF102030, 0xFF405060, 1.0f), 0xFF405060u);
  // Not clamped: 2 x FF = 1FE keeps its low 8 bits.
  EXPECT_EQ(BlendThreadColors(0xFF000000, 0xFFFF0000, 2.0f), 0xFFFE0000u);
}

TEST(ThreadCatalog, GradientWithoutSpansFollowsATriangle)
{
  // A gradient with a single cycle colour and 0 as its last argument gets no spans, so its span
  // total is 0.
  const TThreadColorInfo one = MakeThreadColor("X", "X", 0xFF111111, TThreadKind::tkGradient, {0xFF222222}, 0.0f);
  EXPECT_TRUE(one.Spans.empty());
  EXPECT_EQ(ThreadSpanTotal(one), 0.0f);
}

TEST(ThreadCatalog, TwistAndStrandsPerSize)
{
  struct Case {
    const char* key;
    float diameter;
    TThreadTwist twist;
    int strands;
  };
  // The size can override the series: VINIMO_PM is S-twisted as a series and at 0.5 mm, but
  // braided at 0.7 mm. A diameter of 0 falls back to the series' own twist. "MEISI_XG:anything"
  // succeeds, so the code behind the ":" need not name a colour.
  const Case cases[] = {
      {"VINIMO_PM:4", 0.7f, TThreadTwist::twBraid, 0},       {"VINIMO_PM:4", 0.5f, TThreadTwist::twS, 0},
      {"VINIMO_PM:4", 0.0f, TThreadTwist::twS, 0},           {"JK_RITZA25:JK1", 0.8f, TThreadTwist::twBraid, 16},
      {"MEISI_XG:anything", 0.3f, TThreadTwist::twBraid, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.diameter));
    TThreadTwist twist = TThreadTwist::twS;
    // No case expects -1, so a call that forgets to write the strand count fails.
    int strands = -1;
    EXPECT_TRUE(FindThreadSizeInfo(c.key, twist, strands, c.diameter));
    EXPECT_EQ(twist, c.twist);
    EXPECT_EQ(strands, c.strands);
  }
  TThreadTwist twist = TThreadTwist::twS;
  int strands = 7;
  // A key without ":" is refused here. Failure does not leave the outputs alone: it resets them to
  // twZ and 0, which the different start values make visible.
  EXPECT_FALSE(FindThreadSizeInfo("VINIMO_PM", twist, strands, 0.5f));
  EXPECT_EQ(twist, TThreadTwist::twZ);
  EXPECT_EQ(strands, 0);
  EXPECT_FALSE(FindThreadSizeInfo("NOPE:1", twist, strands, 0.5f));
}

TEST(ThreadCatalog, SizeTexts)
{
  EXPECT_EQ(ThreadSizeLabel("MEISI_SF", "en", 0.45f), "M40 (0.45 mm)");
  // The diameter has to belong to a listed size: 0.45 has the label M40, while 0.46 gets the bare
  // millimetres.
  EXPECT_EQ(ThreadSizeLabel("MEISI_SF", "en", 0.46f), "0.46 mm");
  EXPECT_EQ(ThreadSizeLabel("", "en", 0.46f), "0.46 mm");
  // Labels belong to the series, so the same 0.45 mm is #5 here and M40 above.
  EXPECT_EQ(ThreadSizeLabel("VINIMO", "en", 0.45f), "#5 (0.45 mm)");
  // The size supplies a prefix for the code: "MSZ8" + "07" at 0.8 mm. Where there is no prefix to
  // add, as at 0.5 mm or in an unknown series, the code comes back as it is.
  EXPECT_EQ(ThreadCodeForDiameter("MEISI_NM", "07", 0.8f), "MSZ807");
  EXPECT_EQ(ThreadCodeForDiameter("MEISI_NM", "07", 0.5f), "07");
  EXPECT_EQ(ThreadCodeForDiameter("NOPE", "07", 0.8f), "07");
  const TThreadSeriesInfo nm = seriesByKey("MEISI_NM");
  EXPECT_EQ(ThreadColorCodeWithPrefix(nm, 0, "01"), "MSZ601");
  // An index that yields no prefix leaves the code unchanged and is no error.
  EXPECT_EQ(ThreadColorCodeWithPrefix(nm, 5, "01"), "01");
  const TThreadSeriesInfo pm = seriesByKey("VINIMO_PM");
  // In this series the twist changes with the size, so the text has to name it; the sizes of
  // MEISI_SF below do without.
  EXPECT_EQ(ThreadSizeDisplayName(pm, 0, "en"), "0.50 mm (S-twist)");
  EXPECT_EQ(ThreadSizeDisplayName(pm, 1, "en"), "0.70 mm (Braided)");
  EXPECT_EQ(ThreadSizeDisplayName(pm, 2, "en"), "1.00 mm (Braided)");
  // The language code is matched without regard to case: "JA" gives the Japanese text.
  EXPECT_EQ(ThreadSizeDisplayName(pm, 0, "JA"), "0.50 mm（右撚り／S撚り）");
  EXPECT_EQ(ThreadSizeDisplayName(pm, 3, "en"), "");
  EXPECT_EQ(ThreadSizeDisplayName(seriesByKey("MEISI_SF"), 0, "en"), "M30 (0.35 mm)");
  // A size without a label is shown as its diameter with two decimals.
  EXPECT_EQ(ThreadSizeCaption(MakeThreadSize("", TThreadTwistOverride::tiInherit, 0, 0.6f, "")), "0.60 mm");
}

TEST(ThreadCatalog, NameTexts)
{
  EXPECT_EQ(ThreadSeriesDisplayName(seriesByKey("MEISI_SF"), "en"), "MeiSi Super Fine Waxed Linen Thread");
  EXPECT_EQ(ThreadSeriesDisplayName(seriesByKey("MEISI_SF"), "ja"), "MeiSi Super Fine (麻糸)");
  EXPECT_EQ(ThreadSeriesDisplayName(seriesByKey("VINIMO"), "en"), "Vinimo");
  EXPECT_EQ(ThreadSeriesDisplayName(seriesByKey("VINIMO"), "ja"), "ビニモ (Vinimo)");
  EXPECT_EQ(ThreadBrandDisplayName(seriesByKey("JK_RITZA25"), "de"), "Julius Koch");
  const TThreadSeriesInfo wl = seriesByKey("LIUHUA_WL");
  // This has to stop the test on a mismatch, because the second site is read next.
  ASSERT_EQ(wl.Sites.size(), 3u);
  EXPECT_EQ(ThreadSiteDisplayName(wl.Sites[1], "en"), "Phoenix (Japan)");
  EXPECT_EQ(ThreadSiteDisplayName(wl.Sites[1], "ja"), "フェニックス");
  EXPECT_EQ(ThreadTwistDisplayName(TThreadTwist::twZ, "en"), "Z-twist");
  EXPECT_EQ(ThreadTwistDisplayName(TThreadTwist::twBraid, "ja"), "編み込み");
}

TEST(ThreadCatalog, SitesPerSeries)
{
  // Listed in index order; the single site at index 9 is the one looked at below.
  const size_t counts[] = {2, 2, 2, 2, 2, 2, 3, 3, 2, 1, 3};
  for (int i = 0; i < 11; ++i) EXPECT_EQ(series(i).Sites.size(), counts[i]) << i;
  EXPECT_EQ(seriesByKey("VINIMO_PM").Sites[0].Name, "Ohto Itoten (shop)");
}

// The written content: a colour card has a name on every colour and never the same name twice,
// and a shop address is either unknown (empty) or a secure web page.
TEST(ThreadCatalog, ContentIsNamedUniquelyAndSitesAreHttps)
{
  for (int i = 0; i < ThreadSeriesCount(); ++i) {
    const TThreadSeriesInfo s = series(i);
    SCOPED_TRACE(s.Key);
    // Both sets start empty for each series: a code may return in another series, as MS037 does,
    // but not within one.
    std::set<std::string> names, codes;
    for (const TThreadColorInfo& c : s.Colors) {
      EXPECT_FALSE(c.Name.empty()) << c.Code;
      // insert reports false in second when the value is already in the set.
      EXPECT_TRUE(names.insert(c.Name).second) << "name twice: " << c.Name;
      EXPECT_TRUE(codes.insert(c.Code).second) << "code twice: " << c.Code;
      // Every catalogue colour is fully opaque.
      EXPECT_EQ(alphaOf(c.Color), 0xFF) << c.Code;
    }
    for (const TThreadSiteInfo& site : s.Sites)
      EXPECT_TRUE(site.URL.empty() || site.URL.rfind("https://", 0) == 0) << site.Name << " " << site.URL;
  }
}

} // namespace

// The thread list: rows per thread and size (largest count first, first appearance on ties),
// the row texts of catalogue threads and of keys the catalogue lacks, the [Link] mark only for a
// series with a shop whose page is known, the panel's layout and the rows found under the pointer.
#include "canvas/ThreadListPanel.h"

#include "document/Options.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeKind.h"
#include "geometry/ShapeList.h"
#include "stitching/ThreadCatalog.h"
#include "support/NullPainter.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using namespace skivora;

namespace {

struct Doc {
  TShapeList doc;
  TSK_Options options;
  ~Doc() { doc.clearAll(); }

  TSK_Path& hole(const std::string& code = "", float diameter = 0.0f)
  {
    auto s = std::make_unique<TSK_Path>(36, 0xFF000000, 1.0f, TStrokeDash::Solid, doc.getNextID());
    s->drawDotPath({0.0f, 0.0f}, 0.5f);
    s->FShapeType = TShapeKind::StitchHole;
    s->FThreadCode = code;
    s->FThreadDiameter = diameter;
    TSK_Path& added = *s;
    doc.add(std::move(s), 0);
    return added;
  }
};

TEST(ThreadListPanel, DefaultAndVinimoRows)
{
  Doc d;
  for (int i = 0; i < 3; ++i) d.hole("VINIMO:White", 0.45f);
  for (int i = 0; i < 12; ++i) d.hole();
  const auto rows = ThreadListRows(d.doc, d.options, "en");
  ASSERT_EQ(rows.size(), 2u);
  // Neither series has a shop whose page is known: no "[Link]".
  EXPECT_EQ(rows[0].text, "MeiSi Super Fine Waxed Linen Thread MS101 Natural  M40 (0.45 mm)  x12");
  EXPECT_EQ(rows[0].swatch, 0xFFE0D4B4u);
  EXPECT_EQ(rows[1].text, "Vinimo White White  #5 (0.45 mm)  x3");
  EXPECT_EQ(rows[1].seriesKey, "VINIMO");
}

TEST(ThreadListPanel, SizesAndKeys)
{
  Doc d;
  d.hole("MEISI_SF:MS101", 0.45f);
  d.hole("meisi_sf:ms101", 0.4505f);
  d.hole("MEISI_SF:MS101", 0.55f);
  d.hole("NOPE:7", 0.45f);
  d.hole("MEISI_NM:07", 0.8f);
  const auto rows = ThreadListRows(d.doc, d.options, "en");
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].count, 2);
  EXPECT_EQ(rows[1].text, "MeiSi Super Fine Waxed Linen Thread MS101 Natural  M50 (0.55 mm)  x1");
  EXPECT_EQ(rows[2].text, "NOPE:7  0.45 mm  x1");
  EXPECT_EQ(rows[2].swatch, 0xFF808080u);
  EXPECT_EQ(rows[3].text.substr(0, 42), "MeiSi NANMEI Braid Waxed Polyester Thread ");
  EXPECT_NE(rows[3].text.find(" MSZ807 "), std::string::npos);
  // A key the catalogue lacks in a series with a shop page still links to it; one in a series
  // without a known page does not.
  Doc e;
  e.hole("JK_RITZA25:999", 0.8f);
  e.hole("VINIMO:999", 0.45f);
  e.hole("VINIMO:999", 0.45f);
  const auto unknown = ThreadListRows(e.doc, e.options, "en");
  ASSERT_EQ(unknown.size(), 2u);
  EXPECT_EQ(unknown[0].text, "VINIMO:999  #5 (0.45 mm)  x2");
  EXPECT_EQ(unknown[1].text, "JK_RITZA25:999  0.80 mm  x1  [Link]");
  // No key and no last thread: left out.
  Doc f;
  f.options.LastThreadCode.clear();
  f.hole();
  EXPECT_TRUE(ThreadListRows(f.doc, f.options, "en").empty());
}

TEST(ThreadListPanel, SiteCounts)
{
  EXPECT_EQ(ThreadSiteCount(""), 0);
  EXPECT_EQ(ThreadSiteCount("NOPE"), 0);
  // Only the shops whose page is known count: a click opens them.
  struct Case {
    const char* series;
    int sites;
  };
  for (const Case& c : {Case{"MEISI_SF", 0}, Case{"LIUHUA_WL", 0}, Case{"vinimo_pm", 0}, Case{"JK_RITZA25", 1}})
    EXPECT_EQ(ThreadSiteCount(c.series), c.sites) << c.series;
  // Of the 11 series, one has a shop page.
  int linked = 0;
  for (int i = 0; i < ThreadSeriesCount(); ++i) {
    TThreadSeriesInfo series;
    GetThreadSeries(i, series);
    if (ThreadSiteCount(series.Key) > 0) ++linked;
  }
  EXPECT_EQ(ThreadSeriesCount(), 11);
  EXPECT_EQ(linked, 1);
}

class MeasuringPainter : public test::NullPainter {
public:
  std::vector<TRectF> fills, texts;
  void fillRect(const TRectF& r, float) override { fills.push_back(r); }
  TPointF textExtent(std::string_view text) const override { return {5.0f * float(text.size()), 13.0f}; }
  void fillText(const TRectF& r, std::string_view, float) override { texts.push_back(r); }
};

TEST(ThreadListPanel, LayoutAndHits)
{
  Doc d;
  d.hole("JK_RITZA25:JK1", 0.8f);
  d.hole("NOPE:1");
  ThreadListPanel panel;
  MeasuringPainter canvas;
  panel.PaintThreadLabels(canvas, &d.doc, d.options, "en", true, -1);
  const std::string first = "Julius Koch Ritza 25 Tiger Thread JK1 White  0.80 mm  x1  [Link]";
  const float W = 5.0f * float(first.size()) + 44.0f;
  const float H = 18.0f * 2.0f + 12.0f;
  ASSERT_FALSE(canvas.fills.empty());
  EXPECT_EQ(canvas.fills[0], (TRectF{10.0f, 600.0f - 10.0f - H, 10.0f + W, 590.0f}));
  EXPECT_EQ(canvas.texts[0].Left, 48.0f);
  std::string key;
  const float y1 = 600.0f - 10.0f - H + 6.0f;
  EXPECT_TRUE(panel.FindThreadLinkAt({20.0f, y1 + 5.0f}, key));
  EXPECT_EQ(key, "JK_RITZA25");
  EXPECT_EQ(panel.linkRowAt({20.0f, y1 + 5.0f}), 0);
  // The second row names no series with sites: a hit, but no link.
  EXPECT_TRUE(panel.FindThreadLinkAt({20.0f, y1 + 23.0f}, key));
  EXPECT_EQ(key, "NOPE");
  EXPECT_EQ(panel.linkRowAt({20.0f, y1 + 23.0f}), -1);
  EXPECT_FALSE(panel.FindThreadLinkAt({500.0f, 10.0f}, key));
  panel.clear();
  EXPECT_FALSE(panel.FindThreadLinkAt({20.0f, y1 + 5.0f}, key));
}

TEST(ThreadListPanel, TheListMovesUpPastTheDrawingsTexts)
{
  const TPointF size{200.0f, 48.0f};
  const TRectF note{20.0f, 560.0f, 300.0f, 575.0f};   // in the lower-left corner
  const TRectF above{20.0f, 520.0f, 100.0f, 535.0f};  // just above it
  const TRectF aside{500.0f, 540.0f, 600.0f, 590.0f}; // beside the list
  const TRectF column{20.0f, 0.0f, 300.0f, 600.0f};   // leaves no room
  const struct {
    std::vector<TRectF> texts;
    float top;
  } cases[] = {
      {{}, 542.0f}, {{note}, 508.0f}, {{note, above}, 468.0f}, {{aside}, 542.0f}, {{column}, 542.0f},
  };
  for (const auto& c : cases) EXPECT_EQ(ThreadListTop(size, 600.0f, c.texts), c.top) << c.texts.size();

  Doc d;
  d.hole();
  ThreadListPanel panel;
  MeasuringPainter canvas;
  panel.PaintThreadLabels(canvas, &d.doc, d.options, "en", true, -1, {{0.0f, 570.0f, 900.0f, 600.0f}});
  ASSERT_FALSE(canvas.fills.empty());
  EXPECT_LE(canvas.fills[0].Bottom, 570.0f);
}

} // namespace

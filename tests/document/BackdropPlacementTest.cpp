// PDF pages as trace pictures: 300 DPI with each side rounded; a page over the picture limit at
// 300 DPI is drawn at the resolution that fits and keeps its true width; pages of no size give
// nothing; page names carry the page number only for files of several pages; new pages go 10 mm
// right of the backdrops there, or to (0, 0) when their right edge is 0; an added picture gets what
// the pictures there leave of the document's budget; kept entries (stored backdrops whose picture
// could not be had) stay in their places when a backdrop is deleted, and a picture put in a kept
// entry's place takes its position, turn, resolution and place in the painting order.
#include "document/BackdropPlacement.h"

#include "platform/Json.h"
#include "support/PictureBytes.h"
#include "translations/LanguageTable.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace skivora;

namespace {

std::unique_ptr<TBackdrop> pictureAt(TPointF leftTop, uint32_t w, uint32_t h)
{
  auto b = std::make_unique<TBackdrop>();
  EXPECT_TRUE(b->setPicture(test::pngHeader(w, h)));
  b->setDPI(300);
  b->FLeftTop = leftTop;
  return b;
}

} // namespace

TEST(BackdropPlacement, PagesAreDrawnAt300DpiRounded)
{
  struct Case {
    double w, h;
    int px, py;
  };
  // A4, A5 landscape, US letter.
  for (const Case c : {Case{595, 842, 2479, 3508}, Case{595.3, 419.5, 2480, 1748}, Case{612, 792, 2550, 3300}}) {
    SCOPED_TRACE(c.w);
    const auto r = PdfPageRasterSize(c.w, c.h);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->width, c.px);
    EXPECT_EQ(r->height, c.py);
    EXPECT_EQ(r->dpi, 300.0f);
  }
}

TEST(BackdropPlacement, PageOver100MegapixelsIsDrawnAtTheResolutionThatFits)
{
  // 40 x 40 inches: 12000 x 12000 pixels (144 megapixels) at 300 DPI.
  const auto r = PdfPageRasterSize(2880, 2880);
  ASSERT_TRUE(r.has_value());
  const uint64_t pixels = uint64_t(r->width) * uint64_t(r->height);
  EXPECT_LE(pixels, kMaxBackdropPixels);
  EXPECT_GE(pixels, kMaxBackdropPixels * 99 / 100);
  EXPECT_LT(r->dpi, 300.0f);
  EXPECT_NEAR(r->dpi, 250.0f, 0.5f);
  // The page keeps its true size: 1016 mm wide and high.
  EXPECT_NEAR(r->width / r->dpi * 25.4f, 1016.0f, 0.01f);
  EXPECT_NEAR(r->height / r->dpi * 25.4f, 1016.0f, 0.2f);
}

TEST(BackdropPlacement, LongThinPagesAndSmallLimitsStayWithinTheLimit)
{
  struct Case {
    double w, h;
    uint64_t limit;
  };
  for (const Case c :
       {Case{100, 100, 100}, Case{10, 14000, 5000}, Case{14000, 3, 1000}, Case{842, 595, 1}, Case{1, 144000, 10}}) {
    SCOPED_TRACE(c.limit);
    const auto r = PdfPageRasterSize(c.w, c.h, c.limit);
    ASSERT_TRUE(r.has_value());
    EXPECT_LE(uint64_t(r->width) * uint64_t(r->height), c.limit);
    EXPECT_GE(r->width, 1);
    EXPECT_GE(r->height, 1);
    EXPECT_GT(r->dpi, 0.0f);
  }
}

TEST(BackdropPlacement, PagesOfNoSizeGiveNoPicture)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  for (const auto& [w, h] : {std::pair{0.0, 100.0}, {100.0, -1.0}, {nan, 100.0}, {100.0, inf}, {1e9, 10.0}})
    EXPECT_FALSE(PdfPageRasterSize(w, h).has_value()) << w << " x " << h;
}

TEST(BackdropPlacement, PageNamesCarryTheNumberOnlyForSeveralPages)
{
  EXPECT_EQ(PdfPageBackdropName("plan", 1, 1), "plan");
  EXPECT_EQ(PdfPageBackdropName("plan", 1, 3), "plan1");
  EXPECT_EQ(PdfPageBackdropName("plan", 3, 3), "plan3");
}

TEST(BackdropPlacement, NewPagesGoRightOfTheBackdropsOrToTheOrigin)
{
  BackdropState state;
  EXPECT_EQ(GetBackdropsRightEdge(state), 0.0f);
  EXPECT_EQ(NextPdfPageLeftTop(state), (TPointF{0, 0}));
  // 3000 px at 300 DPI: 254 mm wide, all of it left of 0.
  state.FBackdrops.push_back(pictureAt({-300, 40}, 3000, 1500));
  EXPECT_EQ(GetBackdropsRightEdge(state), 0.0f);
  EXPECT_EQ(NextPdfPageLeftTop(state), (TPointF{0, 0}));
  state.FBackdrops.push_back(pictureAt({5, 40}, 3000, 1500));
  EXPECT_NEAR(GetBackdropsRightEdge(state), 259.0f, 1e-3f);
  EXPECT_NEAR(NextPdfPageLeftTop(state).x, 269.0f, 1e-3f);
  EXPECT_EQ(NextPdfPageLeftTop(state).y, 0.0f);
}

// A picture added to a document gets what the pictures already there leave of the budget.
TEST(BackdropPlacement, AddedPicturesGetWhatTheDocumentsPicturesLeave)
{
  BackdropState state;
  state.FBackdrops.push_back(pictureAt({0, 0}, 9000, 9000));
  state.FBackdrops.push_back(pictureAt({0, 0}, 9000, 9000));
  // 200 million pixels less 2 x 81 million leave 38 million.
  PictureBudget left = PictureBudgetLeft(state);
  EXPECT_FALSE(left.fits(64, 9000ull * 9000));
  EXPECT_TRUE(left.fits(64, 6000ull * 6000));
  EXPECT_TRUE(left.take(64, 6000ull * 6000));
  EXPECT_FALSE(left.take(64, 2000ull * 2000));
  EXPECT_EQ(left.refused(), 1);
  EXPECT_EQ(BackdropNotAddedText(),
            "The picture is not added: the pictures of one document may hold 128 MB and 200 million pixels in all.");
  // The chosen language's phrase, with the same numbers.
  EXPECT_EQ(BackdropNotAddedText(builtInPhrase("de", "BackdropNotAdded")),
            "Das Bild wird nicht hinzugefügt: Die Bilder eines Dokuments dürfen zusammen 128 MB und 200 Millionen "
            "Pixel umfassen.");
  EXPECT_EQ(BackdropPicturesRefusedText(3, builtInPhrase("ja", "BackdropPicturesRefused")),
            "このファイルの背景画像 3 件は表示されません: 1つの文書の画像は合計 128 MB、200 百万ピクセルまでです。");
  // An imported phrase whose placeholders do not fit falls back to English.
  EXPECT_EQ(BackdropPicturesRefusedText(3, "%s Bilder"),
            "3 backdrop picture(s) of this file are not shown: the pictures of one document may hold 128 MB and 200 "
            "million pixels in all.");
}

namespace {

// What the document writes, each entry by its "fullpath".
std::vector<std::string> writtenPaths(const BackdropState& backdrops)
{
  std::vector<std::string> paths;
  for (const JsonValue& stored : backdrops.backdropObjects()) paths.push_back(stored["fullpath"].get<std::string>());
  return paths;
}

// a.png, kept b.png, c.png, kept d.png, kept e.png
BackdropState shownAndKept()
{
  BackdropState backdrops;
  for (const char* name : {"a.png", "c.png"}) {
    backdrops.FBackdrops.push_back(pictureAt({0, 0}, 30, 30));
    backdrops.FBackdrops.back()->FFullPath = name;
  }
  const auto kept = [](const char* name) {
    return JsonValue{{"fullpath", name}, {"topleft", JsonValue::array({40.0, 50.0})},
                     {"angle", "15.0"},  {"rotc", JsonValue::array({1.0, 2.0})},
                     {"dpi", "150.0"},   {"w", "5.08"},
                     {"h", "5.08"}};
  };
  backdrops.FKeptBackdrops = {{1, kept("b.png")}, {2, kept("d.png")}, {2, kept("e.png")}};
  return backdrops;
}

} // namespace

TEST(BackdropPlacement, KeptEntriesKeepTheirPlacesWhenABackdropIsDeleted)
{
  BackdropState backdrops = shownAndKept();
  ASSERT_EQ(writtenPaths(backdrops), (std::vector<std::string>{"a.png", "b.png", "c.png", "d.png", "e.png"}));
  DeleteBackdrop(backdrops, 0);
  EXPECT_EQ(writtenPaths(backdrops), (std::vector<std::string>{"b.png", "c.png", "d.png", "e.png"}));
  DeleteKeptBackdrop(backdrops, 1);
  EXPECT_EQ(writtenPaths(backdrops), (std::vector<std::string>{"b.png", "c.png", "e.png"}));
  DeleteBackdrop(backdrops, 0);
  EXPECT_EQ(writtenPaths(backdrops), (std::vector<std::string>{"b.png", "e.png"}));
  EXPECT_TRUE(backdrops.FBackdrops.empty());
}

TEST(BackdropPlacement, APictureInAKeptPlaceTakesItsPlacingAndPlaceInTheList)
{
  struct Case {
    size_t kept;
    size_t index; // in FBackdrops
    std::vector<std::string> written;
  };
  const Case cases[] = {
      {0, 1, {"a.png", "new", "c.png", "d.png", "e.png"}},
      {1, 2, {"a.png", "b.png", "c.png", "new", "e.png"}},
      {2, 2, {"a.png", "b.png", "c.png", "d.png", "new"}},
  };
  for (const Case& c : cases) {
    BackdropState backdrops = shownAndKept();
    auto picture = pictureAt({0, 0}, 30, 30); // 300 DPI as added
    picture->FFullPath = "new";
    TBackdrop* placed = picture.get();
    EXPECT_EQ(PutInKeptPlace(backdrops, c.kept, std::move(picture)), c.index) << c.kept;
    EXPECT_EQ(backdrops.FBackdrops[c.index].get(), placed) << c.kept;
    EXPECT_EQ(writtenPaths(backdrops), c.written) << c.kept;
    EXPECT_EQ(backdrops.FKeptBackdrops.size(), 2u) << c.kept;
    EXPECT_EQ(placed->FLeftTop, (TPointF{40, 50})) << c.kept;
    EXPECT_EQ(placed->FAngle, 15.0f) << c.kept;
    EXPECT_EQ(placed->Dpi(), 150.0f) << c.kept;
    EXPECT_EQ(placed->FRotationCenter, (TPointF{1, 2})) << c.kept;
    EXPECT_EQ(placed->undoCount(), 1u) << "the stored placing is its first state";
    EXPECT_TRUE(placed->hasPicture()) << c.kept;
  }
}

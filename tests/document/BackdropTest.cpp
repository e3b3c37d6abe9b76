// Trace pictures: size from pixels and resolution, the rotation centre kept through a new
// resolution, the backdrop's own undo (the rotation centre with it), the stored "zipbmp" form
// whose entry is read whatever its picture format (found from the bytes), and the budget the
// pictures of one document share, checked from each format's header before the picture is
// unpacked.
#include "document/Backdrop.h"

#include "platform/Base64.h"
#include "platform/Json.h"
#include "platform/ZipArchive.h"
#include "support/HostilePictures.h"
#include "support/PictureBytes.h"

#include <gtest/gtest.h>

using namespace skivora;

namespace {

// Makes a backdrop in the state the tests start from: 300 DPI, the rotation centre in the middle
// and one undo state recorded. The picture bytes are a PNG header only, which is enough because
// the size is read from the header.
TBackdrop picture(uint32_t w, uint32_t h)
{
  TBackdrop b;
  EXPECT_TRUE(b.setPicture(test::pngHeader(w, h)));
  b.setDPI(300);
  // Must follow setDPI, since Width() and Height() come from pixels and resolution: 300 pixels at
  // 300 DPI are 25.4 mm, so the centre is (12.7, 12.7), measured from the left top corner.
  b.FRotationCenter = {b.Width() / 2, b.Height() / 2};
  // Recorded last, so that undoing back to the first state brings back this resolution and centre.
  b.addCurrentStateToUndo();
  return b;
}

} // namespace

TEST(Backdrop, SizeFollowsPixelsAndResolution)
{
  const TBackdrop b = picture(3000, 1500);
  // 3000 pixels / 300 DPI * 25.4 mm = 254 mm.
  EXPECT_NEAR(b.Width(), 254.0f, 1e-3f);
  EXPECT_NEAR(b.Height(), 127.0f, 1e-3f);
  EXPECT_NEAR(b.FRotationCenter.x, 127.0f, 1e-3f);
  EXPECT_NEAR(b.FRotationCenter.y, 63.5f, 1e-3f);
}

TEST(Backdrop, NewResolutionHalvesAboutTheSameCentre)
{
  TBackdrop b = picture(3000, 1500);
  b.FLeftTop = {10, 20};
  // Taken before the edit and as a point of the document: corner (10, 20) plus half the size gives
  // (137, 83.5). FRotationCenter itself is relative to the corner, so it could not show that the
  // picture shrinks about a fixed point.
  const TPointF centre = b.GetBackdropRotationCentre();
  b.applyEdits(b.FLeftTop, 0.0f, 600.0f);
  EXPECT_NEAR(b.Width(), 127.0f, 1e-3f);
  EXPECT_NEAR(b.Height(), 63.5f, 1e-3f);
  EXPECT_NEAR(b.GetBackdropRotationCentre().x, centre.x, 1e-3f);
  EXPECT_NEAR(b.GetBackdropRotationCentre().y, centre.y, 1e-3f);
}

TEST(Backdrop, UndoNeedsTwoStatesAndRedoRestores)
{
  TBackdrop b = picture(300, 300);
  EXPECT_TRUE(b.performUndo().isEmpty()) << "only the first state: nothing to undo";
  b.FLeftTop = {5, 5};
  b.FAngle = 30;
  // States are recorded after a change, not before it. The newest state is therefore the current
  // one, and undo goes to the state below it.
  b.addCurrentStateToUndo();
  const TBackdropUndoValues undone = b.performUndo();
  EXPECT_FALSE(undone.isEmpty());
  EXPECT_EQ(b.FLeftTop, (TPointF{0, 0}));
  EXPECT_EQ(b.FAngle, 0.0f);
  b.performRedo();
  EXPECT_EQ(b.FLeftTop, (TPointF{5, 5}));
  EXPECT_EQ(b.FAngle, 30.0f);
  // At the newest state a redo has nothing to bring back, and says so by empty values.
  EXPECT_TRUE(b.performRedo().isEmpty());
}

// Regression: a state held the corner, angle and resolution only, so undoing a drag of the
// rotation centre (which shifts the corner to keep a turned picture in place) left the centre
// where the drag put it.
TEST(Backdrop, UndoAndRedoOfAMovedRotationCentre)
{
  TBackdrop b = picture(300, 300); // 25.4 mm square, centre (12.7, 12.7)
  b.FAngle = 30;
  b.addCurrentStateToUndo();
  // Remembered while the old centre still applies; this is the point that must not move when the
  // centre does.
  const TPointF corner = b.GetBackdropRotatedCorner();
  b.FRotationCenter = {5, 20};
  // Uses the new centre, so it has to come after the assignment above. Moving FLeftTop moves the
  // turned corner by the same amount, so adding the difference puts the corner back where it was.
  b.FLeftTop = b.FLeftTop + (corner - b.GetBackdropRotatedCorner());
  const TPointF movedLeftTop = b.FLeftTop;
  b.addCurrentStateToUndo();

  // Three states exist by now. One undo goes to the second, which is turned by 30 degrees about
  // the middle, and not to the unturned first.
  ASSERT_FALSE(b.performUndo().isEmpty());
  EXPECT_NEAR(b.FRotationCenter.x, 12.7f, 1e-4f);
  EXPECT_NEAR(b.FRotationCenter.y, 12.7f, 1e-4f);
  EXPECT_EQ(b.FLeftTop, (TPointF{0, 0}));
  EXPECT_NEAR(b.GetBackdropRotatedCorner().x, corner.x, 1e-4f) << "the picture stays where it was";
  EXPECT_NEAR(b.GetBackdropRotatedCorner().y, corner.y, 1e-4f);

  ASSERT_FALSE(b.performRedo().isEmpty());
  EXPECT_EQ(b.FRotationCenter, (TPointF{5, 20}));
  EXPECT_EQ(b.FLeftTop, movedLeftTop);
}

TEST(Backdrop, RotatedCornerTurnsAboutTheCentre)
{
  TBackdrop b = picture(300, 300); // 25.4 mm square
  b.FAngle = 180;
  // Half a turn about (12.7, 12.7) takes the corner (0, 0) to (25.4, 25.4).
  const TPointF c = b.GetBackdropRotatedCorner();
  EXPECT_NEAR(c.x, 25.4f, 1e-3f);
  EXPECT_NEAR(c.y, 25.4f, 1e-3f);
  EXPECT_TRUE(b.contains({1, 1}));
  EXPECT_FALSE(b.contains({-1, 1})) << "the unrotated rectangle is what is hit";
}

TEST(Backdrop, TwoSavesWriteTheSameZipbmpOfOnePngEntry)
{
  TBackdrop b = picture(3000, 1500);
  // Both calls must give the same bytes, so nothing that changes between saves, such as the
  // current time in the ZIP entry, may get into the text.
  const JsonValue first = b.ToJson();
  const JsonValue second = b.ToJson();
  EXPECT_EQ(first["zipbmp"], second["zipbmp"]);
  EXPECT_EQ(first, second);
  const std::string text = first["zipbmp"].get<std::string>();
  // Base64 lines hold 76 characters and a two-character line break, so breaks start at 76, 154,
  // 232 and so on.
  for (size_t i = 76; i < text.size(); i += 78) EXPECT_EQ(text.substr(i, 2), "\r\n");
  const ZipReader zip(*Base64Decode(text));
  ASSERT_EQ(zip.entries().size(), 1u);
  EXPECT_EQ(zip.entries()[0].name, "trace_image.bmp");
  // The entry holds the picture's bytes unchanged: a PNG stays a PNG in spite of the ".bmp" entry
  // name.
  EXPECT_EQ(zip.read(0, 1 << 20), test::pngHeader(3000, 1500));
  EXPECT_EQ(first["dpi"], "300.0");

  TBackdrop read;
  read.loadJson(JsonDocument::parse(writeJsonText(first)).root());
  EXPECT_EQ(read.pixelWidth(), 3000u);
  EXPECT_EQ(read.ToJson()["zipbmp"], first["zipbmp"]);
}

TEST(Backdrop, StoredValuesAreCheckedWhenRead)
{
  const JsonValue stored{{"fullpath", "x.png"}, {"topleft", {1.0, 2.0}}, {"angle", "15.0"}, {"dpi", "-3"}, {"w", 10.0},
                         {"h", "nan"},          {"zipbmp", "QQ=="}};
  TBackdrop b;
  b.loadJson(JsonDocument::parse(writeJsonText(stored)).root());
  EXPECT_EQ(b.Dpi(), 300.0f) << "a resolution not above 0 reads as 300";
  EXPECT_EQ(b.FAngle, 15.0f);
  EXPECT_EQ(b.Height(), 0.0f);
  // No centre is stored here, so it becomes half the stored size: 10 / 2 = 5 across, and 0 down
  // because the height "nan" reads as 0.
  EXPECT_EQ(b.FRotationCenter, (TPointF{5, 0}));
  EXPECT_FALSE(b.hasPicture());
  EXPECT_EQ(b.ToJson()["zipbmp"], "QQ==") << "a picture that cannot be shown keeps its text";

  TBackdrop huge;
  EXPECT_FALSE(huge.setPicture(test::pngHeader(20000, 10000))) << "over 100 megapixels";
  const std::string twoEntries =
      Base64Encode(WriteZip({{"a", test::pngHeader(2, 2), 315532800}, {"b", test::pngHeader(2, 2), 315532800}}), 76);
  // Each entry would be a readable picture by itself; the archive is turned down because it holds
  // two.
  EXPECT_FALSE(huge.decodeZippedBitmap(twoEntries));
}

TEST(Backdrop, AZipbmpEntryIsReadWhateverItsPictureFormat)
{
  std::string coreBmp = "BM" + std::string(12, '\0'); // the oldest information header: 16-bit sizes
  // After the 14-byte file header come the information header's own length, 12, then width 40 and
  // height 30 in two bytes each, 1 plane and 24 bits per pixel.
  test::appendLittleEndian(coreBmp, 12, 4);
  test::appendLittleEndian(coreBmp, 40, 2);
  test::appendLittleEndian(coreBmp, 30, 2);
  test::appendLittleEndian(coreBmp, 1, 2);
  test::appendLittleEndian(coreBmp, 24, 2);
  // The length 13 is given because the literal contains zero bytes, at which a plain C string
  // would end. Width 40 (0x28) and height 30 (0x1e) are stored low byte first.
  const std::string gif = std::string("GIF89a\x28\0\x1e\0\x80\0\0", 13);
  const struct {
    const char* what;
    std::string bytes;
    bool kept;
  } cases[] = {
      {"PNG", test::pngHeader(40, 30), true},
      {"BMP", test::bmpHeader(40, 30), true},
      {"BMP stored top down", test::bmpHeader(40, -30), true},
      {"BMP of the oldest header", coreBmp, true},
      {"JPEG", test::jpegHeader(40, 30), true},
      {"progressive JPEG", test::jpegHeader(40, 30, 0xC2), true},
      {"JPEG stating its size after 200 KiB of metadata", test::jpegHeader(40, 30, 0xC0, 200 << 10), true},
      {"GIF", gif, true},
      {"JPEG whose scan comes before its size", "\xFF\xD8" + test::jpegSegment(0xDA, "xx") + test::jpegHeader(40, 30),
       false},
      {"JPEG cut short before its size", test::jpegHeader(40, 30).substr(0, 40), false},
      {"BMP of no width", test::bmpHeader(0, 30), false},
      {"no picture", "hello, world", false},
  };
  for (const auto& c : cases) {
    const std::string text = EncodeZippedPicture(c.bytes, "trace_image.bmp");
    TBackdrop b;
    b.loadJson(JsonDocument::fromValue(test::backdropObject("p.bmp", text)).root());
    ASSERT_EQ(b.hasPicture(), c.kept) << c.what;
    // Refused means over a limit. A picture that cannot be read is not shown either, but must not
    // be reported as refused.
    EXPECT_FALSE(b.pictureRefused()) << c.what;
    EXPECT_EQ(b.ToJson()["zipbmp"], text) << c.what << ": the text is written back as it came";
    if (!c.kept) continue;
    EXPECT_EQ(b.pictureBytes(), c.bytes) << c.what;
    EXPECT_EQ(b.pixelWidth(), 40u) << c.what;
    // The top-down BMP states its height as -30, which has to read as 30.
    EXPECT_EQ(b.pixelHeight(), 30u) << c.what;
    // 254 DPI is 10 pixels per millimetre, so 40 x 30 pixels become 4 x 3 mm.
    b.setDPI(254);
    EXPECT_NEAR(b.Width(), 4.0f, 1e-5f) << c.what;
    EXPECT_NEAR(b.Height(), 3.0f, 1e-5f) << c.what;
  }
}

TEST(Backdrop, PicturesShareOneBudgetAndThoseBeyondItAreNeverUnpacked)
{
  // The pictures of one document in order: what fits is kept, what does not is counted refused.
  struct Case {
    const char* what;
    std::vector<std::pair<uint32_t, uint64_t>> pictures; // side of a square picture, unpacked bytes
    std::vector<bool> kept;
  };
  // A refused picture uses up nothing: after two of 81 million pixels 38 million are left, which
  // the third exceeds and the 10 x 10 one still fits. In the last case 100 million pixels would
  // fit, so it is the unpacked size that refuses the picture.
  const std::vector<Case> cases = {
      {"pixels: two of 81 million fit the 200 million, a third does not, a small one still does",
       {{9000, 64}, {9000, 64}, {9000, 64}, {10, 64}},
       {true, true, false, true}},
      {"bytes: 60 + 60 MiB fit the 128 MiB, a third does not, a small one still does",
       {{10, 60ull << 20}, {10, 60ull << 20}, {10, 60ull << 20}, {10, 64}},
       {true, true, false, true}},
      {"the reported picture: 256 MiB of zeros under a 10,000 x 10,000 header",
       {{10, 64}, {10000, test::kHostileEntryBytes}, {10, 64}},
       {true, false, true}},
  };
  for (const test::PictureHeaderMaker& format : test::kHeaderMakers) {
    for (const Case& c : cases) {
      // One budget for all pictures of a case, new for the next case; the order of the pictures
      // decides which are kept.
      PictureBudget budget;
      int refused = 0;
      for (size_t i = 0; i < c.pictures.size(); ++i) {
        const auto [side, bytes] = c.pictures[i];
        const std::string text = test::zeroPaddedPictureText(format.make(side, side), bytes);
        TBackdrop b;
        b.loadJson(JsonDocument::fromValue(test::backdropObject("p.png", text)).root(), budget);
        EXPECT_EQ(b.hasPicture(), c.kept[i]) << format.format << ", " << c.what << ", picture " << i;
        // Every header here can be read, so a picture that is not kept can only have been refused.
        EXPECT_EQ(b.pictureRefused(), !c.kept[i]) << format.format << ", " << c.what << ", picture " << i;
        if (b.hasPicture()) {
          EXPECT_EQ(b.pictureBytes().size(), bytes) << format.format << ", " << c.what << ", picture " << i;
        }
        EXPECT_EQ(b.ToJson()["zipbmp"], text)
            << "a refused picture keeps its text: " << format.format << ", " << c.what;
        refused += c.kept[i] ? 0 : 1;
      }
      EXPECT_EQ(budget.refused(), refused) << format.format << ", " << c.what;
    }

    // Alone, a backdrop has the whole budget; the reported picture is over it all the same.
    TBackdrop alone;
    EXPECT_FALSE(
        alone.decodeZippedBitmap(test::zeroPaddedPictureText(format.make(10000, 10000), test::kHostileEntryBytes)))
        << format.format;
    EXPECT_TRUE(alone.pictureRefused()) << format.format;
    // The same pixel size with 64 bytes is accepted, which shows that 100 million pixels are still
    // allowed. Reusing the object also checks that a successful read clears the earlier refusal.
    EXPECT_TRUE(alone.decodeZippedBitmap(test::zeroPaddedPictureText(format.make(10000, 10000), 64))) << format.format;
    EXPECT_FALSE(alone.pictureRefused()) << format.format;
    // A header stating more pixels than any picture may have is refused whatever the entry holds.
    EXPECT_FALSE(alone.decodeZippedBitmap(test::zeroPaddedPictureText(format.make(60000, 60000), 1 << 20)))
        << format.format;
    // 200 million pixels would just fill a whole document's budget, so this checks the limit for a
    // single picture.
    EXPECT_FALSE(alone.setPicture(format.make(20000, 10000))) << format.format << ": over 100 megapixels";
  }
}

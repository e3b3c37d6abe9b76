// Backdrop pictures at the model's limits in the window, offscreen: a valid PNG of 10,000 x 10,000
// pixels stored in a document is decoded (Qt's own allocation limit is raised to what the model
// accepts), while a picture that cannot be decoded is named with its reason; saving keeps both
// pictures' stored texts as they came. A document's BMP, JPEG and GIF pictures show too, and a
// header stating too many pixels is never given to the decoder.
#include "document/Backdrop.h"
#include "document/BackdropState.h"
#include "document/DocumentState.h"
#include "document/FileReplace.h"
#include "platform/Json.h"
#include "shell/ui/DocumentController.h"
#include "shell/ui/PictureFiles.h"
#include "shell/ui/TfrmSkiv.h"
#include "support/DeflateSupport.h"
#include "support/HostilePictures.h"
#include "support/ScriptedWindowPrompts.h"
#include "support/TestEnvironment.h"

#include <QAction>
#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <gtest/gtest.h>
#include <zlib.h>

using namespace skivora;
using namespace skivora::ui;
namespace fs = std::filesystem;

namespace {

void appendBigEndian(std::string& out, uint32_t v)
{
  for (int shift = 24; shift >= 0; shift -= 8) out += char((v >> shift) & 0xFF);
}

void appendChunk(std::string& png, const char* type, const std::string& data)
{
  appendBigEndian(png, uint32_t(data.size()));
  const std::string body = std::string(type, 4) + data;
  png += body;
  appendBigEndian(png, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
}

// An 8-bit RGB PNG of one grey, compressed row by row (the raw rows are never held whole).
std::string greyPng(uint32_t width, uint32_t height, bool truncated = false)
{
  std::string png = "\x89PNG\r\n\x1a\n";
  std::string header;
  appendBigEndian(header, width);
  appendBigEndian(header, height);
  header += std::string("\x08\x02\x00\x00\x00", 5);
  appendChunk(png, "IHDR", header);

  z_stream z{};
  deflateInit(&z, Z_BEST_COMPRESSION);
  std::string row(1 + size_t(width) * 3, char(0x80));
  row[0] = 0; // no filter
  std::string data;
  std::string out(1 << 16, '\0');
  for (uint32_t y = 0; y < height; ++y)
    skivora::test::deflateInto(z, row, y + 1 == height ? Z_FINISH : Z_NO_FLUSH, out, data);
  deflateEnd(&z);
  if (truncated) data.resize(data.size() / 2);
  appendChunk(png, "IDAT", data);
  appendChunk(png, "IEND", "");
  return png;
}

// A GIF of two colours, its LZW codes left uncompressed: a clear code before every two pixels
// keeps each code 3 bits wide.
std::string twoColourGif(const QImage& picture, QRgb first, QRgb second)
{
  const auto le16 = [](std::string& out, int v) {
    out += char(v & 0xFF);
    out += char(v >> 8 & 0xFF);
  };
  std::string gif = "GIF89a";
  le16(gif, picture.width());
  le16(gif, picture.height());
  gif += std::string("\x80\0\0", 3); // a global table of two colours
  for (const QRgb c : {first, second}) gif += {char(qRed(c)), char(qGreen(c)), char(qBlue(c))};
  gif += ',';
  le16(gif, 0);
  le16(gif, 0);
  le16(gif, picture.width());
  le16(gif, picture.height());
  gif += '\0';
  std::string codes;
  uint32_t bits = 0;
  int count = 0;
  const auto put = [&](uint32_t code) {
    bits |= code << count;
    for (count += 3; count >= 8; count -= 8, bits >>= 8) codes += char(bits & 0xFF);
  };
  int pixel = 0;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x, ++pixel) {
      if (pixel % 2 == 0) put(4); // clear
      put(picture.pixel(x, y) == second ? 1 : 0);
    }
  }
  put(5); // end
  if (count > 0) codes += char(bits & 0xFF);
  gif += '\x02'; // the smallest code size
  for (size_t at = 0; at < codes.size(); at += 255) {
    const std::string block = codes.substr(at, 255);
    gif += char(block.size());
    gif += block;
  }
  gif += '\0';
  gif += ';';
  return gif;
}

QByteArray savedAs(const QImage& picture, const char* format)
{
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(picture.save(&buffer, format, 95)) << format;
  return bytes;
}

bool near(QRgb a, QRgb b)
{
  return std::abs(qRed(a) - qRed(b)) < 16 && std::abs(qGreen(a) - qGreen(b)) < 16 && std::abs(qBlue(a) - qBlue(b)) < 16;
}

JsonValue backdropJson(const std::string& png, const std::string& name)
{
  TBackdrop b;
  EXPECT_TRUE(b.setPicture(png)) << name;
  b.setDPI(300);
  b.FFullPath = name;
  return b.ToJson();
}

// A document of one empty layer and the given backdrops.
void writeDocumentWithBackdrops(const fs::path& file, JsonValue backdrops)
{
  JsonValue root = JsonValue::object();
  root["meta"] = JsonValue{{"file_type", "Skivora"}, {"version", "3.7.5"}, {"memo", ""}};
  root["layers"] = JsonValue::array({JsonValue{{"id", 0}, {"chk", "-1"}, {"nam", "Layer 1"}, {"indp", "0"}}});
  root["shapes"] = JsonValue::array();
  root["backdrops"] = std::move(backdrops);
  replaceFileContent(file, jsonFileBytes(root));
}

} // namespace

TEST(LargeBackdropWindow, TenThousandSquarePictureShowsAndABrokenOneIsNamedAndBothAreSaved)
{
  const auto folder = test::makeScratchFolder("large-backdrop-window");
  const fs::path file = folder / "large.skc";
  writeDocumentWithBackdrops(file, JsonValue::array({backdropJson(greyPng(10000, 10000), "ten-thousand.png"),
                                                     backdropJson(greyPng(40, 30, true), "broken.png")}));
  const JsonValue stored = parseJsonText(readFileBytes(file));

  skivora::test::PromptAnswers answers;
  {
    TfrmSkiv window(StartupEnvironment{folder / "skivora", {}},
                    std::make_unique<skivora::test::ScriptedWindowPrompts>(answers));
    ASSERT_TRUE(window.FormCreate());
    answers.problems.clear();
    answers.openFiles.push_back(QString::fromStdString(file.string()));
    window.documentPart().actLoadProject->trigger();
    ASSERT_EQ(window.state().document.FFilename, file.string());
    // The broken picture is kept as read, and only it is named, with its reason.
    ASSERT_EQ(window.state().backdrops.FBackdrops.size(), 1u);
    ASSERT_EQ(window.state().backdrops.FKeptBackdrops.size(), 1u);
    EXPECT_EQ(answers.problems, std::vector<std::string>{"Damaged picture in the document: broken.png"});

    window.state().document.MarkModified(true);
    window.documentPart().actSaveProject->trigger();
    EXPECT_EQ(answers.saveDialogs, 0);
    window.close();
  }
  const JsonValue saved = parseJsonText(readFileBytes(file));
  ASSERT_EQ(saved["backdrops"].size(), 2u);
  for (size_t i = 0; i < 2; ++i) EXPECT_EQ(saved["backdrops"][i]["zipbmp"], stored["backdrops"][i]["zipbmp"]) << i;

  // The decoder takes what the model accepts.
  EXPECT_GE(QImageReader::allocationLimit(), kPictureDecodeLimitMb);
  const auto png = DecodeZippedPicture(stored["backdrops"][0]["zipbmp"].get<std::string>());
  ASSERT_TRUE(png.has_value());
  const QImage image = decodeModelPicture(*png);
  ASSERT_EQ(image.size(), QSize(10000, 10000));
  EXPECT_EQ(image.pixel(9999, 9999), qRgb(0x80, 0x80, 0x80));
}

TEST(LargeBackdropWindow, BmpJpegAndGifPicturesOfADocumentShowTheirPixels)
{
  // Red on the left, blue on the right: plain blocks survive JPEG within a small tolerance.
  const QRgb red = qRgb(220, 30, 30), blue = qRgb(30, 30, 220);
  QImage picture(40, 30, QImage::Format_RGB32);
  picture.fill(red);
  for (int y = 0; y < 30; ++y)
    for (int x = 24; x < 40; ++x) picture.setPixel(x, y, blue);
  const struct {
    const char* name;
    std::string bytes;
  } pictures[] = {
      {"picture.bmp", savedAs(picture, "BMP").toStdString()},
      {"picture.jpg", savedAs(picture, "JPEG").toStdString()},
      {"picture.gif", twoColourGif(picture, red, blue)},
  };

  const auto folder = test::makeScratchFolder("picture-formats-window");
  const fs::path file = folder / "formats.skc";
  JsonValue backdrops = JsonValue::array();
  for (const auto& p : pictures)
    backdrops.push_back(test::backdropObject(p.name, EncodeZippedPicture(p.bytes, "trace_image.bmp")));
  writeDocumentWithBackdrops(file, std::move(backdrops));

  skivora::test::PromptAnswers answers;
  TfrmSkiv window(StartupEnvironment{folder / "skivora", {}},
                  std::make_unique<skivora::test::ScriptedWindowPrompts>(answers));
  ASSERT_TRUE(window.FormCreate());
  answers.problems.clear();
  answers.openFiles.push_back(QString::fromStdString(file.string()));
  window.documentPart().actLoadProject->trigger();
  ASSERT_EQ(window.state().backdrops.FBackdrops.size(), std::size(pictures));
  // A picture the window cannot decode would be named.
  EXPECT_EQ(answers.problems, std::vector<std::string>{}) << "every picture shows";
  for (size_t i = 0; i < std::size(pictures); ++i) {
    const TBackdrop& b = *window.state().backdrops.FBackdrops[i];
    EXPECT_EQ(b.pixelWidth(), 40u) << pictures[i].name;
    EXPECT_EQ(b.pixelHeight(), 30u) << pictures[i].name;
    const QImage shown = decodeModelPicture(b.pictureBytes());
    ASSERT_EQ(shown.size(), QSize(40, 30)) << pictures[i].name;
    EXPECT_TRUE(near(shown.pixel(4, 15), red)) << pictures[i].name << std::hex << " " << shown.pixel(4, 15);
    EXPECT_TRUE(near(shown.pixel(36, 15), blue)) << pictures[i].name << std::hex << " " << shown.pixel(36, 15);
  }
  window.close();

  // A header stating more pixels than the model accepts never reaches the decoder.
  for (const std::string& huge : {test::bmpHeader(60000, 60000), test::jpegHeader(60000, 60000)})
    EXPECT_TRUE(decodeModelPicture(huge).isNull());
}

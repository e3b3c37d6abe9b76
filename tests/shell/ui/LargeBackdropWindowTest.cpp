// Backdrop pictures at the model's limits in the window, offscreen: a valid PNG of 10,000 x 10,000
// pixels stored in a document is decoded (Qt's own allocation limit is raised to what the model
// accepts), while a picture that cannot be decoded is named in a message; saving keeps both
// pictures' stored texts as they came.
#include "document/Backdrop.h"
#include "document/BackdropState.h"
#include "document/DocumentState.h"
#include "document/FileReplace.h"
#include "platform/Json.h"
#include "shell/ui/DocumentController.h"
#include "shell/ui/PictureFiles.h"
#include "shell/ui/TfrmSkiv.h"
#include "support/DeflateSupport.h"
#include "support/ScriptedWindowPrompts.h"
#include "support/TestEnvironment.h"

#include <QAction>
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

JsonValue backdropJson(const std::string& png, const std::string& name)
{
  TBackdrop b;
  EXPECT_TRUE(b.setPicture(png)) << name;
  b.setDPI(300);
  b.FFullPath = name;
  return b.ToJson();
}

} // namespace

TEST(LargeBackdropWindow, TenThousandSquarePictureShowsAndABrokenOneIsNamedAndBothAreSaved)
{
  const auto folder = test::makeScratchFolder("large-backdrop-window");
  const fs::path file = folder / "large.skc";
  {
    JsonValue root = JsonValue::object();
    root["meta"] = JsonValue{{"file_type", "Skivora"}, {"version", "3.7.5"}, {"memo", ""}};
    root["layers"] = JsonValue::array({JsonValue{{"id", 0}, {"chk", "-1"}, {"nam", "Layer 1"}, {"indp", "0"}}});
    root["shapes"] = JsonValue::array();
    root["backdrops"] = JsonValue::array(
        {backdropJson(greyPng(10000, 10000), "ten-thousand.png"), backdropJson(greyPng(40, 30, true), "broken.png")});
    replaceFileContent(file, jsonFileBytes(root));
  }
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
    ASSERT_EQ(window.state().backdrops.FBackdrops.size(), 2u);

    // Only the broken picture is named.
    ASSERT_EQ(answers.problems.size(), 1u);
    EXPECT_NE(answers.problems[0].find("broken.png"), std::string::npos) << answers.problems[0];
    EXPECT_EQ(answers.problems[0].find("ten-thousand.png"), std::string::npos) << answers.problems[0];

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

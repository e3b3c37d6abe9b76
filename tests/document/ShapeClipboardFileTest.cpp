// The shape clipboard file: what one window writes another reads back shape for shape; holes
// whose iron the reader lacks get an "Unknown" iron; an empty or foreign file pastes nothing; a
// file that cannot be read (missing, or past the limit) is an error and the list keeps its shapes;
// a copy is written no larger than a paste reads; no repairs are made.
#include "document/ShapeClipboardFile.h"

#include "document/DocumentFile.h"
#include "document/FileReplace.h"
#include "geometry/SKPath.h"
#include "platform/Json.h"
#include "support/ShapeFactory.h"
#include "support/TestEnvironment.h"

#include <fstream>
#include <gtest/gtest.h>

using namespace skivora;
using skivora::test::makeLine;

namespace {

struct Paster {
  PrickingIronGroupList groups;
  UnknownPrickingIrons unknown;
  std::vector<std::unique_ptr<TSK_Path>> buffer;
  void paste(const std::filesystem::path& file) { PasteShapesJson(file, buffer, groups, unknown, ShapePen{}); }
};

} // namespace

TEST(ShapeClipboardFile, TwoShapesCopiedInOneWindowArePastedInAnother)
{
  const auto folder = skivora::test::makeScratchFolder("clip-two");
  const auto file = GetClipboardFileName(folder);
  EXPECT_EQ(file.filename(), "copied_shapes.json");
  std::vector<std::unique_ptr<TSK_Path>> copied;
  copied.push_back(makeLine({0, 0}, {10, 0}, 4));
  copied.push_back(skivora::test::makeCircle({5, 5}, 2, 9));
  copied[1]->FColor = 0xFF336699;
  CopyShapesToClipboardFile(file, copied);

  const std::string bytes = readFileBytes(file);
  EXPECT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
  EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
  EXPECT_EQ(bytes.find(R"({"meta":{"file_type":"Skivora_Copied_Shapes","version":"3.7.5"},"shapes":[{)"), 3u);

  Paster other;
  other.buffer.push_back(makeLine({1, 1}, {2, 2}, 1)); // the buffer's earlier content goes
  other.paste(file);
  ASSERT_EQ(other.buffer.size(), 2u);
  for (size_t i = 0; i < 2; ++i) EXPECT_EQ(other.buffer[i]->toJson(), copied[i]->toJson()) << i;
}

TEST(ShapeClipboardFile, HoleWithAnIronTheReaderLacksGetsAnUnknownIron)
{
  const auto folder = skivora::test::makeScratchFolder("clip-hole");
  const auto file = GetClipboardFileName(folder);
  const auto ironOwner = std::make_shared<TPrickingIron>();
  TPrickingIron& iron = *ironOwner; // holes share their iron
  iron.FBladeType = "L";
  iron.FPitch = 3.5f;
  std::vector<std::unique_ptr<TSK_Path>> copied;
  copied.push_back(std::make_unique<TSK_Path>(36, 0xFFFFFFFF, 0.5f, TStrokeDash::Solid, 3));
  copied[0]->createStichPath({4, 4}, false, ironOwner, 30.0f, 0.0f);
  CopyShapesToClipboardFile(file, copied);

  Paster other;
  auto d = std::make_unique<TPrickingIronGroup>(true);
  d->PrickingIron().FBladeType = "D";
  other.groups.push_back(std::move(d));
  other.paste(file);
  ASSERT_EQ(other.buffer.size(), 1u);
  ASSERT_NE(other.buffer[0]->PrickingIron(), nullptr);
  EXPECT_EQ(other.buffer[0]->PrickingIron()->FName, "Unknown 3.5mm");
  EXPECT_EQ(other.buffer[0]->PrickingIron()->FBladeType, "L");
  EXPECT_EQ(other.groups.size(), 1u);
}

TEST(ShapeClipboardFile, NothingToPaste)
{
  const auto folder = skivora::test::makeScratchFolder("clip-empty");
  const auto file = GetClipboardFileName(folder);
  for (const char* content :
       {"\xEF\xBB\xBF{\"meta\":{},\"shapes\":[]}\r\n", "{\"shapes\":{}}", "[1,2,3]", "not json", ""}) {
    std::ofstream(file, std::ios::binary) << content;
    Paster p;
    p.buffer.push_back(makeLine({1, 1}, {2, 2}, 1));
    p.paste(file);
    EXPECT_TRUE(p.buffer.empty()) << content;
  }
}

TEST(ShapeClipboardFile, NoRepairsAreMade)
{
  const auto folder = skivora::test::makeScratchFolder("clip-raw");
  const auto file = GetClipboardFileName(folder);
  std::vector<std::unique_ptr<TSK_Path>> copied;
  copied.push_back(makeLine({3, 3}, {3, 3}, 5));
  copied.push_back(makeLine({0, 0}, {1, 0}, 5));
  copied.push_back(std::make_unique<TSK_Path>(2, 0xFF000000, 1.0f, TStrokeDash::Solid, 6));
  copied[2]->drawEllipsePath({0, 0}, 20.0f, 30.0f);
  CopyShapesToClipboardFile(file, copied);
  Paster p;
  p.paste(file);
  ASSERT_EQ(p.buffer.size(), 3u);
  EXPECT_EQ(p.buffer[0]->FShapeType, TShapeKind::Line);
  EXPECT_EQ(p.buffer[1]->ID(), 5);
  EXPECT_EQ(p.buffer[2]->FShapeType, TShapeKind::Ellipse);
}

// A file that cannot be read (missing, or larger than a paste reads) is an error, and the list
// keeps the shapes it held.
TEST(ShapeClipboardFile, AFileThatCannotBeReadIsAnErrorAndTheListIsKept)
{
  const auto folder = skivora::test::makeScratchFolder("clip-missing");
  const auto file = GetClipboardFileName(folder);
  std::vector<std::unique_ptr<TSK_Path>> copied;
  copied.push_back(makeLine({0, 0}, {1, 0}, 5));
  copied.push_back(makeLine({0, 1}, {1, 1}, 6));
  Paster p;
  p.buffer.push_back(makeLine({1, 1}, {2, 2}, 1));
  EXPECT_THROW(p.paste(file), FileIoError);
  ASSERT_EQ(p.buffer.size(), 1u);

  CopyShapesToClipboardFile(file, copied);
  const uint64_t size = std::filesystem::file_size(file);
  EXPECT_THROW(PasteShapesJson(file, p.buffer, p.groups, p.unknown, ShapePen{}, size - 1), FileIoError);
  ASSERT_EQ(p.buffer.size(), 1u);
  EXPECT_EQ(p.buffer[0]->ID(), 1);
}

// Regression: the file was written whatever its size while a paste reads it only up to a limit.
// A copy past the limit is refused before a byte is written; one at the limit is written and
// reads back under the same limit.
TEST(ShapeClipboardFile, ACopyIsWrittenNoLargerThanAPasteReads)
{
  const auto folder = skivora::test::makeScratchFolder("clip-limit");
  const auto file = GetClipboardFileName(folder);
  std::vector<std::unique_ptr<TSK_Path>> one;
  one.push_back(makeLine({0, 0}, {1, 0}, 5));
  CopyShapesToClipboardFile(file, one);
  const std::string before = skivora::test::readFileBytes(file);
  std::vector<std::unique_ptr<TSK_Path>> two;
  two.push_back(makeLine({0, 0}, {1, 0}, 5));
  two.push_back(makeLine({0, 1}, {1, 1}, 6));
  const auto elsewhere = GetClipboardFileName(skivora::test::makeScratchFolder("clip-limit-size"));
  CopyShapesToClipboardFile(elsewhere, two);
  const uint64_t size = std::filesystem::file_size(elsewhere);
  EXPECT_THROW(CopyShapesToClipboardFile(file, two, size - 1), DocumentTooLargeError);
  EXPECT_TRUE(skivora::test::readFileBytes(file) == before) << "the file holds the copy before";

  CopyShapesToClipboardFile(file, two, size);
  EXPECT_EQ(std::filesystem::file_size(file), size);
  Paster p;
  PasteShapesJson(file, p.buffer, p.groups, p.unknown, ShapePen{}, size);
  EXPECT_EQ(p.buffer.size(), 2u);
}

// The paint-error log: its place in the documents folder, the line format with and without a
// shape, one line per error and second, and a log that cannot be written never throws.
// Regression: two errors alternating within one second used to add a line on every paint.
#include "canvas/PaintErrorLog.h"

#include "geometry/SKPath.h"
#include "support/TestEnvironment.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <stdexcept>

using namespace skivora;

namespace {

// Tests the log through the file it leaves behind: each writing test logs into a scratch folder of
// its own, then readAll() fetches the text and lineCount() counts the finished lines. Except for
// the last test, the time comes from a ManualClock, so "within one second" does not depend on how
// fast the test runs.
std::string readAll(const std::filesystem::path& file)
{
  // Binary mode keeps "\r\n" as written; text mode on Windows would turn it into "\n" and
  // lineCount() would find nothing.
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

int lineCount(const std::string& text)
{
  int n = 0;
  for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++n;
  return n;
}

// A clock that stands still until moved.
struct ManualClock {
  std::chrono::system_clock::time_point now = std::chrono::system_clock::from_time_t(1700000000);
  PaintErrorLog::Clock clock()
  {
    // The function reads now through this, so moving the clock works after the log is built, and
    // the clock must outlive the log.
    return [this] { return now; };
  }
};

} // namespace

TEST(PaintErrorLog, LivesInTheDocumentsFolder)
{
  const auto path = defaultPaintErrorLogPath();
  EXPECT_EQ(path.filename(), "Skivora_paint_errors.log");
  EXPECT_EQ(path.parent_path(), std::filesystem::path(std::getenv("XDG_DOCUMENTS_DIR")));
}

TEST(PaintErrorLog, LineFormatWithAndWithoutAShape)
{
  const auto folder = test::makeScratchFolder("paintlog-format");
  ManualClock clock;
  PaintErrorLog log(folder / kPaintErrorLogName, clock.clock());
  TSK_Path shape(0, 0xFFFFFFFF, 1.0f, TStrokeDash::Solid, 42);
  shape.FShapeType = TShapeKind::Arc;
  log.log(std::runtime_error("bad arc"), &shape);
  log.log(std::invalid_argument("no canvas"), nullptr);
  const std::string text = readAll(folder / kPaintErrorLogName);
  const std::string first = text.substr(0, text.find("\r\n"));
  // "yyyy-mm-dd hh:nn:ss" then two blanks.
  ASSERT_GE(first.size(), 21u);
  // The time takes 19 characters (0 to 18) and the blanks 19 and 20, so the message starts at 21.
  // The length check above keeps substr(21) from throwing.
  EXPECT_EQ(first[4], '-');
  EXPECT_EQ(first[10], ' ');
  EXPECT_EQ(first.substr(19, 2), "  ");
  EXPECT_EQ(first.substr(21), "std::runtime_error: bad arc [shape ID=42 type=ARC]");
  EXPECT_NE(text.find("  std::invalid_argument: no canvas\r\n"), std::string::npos);
  EXPECT_EQ(lineCount(text), 2);
}

TEST(PaintErrorLog, SameErrorOncePerSecond)
{
  const auto folder = test::makeScratchFolder("paintlog-repeat");
  ManualClock clock;
  PaintErrorLog log(folder / kPaintErrorLogName, clock.clock());
  for (int i = 0; i < 5; ++i) log.log("E", "same", nullptr);
  EXPECT_EQ(lineCount(readAll(folder / kPaintErrorLogName)), 1);
  // One whole second later the same error counts as new and adds a second line.
  clock.now += std::chrono::seconds(1);
  log.log("E", "same", nullptr);
  EXPECT_EQ(lineCount(readAll(folder / kPaintErrorLogName)), 2);
}

TEST(PaintErrorLog, AlternatingErrorsDoNotGrowTheLogOnEveryPaint)
{
  const auto folder = test::makeScratchFolder("paintlog-alternate");
  ManualClock clock;
  PaintErrorLog log(folder / kPaintErrorLogName, clock.clock());
  // 200 calls at one instant leave two lines, so remembering only the latest error would not be
  // enough.
  for (int paint = 0; paint < 100; ++paint) {
    log.log("E", "first", nullptr);
    log.log("E", "second", nullptr);
  }
  EXPECT_EQ(lineCount(readAll(folder / kPaintErrorLogName)), 2);
}

TEST(PaintErrorLog, UnwritableLogIsSilent)
{
  const auto folder = test::makeScratchFolder("paintlog-unwritable");
  PaintErrorLog log(folder / "missing-folder" / "deeper" / kPaintErrorLogName);
  EXPECT_NO_THROW(log.log(std::runtime_error("x"), nullptr));
  // The log does not create missing folders; it gives up quietly, so a paint is not broken by its
  // own error report.
  EXPECT_FALSE(std::filesystem::exists(folder / "missing-folder"));
}

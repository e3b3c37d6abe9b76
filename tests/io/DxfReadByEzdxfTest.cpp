// Other programs read what the DXF export writes: a drawing of every shape kind, as R14 through
// the R14 writer and as R12 text, is opened with ezdxf (a DXF library CAD users have, Debian's
// python3-ezdxf), audited and read again by its recovering reader: neither finds an error nor
// anything to mend (R14 table heads and entries need handles for that). R14 readers need the
// subclass markers of each entity and table entry ("100 AcDbEntity", "100 AcDbSpline", ...);
// without them ezdxf refuses a SPLINE outright. A document holding arcs of infinite radius or
// NaN sweep exports files ezdxf reads clean, with the other shapes in them.
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "io/DXFR14Writer.h"
#include "io/DxfR12Writer.h"
#include "io/DxfTestText.h"
#include "io/NonFiniteArcs.h"
#include "io/ShapeOutput.h"
#include "io/SvgDxfExport.h"
#include "support/TestEnvironment.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

using namespace skivora::test::dxf;

// Reads the file twice, as ezdxf's ordinary reader and as its recovering reader, which mends
// what it can and says so. Prints "OK" and the entity count per kind when neither finds an
// error nor anything to mend, else every error ("AUDIT ERROR") and mend ("AUDIT FIX").
constexpr const char* kReadAndAudit = R"PY(
import sys, collections, ezdxf
from ezdxf import recover
try:
    doc = ezdxf.readfile(sys.argv[1])
    recovered, recovery = recover.readfile(sys.argv[1])
except Exception as e:
    print("READ FAILED:", e)
    sys.exit(1)
clean = True
for auditor in (doc.audit(), recovery):
    for e in auditor.errors:
        print("AUDIT ERROR:", e.code, e.message)
    for e in auditor.fixes:
        print("AUDIT FIX:", e.code, e.message)
    clean = clean and not auditor.has_errors and not auditor.has_fixes
counts = collections.Counter(e.dxftype() for e in doc.modelspace())
print("OK" if clean else "AUDIT FAILED", " ".join(f"{k}={v}" for k, v in sorted(counts.items())))
)PY";

// Debian's own Python carries python3-ezdxf; another python3 earlier on the PATH may not.
std::string python()
{
  return std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
}

struct ReadResult {
  int exitCode = -1;
  std::string output;
};

ReadResult readWithEzdxf(const std::filesystem::path& file)
{
  const std::filesystem::path script = file.parent_path() / "read_and_audit.py";
  skivora::test::writeFileBytes(script, kReadAndAudit);
  const std::string command = python() + " '" + script.string() + "' '" + file.string() + "' 2>&1";
  ReadResult result;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return result;
  std::array<char, 512> buffer{};
  while (fgets(buffer.data(), int(buffer.size()), pipe)) result.output += buffer.data();
  result.exitCode = pclose(pipe);
  return result;
}

bool ezdxfAvailable()
{
  const std::string command = python() + " -c 'import ezdxf' 2>/dev/null";
  return std::system(command.c_str()) == 0;
}

std::unique_ptr<TSK_Path> shape(TStrokeDash dash, int palette)
{
  return std::make_unique<TSK_Path>(palette, 0xFF123456, 5.0f, dash, 1);
}

// One shape of every kind, the kinds that take several forms in each form, and every dash.
std::vector<std::unique_ptr<TSK_Path>> everyKind()
{
  std::vector<std::unique_ptr<TSK_Path>> shapes;
  auto add = [&](TStrokeDash dash) -> TSK_Path& {
    shapes.push_back(shape(dash, int(shapes.size() % 5)));
    return *shapes.back();
  };
  add(TStrokeDash::Solid).drawLinePath({0, 0}, {40, 10});
  add(TStrokeDash::Dash).drawBezierPath({0, 20}, {10, 0}, {30, 40}, {40, 20});
  add(TStrokeDash::Dot).drawEllipsePath({60, 20}, 20, 20);
  TSK_Path& oval = add(TStrokeDash::DashDot);
  oval.drawEllipsePath({100, 20}, 30, 12);
  oval.FRotation = 30;
  for (float sweep : {90.0f, -180.0f, 270.0f, 360.0f}) {
    const double end = sweep * std::numbers::pi / 180.0;
    add(TStrokeDash::DashDotDot)
        .drawArcPath({150, 20}, {10, 10}, {160, 20}, {float(150 + 10 * std::cos(end)), float(20 + 10 * std::sin(end))},
                     sweep);
  }
  add(TStrokeDash::Custom).drawDotPath({5, 60}, 1.5f);
  for (const char* path : {"M20,60 L21,61 L20,62 L19,61 Z", "M30,60 C31,59 33,59 34,60 L32,63 Z"}) {
    TSK_Path& hole = add(TStrokeDash::Solid);
    hole.FShapeType = TShapeKind::StitchHole;
    hole.FCenter = {20, 61};
    hole.Data().setData(path);
  }
  TSK_Path& other = add(TStrokeDash::Dash);
  other.FShapeType = TShapeKind::Other;
  other.Data().setData("M50,60 C55,50 65,50 70,60 L70,70 L50,70 Z");
  TSK_Path& text = add(TStrokeDash::Solid);
  text.FShapeType = TShapeKind::Text;
  text.Data().setData("M80,60 L85,70 L90,60 M82,65 L88,65");
  return shapes;
}

class DxfReadByEzdxf : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(ezdxfAvailable()) << "these tests need Debian's python3-ezdxf (scripts/packages.txt)";
    m_folder = skivora::test::makeScratchFolder("dxf-ezdxf");
  }

  std::filesystem::path m_folder;
};

TEST_F(DxfReadByEzdxf, R14OfEveryShapeKindReadsAndAuditsClean)
{
  TDXFR14Writer writer;
  for (bool holesAsDots : {false, true})
    for (const auto& s : everyKind()) addToDXF(*s, nullptr, &writer, holesAsDots, 0.5f, "Layer1", false);
  const Groups groups = entityGroups(writer);
  for (const char* kind : {"LINE", "SPLINE", "CIRCLE", "ELLIPSE", "ARC"}) EXPECT_GT(countEntities(groups, kind), 0);

  const auto file = m_folder / "every-kind-r14.dxf";
  writer.SaveToFile(file);
  const ReadResult read = readWithEzdxf(file);
  EXPECT_EQ(read.exitCode, 0) << read.output;
  EXPECT_THAT(read.output, ::testing::StartsWith("OK ")) << read.output;
  // ezdxf sees every entity the writer wrote.
  for (const char* kind : {"LINE", "SPLINE", "CIRCLE", "ELLIPSE", "ARC"})
    EXPECT_THAT(read.output,
                ::testing::HasSubstr(std::string(kind) + "=" + std::to_string(countEntities(groups, kind))))
        << kind;
}

TEST_F(DxfReadByEzdxf, R12OfEveryShapeKindReadsAndAuditsClean)
{
  std::vector<std::string> lines;
  for (bool flip : {false, true})
    for (const auto& s : everyKind()) addToDXF(*s, &lines, nullptr, flip, 0.5f, "Layer1", flip);
  const auto file = m_folder / "every-kind-r12.dxf";
  skivora::test::writeFileBytes(file, skivora::DxfR12FileText(lines));
  const ReadResult read = readWithEzdxf(file);
  EXPECT_EQ(read.exitCode, 0) << read.output;
  EXPECT_THAT(read.output, ::testing::StartsWith("OK ")) << read.output;
  EXPECT_THAT(read.output, ::testing::HasSubstr("CIRCLE="));
  EXPECT_THAT(read.output, ::testing::HasSubstr("LINE="));
}

// The whole export of a document (every kind, a chain of touching lines turned both ways, holes
// as drawn and as dots) reads and audits clean in both versions.
TEST_F(DxfReadByEzdxf, ExportedDocumentReadsAndAuditsCleanInBothVersions)
{
  TShapeList document;
  for (auto& s : everyKind()) document.add(std::move(s), 0);
  for (auto [a, b] : {std::pair<TPointF, TPointF>{{0, 80}, {10, 80}}, {{20, 85}, {10, 80}}, {{20, 85}, {30, 80}}}) {
    auto s = shape(TStrokeDash::Solid, 1);
    s->drawLinePath(a, b);
    document.add(std::move(s), 0);
  }
  skivora::SvgDxfExportOptions options;
  options.format = skivora::ExportFormat::Dxf;
  options.includeTemplates = true;
  options.includeText = true;
  for (bool r14 : {true, false})
    for (bool dots : {true, false}) {
      SCOPED_TRACE(std::string(r14 ? "R14" : "R12") + (dots ? " dots" : " holes"));
      options.useDxfR14 = r14;
      options.holesAsDots = dots;
      const auto file = m_folder / "exported.dxf";
      ASSERT_GT(skivora::ExportSvgOrDxf(document, nullptr, file, options), 0);
      const ReadResult read = readWithEzdxf(file);
      EXPECT_EQ(read.exitCode, 0) << read.output;
      EXPECT_THAT(read.output, ::testing::StartsWith("OK ")) << read.output;
      EXPECT_THAT(read.output, ::testing::HasSubstr("LINE="));
      EXPECT_THAT(read.output, ::testing::HasSubstr("CIRCLE="));
    }
}

// Regression: an arc of infinite radius or NaN sweep was written with "INF" and "NAN" numbers.
// Next to a line it touches, both versions leave the arcs out and keep the line.
TEST_F(DxfReadByEzdxf, DocumentWithNonFiniteArcsExportsReadableFiles)
{
  TShapeList document;
  auto l = shape(TStrokeDash::Solid, 1);
  l->drawLinePath({0, 0}, {10, 5});
  document.add(std::move(l), 0);
  for (auto& arc : skivora::test::nonFiniteArcs({10, 5}, 1, 0xFF123456, 5.0f)) document.add(std::move(arc), 0);
  skivora::SvgDxfExportOptions options;
  options.format = skivora::ExportFormat::Dxf;
  for (bool r14 : {true, false}) {
    SCOPED_TRACE(r14 ? "R14" : "R12");
    options.useDxfR14 = r14;
    const auto file = m_folder / "non-finite.dxf";
    ASSERT_EQ(skivora::ExportSvgOrDxf(document, nullptr, file, options), 1);
    const std::string text = skivora::test::lowerCase(skivora::test::readFileBytes(file));
    EXPECT_THAT(text, ::testing::Not(::testing::HasSubstr("inf")));
    EXPECT_THAT(text, ::testing::Not(::testing::HasSubstr("nan")));
    const ReadResult read = readWithEzdxf(file);
    EXPECT_EQ(read.exitCode, 0) << read.output;
    EXPECT_EQ(read.output, "OK LINE=1\n");
  }
}

// Each ELLIPSE of a DXF file as ezdxf reads it: "ELLIPSE <ratio> <major axis x> <major axis y>".
std::string ellipsesOf(const std::filesystem::path& file)
{
  constexpr const char* kEllipses = R"PY(
import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
for e in doc.modelspace().query("ELLIPSE"):
    print("ELLIPSE %.6f %.6f %.6f" % (e.dxf.ratio, e.dxf.major_axis.x, e.dxf.major_axis.y))
)PY";
  const std::filesystem::path script = file.parent_path() / "ellipses.py";
  skivora::test::writeFileBytes(script, kEllipses);
  FILE* pipe = popen((python() + " '" + script.string() + "' '" + file.string() + "' 2>&1").c_str(), "r");
  if (!pipe) return "cannot run python";
  std::string output;
  std::array<char, 512> buffer{};
  while (fgets(buffer.data(), int(buffer.size()), pipe)) output += buffer.data();
  if (pclose(pipe) != 0) output = "FAILED: " + output;
  return output;
}

// An oval stored with a negative width or height goes out as the same ellipse with a ratio in
// (0, 1], both in the file's own groups (ezdxf would mend a bad one silently) and as ezdxf reads it.
TEST_F(DxfReadByEzdxf, OvalOfNegativeSizeGoesOutWithARatioUpToOne)
{
  TShapeList document;
  for (auto [w, h] : {std::pair{-20.0f, 8.0f}, {20.0f, -8.0f}, {-8.0f, -20.0f}}) {
    auto s = shape(TStrokeDash::Solid, 1);
    s->drawEllipsePath({10, 10}, w, h);
    document.add(std::move(s), 0);
  }
  skivora::SvgDxfExportOptions options;
  options.format = skivora::ExportFormat::Dxf;
  options.useDxfR14 = true;
  const auto file = m_folder / "negative-oval.dxf";
  ASSERT_EQ(skivora::ExportSvgOrDxf(document, nullptr, file, options), 3);

  const Lines lines = splitLines(skivora::test::readFileBytes(file));
  Groups groups;
  for (auto it = std::find(lines.begin(), lines.end(), "ENTITIES") + 1; it + 1 < lines.end() && it[1] != "ENDSEC";
       it += 2)
    groups.emplace_back(it[0], it[1]);
  ASSERT_EQ(countEntities(groups, "ELLIPSE"), 3);
  for (const std::string& ratio : valuesOf(groups, "40")) {
    const double r = std::stod(ratio);
    EXPECT_GT(r, 0.0) << ratio;
    EXPECT_LE(r, 1.0) << ratio;
  }
  EXPECT_EQ(ellipsesOf(file), "ELLIPSE 0.400000 10.000000 0.000000\n"
                              "ELLIPSE 0.400000 10.000000 0.000000\n"
                              "ELLIPSE 0.400000 0.000000 10.000000\n");
}

// Regression: an ELLIPSE with a stored rotation (pasted, kept in the repository or set by
// automation) is drawn with its axes along x and y on the canvas, in SVG and in R12, but R14 wrote
// it turned. R14 now writes what the canvas draws: the outline's own extent, axes along x and y.
TEST_F(DxfReadByEzdxf, RotatedOvalGoesOutAsTheCanvasDrawsIt)
{
  TShapeList document;
  for (float rotation : {30.0f, 90.0f, -45.0f}) {
    auto s = shape(TStrokeDash::Solid, 1);
    s->drawEllipsePath({10, 10}, 20, 8);
    s->FRotation = rotation;
    document.add(std::move(s), 0);
  }
  skivora::SvgDxfExportOptions options;
  options.format = skivora::ExportFormat::Dxf;
  options.useDxfR14 = true;
  const auto file = m_folder / "rotated-oval.dxf";
  ASSERT_EQ(skivora::ExportSvgOrDxf(document, nullptr, file, options), 3);
  EXPECT_EQ(ellipsesOf(file), "ELLIPSE 0.400000 10.000000 0.000000\n"
                              "ELLIPSE 0.400000 10.000000 0.000000\n"
                              "ELLIPSE 0.400000 10.000000 0.000000\n");
}

} // namespace

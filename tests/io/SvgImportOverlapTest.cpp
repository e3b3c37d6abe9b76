// A split import of copies that all overlap (nested uses a fraction of a unit apart): the
// intersection work stops at its bound and the outlines left without theirs are told; a Cancel
// while it runs leaves the document, its intersections and its history as they were.
#include "document/DocumentState.h"
#include "document/EditorState.h"
#include "document/UndoState.h"
#include "geometry/SKIntersections.h"
#include "geometry/ShapeList.h"
#include "io/SvgImport.h"
#include "platform/NumberText.h"
#include "platform/TextOutlineProvider.h"
#include "support/TestEnvironment.h"
#include "tools/ToolTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace skivora;
using ::testing::HasSubstr;
using ::testing::Not;

class NoFonts : public ITextOutlineProvider {
public:
  TTextExtent measureText(std::string_view, float size, std::string_view) const override { return {size, size}; }
  TPathData textOutline(std::string_view, float, std::string_view) const override { return {}; }
};

// Takes the proposed width, records the warnings, and cancels at the given progress question.
class Answers : public SvgImportPrompts {
public:
  std::vector<std::string> warnings;
  int cancelAt = -1; // the question (from 0) answered with Cancel; -1: never
  int asked = 0;

  std::optional<std::string> askText(const std::string&, const std::string&, const std::string& value) override
  {
    return value;
  }
  void warn(const std::string& text) override { warnings.push_back(text); }
  void fitView() override {}
  bool goOn(size_t, size_t) override { return asked++ != cancelAt; }
};

// A zigzag of three lines used in `levels` levels of ten, each copy a fraction of a unit beside
// the last: 10^levels copies, every one crossing every other.
std::string overlappingCopies(int levels)
{
  std::string file =
      R"svg(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" )svg"
      R"svg(width="100mm" viewBox="0 0 100 100"><defs><path id="l0" d="M0,0 l10,20 l10,-20 l10,20"/>)svg";
  for (int level = 1; level <= levels; ++level) {
    file += "<g id=\"l" + std::to_string(level) + "\">";
    // Tenths on the first level, units on the second, tens on the third: every sum differs.
    for (int i = 0; i < 10; ++i) {
      const std::string x =
          level == 1 ? "0." + std::to_string(i) : std::to_string(i) + std::string(size_t(level - 2), '0');
      file += "<use xlink:href=\"#l" + std::to_string(level - 1) + "\" x=\"" + x + "\"/>";
    }
    file += "</g>";
  }
  return file + "</defs><use xlink:href=\"#l" + std::to_string(levels) + "\"/></svg>";
}

class SvgImportOverlap : public ::testing::Test {
protected:
  SvgImportResult import(const std::string& svg, const IntersectionBound& bound)
  {
    const auto path = m_folder / "copies.svg";
    test::writeFileBytes(path, svg);
    return ImportSVGFile(m_editor.ctx, path, true, m_answers, m_fonts, "Sans", bound);
  }

  test::TestEditor m_editor;
  Answers m_answers;
  NoFonts m_fonts;
  std::filesystem::path m_folder = test::makeScratchFolder("svg-overlap");
};

TEST_F(SvgImportOverlap, TheIntersectionsStopAtTheBoundAndTheOutlinesLeftOutAreTold)
{
  ASSERT_EQ(import(overlappingCopies(2), {1'000'000, 400, kMostIntersectionCandidatesPerShape, 0}),
            SvgImportResult::Imported);
  const int shapes = m_editor.doc().count();
  EXPECT_EQ(shapes, 300); // every copy is kept: no two are the same
  EXPECT_GT(m_editor.state.document.FIntersections.Count(), 0);
  ASSERT_EQ(m_answers.warnings.size(), 1u);
  const std::string& told = m_answers.warnings[0];
  EXPECT_THAT(told, HasSubstr("outline(s) were not computed"));
  // Crossing copies do not overlap: the words fit them, and say how to get what was left out.
  EXPECT_THAT(told, Not(HasSubstr("overlap")));
  EXPECT_THAT(told, HasSubstr("Recalc Intersections"));
  const int leftOut = std::stoi(told.substr(told.find("of ") + 3));
  EXPECT_GT(leftOut, 0);
  EXPECT_LT(leftOut, shapes);
}

// `copies` copies of one Bézier of 100 mm, each 0.001 mm above the last, as a tracing program
// writes them.
std::string curveCopies(int copies)
{
  std::string file = R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="100mm" viewBox="0 0 100 100">)svg";
  for (int i = 0; i < copies; ++i) file += "<path d=\"M0," + formatFixed(0.001 * i, 3) + " c30,60 70,-60 100,0\"/>";
  return file + "</svg>";
}

// Regression: the message named Tools > Recalc Intersections for any pile, though Recalc could
// not compute every pile either. A pile past Recalc's own bound is told so.
TEST_F(SvgImportOverlap, APilePastWhatRecalcComputesIsToldWithoutSendingTheUserToRecalc)
{
  ASSERT_EQ(import(curveCopies(4000), {1'000'000, 400, kMostIntersectionCandidatesPerShape, 0}),
            SvgImportResult::Imported);
  ASSERT_EQ(m_answers.warnings.size(), 1u);
  const std::string& told = m_answers.warnings[0];
  EXPECT_THAT(told, HasSubstr("outline(s) were not computed"));
  EXPECT_THAT(told, HasSubstr("Tools > Recalc Intersections would stop short of them too"));
  EXPECT_THAT(told, Not(HasSubstr("To compute them")));
}

// Regression: 20,000 long lines spread at random over a square metre were told to "cross or lie
// on one another in one place". The words fit lines spread anywhere; Recalc computes these.
TEST_F(SvgImportOverlap, LinesSpreadOverTheSheetAreNotToldToLieInOnePlace)
{
  std::mt19937 random(108);
  std::uniform_real_distribution<double> at(0.0, 1000.0);
  std::string file = R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="1000mm" viewBox="0 0 1000 1000">)svg";
  for (int i = 0; i < 300; ++i)
    file += "<path d=\"M" + formatFixed(at(random), 3) + "," + formatFixed(at(random), 3) + " L" +
            formatFixed(at(random), 3) + "," + formatFixed(at(random), 3) + "\"/>";
  file += "</svg>";
  ASSERT_EQ(import(file, {1'000'000, 400, kMostIntersectionCandidatesPerShape, 0}), SvgImportResult::Imported);
  ASSERT_EQ(m_answers.warnings.size(), 1u);
  const std::string& told = m_answers.warnings[0];
  EXPECT_THAT(told, HasSubstr("outline(s) were not computed"));
  EXPECT_THAT(told, Not(HasSubstr("one place")));
  EXPECT_THAT(told, HasSubstr("To compute them, choose Tools > Recalc Intersections."));
}

TEST_F(SvgImportOverlap, WithinTheBoundNothingIsTold)
{
  ASSERT_EQ(import(overlappingCopies(1), {}), SvgImportResult::Imported);
  EXPECT_EQ(m_editor.doc().count(), 30);
  EXPECT_TRUE(m_answers.warnings.empty());
}

TEST_F(SvgImportOverlap, ACancelLeavesTheDocumentAsItWas)
{
  TShapeList& doc = m_editor.doc();
  // Two crossing lines already drawn, with their crossing.
  for (const auto& [a, b] : {std::pair{TPointF{0, 0}, TPointF{10, 10}}, std::pair{TPointF{0, 10}, TPointF{10, 0}}}) {
    auto line = m_editor.ctx.newShape();
    line->drawLinePath(a, b);
    m_editor.ctx.UpdateIntersectionsOf(m_editor.ctx.addToDocument(std::move(line)));
  }
  const int crossings = m_editor.state.document.FIntersections.Count();
  ASSERT_GT(crossings, 0);
  const size_t steps = m_editor.state.undo.FUndoList.size();
  // The first question comes at the width's OK, before anything is added; the next ones while
  // the intersections are computed.
  for (const int cancelAt : {0, 1}) {
    SCOPED_TRACE(cancelAt);
    m_answers.cancelAt = cancelAt;
    m_answers.asked = 0;
    EXPECT_EQ(import(overlappingCopies(2), {}), SvgImportResult::Cancelled);
    EXPECT_EQ(doc.count(), 2);
    EXPECT_EQ(m_editor.state.document.FIntersections.Count(), crossings);
    EXPECT_EQ(m_editor.state.undo.FUndoList.size(), steps);
    EXPECT_TRUE(m_answers.warnings.empty());
  }
}

} // namespace

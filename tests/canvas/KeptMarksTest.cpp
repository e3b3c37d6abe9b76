// The discs kept between paints as runs of recorded calls. Rules checked:
// - a recording holding the runs replays exactly the calls that drawing the discs one by one
//   makes, and leaves the canvas's stroke and fill as they leave it, after discs came, went,
//   moved, changed colour or changed places with each other, and after the list went back to an
//   earlier one (an undo);
// - such a change records again only the runs the changed discs fall in, however many discs
//   there are; a new stroke width records every run anew;
// - a canvas that is not a recording gets the discs drawn one by one.
#include "canvas/KeptMarks.h"

#include "support/NullPainter.h"

#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

using namespace skivora;

namespace {

class MeasureCanvas : public test::NullPainter {
public:
  std::vector<std::string> log;
  void fillEllipse(const TRectF& r, float) override
  {
    log.push_back(std::to_string(r.Left) + "," + std::to_string(r.Top) + ":" + std::to_string(fillColor));
  }
};

constexpr TAlphaColor kRed = 0xFFFF0000;
constexpr TAlphaColor kBlue = 0xFF0000FF;

std::vector<KeptMarks::Disc> manyDiscs(int count)
{
  std::vector<KeptMarks::Disc> discs;
  for (int i = 0; i < count; ++i)
    discs.push_back({{float((i * 37) % 790) + 0.25f, float((i * 53) % 590) + 0.5f}, i % 3 == 0 ? kRed : kBlue});
  return discs;
}

// Some calls before the discs and one after, as the marks sit among other marks.
void paintAmong(CanvasPainter& canvas, const std::function<void()>& discs)
{
  canvas.stroke = {0xFF00FF00, 2.0f, TStrokeDash::Solid};
  canvas.drawRect({10.0f, 10.0f, 50.0f, 40.0f}, 1.0f);
  discs();
  canvas.drawLine({0.0f, 5.0f}, {100.0f, 5.0f}, 1.0f);
}

struct Painted {
  CanvasRecording calls; // the calls the recording replays
  CanvasStroke stroke;   // the canvas as the discs left it
  TAlphaColor fill = 0;
  explicit Painted(CanvasPainter& measure) : calls(measure) {}
};

// The calls of a recording that held the kept runs, replayed onto a plain recording.
void expectSameAsOneByOne(MeasureCanvas& measure, KeptMarks& marks, const std::vector<KeptMarks::Disc>& discs)
{
  CanvasRecording kept(measure);
  CanvasStroke keptStroke;
  TAlphaColor keptFill = 0;
  paintAmong(kept, [&] {
    marks.paint(kept, discs);
    keptStroke = kept.stroke;
    keptFill = kept.fillColor;
  });
  CanvasRecording replayed(measure);
  kept.replay(replayed, -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(), {});

  CanvasRecording flat(measure);
  CanvasStroke flatStroke;
  TAlphaColor flatFill = 0;
  paintAmong(flat, [&] {
    for (const KeptMarks::Disc& d : discs) {
      flat.stroke.color = d.color;
      flat.fillColor = d.color;
      flat.fillEllipse(KeptMarks::discRect(d.centre), 1.0f);
    }
    flatStroke = flat.stroke;
    flatFill = flat.fillColor;
  });
  EXPECT_TRUE(replayed.sameCommands(flat));
  EXPECT_EQ(replayed.size(), discs.size() + 2);
  EXPECT_EQ(keptStroke, flatStroke);
  EXPECT_EQ(keptFill, flatFill);
}

} // namespace

TEST(KeptMarks, AChangeOfAFewDiscsRecordsOnlyTheirRunsAndReplaysAsTheDiscsOneByOne)
{
  MeasureCanvas measure;
  KeptMarks marks;
  const std::vector<KeptMarks::Disc> start = manyDiscs(5000);
  std::vector<KeptMarks::Disc> discs = start;
  expectSameAsOneByOne(measure, marks, discs);
  EXPECT_GT(marks.runs(), size_t(40));
  EXPECT_EQ(marks.runsRecorded(), marks.runs());

  struct Step {
    const char* name;
    std::function<void()> apply;
    size_t mostRecorded; // runs recorded again at most
  };
  const std::vector<Step> steps = {
      {"nothing changed", [] {}, 0},
      {"one disc taken from the middle", [&] { discs.erase(discs.begin() + 2500); }, 1},
      {"one disc put in the middle",
       [&] {
         discs.insert(discs.begin() + 1200, {{33.0f, 44.0f}, kRed});
       },
       1},
      {"discs added at the end",
       [&] {
         for (int i = 0; i < 5; ++i) discs.push_back({{float(i) * 9.0f, 300.0f}, kBlue});
       },
       2},
      {"a disc moved", [&] { discs[3000].centre.x += 4.0f; }, 1},
      {"a disc of the other colour", [&] { discs[4000].color = discs[4000].color == kRed ? kBlue : kRed; }, 1},
      {"two overlapping discs change places",
       [&] {
         discs.insert(discs.begin() + 700, {{200.0f, 200.0f}, kRed});
         discs.insert(discs.begin() + 701, {{201.0f, 200.5f}, kBlue});
         expectSameAsOneByOne(measure, marks, discs);
         std::swap(discs[700], discs[701]);
       },
       1},
      {"a shape's discs taken from the middle and added at the end, as after a drag",
       [&] {
         discs.erase(discs.begin() + 1800, discs.begin() + 1804);
         for (int i = 0; i < 4; ++i) discs.push_back({{500.0f + float(i), 100.0f}, kRed});
       },
       3},
      {"back to the first list, as after an undo", [&] { discs = start; }, 16},
      {"the first disc taken", [&] { discs.erase(discs.begin()); }, 1},
      {"the last disc taken", [&] { discs.pop_back(); }, 1},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.apply();
    expectSameAsOneByOne(measure, marks, discs);
    EXPECT_LE(marks.runsRecorded(), step.mostRecorded);
    EXPECT_GT(marks.runs(), size_t(40));
  }
  const std::vector<KeptMarks::Disc> shown = discs;
  discs.clear();
  expectSameAsOneByOne(measure, marks, discs);
  EXPECT_EQ(marks.runs(), size_t(0));

  // Marks hidden and shown again as they were are not recorded again; shown with a disc gone,
  // only its run is (and the next, where a run cut at its longest ends elsewhere).
  discs = shown;
  expectSameAsOneByOne(measure, marks, discs);
  EXPECT_EQ(marks.runsRecorded(), size_t(0));
  EXPECT_GT(marks.runs(), size_t(40));
  discs.clear();
  expectSameAsOneByOne(measure, marks, discs);
  discs = shown;
  discs.erase(discs.begin() + 300);
  expectSameAsOneByOne(measure, marks, discs);
  EXPECT_GE(marks.runsRecorded(), size_t(1));
  EXPECT_LE(marks.runsRecorded(), size_t(2));
}

TEST(KeptMarks, ANewStrokeWidthRecordsEveryRunAnew)
{
  MeasureCanvas measure;
  KeptMarks marks;
  const std::vector<KeptMarks::Disc> discs = manyDiscs(600);
  CanvasRecording first(measure);
  marks.paint(first, discs);
  CanvasRecording second(measure);
  second.stroke.thickness = 3.0f;
  marks.paint(second, discs);
  EXPECT_EQ(marks.runsRecorded(), marks.runs());
  CanvasRecording replayed(measure);
  second.replay(replayed, -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(), {});
  for (size_t i = 0; i < replayed.size(); ++i) EXPECT_EQ(replayed.command(i).stroke.thickness, 3.0f);
}

TEST(KeptMarks, APlainCanvasGetsTheDiscsOneByOne)
{
  MeasureCanvas canvas;
  KeptMarks marks;
  marks.paint(canvas, std::vector<KeptMarks::Disc>{{{10.0f, 20.0f}, kRed}, {{30.0f, 40.0f}, kBlue}});
  EXPECT_EQ(canvas.log, (std::vector<std::string>{"7.000000,17.000000:" + std::to_string(kRed),
                                                  "27.000000,37.000000:" + std::to_string(kBlue)}));
  EXPECT_EQ(canvas.fillColor, kBlue);
  EXPECT_EQ(canvas.stroke.color, kBlue);
  EXPECT_EQ(marks.runs(), size_t(0));
}

// Several records at one place (three lines through one point) give the same disc again: only the
// last of them is drawn, where it comes in the list, on any canvas.
TEST(KeptMarks, ADiscCoveredByALaterOneOfTheSamePlaceAndColourIsLeftOut)
{
  const KeptMarks::Disc a{{10.0f, 20.0f}, kRed};
  const KeptMarks::Disc b{{11.0f, 20.0f}, kBlue};
  const KeptMarks::Disc aBlue{{10.0f, 20.0f}, kBlue};
  const std::vector<KeptMarks::Disc> given{a, b, a, aBlue, b, a};
  const std::vector<KeptMarks::Disc> drawn{aBlue, b, a};

  MeasureCanvas plain;
  KeptMarks marks;
  marks.paint(plain, given);
  MeasureCanvas expected;
  KeptMarks unique;
  unique.paint(expected, drawn);
  EXPECT_EQ(plain.log, expected.log);
  EXPECT_EQ(plain.log.size(), size_t(3));

  // Into a recording: 400 discs given again earlier in a list of 2,000 replay as the 2,000.
  MeasureCanvas measure;
  const std::vector<KeptMarks::Disc> once = manyDiscs(2000);
  std::vector<KeptMarks::Disc> many = once;
  many.insert(many.begin() + 500, once.begin() + 900, once.begin() + 1300);
  KeptMarks recorded;
  CanvasRecording kept(measure);
  recorded.paint(kept, std::span<const KeptMarks::Disc>(many));
  CanvasRecording replayed(measure);
  kept.replay(replayed, -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(), {});
  ASSERT_EQ(replayed.size(), once.size());
  for (size_t i = 0; i < once.size(); ++i) {
    EXPECT_EQ(replayed.command(i).rect, KeptMarks::discRect(once[i].centre)) << i;
    EXPECT_EQ(replayed.command(i).fill, once[i].color) << i;
  }
}

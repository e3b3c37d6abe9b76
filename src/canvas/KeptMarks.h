#pragma once
// Small filled discs drawn over the shapes by the thousand (the intersection marks), kept between
// paints as runs of recorded calls. A paint into a recording holds each run as one call; a run
// whose discs are those of a run of the last paint is held again as it was, so that after a
// change of a few discs only the runs they fall in are recorded and compared again, and the rows
// redrawn are those of these runs alone. A run ends after a disc whose own position and colour
// say so (or once it is long), not after a fixed count: a disc that comes or goes moves the end
// of its own run only, and the runs after it stay the same.
//
// The discs are drawn in the order given, whatever canvas takes them: replaying the runs draws
// exactly what drawing the discs one by one draws.
#include "canvas/CanvasPainter.h"
#include "canvas/CanvasRecording.h"
#include "platform/AlphaColor.h"
#include "platform/PointF.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace skivora {

class KeptMarks {
public:
  struct Disc {
    TPointF centre; // canvas pixels
    TAlphaColor color = 0;
  };
  // Canvas pixels from a disc's centre to its rim.
  static constexpr float kRadius = 3.0f;
  static TRectF discRect(const TPointF& centre)
  {
    return {centre.x - kRadius, centre.y - kRadius, centre.x + kRadius, centre.y + kRadius};
  }

  // Fills the discs in order, each in its colour (stroke and fill), at full opacity; the canvas's
  // stroke and fill colours end as the last disc left them. A disc that a later one of the same
  // place and colour covers is left out: drawn twice, it would only darken its rim.
  void paint(CanvasPainter& canvas, std::span<const Disc> discs);
  // The same, taking the list: it comes back with the list of the paint before (or as it was, on
  // a canvas that is not a recording), so that the next list is gathered in memory already had.
  void paint(CanvasPainter& canvas, std::vector<Disc>& discs);

  // The runs the last paint into a recording held, and how many of them it recorded anew.
  size_t runs() const { return m_runs.size(); }
  size_t runsRecorded() const { return m_recorded; }

private:
  struct Run {
    uint64_t hash = 0;
    size_t first = 0; // its discs in m_discs
    size_t count = 0;
    std::shared_ptr<const CanvasRecording> calls;
    CanvasRecording::Reach reach;
    uint64_t tag = 0;
  };
  // The discs and runs of the last paint into a recording, and the canvas state its runs began from.
  std::vector<Disc> m_discs;
  std::vector<Run> m_runs;
  // Those of the last paint that had discs, while the marks are hidden.
  std::vector<Disc> m_hiddenDiscs;
  std::vector<Run> m_hiddenRuns;
  CanvasRecording::ItemState m_state;
  // Takes out of the list every disc a later one of the same place and colour covers.
  void leaveOutCovered(std::vector<Disc>& discs);
  std::vector<int32_t> m_places; // the table it looks places up in, kept for its memory
  // Tells the runs apart: every run recorded gets the next one.
  uint64_t m_serial = 0;
  size_t m_recorded = 0;
};

} // namespace skivora

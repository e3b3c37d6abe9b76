#include "canvas/KeptMarks.h"

#include <bit>
#include <unordered_map>

namespace skivora {
namespace {

// A run ends after a disc whose hash has these bits all set (one disc in 64 on average) ...
constexpr uint64_t kRunEndBits = 63ull << 20;
// ... or once it holds this many discs, so that no run grows long enough to cost much when it changes.
constexpr size_t kLongestRun = 256;

uint64_t discHash(const KeptMarks::Disc& d)
{
  // Multiplied so that the bits a run's end is read from depend on every bit of the disc.
  const uint64_t x = uint64_t(std::bit_cast<uint32_t>(d.centre.x)) * 0x9E3779B97F4A7C15ull;
  const uint64_t y = uint64_t(std::bit_cast<uint32_t>(d.centre.y)) * 0xC2B2AE3D27D4EB4Full;
  const uint64_t h = (x ^ y ^ (uint64_t(d.color) * 0x165667B19E3779F9ull)) * 0xD6E8FEB86659FD93ull;
  return h ^ (h >> 32);
}

// The same bits: the same calls. (A value compare would take 0 and -0 for the same place.)
bool sameDisc(const KeptMarks::Disc& a, const KeptMarks::Disc& b)
{
  return std::bit_cast<uint32_t>(a.centre.x) == std::bit_cast<uint32_t>(b.centre.x) &&
         std::bit_cast<uint32_t>(a.centre.y) == std::bit_cast<uint32_t>(b.centre.y) && a.color == b.color;
}

void drawDisc(CanvasPainter& canvas, const KeptMarks::Disc& d)
{
  canvas.stroke.color = d.color;
  canvas.fillColor = d.color;
  canvas.fillEllipse(KeptMarks::discRect(d.centre), 1.0f);
}

// The calls of a disc keep the canvas's stroke width and dash (a fill keeps no font size): runs
// recorded from another state are not the same calls.
bool sameCalls(const CanvasRecording::ItemState& a, const CanvasRecording::ItemState& b)
{
  return a.stroke.thickness == b.stroke.thickness && a.stroke.dash == b.stroke.dash;
}

} // namespace

void KeptMarks::paint(CanvasPainter& canvas, std::span<const Disc> discs)
{
  std::vector<Disc> copied(discs.begin(), discs.end());
  paint(canvas, copied);
}

void KeptMarks::leaveOutCovered(std::vector<Disc>& discs)
{
  // An open table, twice as large as the list, filled from the end so that the last disc of each
  // place is the one found first; the discs kept gather at the end of the list, in their order,
  // and the table holds their new indexes.
  size_t size = 16;
  while (size < 2 * discs.size()) size *= 2;
  m_places.assign(size, -1);
  const size_t mask = size - 1;
  size_t first = discs.size();
  for (size_t i = discs.size(); i-- > 0;) {
    size_t slot = size_t(discHash(discs[i])) & mask;
    bool covered = false;
    while (m_places[slot] >= 0) {
      if (sameDisc(discs[size_t(m_places[slot])], discs[i])) {
        covered = true;
        break;
      }
      slot = (slot + 1) & mask;
    }
    if (covered) continue;
    discs[--first] = discs[i];
    m_places[slot] = int32_t(first);
  }
  discs.erase(discs.begin(), discs.begin() + std::ptrdiff_t(first));
}

void KeptMarks::paint(CanvasPainter& canvas, std::vector<Disc>& discs)
{
  leaveOutCovered(discs);
  auto* recording = dynamic_cast<CanvasRecording*>(&canvas);
  if (!recording) {
    for (const Disc& d : discs) drawDisc(canvas, d);
    return;
  }
  if (discs.empty()) {
    // Hidden marks mostly show again as they were: their runs are kept for then.
    if (!m_runs.empty()) {
      m_hiddenRuns = std::move(m_runs);
      m_hiddenDiscs = std::move(m_discs);
      m_runs.clear();
      m_discs.clear();
    }
    m_recorded = 0;
    return;
  }
  if (m_runs.empty() && !m_hiddenRuns.empty()) {
    m_runs = std::move(m_hiddenRuns);
    m_discs = std::move(m_hiddenDiscs);
  }
  m_hiddenRuns.clear();
  m_hiddenDiscs.clear();
  const CanvasRecording::ItemState state = recording->state();
  std::unordered_map<uint64_t, size_t> kept;
  if (sameCalls(state, m_state)) {
    kept.reserve(m_runs.size());
    for (size_t i = 0; i < m_runs.size(); ++i) kept.emplace(m_runs[i].hash, i);
  }
  std::vector<Disc>& nextDiscs = discs;
  std::vector<Run> nextRuns;
  nextRuns.reserve(m_runs.size() + 16);
  m_recorded = 0;
  size_t first = 0;
  uint64_t runHash = 0;
  for (size_t i = 0; i < nextDiscs.size(); ++i) {
    const uint64_t h = discHash(nextDiscs[i]);
    runHash = runHash * 0x100000001B3ull + h;
    const size_t count = i + 1 - first;
    if ((h & kRunEndBits) != kRunEndBits && count < kLongestRun && i + 1 < nextDiscs.size()) continue;
    Run run;
    run.hash = runHash;
    run.first = first;
    run.count = count;
    const auto found = kept.find(runHash);
    if (found != kept.end()) {
      const Run& old = m_runs[found->second];
      if (old.count == count &&
          std::equal(nextDiscs.begin() + std::ptrdiff_t(first), nextDiscs.begin() + std::ptrdiff_t(i + 1),
                     m_discs.begin() + std::ptrdiff_t(old.first), sameDisc)) {
        run.calls = old.calls;
        run.reach = old.reach;
        run.tag = old.tag;
      }
    }
    if (!run.calls) {
      auto calls = std::make_shared<CanvasRecording>(canvas);
      calls->reserve(count);
      for (size_t k = first; k <= i; ++k) drawDisc(*calls, nextDiscs[k]);
      run.reach = calls->reach();
      run.calls = std::move(calls);
      run.tag = ++m_serial;
      ++m_recorded;
    }
    recording->addRecording(run.calls, run.tag, run.reach);
    nextRuns.push_back(std::move(run));
    first = i + 1;
    runHash = 0;
  }
  if (!nextDiscs.empty()) {
    canvas.stroke.color = nextDiscs.back().color;
    canvas.fillColor = nextDiscs.back().color;
  }
  // The caller gets the last paint's list back, to gather the next one in its memory.
  std::swap(m_discs, discs);
  m_runs = std::move(nextRuns);
  m_state = state;
}

} // namespace skivora

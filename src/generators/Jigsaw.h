#pragma once
// The jigsaw puzzle generator: a grid of square pieces whose shared edges carry the classic knob,
// two curved necks and a round head, the head on one side of the edge or the other at random.
// The puzzle depends only on the piece length, the counts across and down and the seed: the same
// inputs always give the same shapes, drawn from one small 32-bit generator in a fixed order.
//
// Coordinates are millimetres, y down; angles degrees, positive from +x towards +y.
#include "platform/PointF.h"
#include "tools/EditContext.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TSK_Path;

namespace skivora {

// The puzzle's pseudo-random generator: a 32-bit state advanced by state × 134775813 + 1 before
// every draw. Seeds are taken as their 32-bit two's complement.
class JigsawRandom {
public:
  explicit JigsawRandom(int32_t seed = 0) { setSeed(seed); }
  void setSeed(int32_t seed) { m_state = uint32_t(seed); }
  uint32_t state() const { return m_state; }

  // An integer below n (n ≥ 1): the advanced state times n, its upper 32 bits.
  uint32_t below(uint32_t n)
  {
    advance();
    return uint32_t((uint64_t(m_state) * n) >> 32);
  }
  // A fraction in [0, 1): the advanced state × 2⁻³².
  double fraction()
  {
    advance();
    return double(m_state) * (1.0 / 4294967296.0);
  }

private:
  void advance() { m_state = m_state * 134775813u + 1u; }
  uint32_t m_state = 0;
};

// One edge: the two necks (BEZIER) and the head (ARC), not in any document.
struct JigsawEdge {
  std::unique_ptr<TSK_Path> Bezier1;
  std::unique_ptr<TSK_Path> Bezier2;
  std::unique_ptr<TSK_Path> Loop;
  // The two neck angles, degrees.
  float angle1 = 0.0f;
  float angle2 = 0.0f;
  std::array<TSK_Path*, 3> shapes() const { return {Bezier1.get(), Bezier2.get(), Loop.get()}; }
};

// The head's place and size as parts of the edge length.
inline constexpr float kJigsawHeadRadiusRatio = 0.15f;
inline constexpr float kJigsawHeadHeightRatio = 1.0f / 6.0f;

// One edge of length L from (0, 0) to (L, 0) with the current pen and three ids from the
// document, drawing nine numbers (four per neck, then the side); turned to run from (0, 0) to
// (0, L) when vertical. The turn leaves the editor's rotation centre as it was.
JigsawEdge BuildJigsawEdge(const EditContext& ctx, JigsawRandom& random, bool vertical, float L,
                           float headRadiusRatio = kJigsawHeadRadiusRatio,
                           float headHeightRatio = kJigsawHeadHeightRatio);

// The most pieces across or down.
inline constexpr int kJigsawMaxPieces = 50;

struct JigsawInputs {
  float pieceLength = 30.0f; // millimetres
  int across = 2;
  int down = 2;
  int32_t seed = 65535;
  bool straightBorders = true; // the outer edges are plain lines
  bool asVectorPaths = false;  // each row and column one OTHER shape instead of its curves
};

// The dictionary key of an edge: "x%dy%d_h" for the horizontal edge whose left end is grid point
// (x, y), "x%dy%d_v" for the vertical one whose upper end it is.
std::string JigsawEdgeKey(int x, int y, bool vertical);

// Adds the puzzle to the document on the active layer: one group per row of horizontal edges
// and one per column of vertical edges (or one OTHER shape on palette entry 36 each), every new
// shape with its intersections, then one undo step. Nothing is selected and the view stays.
// Returns the shapes added, rows first; nothing for counts outside 1 to 50 or a length that is
// not positive.
std::vector<TSK_Path*> AddJigsawPuzzle(const EditContext& ctx, const JigsawInputs& inputs);

// A new seed from the clock: a random magnitude below 2147483647 with a random sign.
int32_t RandomJigsawSeed(uint32_t clockSeed);

} // namespace skivora

#pragma once
// Pricking a whole outline in one go: its pieces are ordered into a chain, the corners found and
// the holes spaced so that every corner gets a hole and the spacing between corners is even.
// "2:AllJunctions" puts a hole on every junction, "1:SmartCorner" only on junctions sharper than
// a threshold and one hole in the middle of each short arc, "3:Uniform" steps one pitch around
// the outline with a search that closes the loop.
#include "platform/PointF.h"
#include "tools/ChainSmoothing.h"
#include "tools/RoutePricking.h"

#include <memory>
#include <vector>

class KeptShapeBoxes;
class TSK_Path;
class TShapeList;

namespace skivora {

struct HolePlacementContext;

// The piece run the other way: a LINE or BEZIER from its end to its start (control points
// exchanged), an ARC with its sweep negated; the style is kept and the id is -1. Null for any
// other kind.
std::unique_ptr<TSK_Path> ReversedPiece(const TSK_Path& piece);

// Pieces joined end to start within 0.5 mm, with reversed copies standing in for pieces that
// run backwards (the chain owns the copies; the given pieces are not changed).
struct OrderedChain {
  std::vector<TSK_Path*> pieces;
  std::vector<std::unique_ptr<TSK_Path>> copies;
};

// Orders the pieces into one chain, trying each piece in each orientation as the start; false
// when no order uses every piece. With a preferred start (not NaN) nearer to the chain's end than
// to its start, the chain is turned round.
bool OrderChain(const std::vector<TSK_Path*>& pieces, OrderedChain& chain, TPointF preferStart);

// The last piece's end lies within 0.5 mm of the first piece's start, in x and in y.
bool IsClosedChain(const std::vector<TSK_Path*>& chain);

// The length of the flattened outline of a piece, and of a whole chain.
float PieceLength(const TSK_Path& piece);
float ChainLength(const std::vector<TSK_Path*>& chain);

// The intervals of a piece of length L at the pitch: L / pitch rounded (halves to even), at
// least 1; an inner arc (innerArc) gets the even neighbour of an odd count whose interval is
// nearer to the pitch (the upper on a tie), at least 2.
int PieceIntervals(float length, float pitch, bool innerArc);

// "2:AllJunctions": each piece of at least 1e-9 mm gets its own even intervals, with a hole on
// every junction (turned along the bisector) and, for an open chain, on its end. count receives
// the number of positions; a dry run makes no holes.
void PlaceHolesPerPiece(const HolePlacementContext& ctx, const std::vector<TSK_Path*>& chain, bool closed, int& count,
                        bool dry, float pitch);

// "1:SmartCorner": holes on junctions sharper than the threshold (degrees; 180 is straight on),
// one in the middle of each short inner arc, evenly spaced in between.
void PlaceHolesByPitch(const HolePlacementContext& ctx, const std::vector<TSK_Path*>& chain, bool closed, int& count,
                       bool dry, float threshold, float pitch);

// The choices of the pricking tab that whole-outline pricking reads.
struct ChainPrickOptions {
  PitchMode mode = PitchMode::Auto;
  int cornerMode = 0; // 0 "1:SmartCorner", 1 "2:AllJunctions", 2 "3:Uniform"
  float pitch = 4.0f; // nbFixedPitchLen1 in mm
  float cornerThreshold = 160.0f;
  float wantedHoles = 0; // nbNumOfStitchingHoles
  PitchSearchSettings search;
};

struct ChainPrickResult {
  float pitch = 0; // the pitch used
  int count = 0;
};

// Pricks the chain: by corners (automatic pitch, modes 0 and 1, more than one piece that can be
// ordered), else by the route walk from the start point with the pitch search of the mode; a
// circle takes the chord of a whole number of holes.
ChainPrickResult AutoPrickChain(const HolePlacementContext& ctx, const std::vector<TSK_Path*>& chain, TPointF start,
                                const ChainPrickOptions& options);

// The closed run of LINE, BEZIER and ARC shapes of the document joined end to end (within
// 0.1 mm) with a LINE, BEZIER or ARC, starting with it: empty unless every joint has exactly two
// ends and the run comes back to the shape.
std::vector<TSK_Path*> GetConnectedChain(const TShapeList& document, TSK_Path& shape);
// The same, the ends near each joint asked of the document's kept boxes (which must listen to it).
std::vector<TSK_Path*> GetConnectedChain(const TShapeList& document, KeptShapeBoxes& boxes, TSK_Path& shape);

// The closed outline that pricking a shape whole goes round, and where it starts: an ellipse alone
// from its first outline point, a LINE, BEZIER or ARC with its closed chain from its start.
struct WholeOutline {
  std::vector<TSK_Path*> chain; // empty: no closed outline at the shape
  TPointF start;
};
WholeOutline WholeOutlineOf(const TShapeList& document, TSK_Path& shape);

// A click on an outline with no row under way: a circle or ellipse alone from its first outline
// point, a LINE, BEZIER or ARC with its closed chain from its start. Nothing for other kinds, an
// open outline, or when no iron is selected (count 0).
ChainPrickResult PrickWholeOutline(const HolePlacementContext& ctx, TSK_Path& shape, const ChainPrickOptions& options);

} // namespace skivora

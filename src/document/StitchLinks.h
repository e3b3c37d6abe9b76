#pragma once
// Stitch links: every stitching hole names the hole before it and the hole after it along the
// thread (FPrevStitchID, FNextStitchID; -1 for none). A new hole is joined to the hole placed just
// before it when it lies near enough; in the manual link mode the user clicks holes one after
// the other to join them.
//
// The editor's remembered holes (FLastStitch, FSkippedStartStitch) are let go by the document's
// listeners as soon as a hole leaves the document (deleting, undo, opening, a new document), so a
// freed hole's address can never be taken for a live hole.
#include <cstdint>

class TSK_Path;
class TShapeList;

namespace skivora {

class EditorState;
struct StitchState;

// The first shape of the list, in list order, with that id; null when there is none.
TSK_Path* FindShapeById(const TShapeList& shapes, int32_t id);

// Two holes are near enough to be stitched together when their centres lie strictly closer than
// this many pitches.
inline constexpr float kStitchLinkReach = 1.8f;

// True when FLastStitch is in the document and its centre lies strictly closer than 1.8 × pitch
// to the hole's centre.
bool IsNearLastStitch(const StitchState& stitch, const TShapeList& document, TSK_Path& hole, float pitch);

// Joins a new hole to the hole placed before it: to FLastStitch when that has no next link and
// is near; else to the skipped start hole when that is near (one way only: the start hole gets its
// next link from the next repair). FSkippedStartStitch is cleared in every case. True when a link
// was made.
bool LinkToLastStitch(StitchState& stitch, const TShapeList& document, TSK_Path& hole, float pitch);

// Starts the manual link mode: the stitch overlay is shown, and the first selected hole (in
// document order), if any, becomes the hole to link from.
void StartSelectNextStitchingHoleMode(EditorState& state);

// The manual link mode's click on hole C with L = FLastStitch: C follows L, unless L has a next
// link but no previous one, when C comes before L; a link back the other way between the two is
// dropped. C then becomes FLastStitch, selected, with its thread points computed. Nothing happens
// when C is L or L is not in the document; false then.
bool LinkNextStitchingHole(StitchState& stitch, const TShapeList& document, TSK_Path& clicked);

} // namespace skivora

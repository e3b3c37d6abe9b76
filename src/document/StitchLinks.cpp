/*
 * Chains stitching holes into runs by storing neighbours' IDs in the holes themselves, a negative
 * ID meaning no link. LinkToLastStitch ties a hole only to one close enough, while
 * LinkNextStitchingHole ties a clicked hole at any distance and makes it the last hole, so
 * successive clicks extend the run. StitchState carries the last hole from call to call.
 */
#include "document/StitchLinks.h"

#include "document/DocumentState.h"
#include "document/EditorState.h"
#include "document/SettingsState.h"
#include "document/StitchState.h"
#include "geometry/GeometryHelpers.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"

namespace skivora {
namespace {

bool inDocument(const TShapeList& document, const TSK_Path* shape)
{
  return shape && document.indexOf(shape) >= 0;
}

// The reach grows with the pitch; a distance exactly at the limit is not near.
bool near(TSK_Path& a, TSK_Path& b, float pitch)
{
  return PointDistance(a.GetCenter(), b.GetCenter()) < kStitchLinkReach * pitch;
}

} // namespace

TSK_Path* FindShapeById(const TShapeList& shapes, int32_t id)
{
  for (TSK_Path* shape : shapes)
    if (shape->ID() == id) return shape;
  return nullptr;
}

bool IsNearLastStitch(const StitchState& stitch, const TShapeList& document, TSK_Path& hole, float pitch)
{
  return inDocument(document, stitch.FLastStitch) && near(*stitch.FLastStitch, hole, pitch);
}

bool LinkToLastStitch(StitchState& stitch, const TShapeList& document, TSK_Path& hole, float pitch)
{
  TSK_Path* skipped = stitch.FSkippedStartStitch;
  stitch.FSkippedStartStitch = nullptr; // consumed by this call, whatever it finds
  TSK_Path* last = stitch.FLastStitch;
  // A last hole that already has a next link is passed over, so its link is not overwritten.
  if (last && last->FNextStitchID < 0 && IsNearLastStitch(stitch, document, hole, pitch)) {
    hole.FPrevStitchID = last->ID();
    last->FNextStitchID = hole.ID();
    return true;
  }
  // Only the new hole records this link; the skipped hole's FNextStitchID stays as it was.
  if (inDocument(document, skipped) && near(*skipped, hole, pitch)) {
    hole.FPrevStitchID = skipped->ID();
    return true;
  }
  return false;
}

void StartSelectNextStitchingHoleMode(EditorState& state)
{
  StitchState& stitch = state.stitch;
  stitch.FSelectNextStitchingHoleMode = true;
  state.settings.FOptions.ShowStitchPattern = true;
  state.settings.FSettingsControls.chkShowStitchPattern = true;
  // The mode is already on here: with no list or no selected hole, FLastStitch keeps its earlier
  // value.
  if (!state.document.PathList) return;
  for (TSK_Path* shape : *state.document.PathList) {
    if (shape->FSelected && isKind(*shape, TShapeKind::StitchHole)) {
      stitch.FLastStitch = shape;
      shape->calcStitchInOutPos();
      return;
    }
  }
}

bool LinkNextStitchingHole(StitchState& stitch, const TShapeList& document, TSK_Path& clicked)
{
  TSK_Path* last = stitch.FLastStitch;
  if (!inDocument(document, last) || last == &clicked) return false;
  if (last->FNextStitchID >= 0 && last->FPrevStitchID < 0) {
    // The run grows backwards from the last hole.
    clicked.FNextStitchID = last->ID();
    last->FPrevStitchID = clicked.ID();
    // Two holes must not link both ways: if 5 led to 6 and 6 is clicked, 6 now leads to 5 and the
    // old pair of links is cleared.
    if (clicked.FPrevStitchID == last->ID()) clicked.FPrevStitchID = -1;
    if (last->FNextStitchID == clicked.ID()) last->FNextStitchID = -1;
  } else {
    // No next link yet, or both set: the clicked hole follows, overwriting the next link.
    clicked.FPrevStitchID = last->ID();
    last->FNextStitchID = clicked.ID();
    if (clicked.FNextStitchID == last->ID()) clicked.FNextStitchID = -1;
    if (last->FPrevStitchID == clicked.ID()) last->FPrevStitchID = -1;
  }
  stitch.FLastStitch = &clicked;
  clicked.SetSelected(true);
  clicked.calcStitchInOutPos();
  return true;
}

} // namespace skivora

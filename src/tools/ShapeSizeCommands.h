#pragma once
// A typed length or size given to the selection (Enter in the line length or ellipse size boxes,
// the size and angle dialogs).
#include "tools/EditContext.h"

#include <optional>

namespace skivora {

// Every selected LINE keeps its start and direction and gets the length (mm). The changed lines
// get their intersections again. True when any line changed (one undo step, repainted).
bool ApplyLineLength(const EditContext& ctx, float length);
// Every selected ELLIPSE keeps its centre and gets the width and height (mm), with its
// intersections renewed. True when any ellipse changed.
bool ApplyEllipseSize(const EditContext& ctx, float width, float height);

// Two selected lines joined at an end: their crossing and the angle between their directions away
// from it (0 to 180 degrees).
struct LineAngleEdit {
  TSK_Path* first = nullptr;
  TSK_Path* second = nullptr;
  TPointF corner;
  float angle = 0.0f;
};
// nullopt unless exactly two LINEs forming a corner are selected and they cross.
std::optional<LineAngleEdit> SelectedLineAngle(const EditContext& ctx);
// The line with fewer intersections at its free end (the larger id on a tie) swings about the
// corner to the new angle from the other, keeping its length. One undo step; false when the angle
// is the one it has.
bool ApplyLineAngle(const EditContext& ctx, const LineAngleEdit& edit, float newAngle);

// The size dialog's values, lengths in millimetres, angles in degrees.
struct ShapeSizeValues {
  float lineLength = 0.0f;
  float ellipseWidth = 0.0f;
  float arcAngle = 0.0f;
  float arcRadius = 0.0f;
};
// Every selected shape of the reference's kind (LINE, ELLIPSE or ARC) takes the values: a line
// keeps its direction and the end where more intersections lie, an ellipse becomes a circle of
// the width about its centre, an arc keeps its centre and the direction of its start. Shapes of
// other kinds are deselected. One undo step when any changed; returns whether any did.
bool ApplyShapeSize(const EditContext& ctx, TSK_Path& reference, const ShapeSizeValues& values);

} // namespace skivora

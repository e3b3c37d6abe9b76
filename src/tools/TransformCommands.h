#pragma once
// Moving, rotating, scaling, flipping and aligning shapes as commands: each shape changes by its
// kind's rule (geometry/ShapeTransforms.h), its intersections are dropped before and renewed
// after, a changed mandala member has its other sections regenerated, and a command that changed
// something ends in one undo step (unless it is asked not to take one).
//
// Rotation and scaling turn about a remembered centre (FRotationCenter): one chosen by hand, or
// the one the first step of a series found (the single template's centre, else the middle of the
// bounds), so that a series of steps turns about one fixed point while the bounds change.
#include "canvas/CanvasFeatures.h"
#include "platform/PointF.h"
#include "tools/EditContext.h"

#include <optional>
#include <string_view>
#include <vector>

namespace skivora {

// One shape by the offset; with updateMandalaCopies its mandala's other sections follow.
// Intersections, repainting and undo are the caller's.
void MoveShapeBy(const EditContext& ctx, TSK_Path& shape, TPointF offset, bool updateMandalaCopies);

// The centre the next rotation or scaling of the shapes turns about; remembered from now on.
TPointF RotationCentreFor(const EditContext& ctx, const std::vector<TSK_Path*>& shapes);

// False (and the status line says so) when no shape of the list has a kind that turns or scales.
bool RotateShapes(const EditContext& ctx, const std::vector<TSK_Path*>& shapes, bool takeSnapshot, float degrees);
bool RotateSelectedShapes(const EditContext& ctx, bool takeSnapshot, float degrees);
bool ScaleShapes(const EditContext& ctx, const std::vector<TSK_Path*>& shapes, bool takeSnapshot, float sx, float sy);
bool ScaleSelectedShapes(const EditContext& ctx, bool takeSnapshot, float sx, float sy);

// Mirrors the selection about the middle of its bounds. True when any shape was flipped.
bool FlipSelectedShapes(const EditContext& ctx, bool horizontally);

enum class Alignment { Left, Right, Top, Bottom, MiddleH, MiddleV };
// Two or more selected shapes line up with the selection's bounds; a grouped shape moves with its
// whole group's bounds, so a group keeps its shape. True when it ran.
bool AlignSelectedShapes(const EditContext& ctx, Alignment how);

// Turns the selection so that the LINE under the last right click lies horizontal (or vertical),
// by the smaller of the two turns. False when that line is gone or is no LINE.
bool MakeSelectedLineAxisAligned(const EditContext& ctx, bool vertical);

// The rotation centre chosen by hand: the sticky snap point, else the pointer (no snapping).
void SetRotationCentreByHand(const EditContext& ctx);

// A typed number: the whole text, with '.' or ',' as the decimal point; nullopt for anything else.
std::optional<float> ParseTypedNumber(std::string_view text);
// A typed angle turns the selection when −360 < angle < 360 and angle ≠ 0; false otherwise.
bool RotateByTypedAngle(const EditContext& ctx, std::string_view text);
// A typed ratio from 0.1 to 10 scales the selection in x, y or both; false otherwise.
enum class ScaleAxes { Both, Horizontal, Vertical };
bool ScaleByTypedRatio(const EditContext& ctx, std::string_view text, ScaleAxes axes);

// The wheel's turning and scaling of the selection for the canvas input: no undo step each, the
// wheel owes one for the whole series.
class SelectionTransforms final : public TransformCommands {
public:
  explicit SelectionTransforms(EditContext ctx) : m_ctx(ctx) {}
  void RotateSelectedShapes(float degrees) override;
  void ScaleSelectedShapes(float sx, float sy) override;

private:
  EditContext m_ctx;
};

} // namespace skivora

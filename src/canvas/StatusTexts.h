#pragma once
// The texts of the status bar: the pointer position with the view scale, what the selected or
// new shape measures, the corner angle of two selected lines and the total length of the
// selection; and the three-point circle of the arc tool, which reports its turning there.
#include "document/UnitLengthFormat.h"
#include "platform/PointF.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TIntersections;
class TSK_Path;
class TShapeList;

namespace skivora {

// Looks up an interface text by key in the current language.
using Translate = std::function<std::string(std::string_view key)>;

// ---- pointer position ----

// The pending wheel transformation: "Rotate: n", "Scale: m", both joined by "; "; empty when
// nothing is owed.
std::string GetTransformStatusText(int rotateSteps, int scaleSteps);
// "Scale 10.56, Pos: (x, y)" with the scale truncated to two decimals, the point in short
// coordinates, and "<Sticky>" for a snap point, or ";  " and the transformation text when one is
// pending.
std::string CoordinateStatusText(float scale, TPointF point, bool sticky, const std::string& transformText,
                                 const TLengthFormatSettings& settings);
// A coordinate as the status bar writes it: decimal inches, no unit, short form.
std::string ShortCoordinate(const TLengthFormatSettings& settings, double valueMm);

// ---- the shape's labels ----

struct ShapeInfoTexts {
  std::string lblID;
  std::string lblRange;
  std::string lblLength;
};
// The labels for a selected or new shape; selectionCount is FSelectionCount before it.
ShapeInfoTexts ShowShapeInfo(const TSK_Path& shape, int selectionCount, const TLengthFormatSettings& settings,
                             const Translate& translate);
// "Angle=%.2f degree, " for each intersection of exactly two selected LINEs (the only selected
// shapes), to be put in front of lblID; empty otherwise.
std::string LineAngleInfoPrefix(const TShapeList& document, const TIntersections& intersections);

// ---- the selection's labels and actions ----

struct SelectionLabels {
  // Set: the labels lblID, lblLength, lblRange, lblNumOfStitches and lblTotalLength are emptied
  // first (no LINE, BEZIER, ELLIPSE or ARC selected).
  bool clearShapeLabels = false;
  std::optional<std::string> lblTotalLength;
  std::optional<std::string> lblRange;
};
// The total length of two or more selected lines and curves ("Total Length=" … and two blanks),
// an empty text for one, and the last shape's id and colour when none is selected.
SelectionLabels SelectionLabelTexts(const std::vector<TSK_Path*>& selection, const TLengthFormatSettings& settings);

// What decides the actions beyond the selection itself.
struct SelectionActionInputs {
  size_t undoSnapshots = 0;
  size_t redoSnapshots = 0;
  bool backdropToolActive = false;
  bool prickingIronsTabShown = false;    // tabRight visible with TabPrickingIrons
  bool layerBelowExists = false;         // lbLayers has an item below its current one
  bool draggableShapeUnderMouse = false; // a shape of another layer under FLastMousePos
  bool firstHasConnectedChain = false;   // the first selected shape closes a chain
};
// Enabled state of each action (and of btnLineSymmetry, whose rule actLineSymmetry shares) by name. selection: the
// selected shapes, one per mandala; the kind tests count every selected shape of the document.
std::map<std::string, bool> SelectionActionStates(const TShapeList& document, const std::vector<TSK_Path*>& selection,
                                                  const SelectionActionInputs& inputs);
// The same, with every selected shape of the document handed in (any order) instead of looked for.
std::map<std::string, bool> SelectionActionStates(const TShapeList& document, const std::vector<TSK_Path*>& selection,
                                                  const SelectionActionInputs& inputs,
                                                  const std::vector<TSK_Path*>& everySelected);

// ---- the offset tool's next click ----

// What lies under the pointer for the offset tool's click: a piece it would add to the chosen
// ones, a piece already chosen, or nothing it can offset.
enum class OffsetClickTarget { NewPiece, ChosenPiece, EmptyCanvas };
// What the next click does, for the status line: over a piece it adds the piece (pieces joined
// end to end are offset as one chain); elsewhere it places the offset of the chosen pieces on the
// pointer's side, or, with none chosen, asks for a piece.
std::string OffsetClickHint(OffsetClickTarget target, int chosenPieces, const Translate& translate);

// ---- the thread-change button ----

// Its place 12 pixels inside the bottom-right corner of the canvas.
TPointF StitchOverlayPosition(const TRectF& canvas, float buttonWidth, float buttonHeight);
// The label's font size: from 17 down in steps of 0.5 until the text (measured by textWidth at
// a size) fits the button's width minus 16; never below 11.
float FitLabelFontSize(const std::function<std::optional<float>(float size)>& textWidth, float buttonWidth);

// ---- the arc tool's circle through three points ----

struct ThreePointCircle {
  TPointF centre;
  std::string statusText; // "Angle=" and the turning from A to C about the centre (1 or -1)
};
// The circle through A, B and C, where B and C are first exchanged so that A and B are the two
// points farthest apart (the caller's variables change). nullopt when the points are collinear,
// two of them coinciding (within sameSingle) among them.
std::optional<ThreePointCircle> ShowLineAngleStatus(TPointF A, TPointF& B, TPointF& C);

} // namespace skivora

#pragma once
// The box joint generator: the flat net of a six-sided box whose panels interlock with finger
// joints, for cutting from boards with a cutter that removes a kerf. The net is laid out as a
// cross of six panels (Back above, Left, Bottom, Right and Top across, Front below) and drawn as
// three sets of straight moves and lines: the cut lines, the score lines and the engraved areas.
//
// The entered box size is the outer size. Every outline is pushed out by the kerf k on every side:
// fingers are p + 2k wide and the gaps between them p − 2k. Millimetres, y down.
#include "platform/PathData.h"
#include "platform/PointF.h"
#include "tools/EditContext.h"

#include <array>
#include <vector>

class TSK_Path;

namespace skivora {

class LinePalette;

// Panels by their number less one.
enum class BoxPanel { Bottom = 0, Right = 1, Front = 2, Back = 3, Left = 4, Top = 5 };
inline constexpr int kBoxPanelCount = 6;

enum class BoxLid { None, Lid, Sliding };

struct BoxJointInputs {
  float width = 45.0f; // outer W, H, D
  float height = 50.0f;
  float depth = 60.0f;
  std::array<float, kBoxPanelCount> thickness{3.0f, 3.0f, 3.0f, 3.0f, 3.0f, 3.0f}; // by panel
  float pinWidth = 5.0f;                                                           // finger width p
  float pinOverhang = 0.0f;  // how far a finger stands out beyond the mating face
  float kerf = 0.0f;         // k
  float bottomOffset = 0.0f; // height b of the bottom above the walls' lower edge
  bool closedBox = true;
  BoxLid lid = BoxLid::None; // for an open box only
  float grooveOffset = 2.0f; // sliding lid: from the box's top edge to the groove
  float grooveDepth = 1.4f;  // sliding lid: depth of the groove in the walls
};

// The number of fingers along an edge of outer length L whose ends are covered by panels of
// counted thickness ta and tb: Trunc((L − ta − tb − p) / 2p), at least 1.
int BoxPinCount(float L, float ta, float tb, float p);

struct BoxJointPattern {
  TPathData cut;
  TPathData score;
  TPathData engrave;
  float innerWidth = 0.0f, innerHeight = 0.0f, innerDepth = 0.0f;
  // The inner height the box holds under its lid.
  float shownInnerHeight = 0.0f;
  int pinsAcross = 0, pinsHigh = 0, pinsDeep = 0; // nW, nH, nD
  // Each panel's rectangle in the net.
  std::array<TRectF, kBoxPanelCount> panels{};
  // Whether the panel's name belongs in the preview (the Top only when it or a lid is drawn).
  std::array<bool, kBoxPanelCount> panelShown{};
  // The kerf leaves slots or holes of no width: the pattern must not be made.
  bool kerfTooLarge = false;
};

// The whole net for the inputs.
BoxJointPattern BuildBoxJoint(const BoxJointInputs& inputs);

// One jointed edge appended to a path: from start point S along the unit direction d, with the
// unit normal n (outwards for tabs, into the panel for slots). See BuildBoxJoint's table.
struct BoxEdge {
  TPointF start;
  TPointF d;
  TPointF n;
  bool tabs = true;
  int count = 0;
  float lidDrop = 0.0f;    // a
  float holeOffset = 0.0f; // b
  float depth = 0.0f;      // c, the mating panel's thickness
  float length = 0.0f;     // e
};
void DrawBoxEdge(TPathData& path, const BoxEdge& edge, float pinWidth, float overhang, float kerf);

// The palette entries of the cut, score and engrave lines.
inline constexpr std::array<int, 3> kBoxJointEntries{0, 1, 2};

// The pattern placed right of the drawing (5 mm beyond its right edge, at its top): each
// non-empty path set becomes a template on its palette entry, moved there and split into lines,
// every new line with its intersections; the lines of all three end up selected, entry 2 (or the
// last entry used) current, all in one undo step. Returns the new lines.
std::vector<TSK_Path*> PlaceBoxJoint(const EditContext& ctx, LinePalette& palette, const BoxJointPattern& pattern);

// Where the net goes: 5 mm right of the drawing's bounds, at their top ((5, 0) when empty).
TPointF BoxJointPlacement(const TShapeList& document);

} // namespace skivora

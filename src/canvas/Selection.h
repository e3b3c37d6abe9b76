#pragma once
// Selection queries and commands of the canvas, and the bounds of shapes and groups. A mandala
// (radial repeat) takes part in commands through one representative, its first selected copy.
// Lists are new and belong to the caller; their shapes stay with the document.
#include "canvas/CanvasPainter.h"
#include "canvas/CanvasQueryContext.h"
#include "geometry/ShapeListListener.h"
#include "platform/PointF.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

class TIntersection;
class TIntersections;
class TSK_Path;
class TShapeList;

namespace skivora {

// ---- queries ----

// Every selected shape in document order: all kinds, every copy of a mandala.
std::vector<TSK_Path*> AllSelectedShapes(const TShapeList& document);
// Selected shapes in document order, one per mandala, without the excluded kinds.
// FSelectionCount receives the number of selected shapes of every kind.
std::vector<TSK_Path*> GetSelectedShapes(const TShapeList& document, bool excludeDots, bool excludeHoles,
                                         int& FSelectionCount);
std::vector<TSK_Path*> GetSelectedShapes(const TShapeList& document, bool excludeDots, bool excludeHoles);
// The same, from every selected shape of a document in its order (SelectedShapeSet::inOrder).
std::vector<TSK_Path*> SelectedShapesAmong(const std::vector<TSK_Path*>& everySelected, bool excludeDots,
                                           bool excludeHoles, int& FSelectionCount);
// Selected shapes without the excluded kinds; every copy of a mandala counts.
int CountSelectedShapes(const TShapeList& document, bool excludeDots, bool excludeHoles);
// Distinct group ids (1 or more) of the selected shapes, in document order.
std::vector<int32_t> GetSelectedGroupIDs(const TShapeList& document);
// Distinct group ids (1 or more) of the shapes, in their order.
std::vector<int32_t> GroupIDsOf(const std::vector<TSK_Path*>& shapes);
// The first selected shape (without dots and holes) when it is a LINE, ELLIPSE or ARC.
TSK_Path* GetSingleSelectedLineEllipseArc(const TShapeList& document);
// Two lines that are not identical, share an end (to 0.01 mm) and are neither parallel nor
// antiparallel (unit directions compared to 0.01).
bool IsCornerPair(const TSK_Path& a, const TSK_Path& b);
// Exactly two selected shapes (without dots and holes), both LINEs forming a corner: true with
// both in document order.
bool GetTwoSelectedLines(const TShapeList& document, TSK_Path*& first, TSK_Path*& second);
int CountShapesOnLayer(const TShapeList& document, int32_t layerId);
std::vector<TSK_Path*> GetShapesOfGroup(const TShapeList& document, int32_t groupId);
std::vector<TSK_Path*> GetShapesOfMandala(const std::vector<TSK_Path*>& list, int32_t mandalaId);
std::vector<TIntersection*> GetIntersectionsOfShape(const TIntersections& intersections, const TSK_Path* shape);
std::vector<TSK_Path*> GetStitchingHoles(const TShapeList& document);
// The holes on visible layers that lie on one of the shapes (0.05 mm). With shapesWithHoles, the
// shapes found carrying a hole are added to it.
std::vector<TSK_Path*> GetHolesOnSelection(const TShapeList& document, const std::vector<TSK_Path*>& shapes,
                                           std::unordered_set<const TSK_Path*>* shapesWithHoles = nullptr);
// The hole-count label: the translated "SelectedHoles" text, the count and two blanks.
std::string SelectedHolesCaption(std::string_view translatedLabel, size_t count);
// True when the hole's centre lies on a shape of the list (an end of a LINE, BEZIER or ARC, or
// within tolerance of an outline interval); adds each shape found to shapesWithHoles when given.
bool FindPathThroughCenter(const std::vector<TSK_Path*>& list, TSK_Path& hole, float tolerance,
                           std::unordered_set<const TSK_Path*>* shapesWithHoles = nullptr);

// ---- commands ----

// Selects the shapes joined end to end to the LINE, BEZIER or ARC under the canvas point, of its
// layer (every layer with Alt) and its line type. Without branch only the first way out of each
// junction is followed. The seed itself is left as it is. True when any shape was selected.
bool SelectConnectedChain(const CanvasQueryContext& ctx, TPointF canvasPoint, bool branch, ModifierKeys lastShift);
// Sets the flag of every shape of the group; true when any changed.
bool SetGroupSelected(const TShapeList& document, int32_t groupId, bool value);
// Selects all members of the groups with a selected member, or with ungroup dissolves those
// groups (group id 0) and selects their members. True when anything changed; the caller then
// repaints and takes an undo snapshot.
bool SelectGroupMembers(const TShapeList& document, bool ungroup);

struct RubberBandOptions {
  ModifierKeys keys;                   // of the mouse release
  bool showStitchPattern = false;      // FOptions.FShowStitchPattern
  bool leatherSimulatorActive = false; // the leather-simulator tool button is down
  // The window's DeselectAll; empty: DeselectShapes.
  std::function<void()> deselectAll;
};
// Rubber-band selection between two canvas points. Returns the shapes of the band that are
// selected afterwards, in document order (the window shows their details).
std::vector<TSK_Path*> SelectInRectangle(const CanvasQueryContext& ctx, TPointF canvasStart, TPointF canvasEnd,
                                         const RubberBandOptions& options);
// The thread from a stitching hole to its linked neighbour touches the rectangle (mm).
bool HoleThreadHitsRect(const TShapeList& document, const TSK_Path& hole, const TRectF& rect);

// ---- group bounds ----

// Bounds of each group, kept because the group frames are drawn on every repaint. One pass over
// the document brings the whole map of groups up to date, however many groups are asked for
// after it: it finds the shapes that joined, left or changed group (a group id is a plain field,
// set without telling anyone) and the shapes whose box changed, so an edit that forgets to drop
// bounds cannot leave a stale frame. Listening to the document, it lets go of the shapes that
// leave and renews the bounds of the groups whose shapes change.
class GroupBoundsCache : public ShapeListListener {
public:
  // Brings the members and boxes up to date with one pass over the document.
  void update(const TShapeList& document);
  // The bounds of the group as of the last update; the empty rectangle at (0, 0) when it has no
  // member.
  TRectF boundsOf(int32_t groupId);
  // update, then boundsOf.
  TRectF GetGroupBounds(const TShapeList& document, int32_t groupId);
  void ForgetGroupBounds(const std::vector<TSK_Path*>& shapes);
  void ForgetSelectedGroupBounds(const TShapeList& document);
  // Another document was opened or a new one started.
  void clear();
  // The group's bounds are kept.
  bool contains(int32_t groupId) const;
  void shapesLeaving(const ShapeRemoval& removal) override;
  void shapeChanged(TSK_Path& shape) override;
  // Passes over the document so far: what a repaint costs grows with them, not with the groups.
  size_t documentPasses() const { return m_passes; }

private:
  struct Member {
    const TSK_Path* shape;
    int32_t groupId;
    TRectF box;
  };
  struct Group {
    std::vector<TSK_Path*> shapes;
    TRectF bounds;
    bool boundsKnown = false;
  };
  void forget(int32_t groupId);
  // The groups of the members the last pass found.
  void regroup();
  // Grouped shapes of the document, in its order, as the last pass found them.
  std::vector<Member> m_members;
  std::unordered_map<int32_t, Group> m_groups;
  // False once shapes left: their addresses may be taken by new shapes.
  bool m_membersValid = false;
  size_t m_passes = 0;
};

// A dotted white frame, 2 pixels outside the cached bounds, around each group with a selected
// member; selected: every selected shape of the document, in its order.
void PaintGroupBounds(CanvasPainter& canvas, const ViewTransform& view, const TShapeList& document,
                      const std::vector<TSK_Path*>& selected, GroupBoundsCache& cache);

} // namespace skivora

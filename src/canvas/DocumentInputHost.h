#pragma once
// The canvas input's document host over a real drawing: hit tests, snapping, selection, group
// bounds, intersection upkeep and moves answered from the document, its intersection list and
// the palette. What it shows (status texts, enabled actions) goes to the window host; the
// mandala copies and the text box to the features of the attached input.
#include "canvas/CanvasInput.h"
#include "canvas/CanvasQueryContext.h"
#include "canvas/EditingQueries.h"
#include "canvas/Selection.h"
#include "canvas/SnapIndex.h"
#include "canvas/Snapping.h"

#include <optional>

class TIntersections;

namespace skivora {

class EditorState;
class LinePalette;

class DocumentInputHost final : public CanvasDocumentHost {
public:
  DocumentInputHost(EditorState& state, const LinePalette& palette, CanvasWindowHost& window);

  // The input whose drag state the snap search reads and whose features the edits use; set
  // once both exist.
  void attach(const CanvasInput* input) { m_input = input; }
  GroupBoundsCache& groupBounds() { return m_groupBounds; }

  // The query context and snap settings of this moment.
  CanvasQueryContext queryContext() const;
  SnapSettings snapSettings() const;
  // The snap index the searches share (for tests).
  const SnapIndex& snapIndex() const { return m_snapIndex; }

  float DotRadius() const override;
  std::optional<TPointF> SnapPoint(bool excludeSelected, float x, float y, float radiusPx, bool excludeHoles) override;
  std::vector<TSK_Path*> ShapesAtScreenPoint(bool handleRadius, float x, float y, bool wideRadius, bool includeOther,
                                             bool allLayers) override;
  std::vector<TSK_Path*> GetSelectedShapes(bool excludeDots, bool excludeHoles) override;
  int CountSelectedShapes(bool excludeDots, bool excludeHoles) override;
  bool IsOwnPaletteEntryVisible(const TSK_Path& shape) const override;
  std::optional<TRectF> GetBoundsOfShapes(const std::vector<TSK_Path*>& shapes) override;
  std::vector<TSK_Path*> GetHolesOnSelection(const std::vector<TSK_Path*>& shapes) override;
  TSK_Path* FindSelectableShapeAt(float x, float y) override;
  TSK_Path* FindDraggableShapeAt(float x, float y) override;

  // EditorState::DeselectAll with this host's text editing and actions.
  void DeselectAll() override;
  bool SelectConnectedChain(TPointF canvasPoint, bool branch) override;
  void SelectInRectangle(TPointF canvasStart, TPointF canvasEnd, ShiftState shift) override;
  void SelectGroupMembers(bool ungroup) override;
  void ForgetSelectedGroupBounds() override;
  void ForgetGroupBounds(const std::vector<TSK_Path*>& shapes) override;

  void CollectDragSnapPoints(const std::vector<TSK_Path*>& shapes) override;
  void AddCircleTangentSnapPoints(TPointF from) override;
  std::vector<TPointF> NearestShapePoints(TPointF p, bool& single) override;

  void UpdateIntersectionsOf(TSK_Path& shape) override;
  void RemoveIntersectionsOf(TSK_Path& shape) override;
  void UpdateIntersectionsOf(const std::vector<TSK_Path*>& shapes) override;
  void RemoveIntersectionsOf(const std::vector<TSK_Path*>& shapes) override;

  // Moves one shape by its kind's rule: ends, control points and centres move; a dot or a
  // stitching hole is made again at its new place; outlines of text and free shapes move.
  void MoveShapeBy(TSK_Path& shape, TPointF offset, bool updateMandalaCopies) override;
  void SetBezierControlPoint(TSK_Path& curve, bool isCP1, TPointF pt) override;
  void MirrorOpponentHandle(TSK_Path& curve, bool isCP1, TPointF m) override;
  std::unique_ptr<TSK_Path> MirroredOpponentPreview(TSK_Path& curve, bool isCP1, TPointF m) override;
  void MarkModified() override;

private:
  EditorState& m_state;
  const LinePalette& m_palette;
  CanvasWindowHost& m_window;
  const CanvasInput* m_input = nullptr;
  GroupBoundsCache m_groupBounds;
  // Kept up to date by the document's listeners; the const queries hand it on.
  mutable SnapIndex m_snapIndex;

  // The context whose snapping (a click's) takes the selection as moving or not, when given.
  CanvasQueryContext queryContext(std::optional<bool> selectionMoving) const;
  ShapeEditContext editContext();
  bool selectToolActive() const;
  CanvasFeatures features() const { return m_input ? m_input->features() : CanvasFeatures{}; }
  void UpdateMandalaCopies(TSK_Path& member, bool withIntersections);
};

} // namespace skivora

#pragma once
// The canvas input's host over a real drawing: hit tests, snapping, selection, group bounds
// and intersection upkeep answered from the document, its intersection list and the palette.
// The window derives from it and adds what it shows (repaint, status line, menus, controls)
// and the commands of the other editing parts; tests use it as it is.
#include "canvas/CanvasInput.h"
#include "canvas/CanvasInputHost.h"
#include "canvas/CanvasQueryContext.h"
#include "canvas/EditingQueries.h"
#include "canvas/Selection.h"
#include "canvas/Snapping.h"

class TIntersections;

namespace skivora {

class EditorState;
class LinePalette;

class DocumentInputHost : public CanvasInputHost {
public:
  DocumentInputHost(EditorState& state, const LinePalette& palette);

  // The input whose drag state the snap search reads; set once both exist.
  void attach(const CanvasInput* input) { m_input = input; }
  GroupBoundsCache& groupBounds() { return m_groupBounds; }

  // The query context and snap settings of this moment.
  CanvasQueryContext queryContext() const;
  SnapSettings snapSettings() const;

  std::optional<TPointF> SnapPoint(bool excludeSelected, float x, float y, float radiusPx, bool excludeHoles) override;
  std::vector<TSK_Path*> ShapesAtScreenPoint(bool handleRadius, float x, float y, bool wideRadius, bool includeOther,
                                             bool allLayers) override;
  std::vector<TSK_Path*> GetSelectedShapes(bool excludeDots, bool excludeHoles) override;
  int CountSelectedShapes(bool excludeDots, bool excludeHoles) override;
  bool IsOwnPaletteEntryVisible(const TSK_Path& shape) const override;
  std::optional<TRectF> GetBoundsOfShapes(const std::vector<TSK_Path*>& shapes) override;
  std::vector<TSK_Path*> GetHolesOnSelection(const std::vector<TSK_Path*>& shapes) override;
  TSK_Path* FindSelectableShapeAt(float x, float y) override;

  // EditorState::DeselectAll with this host's text editing and actions.
  void DeselectAll() override;
  bool SelectConnectedChain(TPointF canvasPoint, bool branch) override;
  void SelectInRectangle(TPointF canvasStart, TPointF canvasEnd, ShiftState shift) override;
  void SelectGroupMembers(bool ungroup) override;
  void ForgetSelectedGroupBounds() override;
  void ForgetGroupBounds(const std::vector<TSK_Path*>& shapes) override;

  void CollectDragSnapPoints(const std::vector<TSK_Path*>& shapes) override;
  void AddCircleTangentSnapPoints(TPointF from) override;

  void UpdateIntersectionsOf(TSK_Path& shape) override;
  void RemoveIntersectionsOf(TSK_Path& shape) override;

  // Moves one shape by its kind's rule: ends, control points and centres move; a dot or a
  // stitching hole is made again at its new place; outlines of text and free shapes move.
  void MoveShapeBy(TSK_Path& shape, TPointF offset, bool updateMandalaCopies) override;
  void SetBezierControlPoint(TSK_Path& curve, bool isCP1, TPointF pt) override;
  void MirrorOpponentHandle(TSK_Path& curve, bool isCP1, TPointF m) override;
  std::unique_ptr<TSK_Path> MirroredOpponentPreview(TSK_Path& curve, bool isCP1, TPointF m) override;

protected:
  EditorState& m_state;
  const LinePalette& m_palette;
  const CanvasInput* m_input = nullptr;
  GroupBoundsCache m_groupBounds;

  ShapeEditContext editContext();
  bool selectToolActive() const;
};

} // namespace skivora

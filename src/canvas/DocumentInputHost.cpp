/*
 * Answers the canvas input's questions about a drawing and carries out its edits, by packing
 * document, view, palette and drag state into small contexts for the free functions that do the
 * work. queryContext(), snapSettings() and editContext() build these afresh at each call, so a
 * search or an edit sees the state of the moment. Two caches follow the document through its
 * listeners, and the searches share the snap index among them. Until attach() supplies the input,
 * the tool, key and handle flags read as false and the optional features are missing, so those
 * parts of a call drop out.
 */
#include "canvas/DocumentInputHost.h"

#include "canvas/EditingQueries.h"
#include "canvas/EditorCanvasQueries.h"
#include "canvas/HitTest.h"
#include "canvas/IntersectionUpkeep.h"
#include "canvas/LinePalette.h"
#include "canvas/PaintRules.h"
#include "canvas/ShapeBounds.h"
#include "canvas/ShapeMove.h"
#include "document/DocumentState.h"
#include "document/EditorState.h"
#include "document/InputState.h"
#include "document/LayerState.h"
#include "document/MandalaState.h"
#include "document/PaintState.h"
#include "document/SettingsState.h"
#include "document/SnapState.h"
#include "document/ViewState.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"

namespace skivora {
DocumentInputHost::DocumentInputHost(EditorState& state, const LinePalette& palette, CanvasWindowHost& window)
    : m_state(state), m_palette(palette), m_window(window)
{
  // Both caches subscribe once, here, and hear of document changes from then on. The queries below
  // don't refresh them; only the group bounds can also be dropped by hand, through the two Forget
  // methods.
  m_groupBounds.listenTo(m_state.document.documentListeners);
  m_snapIndex.listenTo(m_state.document.documentListeners);
}

// Looked up at each call because the stroke definitions differ with the background mode, which can
// change while the host lives.
float DocumentInputHost::DotRadius() const
{
  return ApplyStrokeDefs(m_state.paint.FIsBlackBackgroundMode).DotRadius;
}

void DocumentInputHost::MarkModified()
{
  m_state.document.MarkModified(true);
}

// Does nothing without an attached input or without its mandala feature, so callers need not ask
// first.
void DocumentInputHost::UpdateMandalaCopies(TSK_Path& member, bool withIntersections)
{
  if (MandalaDrawing* mandala = features().mandala) mandala->UpdateMandalaCopies(member, withIntersections);
}

bool DocumentInputHost::selectToolActive() const
{
  return m_input && m_input->isPressed(ToolButton::sbSelect);
}

// Joins the document's state with what only the input knows: the select tool, a Bézier handle drag
// and the stitching tool's reach. Without the stitching feature FStitchIntersections keeps its
// default.
SnapSettings DocumentInputHost::snapSettings() const
{
  SnapToolState tools;
  tools.selectToolActive = selectToolActive();
  tools.bezierHandleDragging = m_input && m_input->input().FBezierEditInfo.IsBezierEditing;
  // A click near a crossing of the iron's reach lands on it, so that it stamps.
  if (StitchingToolClicks* stitching = features().stitching) tools.FStitchIntersections = stitching->ReachCrossings();
  return snapSettingsOf(m_state, tools);
}

CanvasQueryContext DocumentInputHost::queryContext() const
{
  return queryContext(std::nullopt);
}

// The snap function placed in the context captures this host, so a context must not outlive it.
// Contexts are meant to be built, used and dropped within one call.
CanvasQueryContext DocumentInputHost::queryContext(std::optional<bool> selectionMoving) const
{
  CanvasQueryContext ctx{*m_state.document.PathList,
                         m_state.document.FIntersections,
                         m_palette,
                         {m_state.view.FScale, m_state.view.FOffset},
                         m_state.layers.FActiveLayer,
                         {},
                         &m_snapIndex,
                         &m_state.document.shapeBoxes};
  // Ctrl is copied when the context is built, while the lambda reads the snap settings when it is
  // called. A context kept across key events would mix an old Ctrl with newer settings.
  const bool ctrl = m_input && m_input->input().FLastShiftState.ctrl;
  // The search gets a second context instead of a captured reference to ctx, a local of this
  // function. Building a context only stores the closure and doesn't run it, so the nested call
  // doesn't recurse.
  ctx.snap = [this, ctrl, selectionMoving](const TPointF& canvasPoint) -> std::optional<TPointF> {
    SnapSettings settings = snapSettings();
    // Without a value from the caller, the answer that snapSettingsOf() took from the state
    // stands.
    if (selectionMoving) settings.selectionMoving = *selectionMoving;
    // The search runs with the keys of the last event; Ctrl drops its result.
    std::optional<TPointF> found =
        SnapNear(queryContext(selectionMoving), settings, canvasPoint, ClickRadiusPx::Sticky);
    if (ctrl) return std::nullopt;
    return found;
  };
  return ctx;
}

ShapeEditContext DocumentInputHost::editContext()
{
  // The null pointer stands in the place of FBezierEditInfo. An edit made through this context
  // thus reports no handle drag from pause(), and SetBezierControlPoint() has no editing flag to
  // clear; the drag of whole shapes is still passed on.
  ShapeEditContext edit{
      *m_state.document.PathList,  m_state.document.FIntersections, nullptr, m_state.input.FIsShapeDragging, {},
      &m_state.document.shapeBoxes};
  edit.UpdateMandalaCopies = [this](TSK_Path& member, bool withIntersections) {
    UpdateMandalaCopies(member, withIntersections);
  };
  return edit;
}

std::optional<TPointF> DocumentInputHost::SnapPoint(bool excludeSelected, float x, float y, float radiusPx,
                                                    bool excludeHoles)
{
  TPointF out;
  // The skivora:: prefix is required here and in the methods below: the member of the same name
  // hides the free function, and an unqualified call would look no further than the class.
  if (!skivora::SnapPoint(queryContext(), snapSettings(), *m_state.document.PathList, excludeSelected, x, y, radiusPx,
                          out, excludeHoles))
    return std::nullopt;
  return out;
}

std::vector<TSK_Path*> DocumentInputHost::ShapesAtScreenPoint(bool handleRadius, float x, float y, bool wideRadius,
                                                              bool includeOther, bool allLayers)
{
  return skivora::ShapesAtScreenPoint(queryContext(), *m_state.document.PathList, handleRadius, x, y, wideRadius,
                                      includeOther, allLayers);
}

std::vector<TSK_Path*> DocumentInputHost::GetSelectedShapes(bool excludeDots, bool excludeHoles)
{
  return skivora::GetSelectedShapes(*m_state.document.PathList, excludeDots, excludeHoles);
}

int DocumentInputHost::CountSelectedShapes(bool excludeDots, bool excludeHoles)
{
  return skivora::CountSelectedShapes(*m_state.document.PathList, excludeDots, excludeHoles);
}

bool DocumentInputHost::IsOwnPaletteEntryVisible(const TSK_Path& shape) const
{
  return skivora::IsOwnPaletteEntryVisible(shape, m_palette);
}

std::optional<TRectF> DocumentInputHost::GetBoundsOfShapes(const std::vector<TSK_Path*>& shapes)
{
  return boundsOfShapes(shapes);
}

std::vector<TSK_Path*> DocumentInputHost::GetHolesOnSelection(const std::vector<TSK_Path*>& shapes)
{
  return skivora::GetHolesOnSelection(*m_state.document.PathList, shapes);
}

TSK_Path* DocumentInputHost::FindSelectableShapeAt(float x, float y)
{
  return skivora::FindSelectableShapeAt(queryContext(), x, y);
}

TSK_Path* DocumentInputHost::FindDraggableShapeAt(float x, float y)
{
  return skivora::FindDraggableShapeAt(queryContext(), x, y);
}

// The state clears the selection and gets the host's part as callbacks: ending the text editing,
// repainting and updating the actions. The text feature is looked up only when its callback runs,
// so it may be absent.
void DocumentInputHost::DeselectAll()
{
  m_state.DeselectAll({[this] {
                         if (TextEditing* text = features().text) text->EndTextEditing();
                       },
                       [this] { m_window.RefreshCanvas(false); }, [this] { m_window.UpdateSelectionActions(); }});
}

bool DocumentInputHost::SelectConnectedChain(TPointF canvasPoint, bool branch)
{
  // Without an input the chain is selected as if no modifier key were held.
  const ModifierKeys keys = m_input ? ModifierKeys(m_input->input().FLastShiftState) : ModifierKeys{};
  return skivora::SelectConnectedChain(queryContext(), canvasPoint, branch, keys);
}

void DocumentInputHost::SelectInRectangle(TPointF canvasStart, TPointF canvasEnd, ShiftState shift)
{
  RubberBandOptions options;
  options.keys = shift;
  options.showStitchPattern = m_state.settings.FOptions.ShowStitchPattern;
  options.leatherSimulatorActive = m_input && m_input->isPressed(ToolButton::sbLeatherSimulator);
  // Passed as a callback, so the selection routine decides from the keys whether the old selection
  // goes, and the full DeselectAll() above runs when it does.
  options.deselectAll = [this] { DeselectAll(); };
  for (TSK_Path* shape : skivora::SelectInRectangle(queryContext(), canvasStart, canvasEnd, options))
    m_window.ShowShapeInfo(*shape);
}

void DocumentInputHost::SelectGroupMembers(bool ungroup)
{
  skivora::SelectGroupMembers(*m_state.document.PathList, ungroup);
}

void DocumentInputHost::ForgetSelectedGroupBounds()
{
  m_groupBounds.ForgetSelectedGroupBounds(*m_state.document.PathList);
}

void DocumentInputHost::ForgetGroupBounds(const std::vector<TSK_Path*>& shapes)
{
  m_groupBounds.ForgetGroupBounds(shapes);
}

void DocumentInputHost::CollectDragSnapPoints(const std::vector<TSK_Path*>& shapes)
{
  // The anchor is one of the selection's own points, sought before it moves.
  const CanvasQueryContext ctx = queryContext(false);
  const TPointF m = ctx.ScreenToWorldSnapped(m_state.input.FLastMousePos);
  // Without an anchor the rotation centre and its flag stay as they were.
  if (const std::optional<TPointF> anchor = skivora::CollectDragSnapPoints(shapes, m)) {
    m_state.snap.FRotationCenter = *anchor;
    m_state.snap.FIsRotationCenterSpecified = true;
  }
}

std::vector<TPointF> DocumentInputHost::NearestShapePoints(TPointF p, bool& single)
{
  return GetNearestShapePoints(queryContext(), snapSettings(), p, single);
}

void DocumentInputHost::AddCircleTangentSnapPoints(TPointF from)
{
  skivora::AddCircleTangentSnapPoints(*m_state.document.PathList, from, m_state.snap.FSnapPoints);
}

// The two drag flags go along so that the upkeep knows whether a whole shape or a Bézier handle is
// on the move. Unlike editContext(), this reads the handle flag from the input.
void DocumentInputHost::UpdateIntersectionsOf(TSK_Path& shape)
{
  const bool handleDrag = m_input && m_input->input().FBezierEditInfo.IsBezierEditing;
  skivora::UpdateIntersectionsOf(*m_state.document.PathList, m_state.document.FIntersections, &shape,
                                 {m_state.input.FIsShapeDragging, handleDrag}, &m_state.document.shapeBoxes);
}

void DocumentInputHost::RemoveIntersectionsOf(TSK_Path& shape)
{
  skivora::RemoveIntersectionsOf(m_state.document.FIntersections, &shape);
}

void DocumentInputHost::UpdateIntersectionsOf(const std::vector<TSK_Path*>& shapes)
{
  const bool handleDrag = m_input && m_input->input().FBezierEditInfo.IsBezierEditing;
  skivora::UpdateIntersectionsOf(*m_state.document.PathList, m_state.document.FIntersections, shapes,
                                 {m_state.input.FIsShapeDragging, handleDrag}, &m_state.document.shapeBoxes);
}

void DocumentInputHost::RemoveIntersectionsOf(const std::vector<TSK_Path*>& shapes)
{
  skivora::RemoveIntersectionsOf(m_state.document.FIntersections, shapes);
}

void DocumentInputHost::MoveShapeBy(TSK_Path& shape, TPointF d, bool updateMandalaCopies)
{
  // A move that reports false ends here, so the mandala copies aren't touched for it. IDs above 0
  // mark members of a mandala; their copies follow without an intersection update.
  if (!skivora::MoveShapeBy(m_state, shape, d)) return;
  if (updateMandalaCopies && shape.FMandalaID > 0) UpdateMandalaCopies(shape, false);
}

void DocumentInputHost::SetBezierControlPoint(TSK_Path& curve, bool isCP1, TPointF pt)
{
  // The braces describe the handle as a grabbed one: editing on, the curve, and which of its two
  // control points is meant.
  skivora::SetBezierControlPoint(editContext(), {true, &curve, isCP1}, pt);
}

void DocumentInputHost::MirrorOpponentHandle(TSK_Path& curve, bool isCP1, TPointF m)
{
  skivora::MirrorOpponentHandle(editContext(), {true, &curve, isCP1}, m);
}

// Builds what MirrorOpponentHandle() would make of the neighbouring curve, as a separate dotted
// shape owned by the caller, and leaves the document unchanged. Null when no single or selected
// Bézier neighbour meets the joint.
std::unique_ptr<TSK_Path> DocumentInputHost::MirroredOpponentPreview(TSK_Path& curve, bool isCP1, TPointF m)
{
  const TBezierEditingInfo info{true, &curve, isCP1};
  const TBezierEditingInfo opponent = FindOpponentHandle(*m_state.document.PathList, info, false);
  if (!opponent.p) return nullptr;
  const TPointF joint = isCP1 ? curve.FStartPt : curve.FEndPt;
  // The joint is the midpoint between m and the mirrored handle: joint (10, 10) and m (13, 14)
  // give (7, 6).
  const TPointF mirrored = joint + (joint - m);
  const TSK_Path& other = *opponent.p;
  auto preview =
      std::make_unique<TSK_Path>(-1, m_state.paint.FColor_Centerline, other.FThickness, TStrokeDash::Dot, -1);
  // Only the control point at the joint is replaced; both ends and the far control point are taken
  // over from the neighbour.
  preview->drawBezierPath(other.FStartPt, opponent.IsCP1 ? mirrored : other.FBezierCp1,
                          opponent.IsCP1 ? other.FBezierCp2 : mirrored, other.FEndPt);
  return preview;
}

} // namespace skivora

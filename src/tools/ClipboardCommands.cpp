#include "tools/ClipboardCommands.h"

#include "canvas/Selection.h"
#include "canvas/ShapeBounds.h"
#include "canvas/ViewTransform.h"
#include "document/DocumentRepairs.h"
#include "document/DocumentState.h"
#include "document/EditState.h"
#include "document/EditorState.h"
#include "document/FileReplace.h"
#include "document/InputState.h"
#include "document/LayerState.h"
#include "document/MandalaState.h"
#include "document/PaintState.h"
#include "document/SelectionState.h"
#include "document/SettingsState.h"
#include "document/ShapeClipboardFile.h"
#include "document/StitchState.h"
#include "document/TextEditState.h"
#include "document/ViewState.h"
#include "geometry/GeometryHelpers.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "tools/CopyIds.h"
#include "tools/MandalaCopies.h"
#include "tools/SelectionCommands.h"
#include "tools/TransformCommands.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace skivora {
namespace {

using ShapeBuffer = std::vector<std::unique_ptr<TSK_Path>>;

std::filesystem::path clipboardFile(const EditContext& ctx)
{
  return GetClipboardFileName(ctx.state.settings.FAppDataPath);
}

bool anySelected(const TShapeList& document)
{
  return std::any_of(document.begin(), document.end(), [](const TSK_Path* s) { return s->FSelected; });
}

// Removes the shapes; the holes that stay have their links to removed holes repaired.
void removeFromDocument(const EditContext& ctx, const std::vector<TSK_Path*>& shapes)
{
  if (shapes.empty()) return;
  ctx.document().removeShapes(shapes);
  RepairStitchLinks(ctx.document());
}

// Clears the mouse paste mode for its lifetime, however the insertion ends.
class FixedOffsetInsertion {
public:
  explicit FixedOffsetInsertion(EditState& editing) : m_editing(editing), m_saved(editing.FUseMousePasteMode)
  {
    m_editing.FUseMousePasteMode = false;
  }
  ~FixedOffsetInsertion() { m_editing.FUseMousePasteMode = m_saved; }
  FixedOffsetInsertion(const FixedOffsetInsertion&) = delete;
  FixedOffsetInsertion& operator=(const FixedOffsetInsertion&) = delete;

private:
  EditState& m_editing;
  bool m_saved;
};

// Which buffer shapes an insertion makes: all of them, except in mandala mode, where of each
// mandala only the members of its lowest section present come in (the rest is regenerated).
std::vector<const TSK_Path*> shapesToInsert(const ShapeBuffer& buffer, bool mandalaMode)
{
  std::unordered_map<int32_t, int32_t> lowestSection;
  if (mandalaMode)
    for (const auto& shape : buffer)
      if (shape->FMandalaID > 0) {
        auto [it, added] = lowestSection.emplace(shape->FMandalaID, shape->FMandalaSectionID);
        if (!added) it->second = std::min(it->second, shape->FMandalaSectionID);
      }
  std::vector<const TSK_Path*> out;
  for (const auto& shape : buffer)
    if (!mandalaMode || shape->FMandalaID <= 0 || shape->FMandalaSectionID == lowestSection[shape->FMandalaID])
      out.push_back(shape.get());
  return out;
}

// In mandala mode a pasted outline joins the current mandala. An ellipse only when it is centred
// on the mandala centre it carries (a circle on the current centre would become section arcs).
bool becomesMandalaMember(const TSK_Path& copy)
{
  if (copy.FMandalaID > 0) return true;
  if (isKind(copy, TShapeKind::Dot) || isKind(copy, TShapeKind::StitchHole)) return false;
  if (isKind(copy, TShapeKind::Ellipse)) return IsSamePoint(copy.FCenter, copy.FMandalaCenter, 0.0f);
  return true;
}

} // namespace

bool CopySelectionToClipboard(const EditContext& ctx)
{
  const TShapeList& document = ctx.document();
  if (!anySelected(document)) return false;
  ShapeBuffer copied;
  for (const TSK_Path* shape : document)
    if (shape->FSelected) copied.push_back(shape->createCopy());
  // The buffer follows the file: a refused copy leaves both to the copy before.
  CopyShapesToClipboardFile(clipboardFile(ctx), copied, ctx.state.editing.FClipboardFileLimit);
  ctx.state.editing.FCopyBuffer = std::move(copied);
  ctx.services.UpdateSelectionActions();
  return true;
}

bool CutSelectionToClipboard(const EditContext& ctx)
{
  TShapeList& document = ctx.document();
  if (!anySelected(document)) return false;
  ShapeBuffer cut;
  std::vector<TSK_Path*> leaving;
  std::vector<int32_t> mandalas; // in order of first appearance
  std::unordered_set<int32_t> mandalaSeen;
  for (TSK_Path* shape : document) {
    if (!shape->FSelected) continue;
    if (shape->FMandalaID == 0) {
      cut.push_back(shape->createCopy());
      leaving.push_back(shape);
    } else if (mandalaSeen.insert(shape->FMandalaID).second) {
      mandalas.push_back(shape->FMandalaID);
    }
  }
  if (!mandalas.empty()) {
    // A mandala travels as one copy of its first member; all its members leave.
    std::unordered_map<int32_t, const TSK_Path*> firstMember;
    for (TSK_Path* shape : document)
      if (shape->FMandalaID != 0 && mandalaSeen.count(shape->FMandalaID)) {
        firstMember.emplace(shape->FMandalaID, shape);
        leaving.push_back(shape);
      }
    for (int32_t id : mandalas) cut.push_back(firstMember.at(id)->createCopy());
  }
  // The file first: when it cannot be written the shapes must still be in the drawing.
  CopyShapesToClipboardFile(clipboardFile(ctx), cut, ctx.state.editing.FClipboardFileLimit);
  ctx.state.editing.FCopyBuffer = std::move(cut);

  UndoStep step(ctx);
  removeFromDocument(ctx, leaving);
  ctx.services.UpdateSelectionActions();
  if (!leaving.empty()) {
    ctx.services.RefreshCanvas();
    step.changed();
  }
  return true;
}

bool PasteFromClipboard(const EditContext& ctx)
{
  EditorState& s = ctx.state;
  const std::filesystem::path file = clipboardFile(ctx);
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return false; // nothing copied yet: nothing to tell
  PasteShapesJson(file, s.editing.FCopyBuffer, s.stitch.FPrickingIronGroups, s.stitch.FUnknownPrickingIrons,
                  ctx.services.currentPen(), s.editing.FClipboardFileLimit);
  if (!InsertCopiedShapes(ctx, {}, false)) return false;
  s.input.FIsShapeDragging = true;
  s.editing.FIsPasted = true;
  s.paint.FShow_intersections = true;
  return true;
}

bool InsertCopiedShapes(const EditContext& ctx, TPointF offset, bool withIntersections)
{
  EditorState& s = ctx.state;
  const ShapeBuffer& buffer = s.editing.FCopyBuffer;
  if (buffer.empty()) return false;
  UndoStep step(ctx);
  ctx.services.setBusy(true);
  struct Idle {
    UndoServices& services;
    ~Idle() { services.setBusy(false); }
  } idle{ctx.services};

  ctx.DeselectAll();
  ctx.services.BackToSelectTool();
  if (s.editing.FUseMousePasteMode) {
    std::vector<TSK_Path*> all;
    all.reserve(buffer.size());
    for (const auto& shape : buffer) all.push_back(shape.get());
    const TPointF mouse = ViewTransform{s.view.FScale, s.view.FOffset}.screenToWorld(s.input.FLastMousePos);
    offset = mouse - CenterOfShapes(all);
  }

  TShapeList& document = ctx.document();
  const bool mandalaMode = s.mandala.FIsMandalaMode;
  CopyIds ids(document);
  std::vector<TSK_Path*> inserted;
  for (const TSK_Path* source : shapesToInsert(buffer, mandalaMode)) {
    std::unique_ptr<TSK_Path> copy = source->createCopy();
    const bool member = mandalaMode && becomesMandalaMember(*copy);
    if (!mandalaMode) copy->FMandalaID = 0; // outside mandala mode a copy is an ordinary shape
    MoveShapeBy(ctx, *copy, offset, false);
    ids.renumber(*copy);
    copy->SetSelected(true);
    TSK_Path* added = ctx.addToDocument(std::move(copy));
    if (member) {
      // The copy takes the mandala of the panel: its centre, rotation and section count.
      added->FMandalaID = document.getNextID();
      added->FMandalaCenter = s.mandala.FLastMandalaCenter;
      added->FMandalaRotation = s.mandala.FRotation;
      added->FNumMandalaSections = s.mandala.FNumSections;
      UpdateMandalaCopies(ctx, *added, false);
    }
    inserted.push_back(added);
  }
  if (withIntersections) ctx.UpdateIntersectionsOf(inserted);
  ids.relinkHoles();
  document.countNumOfAlwaysShowStitchSimulator();
  ctx.GetSelectedShapes(false, false); // brings the selection count up to date
  ctx.services.UpdateSelectionActions();
  ctx.services.RefreshCanvas();
  step.changed();
  return true;
}

bool MoveOrCopyByDistance(const EditContext& ctx, TPointF offset, bool copy)
{
  // A move is a cut and an insertion, so a move by nothing would only renumber the shapes.
  if (!copy && offset == TPointF{}) return false;
  // The selection itself, whatever control has the focus.
  const bool taken = copy ? CopySelectionToClipboard(ctx) : CutSelectionToClipboard(ctx);
  if (!taken) return false;
  FixedOffsetInsertion fixed(ctx.state.editing);
  ctx.state.paint.FShow_intersections = true;
  return InsertCopiedShapes(ctx, offset, true);
}

bool DeleteSelectedShapes(const EditContext& ctx)
{
  EditorState& s = ctx.state;
  TShapeList& document = ctx.document();
  s.selection.FFirstSelection = nullptr;
  std::unordered_set<int32_t> mandalas;
  for (const TSK_Path* shape : document)
    if (shape->FSelected && shape->FMandalaID > 0) mandalas.insert(shape->FMandalaID);
  std::vector<TSK_Path*> leaving;
  for (TSK_Path* shape : document)
    if (shape->FLayerID == s.layers.FActiveLayer &&
        (shape->FSelected || (shape->FMandalaID > 0 && mandalas.count(shape->FMandalaID))))
      leaving.push_back(shape);
  const bool editedTextLeaves =
      s.text.FEditingText && std::find(leaving.begin(), leaving.end(), s.text.FEditingText) != leaving.end();

  UndoStep step(ctx);
  removeFromDocument(ctx, leaving);
  // The text box must not bring a deleted text back.
  if (editedTextLeaves) ctx.services.LeaveTextEditing();
  if (!leaving.empty()) step.changed();
  ctx.GetSelectedShapes(false, false);
  ctx.services.RefreshCanvas();
  ctx.services.UpdateSelectionActions();
  return !leaving.empty();
}

bool DeleteHolesOnSelection(const EditContext& ctx, bool countOnly)
{
  const std::vector<TSK_Path*> holes = GetHolesOnSelection(ctx.document(), ctx.GetSelectedShapes(true, true));
  if (countOnly) return !holes.empty();
  if (!holes.empty()) {
    UndoStep step(ctx);
    removeFromDocument(ctx, holes);
    ctx.services.RefreshCanvas();
    step.changed();
  }
  // The hole commands follow what is left on the selection, also when nothing was there.
  ctx.services.UpdateSelectionActions();
  return !holes.empty();
}

int DeleteDuplicateShapes(const EditContext& ctx, bool countOnly)
{
  const DuplicateShapes duplicates = FindDuplicateShapes(ctx.document());
  if (countOnly || duplicates.count() == 0) return duplicates.count();
  UndoStep step(ctx);
  skivora::DeleteDuplicateShapes(ctx.document(), duplicates);
  RepairStitchLinks(ctx.document());
  ctx.services.RefreshCanvas();
  step.changed();
  return duplicates.count();
}

int FindIdenticalShapes(std::vector<std::unique_ptr<TSK_Path>>& shapes)
{
  std::vector<TSK_Path*> list;
  list.reserve(shapes.size());
  for (const auto& shape : shapes) list.push_back(shape.get());
  const std::vector<TSK_Path*> found = skivora::FindIdenticalShapes(list);
  // The copies come in list order, each once: one walk beside the list takes them out.
  size_t next = 0;
  size_t kept = 0;
  for (std::unique_ptr<TSK_Path>& shape : shapes) {
    if (next < found.size() && found[next] == shape.get())
      ++next;
    else
      shapes[kept++] = std::move(shape);
  }
  shapes.resize(kept);
  return int(found.size());
}

void RemoveMandalaShapes(const EditContext& ctx, int32_t mandalaId)
{
  if (mandalaId <= 0) return;
  std::vector<TSK_Path*> members;
  for (TSK_Path* shape : ctx.document())
    if (shape->FMandalaID == mandalaId) members.push_back(shape);
  removeFromDocument(ctx, members);
}

void DropTemporaryShape(const EditContext& ctx)
{
  if (ctx.state.DropTemporaryShape()) ctx.services.RefreshCanvas();
}

} // namespace skivora

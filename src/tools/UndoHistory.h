#pragma once
// Undo and redo over full copies of the document. Every change ends in one snapshot of the whole
// document (shapes, layers, intersections by shape id); the newest snapshot always equals the
// live document, undo goes back to the one before it and redo forward again.
//
// A command opens an UndoStep for its whole run: nested commands and the snapshot requests of
// the helpers it calls then merge into one undo step, taken when the outermost step closes.
#include "document/DocumentRepairs.h" // RoundLineEnds: every snapshot rounds the LINEs
#include "tools/EditContext.h"

class TSK_Path;

namespace skivora {

// Records the live document as a new undo step and empties the redo stack. Inside an open
// UndoStep it only marks the step as changed.
void TakeUndoSnapshot(const EditContext& ctx);
// Back to the previous snapshot, with nothing selected. False (nothing done) with fewer than
// two snapshots.
bool UndoLastChange(const EditContext& ctx);
// Forward to the next snapshot, with the selection it was recorded with. False when there is
// nothing to redo.
bool RedoLastChange(const EditContext& ctx);
// Takes the snapshot owed by wheel rotation or scaling, if any.
void FlushPendingSnapshot(const EditContext& ctx);
// Free every undo (respectively redo) snapshot with its intersections.
void ClearUndoHistory(EditorState& state);
void ClearRedoHistory(EditorState& state);

bool CanUndo(const EditorState& state);
bool CanRedo(const EditorState& state);

// One undo step around a command. Call changed() when the command altered the document; the
// outermost step then takes exactly one snapshot when it closes, also when the command ends by
// an exception (the document changed either way).
class UndoStep {
public:
  explicit UndoStep(const EditContext& ctx);
  ~UndoStep();
  UndoStep(const UndoStep&) = delete;
  UndoStep& operator=(const UndoStep&) = delete;

  void changed();

private:
  EditContext m_ctx;
};

} // namespace skivora

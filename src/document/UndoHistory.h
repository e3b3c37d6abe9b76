#pragma once
// Undo and redo over full copies of the document. Every change ends in one snapshot of the whole
// document (shapes, layers, intersections by shape id); the newest snapshot always equals the
// live document, undo goes back to the one before it and redo forward again. The memo and the
// print pages are no part of a snapshot: undo and redo leave them as they stand.
//
// A command opens an UndoStep for its whole run: nested commands and the snapshot requests of
// the helpers it calls then merge into one undo step, taken when the outermost step closes.

#include "document/UndoState.h"

#include <cstdint>
#include <utility>
#include <vector>

class TSK_Path;

namespace skivora {

class EditorState;
struct UndoState;

// What putting a snapshot back changed when every shape kept its place in the document: the
// shapes replaced by copies of their stored selves (old, new; the old ones are freed by the time
// anyone hears of it, so only their addresses may be compared) and the shapes that may look
// different now (the copies, and those whose selection changed).
struct RestoredShapes {
  std::vector<std::pair<const TSK_Path*, TSK_Path*>> replaced;
  std::vector<TSK_Path*> changed;
};

// The window's part in undo and redo. Every hook has a default that does nothing, so the
// history runs without a window (tests, automation).
class UndoServices {
public:
  virtual ~UndoServices() = default;

  // Asks for a new picture of the canvas and its rulers.
  virtual void RefreshCanvas() = 0;
  // The same after a snapshot was put back with every shape in its place and the layer tables as
  // they were: only `restored` and the marks over the shapes (intersections, group frames) may
  // look different. A canvas that keeps its picture renews only those.
  virtual void RefreshRestoredShapes(const RestoredShapes& restored)
  {
    (void)restored;
    RefreshCanvas();
  }
  // Enables the actions by the selection and the undo stacks.
  virtual void UpdateSelectionActions() = 0;
  virtual void RefreshLint() = 0;
  // The document now is exactly the snapshot with this serial (just taken or restored): the
  // lint may answer with what it found at that step before.
  virtual void RefreshLintAtStep(uint64_t serial)
  {
    (void)serial;
    RefreshLint();
  }
  virtual void RefreshLayerList() = 0;
  // The busy cursor while a long step runs.
  virtual void setBusy(bool busy) = 0;

  // Stitching: whether the leather simulator shows the stitches (their order is then repaired
  // before a snapshot).
  virtual bool isLeatherSimulatorActive() const = 0;
  // A stitching run in progress ends (its reach-circle crossings are dropped).
  virtual void clearStitchIntersections() = 0;
  // Text editing ends (the edit box forgets the text shape).
  virtual void LeaveTextEditing() = 0;
  // Then the edit is over for good: the edit box is emptied and disabled with its cancel button.
  virtual void EndTextEditing() = 0;
};

// Puts the stitching holes' order right before a snapshot while stitches are shown; the stitching
// commands above the history supply it. The document's listeners hear of every hole it relinks,
// as of any change between steps. True when anything was placed.
class SnapshotRepair {
public:
  virtual ~SnapshotRepair() = default;
  virtual bool repairBeforeSnapshot(EditorState& state) const = 0;
};

// The busy cursor for the length of a long step, put back however the step ends.
class BusyCursor {
public:
  explicit BusyCursor(UndoServices& services) : m_services(services) { m_services.setBusy(true); }
  ~BusyCursor() { m_services.setBusy(false); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;

private:
  UndoServices& m_services;
};

// What the history works on: the editor's state (its document must exist) and the window.
struct UndoContext {
  EditorState& state;
  UndoServices& services;
  // Null: snapshots are taken as the holes stand.
  const SnapshotRepair* repair = nullptr;
};

// What a step says of the changes made inside it. `HeardOnly`: the document's listeners hear
// of each one (shapes join at the end of the list and change only through the setters that
// tell), so that the snapshot the step ends in looks at the shapes it heard of and shares the
// stored copies of all others. Only a command whose every call was checked for that may say so.
// It counts when the outermost step says so; a step opened inside it that does not takes it
// back. Builds with assertions compare every shape after such a snapshot all the same.
enum class StepWrites { Any, HeardOnly };

// Records the live document as a new undo step and empties the redo stack. Inside an open
// UndoStep it only marks the step as changed. `writes` as for an UndoStep (StepWrites).
void TakeUndoSnapshot(const UndoContext& ctx, StepWrites writes = StepWrites::Any);
// TakeUndoSnapshot, after which the listed shapes (of the document, in document order) leave it
// as by TShapeList::removeShapes. The new step keeps those shapes themselves as their stored
// copies instead of copying them: for a command that shows shapes in one step and takes them
// away in the next, which the caller then takes at once (until then the newest step holds more
// than the document). Inside an open UndoStep the shapes just leave.
void TakeUndoSnapshotThenRemove(const UndoContext& ctx, const std::vector<TSK_Path*>& leaving);
// Back to the previous snapshot, with nothing selected. False (nothing done) with fewer than
// two snapshots.
bool UndoLastChange(const UndoContext& ctx);
// Forward to the next snapshot, with the selection it was recorded with. False when there is
// nothing to redo.
bool RedoLastChange(const UndoContext& ctx);
// Puts the live document back as the newest snapshot holds it, selection included, and drops
// what an open UndoStep owes: a command that failed part-way leaves neither a half-change nor a
// snapshot of one. False (nothing done) when there is no snapshot.
bool RevertToLastSnapshot(const UndoContext& ctx);
// Takes the snapshot owed by wheel rotation or scaling, if any.
void FlushPendingSnapshot(const UndoContext& ctx);
// Free every undo (respectively redo) snapshot with its intersections.
void ClearUndoHistory(UndoState& history);
void ClearRedoHistory(UndoState& history);

bool CanUndo(const UndoState& history);
bool CanRedo(const UndoState& history);

// The live document's shapes as unchanging copies, in order, for a writer on another thread: the
// newest step's copy of each shape that still equals it (selection aside), a new copy of the
// others. When every change since that step was heard only the shapes heard of are looked at;
// otherwise each shape is compared with the step's copy of it.
ShapeRecords StoredCopiesOfDocument(const EditorState& state);

// One undo step around a command. Call changed() when the command altered the document; the
// outermost step then takes exactly one snapshot when it closes, also when the command ends by
// an exception (the document changed either way).
class UndoStep {
public:
  explicit UndoStep(const UndoContext& ctx, StepWrites writes = StepWrites::Any);
  ~UndoStep();
  UndoStep(const UndoStep&) = delete;
  UndoStep& operator=(const UndoStep&) = delete;

  void changed();

private:
  UndoContext m_ctx;
};

} // namespace skivora

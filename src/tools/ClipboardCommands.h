#pragma once
// Copying shapes out of the drawing, putting copies back in and taking shapes out. Copied shapes
// go to the shape clipboard file (copied_shapes.json in the settings folder), which every running
// window shares; a paste reads that file, so it inserts what any window copied or cut last.
//
// Shapes leave the document only through its one removal path; the holes that stay have their
// stitch links repaired afterwards, so no link names a hole that is gone.
#include "platform/PointF.h"
#include "tools/EditContext.h"

#include <memory>
#include <vector>

namespace skivora {

// Copies the selection (every mandala copy, document order) into the copy buffer and the
// clipboard file. False when nothing is selected. Throws FileIoError when the file cannot be
// written, DocumentTooLargeError when it would be larger than a paste reads (the editing state's
// clipboard limit); the buffer and the file then hold the copy before.
bool CopySelectionToClipboard(const EditContext& ctx);
// Cuts the selection: a plain shape travels as itself, a mandala as one copy of its first member.
// The clipboard file is written before anything is removed: when it cannot be written (or would
// pass the clipboard limit) FileIoError is thrown and the document is as it was. False when
// nothing is selected.
bool CutSelectionToClipboard(const EditContext& ctx);
// Reloads the copy buffer from the clipboard file and inserts it centred on the pointer; the
// pasted shapes are then dragged until a click places them. False when there is no clipboard
// file yet or it holds no shape. Throws FileIoError when the file cannot be read or is larger
// than the clipboard limit: nothing is pasted and the copy buffer keeps what it held.
bool PasteFromClipboard(const EditContext& ctx);

// Inserts new copies of the copy buffer on the active layer, selected, moved by the offset (or
// centred on the pointer in mouse paste mode). Copies get new ids, each copied group one new
// group per insertion, and holes keep their links among the inserted holes (−1 towards a hole not
// inserted). One undo step. False when the buffer is empty.
bool InsertCopiedShapes(const EditContext& ctx, TPointF offset, bool withIntersections);

// Move (cut) or copy the selection and insert it at the offset (mm) with intersections: a move
// gives the shapes new ids and takes two undo steps, and a move by nothing changes nothing. False
// when nothing is selected or nothing moved. Throws FileIoError as the cut or copy does (nothing
// inserted, nothing removed).
bool MoveOrCopyByDistance(const EditContext& ctx, TPointF offset, bool copy);

// Deletes the selected shapes of the active layer with their mandala copies. Deleting the text
// being edited ends its edit. True when anything was deleted (one undo step).
bool DeleteSelectedShapes(const EditContext& ctx);
// Whether stitching holes lie on the selected outlines; unless countOnly they are deleted (one
// undo step) and the selection's actions are refreshed.
bool DeleteHolesOnSelection(const EditContext& ctx, bool countOnly);
// Later shapes identical to an earlier one of the same layer (a mandala counted once) are
// deleted unless countOnly; returns their number.
int DeleteDuplicateShapes(const EditContext& ctx, bool countOnly);
// Removes and frees the shapes of the list identical to an earlier one of the list; returns how
// many. The list is not the document (an import's shapes).
int FindIdenticalShapes(std::vector<std::unique_ptr<TSK_Path>>& shapes);
// Every shape of the mandala leaves the document.
void RemoveMandalaShapes(const EditContext& ctx, int32_t mandalaId);
// The marking tools' temporary line leaves the document; repaints when there was one.
void DropTemporaryShape(const EditContext& ctx);

} // namespace skivora

#pragma once
// Comparing a shape with a stored copy of it. Undo keeps one copy per state of a shape and
// shares it between snapshots while the shape stays the same, and keeps a shape in place when
// it already equals the copy being restored; both rest on these tests.
//
// The record of a shape is what TSK_Path::createCopy carries. Floats compare bit for bit, so 0
// and -0 differ, as they do once written out. Caches are derived and not part of the record.
class TSK_Path;

// Every field createCopy carries is equal.
bool SameShapeRecord(const TSK_Path& shape, const TSK_Path& record);
// The same apart from the selection flag, which no file holds.
bool SameShapeFields(const TSK_Path& shape, const TSK_Path& record);
// `shape` is what createCopy of `record` gives, apart from the selection flag: the carried fields
// equal and the fields a copy starts afresh (the click marks, the arrow length, the SVG dash flag)
// at their fresh values.
bool IsFreshCopyOf(const TSK_Path& shape, const TSK_Path& record);
// The fields a copy starts afresh are at their fresh values (the second half of IsFreshCopyOf).
bool HasFreshCopyFields(const TSK_Path& shape);

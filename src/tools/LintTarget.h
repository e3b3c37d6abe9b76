#pragma once
// The shapes the drawing checks look at.
class TSK_Path;
class TShapeList;

namespace skivora {

// The shape exists, is not a stitching hole, an OTHER shape or a text, and lies on a visible
// layer of the document.
bool IsLintTarget(const TShapeList& document, const TSK_Path* shape);

} // namespace skivora

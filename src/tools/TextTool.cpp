/*
 * Carries a text from the click to its place in the document. A new shape is owned by m_pending
 * while the shared FEditingText points at it; comparing the two pointers tells an uncommitted text
 * from one the document owns. CommitText lays the typed text out and hands the pending shape over
 * the first time, and later commits and style changes work on the document's shape in place. Entry
 * points fetch the shape through editing(), which first drops a pending shape the editor has
 * turned away from.
 */
#include "tools/TextTool.h"

#include "document/DocumentState.h"
#include "document/EditorState.h"
#include "document/TextEditState.h"
#include "document/UndoHistory.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "geometry/TextPath.h"

namespace skivora {
namespace {

// The parameter is unsigned so that bytes from 0x80 up, as in UTF-8 letters, compare as large
// values; as negative chars they would pass for blanks and be cut off.
bool isBlankOrControl(unsigned char c)
{
  return c <= 0x20 || c == 0x7F;
}

} // namespace

std::string TrimTypedText(std::string_view typed)
{
  size_t from = 0;
  // For two blanks, "ab" and one blank, from stops at 2 and to at 4, which leaves two characters.
  // Text of blanks alone ends with from equal to to and gives an empty string.
  size_t to = typed.size();
  while (from < to && isBlankOrControl(static_cast<unsigned char>(typed[from]))) ++from;
  while (to > from && isBlankOrControl(static_cast<unsigned char>(typed[to - 1]))) --to;
  return std::string(typed.substr(from, to - from));
}

TextTool::TextTool() = default;
TextTool::~TextTool() = default;

void TextTool::sync(const EditContext& ctx)
{
  if (m_pending && ctx.state.text.FEditingText != m_pending.get()) m_pending.reset();
}

TSK_Path* TextTool::editing(const EditContext& ctx)
{
  sync(ctx);
  return ctx.state.text.FEditingText;
}

bool TextTool::inDocument(const EditContext& ctx)
{
  TSK_Path* shape = editing(ctx);
  return shape && shape != m_pending.get();
}

TSK_Path& TextTool::StartTextShape(const EditContext& ctx, TPointF p, const TextStyle& style)
{
  // The assignment destroys an earlier uncommitted shape, so FEditingText has to be pointed at the
  // new one before anything reads it.
  m_pending = ctx.newShape();
  m_pending->FStartPt = p;
  m_pending->FTextFill = style.fill;
  ctx.state.text.FEditingText = m_pending.get();
  return *m_pending;
}

bool TextTool::layOut(const EditContext& ctx, TSK_Path& shape, const std::string& text, const TextStyle& style) const
{
  const ITextOutlineProvider* fonts = ctx.services.textOutlines();
  if (!fonts) return false;
  // A copy, because the anchor is written back after the layout; start and end both stay at it
  // whatever the layout leaves in them.
  const TPointF start = shape.FStartPt;
  drawTextPath(shape, *fonts, text, start, style.fontSize, style.rotation, style.family, style.radius, style.stretch);
  shape.FStartPt = start;
  shape.FEndPt = start;
  shape.FTextFill = style.fill;
  return !shape.Data().IsEmpty();
}

TextCommit TextTool::CommitText(const EditContext& ctx, std::string_view typed, const TextStyle& style)
{
  TSK_Path* shape = editing(ctx);
  if (!shape) return TextCommit::Nothing;
  const std::string text = TrimTypedText(typed);
  // An empty text never reaches layOut, so the old outline is untouched when the shape is removed.
  const bool drawn = !text.empty() && layOut(ctx, *shape, text, style);
  TextCommit result = TextCommit::Nothing;
  if (!drawn) {
    // An empty text or one without outline never stays in the document.
    ctx.RemoveIntersectionsOf(shape);
    // A pending shape fails this test: it remains the one edited and the result is Nothing, so the
    // user can go on typing.
    if (shape != m_pending.get()) {
      ctx.document().removeShapes({shape});
      ctx.state.text.FEditingText = nullptr;
      TakeUndoSnapshot(ctx);
      result = TextCommit::Deleted;
    }
  } else if (shape == m_pending.get()) {
    // The move leaves m_pending empty, so from here on the shape is reached through added. Storing
    // that in FEditingText makes the next commit take the Updated branch.
    TSK_Path* added = ctx.addToDocument(std::move(m_pending));
    TakeUndoSnapshot(ctx);
    added->SetSelected(true);
    ctx.state.text.FEditingText = added;
    result = TextCommit::Added;
  } else {
    TakeUndoSnapshot(ctx);
    result = TextCommit::Updated;
  }
  ctx.services.RefreshCanvas();
  return result;
}

bool TextTool::Restyle(const EditContext& ctx, const TextStyle& style)
{
  TSK_Path* shape = editing(ctx);
  if (!shape) return false;
  const TextStyle current{shape->FFontSize,    shape->FRotation,   shape->FFontFamily,
                          shape->FTextStretch, shape->FTextRadius, shape->FTextFill};
  if (current == style) return false;
  if (isKind(*shape, TShapeKind::Text)) layOut(ctx, *shape, shape->FText, style);
  // Set here as well, because layOut is skipped for other kinds and returns before its own
  // assignment when there is no outline provider.
  shape->FTextFill = style.fill;
  // A committed text is saved as it now looks: its own undo step, so that the document counts as
  // changed and no later undo puts the old style back unasked.
  if (shape != m_pending.get()) TakeUndoSnapshot(ctx);
  ctx.services.RefreshCanvas();
  return true;
}

std::optional<std::string> TextTool::LeaveTextEditing(const EditContext& ctx)
{
  TSK_Path* shape = editing(ctx);
  if (!shape) return std::nullopt;
  if (shape == m_pending.get()) {
    // Never committed: nothing of it stays.
    EndTextEditing(ctx, true);
    return std::nullopt;
  }
  return shape->FText;
}

void TextTool::EndTextEditing(const EditContext& ctx, bool freeShape)
{
  TSK_Path* shape = editing(ctx);
  // Only a shape in the document needs removing here; a pending one is destroyed by the reset
  // below, whatever freeShape says.
  if (freeShape && shape && shape != m_pending.get()) ctx.document().removeShapes({shape});
  m_pending.reset();
  ctx.state.text.FEditingText = nullptr;
}

} // namespace skivora

#pragma once
// The text tool's editing: a click starts a text shape outside the document; the text typed into
// the text box is committed on Enter or when the box loses the focus (added to the document the
// first time, laid out again later, deleted when the box is emptied), each commit one undo step;
// the style controls lay the shape out again at once, one undo step each once the text is in the
// document; cancelling drops a text never committed and puts a committed one's text back into the
// box.
#include "platform/PointF.h"
#include "tools/EditContext.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

class TSK_Path;

namespace skivora {

// The text tab's style controls.
struct TextStyle {
  float fontSize = 10.0f; // nbFontSize
  float rotation = 0.0f;  // nbTextRotation, degrees
  std::string family;     // cmbFontNames
  float stretch = 1.0f;   // nbTextTracking
  float radius = 0.0f;    // the signed radius (GetTextRadius)
  bool fill = false;      // chkTextFill
  bool operator==(const TextStyle&) const = default;
};

// The typed text without leading and trailing blanks and control characters.
std::string TrimTypedText(std::string_view typed);

// What a commit did.
enum class TextCommit { Nothing, Added, Updated, Deleted };

class TextTool {
public:
  TextTool();
  ~TextTool();
  TextTool(const TextTool&) = delete;
  TextTool& operator=(const TextTool&) = delete;

  // The shape being edited (FEditingText), in the document or not yet.
  TSK_Path* editing(const EditContext& ctx);
  bool inDocument(const EditContext& ctx);

  // A click of the text tool at p: a new shape with the current pen and the next id, outside the
  // document until its first commit. A previous text never committed is dropped.
  TSK_Path& StartTextShape(const EditContext& ctx, TPointF p, const TextStyle& style);
  // Enter or leaving the box (edTextChange).
  TextCommit CommitText(const EditContext& ctx, std::string_view typed, const TextStyle& style);
  // A style control changed (nbFontSizeChange): the shape is laid out again when anything
  // differs, one undo step when it is in the document. True when it was.
  bool Restyle(const EditContext& ctx, const TextStyle& style);
  // Cancel (LeaveTextEditing): a text never committed is dropped and the edit ends (nullopt); a
  // committed one stays the one edited and its text is returned for the box.
  std::optional<std::string> LeaveTextEditing(const EditContext& ctx);
  // The edit ends; freeShape also drops the shape (from the document when it is there).
  void EndTextEditing(const EditContext& ctx, bool freeShape);

private:
  // The shape being edited while it is not in the document.
  std::unique_ptr<TSK_Path> m_pending;
  // Forgets the pending shape once the editor edits another one.
  void sync(const EditContext& ctx);
  bool layOut(const EditContext& ctx, TSK_Path& shape, const std::string& text, const TextStyle& style) const;
};

} // namespace skivora

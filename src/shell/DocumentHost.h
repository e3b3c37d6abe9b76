#pragma once
// What the document commands need from around them, split by feature. The prompts are always
// there: every command may ask a question. Everything else is a small interface reached through
// DocumentFeatures, null where the feature is missing (a test, a fuzz target, a command line): the
// commands then do their model work and leave out only what the feature would have shown or
// supplied. Model work (intersections, the undo history's reset) is the commands' own and never
// goes through here.
#include "document/DocumentRepairs.h"
#include "shell/Lifecycle.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TSK_Path;

namespace skivora {

class TBackdrop;

// Questions, notices and the file dialogs.
class DocumentPrompts {
public:
  virtual ~DocumentPrompts() = default;
  virtual SaveChangesAnswer askSaveChanges(const std::string& text) = 0;
  virtual bool askYesNo(const std::string& text) = 0;
  virtual void showError(const std::string& text) = 0;
  // The open and save dialogs ("Skivora|*.skc"); nullopt when cancelled. The save dialog starts in
  // folder (when not empty) with the name and asks before overwriting.
  virtual std::optional<std::string> chooseFileToOpen() = 0;
  virtual std::optional<std::string> chooseFileToSave(const std::string& folder, const std::string& name) = 0;
  // The progress of a long open, `done` out of `total`, with a Cancel: false once the user
  // cancelled. A window shows it only when the open lasts beyond a moment; endProgress takes it
  // away.
  virtual bool goOn(size_t /*done*/, size_t /*total*/) { return true; }
  virtual void endProgress() {}
};

// The window around the document: memo box, caption, status line, canvas and panels.
class DocumentView {
public:
  virtual ~DocumentView() = default;
  // The project memo box and its expander. Without a view the document's memo is the memo.
  virtual std::string memoText() const = 0;
  virtual void setMemoText(const std::string& text) = 0;
  virtual void setMemoExpanded(bool expanded) = 0;

  virtual void updateCaption(const std::string& filePath) = 0;
  virtual void showStatus(const std::string& text) = 0;
  // The auto-save timer's next tick comes a full interval from now.
  virtual void restartAutoSaveTimer() = 0;
  virtual void refreshCanvas() = 0;
  // Paints the canvas at once, letting no other event run: an open ends with its drawing on
  // screen before its progress goes and the pointer comes back.
  virtual void showDrawingNow() = 0;
  virtual void setBusy(bool busy) = 0;
  virtual void setOpenDemoPanelVisible(bool visible) = 0;
  virtual void setHighlightActiveLayer(bool checked) = 0;
  // The backdrop box is emptied, its delete button disabled, opacity 80 and shown.
  virtual void backdropsCleared() = 0;
  // The backdrops of a document just read are listed in the backdrop box.
  virtual void backdropsRead() = 0;
  virtual void resetView() = 0;
  // Refills the layer list and selects its first row.
  virtual void refreshLayerList() = 0;
  virtual void updateSelectionActions() = 0;
  virtual void refreshLint() = 0;
};

// The undo history's steps; without it the commands keep no history.
class DocumentUndo {
public:
  virtual ~DocumentUndo() = default;
  virtual void takeUndoSnapshot() = 0;
  // The step takeUndoSnapshot takes, after which the listed shapes (in document order) leave the
  // document, the step keeping them instead of copies of them (TakeUndoSnapshotThenRemove); true
  // when they left. This default takes the step alone and leaves the removal to the caller.
  virtual bool takeUndoSnapshotThenRemove(const std::vector<TSK_Path*>& leaving)
  {
    (void)leaving;
    takeUndoSnapshot();
    return false;
  }
};

// The line-type palette; without it new shapes take the default pen and no palette entry.
class DocumentPalette {
public:
  virtual ~DocumentPalette() = default;
  virtual ShapePen currentPen() const = 0;
  // The palette entry matching a shape's style; -1 for none.
  virtual int32_t paletteIndexOf(const TSK_Path& shape) const = 0;
  // Back to the program's own palette, shown at once.
  virtual void resetPalettes() = 0;
};

// Why a trace picture, stored or chosen, cannot be used. Saved nowhere.
enum class StoredPictureProblem {
  NotFound,
  NotAFile,
  NotAPicture,
  TooLarge,
  NoUsablePage,
  OverBudget,
  NoPermission,    // the file is there, but the user may not read it
  DamagedPicture,  // the picture stored in the document does not unpack or decode
  NoStoredPicture, // the document's entry holds no picture text
  NoPageChosen,    // the PDF page chooser was closed without a page
  DamagedPdf,      // the file does not open as a PDF
};

// The pages chosen from a PDF file, or why there are none.
struct PdfPageChoice {
  std::vector<std::unique_ptr<TBackdrop>> pages;
  std::optional<StoredPictureProblem> problem; // set when no page came out
  std::string detail;                          // what the PDF reader said, when it said anything
};

// Decoding backdrop pictures; without it stored backdrops keep their stored text only.
class BackdropPictures {
public:
  virtual ~BackdropPictures() = default;
  // A picture file as a new backdrop (its picture, 300 DPI, turned about its middle), or null
  // when it cannot be read.
  virtual std::unique_ptr<TBackdrop> loadBackdropPicture(const std::filesystem::path& file) = 0;
  // The pages the user chooses from a PDF file, in page order, as new backdrops not placed yet
  // (named after the file and page, turned about their middle); none, with the reason, when the
  // choice is cancelled or the file cannot be read. The reason is the caller's to tell.
  virtual PdfPageChoice loadBackdropPdfPages(const std::filesystem::path& file) = 0;
  // Whether the backdrop's picture, which the model accepted, decodes for painting.
  virtual bool pictureDecodes(const TBackdrop& backdrop) = 0;
};

// The demo project's files, unpacked into the settings folder when missing.
class DemoProjectFiles {
public:
  virtual ~DemoProjectFiles() = default;
  virtual void extractDemoProject() = 0;
};

// Making the whole drawing exact, as the drawing check's regularisation does (one undo step when
// anything changed); without it the demo opens as it was stored.
class DrawingRegularizer {
public:
  virtual ~DrawingRegularizer() = default;
  virtual void regularizeDrawing() = 0;
};

// The text box of the text tool.
class DocumentTextEditing {
public:
  virtual ~DocumentTextEditing() = default;
  // The text being typed is taken into its shape.
  virtual void leaveTextEditing() = 0;
  // The text box is emptied, loses the focus and is disabled with its cancel button.
  virtual void textEditingEnded() = 0;
  // A deselected text being edited: also the rotation box to 0 and the Home tab shown.
  virtual void editedTextDeselected() = 0;
};

// The features the commands use where they exist; each may be null.
struct DocumentFeatures {
  DocumentView* view = nullptr;
  DocumentUndo* undo = nullptr;
  DocumentPalette* palette = nullptr;
  BackdropPictures* pictures = nullptr;
  DemoProjectFiles* demo = nullptr;
  DocumentTextEditing* textEditing = nullptr;
  DrawingRegularizer* regularizer = nullptr;
};

} // namespace skivora

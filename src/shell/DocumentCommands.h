#pragma once
// The document commands over the editor's state: Open, Save, Save As and the question about
// unsaved changes, New, Clear All and Open Demo, the project memo, the auto-save tick and the
// reopening of auto-saved work, and the shape clipboard file. The window supplies dialogs,
// controls and the operations of other subsystems through DocumentHost, so every command runs
// and is tested without a window.
#include "document/Backdrop.h"
#include "document/DocumentRepairs.h"
#include "platform/JsonFwd.h"
#include "shell/Lifecycle.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TSK_Path;

namespace skivora {

class AutoSaveSlot;
class EditorState;

inline constexpr const char* kDemoFolderName = "demo";
inline constexpr const char* kDemoFileEnglish = "demo_2.0.8_en.skc";
inline constexpr const char* kDemoFileJapanese = "demo_2.0.8_ja.skc";
inline constexpr const char* kDemoNotFoundText = "Demo project file not found.";

// The window's share of the document commands. Hooks whose subsystem is not there yet keep their
// empty defaults.
class DocumentHost {
public:
  virtual ~DocumentHost() = default;

  // Questions and notices.
  virtual SaveChangesAnswer askSaveChanges(const std::string& text) = 0;
  virtual bool askYesNo(const std::string& text) = 0;
  virtual void showError(const std::string& text) = 0;
  // The open and save dialogs ("Skivora|*.skc"); nullopt when cancelled. The save dialog starts in
  // folder (when not empty) with the name and asks before overwriting.
  virtual std::optional<std::string> chooseFileToOpen() = 0;
  virtual std::optional<std::string> chooseFileToSave(const std::string& folder, const std::string& name) = 0;

  // The project memo box and its expander.
  virtual std::string memoText() const = 0;
  virtual void setMemoText(const std::string& text) = 0;
  virtual void setMemoExpanded(bool expanded) = 0;

  // The window.
  virtual void updateCaption(const std::string& filePath) = 0;
  virtual void showStatus(const std::string& text) = 0;
  // The auto-save timer's next tick comes a full interval from now.
  virtual void restartAutoSaveTimer() {}
  virtual void refreshCanvas() {}
  // Repaints at once and lets pending events run, so the emptied canvas shows during a long open.
  virtual void showEmptyCanvasNow() {}
  virtual void setBusy(bool busy) { (void)busy; }
  virtual void setOpenDemoPanelVisible(bool visible) { (void)visible; }
  virtual void setHighlightActiveLayer(bool checked) { (void)checked; }
  virtual void resetMandalaCounter() {}
  // The text box is emptied, loses the focus and is disabled with its cancel button.
  virtual void textEditingEnded() {}
  // A deselected text being edited: also the rotation box to 0 and the Home tab shown.
  virtual void editedTextDeselected() {}
  // The backdrop box is emptied, its delete button disabled, opacity 80 and shown.
  virtual void backdropsCleared() {}
  // The backdrops of a document just read are listed in the backdrop box.
  virtual void backdropsRead() {}
  // A picture file as a new backdrop (its picture, 300 DPI, turned about its middle), or null
  // when it cannot be read.
  virtual std::unique_ptr<TBackdrop> loadBackdropPicture(const std::filesystem::path& file)
  {
    (void)file;
    return nullptr;
  }
  // The pages the user chooses from a PDF file, in page order, as new backdrops not placed yet
  // (named after the file and page, turned about their middle); none when the choice is
  // cancelled or the file cannot be read.
  virtual std::vector<std::unique_ptr<TBackdrop>> loadBackdropPdfPages(const std::filesystem::path& file)
  {
    (void)file;
    return {};
  }

  // Operations of other subsystems.
  virtual void leaveTextEditing() {}
  virtual void clearUndoHistory() {}
  virtual void takeUndoSnapshot() = 0;
  // Refills the layer list and selects its first row.
  virtual void refreshLayerList() {}
  virtual void resetPalettes() {}
  virtual void resetView() {}
  virtual void updateSelectionActions() {}
  virtual void refreshLint() {}
  virtual void regularizeDrawing() {}
  virtual void extractDemoProject() {}
  // The intersections of a document just read: each shape's, in document order, with the shapes
  // before it on visible layers, as if each had been updated when it was added. The left-out
  // shapes (copies about to be removed) take no part.
  virtual void buildIntersections(const std::vector<TSK_Path*>& leftOut) { (void)leftOut; }
  // Drops and makes again the intersections of a shape whose geometry changed.
  virtual void renewIntersectionsOf(TSK_Path& shape) { (void)shape; }
  virtual ShapePen currentPen() const { return {}; }
  // The palette entry matching a shape's style; -1 for none.
  virtual int32_t paletteIndexOf(const TSK_Path& shape) const
  {
    (void)shape;
    return -1;
  }
};

// The picture file a stored backdrop without its picture names: the stored path when it is a
// regular file with a picture or PDF extension and at most maxBytes long, else the file of that
// name next to the document under the same checks; nullopt when neither will do. Folders, FIFOs
// and devices are never opened.
std::optional<std::filesystem::path> ResolveStoredPicturePath(const std::filesystem::path& documentPath,
                                                              const std::string& storedPath, uintmax_t maxBytes);

class DocumentCommands {
public:
  DocumentCommands(EditorState& state, DocumentHost& host);
  ~DocumentCommands();
  DocumentCommands(const DocumentCommands&) = delete;
  DocumentCommands& operator=(const DocumentCommands&) = delete;

  // The document's clock (days since 1899-12-30); tests set their own.
  void setClock(std::function<double()> now) { m_now = std::move(now); }
  double now() const { return m_now(); }

  // --- Document file ---
  // Writes the document to FFilename (Save As when untitled). A failure is shown; false then.
  bool SaveProject();
  bool SaveProjectAs();
  // Replaces the document by the file's content. True when the reading ran to its end, also for
  // a file that is no document (which leaves the document empty and untitled). The document is
  // untitled from the start and takes the file's name only once the file was read whole, so no
  // later Save overwrites a file that was read in part or not at all. Whatever the reading throws
  // (FileIoError when the file cannot be read) passes on and leaves the document empty and
  // untitled.
  bool LoadProject(const std::string& path);
  // True when the caller may drop the document: unchanged, saved, or the user chose No.
  bool AskSaveProject();
  void MarkModified(bool changed);
  void actLoadProjectExecute();
  void actSaveProjectExecute();
  void actSaveProjectAsExecute();
  // The memo box: typing marks the document changed; leaving the box stores its text.
  void memoProjectChangeTracking();
  void memoProjectMouseLeave(bool boxHasFocus);
  void memoProjectExit();

  // --- New document, reset, auto-save ---
  void ClearDrawing();
  void DeselectAll();
  void EndTextEditing(bool freeShape);
  void ClearBackdrops();
  void actNewProjectExecute();
  // New without the question about unsaved changes (the automation interface's new document).
  void NewProjectWithoutAsking();
  void btnClearAllClick();
  void actOpenDemoProjectExecute();
  std::filesystem::path demoProjectPath() const;
  // The stored backdrops of a document just read, in order; those whose picture cannot be had
  // are left out.
  void readBackdrops(const std::string& documentPath, const std::vector<JsonValue>& stored);
  void TimerAutoSaveTimer();
  // This run's auto-save file; claims the run number first (see AutoSaveSlot).
  std::filesystem::path GetAutoSaveFileName();
  void DeleteAutoSaveFile();
  bool RecoverAutoSave();

  // --- Shape clipboard file ---
  std::filesystem::path GetClipboardFileName() const;
  // Writes FCopyBuffer to the file. Throws FileIoError.
  void CopyShapesToClipboardFile();
  // Empties the list and fills it with new shapes from the file. Throws FileIoError.
  void PasteShapesJson(std::vector<std::unique_ptr<TSK_Path>>& shapes);

private:
  // LoadProject's work; true when every shape of the file was read (also for a file that is not
  // a document: false then).
  bool loadProjectFile(const std::string& path);
  // Reads the emptied document from the file; true when it was read whole.
  bool readProjectInto(const std::string& path);
  // Writes FFilename and does what a successful save does. Throws on failure.
  void writeProject();
  std::string text(const char* key, const char* english) const;
  // New's work once the old document may go.
  void replaceWithNewProject();

  EditorState& m_state;
  DocumentHost& m_host;
  std::function<double()> m_now;
  std::unique_ptr<AutoSaveSlot> m_autoSaveSlot;
};

} // namespace skivora

#pragma once
// The document commands over the editor's state: Open, Save, Save As and the question about
// unsaved changes, New, Clear All and Open Demo, the project memo, the auto-save tick and the
// reopening of auto-saved work, and the shape clipboard file. The commands do their model work
// themselves; the window answers prompts and supplies its features through DocumentHost.h, so
// every command runs and is tested without a window.
#include "document/Backdrop.h"
#include "document/DocumentRepairs.h"
#include "document/FileReplace.h"
#include "platform/JsonFwd.h"
#include "shell/DocumentHost.h"
#include "shell/Lifecycle.h"

#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TSK_Path;

namespace skivora {

class AutoSaveSlot;
struct StagedDocument;
struct BackdropState;
struct KeptEntry;
struct SettingsState;
class EditorState;

inline constexpr const char* kDemoFolderName = "demo";
inline constexpr const char* kDemoFileEnglish = "demo_2.0.8_en.skc";
inline constexpr const char* kDemoFileJapanese = "demo_2.0.8_ja.skc";
inline constexpr const char* kDemoNotFoundText = "Demo project file not found.";
inline constexpr const char* kAutoSaveRecoveryCancelledText =
    "The auto-saved work was not reopened. It is kept in %s and offered again at the next start.";

// Where the save dialog starts: in the current file's folder with its name without extension;
// for an untitled document in the documents folder, made when missing (else the nearest folder
// above it that exists), with the name `untitled`, so that the dialog never takes the folder's
// own name for the file's.
struct SaveDialogStart {
  std::string folder;
  std::string name;
};
SaveDialogStart saveDialogStart(const std::string& currentFile, const std::filesystem::path& documentsFolder,
                                const std::string& untitled);

// The file name of a stored picture path, which may come from Windows: its last part after a slash
// or a backslash.
std::string StoredPictureName(const std::string& storedPath);
// The picture path a stored backdrop names ("fullpath"); empty when it names none.
std::string StoredPicturePath(const JsonValue& stored);
// The picture file a stored backdrop without its picture names: the stored path when it is a
// regular file with a picture or PDF extension and at most maxBytes long, else the file of that
// name next to the document under the same checks; nullopt when neither will do. Folders, FIFOs
// and devices are never opened.
std::optional<std::filesystem::path> ResolveStoredPicturePath(const std::filesystem::path& documentPath,
                                                              const std::string& storedPath, uintmax_t maxBytes);
// What ResolveStoredPicturePath found unusable about a stored path: nothing at either place (a
// link to nothing included), or what is wrong with the first thing there (a folder or device, a
// name that is no picture's, a file over maxBytes, one the user may not read).
StoredPictureProblem StoredPictureProblemOf(const std::filesystem::path& documentPath, const std::string& storedPath,
                                            uintmax_t maxBytes);
// What keeps a file the user names from being read: not there (a link to nothing included), no
// regular file (a folder, a FIFO, a device: never opened), over maxBytes, or not readable (the
// user may not read it); nullopt for a file that opens.
std::optional<StoredPictureProblem> ReadableFileProblem(const std::filesystem::path& file, uintmax_t maxBytes);
// ReadableFileProblem, then what the picture's header says before anything decodes it: more
// pixels than a backdrop may have, or no picture format; nullopt for a file fit to decode.
std::optional<StoredPictureProblem> PictureFileProblem(const std::filesystem::path& file, uintmax_t maxBytes);
// Why opening a file that is there failed, from the system's error number.
StoredPictureProblem OpenFailureProblem(int error);
// A picture file that exists but could not be read as a picture: too large when its header states
// more pixels than a backdrop may have, not readable, else not a picture.
StoredPictureProblem UnreadablePictureProblem(const std::filesystem::path& file);
// The phrase key of the message line naming such a file ("File not found: " + the path).
const char* StoredPictureProblemKey(StoredPictureProblem problem);
// The reason alone, as a list shows it beside a name: the message line's phrase without its
// closing colon ("File not found").
std::string StoredPictureReason(const std::string& phrase);
// The Trace Image box's row for a kept backdrop entry: its file name (or, without a stored path,
// a phrase saying so), then in brackets the reason told when it was read, without its colon.
std::string KeptBackdropRowText(const KeptEntry& kept, const SettingsState& settings);
// The kept backdrop entry whose stored path names this picture file (at the stored path or, as
// read, beside the document): the picture that takes its place once added again.
std::optional<size_t> KeptBackdropNaming(const BackdropState& backdrops, const std::filesystem::path& documentPath,
                                         const std::filesystem::path& picture);

class DocumentCommands {
public:
  DocumentCommands(EditorState& state, DocumentPrompts& prompts, DocumentFeatures features = {});
  ~DocumentCommands();
  DocumentCommands(const DocumentCommands&) = delete;
  DocumentCommands& operator=(const DocumentCommands&) = delete;

  // The document's clock (days since 1899-12-30); tests set their own.
  void setClock(std::function<double()> now) { m_now = std::move(now); }
  double now() const { return m_now(); }

  // --- Document file ---
  // Writes the document to FFilename (Save As when untitled). A failure is shown; false then, and
  // the change stays due for the auto-save. A failed Save As has put the previous name back
  // before the failure is shown. Like every command here that asks or tells on its way to
  // changing the document's name or contents, they hold the auto-save off while they run
  // (AutoSaveHold).
  bool SaveProject();
  bool SaveProjectAs();
  // Replaces the document by the file's content. True when the reading ran to its end, also for
  // a file that is no document (which leaves the document empty and untitled). The document is
  // untitled from the start and takes the file's name only once the file was read whole, so no
  // later Save overwrites a file that was read in part or not at all. Whatever the reading throws
  // (FileIoError when the file cannot be read) passes on and leaves the document empty and
  // untitled. The file is read, and its intersections computed, beside the document, with the
  // prompts' progress: a Cancel there leaves the document as it was, and false is returned then
  // only.
  bool LoadProject(const std::string& path);
  // True when the caller may drop the document: unchanged, saved, or the user chose No; this
  // run's auto-save file goes then (the caller drops the document at once, as closing does).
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
  // The stored backdrops of a document just read, in order. One whose picture cannot be had is
  // kept as it was read (saving writes it back) with its reason, and named with that reason and
  // its stored path in the one message returned, which the caller shows once the document is in
  // place.
  std::vector<std::string> readBackdrops(const std::string& documentPath, const std::vector<JsonValue>& stored);
  // The largest document file written or read: what this machine can read back (a test lowers
  // it). A Save or an auto-save past it writes nothing and says so.
  void setDocumentSizeLimit(uint64_t maxBytes) { m_maxDocumentBytes = maxBytes; }
  // An auto-save is written on another thread from unchanging copies taken at the tick: the
  // undo steps' copies of the shapes (new copies of those changed since the newest step), the
  // tables and the irons as they stand. The document counts as saved at the tick once the write
  // succeeded; after a failure the next tick tries again. Nothing is written while a command
  // holds the auto-save off (AutoSaveHold) or an undo step is open. When the document's own file
  // cannot be written, the work goes to this run's auto-save file instead (which a later start
  // offers), and the status line tells why the own file was not written.
  void TimerAutoSaveTimer();
  // How work goes to another thread: at once on a thread of its own; a test may hold it back.
  using BackgroundRun = std::function<std::future<void>(std::function<void()>)>;
  void setBackgroundRun(BackgroundRun run) { m_runInBackground = std::move(run); }
  // Waits for an auto-save being written on another thread and tells how it ended; whatever
  // writes or reads a document file next calls it first, so two writes never cross.
  void waitForAutoSave();
  // This run's auto-save file; claims the run number first (see AutoSaveSlot).
  std::filesystem::path GetAutoSaveFileName();
  void DeleteAutoSaveFile();
  bool RecoverAutoSave();
  // Writes the document to this run's auto-save file whatever the settings say, and marks it
  // changed: after a command failed halfway the drawing may be neither what was saved nor what
  // the user meant, so it goes beside the user's file rather than over it; closing asks whether
  // to save, and a later start reopens the copy if this run does not end well. Until the user
  // saves by hand (or another document takes its place), the auto-save too writes this run's
  // file only, never the document's own. Returns the file. Throws on failure.
  std::filesystem::path SaveRescueCopy();

  // --- Shape clipboard file ---
  std::filesystem::path GetClipboardFileName() const;
  // Writes FCopyBuffer to the file, no larger than the clipboard's limit. Throws FileIoError.
  void CopyShapesToClipboardFile();
  // Replaces the list's shapes with new shapes from the file. Throws FileIoError (the list kept).
  void PasteShapesJson(std::vector<std::unique_ptr<TSK_Path>>& shapes);

private:
  // The question about unsaved changes for a command that replaces the document and may still
  // stop after it (a file dialog closed, a reading cancelled): Stop when the document stays;
  // Go when it may go (unchanged, or saved: a save deletes this run's auto-save file); Discard
  // when the user chose No, and the auto-save file stays until the document is really replaced:
  // the command deletes it then.
  enum class ReplaceAnswer { Stop, Go, Discard };
  ReplaceAnswer askBeforeReplacing();
  // LoadProject's work; true when every shape of the file was read (also for a file that is not
  // a document: false then), false when cancelled. beforeReplacing runs once the file was read,
  // before the document is emptied.
  bool loadProjectFile(const std::string& path, const std::function<void()>& beforeReplacing = {});
  // The file read beside the document, with its intersections; null when the user cancelled.
  std::unique_ptr<StagedDocument> readStaged(const std::string& path);
  // The document emptied for the file's content; the window goes on showing the drawing that
  // leaves until the new one is in place.
  void emptyForOpen();
  // After a failed open: empty again, untitled, with a fresh history.
  void emptyAfterFailedOpen();
  // Puts the staged file into the emptied document; true when it was read whole. What the user
  // is to be told is added to `messages`, to be shown once the open's wait is over.
  bool readProjectInto(const std::string& path, StagedDocument& staged, std::vector<std::string>& messages);
  // Writes FFilename and does what a successful save does. Throws on failure.
  void writeProject();
  // writeProject with the wait cursor; what went wrong, as the user is told it, or nullopt.
  std::optional<std::string> tryWriteProject();
  // Where an auto-save of the document's own file goes when that file cannot be written.
  struct AutoSaveBeside {
    std::filesystem::path file; // none when empty: the failure is all there is
    bool current = false;       // it holds this state of the document already
  };
  // Starts writing the document as it stands to `file` on another thread, or beside it.
  void startAutoSaveWrite(const std::filesystem::path& file, const AutoSaveBeside& beside);
  // The end of an auto-save written on another thread, told on the status line.
  void endAutoSaveWrite();
  // "Auto-save failed: " and why, then `after` in brackets when not empty.
  void tellAutoSaveFailure(const std::exception& e, const std::string& after = {});
  std::string text(const char* key, const char* english) const;
  // New's work once the old document may go.
  void replaceWithNewProject();
  // The shape's intersections dropped and made again (its geometry changed).
  void renewIntersectionsOf(TSK_Path& shape);
  // The undo and redo stacks emptied.
  void clearUndoHistory();
  // The palette's pen, else the default one.
  ShapePen currentPen() const;

  EditorState& m_state;
  DocumentPrompts& m_prompts;
  DocumentFeatures m_features;
  // The last open was cancelled: the document stayed as it was.
  bool m_openCancelled = false;
  std::function<double()> m_now;
  std::unique_ptr<AutoSaveSlot> m_autoSaveSlot;
  BackgroundRun m_runInBackground;
  // What became of an auto-save's first choice of file, filled on the writing thread.
  struct AutoSaveOutcome {
    std::exception_ptr fileFailure; // set when it went beside the file instead
  };
  std::future<void> m_autoSaveWrite; // the auto-save being written, if any
  std::shared_ptr<AutoSaveOutcome> m_autoSaveOutcome;
  std::string m_autoSaveName;       // its file's name, for the status line
  std::string m_autoSaveBesideName; // the name of the file beside it, if any
  double m_autoSaveTime = 0.0;      // the time of its tick: what it holds
  // This run's auto-save file holds work the own file could not take (as of m_besideSavedTime),
  // newer than what the own file holds.
  bool m_wroteBeside = false;
  double m_besideSavedTime = 0.0;
  // A failed command left the drawing half-done and rescued beside the user's file (SaveRescueCopy).
  bool m_rescuedDrawing = false;
  uint64_t m_maxDocumentBytes = maxDocumentFileBytes();
};

} // namespace skivora

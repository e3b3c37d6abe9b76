#include "shell/DocumentCommands.h"

#include "canvas/IntersectionUpkeep.h"
#include "document/AppFolders.h"
#include "document/AutoSave.h"
#include "document/BackdropPlacement.h"
#include "document/BackdropState.h"
#include "document/DocumentFile.h"
#include "document/DocumentState.h"
#include "document/EditState.h"
#include "document/EditorState.h"
#include "document/FileReplace.h"
#include "document/InputState.h"
#include "document/LayerState.h"
#include "document/MandalaState.h"
#include "document/PaintState.h"
#include "document/SettingsState.h"
#include "document/ShapeClipboardFile.h"
#include "document/SnapState.h"
#include "document/StitchState.h"
#include "document/TextEditState.h"
#include "document/UndoHistory.h"
#include "document/UndoState.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "translations/PhraseFormat.h"
#include "translations/ToldMessage.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <string_view>
#include <utility>
#include <variant>

namespace skivora {

namespace fs = std::filesystem;

namespace {

// Shows the wait cursor for as long as it lives.
class DocumentBusyCursor {
public:
  explicit DocumentBusyCursor(DocumentView* view) : m_view(view)
  {
    if (m_view) m_view->setBusy(true);
  }
  ~DocumentBusyCursor() { release(); }
  void release()
  {
    if (m_active && m_view) m_view->setBusy(false);
    m_active = false;
  }

private:
  DocumentView* m_view;
  bool m_active = true;
};

std::string fileNameOf(const std::string& path)
{
  return fs::path(path).filename().string();
}

} // namespace

DocumentCommands::DocumentCommands(EditorState& state, DocumentPrompts& prompts, DocumentFeatures features)
    : m_state(state), m_prompts(prompts), m_features(features), m_now(currentDocumentTime),
      m_runInBackground([](std::function<void()> job) { return std::async(std::launch::async, std::move(job)); })
{
}

DocumentCommands::~DocumentCommands()
{
  // The auto-save's thread reads nothing of the window's, but its file must be whole before the
  // run lets go of its number.
  if (m_autoSaveWrite.valid()) m_autoSaveWrite.wait();
}

std::string DocumentCommands::text(const char* key, const char* english) const
{
  return m_state.settings.translateOr(key, english);
}

void DocumentCommands::renewIntersectionsOf(TSK_Path& shape)
{
  RemoveIntersectionsOf(m_state.document.FIntersections, &shape);
  UpdateIntersectionsOf(*m_state.document.PathList, m_state.document.FIntersections, &shape,
                        UpkeepPause{m_state.input.FIsShapeDragging, false}, &m_state.document.shapeBoxes);
}

void DocumentCommands::clearUndoHistory()
{
  ClearUndoHistory(m_state.undo);
  ClearRedoHistory(m_state.undo);
}

ShapePen DocumentCommands::currentPen() const
{
  return m_features.palette ? m_features.palette->currentPen() : ShapePen{};
}

// ---- document file -----------------------------------------------------------------------------

void DocumentCommands::MarkModified(bool changed)
{
  if (!m_state.document.PathList) return;
  m_state.document.PathList->FIsChanged = changed;
  if (changed) m_state.document.PathList->FLastChangeTime = now();
}

void DocumentCommands::writeProject()
{
  waitForAutoSave();
  TShapeList& doc = *m_state.document.PathList;
  if (m_features.view) {
    const std::string memo = m_features.view->memoText();
    if (memo != doc.FMemo) doc.FMemo = memo;
  }
  // Written piece by piece, and refused as soon as it grows past what could be opened again: the
  // file stays as it was.
  replaceDocumentFile(m_state.document.FFilename, doc, m_state.backdrops.backdropObjects(), m_maxDocumentBytes);
  // The user has looked at the drawing and saved it: the auto-save may write the own file again.
  m_rescuedDrawing = false;
  if (m_features.view) m_features.view->updateCaption(m_state.document.FFilename);
  MarkModified(false);
  if (m_features.view) m_features.view->showStatus("Saved " + fileNameOf(m_state.document.FFilename));
  doc.FLastSavedTime = now();
  if (m_features.view) m_features.view->restartAutoSaveTimer();
}

std::optional<std::string> DocumentCommands::tryWriteProject()
{
  try {
    // A large drawing takes a while to write.
    DocumentBusyCursor busy(m_features.view);
    writeProject();
  } catch (const std::exception& e) {
    return toldText(e, [this](const std::string& key) { return m_state.settings.translate(key); });
  }
  return std::nullopt;
}

bool DocumentCommands::SaveProject()
{
  if (m_state.document.FFilename.empty()) return SaveProjectAs();
  // A failed write leaves the change due; the auto-save waits until the failure has been told.
  const AutoSaveHold hold(m_state.document);
  const std::optional<std::string> failure = tryWriteProject();
  if (failure) m_prompts.showError(*failure);
  return !failure;
}

SaveDialogStart saveDialogStart(const std::string& currentFile, const fs::path& documentsFolder,
                                const std::string& untitled)
{
  if (!currentFile.empty()) {
    const fs::path current(currentFile);
    return {current.parent_path().string(), current.stem().string()};
  }
  std::error_code error;
  fs::create_directories(documentsFolder, error);
  fs::path folder = documentsFolder;
  // A folder that cannot be made: the dialog starts in the nearest one above it that exists.
  while (!fs::is_directory(folder, error) && folder.has_relative_path()) folder = folder.parent_path();
  return {folder.string(), untitled};
}

bool DocumentCommands::SaveProjectAs()
{
  const AutoSaveHold hold(m_state.document);
  const auto [folder, name] =
      saveDialogStart(m_state.document.FFilename, documentsFolderPath(), text("UntitledDocumentName", "Untitled"));
  const std::optional<std::string> chosen = m_prompts.chooseFileToSave(folder, name);
  if (!chosen) return false;
  // The document takes the name only once its file is there: after a failure the next Save asks
  // again.
  std::string previous = std::exchange(m_state.document.FFilename, *chosen);
  const std::optional<std::string> failure = tryWriteProject();
  if (!failure) return true;
  // The name goes back before the failure is told: the document never holds a name its file does
  // not have, whatever runs while the message is shown.
  m_state.document.FFilename = std::move(previous);
  if (m_features.view) m_features.view->updateCaption(m_state.document.FFilename);
  m_prompts.showError(*failure);
  return false;
}

// A file read beside the document: its shapes, layers and pages, the records of their
// intersections, and what the reading found. The records refer to the shapes, which outlive them
// here only while they are listed: the list of records goes last.
struct StagedDocument {
  explicit StagedDocument(TranslationLookup lookup, std::string langId) : shapes(std::move(lookup), std::move(langId))
  {
    shapes.setIntersections(&intersections);
  }
  TIntersections intersections;
  TShapeList shapes;
  DocumentReadResult result;
  std::vector<TSK_Path*> copies; // exact copies of other shapes: they leave with the first step
  size_t shapesLeftOut = 0;      // shapes whose intersections were not all computed
};

namespace {

// Thrown through the reading when the user cancels an open.
struct OpenCancelled {};

// About how many shapes the bytes of a document hold: every shape object has one start point.
size_t shapesInDocumentBytes(std::string_view bytes)
{
  constexpr std::string_view kStartPoint = "\"sp\"";
  size_t count = 0;
  for (size_t at = bytes.find(kStartPoint); at != std::string_view::npos; at = bytes.find(kStartPoint, at + 1)) ++count;
  return count;
}

} // namespace

bool DocumentCommands::LoadProject(const std::string& path)
{
  const AutoSaveHold hold(m_state.document);
  loadProjectFile(path);
  return !m_openCancelled;
}

bool DocumentCommands::loadProjectFile(const std::string& path, const std::function<void()>& beforeReplacing)
{
  m_openCancelled = false;
  waitForAutoSave();
  // What a writer of this file left when it was killed goes, unless a window is writing it now.
  removeDeadDocumentTemporaries(path);
  DocumentBusyCursor busy(m_features.view);
  // The progress, if it showed, goes with the open however the open ends.
  struct ProgressEnding {
    DocumentPrompts& prompts;
    ~ProgressEnding() { prompts.endProgress(); }
  } progressEnding{m_prompts};
  std::unique_ptr<StagedDocument> staged;
  try {
    staged = readStaged(path);
  } catch (...) {
    emptyForOpen();
    emptyAfterFailedOpen();
    throw;
  }
  if (!staged) {
    m_openCancelled = true; // the document is as it was
    return false;
  }
  // The progress stays, at its end, over the drawing that leaves until the new one is shown: the
  // window never shows the emptied document in between.
  if (beforeReplacing) beforeReplacing();
  emptyForOpen();
  std::vector<std::string> messages;
  bool complete = false;
  try {
    complete = readProjectInto(path, *staged, messages);
  } catch (...) {
    emptyAfterFailedOpen();
    throw;
  }
  if (m_features.view) m_features.view->showDrawingNow();
  m_prompts.endProgress();
  // What the file left to tell is read under the normal pointer.
  busy.release();
  for (const std::string& message : messages) m_prompts.showError(message);
  return complete;
}

void DocumentCommands::emptyForOpen()
{
  TShapeList& doc = *m_state.document.PathList;
  // The document stops being the previous file's before anything of this one goes in: whatever
  // fails from here on, a later Save must not put what was read of this file over the previous one.
  // The caption follows once the new document is in place.
  m_state.document.FFilename.clear();
  m_rescuedDrawing = false; // the rescued drawing leaves with it
  if (m_features.view) m_features.view->setMemoText("");
  ClearDrawing();
  doc.deleteLayer(0);
  ClearBackdrops();
  // The snap point under the pointer was one of the drawing that leaves.
  m_state.snap.FStickyExists = false;
  // No warning of the drawing that left stays with its shapes gone.
  if (m_features.view) m_features.view->refreshLint();
}

void DocumentCommands::emptyAfterFailedOpen()
{
  TShapeList& doc = *m_state.document.PathList;
  // Half a document is no document: empty again, untitled, with a fresh history.
  ClearDrawing();
  m_state.document.FFilename.clear();
  if (m_features.view) m_features.view->updateCaption("");
  if (!doc.hasLayer(m_state.layers.FActiveLayer)) m_state.layers.FActiveLayer = doc.Layers().front();
  clearUndoHistory();
  if (m_features.view) m_features.view->refreshCanvas();
  if (m_features.view) m_features.view->refreshLayerList();
  // The emptied document is the history's first step, so that the next edit can be undone.
  if (m_features.undo) m_features.undo->takeUndoSnapshot();
  MarkModified(false);
  doc.FLastChangeTime = 0.0;
  doc.FLastSavedTime = 0.0;
}

std::unique_ptr<StagedDocument> DocumentCommands::readStaged(const std::string& path)
{
  // The progress: the reading of the shapes first, then their intersections, each half of it.
  constexpr size_t kSteps = IntersectionWork::kProgressSteps;
  if (!m_prompts.goOn(0, 2 * kSteps)) return nullptr;
  std::string bytes = readFileBytes(path, m_maxDocumentBytes);
  const size_t expected = std::max<size_t>(1, shapesInDocumentBytes(bytes));

  const TShapeList& doc = *m_state.document.PathList;
  auto staged = std::make_unique<StagedDocument>(m_state.settings.documentLookup(), doc.FLangID);
  // Emptied as the document is for the file: one print page, no layer.
  staged->shapes.clearAll();
  staged->shapes.deleteLayer(0);
  UnknownPrickingIrons& unknownIrons = m_state.stitch.FUnknownPrickingIrons;
  const int ironsBefore = unknownIrons.count();
  DocumentReadContext context;
  context.prickingIronGroups = &m_state.stitch.FPrickingIronGroups;
  context.unknownIrons = &unknownIrons;
  context.pen = currentPen();
  context.paletteIndexOf = [this](const TSK_Path& s) {
    return m_features.palette ? m_features.palette->paletteIndexOf(s) : -1;
  };
  context.activeLayer = m_state.layers.FActiveLayer;
  constexpr size_t kAskEvery = 256;
  context.shapeRead = [this, expected](size_t read) {
    if (read % kAskEvery == 0 && !m_prompts.goOn(kSteps * std::min(read, expected) / expected, 2 * kSteps))
      throw OpenCancelled{};
  };
  try {
    staged->result = readDocumentFile(std::move(bytes), staged->shapes, context);
  } catch (const OpenCancelled&) {
    unknownIrons.forgetAfter(ironsBefore);
    return nullptr;
  }
  TShapeList& shapes = staged->shapes;
  if (shapes.Layers().empty()) shapes.addLayer(-1, "", true);
  // Each shape's intersections, in document order, with the shapes before it on visible layers,
  // as if each had been updated when it was added. Copies are found first and take no part: a
  // pile of copies of one shape would give records for every pair of them. They leave the
  // document as the first undo step is taken.
  const DuplicateShapes duplicates = FindDuplicateShapes(shapes);
  staged->copies = duplicates.shapesIn(shapes);
  // Bounded as the import that made the document was: a pile of overlapping copies saved once
  // opens in the time it was imported in.
  IntersectionWork work;
  work.goOn = [this](size_t done, size_t total) {
    return m_prompts.goOn(kSteps + kSteps * done / std::max<size_t>(total, 1), 2 * kSteps);
  };
  BuildIntersections(shapes, staged->intersections, true, staged->copies, &work);
  if (work.cancelled) {
    unknownIrons.forgetAfter(ironsBefore);
    return nullptr;
  }
  staged->shapesLeftOut = work.shapesLeftOut;
  return staged;
}

bool DocumentCommands::readProjectInto(const std::string& path, StagedDocument& staged,
                                       std::vector<std::string>& messages)
{
  TShapeList& doc = *m_state.document.PathList;
  const DocumentReadResult& result = staged.result;
  // The file's tables, then its shapes in their order with the records of their intersections.
  doc.copyLayersFrom(staged.shapes);
  doc.PrintOffset() = staged.shapes.PrintOffset();
  doc.PrintTarget() = staged.shapes.PrintTarget();
  doc.PrintScalePos() = staged.shapes.PrintScalePos();
  doc.FMemo = staged.shapes.FMemo;
  doc.FLastID = staged.shapes.FLastID;     // the file's ids, as reading them into the document sets it
  staged.shapes.setIntersections(nullptr); // the records stay with the shapes they name
  const std::vector<TSK_Path*> read = staged.shapes.items();
  for (std::unique_ptr<TSK_Path>& shape : staged.shapes.takeShapes(read)) {
    const int32_t layer = shape->FLayerID;
    doc.add(std::move(shape), layer);
  }
  TIntersections& intersections = m_state.document.FIntersections;
  for (const auto& record : staged.intersections) {
    std::unique_ptr<TIntersection> copy = record->createCopy();
    copy->FPathID1 = record->FPathID1;
    copy->FPathID2 = record->FPathID2;
    intersections.Add(std::move(copy));
  }
  staged.intersections.Clear();
  const std::vector<TSK_Path*>& copies = staged.copies;
  // The boxes are cached now: the kept grid of them is laid out here, not at the first edit.
  m_state.document.shapeBoxes.build(doc);
  // What the user is told waits until the document is in place: the window behind the messages
  // then shows the file's layers, not the emptied document's.
  if (!result.isDocument) {
    messages.push_back(text("NotSKCFile", "Not a Skivora file or the file is corrupted."));
  } else {
    if (result.hasMemo && m_features.view) m_features.view->setMemoText(doc.FMemo);
    messages = readBackdrops(path, result.backdrops);
  }

  // A file that was rejected, or read only in part, keeps its name off the document, so that a
  // later Save asks for a name instead of overwriting the file.
  const bool complete = result.isDocument && result.unreadableShapes == 0 && result.unreadableEntries == 0;
  if (m_features.view) m_features.view->resetView();
  if (result.unreadableShapes > 0)
    messages.push_back(formatPhrase(
        m_state.settings.translate("unreadableShapes"),
        "%d shape(s) in this file could not be read and were left out. The document is untitled, so saving it does "
        "not overwrite the file.",
        {result.unreadableShapes}));
  if (staged.shapesLeftOut > 0)
    messages.push_back(IntersectionsLeftOutText(m_state.settings, doc, staged.shapesLeftOut, copies));
  if (result.unreadableEntries > 0)
    messages.push_back(formatPhrase(m_state.settings.translate("unreadableEntries"),
                                    "%d layer or print page entry(ies) in this file could not be read and were left "
                                    "out. The document is untitled, so saving it does not overwrite the file.",
                                    {result.unreadableEntries}));

  RepairStitchLinks(doc);
  doc.restoreLayers();
  doc.countNumOfAlwaysShowStitchSimulator();
  m_state.snap.FIsRotationCenterSpecified = false;
  m_state.snap.FIsSnapPointManuallySet = false;
  m_state.paint.FIsPrintAreaAvailable = false;

  clearUndoHistory();
  // The opened file's first layer is active, whatever the previous document had active: the
  // list shows it on its first row, and new shapes go onto it.
  m_state.layers.FActiveLayer = doc.Layers().front();
  m_state.layers.FOldActiveLayer = m_state.layers.FActiveLayer;
  if (m_features.view) m_features.view->refreshCanvas();
  if (m_features.view) m_features.view->refreshLayerList();
  // The first step keeps the copies themselves: they leave the document with it.
  bool copiesLeft = false;
  if (m_features.undo && copies.empty()) m_features.undo->takeUndoSnapshot();
  if (m_features.undo && !copies.empty()) copiesLeft = m_features.undo->takeUndoSnapshotThenRemove(copies);
  MarkModified(false);
  doc.FLastChangeTime = 0.0;
  doc.FLastSavedTime = 0.0;

  if (!copies.empty()) {
    if (!copiesLeft) doc.removeShapes(copies);
    if (m_features.view) m_features.view->refreshCanvas();
    if (m_features.undo) m_features.undo->takeUndoSnapshot();
  }

  ResyncBezierPaths(doc, [this](TSK_Path& s) { renewIntersectionsOf(s); });
  if (m_features.view) m_features.view->refreshLint();

  // The name last, once nothing can fail any more.
  if (complete) m_state.document.FFilename = path;
  if (m_features.view) m_features.view->updateCaption(m_state.document.FFilename);
  return complete;
}

bool DocumentCommands::AskSaveProject()
{
  const ReplaceAnswer answer = askBeforeReplacing();
  if (answer == ReplaceAnswer::Discard) DeleteAutoSaveFile();
  return answer != ReplaceAnswer::Stop;
}

DocumentCommands::ReplaceAnswer DocumentCommands::askBeforeReplacing()
{
  const AutoSaveHold hold(m_state.document);
  bool saved = false;
  const bool mayGo = skivora::AskSaveProject(
      m_state.document.PathList && m_state.document.PathList->FIsChanged,
      [this] {
        return m_prompts.askSaveChanges(
            text("SaveProject?", "Do you want to save the changes to the current project?"));
      },
      [this, &saved] { return saved = SaveProject(); }, {});
  if (!mayGo) return ReplaceAnswer::Stop;
  if (!saved)
    return m_state.document.PathList && m_state.document.PathList->FIsChanged ? ReplaceAnswer::Discard
                                                                              : ReplaceAnswer::Go;
  // Saved: the file holds the work, as after Save.
  DeleteAutoSaveFile();
  return ReplaceAnswer::Go;
}

void DocumentCommands::actLoadProjectExecute()
{
  const AutoSaveHold hold(m_state.document);
  if (m_features.textEditing) m_features.textEditing->leaveTextEditing();
  const ReplaceAnswer answer = askBeforeReplacing();
  if (answer == ReplaceAnswer::Stop) return;
  // Until another document takes its place, the changed one stays on screen with its auto-save
  // file: a closed dialog or a cancelled reading keeps both.
  const std::optional<std::string> path = m_prompts.chooseFileToOpen();
  if (!path) return;
  EndTextEditing(false);
  if (m_features.view) m_features.view->setOpenDemoPanelVisible(false);
  try {
    // What belongs to the document that goes is reset only once the file was read: a Cancel
    // leaves the document as it was.
    loadProjectFile(*path, [this] {
      if (m_features.view) m_features.view->setHighlightActiveLayer(false);
      m_state.document.PathList->clearPrintPagesInfo();
      if (m_features.palette) m_features.palette->resetPalettes();
    });
  } catch (const std::exception& e) {
    m_prompts.showError(e.what());
  }
  // Read or failed, the file emptied the document: the changes the user chose to drop are gone.
  if (answer == ReplaceAnswer::Discard && !m_openCancelled) DeleteAutoSaveFile();
  if (m_features.view) m_features.view->setMemoExpanded(!m_state.document.PathList->FMemo.empty());
}

void DocumentCommands::actSaveProjectExecute()
{
  if (SaveProject()) DeleteAutoSaveFile();
}

void DocumentCommands::actSaveProjectAsExecute()
{
  if (SaveProjectAs()) DeleteAutoSaveFile();
}

void DocumentCommands::memoProjectChangeTracking()
{
  // Every edit stamps the change time, also after an auto-save has left the document marked
  // changed: otherwise text typed after an auto-save would wait for the box to lose the focus
  // before the next auto-save picked it up.
  if (m_features.view && m_features.view->memoText() != m_state.document.PathList->FMemo) MarkModified(true);
}

void DocumentCommands::memoProjectMouseLeave(bool boxHasFocus)
{
  if (boxHasFocus) memoProjectExit();
}

void DocumentCommands::memoProjectExit()
{
  TShapeList& doc = *m_state.document.PathList;
  if (!m_features.view) return;
  const std::string memo = m_features.view->memoText();
  if (memo == doc.FMemo) return;
  doc.FMemo = memo;
  MarkModified(true);
}

// ---- clearing ----------------------------------------------------------------------------------

void DocumentCommands::ClearDrawing()
{
  m_state.stitch.FSelectNextStitchingHoleMode = false;
  // Every reference into the document lets go of its shape as the shapes leave.
  m_state.document.PathList->clearAll();
  m_state.input.Clicked_Points.clear();
}

void DocumentCommands::DeselectAll()
{
  m_state.DeselectAll({[this] {
                         if (m_features.textEditing) m_features.textEditing->editedTextDeselected();
                       },
                       [this] {
                         if (m_features.view) m_features.view->refreshCanvas();
                       },
                       [this] {
                         if (m_features.view) m_features.view->updateSelectionActions();
                       }});
}

void DocumentCommands::EndTextEditing(bool freeShape)
{
  if (freeShape && m_state.text.FEditingText) m_state.document.PathList->removeShapes({m_state.text.FEditingText});
  m_state.text.FEditingText = nullptr;
  if (m_features.textEditing) m_features.textEditing->textEditingEnded();
}

namespace {

std::string lowerExtension(const fs::path& p)
{
  std::string ext = p.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return ext;
}

bool hasPdfExtension(const fs::path& p)
{
  return lowerExtension(p) == ".pdf";
}

// Where a stored backdrop's picture file is looked for: the stored path, then the file of that
// name next to the document.
std::vector<fs::path> storedPictureCandidates(const fs::path& documentPath, const std::string& storedPath)
{
  std::vector<fs::path> candidates;
  if (storedPath.empty()) return candidates;
  candidates.emplace_back(storedPath);
  const std::string name = StoredPictureName(storedPath);
  if (!documentPath.empty() && !name.empty() && name != "." && name != "..")
    candidates.push_back(documentPath.parent_path() / name);
  return candidates;
}

} // namespace

std::string StoredPictureName(const std::string& storedPath)
{
  // The stored path may come from Windows: its last part after '/' or '\\' is the file name.
  const size_t cut = storedPath.find_last_of("/\\");
  return cut == std::string::npos ? storedPath : storedPath.substr(cut + 1);
}

std::string StoredPicturePath(const JsonValue& stored)
{
  if (!stored.is_object() || !stored.contains("fullpath") || !stored["fullpath"].is_string()) return {};
  return stored["fullpath"].get<std::string>();
}

std::optional<fs::path> ResolveStoredPicturePath(const fs::path& documentPath, const std::string& storedPath,
                                                 uintmax_t maxBytes)
{
  const auto usable = [maxBytes](const fs::path& p) {
    const std::string ext = lowerExtension(p);
    if (ext != ".png" && ext != ".jpg" && ext != ".jpeg" && ext != ".pdf") return false;
    std::error_code ec;
    // status follows a link to what it names: only a regular file is ever opened.
    if (!fs::is_regular_file(fs::status(p, ec)) || ec) return false;
    const uintmax_t size = fs::file_size(p, ec);
    return !ec && size <= maxBytes;
  };
  for (const fs::path& candidate : storedPictureCandidates(documentPath, storedPath))
    if (usable(candidate)) return candidate;
  return std::nullopt;
}

namespace {

// The first bytes of a file (a picture states its size there), or why they cannot be read.
std::variant<std::string, StoredPictureProblem> pictureFileStart(const fs::path& file)
{
  errno = 0;
  std::FILE* in = std::fopen(file.string().c_str(), "rb");
  if (!in) return OpenFailureProblem(errno);
  std::string start(kPictureHeaderSearchBytes, '\0');
  start.resize(std::fread(start.data(), 1, start.size(), in));
  const bool failed = std::ferror(in) != 0;
  std::fclose(in);
  if (failed) return StoredPictureProblem::NotAPicture;
  return start;
}

// The problem of a picture file's header: more pixels than a backdrop may have, or none stated.
std::optional<StoredPictureProblem> headerProblem(std::string_view start)
{
  const std::optional<PictureHeader> header = PictureHeaderOf(start);
  if (!header) return StoredPictureProblem::NotAPicture;
  if (header->pixels() > kMaxBackdropPixels) return StoredPictureProblem::TooLarge;
  return std::nullopt;
}

} // namespace

std::optional<StoredPictureProblem> ReadableFileProblem(const fs::path& file, uintmax_t maxBytes)
{
  std::error_code ec;
  // status follows a link to what it names: a link to nothing is a file not found.
  const fs::file_status status = fs::status(file, ec);
  if (!fs::exists(status)) return StoredPictureProblem::NotFound;
  if (!fs::is_regular_file(status)) return StoredPictureProblem::NotAFile;
  const uintmax_t size = fs::file_size(file, ec);
  if (ec) return StoredPictureProblem::NotAFile;
  if (size > maxBytes) return StoredPictureProblem::TooLarge;
  errno = 0;
  std::FILE* in = std::fopen(file.string().c_str(), "rb");
  if (!in) return OpenFailureProblem(errno);
  std::fclose(in);
  return std::nullopt;
}

StoredPictureProblem StoredPictureProblemOf(const fs::path& documentPath, const std::string& storedPath,
                                            uintmax_t maxBytes)
{
  for (const fs::path& candidate : storedPictureCandidates(documentPath, storedPath)) {
    const std::optional<StoredPictureProblem> problem = ReadableFileProblem(candidate, maxBytes);
    if (problem == StoredPictureProblem::NotFound) continue;
    return problem.value_or(StoredPictureProblem::NotAPicture); // there and readable: a name no picture has
  }
  return StoredPictureProblem::NotFound;
}

std::optional<StoredPictureProblem> PictureFileProblem(const fs::path& file, uintmax_t maxBytes)
{
  if (const auto problem = ReadableFileProblem(file, maxBytes)) return problem;
  const auto start = pictureFileStart(file);
  if (const auto* failed = std::get_if<StoredPictureProblem>(&start)) return *failed;
  return headerProblem(std::get<std::string>(start));
}

StoredPictureProblem OpenFailureProblem(int error)
{
  switch (error) {
  case EACCES:
  case EPERM:
    return StoredPictureProblem::NoPermission;
  case ENOENT:
  case ENOTDIR:
  case ELOOP:
    return StoredPictureProblem::NotFound;
  case EISDIR:
  case ENXIO:
  case ENODEV:
    return StoredPictureProblem::NotAFile;
  default:
    return StoredPictureProblem::NotAPicture;
  }
}

StoredPictureProblem UnreadablePictureProblem(const fs::path& file)
{
  const auto start = pictureFileStart(file);
  if (const auto* failed = std::get_if<StoredPictureProblem>(&start)) return *failed;
  return headerProblem(std::get<std::string>(start)) == StoredPictureProblem::TooLarge
             ? StoredPictureProblem::TooLarge
             : StoredPictureProblem::NotAPicture;
}

const char* StoredPictureProblemKey(StoredPictureProblem problem)
{
  switch (problem) {
  case StoredPictureProblem::NotFound:
    return "FileNotFound";
  case StoredPictureProblem::NotAFile:
    return "BackdropNotAFile";
  case StoredPictureProblem::NotAPicture:
    return "BackdropNotAPicture";
  case StoredPictureProblem::TooLarge:
    return "BackdropTooLarge";
  case StoredPictureProblem::NoUsablePage:
    return "BackdropNoUsablePage";
  case StoredPictureProblem::OverBudget:
    return "BackdropOverBudget";
  case StoredPictureProblem::NoPermission:
    return "BackdropNoPermission";
  case StoredPictureProblem::DamagedPicture:
    return "BackdropDamagedPicture";
  case StoredPictureProblem::NoStoredPicture:
    return "BackdropNoStoredPicture";
  case StoredPictureProblem::NoPageChosen:
    return "BackdropNoPageChosen";
  case StoredPictureProblem::DamagedPdf:
    return "BackdropDamagedPdf";
  }
  return "FileNotFound";
}

std::string StoredPictureReason(const std::string& phrase)
{
  // The phrases end in a colon and a space, in some languages with a space before the colon or a
  // full-width colon.
  std::string reason = phrase;
  for (bool cut = true; cut && !reason.empty();) {
    cut = false;
    for (const std::string_view end : {" ", ":", "\xEF\xBC\x9A"}) {
      if (reason.size() >= end.size() && std::string_view(reason).substr(reason.size() - end.size()) == end) {
        reason.resize(reason.size() - end.size());
        cut = true;
      }
    }
  }
  return reason;
}

std::string KeptBackdropRowText(const KeptEntry& kept, const SettingsState& settings)
{
  const std::string name = StoredPictureName(StoredPicturePath(kept.stored));
  const std::string row = name.empty() ? settings.translate("BackdropWithoutFileName") : name;
  return kept.reason.empty() ? row : row + " (" + kept.reason + ")";
}

std::optional<size_t> KeptBackdropNaming(const BackdropState& backdrops, const fs::path& documentPath,
                                         const fs::path& picture)
{
  const auto same = [](const fs::path& a, const fs::path& b) {
    std::error_code ec;
    if (fs::equivalent(a, b, ec) && !ec) return true;
    return a.lexically_normal() == b.lexically_normal();
  };
  const auto& kept = backdrops.FKeptBackdrops;
  for (size_t k = 0; k < kept.size(); ++k) {
    for (const fs::path& candidate : storedPictureCandidates(documentPath, StoredPicturePath(kept[k].stored)))
      if (same(candidate, picture)) return k;
  }
  return std::nullopt;
}

std::vector<std::string> DocumentCommands::readBackdrops(const std::string& documentPath,
                                                         const std::vector<JsonValue>& stored)
{
  // The pictures of the whole document share one budget, in painting order. A picture file's
  // backdrop that does not fit is kept unread like any other; it is freed only after the window
  // has been told which backdrops there are (it keeps their pictures by backdrop until then).
  PictureBudget budget;
  int namedRefusals = 0; // refused pictures of entries named below, not counted in the budget's message
  std::vector<std::unique_ptr<TBackdrop>> leftOut;
  const auto fits = [&budget, &leftOut](std::unique_ptr<TBackdrop>& b) {
    if (budget.take(b->pictureBytes().size(), uint64_t(b->pixelWidth()) * b->pixelHeight())) return true;
    leftOut.push_back(std::move(b));
    return false;
  };
  // An entry whose picture cannot be had stays in the document as it was read, so that saving
  // never drops it and the picture returns once the file is back (or is added again by hand);
  // each such entry keeps its reason and is named with it and its stored path.
  std::string unusable;
  const auto keep = [this, &unusable](const JsonValue& element, std::optional<StoredPictureProblem> problem) {
    std::string phrase = problem ? m_state.settings.translate(StoredPictureProblemKey(*problem)) : std::string();
    m_state.backdrops.FKeptBackdrops.emplace_back(m_state.backdrops.FBackdrops.size(), element,
                                                  StoredPictureReason(phrase));
    if (!problem) return;
    unusable += (unusable.empty() ? "" : "\n") + phrase + StoredPicturePath(element);
  };
  for (const JsonValue& element : stored) {
    const std::string fullPath = StoredPicturePath(element);
    if (fullPath.empty()) {
      // Nothing names its file: nothing to look for and nobody to tell, but it is the user's.
      keep(element, std::nullopt);
      continue;
    }
    const JsonDocument doc = JsonDocument::fromValue(element);
    std::unique_ptr<TBackdrop> backdrop;
    if (element.contains("zipbmp")) {
      const JsonValue& text = element["zipbmp"];
      if (!text.is_string() || text.get<std::string>().empty()) {
        // The entry names its picture but holds none: its stored path stays, to be saved as read.
        keep(element, StoredPictureProblem::NoStoredPicture);
        continue;
      }
      backdrop = std::make_unique<TBackdrop>();
      backdrop->loadJson(doc.root(), budget);
      if (backdrop->pictureRefused()) {
        ++namedRefusals;
        keep(element, StoredPictureProblem::OverBudget);
        continue;
      }
      if (!backdrop->hasPicture() || (m_features.pictures && !m_features.pictures->pictureDecodes(*backdrop))) {
        keep(element, StoredPictureProblem::DamagedPicture);
        continue;
      }
      backdrop->FFullPath = StoredPictureName(fullPath);
    } else if (!m_features.pictures) {
      keep(element, std::nullopt); // no decoder here: the window's reading decides
      continue;
    } else if (const auto file = ResolveStoredPicturePath(documentPath, fullPath, kMaxBackdropFileBytes)) {
      const int refusedBefore = budget.refused();
      if (hasPdfExtension(*file)) {
        // The chosen pages line up as added ones do; the last one takes the stored place.
        PdfPageChoice choice = m_features.pictures->loadBackdropPdfPages(*file);
        std::vector<std::unique_ptr<TBackdrop>> pages;
        for (auto& page : choice.pages)
          if (page && fits(page)) pages.push_back(std::move(page));
        if (pages.empty()) {
          namedRefusals += budget.refused() - refusedBefore;
          keep(element, choice.problem.value_or(budget.refused() > refusedBefore ? StoredPictureProblem::OverBudget
                                                                                 : StoredPictureProblem::NoUsablePage));
          continue;
        }
        backdrop = std::move(pages.back());
        pages.pop_back();
        AppendPdfPageBackdrops(m_state.backdrops, std::move(pages));
      } else {
        backdrop = m_features.pictures->loadBackdropPicture(*file);
        if (!backdrop) {
          keep(element, UnreadablePictureProblem(*file));
          continue;
        }
        if (!fits(backdrop)) {
          ++namedRefusals;
          keep(element, StoredPictureProblem::OverBudget);
          continue;
        }
      }
      backdrop->loadJson(doc.root());
    } else {
      keep(element, StoredPictureProblemOf(documentPath, fullPath, kMaxBackdropFileBytes));
      continue;
    }
    backdrop->addCurrentStateToUndo();
    m_state.backdrops.FBackdrops.push_back(std::move(backdrop));
  }
  if (m_features.view) m_features.view->backdropsRead();
  std::vector<std::string> messages;
  if (!unusable.empty()) messages.push_back(unusable);
  if (budget.refused() > namedRefusals)
    messages.push_back(BackdropPicturesRefusedText(budget.refused() - namedRefusals,
                                                   m_state.settings.message("BackdropPicturesRefused")));
  return messages;
}

void DocumentCommands::ClearBackdrops()
{
  m_state.backdrops.clear();
  if (m_features.view) m_features.view->backdropsCleared();
}

// ---- new, clear all, demo ----------------------------------------------------------------------

void DocumentCommands::actNewProjectExecute()
{
  const AutoSaveHold hold(m_state.document);
  if (m_features.textEditing) m_features.textEditing->leaveTextEditing();
  const ReplaceAnswer answer = askBeforeReplacing();
  if (answer == ReplaceAnswer::Stop) return;
  replaceWithNewProject();
  if (answer == ReplaceAnswer::Discard) DeleteAutoSaveFile();
}

void DocumentCommands::NewProjectWithoutAsking()
{
  if (m_features.textEditing) m_features.textEditing->leaveTextEditing();
  replaceWithNewProject();
}

void DocumentCommands::replaceWithNewProject()
{
  if (m_features.view) m_features.view->setMemoText("");
  EndTextEditing(false);
  if (m_features.view) m_features.view->setOpenDemoPanelVisible(false);

  clearUndoHistory();
  DeselectAll();
  ClearDrawing();
  ClearBackdrops();

  m_state.paint.FIsPrintAreaAvailable = false;
  m_state.snap.FIsRotationCenterSpecified = false;
  m_state.snap.FIsSnapPointManuallySet = false;
  m_state.snap.FStickyExists = false; // a point of the drawing that left
  m_state.document.FFilename.clear();
  m_rescuedDrawing = false;
  if (m_features.palette) m_features.palette->resetPalettes();
  if (m_features.view) m_features.view->updateCaption("");
  m_state.layers.FActiveLayer = 0;
  if (m_features.view) m_features.view->refreshLayerList();

  if (m_features.undo) m_features.undo->takeUndoSnapshot();
  MarkModified(false);

  if (m_features.view) m_features.view->resetView();
  if (m_features.view) m_features.view->setHighlightActiveLayer(false);
  if (m_features.view) m_features.view->setMemoExpanded(false);
}

void DocumentCommands::btnClearAllClick()
{
  const AutoSaveHold hold(m_state.document);
  if (!m_prompts.askYesNo(text("OK2RemoveAll", "Is it okay to delete all the shapes?"))) return;
  // The next use of the mandala tool centres the view again, as the first one did.
  m_state.mandala.FMandalaToolUsed = false;
  ClearDrawing();
  // The drawing is back to its one default layer: the list shows it and new shapes go onto it.
  m_state.layers.FActiveLayer = 0;
  if (m_features.view) m_features.view->refreshLayerList();
  if (m_features.undo) m_features.undo->takeUndoSnapshot();
  if (m_features.view) m_features.view->refreshCanvas();
}

fs::path DocumentCommands::demoProjectPath() const
{
  return m_state.settings.FAppDataPath / kDemoFolderName /
         (m_state.settings.FLangID == "ja" ? kDemoFileJapanese : kDemoFileEnglish);
}

void DocumentCommands::actOpenDemoProjectExecute()
{
  const AutoSaveHold hold(m_state.document);
  const fs::path path = demoProjectPath();
  if (m_features.textEditing) m_features.textEditing->leaveTextEditing();
  const ReplaceAnswer answer = askBeforeReplacing();
  if (answer == ReplaceAnswer::Stop) return;
  // The changed document keeps its auto-save file until the demo has taken its place.
  const auto replaced = [this, answer] {
    if (answer == ReplaceAnswer::Discard) DeleteAutoSaveFile();
  };
  EndTextEditing(false);
  std::error_code ec;
  if (!fs::exists(path, ec) && m_features.demo) m_features.demo->extractDemoProject();
  if (m_features.palette) m_features.palette->resetPalettes();
  if (!fs::exists(path, ec)) {
    m_prompts.showError(kDemoNotFoundText);
    return;
  }
  if (m_features.view) m_features.view->setHighlightActiveLayer(true);
  try {
    if (!LoadProject(path.string())) return; // cancelled
  } catch (const std::exception& e) {
    replaced(); // the document was emptied
    m_prompts.showError(e.what());
    return;
  }
  replaced();
  if (m_features.regularizer) m_features.regularizer->regularizeDrawing();
  m_state.paint.FShow_intersections = false;
  MarkModified(false);
  if (m_features.view) m_features.view->refreshCanvas();
  if (m_features.view) m_features.view->setOpenDemoPanelVisible(true);
  if (m_features.view) m_features.view->setMemoExpanded(false);
}

// ---- auto-save ---------------------------------------------------------------------------------

fs::path DocumentCommands::GetAutoSaveFileName()
{
  if (!m_autoSaveSlot) {
    m_autoSaveSlot = AutoSaveSlot::claim(m_state.settings.FAppDataPath, m_state.document.FRandomStr);
    m_state.document.FRandomStr = m_autoSaveSlot->runNumber();
  }
  return skivora::GetAutoSaveFileName(m_state.settings.FAppDataPath, m_state.document.FRandomStr);
}

void DocumentCommands::DeleteAutoSaveFile()
{
  // Before the run holds its number it has written no auto-save file; a file of that name then
  // belongs to another run.
  if (!m_autoSaveSlot) return;
  waitForAutoSave(); // else it could write the file again once it is gone
  std::error_code ec;
  fs::remove(GetAutoSaveFileName(), ec);
  m_wroteBeside = false;
}

void DocumentCommands::TimerAutoSaveTimer()
{
  // A command is still running (a long import answering its progress dialog, a save telling its
  // failure, an open asking about unsaved changes): its half-done document, or the document under
  // a name it may not keep, is not written.
  if (m_state.undo.FUndoStepDepth > 0 || m_state.document.autoSaveHolds > 0) return;
  // One auto-save at a time: the one being written ends first.
  if (m_autoSaveWrite.valid()) {
    if (m_autoSaveWrite.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
    endAutoSaveWrite();
  }
  if (!m_state.document.PathList || !autoSaveDue(*m_state.document.PathList, now())) return;
  // The thread picker's preview is in the document until OK or Cancel: it must never reach the
  // user's own file unconfirmed.
  if (m_state.stitch.FThreadDialogOpen) return;
  try {
    // A drawing rescued after a failed command goes beside the user's file until saved by hand.
    const bool ownFile =
        m_state.settings.FOptions.UseAutoSave && !m_state.document.FFilename.empty() && !m_rescuedDrawing;
    if (ownFile) {
      // Where the work goes when its own file cannot be written: this run's file, which a later
      // start offers. Without a run number there is none, and the own file's failure is told.
      AutoSaveBeside beside;
      try {
        beside.file = GetAutoSaveFileName();
      } catch (const std::exception&) {
      }
      // The own file is tried at every tick until it takes the work; the copy beside it is
      // written again only when the document changed since.
      beside.current = m_wroteBeside && m_state.document.PathList->FLastChangeTime < m_besideSavedTime;
      startAutoSaveWrite(m_state.document.FFilename, beside);
    } else {
      startAutoSaveWrite(GetAutoSaveFileName(), {});
    }
    // A write already done (a small document, a run that works at once) is told now.
    if (m_autoSaveWrite.wait_for(std::chrono::seconds(0)) == std::future_status::ready) endAutoSaveWrite();
  } catch (const std::exception& e) {
    tellAutoSaveFailure(e);
  }
  m_state.document.PathList->FIsChanged = true; // closing or New still ask whether to save
  if (m_features.view) m_features.view->updateCaption(m_state.document.FFilename);
}

void DocumentCommands::startAutoSaveWrite(const fs::path& file, const AutoSaveBeside& beside)
{
  TShapeList& doc = *m_state.document.PathList;
  if (m_features.view) {
    const std::string memo = m_features.view->memoText();
    if (memo != doc.FMemo) doc.FMemo = memo;
  }
  // Everything the write reads is taken now and never changed afterwards: the tables are copied,
  // the shapes are the undo steps' unchanging copies (new copies of the few that changed since the
  // newest step), and the irons, which the toolbox may change while the file is written, are
  // written as they stand now.
  auto tables = std::make_shared<TShapeList>();
  tables->copyLayersFrom(doc);
  tables->FMemo = doc.FMemo;
  tables->PrintOffset() = doc.PrintOffset();
  tables->PrintTarget() = doc.PrintTarget();
  tables->PrintScalePos() = doc.PrintScalePos();
  auto outcome = std::make_shared<AutoSaveOutcome>();
  m_autoSaveWrite = m_runInBackground(
      [tables, records = StoredCopiesOfDocument(m_state), irons = FrozenIronForms(m_state.stitch.FPrickingIronGroups),
       backdrops = m_state.backdrops.backdropObjects(), file, beside, maxBytes = m_maxDocumentBytes, outcome] {
        std::vector<std::shared_ptr<const TSK_Path>> shapes;
        shapes.reserve(records.size());
        for (size_t i = 0; i < records.size(); ++i) shapes.push_back(records[i]);
        try {
          replaceDocumentFile(file, *tables, shapes, backdrops, irons, maxBytes);
          return;
        } catch (const DocumentTooLargeError&) {
          throw; // as large beside it: nothing is written anywhere
        } catch (const std::exception&) {
          if (beside.file.empty()) throw;
          outcome->fileFailure = std::current_exception();
        }
        if (!beside.current) replaceDocumentFile(beside.file, *tables, shapes, backdrops, irons, maxBytes);
      });
  m_autoSaveOutcome = outcome;
  m_autoSaveName = fileNameOf(file.string());
  m_autoSaveBesideName = fileNameOf(beside.file.string());
  m_autoSaveTime = now();
  if (m_features.view) m_features.view->restartAutoSaveTimer();
}

void DocumentCommands::endAutoSaveWrite()
{
  if (!m_autoSaveWrite.valid()) return;
  TShapeList* doc = m_state.document.PathList.get();
  const std::shared_ptr<AutoSaveOutcome> outcome = std::move(m_autoSaveOutcome);
  const std::exception_ptr fileFailure = outcome ? outcome->fileFailure : nullptr;
  // Why the document's own file was not written, whatever became of the copy beside it.
  const auto tellFileFailure = [this, &fileFailure](const std::string& after) {
    try {
      std::rethrow_exception(fileFailure);
    } catch (const std::exception& e) {
      tellAutoSaveFailure(e, after);
    }
  };
  try {
    m_autoSaveWrite.get();
    if (fileFailure) {
      // The work is safe beside the file, which later starts offer; the own file is still due
      // and tried again at the next tick.
      m_besideSavedTime = m_autoSaveTime;
      m_wroteBeside = true;
      tellFileFailure("Saved " + m_autoSaveBesideName);
      return;
    }
    // The file holds the document as it was at the tick: a change made while it was written is
    // due for the next one.
    if (doc) doc->FLastSavedTime = m_autoSaveTime;
    if (m_features.view) m_features.view->showStatus("Saved " + m_autoSaveName);
    // The own file has taken the newest work: the older copy beside it would only be offered in
    // its place by a later start.
    if (m_wroteBeside && !m_autoSaveBesideName.empty()) {
      m_wroteBeside = false;
      std::error_code ec;
      fs::remove(GetAutoSaveFileName(), ec);
    }
  } catch (const DocumentTooLargeError& e) {
    // The older auto-save stays. The same document stays too large: it is not written again
    // until it changes.
    if (doc) doc->FLastSavedTime = m_autoSaveTime;
    tellAutoSaveFailure(e);
  } catch (const std::exception& e) {
    // Nothing was saved: the next tick tries again.
    if (fileFailure)
      tellFileFailure("");
    else
      tellAutoSaveFailure(e);
  }
}

void DocumentCommands::waitForAutoSave()
{
  endAutoSaveWrite();
}

void DocumentCommands::tellAutoSaveFailure(const std::exception& e, const std::string& after)
{
  // Shown where it does not interrupt the work; the next tick tries again.
  if (m_features.view)
    m_features.view->showStatus(
        m_state.settings.translateOr("autoSaveFailed", "Auto-save failed:") + " " +
        toldText(e, [this](const std::string& key) { return m_state.settings.translate(key); }) +
        (after.empty() ? std::string() : " (" + after + ")"));
}

fs::path DocumentCommands::SaveRescueCopy()
{
  waitForAutoSave();
  // Neither what was saved nor what the user meant: it never goes over the user's file, also when
  // this copy cannot be written.
  m_rescuedDrawing = true;
  TShapeList& doc = *m_state.document.PathList;
  if (m_features.view) doc.FMemo = m_features.view->memoText();
  const fs::path file = GetAutoSaveFileName();
  replaceDocumentFile(file, doc, m_state.backdrops.backdropObjects(), m_maxDocumentBytes);
  MarkModified(true);
  return file;
}

bool DocumentCommands::RecoverAutoSave()
{
  // The recovered file's name is the document's until the recovery ends.
  const AutoSaveHold hold(m_state.document);
  try {
    GetAutoSaveFileName(); // this run's number first, so its own file is never taken for a left-over
  } catch (const std::exception&) {
  }
  bool failed = false;
  const bool recovered = recoverAutoSaveFiles(
      m_state.settings.FAppDataPath,
      [this](const fs::path& file) {
        const bool whole = loadProjectFile(file.string());
        if (m_openCancelled) return RecoveryRead::Cancelled;
        if (m_features.view) m_features.view->setMemoExpanded(!m_state.document.PathList->FMemo.empty());
        return whole ? RecoveryRead::Whole : RecoveryRead::InPart;
      },
      [this, &failed](const fs::path& file, const std::exception& e) {
        failed = true;
        // Why, too: a file past what this machine reads is still the user's work, kept on disk.
        m_prompts.showError(std::string(kAutoSaveErrorText) + "\r" + file.string() + "\n" +
                            toldText(e, [this](const std::string& key) { return m_state.settings.translate(key); }));
      },
      [this](const fs::path& keptAs) {
        m_prompts.showError(formatPhrase(m_state.settings.translate("autoSaveRecoveryCancelled"),
                                         kAutoSaveRecoveryCancelledText, {keptAs.string()}));
      });
  if (!recovered) {
    // A reading that failed left the emptied document with a first step of its own; the start
    // takes the empty document's first step itself, and a second one would let Undo "change" the
    // empty drawing into an empty drawing that is then auto-saved over nothing.
    if (failed) clearUndoHistory();
    return false;
  }
  m_state.document.FFilename.clear();
  if (m_features.view) m_features.view->updateCaption("");
  MarkModified(true);
  return true;
}

// ---- shape clipboard file ----------------------------------------------------------------------

fs::path DocumentCommands::GetClipboardFileName() const
{
  return skivora::GetClipboardFileName(m_state.settings.FAppDataPath);
}

void DocumentCommands::CopyShapesToClipboardFile()
{
  skivora::CopyShapesToClipboardFile(GetClipboardFileName(), m_state.editing.FCopyBuffer,
                                     m_state.editing.FClipboardFileLimit);
}

void DocumentCommands::PasteShapesJson(std::vector<std::unique_ptr<TSK_Path>>& shapes)
{
  skivora::PasteShapesJson(GetClipboardFileName(), shapes, m_state.stitch.FPrickingIronGroups,
                           m_state.stitch.FUnknownPrickingIrons, currentPen(), m_state.editing.FClipboardFileLimit);
}

} // namespace skivora

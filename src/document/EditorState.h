#pragma once
// Everything the editor knows while it runs: the document, settings, language, folders, the view,
// input, painting, selection, editing and stitching state. The main window is a view over one
// EditorState; commands of every subsystem act on it. Fields keep the program's established
// names and start with the values they have once the window is created.
//
// Subsystems add their fields here in their own group, with their initial values.
#include "document/Options.h"
#include "document/PrickingIronLookup.h"
#include "geometry/Intersection.h"
#include "geometry/ShapeList.h"
#include "platform/AlphaColor.h"
#include "platform/PointF.h"
#include "stitching/PrickingIron.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace skivora {

class TMultiLang;

// What deselecting everything asks of the window; each may be empty.
struct DeselectionHooks {
  std::function<void()> editedTextDeselected;  // the text being edited was deselected: its edit ends
  std::function<void()> temporaryShapeDropped; // the marking tools' line left the document
  std::function<void()> selectionChanged;      // the commands that depend on the selection follow it
};

// The local time as the document stores it: days since 1899-12-30.
double currentDocumentTime();

// The editor listens to its document: its references to shapes let go of the shapes that leave.
class EditorState : private ShapeListListener {
public:
  // Uses the program's translation table unless the caller hands one in.
  explicit EditorState(TMultiLang* multiLang = nullptr);
  EditorState(const EditorState&) = delete;
  EditorState& operator=(const EditorState&) = delete;
  ~EditorState();

  // --- Document and run ---
  // The crossing records of the document's shapes; shapes that leave the document take theirs
  // along. Declared before the document, which refers to it.
  TIntersections FIntersections;
  // Whatever refers to the document's shapes listens here, also before the document is made.
  ShapeListRelay documentListeners;
  // The document, owner of its shapes; made once during start-up (null before) and kept for the
  // whole run.
  std::unique_ptr<TShapeList> PathList;
  std::string FFilename;  // empty: untitled
  std::string FRandomStr; // 0 .. 9999, names this run's auto-save file
  std::vector<TPointF> Clicked_Points;

  // --- Settings, language, folders and services ---
  TSK_Options FOptions;
  SettingsControls FSettingsControls;                // the window's controls whose values are stored in the settings
  TMultiLang* FMultiLang = nullptr;                  // not owned: the program's one table, or a test's
  PaletteSettingsAccess* FPaletteSettings = nullptr; // set by the palette's owner; null: not stored
  std::string FLangID = "en";
  std::filesystem::path FAppDataPath;
  std::filesystem::path FRepositoryPath;
  std::filesystem::path FCatalogPath;
  std::vector<std::string> FSystemRepositoryFiles;
  std::vector<std::unique_ptr<TSK_Path>> FPartRepository;
  std::vector<std::string> FPendingCatalogUpdates;
  bool FDoneOnce = false;
  std::string FBusyMessage;

  // --- View, input and keyboard ---
  TPointF FScale{10.0f, 10.0f}; // pixels per millimetre
  TPointF FOffset{0.0f, 0.0f};  // pixels
  TPointF FPrevScale;
  TPointF FOriginalOffset;
  bool FIsScreenDragging = false;
  TPointF FFirstMousePos;
  TPointF FLastMousePos;
  TPointF FGesturePrevLocation;
  float FGestureLastZoomDistance = 0.0f;
  bool FIsMouseDown = false;
  bool FIsRangeSelecting = false;
  TSK_Path* FLastRightClickMousePosItem = nullptr;
  TPointF FLastRightClickRealPos;
  bool FKanjiInputDisabled = false;
  uint32_t FLastImeAssertMs = 0;
  int FLastKey = 0;
  std::chrono::steady_clock::time_point FStopwatch = std::chrono::steady_clock::now();
  std::map<std::string, int64_t> FStopwatchDict; // key event name → milliseconds on FStopwatch
  bool FIsMentoriMode = false;
  bool FIsOffsetMode = false;
  bool FIsNotchMode = false;
  bool FIsStitchTool = false;
  bool FIsCenterLineMode = false;
  bool FShapeCreated = false;
  bool FIsShapeDragging = false;
  TPointF FCummulativeShiftDistance;
  bool FIsEdgeDragging = false;
  TPointF FBackDropOrgTopLeft;
  bool FPivotHover = false;
  std::string FGeomMessage;
  bool FLayoutTG_Dragging = false;
  TPointF FLayoutTG_DragOffset;

  // --- Painting, grid and rulers ---
  bool FIsBlackBackgroundMode = true;
  bool FShowGrid = true;
  float FGridTick = 0.0f;
  TRectF FSelectedBoundary;
  bool FShowRuler = false;
  bool FRulerFixed = false;
  TPointF FRulerRealSt;
  bool FShowDimensionShapes = true;
  std::unique_ptr<TSK_Path> FDimensionShape; // the dimension being placed
  TAlphaColor FHandleColor = 0;
  TAlphaColor FColor_Drawing = 0;
  TAlphaColor FColor_Centerline = 0;
  TAlphaColor FColor_StitchingHole = 0;
  std::string FLastPaintError;
  bool FIsPrinting = false;
  bool FIsPrintPreviewing = false;
  float FPrintLineFactor = 1.0f;
  bool FShowPrintAreas = true;
  bool FIsPrintAreaAvailable = false;
  bool FShowPathDirec = false;
  bool FShowDblClickLilneTypeChangeWarning = false;
  bool FSplitNotSelectedWarning = false;

  // --- Selection, snapping, intersections, drawing check ---
  int FSelectionCount = 0;
  TSK_Path* FFirstSelection = nullptr;
  std::map<int32_t, TRectF> FGroupBoundary;
  bool FStickyExists = false;
  TPointF FStickyPoint;
  std::vector<TPointF> FSnapPoints;
  bool FIsSnapPointManuallySet = false;
  bool FShow_intersections = false;
  float FLintAnimPhase = 0.0f;
  int FLintHoveredIndex = -1;

  // --- Editing commands ---
  // Undo and redo: full copies of the document, oldest first, each with the intersections of its
  // time at the same index (records name their shapes by id only). The last undo entry equals
  // the live document after every edit.
  std::vector<std::unique_ptr<TShapeList>> FUndoList;
  std::vector<std::unique_ptr<TShapeList>> FRedoList;
  std::vector<TIntersectionList> FUndoIntersectionList;
  std::vector<TIntersectionList> FRedoIntersectionList;
  // Open undo steps (nested commands) and whether the document changed inside them.
  int FUndoStepDepth = 0;
  bool FUndoStepChanged = false;
  int FRequireSnapshotRotate = 0;
  int FRequireSnapshotScale = 0;
  std::vector<std::unique_ptr<TSK_Path>> FCopyBuffer;
  int FPasteCount = 0;
  bool FIsPasted = false;
  bool FUseMousePasteMode = true;
  TSK_Path* FTempDistMarkLine = nullptr; // the marking tools' temporary line, in the document
  bool FIsRotationCenterSpecified = false;
  TPointF FRotationCenter;
  int32_t FActiveLayer = 0;
  int32_t FOldActiveLayer = 0;
  bool FLayerItemClicked = false;
  bool FIgnoreLayer = false;
  bool FIsLayerMoveMode = false;
  bool FIsMandalaMode = false;
  bool FSkipMandalaIntersections = false;
  bool FIsMandalaCenterChangeMode = false;
  TPointF FLastMandalaCenter;
  float FLastMandalaSectionLength = 1000.0f;
  TAlphaColor FMandalaSectionColor = 0xFFFFFFFF;
  TAlphaColor FMandalaSectionColor2 = 0xFFFF0000;
  std::vector<float> FMandala_Circle_Guides;
  float FMandala_Circle_Factor = 1.0f;
  bool FInLineSymmetryMode = false;
  TSK_Path* FEditingText = nullptr;
  TPointF FTextEditPosRp;
  bool FDoubleClicked = false;

  // --- Backdrops ---
  float FBackdropAlpha = 0.8f;
  bool FBackdropSelectionChanging = false;
  std::vector<JsonValue> FBackdropObjects; // the document's trace pictures as stored, written back as they are

  // --- Stitching and threads ---
  std::vector<std::unique_ptr<TPrickingIronGroup>> FPrickingIronGroups;
  UnknownPrickingIrons FUnknownPrickingIrons; // irons of stored holes that the list lacks
  int FSelectedNumOfBlades = 0;
  bool FStitchIsecOverflowLogged = false;
  bool FIsInvertedStitchMode = false;
  int FStitchingCount = 0;
  int FNextHoleCnt = 0;
  TPointF FStitchRealOrigin;
  TPointF FStitchLastDirection;
  TPointF FStitchRealLastPos;
  TPointF FStitchNextPos;
  bool FSkipFirstStitch = false;
  TSK_Path* FSkippedStartStitch = nullptr;
  TSK_Path* FLastStitch = nullptr;
  bool FSelectNextStitchingHoleMode = false;
  TPointF FSortChainPreferStart{std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN()};
  bool FHideStrokeLines = false;
  bool FThreadDialogOpen = false;
  std::vector<TRectF> FThreadListRows;
  std::vector<std::string> FThreadListKeys;
  std::vector<std::string> FThreadSiteURLs;
  int FThreadListHover = -1;

  // --- Operations ---

  // Sets the settings folder (and its repository and catalogs subfolders) below folder, creating
  // each one that is missing. Throws std::filesystem::filesystem_error when one cannot be made.
  void CreateAppDataFolders(const std::filesystem::path& settingsFolder);

  // Colours of handles, the shape being drawn, centre lines and mandala guides for the dark
  // (true) or the white background.
  void ApplyBackgroundColors(bool dark);

  // Makes the empty document, speaking the current language.
  void CreateDocument();
  // Marks the document changed or not; a change also stamps its change time.
  void MarkModified(bool changed);

  // Deselects every shape of the document; a deselected text being edited is no longer edited.
  // Drops the marking tools' temporary line, the chosen rotation centre and the manually set
  // snap point. Nothing is repainted unless the line went.
  void DeselectAll(const DeselectionHooks& hooks);
  // The marking tools' temporary line leaves the document; false when there is none.
  bool DropTemporaryShape();

  // Makes langId the language of the interface, the settings and the document.
  void ApplyLanguage(const std::string& langId);

  // A text of the interface in the current language; empty when the table has none.
  std::string translate(const std::string& key) const;

  // Reads sk_options.ini from the settings folder into FOptions and FSettingsControls.
  // systemFontFamilies fills the font box when the file asks for a fresh list.
  void LoadOptions(const std::function<std::vector<std::string>()>& systemFontFamilies);
  // Writes sk_options.ini when the current terms were accepted; false when nothing was written.
  bool SaveOptions();

  // Milliseconds since the state was created, on the clock of repeated-key detection.
  int64_t elapsedMilliseconds() const;

private:
  void shapesLeaving(const ShapeRemoval& removal) override;
};

} // namespace skivora

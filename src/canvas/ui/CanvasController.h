#pragma once
// The canvas's part of the main window: the canvas with its rulers, the left tool bar, the
// line-type palette with its swatches and editor, the view commands ("View All", grid, print
// areas, background) and the status bar's texts. It shows; what a click or a chosen tool means
// for the drawing is decided by the editing part, which listens to its signals.
#include "canvas/ToolButtons.h"
#include "canvas/ViewTransform.h"
#include "document/ui/MainWindowFrame.h"
#include "platform/PointF.h"

#include <QObject>
#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QAction;
class QButtonGroup;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;
class TSK_Path;

namespace skivora {
class CanvasScene;
class EditorState;
class LinePalette;
class PaintErrorLog;
} // namespace skivora

namespace skivora::ui {

class CanvasWidget;
class PalettePanel;
class RulerWidget;

class CanvasController final : public QObject, public WindowPart {
  Q_OBJECT
public:
  CanvasController(EditorState& state, MainWindowFrame& frame);
  ~CanvasController() override;

  CanvasScene& canvasScene() { return *m_scene; }
  LinePalette& FPalletList() { return *m_palette; }
  CanvasWidget* pbox = nullptr;
  RulerWidget* pbRulerX = nullptr;
  RulerWidget* pbRulerY = nullptr;

  // --- View ---
  void RefreshCanvas(bool rulersOnly = false);
  // Paints the canvas at once, a long paint included (which would otherwise show the window first
  // and follow a moment later): a long command ends with its picture on screen, under its own
  // busy pointer.
  void paintNow();
  // Repaints the canvas for a change of its overlays alone (the kept scene stands), and the rulers.
  void RefreshOverlays();
  // Repaints the canvas for marks that blink over the kept scene: neither the scene nor the
  // rulers are drawn again, so a blink costs the same on any drawing.
  void RefreshBlinkingMarks();
  // Repaints the canvas after these shapes alone moved (only they are recorded again), and the
  // rulers.
  void RefreshMovedShapes(const std::vector<TSK_Path*>& shapes);
  // Repaints the canvas after a change of the marks over the shapes alone (intersection marks,
  // lint rings, group frames): only they are recorded again. The rulers stay as they are.
  void RefreshShapeMarks();
  // Repaints the canvas after the document was put back with every shape in its place: the
  // replaced shapes (old, new) take their old places in the kept scene, and only the changed
  // shapes and the marks over the shapes are recorded again; and the rulers.
  void RefreshRestoredShapes(const std::vector<std::pair<const TSK_Path*, TSK_Path*>>& replaced,
                             const std::vector<TSK_Path*>& changed);
  // Repaints the canvas after the view alone moved (the kept scene moves along where it can), and
  // the rulers.
  void RefreshMovedView();
  void ResetViewTransform();
  void actResetViewExecute();
  void actShowHideGridExecute();
  void actShowHidePrintAreasExecute();
  void actSetGridBackgroundBlackExecute();
  void actSetGridBackgroundWhiteExecute();
  // "Recalc Intersections": the document's list rebuilt by the outline finder, markers shown.
  void btnRecalcIntersectionsClick();
  QAction* actResetView = nullptr;
  QAction* actShowHideGrid = nullptr;
  QAction* actShowHidePrintAreas = nullptr;
  QAction* actSetGridBackgroundBlack = nullptr;
  QAction* actSetGridBackgroundWhite = nullptr;
  QAction* actRecalcIntersections = nullptr; // in the Tools menu

  // --- Palette ---
  void RepaintPalettes();
  void btnEditPaletteClick();
  void pbPallet00MouseDown(int index, Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint globalPos);
  void pbPallet00DblClick(int index);
  void TogglePaletteShapes(int index);
  // Makes palette entry `index` the current pen.
  void SelectPalette(int index);
  // Digit keys 1 … 9 and 0 act as a left click on swatches 0 … 9.
  void SelectPaletteByKey(char key, Qt::KeyboardModifiers modifiers);
  QPushButton* btnEditPalette = nullptr;
  QMenu* pmLinePalette = nullptr;

  // --- Tool bar: one button per tool, the pressed one shows the canvas input's active tool ---
  QToolButton* toolButton(ToolButton tool) const;
  // By object name ("sbSelect", "sbLine", ...); null if none.
  QToolButton* toolButton(const QString& name) const;
  void ShowPressedTool(ToolButton tool);
  QButtonGroup* toolGroup = nullptr; // "Shapes"

  // --- Status texts ---
  QLabel* lblStatus = nullptr;
  QLabel* lblID = nullptr;
  QLabel* lblRange = nullptr;
  QLabel* lblLength = nullptr;
  QLabel* lblNumOfStitches = nullptr;
  QLabel* lblTotalLength = nullptr;
  void showStatusText(const std::string& text);
  // The scale, the model position under the canvas point (or the sticky point) and the owed
  // transforms.
  void UpdateCoordinateStatus(TPointF canvasPos);
  // What the next click of the active tool does, shown after the position; empty for none.
  void setStatusHint(const std::string& hint);
  void ShowShapeInfo(TSK_Path& shape);
  // The details of the selected, ungrouped ellipse the canvas shows last with its handles, as
  // each new picture of the canvas writes them; nothing without one.
  void ShowPaintedEllipseInfo();
  void ShowLineAngleInfo();
  void ShowRangeLabel(const std::string& text);
  // The labels that follow the selection.
  void showSelectionLabels(const std::vector<TSK_Path*>& selection);
  // After a language or unit switch: the first text, the position and the shape's details are
  // written again in the new words and units, where the labels still show them.
  void RefreshStatusTexts();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

signals:
  // A tool button was clicked (the button shows itself pressed already).
  void toolClicked(skivora::ToolButton tool);
  // A left click without Ctrl made the entry the pen; the selection may take its line type.
  void paletteEntryChosen(int index);
  // The canvas changed the document (the intersections were rebuilt): one undo step.
  void documentChanged();
  // A new picture of the canvas was asked for; what floats over the canvas follows it.
  void canvasRefreshed();
  // "View All" fitted the view: the commands that depend on the selection are brought up to date.
  void viewFitted();
  // A notice for the user (what "Recalc Intersections" left out); the window shows it.
  void told(const QString& text);

private:
  EditorState& m_state;
  MainWindowFrame& m_frame;
  std::unique_ptr<LinePalette> m_palette;
  std::unique_ptr<PaintErrorLog> m_errorLog;
  std::unique_ptr<CanvasScene> m_scene;
  PalettePanel* m_swatches = nullptr;
  std::map<ToolButton, QToolButton*> m_toolButtons;
  std::map<ToolButton, QAction*> m_toolActions; // the Tools menu
  ViewTransform m_fittedView;                   // the view "View All" set last
  bool m_fitFollowsSize = false;
  std::string m_statusHint;
  // What the position and shape labels were last written from, to write them again.
  QString m_shownCoordinates;
  QString m_startStatus; // "Coordinate Info:" as written, until the pointer first moves
  struct ShownShape {
    int32_t id = 0;
    int selectionCount = 0;
    QString anglePrefix; // "Angle=… degree, " put in front of lblID
    QString idText;      // lblID as written, to tell whether something else has written it since
  };
  std::optional<ShownShape> m_shownShape;
  bool m_ellipseInfoDue = false;

  ViewTransform currentView() const;
  void fitView();
  void fitStatusHeight();
  // The status label's text until the pointer first moves, in the interface language.
  void showStartStatus();
  // After the handlers that asked for a new picture have run, as the picture itself comes.
  void showPaintedEllipseInfoLater();

  void buildToolBar();
  void buildCanvas();
  void buildPalette();
  void buildViewActions();
  void buildStatusBar();
  void switchBackground(bool black);
};

} // namespace skivora::ui

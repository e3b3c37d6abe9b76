#pragma once
// The drawing check in the main window: the warnings collected after every change while
// [Edit] ShowLintWarnings is on, their blinking rings and the hint of the one under the pointer
// on the canvas, the menu items that fix the right-clicked shape or the whole drawing (the
// latter regularises it) and the View menu's switch. The checks are tools/DrawingLint's.
#include "canvas/CanvasFeatures.h"
#include "canvas/CanvasScene.h"
#include "document/ui/MainWindowFrame.h"
#include "tools/DrawingLint.h"
#include "tools/ui/ToolsFeatures.h"

#include <QObject>
#include <cstdint>
#include <memory>
#include <vector>

class QAction;
class QTimer;

namespace skivora {
class EditorState;
}

namespace skivora::ui {

class CanvasController;
class ToolsController;

class LintController final : public QObject,
                             public WindowPart,
                             public DrawingLint,
                             public CanvasOverlays,
                             private SelectionMenuItems {
  Q_OBJECT
public:
  static constexpr int kBlinkIntervalMs = 450;
  static constexpr float kHoverReachPx = 14.0f;
  static constexpr float kRingRadiusPx = 12.0f;

  LintController(EditorState& state, MainWindowFrame& frame, CanvasController& canvas, ToolsController& tools);
  ~LintController() override;

  const std::vector<TLintWarning>& FLintWarnings() const { return m_warnings; }
  // The ends whose gaps to shapes lying over their own the last check left out; the banner
  // tells them.
  size_t overlaidEnds() const { return m_overlaidEnds; }
  // The shapes the first whole check of a pile left out of the gap and T-junction search; the
  // banner tells them.
  size_t shapesLeftOut() const { return m_shapesLeftOut; }
  float FLintAnimPhase() const { return m_phase; }
  QTimer* FLintAnimTimer() const { return m_timer; }

  void RunDrawingLint();
  void ToggleLintWarnings();
  void showSettings() override;
  void LintAnimTimerTick();
  void UpdateLintTimer();
  void ResolveIssuesOfClickedShape();
  // Regularises the whole drawing; the status line tells what was done.
  void actResolveAllExecute();

  // DrawingLint
  bool CheckLintOf(TSK_Path& shape) override;
  void UpdateHoveredLintWarning(float x, float y) override;
  void RefreshLint() override;
  // Undo and redo come back to steps whose warnings were found before: those are kept by step.
  // The canvas was asked for by whoever made the step: the check asks only for its rings and
  // banner, and only when they changed. After undo and redo alike.
  void RefreshLintAtStep(uint64_t serial) override;

  // CanvasOverlays: the rings (blinking); the warning banner and the hovered warning's hint.
  void paintOverlay(CanvasOverlayStep step, CanvasPainter& canvas, const PaintTarget& target) override;
  void collectBanners(std::vector<Banner>& banners) override;

  QAction* actResolveIssues = nullptr; // FMiResolveIssues
  QAction* actResolveAll = nullptr;    // FMiResolveAll
  QAction* FMiShowLintWarnings = nullptr;

private:
  // SelectionMenuItems
  void prepareSelectionMenu(const SelectionMenuRequest& request) override;

  EditorState& m_state;
  MainWindowFrame& m_frame;
  CanvasController& m_canvas;
  ToolsController& m_tools;
  std::vector<TLintWarning> m_warnings;
  size_t m_overlaidEnds = 0;
  size_t m_shapesLeftOut = 0;
  // Checks only around what changed since the last run.
  KeptDrawingLint m_kept;
  // The warnings of the last few undo steps, by serial and the language they are written in.
  struct StepWarnings {
    uint64_t serial;
    std::string language;
    std::vector<TLintWarning> warnings;
    size_t overlaidEnds;
    size_t shapesLeftOut;
  };
  std::vector<StepWarnings> m_byStep;
  static constexpr size_t kStepsKept = 4;

  // What the canvas shows of the check: the rings and the banner follow it.
  struct Shown {
    std::vector<TLintWarning> warnings;
    size_t overlaidEnds = 0;
    size_t shapesLeftOut = 0;
    bool marks = false;
    bool on = false;
    int hovered = -1;
  };
  bool showsAsBefore(const Shown& before) const;
  // The menu items, the hovered warning and the blink timer follow the warnings found.
  void updateShown();
  // The check right after the undo step `serial`: only around what the step changed when it is
  // the one just taken.
  void RunDrawingLintAtStep(uint64_t serial);
  // Shows the warnings found with a new picture of the canvas.
  void showWarnings();
  float m_phase = 0.0f;
  QTimer* m_timer = nullptr;

  // The rings drawn once into a picture of the window's canvas: a blink only lays that picture
  // over the kept drawing (or leaves it out), whatever the number of warnings. It is drawn again
  // when the warnings, the view or the canvas's size change.
  struct RingPicture {
    // Made anew for every change: a recorded frame may still be replaying the one before.
    std::shared_ptr<const CanvasPicture> image;
    ViewTransform view;
    float width = 0.0f;
    float height = 0.0f;
    float deviceScale = 0.0f;
    uint64_t warnings = 0; // the warnings' revision it shows
  };
  RingPicture m_rings;
  uint64_t m_warningsRevision = 1;
  void warningsChanged() { ++m_warningsRevision; }
  // Draws the rings seen through `view` on a canvas of `canvas`'s size.
  void drawRings(CanvasPainter& canvas, const ViewTransform& view) const;
  std::shared_ptr<const CanvasPicture> ringPicture(const CanvasPainter& canvas, const ViewTransform& view);

  bool showing() const;
  void buildActions();
};

} // namespace skivora::ui

#pragma once
// The window's part for the tools that cut and reshape shapes: the offset tool with its preview,
// the trimming tool and its notch mode, the fillet tool, the Alt+click split, extending two lines
// to their crossing, trim to close from the selection menu and the Bézier offset-support switch.
// Their option tabs and number boxes live here; the commands are those of tools/.
#include "canvas/CanvasFeatures.h"
#include "canvas/CanvasScene.h"
#include "document/ui/MainWindowFrame.h"
#include "tools/EditContext.h"

#include <QObject>

class QAction;
class QCheckBox;

namespace skivora {
class EditorState;
}

namespace skivora::ui {

class CanvasController;
class TNumberBox;
class ToolsController;

class ShapeEditToolsController final : public QObject,
                                       public WindowPart,
                                       private TrimToolClicks,
                                       private SplitToolClicks,
                                       private OffsetToolClicks,
                                       private FilletToolClicks,
                                       private CanvasOverlays {
  Q_OBJECT
public:
  ShapeEditToolsController(EditorState& state, MainWindowFrame& frame, CanvasController& canvas,
                           ToolsController& tools);
  ~ShapeEditToolsController() override;

  QAction* actExtendOrTrimLines = nullptr;
  QAction* actShowHideBeizerOffsetSupportLInes = nullptr;
  QAction* miTrimToClose = nullptr;
  QCheckBox* chkTrim_NotchMode = nullptr;

  // The option values in millimetres (degrees for the angle).
  float offsetDistance() const;
  float filletRadius() const;
  float notchDepth() const;
  float notchAngle() const;
  void showSettings() override;

private:
  EditorState& m_state;
  MainWindowFrame& m_frame;
  CanvasController& m_canvas;
  ToolsController& m_tools;

  // The canvas input calls this part for trimming, splitting, offsetting and filleting (or no
  // longer does).
  void offerFeatures(bool on);
  void buildTabs();
  void buildActions();
  EditContext editContext() const;
  // The model point under the pointer, not snapped.
  TPointF mouseModelPoint() const;
  // With an ellipse in the selection: its centre's distance to m in the length label.
  void showEllipseRadius(TPointF m);

  // TrimToolClicks
  bool TrimAtPoint(TPointF p) override;
  bool PickNotchPoint(TPointF p) override;
  bool IsNotchModeChecked() const override;
  void UncheckNotchMode() override;
  // SplitToolClicks
  bool SplitAtClick(float x, float y) override;
  // OffsetToolClicks
  void CommitOffset() override;
  // FilletToolClicks
  void FilletSelectedCorners() override;
  // CanvasOverlays: the offset preview and the notch preview.
  void paintOverlay(CanvasOverlayStep step, CanvasPainter& canvas, const PaintTarget& target) override;
};

} // namespace skivora::ui

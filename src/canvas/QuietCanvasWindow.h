#pragma once
// A canvas window host for work without a window (benchmarks, tests of the canvas input): a canvas
// of `size` that shows nothing and records no undo step. Users derive from it and override what
// they watch.
#include "canvas/CanvasInputHost.h"

namespace skivora {

class QuietCanvasWindow : public CanvasWindowHost {
public:
  TPointF size{800.0f, 600.0f};

  TPointF canvasSize() const override { return size; }
  void RefreshCanvas(bool) override {}
  void setCursor(CanvasCursor) override {}
  uint32_t tickCount() const override { return 0; }
  void TakeUndoSnapshot() override {}
  void TakeHeardUndoSnapshot() override {}
  void FlushPendingSnapshot() override {}
  void UpdateCoordinateStatus(TPointF) override {}
  void UpdateSelectionActions() override {}
  void ShowShapeInfo(TSK_Path&) override {}
  void ShowLineAngleInfo() override {}
  void ShowRangeLabel(const std::string&) override {}
  void ShowBezierHandleMenu(TPointF) override {}
  void ShowSelectionMenu(const SelectionMenuRequest&) override {}
  void ReleaseEditFocus() override {}
  bool TypingFocus() const override { return false; }
  void CloseIME() override {}
  void ShowPressedTool(ToolButton) override {}
  void ShowTopTab(const std::string&) override {}
  void ShowRightTab(bool, const std::string&) override {}
  void LeavePendingModes(bool, bool) override {}
  void ToolSwitched(ToolButton) override {}
  void SelectPalette(int) override {}
  void StepArcToolBox(bool) override {}
};

} // namespace skivora

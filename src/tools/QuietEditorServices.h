#pragma once
// The window's part in editing for work without a window (benchmarks, fuzz targets, the tile
// renderer): nothing is shown, the pen is the default one.
#include "tools/EditContext.h"

namespace skivora {

class QuietEditorServices : public EditorServices {
public:
  void RefreshCanvas() override {}
  void UpdateSelectionActions() override {}
  void RefreshLint() override {}
  void RefreshLayerList() override {}
  void setBusy(bool) override {}
  bool isLeatherSimulatorActive() const override { return false; }
  void clearStitchIntersections() override {}
  void LeaveTextEditing() override {}
  void EndTextEditing() override {}
  ShapePen currentPen() const override { return {}; }
  void ShowShapeInfo(TSK_Path&) override {}
  void setStatusText(const std::string&) override {}
  void ShowMessage(const std::string&) override {}
  const ITextOutlineProvider* textOutlines() const override { return nullptr; }
  void showTextRotation(float) override {}
  void BackToSelectTool() override {}
  void TangentPanelClosed() override {}
};

} // namespace skivora

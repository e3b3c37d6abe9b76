#pragma once
// An editor without a window for the tools' tests: a document, a fixed pen and services that
// count what the commands asked the window to do.
#include "document/DocumentState.h"
#include "document/EditorState.h"
#include "document/UndoHistory.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "platform/Json.h"
#include "platform/TextOutlineProvider.h"
#include "support/QuietWindowHost.h"
#include "tools/EditContext.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace skivora::test {

class RecordingServices : public EditorServices {
public:
  ShapePen pen{3, 0xFF112233, 0.5f, TStrokeDash::Dash};
  std::map<std::string, int> calls;
  std::vector<std::string> messages; // message boxes, in order
  std::string status;                // the status line's last text
  bool leatherSimulator = false;
  const ITextOutlineProvider* fonts = nullptr; // texts are laid out with it when given

  ShapePen currentPen() const override { return pen; }
  void RefreshCanvas() override { ++calls["RefreshCanvas"]; }
  // What each restore that kept every shape in its place reported.
  std::vector<RestoredShapes> restored;
  void RefreshRestoredShapes(const RestoredShapes& shapes) override
  {
    ++calls["RefreshRestoredShapes"];
    restored.push_back(shapes);
  }
  // The ends of each shape shown in the status line, as they were then.
  std::vector<std::pair<TPointF, TPointF>> shownEnds;
  void ShowShapeInfo(TSK_Path& shape) override
  {
    ++calls["ShowShapeInfo"];
    shownEnds.emplace_back(shape.FStartPt, shape.FEndPt);
  }
  void UpdateSelectionActions() override { ++calls["UpdateSelectionActions"]; }
  void RefreshLint() override { ++calls["RefreshLint"]; }
  void RefreshLayerList() override { ++calls["RefreshLayerList"]; }
  void setBusy(bool busy) override { ++calls[busy ? "busy" : "idle"]; }
  bool isLeatherSimulatorActive() const override { return leatherSimulator; }
  void clearStitchIntersections() override { ++calls["clearStitchIntersections"]; }
  void LeaveTextEditing() override { ++calls["LeaveTextEditing"]; }
  void EndTextEditing() override { ++calls["EndTextEditing"]; }
  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  void setStatusText(const std::string& text) override { status = text; }
  const ITextOutlineProvider* textOutlines() const override { return fonts; }
  std::vector<float> textRotations; // what the text panel's rotation box was given, in order
  void showTextRotation(float degrees) override { textRotations.push_back(degrees); }
  void BackToSelectTool() override { ++calls["BackToSelectTool"]; }
  void TangentPanelClosed() override { ++calls["TangentPanelClosed"]; }
};

struct TestEditor {
  EditorState state; // speaks through the program's translation table
  RecordingServices services;
  EditContext ctx{state, services};

  TestEditor() { state.CreateDocument(); }
  TShapeList& doc() { return *state.document.PathList; }
};

// The canvas input's window as far as the tools need it: undo steps go to the history.
class UndoingWindowHost : public QuietWindowHost {
public:
  explicit UndoingWindowHost(const EditContext& ctx) : m_ctx(ctx) {}
  void TakeUndoSnapshot() override { skivora::TakeUndoSnapshot(m_ctx); }
  void TakeHeardUndoSnapshot() override { skivora::TakeUndoSnapshot(m_ctx, StepWrites::HeardOnly); }
  void FlushPendingSnapshot() override { skivora::FlushPendingSnapshot(m_ctx); }

private:
  EditContext m_ctx;
};

// The document as comparable JSON: layer tables and every shape's own object.
inline JsonValue documentJson(const TShapeList& doc)
{
  JsonValue out = JsonValue::object();
  JsonValue layers = JsonValue::array();
  for (int32_t id : doc.Layers())
    layers.push_back({{"id", id},
                      {"name", doc.GetLayerName(id)},
                      {"visible", doc.GetlayerVisible(id)},
                      {"independent", doc.GetIsIndependentLayer(id)}});
  out["layers"] = layers;
  JsonValue shapes = JsonValue::array();
  for (const TSK_Path* s : doc) shapes.push_back(s->toJson());
  out["shapes"] = shapes;
  return out;
}

} // namespace skivora::test

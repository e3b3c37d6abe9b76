// The canvas of the main window with its rulers, and the input state machine behind it: the
// window's side of the canvas input (repaint, cursor, tabs, tool buttons, focus, undo).
#include "canvas/CanvasInput.h"
#include "canvas/CanvasScene.h"
#include "canvas/DocumentInputHost.h"
#include "canvas/LinePalette.h"
#include "canvas/PaintErrorLog.h"
#include "canvas/PaintRules.h"
#include "canvas/ToolButtons.h"
#include "canvas/ui/CanvasInputAdapter.h"
#include "canvas/ui/CanvasView.h"
#include "geometry/ShapeList.h"
#include "shell/ui/TfrmSkiv.h"
#include "tools/EditContext.h"
#include "tools/UndoHistory.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCursor>
#include <QGridLayout>
#include <QGuiApplication>
#include <QInputMethod>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <chrono>

namespace skivora::ui {
namespace {

// The window's part in the canvas input.
class WindowInputHost final : public DocumentInputHost {
public:
  WindowInputHost(TfrmSkiv& window, EditorState& state, const LinePalette& palette, CanvasScene& scene)
      : DocumentInputHost(state, palette), m_window(window), m_scene(scene)
  {
  }

  CanvasView* view = nullptr;

  TPointF canvasSize() const override
  {
    return view ? TPointF{float(view->canvas()->width()), float(view->canvas()->height())} : TPointF{};
  }
  float DotRadius() const override { return m_scene.strokeDefs().DotRadius; }
  void RefreshCanvas(bool rulersOnly) override
  {
    if (view) view->RefreshCanvas(rulersOnly);
  }
  void setCursor(CanvasCursor cursor) override
  {
    if (!view) return;
    switch (cursor) {
    case CanvasCursor::MoveAll:
      view->canvas()->setCursor(Qt::SizeAllCursor);
      break;
    case CanvasCursor::Wait:
      view->canvas()->setCursor(Qt::WaitCursor);
      break;
    case CanvasCursor::Default:
      view->canvas()->unsetCursor();
      break;
    }
  }
  uint32_t tickCount() const override
  {
    using namespace std::chrono;
    return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
  }

  void TakeUndoSnapshot() override { m_window.TakeUndoSnapshot(); }
  void FlushPendingSnapshot() override { skivora::FlushPendingSnapshot(m_window.editContext()); }
  void MarkModified() override { m_state.MarkModified(true); }

  void UpdateCoordinateStatus(TPointF canvasPos) override { m_window.UpdateCoordinateStatus(canvasPos.x, canvasPos.y); }
  void UpdateSelectionActions() override { m_window.UpdateSelectionActions(); }
  void ShowShapeInfo(TSK_Path& shape) override { m_window.ShowShapeInfo(shape); }
  void ShowLineAngleInfo() override { m_window.ShowLineAngleInfo(); }
  void ShowRangeLabel(const std::string& text) override
  {
    if (m_window.lblRange) m_window.lblRange->setText(QString::fromStdString(text));
  }
  void ShowSelectionMenu(const SelectionMenuRequest& request) override
  {
    popup("pmForSelectedItems", request.canvasPos);
  }
  void ShowBezierHandleMenu(TPointF canvasPos) override { popup("pmForBezierControlPoints", canvasPos); }

  void ReleaseEditFocus() override
  {
    QPlainTextEdit* memo = m_window.memoProject;
    if (memo && memo->hasFocus()) {
      const std::string text = memo->toPlainText().toStdString();
      if (m_state.PathList && text != m_state.PathList->FMemo) {
        m_state.PathList->FMemo = text;
        m_state.MarkModified(true);
      }
    }
    // Keys go to the canvas while the pointer is over it.
    if (view && QApplication::focusWidget() != view->canvas()) view->canvas()->setFocus(Qt::MouseFocusReason);
    m_window.applySideBarPin();
  }
  bool TypingFocus() const override { return m_window.memoProject && m_window.memoProject->hasFocus(); }
  void CloseIME() override
  {
    if (!view) return;
    view->canvas()->setAttribute(Qt::WA_InputMethodEnabled, false);
    QGuiApplication::inputMethod()->reset();
  }

  void ShowTopTab(const std::string& name) override
  {
    if (!m_window.tabConTop) return;
    if (QWidget* page = m_window.tabConTop->findChild<QWidget*>(QString::fromStdString(name)))
      if (m_window.tabConTop->indexOf(page) >= 0) m_window.tabConTop->setCurrentWidget(page);
  }
  void ShowRightTab(bool visible, const std::string& page) override
  {
    if (!m_window.tabRight) return;
    m_window.tabRight->setVisible(visible);
    if (page.empty()) return;
    if (QWidget* w = m_window.tabRight->findChild<QWidget*>(QString::fromStdString(page)))
      if (m_window.tabRight->indexOf(w) >= 0) m_window.tabRight->setCurrentWidget(w);
  }
  void ShowPressedTool(ToolButton tool) override
  {
    if (QToolButton* button = m_window.toolButton(QString::fromUtf8(toolButtonName(tool).data())))
      button->setChecked(true);
  }

private:
  TfrmSkiv& m_window;
  CanvasScene& m_scene;

  // Menus of the editing commands are found by name once they exist.
  void popup(const char* menuName, TPointF canvasPos)
  {
    QMenu* menu = m_window.findChild<QMenu*>(menuName);
    if (!menu || !view) return;
    menu->popup(view->canvas()->mapToGlobal(QPointF(canvasPos.x, canvasPos.y).toPoint()));
  }
};

} // namespace

// Everything the canvas is made of; made once the document exists.
struct TfrmSkiv::CanvasParts {
  LinePalette palette;
  PaintErrorLog errorLog;
  CanvasScene scene;
  WindowInputHost host;
  CanvasInput input;
  CanvasView* view = nullptr; // owned by the window's widget tree

  CanvasParts(TfrmSkiv& window, EditorState& state)
      : scene(state, *state.PathList, palette, errorLog), host(window, state, palette, scene), input(state, host)
  {
    host.attach(&input);
    scene.setStrokeDefs(ApplyStrokeDefs(state.FIsBlackBackgroundMode));
    scene.setDragGeometry([this](const TSK_Path& shape) -> std::optional<DragGeometry> {
      if (input.input().FDraggingEdges.empty()) return std::nullopt;
      const DraggedEnds g = input.GetDraggedGeometry(shape);
      return DragGeometry{g.startMm, g.endMm, g.startPx, g.endPx, g.sweep, input.input().FLastShiftState.shift};
    });
  }
  ~CanvasParts() { delete view; }
};

void TfrmSkiv::CanvasPartsDeleter::operator()(CanvasParts* parts) const
{
  delete parts;
}

CanvasInput& TfrmSkiv::canvasInput()
{
  return m_canvasParts->input;
}

LinePalette* TfrmSkiv::linePalette()
{
  return m_canvasParts ? &m_canvasParts->palette : nullptr;
}

GroupBoundsCache* TfrmSkiv::groupBounds()
{
  return m_canvasParts ? &m_canvasParts->host.groupBounds() : nullptr;
}

void TfrmSkiv::RefreshCanvas(bool rulersOnly)
{
  if (m_canvasParts && m_canvasParts->view) m_canvasParts->view->RefreshCanvas(rulersOnly);
}

void TfrmSkiv::SetUpCanvas()
{
  if (m_canvasParts || !m_state->PathList) return;
  m_canvasParts.reset(new CanvasParts(*this, *m_state));
  CanvasParts& parts = *m_canvasParts;

  // The painted canvas and its rulers take the place of the stand-ins of the layout.
  auto* grid = static_cast<QGridLayout*>(canvasFrame->layout());
  for (QWidget* standIn : {pbox, pbRulerX, pbRulerY, canvasFrame->findChild<QWidget*>("rectRulerCorner")}) {
    if (!standIn) continue;
    grid->removeWidget(standIn);
    delete standIn;
  }
  parts.view = new CanvasView(parts.scene, canvasFrame);
  grid->addWidget(parts.view, 0, 0);
  pbox = parts.view->canvas();
  pbRulerX = parts.view->rulerX();
  pbRulerY = parts.view->rulerY();
  parts.host.view = parts.view;
  new CanvasInputAdapter(parts.input, pbox);
  pnlOpenDemoAtStartup->raise();
  pnlTutorial->raise();

  // The tool bar's pressed button is the active tool.
  for (QAbstractButton* button : toolGroup->buttons())
    if (button->isChecked())
      if (const auto tool = toolButtonFromName(button->objectName().toStdString())) parts.input.pressTool(*tool);
  connect(toolGroup, &QButtonGroup::buttonClicked, this, [this](QAbstractButton* button) {
    const auto tool = toolButtonFromName(button->objectName().toStdString());
    if (!tool || !m_canvasParts) return;
    m_canvasParts->input.pressTool(*tool);
    m_canvasParts->input.sbToolsClick(*tool);
  });
}

} // namespace skivora::ui

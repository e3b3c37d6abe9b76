// The canvas of the main window with its rulers, and the input state machine behind it: the
// window's side of the canvas input (repaint, cursor, tabs, tool buttons, focus, undo).
#include "canvas/CanvasInput.h"
#include "canvas/CanvasScene.h"
#include "canvas/DocumentInputHost.h"
#include "canvas/LinePalette.h"
#include "canvas/ToolButtons.h"
#include "canvas/ui/CanvasInputAdapter.h"
#include "document/ui/NumberBox.h"
#include "geometry/ShapeList.h"
#include "shell/ui/TfrmSkiv.h"
#include "tools/EditContext.h"
#include "tools/UndoHistory.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCursor>
#include <QGuiApplication>
#include <QInputMethod>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <chrono>

namespace skivora::ui {
namespace {

// The window's part in the canvas input: what it shows and the controls it owns.
class WindowInputHost final : public CanvasWindowHost {
public:
  explicit WindowInputHost(TfrmSkiv& window) : m_window(window), m_state(window.state()) {}

  TPointF canvasSize() const override { return {float(canvas()->width()), float(canvas()->height())}; }
  void RefreshCanvas(bool rulersOnly) override { m_window.RefreshCanvas(rulersOnly); }
  void setCursor(CanvasCursor cursor) override
  {
    switch (cursor) {
    case CanvasCursor::MoveAll:
      canvas()->setCursor(Qt::SizeAllCursor);
      break;
    case CanvasCursor::Wait:
      canvas()->setCursor(Qt::WaitCursor);
      break;
    case CanvasCursor::Default:
      canvas()->unsetCursor();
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
    if (QApplication::focusWidget() != canvas()) canvas()->setFocus(Qt::MouseFocusReason);
    m_window.applySideBarPin();
  }
  bool TypingFocus() const override { return m_window.memoProject && m_window.memoProject->hasFocus(); }
  void CloseIME() override
  {
    canvas()->setAttribute(Qt::WA_InputMethodEnabled, false);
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
  // The modes a tool switch ends (tangent construction, catalogue export, text editing, the
  // marking tools' temporary shape, the stitch overlay) come with their features; this window
  // has none of them yet.
  void LeavePendingModes(bool, bool) override {}
  void SelectPalette(int index) override
  {
    LinePalette& palette = m_window.FPalletList();
    if (!palette.contains(index)) return;
    palette.SelectPalette(palette[index]);
    m_window.RepaintPalettes();
  }
  void StepArcToolBox(bool up) override
  {
    TNumberBox* box = m_window.rbArc_R && m_window.rbArc_R->isChecked() ? m_window.numberBoxes.nbRforArc1
                      : m_window.rbArc_HalfMoonRatio && m_window.rbArc_HalfMoonRatio->isChecked()
                          ? m_window.numberBoxes.nbArc_HalfMoonRatio
                          : nullptr;
    if (box) box->setValue(box->Value() + (up ? box->VertIncrement() : -box->VertIncrement()));
  }

private:
  TfrmSkiv& m_window;
  EditorState& m_state;

  QWidget* canvas() const { return m_window.pbox; }

  // Menus of the editing commands are found by name once they exist.
  void popup(const char* menuName, TPointF canvasPos)
  {
    QMenu* menu = m_window.findChild<QMenu*>(menuName);
    if (!menu) return;
    // The menu's commands follow the selection it opens on.
    UpdateSelectionActions();
    menu->popup(canvas()->mapToGlobal(QPointF(canvasPos.x, canvasPos.y).toPoint()));
  }
};

} // namespace

// The input state machine behind the canvas and its host; made once the document exists.
struct TfrmSkiv::CanvasParts {
  WindowInputHost host;
  DocumentInputHost document;
  CanvasInput input;
  CanvasScene& scene;
  CanvasInputAdapter* adapter = nullptr; // a child of the canvas widget

  CanvasParts(TfrmSkiv& window, EditorState& state)
      : host(window), document(state, window.FPalletList(), host), input(state, document, host),
        scene(window.canvasScene())
  {
    document.attach(&input);
    adapter = new CanvasInputAdapter(input, window.pbox);
    scene.setDragGeometry([this](const TSK_Path& shape) { return input.LiveGeometryOf(shape); });
  }
  ~CanvasParts()
  {
    // The canvas outlives the input: it must not reach it any more.
    delete adapter;
    scene.setDragGeometry({});
  }
  CanvasParts(const CanvasParts&) = delete;
  CanvasParts& operator=(const CanvasParts&) = delete;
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
  return m_canvas ? &FPalletList() : nullptr;
}

GroupBoundsCache* TfrmSkiv::groupBounds()
{
  return m_canvasParts ? &m_canvasParts->document.groupBounds() : nullptr;
}

void TfrmSkiv::SetUpCanvasInput()
{
  if (m_canvasParts || !m_state->PathList || !pbox) return;
  m_canvasParts.reset(new CanvasParts(*this, *m_state));
  CanvasParts& parts = *m_canvasParts;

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

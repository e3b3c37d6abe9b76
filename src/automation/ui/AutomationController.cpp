#include "automation/ui/AutomationController.h"

#include "automation/McpDispatch.h"
#include "canvas/ui/CanvasController.h"
#include "document/EditorState.h"
#include "document/InputState.h"
#include "tools/ui/LintController.h"
#include "tools/ui/ToolsController.h"

#include <QApplication>
#include <QTimer>

namespace skivora::ui {
namespace {

// How often a waiting request looks again whether the dialog or drag holding it has ended.
constexpr int kRetryMs = 15;
// How long a request may wait to begin before it is answered "window busy".
constexpr std::chrono::milliseconds kPatience{5000};

} // namespace

// The drawing check runs through the window's lint part, so the canvas shows what a client read;
// the view is fitted as View All fits it.
class AutomationController::WindowServices final : public McpWindowServices {
public:
  WindowServices(LintController& lint, CanvasController& canvas, std::unique_ptr<AutomationWindow> window)
      : m_lint(lint), m_canvas(canvas), m_window(std::move(window))
  {
  }
  std::vector<TLintWarning> RunDrawingLint(const EditContext&) override
  {
    m_lint.RunDrawingLint();
    return m_lint.FLintWarnings();
  }
  ChainPrickOptions PrickingOptions(const EditContext& ctx) override
  {
    return m_window ? m_window->prickingOptions() : McpWindowServices::PrickingOptions(ctx);
  }
  void ShowStitchPattern(const EditContext& ctx) override
  {
    if (m_window)
      m_window->showStitchPattern();
    else
      McpWindowServices::ShowStitchPattern(ctx);
  }
  void NewDocument(const EditContext& ctx, LinePalette& palette) override
  {
    if (m_window)
      m_window->NewDocumentWithoutAsking();
    else
      McpWindowServices::NewDocument(ctx, palette);
  }
  void FitView(const EditContext&) override { m_canvas.actResetViewExecute(); }
  MarkingToolOptions MarkingOptions() const override
  {
    return m_window ? m_window->markingOptions() : MarkingToolOptions{};
  }

private:
  LintController& m_lint;
  CanvasController& m_canvas;
  std::unique_ptr<AutomationWindow> m_window;
};

AutomationController::AutomationController(ToolsController& tools, CanvasController& canvas, LintController& lint,
                                           int port, std::unique_ptr<AutomationWindow> window, QObject* parent)
    : QObject(parent), m_tools(tools), m_canvas(canvas),
      m_services(std::make_unique<WindowServices>(lint, canvas, std::move(window))), m_handOff(*this, kPatience),
      m_server(port, TSKMCPAsyncHandler([this](McpRequest request, McpReplySink reply) {
                 m_handOff.submit(std::move(request), std::move(reply));
               }))
{
  m_retry = new QTimer(this);
  m_retry->setSingleShot(true);
  m_retry->setInterval(kRetryMs);
  connect(m_retry, &QTimer::timeout, this, &AutomationController::runWaiting);
}

AutomationController::~AutomationController()
{
  Stop();
}

void AutomationController::Start()
{
  m_server.Start();
}

void AutomationController::Stop()
{
  m_handOff.shutDown();
  m_server.Stop();
}

bool AutomationController::mayRunNow() const
{
  if (QApplication::activeModalWidget() || QApplication::activePopupWidget()) return false;
  const InputState& input = m_tools.editContext().state.input;
  return !(input.FIsMouseDown || input.FIsScreenDragging || input.FIsShapeDragging || input.FIsEdgeDragging ||
           input.FIsRangeSelecting);
}

void AutomationController::wake()
{
  // On the server's thread: the window's thread picks the request up from its event loop.
  QMetaObject::invokeMethod(this, &AutomationController::runWaiting, Qt::QueuedConnection);
}

void AutomationController::runWaiting()
{
  if (!m_handOff.hasPending()) return;
  // Reads run from whichever event loop is turning, the dialog's or the menu's included, and
  // between a drag's events: on this thread, as the canvas's paints do, so nothing changes the
  // document while they read.
  const auto runs = mayRunNow() ? McpHandOff::Runs::All : McpHandOff::Runs::ReadsOnly;
  m_handOff.runPending(
      [this](const McpRequest& request) {
        const McpContext ctx{m_tools.editContext(), m_canvas.FPalletList(), *m_services};
        return mcpDispatch(ctx, request);
      },
      runs);
  if (m_handOff.hasPending() && !m_retry->isActive()) m_retry->start();
}

} // namespace skivora::ui

#include "tools/ui/LintController.h"

#include "canvas/CanvasInput.h"
#include "canvas/CanvasInputHost.h"
#include "canvas/CanvasRecording.h"
#include "canvas/ui/CanvasController.h"
#include "canvas/ui/QtCanvasPainter.h"
#include "document/DocumentState.h"
#include "document/EditorState.h"
#include "document/InputState.h"
#include "document/PaintState.h"
#include "document/SelectionState.h"
#include "document/SettingsState.h"
#include "document/UndoState.h"
#include "geometry/ShapeList.h"
#include "tools/Regularize.h"
#include "tools/ui/ToolsController.h"

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace skivora::ui {
namespace {

constexpr float kBlinkPhaseLimit = 100000.0f;

TAlphaColor ringColor(TLintKind kind)
{
  switch (kind) {
  case TLintKind::lkGap:
    return 0xFFFFA500;
  case TLintKind::lkAxis:
    return 0xFFFFFF00;
  case TLintKind::lkOverlap:
    return 0xFF800080;
  case TLintKind::lkTGap:
    return 0xFF00FFFF;
  }
  return 0xFFFFFFFF;
}

TAlphaColor hintBackground(TLintKind kind)
{
  switch (kind) {
  case TLintKind::lkGap:
    return 0xFFFFA500;
  case TLintKind::lkAxis:
    return 0xFFB8860B;
  case TLintKind::lkOverlap:
    return 0xFF800080;
  case TLintKind::lkTGap:
    return 0xFF008080;
  }
  return 0xFFFF0000;
}

} // namespace

LintController::LintController(EditorState& state, MainWindowFrame& frame, CanvasController& canvas,
                               ToolsController& tools)
    : m_state(state), m_frame(frame), m_canvas(canvas), m_tools(tools)
{
  setObjectName("LintController");
  m_timer = new QTimer(this);
  m_timer->setObjectName("FLintAnimTimer");
  m_timer->setInterval(kBlinkIntervalMs);
  connect(m_timer, &QTimer::timeout, this, [this] { LintAnimTimerTick(); });
  buildActions();
  CanvasFeatures features = tools.canvasInput().features();
  features.lint = this;
  tools.canvasInput().setFeatures(features);
  canvas.canvasScene().addOverlays(this);
  tools.features().selectionMenuItems.push_back(this);
}

void LintController::prepareSelectionMenu(const SelectionMenuRequest& request)
{
  actResolveIssues->setVisible(request.resolveIssues);
}

LintController::~LintController()
{
  std::erase(m_tools.features().selectionMenuItems, static_cast<SelectionMenuItems*>(this));
  m_canvas.canvasScene().removeOverlays(this);
  CanvasFeatures features = m_tools.canvasInput().features();
  if (features.lint == this) features.lint = nullptr;
  m_tools.canvasInput().setFeatures(features);
}

void LintController::buildActions()
{
  actResolveIssues = m_frame.addAction(nullptr, "actResolveIssues", "Fix alignment & connection issues");
  connect(actResolveIssues, &QAction::triggered, this, [this] { ResolveIssuesOfClickedShape(); });
  actResolveIssues->setVisible(false);
  actResolveAll = m_frame.addAction(m_frame.menu(MainMenu::Edit), "actResolveAll",
                                    "Fix alignment & connection issues (whole drawing)");
  connect(actResolveAll, &QAction::triggered, this, [this] { actResolveAllExecute(); });
  actResolveAll->setEnabled(false);
  // The first two items of the selection's pop-up menu.
  QMenu* selectionMenu = m_frame.menu(MainMenu::SelectionPopup);
  if (selectionMenu) {
    QAction* first = selectionMenu->actions().isEmpty() ? nullptr : selectionMenu->actions().front();
    selectionMenu->insertAction(first, actResolveIssues);
    selectionMenu->insertAction(first, actResolveAll);
  }
  // Named by its phrase key, so that it follows the interface language.
  FMiShowLintWarnings =
      m_frame.addAction(m_frame.menu(MainMenu::View), "showLintWarnings", "Show drawing-check warnings");
  FMiShowLintWarnings->setCheckable(true);
  FMiShowLintWarnings->setChecked(m_state.settings.FOptions.ShowLintWarnings);
  connect(FMiShowLintWarnings, &QAction::triggered, this, [this] { ToggleLintWarnings(); });
}

void LintController::showSettings()
{
  FMiShowLintWarnings->setChecked(m_state.settings.FOptions.ShowLintWarnings);
}

bool LintController::showing() const
{
  return m_state.paint.FShow_intersections;
}

void LintController::RunDrawingLint()
{
  warningsChanged();
  m_overlaidEnds = 0;
  m_shapesLeftOut = 0;
  if (!m_state.document.PathList) {
    m_warnings.clear();
    return;
  }
  m_warnings = m_kept.run(*m_state.document.PathList, m_state.document.FIntersections, m_state.settings);
  m_overlaidEnds = m_kept.overlaidEnds();
  m_shapesLeftOut = m_kept.shapesLeftOut();
}

void LintController::RunDrawingLintAtStep(uint64_t serial)
{
  const StepChanges& step = m_state.undo.FLastStep;
  // A step put back by undo or redo is not the one just taken: its changes are not told.
  if (!m_state.document.PathList || step.to != serial) {
    RunDrawingLint();
    return;
  }
  warningsChanged();
  m_warnings = m_kept.runAtStep(*m_state.document.PathList, m_state.document.FIntersections, m_state.settings, step);
  m_overlaidEnds = m_kept.overlaidEnds();
  m_shapesLeftOut = m_kept.shapesLeftOut();
}

void LintController::RefreshLint()
{
  if (m_state.settings.FOptions.ShowLintWarnings) RunDrawingLint();
  showWarnings();
}

void LintController::RefreshLintAtStep(uint64_t serial)
{
  // Every way on finds the warnings anew: the old ones move out rather than being copied.
  const Shown before{std::move(m_warnings),
                     m_overlaidEnds,
                     m_shapesLeftOut,
                     m_state.paint.FShow_intersections,
                     m_state.settings.FOptions.ShowLintWarnings,
                     m_state.paint.FLintHoveredIndex};
  m_warnings.clear();
  m_overlaidEnds = 0;
  m_shapesLeftOut = 0;
  warningsChanged();
  if (m_state.settings.FOptions.ShowLintWarnings) {
    const std::string& language = m_state.settings.FLangID;
    const auto kept = std::find_if(m_byStep.begin(), m_byStep.end(), [&](const StepWarnings& step) {
      return step.serial == serial && step.language == language;
    });
    if (kept != m_byStep.end()) {
      m_warnings = kept->warnings;
      m_overlaidEnds = kept->overlaidEnds;
      m_shapesLeftOut = kept->shapesLeftOut;
    } else {
      RunDrawingLintAtStep(serial);
      if (m_byStep.size() >= kStepsKept) m_byStep.erase(m_byStep.begin());
      m_byStep.push_back({serial, language, m_warnings, m_overlaidEnds, m_shapesLeftOut});
    }
  }
  updateShown();
  // Whoever made the step asked for the picture of what it changed; the check adds its rings,
  // marks over the shapes, and its banner, an overlay, only when they look different.
  if (!showsAsBefore(before)) m_canvas.RefreshShapeMarks();
}

bool LintController::showsAsBefore(const Shown& before) const
{
  return m_warnings == before.warnings && m_overlaidEnds == before.overlaidEnds &&
         m_shapesLeftOut == before.shapesLeftOut && m_state.paint.FShow_intersections == before.marks &&
         m_state.settings.FOptions.ShowLintWarnings == before.on && m_state.paint.FLintHoveredIndex == before.hovered;
}

void LintController::updateShown()
{
  if (m_state.settings.FOptions.ShowLintWarnings) {
    actResolveAll->setEnabled(!m_warnings.empty());
    // Gaps left out are told by a banner, shown as the warnings are.
    if (!m_warnings.empty() || m_overlaidEnds > 0 || m_shapesLeftOut > 0) m_state.paint.FShow_intersections = true;
  } else {
    m_warnings.clear();
    m_overlaidEnds = 0;
    m_shapesLeftOut = 0;
    warningsChanged();
    actResolveAll->setEnabled(true);
  }
  if (m_state.paint.FLintHoveredIndex >= int(m_warnings.size())) m_state.paint.FLintHoveredIndex = -1;
  UpdateLintTimer();
}

void LintController::showWarnings()
{
  updateShown();
  m_canvas.RefreshCanvas();
}

void LintController::UpdateLintTimer()
{
  const bool run = showing() && !m_warnings.empty();
  if (run && !m_timer->isActive())
    m_timer->start();
  else if (!run)
    m_timer->stop();
}

void LintController::LintAnimTimerTick()
{
  m_phase += 1.0f;
  if (m_phase > kBlinkPhaseLimit) m_phase = 0.0f;
  // Only the rings blink; they are drawn over the kept picture of the drawing, which stands.
  m_canvas.RefreshBlinkingMarks();
}

void LintController::ToggleLintWarnings()
{
  bool& on = m_state.settings.FOptions.ShowLintWarnings;
  on = !on;
  FMiShowLintWarnings->setChecked(on);
  RefreshLint();
}

void LintController::UpdateHoveredLintWarning(float x, float y)
{
  if (!showing()) return;
  const ViewTransform view = m_canvas.canvasScene().view();
  int hovered = -1;
  for (size_t i = 0; i < m_warnings.size(); ++i) {
    const TPointF p = view.worldToScreen(m_warnings[i].Point);
    if (std::fabs(p.x - x) <= kHoverReachPx && std::fabs(p.y - y) <= kHoverReachPx) {
      hovered = int(i);
      break;
    }
  }
  if (hovered == m_state.paint.FLintHoveredIndex) return;
  m_state.paint.FLintHoveredIndex = hovered;
  // The hint is a banner over everything else.
  m_canvas.RefreshOverlays();
}

bool LintController::CheckLintOf(TSK_Path& shape)
{
  if (!m_state.document.PathList) return false;
  return skivora::CheckLintOf(*m_state.document.PathList, m_state.document.FIntersections, shape);
}

void LintController::ResolveIssuesOfClickedShape()
{
  TSK_Path* shape = m_state.selection.FLastRightClickMousePosItem;
  // The menu may outlive the shape it was opened on (an undo in between).
  if (!shape || !m_state.document.PathList || m_state.document.PathList->indexOf(shape) < 0) return;
  ResolveLintIssuesOf(m_tools.editContext(), *shape, m_state.input.FLastRightClickRealPos);
}

void LintController::actResolveAllExecute()
{
  if (!m_state.document.PathList) return;
  const RegularizeResult result = RegularizeDrawing(m_tools.editContext());
  m_canvas.showStatusText(result.message);
}

void LintController::paintOverlay(CanvasOverlayStep step, CanvasPainter& canvas, const PaintTarget& target)
{
  // The rings show wherever the warnings are shown, on a printed or previewed page too.
  const bool on = showing() && m_state.settings.FOptions.ShowLintWarnings && !m_warnings.empty();
  if (!on) return;
  if (step == CanvasOverlayStep::LintRings) {
    // The rings blink; the pen is left the same either way, so that a blink changes the rings
    // alone and what is drawn after them stays as it was.
    const CanvasStroke kept = canvas.stroke;
    // The window paints straight or through a recording of its frame; pages draw each ring.
    const bool window =
        !target.isPage() && (dynamic_cast<QtCanvasPainter*>(&canvas) || dynamic_cast<CanvasRecording*>(&canvas));
    if (int(m_phase) % 2 != 0 && window && !m_canvas.canvasScene().interimPaint()) {
      // The rings' picture is made with the paint that draws the view, also while they are off,
      // so that the tick that lays them never makes it.
      ringPicture(canvas, target.view);
    } else if (int(m_phase) % 2 == 0) {
      if (window) {
        TPathData whole;
        whole.MoveTo({0.0f, 0.0f});
        whole.LineTo({canvas.width(), 0.0f});
        whole.LineTo({canvas.width(), canvas.height()});
        whole.LineTo({0.0f, canvas.height()});
        whole.ClosePath();
        const CanvasPictureFill rings{
            ringPicture(canvas, target.view), {0.0f, 0.0f}, {canvas.width(), canvas.height()}};
        canvas.fillPathWithPicture(whole, rings, 1.0f);
      } else
        drawRings(canvas, target.view);
    }
    canvas.stroke = kept;
    canvas.stroke.thickness = 1.0f;
  }
}

void LintController::drawRings(CanvasPainter& canvas, const ViewTransform& view) const
{
  // Rings of one kind within a few pixels show as one: the thousands of warnings a dense drawing
  // seen whole puts in a few pixels are drawn once.
  std::unordered_set<uint64_t> drawn;
  for (const TLintWarning& w : m_warnings) {
    const TPointF p = view.worldToScreen(w.Point);
    // Rings off the canvas cost nothing on a large drawing seen in part.
    const float reach = kRingRadiusPx + 3.0f;
    if (p.x < -reach || p.y < -reach || p.x > canvas.width() + reach || p.y > canvas.height() + reach) continue;
    const auto pixel = [](float v) { return uint64_t(int64_t(std::lround(v / 4.0f)) + 1024) & 0xFFFFFu; };
    if (!drawn.insert((pixel(p.x) << 24) | (pixel(p.y) << 4) | uint64_t(w.Kind)).second) continue;
    canvas.stroke = {ringColor(w.Kind), 3.0f, TStrokeDash::Solid};
    canvas.drawEllipse(TRectF(p.x - kRingRadiusPx, p.y - kRingRadiusPx, p.x + kRingRadiusPx, p.y + kRingRadiusPx),
                       1.0f);
  }
}

std::shared_ptr<const CanvasPicture> LintController::ringPicture(const CanvasPainter& canvas, const ViewTransform& view)
{
  RingPicture& r = m_rings;
  const bool sameCanvas = r.image && r.width == canvas.width() && r.height == canvas.height() &&
                          r.deviceScale == canvas.deviceScale() && r.warnings == m_warningsRevision;
  if (sameCanvas && r.view == view) return r.image;
  // While the canvas shows the drawing through a picture moved or stretched to the view, the
  // rings' picture is moved and stretched alike (a dense drawing has hundreds of thousands of
  // rings), and drawn anew with everything once the view rests.
  if (sameCanvas && m_canvas.canvasScene().interimPaint() && r.view.scale.x > 0.0f && r.view.scale.y > 0.0f)
    if (const auto* kept = dynamic_cast<const QtCanvasPicture*>(r.image.get())) {
      QImage image(kept->image().size(), QImage::Format_ARGB32_Premultiplied);
      image.fill(Qt::transparent);
      QPainter painter(&image);
      painter.setRenderHint(QPainter::SmoothPixmapTransform);
      painter.scale(r.deviceScale, r.deviceScale);
      painter.translate(view.offset.x, view.offset.y);
      painter.scale(view.scale.x / r.view.scale.x, view.scale.y / r.view.scale.y);
      painter.translate(-r.view.offset.x, -r.view.offset.y);
      painter.drawImage(QRectF(0.0, 0.0, image.width() / r.deviceScale, image.height() / r.deviceScale), kept->image());
      painter.end();
      return std::make_shared<QtCanvasPicture>(std::move(image));
    }
  r = RingPicture{nullptr, view, canvas.width(), canvas.height(), canvas.deviceScale(), m_warningsRevision};
  // At device size, so that the rings are as sharp as when drawn straight on the canvas.
  const int w = std::max(1, int(std::ceil(r.width * r.deviceScale)));
  const int h = std::max(1, int(std::ceil(r.height * r.deviceScale)));
  QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    painter.scale(r.deviceScale, r.deviceScale);
    QtCanvasPainter rings(painter, r.width, r.height, r.deviceScale);
    drawRings(rings, view);
  }
  r.image = std::make_shared<QtCanvasPicture>(std::move(image));
  return r.image;
}

void LintController::collectBanners(std::vector<Banner>& banners)
{
  const SettingsState& settings = m_state.settings;
  if (!showing() || !settings.FOptions.ShowLintWarnings) return;
  if (!m_warnings.empty())
    banners.push_back({BannerRow::LintWarning, settings.translate("lintWarningBanner"), 0xFFFF0000});
  // Gaps left out are told below, in the same row.
  if (m_overlaidEnds > 0)
    banners.push_back({BannerRow::LintWarning,
                       settings.translateFormatted("lintGapsLeftOut", {std::to_string(m_overlaidEnds)}), 0xFFFF0000});
  // So are the shapes the first check of a pile left out.
  if (m_shapesLeftOut > 0)
    banners.push_back({BannerRow::LintWarning,
                       settings.translateFormatted("lintShapesLeftOut", {std::to_string(m_shapesLeftOut)}),
                       0xFFFF0000});
  // The hint of the hovered warning does not blink.
  const int hovered = m_state.paint.FLintHoveredIndex;
  if (hovered >= 0 && hovered < int(m_warnings.size())) {
    const TLintWarning& w = m_warnings[size_t(hovered)];
    banners.push_back(
        {BannerRow::LintHint, settings.translate(LintHintKey(w.Kind)) + "  " + w.Info, hintBackground(w.Kind)});
  }
}

} // namespace skivora::ui

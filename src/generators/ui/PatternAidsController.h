#pragma once
// The main window's part for the boundary frame, the dice cup and the letter-stamp simulator.
// "Draw Boundary" sits on the Tools menu and the right-hand panel; the cup and the stamp
// simulator are opened by the tools launcher through their actions.
//
// The cup runs the window's own tools (distance marks, the pricking tool with the pitch choices of
// its tab) and puts back every choice it touched however it ends: the palette entry, the pitch
// mode, the hole count, the sticky point. Its geometry errors are shown and nothing is drawn.
#include "document/ui/MainWindowFrame.h"
#include "generators/DiceCup.h"
#include "platform/PointF.h"

#include <QObject>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QToolButton;

namespace skivora {
class EditorState;
}

namespace skivora::ui {

class CanvasController;
class ExchangePrompts;
class PrickingController;
class TGlobalEdit;
class TfrmDiceCup;
class TfrmLetterStampSimulator;
class ToolsController;

class PatternAidsController final : public QObject, public WindowPart {
  Q_OBJECT
public:
  // A distance mark `distance` along the outline from `from`, at the crossing nearest `towards`,
  // in the current pen; returns the mark, null when there is no crossing.
  using DistanceMarker = std::function<TSK_Path*(TPointF from, TPointF towards, float distance)>;

  // globalEdit: the overlay editor the cup's length boxes open (none without it).
  PatternAidsController(EditorState& state, MainWindowFrame& frame, CanvasController& canvas, ToolsController& tools,
                        PrickingController& pricking, TGlobalEdit* globalEdit);
  ~PatternAidsController() override;

  QAction* actDrawBoundary = nullptr;
  QToolButton* btnDrawOuterOffsetEdge = nullptr; // the right-hand panel's button
  QAction* actSecret_MakeDiceCup = nullptr;
  QAction* actSecret_letter_stamp_simulator = nullptr;

  void btnDrawOuterOffsetEdgeClick();
  // What was drawn (shapes of the document as it stands right after), nullopt when nothing.
  std::optional<DiceCupShapes> actSecret_MakeDiceCupExecute();
  void actSecret_letter_stamp_simulatorExecute();

  TfrmDiceCup& diceCupDialog() { return *m_diceCup; }
  TfrmLetterStampSimulator& letterStampDialog() { return *m_letterStamps; }
  // The dialogs and messages; modal unless a test hands in its own.
  void setPrompts(std::unique_ptr<ExchangePrompts> prompts);
  // How the cup makes its side-seam marks.
  void setDistanceMarker(DistanceMarker marker) { m_distanceMarker = std::move(marker); }

private:
  class CupTools;
  QString text(const std::string& key, const QString& english) const;

  EditorState& m_state;
  MainWindowFrame& m_frame;
  CanvasController& m_canvas;
  ToolsController& m_tools;
  PrickingController& m_pricking;
  std::unique_ptr<ExchangePrompts> m_prompts;
  DistanceMarker m_distanceMarker;
  TfrmDiceCup* m_diceCup = nullptr; // children of the window
  TfrmLetterStampSimulator* m_letterStamps = nullptr;
};

} // namespace skivora::ui

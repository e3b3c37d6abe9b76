#pragma once
// The pricking tool in the main window: the pitch and corner choices of the pricking tab (beside
// the iron tree), the tool's clicks on the canvas with their status texts and undo steps, and
// the preview of the next stamp painted over the drawing.
#include "canvas/CanvasFeatures.h"
#include "canvas/CanvasScene.h"
#include "document/ui/MainWindowFrame.h"
#include "platform/PointF.h"
#include "tools/PrickingTool.h"

#include <QObject>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QRadioButton;

namespace skivora {
class EditorState;
struct HolePlacementContext;
} // namespace skivora

namespace skivora::ui {

class CanvasController;
class PrickingIronTree;
class TNumberBox;
class ToolsController;

class PrickingController final : public QObject, public WindowPart, public StitchingToolClicks, public CanvasOverlays {
  Q_OBJECT
public:
  // Shows a message the user must dismiss (a walk that ran in circles).
  using ShowMessage = std::function<void(const QString& text)>;

  PrickingController(EditorState& state, MainWindowFrame& frame, CanvasController& canvas, ToolsController& tools,
                     PrickingIronTree& tree, ShowMessage showMessage);
  ~PrickingController() override;

  // StitchingToolClicks
  void AutoPrickAt(float x, float y) override;
  const TIntersections* ReachCrossings() const override;

  // CanvasOverlays: the stamp preview.
  void paintOverlay(CanvasOverlayStep step, CanvasPainter& canvas, const PaintTarget& target) override;

  // Holes from a to b with the tab's current choices, as two clicks of the tool.
  void ConnectRoutePoints(TPointF a, TPointF b);
  void UpdatePrickingIronReach();
  // The tab's choices, lengths in millimetres.
  PrickingToolOptions options() const;

  // The stored choices shown at start, and stored back before the settings are written.
  void showSettings() override;
  void storeSettings();
  // The corner modes' texts in the interface language.
  void TranslateCornerModes();

  void rbFixedPitchChange();
  void rbSetNumOfHolesChange();
  void cmbCornerModeChange();
  void chkReduceOneBladeChange();
  void chkInvertedChange();

  QRadioButton* rbFixedPitch = nullptr; // the tree's, beside nbFixedPitchLen1
  QRadioButton* rbAutoPitchAdjust = nullptr;
  QRadioButton* rbSetNumOfHoles = nullptr;
  TNumberBox* nbNumOfStitchingHoles = nullptr;
  QComboBox* cmbCornerMode = nullptr;
  QLabel* lblCornerAngle = nullptr;
  TNumberBox* nbCornerAngle = nullptr;
  QCheckBox* chkReduceOneBlade = nullptr;
  // "Reverse": new holes are laid reversed (slanted the other way); off at every start.
  QCheckBox* chkInverted = nullptr;

private:
  EditorState& m_state;
  MainWindowFrame& m_frame;
  CanvasController& m_canvas;
  ToolsController& m_tools;
  PrickingIronTree& m_tree;
  ShowMessage m_showMessage;
  PrickingTool m_tool;

  void buildControls();
  // Runs a click (or two) of the tool and shows what it did.
  void apply(const PrickClickResult& result);
  template <class Action> void withPlacement(Action&& action);
};

} // namespace skivora::ui

#pragma once
// The drawing tools as the canvas input's click dispatch calls them: the line, rectangle,
// Bézier, circle and arc clicks with the option tabs' values of the moment. Other editing parts
// derive from it to add their own click actions.
#include "canvas/CanvasInputHost.h"
#include "canvas/DrawingToolSizes.h"
#include "tools/EditContext.h"

#include <functional>

namespace skivora {

class DrawingToolActions : public ToolClickActions {
public:
  // options: reads the option tabs when a click needs them.
  DrawingToolActions(EditContext ctx, std::function<DrawingToolOptions()> options);

  void AddLineOrRectPoint(TPointF p, bool isRect, ShiftState shift, bool raw, bool snapshot, bool select,
                          bool repaint) override;
  void AddBezierPoint(TPointF p, bool snapshot, bool repaint, bool select) override;
  std::vector<TSK_Path*> AddCircle(TPointF p, ShiftState shift, bool repaint, bool select) override;
  std::vector<std::unique_ptr<TSK_Path>> MakeCircle(TPointF p, ShiftState shift) override;
  TSK_Path* AddArcPoint(TPointF p, bool select) override;
  std::unique_ptr<TSK_Path> MakeArcPoint(TPointF p) override;
  bool IsLineHorizontalMode() const override;
  TPointF ConstrainDragPoint(TPointF from, TPointF p) override;

protected:
  EditContext m_ctx;
  std::function<DrawingToolOptions()> m_options;
};

} // namespace skivora

#pragma once
// The drawing tools as the canvas input's click dispatch calls them: the line, rectangle,
// Bézier, circle and arc clicks with the option tabs' values of the moment.
#include "canvas/DrawingToolSizes.h"
#include "canvas/ToolClicks.h"
#include "tools/EditContext.h"

#include <functional>

namespace skivora {

class DrawingToolActions final : public DrawingToolClicks {
public:
  // options: reads the option tabs when a click needs them.
  DrawingToolActions(EditContext ctx, std::function<DrawingToolOptions()> options);

  void AddLineOrRectPoint(TPointF p, bool rectangle, const ToolClickFlags& flags) override;
  void AddBezierPoint(TPointF p, const ToolClickFlags& flags) override;
  CreatedShapes AddCircle(TPointF p, const ToolClickFlags& flags) override;
  CreatedShapes AddArcPoint(TPointF p, const ToolClickFlags& flags) override;
  bool IsLineHorizontalMode() const override;
  TPointF ConstrainDragPoint(TPointF from, TPointF p) override;

private:
  EditContext m_ctx;
  std::function<DrawingToolOptions()> m_options;
};

} // namespace skivora

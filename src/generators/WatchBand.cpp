#include "generators/WatchBand.h"

#include "generators/PaletteEntryPen.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"

#include <memory>

namespace skivora {

float WatchBandRatio(float wrist)
{
  // A straight line through 0.827027 at 185 mm.
  const float k = -0.0011869273f;
  const float c = 0.827027f - k * 185.0f;
  return k * wrist + c;
}

WatchBandLengths CalculateWatchBand(const WatchBandInputs& in)
{
  WatchBandLengths out;
  out.EndTaperLen = 23.0f;
  out.CenterToEndLen = 55.0f;
  out.A_plus_B = in.wrist * WatchBandRatio(in.wrist);
  out.B_Len_center = out.A_plus_B / 5.0f * 2.0f;
  out.B_Len_end = out.B_Len_center + out.CenterToEndLen;
  out.Y_Center = in.lugWidth / 2.0f;
  out.total = in.watchLength + 4.0f + 4.0f + out.A_plus_B;
  return out;
}

std::vector<TSK_Path*> DrawWatchBand(const EditContext& ctx, LinePalette& palette, const WatchBandInputs& in,
                                     const WatchBandLengths& len)
{
  std::vector<TSK_Path*> added;
  if (ctx.document().count() > 0) return added;
  UndoStep step(ctx);

  const float Ww = in.lugWidth;
  const float Wb = in.buckleWidth;
  const float h = (Ww - Wb) / 2.0f;
  const float Bc = len.B_Len_center;
  const float Be = len.B_Len_end;
  const float T = len.EndTaperLen;
  const float Yc = len.Y_Center;

  const auto add = [&](std::unique_ptr<TSK_Path> shape) { added.push_back(ctx.addToDocument(std::move(shape))); };
  const auto line = [&](TPointF a, TPointF b) {
    auto s = ctx.newShape();
    s->drawLinePath(a, b);
    add(std::move(s));
  };
  // The outline: full lug width at x = 0, narrowing over 20 mm to the buckle width, ending in a
  // point over the last T millimetres.
  line({0, 0}, {20, h});
  line({20, h}, {Be - T, h});
  line({Be - T, h}, {Be, Yc});
  line({Be, Yc}, {Be - T, h + Wb});
  line({Be - T, h + Wb}, {20, h + Wb});
  line({20, h + Wb}, {0, Ww});
  // Five holes 7 mm apart about the middle hole.
  for (int i = 0; i < 5; ++i) {
    auto dot = ctx.newShape();
    dot->drawDotPath({Bc - 14.0f + 7.0f * float(i), Yc}, 0.5f);
    add(std::move(dot));
  }
  // The fold-over strip's edges.
  line({0, 0}, {-10, 0});
  line({0, Ww}, {-10, Ww});

  // The fold lines and the centre line on their own entry.
  const ShapePen fold = PaletteEntryPen(palette, kWatchBandFoldEntry);
  palette.SelectPalette(palette[fold.paletteIndex]);
  const auto foldLine = [&](TPointF a, TPointF b) {
    auto s = std::make_unique<TSK_Path>(fold.paletteIndex, fold.color, fold.thickness, fold.dash,
                                        ctx.document().getNextID());
    s->drawLinePath(a, b);
    add(std::move(s));
  };
  foldLine({0, 0}, {0, Ww});
  foldLine({-10, 0}, {-10, Ww});
  foldLine({-5, Ww / 2.0f}, {Be + 5.0f, Ww / 2.0f});
  palette.SelectPalette(palette[0]);

  ctx.UpdateIntersectionsOf(added);
  ctx.services.RefreshCanvas();
  step.changed();
  return added;
}

} // namespace skivora

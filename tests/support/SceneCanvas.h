#pragma once
// A canvas widget over a scene of its own, for the tests that paint: the editor's state with an
// empty drawing, the built-in palette and a paint-error log in a scratch folder. Shapes are added
// in a palette entry's colour and dash; the drawing owns them and frees them when it goes.
#include "canvas/CanvasScene.h"
#include "canvas/LinePalette.h"
#include "canvas/PaintErrorLog.h"
#include "canvas/ui/CanvasWidget.h"
#include "document/DocumentState.h"
#include "document/EditorState.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeKind.h"
#include "geometry/ShapeList.h"
#include "support/TestEnvironment.h"

#include <QImage>
#include <cstdint>
#include <memory>
#include <string>

namespace skivora::test {

struct SceneCanvas {
  explicit SceneCanvas(const std::string& name) : log{makeScratchFolder(name) / kPaintErrorLogName} {}

  EditorState state;
  TShapeList& list = *(state.document.PathList = std::make_unique<TShapeList>());
  LinePalette palette;
  PaintErrorLog log;
  CanvasScene scene{state, palette, log};
  ui::CanvasWidget widget{scene};

  TSK_Path& add(int32_t paletteIndex, float thickness = 1.5f)
  {
    const TDrawPallet& e = palette[paletteIndex];
    auto shape = std::make_unique<TSK_Path>(paletteIndex, e.GetColor(), thickness, e.FDash, list.getNextID());
    TSK_Path& added = *shape;
    list.add(std::move(shape), 0);
    return added;
  }
  // A stitching hole, a small dot of the holes' palette entry.
  TSK_Path& hole(TPointF c)
  {
    TSK_Path& s = add(LinePalette::kStitchHoleEntry);
    s.drawDotPath(c, 0.6f);
    s.FShapeType = TShapeKind::StitchHole;
    return s;
  }
  // What a paint event draws now, with whatever was asked for since the last one.
  QImage shown() { return widget.grab().toImage(); }
  QImage shownAnew()
  {
    widget.forgetPictures();
    widget.markSceneChanged();
    return shown();
  }
};

} // namespace skivora::test

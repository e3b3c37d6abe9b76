#pragma once
// An editor without a window for the generators' tests: the pen of new shapes is the current
// entry of a palette, as in the window, so the generators' choice of entries shows in the shapes.
#include "canvas/LinePalette.h"
#include "document/UndoState.h"
#include "tools/ToolTestSupport.h"

namespace skivora::test {

class PaletteServices : public RecordingServices {
public:
  explicit PaletteServices(const LinePalette& palette) : m_palette(palette) {}
  ShapePen currentPen() const override
  {
    const CurrentPen& p = m_palette.currentPen();
    return {m_palette.GetSelectedPalletIndex(), p.color, p.thickness, p.dash};
  }

private:
  const LinePalette& m_palette;
};

struct GeneratorEditor {
  EditorState state;
  LinePalette palette;
  PaletteServices services{palette};
  EditContext ctx{state, services};

  GeneratorEditor()
  {
    state.CreateDocument();
    TakeUndoSnapshot(ctx);
  }
  TShapeList& doc() { return *state.document.PathList; }
  int undoSteps() const { return int(state.undo.FUndoList.size()); }
};

} // namespace skivora::test

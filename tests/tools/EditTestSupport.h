#pragma once
// Drawings for the editing commands' tests: shapes added with the document's ids, stitching
// holes with a test iron, and the clipboard file in a scratch settings folder.
#include "ToolTestSupport.h"
#include "document/LayerState.h"
#include "document/SettingsState.h"
#include "document/StitchState.h"
#include "geometry/SKPath.h"
#include "stitching/PrickingIron.h"
#include "support/ShapeFactory.h"
#include "support/TestEnvironment.h"

#include <memory>
#include <string>

namespace skivora::test {

struct EditEditor : TestEditor {
  EditEditor()
  {
    state.settings.FAppDataPath = makeScratchFolder("settings");
    auto group = std::make_unique<TPrickingIronGroup>(false);
    group->PrickingIron().FName = "Diamond 3.85";
    group->PrickingIron().FBladeType = "D";
    group->PrickingIron().FPitch = 3.85f;
    state.stitch.FPrickingIronGroups.push_back(std::move(group));
    TakeUndoSnapshot(ctx);
  }

  TSK_Path* add(std::unique_ptr<TSK_Path> shape, bool selected = false, int32_t layer = -1)
  {
    shape->updateId(doc().getNextID());
    shape->SetSelected(selected);
    TSK_Path* s = shape.get();
    doc().add(std::move(shape), layer < 0 ? state.layers.FActiveLayer : layer);
    ctx.UpdateIntersectionsOf(s);
    return s;
  }

  TSK_Path* addHole(TPointF at, float rotation = 0, bool selected = false)
  {
    auto hole = std::make_unique<TSK_Path>(36, 0xFFFFFFFF, 0.5f, TStrokeDash::Solid, 0);
    hole->createStichPath(at, false, state.stitch.FPrickingIronGroups[0]->sharedPrickingIron(), rotation, 0);
    return add(std::move(hole), selected);
  }

  std::vector<int32_t> ids() const
  {
    std::vector<int32_t> out;
    for (const TSK_Path* s : *state.document.PathList) out.push_back(s->ID());
    return out;
  }
};

// Links a after b in the stitch order.
inline void link(TSK_Path& a, TSK_Path& b)
{
  a.FNextStitchID = b.ID();
  b.FPrevStitchID = a.ID();
}

} // namespace skivora::test

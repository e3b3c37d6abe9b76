#pragma once
// The tangent panel's work without its window: picking the inputs (circles and lines) from the
// selection, building the two- or three-primitive scene for them, closing the panel, and
// turning a picked construction into shapes of the document.
//
// The scenes live in the editor's state (EditState): at most one of them at a time, none while
// the panel is closed. The panel's hint (FGeomMessage) tells the user how many inputs are
// missing or too many.
#include "geometry/GeomTangentScene.h"
#include "geometry/GeomTangentScene3.h"
#include "tools/EditContext.h"

#include <functional>
#include <vector>

namespace skivora {

// The panel's options as its controls show them.
struct TangentPanelOptions {
  bool tangentCircle = true; // rbTG_TangentCircle; else the common tangent line
  TGeomTangentCircleFilter filter = tcfAll;
  bool arcMode = false;       // chkTG_ArcMode
  bool symmetryMode = false;  // chkTG_SymmetryMode
  bool fixedDiameter = false; // the circle tool's "Diameter:" box is ticked
  double diameterMm = 0.0;    // that box's value in millimetres
};

// The canvas transforms the scenes see positions through.
struct TangentSceneTransforms {
  std::function<TPointF(const TPointF& model)> worldToScreen;
  // Canvas point to model point; snapped to the drawing when `snap` is set.
  std::function<TPointF(const TPointF& canvasPoint, bool snap)> screenToWorld;
};

// What the panel's controls show after a rebuild.
struct TangentPanelLayout {
  bool arcAndSymmetryEnabled = false; // exactly two circles
  bool circleOptionsShown = true;     // LayoutTangentCircle2
  int inputs = 0;
};

// A shape is an input when it is a LINE or a circle: an ELLIPSE whose width and height agree
// within 0.001 mm.
bool IsTangentInput(const TSK_Path& shape);
TGeomPrimitive TangentPrimitiveOf(TSK_Path& shape);

// Rebuilds the scene from the selection: other selected shapes are deselected; two inputs give
// a two-primitive scene, three a three-primitive scene, any other count none and a hint. The
// new scene follows the last canvas position of the mouse at once.
TangentPanelLayout SetupTangentScene(const EditContext& ctx, const TangentPanelOptions& options,
                                     const TangentSceneTransforms& transforms, TPointF lastMousePos);
// Hides the hint and frees the scenes; the window then hides the panel and unticks its box.
void CloseTangentPanel(const EditContext& ctx);

// Ctrl+click: toggles the selection of the ellipses and lines among the hits; true when any
// changed (the caller then rebuilds the scene).
bool ToggleTangentInputs(const std::vector<TSK_Path*>& hits);
// A plain click resolves the highlighted construction of the scene there is. The scene is held
// outside the state while it reports, so a handler that closes the panel does not free it
// under its own feet; it goes once the report is done.
void ResolveTangentScene(EditorState& state, TPointF canvasPoint);

// The handlers of the scenes' reports: the new shapes with the current pen on the active layer,
// selected, then the panel closes and one undo step is taken when anything was added. They
// return the number of shapes added. The context is taken by value: the handler that calls them
// belongs to the scene, which the closing panel may free.
int AddSymmetricTangentShapes(EditContext ctx, const TGeomTangentScene& scene, const TGeomResolvedResult& res);
int AddTangentCircle(EditContext ctx, const tangent3::TGeomResolvedTangentCircle& circle);

} // namespace skivora

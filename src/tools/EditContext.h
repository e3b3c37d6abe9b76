#pragma once
// What the drawing tools and editing commands work on: the editor's state and the window's
// services. Commands are plain functions over an EditContext, so the window, the automation
// interface and the tests all run the same code; the window supplies the services (repaint,
// status line, the pen of the palette), a test a stand-in that records the calls.
#include "canvas/DrawingToolSizes.h"
#include "document/DocumentRepairs.h"
#include "platform/AlphaColor.h"
#include "platform/PointF.h"
#include "platform/StrokeDash.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TSK_Path;
class TShapeList;

namespace skivora {

class EditorState;

// The window's part in editing. Every hook has a default that does nothing, so a command runs
// without a window (tests, automation) and the window overrides what it shows.
class EditorServices {
public:
  virtual ~EditorServices() = default;

  // The chosen palette entry and its colour, thickness and dash.
  virtual ShapePen currentPen() const { return {}; }

  // Asks for a new picture of the canvas and its rulers.
  virtual void RefreshCanvas() {}
  // The status line describes the shape (selected or just made).
  virtual void ShowShapeInfo(TSK_Path& shape) { (void)shape; }
  // Enables the actions by the selection and the undo stacks.
  virtual void UpdateSelectionActions() {}
  virtual void RefreshLint() {}
  virtual void RefreshLayerList() {}
  // The busy cursor while a long step runs.
  virtual void setBusy(bool busy) { (void)busy; }

  // Stitching: the holes' order is repaired before a snapshot while stitches are shown.
  virtual bool isLeatherSimulatorActive() const { return false; }
  virtual bool FixStitchOrderIfBroken() { return false; }
  // A stitching run in progress ends (its reach-circle crossings are dropped).
  virtual void clearStitchIntersections() {}

  // Writes the status line's coordinate label (the arc tool shows its turning there).
  virtual void setStatusText(const std::string& text) { (void)text; }

  // Text editing ends (the edit box forgets the text shape).
  virtual void LeaveTextEditing() {}
  // Cached group outlines of these shapes' groups are dropped.
  virtual void ForgetGroupBounds(const std::vector<TSK_Path*>& shapes) { (void)shapes; }

  // Mandala mode: places the copies of a new path shape; false when mandala drawing is not
  // available, and the caller adds the shape itself.
  virtual bool AddMandalaPath(std::unique_ptr<TSK_Path>& shape)
  {
    (void)shape;
    return false;
  }
};

struct EditContext {
  EditorState& state;
  EditorServices& services;

  TShapeList& document() const;
  // A new shape of kind OTHER with the current pen and the document's next id.
  std::unique_ptr<TSK_Path> newShape() const;
  std::function<std::unique_ptr<TSK_Path>()> shapeFactory() const;
  // Adds the shape on the active layer; the document owns it from now on.
  TSK_Path* addToDocument(std::unique_ptr<TSK_Path> shape) const;
  // Brings the document's intersection list up to date for one shape, or drops its records.
  void UpdateIntersectionsOf(TSK_Path* shape) const;
  void RemoveIntersectionsOf(TSK_Path* shape) const;
  // The shape ends and intersections at p (the end-drag handles there).
  std::vector<TEdgeDraggingInfo> GetEdgeDragInfos(TPointF p) const;
  // The selection in document order, one shape per mandala; sets FSelectionCount.
  std::vector<TSK_Path*> GetSelectedShapes(bool excludeDots, bool excludeHoles) const;
  // EditorState::DeselectAll with these services.
  void DeselectAll() const;
};

} // namespace skivora

#pragma once
// What the drawing tools and editing commands work on: the editor's state and the window's
// services. Commands are plain functions over an EditContext, so the window, the automation
// interface and the tests all run the same code; the window supplies the services (repaint,
// status line, the pen of the palette), a test a stand-in that records the calls.
#include "canvas/DrawingToolSizes.h"
#include "document/DocumentRepairs.h"
#include "document/UndoHistory.h"
#include "platform/AlphaColor.h"
#include "platform/PointF.h"
#include "platform/StrokeDash.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class ITextOutlineProvider;
class TSK_Path;
class TShapeList;

namespace skivora {

class EditorState;
struct IntersectionWork;

// The window's part in editing, beyond its part in undo and redo: what it shows and the
// controls it owns. Model work (mandala copies, the stitch order, the intersections) is the
// commands' own and never goes through here; a run without a window supplies a stand-in.
class EditorServices : public UndoServices {
public:
  // The chosen palette entry and its colour, thickness and dash.
  virtual ShapePen currentPen() const = 0;

  // The status line describes the shape (selected or just made).
  virtual void ShowShapeInfo(TSK_Path& shape) = 0;

  // Writes the status line's coordinate label (the arc tool shows its turning there).
  virtual void setStatusText(const std::string& text) = 0;

  // A message box with the (translated) text; the command goes on once it is closed.
  virtual void ShowMessage(const std::string& text) = 0;

  // The glyph outlines text shapes are laid out from; null: texts keep their outlines and only
  // move.
  virtual const ITextOutlineProvider* textOutlines() const = 0;

  // A lone text was turned: the text panel's rotation box shows its rotation now.
  virtual void showTextRotation(float degrees) = 0;

  // The select tool is pressed (after a paste the pasted shapes are dragged with it).
  virtual void BackToSelectTool() = 0;

  // The tangent panel closed (a construction, Esc): the window hides it and unticks its box.
  virtual void TangentPanelClosed() = 0;
};

struct EditContext {
  EditorState& state;
  EditorServices& services;

  // The same editor for the undo history, which repairs the stitch order before a snapshot.
  operator UndoContext() const;

  TShapeList& document() const;
  // A new shape of kind OTHER with the current pen and the document's next id.
  std::unique_ptr<TSK_Path> newShape() const;
  std::function<std::unique_ptr<TSK_Path>()> shapeFactory() const;
  // Adds the shape on the active layer; the document owns it from now on.
  TSK_Path* addToDocument(std::unique_ptr<TSK_Path> shape) const;
  // Brings the document's intersection list up to date for one shape, or drops its records.
  void UpdateIntersectionsOf(TSK_Path* shape) const;
  void RemoveIntersectionsOf(TSK_Path* shape) const;
  // The same for many shapes at once (the cost grows with their neighbours, not the document).
  // With `work`, bounded and cancellable (an import).
  void UpdateIntersectionsOf(const std::vector<TSK_Path*>& shapes, IntersectionWork* work = nullptr) const;
  void RemoveIntersectionsOf(const std::vector<TSK_Path*>& shapes) const;
  // The shape ends and intersections at p (the end-drag handles there).
  std::vector<TEdgeDraggingInfo> GetEdgeDragInfos(TPointF p) const;
  // The selection in document order, one shape per mandala; sets FSelectionCount.
  std::vector<TSK_Path*> GetSelectedShapes(bool excludeDots, bool excludeHoles) const;
  // Every selected shape in document order, mandala copies and every kind included; reads no
  // shape while none is selected.
  std::vector<TSK_Path*> EverySelectedShape() const;
  // EditorState::DeselectAll with these services.
  void DeselectAll() const;
};

} // namespace skivora

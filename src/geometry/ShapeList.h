#pragma once
// TShapeList: the document in memory. The ordered shapes (document order = storing and painting
// order), the layers, the print pages, the memo, the change flag and times, and the counter
// that hands out shape, group and mandala ids.
//
// A list owns the shapes handed to it as std::unique_ptr (the document, undo snapshots) and
// only refers to shapes added by pointer (working lists such as a selection). Shapes leave a
// list in one way, removeShapes: its listeners are told, the crossing records of the shapes go
// from the document's intersection list, then the shapes leave and those it owns are freed (or,
// by takeShapes, handed to the caller).
// A shape is listed at most once.
#include "geometry/SKPath.h"
#include "geometry/ShapeListListener.h"
#include "platform/PointF.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Raised by the layer operations for an id that is already a layer (addLayer) or is not one
// (the setters); nothing is changed.
class ShapeListError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Looks up an interface text by language id and key; the translation table provides it.
using TranslationLookup = std::function<std::string(std::string_view langId, std::string_view key)>;

// English texts for the keys the document needs when no translation table is at hand.
std::string englishDocumentText(std::string_view langId, std::string_view key);

class TShapeList : public ShapeListenerHub {
public:
  // An empty document with the default layer (id 0).
  explicit TShapeList(TranslationLookup AMultilang = englishDocumentText, std::string ALangID = "en");
  TShapeList(const TShapeList&) = delete;
  TShapeList& operator=(const TShapeList&) = delete;
  // Tells the listeners that every shape leaves, then frees the shapes the list owns; the
  // intersection list is left alone (it may be gone already).
  ~TShapeList() override;

  // ---- the list of shapes ----
  int32_t count() const { return int32_t(m_items.size()); }
  bool isEmpty() const { return m_items.empty(); }
  TSK_Path* operator[](int32_t index) const { return m_items[size_t(index)]; }
  TSK_Path* at(int32_t index) const { return m_items.at(size_t(index)); }
  const std::vector<TSK_Path*>& items() const { return m_items; }
  auto begin() const { return m_items.begin(); }
  auto end() const { return m_items.end(); }
  // Grows with every change of which shapes are listed or of their order (not of the shapes
  // themselves, which the listeners are told): a holder of positions that sees the same
  // revision knows they still hold without comparing the list.
  uint64_t orderRevision() const { return m_orderRevision; }
  // Appends a reference without touching the shape's layer; returns the index.
  int32_t append(TSK_Path* shape);
  void insert(int32_t index, TSK_Path* shape);
  // The shape at index leaves the list (removeShapes).
  void removeAt(int32_t index);
  // The shape leaves the list (removeShapes); returns its former index or -1.
  int32_t remove(const TSK_Path* shape);
  int32_t indexOf(const TSK_Path* shape) const;
  // Whether the list owns (frees) the shape; only the geometry changes of owned shapes are told
  // to the listeners.
  bool owns(const TSK_Path& shape) const { return shape.m_owner == this; }
  void move(int32_t curIndex, int32_t newIndex);
  void exchange(int32_t index1, int32_t index2);
  void sort(const std::function<bool(const TSK_Path*, const TSK_Path*)>& less);
  // Puts the listed shapes in the given order. `order` must hold every listed shape exactly once;
  // otherwise std::invalid_argument is thrown and nothing changes.
  void rearrange(std::vector<TSK_Path*> order);
  // Every shape leaves the list (removeShapes).
  void clear();

  // Sets the shape's layer and appends a reference to it; returns its index.
  int32_t add(TSK_Path* shape, int32_t layer);
  // The same for a shape the list owns from now on.
  int32_t add(std::unique_ptr<TSK_Path> shape, int32_t layer);

  // The one way shapes leave the list: the listeners are told, the shapes' records leave the
  // intersection list, the shapes leave the list and those it owns are freed. Shapes that are
  // not listed are ignored.
  void removeShapes(const std::vector<TSK_Path*>& shapes);
  // removeShapes, except that the leaving shapes the list owns are not freed but handed over, in
  // list order (the others just leave).
  std::vector<std::unique_ptr<TSK_Path>> takeShapes(const std::vector<TSK_Path*>& shapes);
  // removeShapes, except that the shapes' records stay in the intersection list, naming shapes
  // that are gone: for a caller that takes them out itself in the same step, together with other
  // changes to the list, in one pass over it.
  void removeShapesKeepingRecords(const std::vector<TSK_Path*>& shapes);

  // ---- crossing records ----
  // The document's intersection list, whose records of leaving shapes go with them; null for
  // none. The list must outlive this link (set null before it goes).
  void setIntersections(TIntersections* intersections) { m_intersections = intersections; }

  // ---- layers ----
  // layerId < 0: a new layer with the largest id + 1 (the smallest free id when a layer has the
  // largest id there is), named by "lblLayerCaption", a blank and id + 1, visible (name and
  // visible are ignored). Otherwise the layer as given. Throws ShapeListError, changing nothing,
  // when the id is already a layer.
  int32_t addLayer(int32_t layerId, const std::string& name, bool visible);
  // Forgets the layer; its shapes are the caller's business. Unknown ids are ignored.
  void deleteLayer(int32_t layerId);
  // Moves the layer at position `from` of the display order to position `to`; positions out of
  // range throw std::out_of_range.
  void moveLayer(int32_t from, int32_t to);
  // Adds a visible layer "Layer <id + 1>" for every layer id of a shape not known yet.
  void restoreLayers();
  // Replaces the layer tables by copies of another document's.
  void copyLayersFrom(const TShapeList& AShapeList);
  // The layer tables equal another document's, as copyLayersFrom would leave them.
  bool sameLayersAs(const TShapeList& other) const;
  const std::vector<int32_t>& Layers() const { return FLayers; }
  bool hasLayer(int32_t id) const { return FLayerDict.count(id) != 0; }

  bool GetlayerVisible(int32_t id) const;       // false for an unknown id
  bool GetIsIndependentLayer(int32_t id) const; // false for an unknown id
  std::string GetLayerName(int32_t id) const;   // empty for an unknown id
  // The setters change a known layer only; an unknown id throws ShapeListError.
  void SetlayerVisible(int32_t id, bool Value);
  void SetIsIndependentLayer(int32_t id, bool Value);
  void SetLayerName(int32_t id, const std::string& Value);

  // ---- document ----
  // Every shape leaves (removeShapes) and the document is back to one default layer and one
  // print page. The id counter is kept: ids keep growing over the whole run.
  void clearAll();
  // The rest of clearAll: the memo, layers, print pages, change flag and times go back; the
  // shapes stay.
  void clearAllButShapes();
  // Back to one print page: offset (0, 0), printed, scale mark 0.
  void clearPrintPagesInfo();
  void countNumOfAlwaysShowStitchSimulator();
  // The next id for a shape, group or mandala (the first in a new document is 1). Once the
  // counter has reached the largest id (a file may carry it), the lowest ids that no shape or
  // group uses and that were not handed out since are taken instead. Throws ShapeListError
  // ("No shape id is left") only when no id is free at all.
  int32_t getNextID();
  // `count` ids at once, as that many getNextID calls give them, in one pass over the shapes.
  std::vector<int32_t> getNextIDs(size_t count);
  // The id counter from the largest shape id and group id (0 for none).
  void updateLastID();

  // Per print page, all three of the same length.
  std::vector<TPointF>& PrintOffset() { return FPrintOffset; }
  const std::vector<TPointF>& PrintOffset() const { return FPrintOffset; }
  std::vector<bool>& PrintTarget() { return FPrintTarget; }
  const std::vector<bool>& PrintTarget() const { return FPrintTarget; }
  std::vector<int32_t>& PrintScalePos() { return FPrintScalePos; }
  const std::vector<int32_t>& PrintScalePos() const { return FPrintScalePos; }
  // Nested documents; the program keeps this empty.
  const std::vector<std::unique_ptr<TShapeList>>& SubGroups() const { return FSubGroups; }

  // Read and written directly.
  bool FIsChanged = false;
  double FLastChangeTime = 0.0; // days since 1899-12-30
  double FLastSavedTime = 0.0;
  double FLastOperatedTime = 0.0;
  std::string FLangID;
  int32_t FNumAlwaysShowStitchSimulator = 0;
  std::string FMemo;
  int32_t FLastID = 0; // the last id handed out

private:
  // removeShapes; the owned shapes go to `taken` when given, else they are freed.
  void removeListed(const std::vector<TSK_Path*>& shapes, std::vector<std::unique_ptr<TSK_Path>>* taken,
                    bool dropRecords = true);
  std::vector<TSK_Path*> m_items;
  uint64_t m_orderRevision = 0;
  // The shapes this list frees are those whose m_owner is this list: no table to keep beside the
  // order, and a shape learns its owner where it is touched anyway. The count spares lists that
  // only refer to shapes from looking at them at all.
  size_t m_ownedCount = 0;
  TIntersections* m_intersections = nullptr;
  std::unordered_map<int32_t, std::string> FLayerDict;
  std::vector<int32_t> FLayers;
  std::unordered_map<int32_t, bool> FLayerVisible;
  std::unordered_map<int32_t, bool> FIsIndependentLayer;
  TranslationLookup FMultiLang;
  std::vector<std::unique_ptr<TShapeList>> FSubGroups;
  std::vector<int32_t> FPrintScalePos;
  std::vector<bool> FPrintTarget;
  std::vector<TPointF> FPrintOffset;

  // Where the search for unused ids goes on once the counter is at the largest id.
  int64_t m_freeIdSearchStart = 1;

  void clearLayerTables();
  // The smallest id >= 0 no layer has.
  int32_t firstFreeLayerId() const;
};

// The distinct group ids (>= 1) of the document's shapes in order of first appearance.
std::vector<int32_t> GetGroupIDs(const TShapeList& list);

// The shape part of deselecting everything: selection and click flags off.
void DeselectShapes(const TShapeList& document);

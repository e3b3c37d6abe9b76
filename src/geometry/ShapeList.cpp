#include "geometry/ShapeList.h"

#include "platform/FlatSet.h"

#include <algorithm>
#include <climits>
#include <iterator>
#include <unordered_set>

namespace {

constexpr const char* kLayerCaptionKey = "lblLayerCaption";

void checkIndex(int32_t index, size_t size)
{
  if (index < 0 || size_t(index) >= size)
    throw std::out_of_range("Shape list index " + std::to_string(index) + " is out of range");
}

// The requested shapes that the list holds, in list order, each once. Requests mostly come in
// list order already (a search over the list found them): then one walk beside the list answers,
// without a table of every requested shape.
std::vector<TSK_Path*> listedInOrder(const std::vector<TSK_Path*>& items, const std::vector<TSK_Path*>& requested)
{
  std::vector<TSK_Path*> listed;
  listed.reserve(std::min(items.size(), requested.size()));
  size_t next = 0;
  for (TSK_Path* shape : items) {
    if (next == requested.size()) break;
    if (requested[next] == shape) {
      listed.push_back(shape);
      ++next;
    }
  }
  if (next == requested.size()) return listed;
  const PointerSet<const TSK_Path> wanted(requested);
  listed.clear();
  for (TSK_Path* shape : items)
    if (wanted.contains(shape)) listed.push_back(shape);
  return listed;
}

// The leaving shapes out of the list, keeping the order of the others. They come in list order,
// so one walk takes them out unless the list was rearranged meanwhile.
void dropInOrder(std::vector<TSK_Path*>& items, const ShapeRemoval& removal)
{
  const std::vector<TSK_Path*>& leaving = removal.shapes();
  size_t next = 0;
  size_t kept = 0;
  for (TSK_Path* shape : items) {
    if (next < leaving.size() && leaving[next] == shape)
      ++next;
    else
      items[kept++] = shape;
  }
  items.resize(kept);
  if (next < leaving.size())
    items.erase(std::remove_if(items.begin(), items.end(), [&removal](TSK_Path* s) { return removal.contains(s); }),
                items.end());
}

} // namespace

std::string englishDocumentText(std::string_view, std::string_view key)
{
  if (key == kLayerCaptionKey) return "Layer";
  return std::string(key);
}

TShapeList::TShapeList(TranslationLookup AMultilang, std::string ALangID)
    : FLangID(std::move(ALangID)), FMultiLang(std::move(AMultilang))
{
  if (!FMultiLang) FMultiLang = englishDocumentText;
  addLayer(-1, "", true);
}

TShapeList::~TShapeList()
{
  if (hasListeners()) tellShapesLeaving(ShapeRemoval(m_items));
  if (m_ownedCount > 0)
    for (TSK_Path* shape : m_items)
      if (shape->m_owner == this) delete shape;
}

int32_t TShapeList::append(TSK_Path* shape)
{
  m_items.push_back(shape);
  ++m_orderRevision;
  if (hasListeners()) tellShapeChanged(*shape);
  return int32_t(m_items.size()) - 1;
}

void TShapeList::insert(int32_t index, TSK_Path* shape)
{
  if (index < 0 || size_t(index) > m_items.size())
    throw std::out_of_range("Shape list index " + std::to_string(index) + " is out of range");
  m_items.insert(m_items.begin() + index, shape);
  ++m_orderRevision;
  if (hasListeners()) tellShapeChanged(*shape);
}

void TShapeList::removeAt(int32_t index)
{
  checkIndex(index, m_items.size());
  removeShapes({m_items[size_t(index)]});
}

int32_t TShapeList::remove(const TSK_Path* shape)
{
  const int32_t index = indexOf(shape);
  if (index >= 0) removeShapes({m_items[size_t(index)]});
  return index;
}

void TShapeList::clear()
{
  removeShapes(m_items);
}

void TShapeList::removeShapes(const std::vector<TSK_Path*>& shapes)
{
  removeListed(shapes, nullptr);
}

std::vector<std::unique_ptr<TSK_Path>> TShapeList::takeShapes(const std::vector<TSK_Path*>& shapes)
{
  std::vector<std::unique_ptr<TSK_Path>> taken;
  removeListed(shapes, &taken);
  return taken;
}

void TShapeList::removeShapesKeepingRecords(const std::vector<TSK_Path*>& shapes)
{
  removeListed(shapes, nullptr, false);
}

void TShapeList::removeListed(const std::vector<TSK_Path*>& shapes, std::vector<std::unique_ptr<TSK_Path>>* taken,
                              bool dropRecords)
{
  if (shapes.empty() || m_items.empty()) return;
  // Only listed shapes leave, in list order.
  std::vector<TSK_Path*> leaving = listedInOrder(m_items, shapes);
  if (leaving.empty()) return;
  const ShapeRemoval removal(std::move(leaving));

  tellShapesLeaving(removal);
  if (dropRecords && m_intersections && m_intersections->Count() > 0)
    m_intersections->removeIf(
        [&removal](const TIntersection& r) { return removal.contains(r.FPath1) || removal.contains(r.FPath2); });
  dropInOrder(m_items, removal);
  ++m_orderRevision;
  if (m_ownedCount == 0) return;
  if (taken) taken->reserve(removal.shapes().size());
  for (TSK_Path* shape : removal.shapes()) {
    if (shape->m_owner != this) continue;
    --m_ownedCount;
    if (taken) {
      shape->m_owner = nullptr;
      taken->emplace_back(shape);
    } else {
      delete shape;
    }
  }
}

int32_t TShapeList::indexOf(const TSK_Path* shape) const
{
  auto it = std::find(m_items.begin(), m_items.end(), shape);
  return it == m_items.end() ? -1 : int32_t(it - m_items.begin());
}

void TShapeList::move(int32_t curIndex, int32_t newIndex)
{
  if (curIndex == newIndex) return;
  checkIndex(curIndex, m_items.size());
  checkIndex(newIndex, m_items.size());
  TSK_Path* shape = m_items[size_t(curIndex)];
  m_items.erase(m_items.begin() + curIndex);
  m_items.insert(m_items.begin() + newIndex, shape);
  ++m_orderRevision;
}

void TShapeList::exchange(int32_t index1, int32_t index2)
{
  checkIndex(index1, m_items.size());
  checkIndex(index2, m_items.size());
  std::swap(m_items[size_t(index1)], m_items[size_t(index2)]);
  ++m_orderRevision;
}

void TShapeList::sort(const std::function<bool(const TSK_Path*, const TSK_Path*)>& less)
{
  std::stable_sort(m_items.begin(), m_items.end(), less);
  ++m_orderRevision;
}

void TShapeList::rearrange(std::vector<TSK_Path*> order)
{
  if (order == m_items) return;
  // The same shapes as often each (a list may hold a shape twice, or a null): the new order is
  // walked beside the list, pairing each shape with the next listed one where they agree; what
  // is left unpaired on either side must then be the same shapes. A new order that takes a few
  // shapes from the end of the list to other places (shapes just added where they belong) pairs
  // all the others and sorts only those few.
  bool valid = order.size() == m_items.size();
  if (valid) {
    std::vector<const TSK_Path*> given;
    size_t paired = 0;
    for (TSK_Path* shape : order) {
      if (paired < m_items.size() && shape == m_items[paired])
        ++paired;
      else
        given.push_back(shape);
    }
    std::vector<const TSK_Path*> held(m_items.begin() + std::ptrdiff_t(paired), m_items.end());
    std::sort(given.begin(), given.end());
    std::sort(held.begin(), held.end());
    valid = given == held;
  }
  if (!valid) throw std::invalid_argument("A new order must name every listed shape once");
  m_items = std::move(order);
  ++m_orderRevision;
}

int32_t TShapeList::add(TSK_Path* shape, int32_t layer)
{
  shape->FLayerID = layer;
  return append(shape);
}

int32_t TShapeList::add(std::unique_ptr<TSK_Path> shape, int32_t layer)
{
  if (!shape) throw std::invalid_argument("A document cannot hold a missing shape");
  TSK_Path* raw = shape.get();
  // Listed first: should listing fail, the caller's pointer still frees the shape.
  const int32_t index = add(raw, layer);
  shape.release();
  raw->m_owner = this;
  ++m_ownedCount;
  return index;
}

int32_t TShapeList::addLayer(int32_t layerId, const std::string& name, bool visible)
{
  int32_t id = layerId;
  std::string layerName = name;
  bool layerVisible = visible;
  if (layerId < 0) {
    int32_t largest = -1;
    for (int32_t known : FLayers) largest = std::max(largest, known);
    // A file may hold a layer of the largest id: then the first id no layer has.
    id = largest < INT32_MAX ? largest + 1 : firstFreeLayerId();
    layerName = FMultiLang(FLangID, kLayerCaptionKey) + " " + std::to_string(int64_t(id) + 1);
    layerVisible = true;
  }
  // Checked before anything changes, so a refused id leaves the four tables in step; the order
  // holds the same ids as the tables, so it needs no walk of its own.
  if (FLayerDict.count(id) || FLayerVisible.count(id) || FIsIndependentLayer.count(id))
    throw ShapeListError("Layer " + std::to_string(id) + " already exists");
  FLayers.push_back(id);
  FLayerDict.emplace(id, std::move(layerName));
  FLayerVisible.emplace(id, layerVisible);
  FIsIndependentLayer.emplace(id, false);
  return id;
}

int32_t TShapeList::firstFreeLayerId() const
{
  std::vector<int32_t> ids;
  ids.reserve(FLayers.size());
  for (int32_t known : FLayers)
    if (known >= 0) ids.push_back(known);
  std::sort(ids.begin(), ids.end());
  int32_t free = 0;
  for (int32_t known : ids) {
    if (known > free) break;
    if (known == free) {
      if (free == INT32_MAX) throw ShapeListError("No layer id is left for a new layer");
      ++free;
    }
  }
  return free;
}

void TShapeList::deleteLayer(int32_t layerId)
{
  FLayerVisible.erase(layerId);
  FIsIndependentLayer.erase(layerId);
  FLayerDict.erase(layerId);
  // From the back: merging every layer into the first deletes the last again and again.
  auto it = std::find(FLayers.rbegin(), FLayers.rend(), layerId);
  if (it != FLayers.rend()) FLayers.erase(std::next(it).base());
}

void TShapeList::moveLayer(int32_t from, int32_t to)
{
  checkIndex(from, FLayers.size());
  checkIndex(to, FLayers.size());
  const int32_t id = FLayers[size_t(from)];
  FLayers.erase(FLayers.begin() + from);
  FLayers.insert(FLayers.begin() + to, id);
}

void TShapeList::restoreLayers()
{
  for (const TSK_Path* shape : m_items) {
    const int32_t id = shape->FLayerID;
    // A table lookup: a file of many shapes on many layers is not walked again per shape.
    if (hasLayer(id)) continue;
    FLayers.push_back(id);
    FLayerVisible[id] = true;
    FLayerDict[id] = "Layer " + std::to_string(int64_t(id) + 1);
    FIsIndependentLayer[id] = false;
  }
}

void TShapeList::copyLayersFrom(const TShapeList& AShapeList)
{
  if (&AShapeList == this) return;
  clearLayerTables();
  FLayers = AShapeList.FLayers;
  FLayerDict = AShapeList.FLayerDict;
  FLayerVisible = AShapeList.FLayerVisible;
  FIsIndependentLayer = AShapeList.FIsIndependentLayer;
}

bool TShapeList::sameLayersAs(const TShapeList& other) const
{
  return FLayers == other.FLayers && FLayerDict == other.FLayerDict && FLayerVisible == other.FLayerVisible &&
         FIsIndependentLayer == other.FIsIndependentLayer;
}

bool TShapeList::GetlayerVisible(int32_t id) const
{
  auto it = FLayerVisible.find(id);
  return it != FLayerVisible.end() && it->second;
}

bool TShapeList::GetIsIndependentLayer(int32_t id) const
{
  auto it = FIsIndependentLayer.find(id);
  return it != FIsIndependentLayer.end() && it->second;
}

std::string TShapeList::GetLayerName(int32_t id) const
{
  auto it = FLayerDict.find(id);
  return it == FLayerDict.end() ? std::string() : it->second;
}

void TShapeList::SetlayerVisible(int32_t id, bool Value)
{
  auto it = FLayerVisible.find(id);
  if (it == FLayerVisible.end()) throw ShapeListError("Layer " + std::to_string(id) + " does not exist");
  it->second = Value;
}

void TShapeList::SetIsIndependentLayer(int32_t id, bool Value)
{
  auto it = FIsIndependentLayer.find(id);
  if (it == FIsIndependentLayer.end()) throw ShapeListError("Layer " + std::to_string(id) + " does not exist");
  it->second = Value;
}

void TShapeList::SetLayerName(int32_t id, const std::string& Value)
{
  auto it = FLayerDict.find(id);
  if (it == FLayerDict.end()) throw ShapeListError("Layer " + std::to_string(id) + " does not exist");
  it->second = Value;
}

void TShapeList::clearAll()
{
  clear();
  clearAllButShapes();
}

void TShapeList::clearAllButShapes()
{
  FMemo.clear();
  clearLayerTables();
  addLayer(-1, "", true);
  clearPrintPagesInfo();
  FIsChanged = false;
  FLastChangeTime = 0.0;
  FLastSavedTime = 0.0;
  FLastOperatedTime = 0.0;
  FNumAlwaysShowStitchSimulator = 0;
}

void TShapeList::clearPrintPagesInfo()
{
  FPrintOffset.assign(1, TPointF(0.0f, 0.0f));
  FPrintTarget.assign(1, true);
  FPrintScalePos.assign(1, 0);
}

void TShapeList::countNumOfAlwaysShowStitchSimulator()
{
  FNumAlwaysShowStitchSimulator = int32_t(
      std::count_if(m_items.begin(), m_items.end(), [](const TSK_Path* s) { return s->FAlwaysShowStitchSimulator; }));
}

int32_t TShapeList::getNextID()
{
  if (FLastID < INT32_MAX) return ++FLastID;
  return getNextIDs(1).front();
}

std::vector<int32_t> TShapeList::getNextIDs(size_t count)
{
  std::vector<int32_t> ids;
  ids.reserve(count);
  while (ids.size() < count && FLastID < INT32_MAX) ids.push_back(++FLastID);
  if (ids.size() == count) return ids;

  // The counter cannot go on without wrapping round to negative ids: the gaps below it serve,
  // from where the last search stopped, so an id handed out but not yet used is not given twice.
  std::vector<int32_t> used(ids);
  used.reserve(ids.size() + 2 * m_items.size());
  for (const TSK_Path* shape : m_items) {
    if (shape->ID() >= 1) used.push_back(shape->ID());
    if (shape->FGroupID >= 1) used.push_back(shape->FGroupID);
  }
  std::sort(used.begin(), used.end());
  int64_t candidate = m_freeIdSearchStart;
  auto next = std::lower_bound(used.begin(), used.end(), candidate);
  for (; ids.size() < count && candidate <= INT32_MAX; ++candidate) {
    while (next != used.end() && *next < candidate) ++next;
    if (next != used.end() && *next == candidate) continue;
    ids.push_back(int32_t(candidate));
  }
  m_freeIdSearchStart = candidate;
  if (ids.size() < count) throw ShapeListError("No shape id is left");
  return ids;
}

void TShapeList::updateLastID()
{
  int32_t last = 0;
  for (const TSK_Path* shape : m_items) last = std::max({last, shape->ID(), shape->FGroupID});
  FLastID = last;
  m_freeIdSearchStart = 1; // every id in use is a shape's or a group's now
}

void TShapeList::clearLayerTables()
{
  FLayers.clear();
  FLayerDict.clear();
  FLayerVisible.clear();
  FIsIndependentLayer.clear();
}

std::vector<int32_t> GetGroupIDs(const TShapeList& list)
{
  std::vector<int32_t> ids;
  std::unordered_set<int32_t> seen;
  for (const TSK_Path* shape : list)
    if (shape->FGroupID >= 1 && seen.insert(shape->FGroupID).second) ids.push_back(shape->FGroupID);
  return ids;
}

void DeselectShapes(const TShapeList& document)
{
  for (TSK_Path* shape : document) {
    shape->FIsManuallyClicked = false;
    if (!shape->FSelected) continue;
    shape->SetSelected(false);
  }
}

// The document list: its default layer and layer naming through the translation lookup, layer
// ids after additions and deletions, addLayer refusing a duplicate without changing anything,
// restoreLayers, the id counter (kept by clearAll), print pages, group ids; that a list frees
// exactly the shapes it owns, each once (or hands them over, takeShapes), and tells its listeners
// before shapes leave while the shapes and their crossing records are intact, and of each change
// to a shape's fields besides its geometry (selection, click mark, a stored point or line
// parameters a question brings up to date, stitch links, thread, symmetry mark, a hole's thread
// points) that changes a value.
#include "geometry/ShapeList.h"

#include "translations/TMultiLang.h"

#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <stdexcept>
#include <vector>

namespace {

std::unique_ptr<TSK_Path> shape(int32_t id, int32_t groupId = 0)
{
  auto s = std::make_unique<TSK_Path>(0, TAlphaColors::Black, 1.0f, TStrokeDash::Solid, id);
  s->FGroupID = groupId;
  return s;
}

// Shapes kept alive by the test itself, for lists that only refer to them.
struct OwnedShapes {
  std::vector<std::unique_ptr<TSK_Path>> shapes;
  TSK_Path* add(int32_t id, int32_t groupId = 0)
  {
    shapes.push_back(shape(id, groupId));
    return shapes.back().get();
  }
};

// A shape that counts its own freeing in the test's tally, by id.
class CountedShape : public TSK_Path {
public:
  CountedShape(int32_t id, std::map<int32_t, int>& frees)
      : TSK_Path(0, TAlphaColors::Black, 1.0f, TStrokeDash::Solid, id), m_frees(frees)
  {
  }
  ~CountedShape() override { ++m_frees[ID()]; }

private:
  std::map<int32_t, int>& m_frees;
};

// Counted shapes with ids 1 .. count, owned by the list; the shapes in id order.
std::vector<TSK_Path*> addCounted(TShapeList& list, int32_t count, std::map<int32_t, int>& frees)
{
  std::vector<TSK_Path*> shapes;
  for (int32_t id = 1; id <= count; ++id) {
    auto owned = std::make_unique<CountedShape>(id, frees);
    shapes.push_back(owned.get());
    list.add(std::move(owned), 0);
  }
  return shapes;
}

// Records what it is told, reading every leaving shape and its records.
class RecordingListener : public ShapeListListener {
public:
  std::vector<std::vector<int32_t>> told;
  const TIntersections* records = nullptr;
  int recordsSeen = 0;

  void shapesLeaving(const ShapeRemoval& removal) override
  {
    std::vector<int32_t> ids;
    for (const TSK_Path* shape : removal.shapes()) ids.push_back(shape->ID());
    told.push_back(ids);
    if (!records) return;
    for (const auto& r : *records)
      if (removal.contains(r->FPath1) || removal.contains(r->FPath2)) ++recordsSeen;
  }
};

std::string germanLookup(std::string_view langId, std::string_view key)
{
  if (langId == "de" && key == "lblLayerCaption") return "Ebene";
  return "?";
}

} // namespace

TEST(ShapeListLayers, NewDocumentHasOneDefaultLayer)
{
  TShapeList doc;
  ASSERT_EQ(doc.Layers(), std::vector<int32_t>{0});
  EXPECT_EQ(doc.GetLayerName(0), "Layer 1");
  EXPECT_TRUE(doc.GetlayerVisible(0));
  EXPECT_FALSE(doc.GetIsIndependentLayer(0));
  EXPECT_EQ(doc.count(), 0);
  EXPECT_EQ(doc.FLastID, 0);
  EXPECT_TRUE(doc.PrintOffset().empty());
  EXPECT_EQ(doc.getNextID(), 1);
  EXPECT_EQ(doc.getNextID(), 2);
  EXPECT_EQ(doc.getNextID(), 3);

  TShapeList german(germanLookup, "de");
  EXPECT_EQ(german.GetLayerName(0), "Ebene 1");
  EXPECT_EQ(german.FLangID, "de");
}

TEST(ShapeListLayers, NamesComeFromTheTranslationTable)
{
  skivora::TMultiLang multiLang;
  const TranslationLookup lookup = [&multiLang](std::string_view langId, std::string_view key) {
    return multiLang.getTranslation(langId, key);
  };
  TShapeList doc(lookup, "ja");
  EXPECT_EQ(doc.GetLayerName(0), multiLang.getTranslation("ja", "lblLayerCaption") + " 1");
  EXPECT_EQ(TShapeList(lookup, "en").GetLayerName(0), "Layer 1");
}

TEST(ShapeListLayers, NewLayerIdsAndNames)
{
  TShapeList doc(germanLookup, "de");
  EXPECT_EQ(doc.addLayer(4, "Four", true), 4);
  EXPECT_EQ(doc.addLayer(-1, "ignored", false), 5);
  EXPECT_EQ(doc.GetLayerName(5), "Ebene 6");
  EXPECT_TRUE(doc.GetlayerVisible(5));

  EXPECT_EQ(doc.addLayer(7, "Seven", false), 7);
  EXPECT_EQ(doc.GetLayerName(7), "Seven");
  EXPECT_FALSE(doc.GetlayerVisible(7));
  EXPECT_FALSE(doc.GetIsIndependentLayer(7));
  EXPECT_EQ(doc.Layers(), (std::vector<int32_t>{0, 4, 5, 7}));

  doc.deleteLayer(7);
  doc.deleteLayer(5);
  EXPECT_EQ(doc.addLayer(-1, "", true), 5); // largest remaining id + 1
  doc.deleteLayer(99);
  EXPECT_EQ(doc.Layers(), (std::vector<int32_t>{0, 4, 5}));
  EXPECT_EQ(doc.GetLayerName(7), "");
  EXPECT_FALSE(doc.hasLayer(7));
}

TEST(ShapeListLayers, ANewLayerBesideALayerOfTheLargestIdTakesTheFirstFreeId)
{
  // A file may name layer 2147483647: adding a layer then failed, and the window closed.
  TShapeList doc(germanLookup, "de");
  doc.addLayer(INT32_MAX, "Last", true);
  doc.addLayer(1, "One", true);
  EXPECT_EQ(doc.addLayer(-1, "", true), 2);
  EXPECT_EQ(doc.GetLayerName(2), "Ebene 3");
  EXPECT_EQ(doc.addLayer(-1, "", true), 3);
  doc.deleteLayer(0);
  EXPECT_EQ(doc.addLayer(-1, "", true), 0);
  EXPECT_EQ(doc.Layers(), (std::vector<int32_t>{INT32_MAX, 1, 2, 3, 0}));

  TShapeList nearTheEnd(germanLookup, "de");
  nearTheEnd.addLayer(INT32_MAX - 1, "", true);
  EXPECT_EQ(nearTheEnd.addLayer(-1, "", true), INT32_MAX);
  EXPECT_EQ(nearTheEnd.GetLayerName(INT32_MAX), "Ebene 2147483648");
}

TEST(ShapeListLayers, DuplicateIdIsRefusedBeforeAnythingChanges)
{
  TShapeList doc;
  doc.addLayer(3, "Three", false);
  doc.SetIsIndependentLayer(3, true);
  EXPECT_THROW(doc.addLayer(3, "Other", true), ShapeListError);
  EXPECT_EQ(doc.Layers(), (std::vector<int32_t>{0, 3}));
  EXPECT_EQ(doc.GetLayerName(3), "Three");
  EXPECT_FALSE(doc.GetlayerVisible(3));
  EXPECT_TRUE(doc.GetIsIndependentLayer(3));
  // Deleting it once leaves no trace behind.
  doc.deleteLayer(3);
  EXPECT_EQ(doc.Layers(), std::vector<int32_t>{0});
  EXPECT_FALSE(doc.hasLayer(3));
}

TEST(ShapeListLayers, GettersAndSetters)
{
  TShapeList doc;
  EXPECT_FALSE(doc.GetlayerVisible(8));
  EXPECT_FALSE(doc.GetIsIndependentLayer(8));
  EXPECT_EQ(doc.GetLayerName(8), "");
  EXPECT_THROW(doc.SetlayerVisible(8, true), ShapeListError);
  EXPECT_THROW(doc.SetIsIndependentLayer(8, true), ShapeListError);
  EXPECT_THROW(doc.SetLayerName(8, "x"), ShapeListError);
  EXPECT_FALSE(doc.hasLayer(8));

  doc.SetlayerVisible(0, false);
  doc.SetIsIndependentLayer(0, true);
  doc.SetLayerName(0, "Base");
  EXPECT_FALSE(doc.GetlayerVisible(0));
  EXPECT_TRUE(doc.GetIsIndependentLayer(0));
  EXPECT_EQ(doc.GetLayerName(0), "Base");
}

TEST(ShapeListLayers, RestoreLayersUsesTheFixedEnglishName)
{
  OwnedShapes owned;
  TShapeList doc(germanLookup, "de");
  doc.add(owned.add(1), 0);
  doc.add(owned.add(2), 2);
  doc.add(owned.add(3), 2);
  doc.restoreLayers();
  EXPECT_EQ(doc.Layers(), (std::vector<int32_t>{0, 2}));
  EXPECT_EQ(doc.GetLayerName(2), "Layer 3");
  EXPECT_TRUE(doc.GetlayerVisible(2));
  EXPECT_FALSE(doc.GetIsIndependentLayer(2));
  EXPECT_EQ(doc.GetLayerName(0), "Ebene 1");
}

TEST(ShapeListLayers, CopyLayersFrom)
{
  OwnedShapes owned;
  TShapeList source;
  source.addLayer(2, "Two", false);
  source.SetIsIndependentLayer(2, true);
  source.FMemo = "memo";
  source.FLastID = 40;

  TShapeList target;
  target.addLayer(9, "Nine", true);
  target.add(owned.add(1), 9);
  target.copyLayersFrom(source);
  EXPECT_EQ(target.Layers(), (std::vector<int32_t>{0, 2}));
  EXPECT_EQ(target.GetLayerName(2), "Two");
  EXPECT_FALSE(target.GetlayerVisible(2));
  EXPECT_TRUE(target.GetIsIndependentLayer(2));
  EXPECT_FALSE(target.hasLayer(9));
  EXPECT_EQ(target.count(), 1);
  EXPECT_EQ(target.FMemo, "");
  EXPECT_EQ(target.FLastID, 0);
}

TEST(ShapeListIds, UpdateLastIdLooksAtShapeAndGroupIds)
{
  OwnedShapes owned;
  TShapeList doc;
  doc.updateLastID();
  EXPECT_EQ(doc.FLastID, 0);
  doc.add(owned.add(3), 0);
  doc.add(owned.add(8, 12), 0);
  doc.updateLastID();
  EXPECT_EQ(doc.FLastID, 12);
  EXPECT_EQ(doc.getNextID(), 13);

  doc.FLastID = INT32_MAX; // a file may carry the largest id
  EXPECT_EQ(doc.FLastID, INT32_MAX);
}

TEST(ShapeListIds, CounterAtTheLargestIdHandsOutUnusedIdsInsteadOfFailing)
{
  // A file holding id 2147483647 left every later drawing command failing with "No shape id is
  // left" while almost every id was free.
  OwnedShapes owned;
  TShapeList doc;
  doc.add(owned.add(3), 0);
  doc.add(owned.add(INT32_MAX, 5), 0);
  doc.updateLastID();
  EXPECT_EQ(doc.getNextID(), 1);
  EXPECT_EQ(doc.getNextID(), 2); // 1 was handed out, though not used yet
  EXPECT_EQ(doc.getNextID(), 4); // 3 is a shape's, 5 a group's
  EXPECT_EQ(doc.getNextIDs(3), (std::vector<int32_t>{6, 7, 8}));
  EXPECT_EQ(doc.FLastID, INT32_MAX);

  // Reading the document again starts the search over: what was handed out is in it now.
  doc.add(owned.add(1), 0);
  doc.updateLastID();
  EXPECT_EQ(doc.getNextID(), 2);

  // Ids left below the largest are taken first.
  TShapeList nearTheEnd;
  nearTheEnd.add(owned.add(INT32_MAX - 1), 0);
  nearTheEnd.updateLastID();
  EXPECT_EQ(nearTheEnd.getNextIDs(3), (std::vector<int32_t>{INT32_MAX, 1, 2}));
}

TEST(ShapeListIds, ClearAllFreesShapesAndKeepsTheCounter)
{
  TShapeList doc;
  doc.addLayer(3, "Three", true);
  for (int i = 0; i < 3; ++i) {
    auto s = shape(doc.getNextID());
    s->FAlwaysShowStitchSimulator = true;
    doc.add(std::move(s), 3);
  }
  doc.countNumOfAlwaysShowStitchSimulator();
  EXPECT_EQ(doc.FNumAlwaysShowStitchSimulator, 3);
  doc.FMemo = "notes";
  doc.FIsChanged = true;
  doc.FLastChangeTime = 45000.5;
  doc.FLastSavedTime = 45000.25;
  doc.FLastOperatedTime = 45000.75;
  doc.PrintOffset() = {TPointF(1, 2), TPointF(3, 4)};
  doc.PrintTarget() = {false, true};
  doc.PrintScalePos() = {2, 3};

  doc.clearAll(); // the shapes are freed here (the leak checker watches)
  EXPECT_EQ(doc.count(), 0);
  EXPECT_EQ(doc.Layers(), std::vector<int32_t>{0});
  EXPECT_EQ(doc.GetLayerName(0), "Layer 1");
  EXPECT_EQ(doc.FMemo, "");
  EXPECT_FALSE(doc.FIsChanged);
  EXPECT_EQ(doc.FLastChangeTime, 0.0);
  EXPECT_EQ(doc.FLastSavedTime, 0.0);
  EXPECT_EQ(doc.FLastOperatedTime, 0.0);
  EXPECT_EQ(doc.FNumAlwaysShowStitchSimulator, 0);
  EXPECT_EQ(doc.PrintOffset(), std::vector<TPointF>{TPointF(0, 0)});
  EXPECT_EQ(doc.PrintTarget(), std::vector<bool>{true});
  EXPECT_EQ(doc.PrintScalePos(), std::vector<int32_t>{0});
  EXPECT_EQ(doc.FLastID, 3);
  EXPECT_EQ(doc.getNextID(), 4);
}

TEST(ShapeListOwnership, FreeingADocumentLeavesItsShapesAlive)
{
  OwnedShapes owned;
  TSK_Path* a = owned.add(1);
  TSK_Path* b = owned.add(2);
  {
    TShapeList doc;
    doc.add(a, 0);
    doc.add(b, 0);
    TShapeList snapshotOfSelection;
    snapshotOfSelection.append(b);
  }
  // Still usable: the address sanitizer reports any use after free.
  a->drawLinePath({0, 0}, {1, 1});
  EXPECT_EQ(b->ID(), 2);
}

TEST(ShapeListOrder, ListOperations)
{
  OwnedShapes owned;
  TShapeList doc;
  TSK_Path* s1 = owned.add(1);
  TSK_Path* s2 = owned.add(2);
  TSK_Path* s3 = owned.add(3);
  EXPECT_EQ(doc.add(s1, 4), 0);
  EXPECT_EQ(s1->FLayerID, 4);
  EXPECT_EQ(doc.append(s2), 1);
  EXPECT_EQ(s2->FLayerID, 0);
  doc.insert(0, s3);
  const auto ids = [&] {
    std::vector<int32_t> out;
    for (const TSK_Path* s : doc) out.push_back(s->ID());
    return out;
  };
  EXPECT_EQ(ids(), (std::vector<int32_t>{3, 1, 2}));
  doc.move(0, 2);
  EXPECT_EQ(ids(), (std::vector<int32_t>{1, 2, 3}));
  doc.exchange(0, 2);
  EXPECT_EQ(ids(), (std::vector<int32_t>{3, 2, 1}));
  doc.sort([](const TSK_Path* a, const TSK_Path* b) { return a->ID() < b->ID(); });
  EXPECT_EQ(ids(), (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(doc.indexOf(s3), 2);
  EXPECT_EQ(doc.remove(s2), 1);
  EXPECT_EQ(doc.remove(s2), -1);
  doc.removeAt(0);
  EXPECT_EQ(ids(), std::vector<int32_t>{3});
  EXPECT_THROW(doc.removeAt(5), std::out_of_range);
  EXPECT_THROW(doc.insert(3, s1), std::out_of_range);
  doc.clear();
  EXPECT_TRUE(doc.isEmpty());
}

TEST(ShapeListOrder, ARearrangementNamesEveryListedShapeOnce)
{
  OwnedShapes owned;
  TShapeList doc;
  std::vector<TSK_Path*> s;
  for (int32_t id = 1; id <= 4; ++id) s.push_back(owned.add(id));
  TSK_Path* foreign = owned.add(9);
  for (TSK_Path* shape : s) doc.append(shape);
  const struct {
    const char* name;
    std::vector<TSK_Path*> order;
    bool valid;
  } cases[] = {
      {"the same order", {s[0], s[1], s[2], s[3]}, true},
      {"another order", {s[3], s[1], s[0], s[2]}, true},
      {"the last put first", {s[3], s[0], s[1], s[2]}, true},
      {"the first put last", {s[1], s[2], s[3], s[0]}, true},
      {"the last left out, another named twice", {s[0], s[1], s[1], s[2]}, false},
      {"one left out", {s[3], s[1], s[0]}, false},
      {"one named twice", {s[3], s[1], s[0], s[0]}, false},
      {"one not listed", {s[3], s[1], s[0], foreign}, false},
      {"a null", {s[3], s[1], s[0], nullptr}, false},
      {"one too many", {s[3], s[1], s[0], s[2], foreign}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<TSK_Path*> before = doc.items();
    if (c.valid) {
      doc.rearrange(c.order);
      EXPECT_EQ(doc.items(), c.order);
    } else {
      EXPECT_THROW(doc.rearrange(c.order), std::invalid_argument);
      EXPECT_EQ(doc.items(), before);
    }
  }
  // A list that refers to one shape twice takes an order that names it twice.
  TShapeList twice;
  twice.append(s[0]);
  twice.append(s[1]);
  twice.append(s[0]);
  twice.rearrange({s[0], s[0], s[1]});
  EXPECT_EQ(twice.items(), (std::vector<TSK_Path*>{s[0], s[0], s[1]}));
  EXPECT_THROW(twice.rearrange({s[0], s[1], s[1]}), std::invalid_argument);
}

TEST(ShapeListGroups, GroupIdsInOrderOfFirstAppearance)
{
  OwnedShapes owned;
  TShapeList doc;
  EXPECT_TRUE(GetGroupIDs(doc).empty());
  for (int32_t gid : {3, 0, 5, 3, -2}) doc.add(owned.add(doc.getNextID(), gid), 0);
  EXPECT_EQ(GetGroupIDs(doc), (std::vector<int32_t>{3, 5}));

  TShapeList ungrouped;
  ungrouped.add(owned.add(1), 0);
  EXPECT_TRUE(GetGroupIDs(ungrouped).empty());
}

TEST(ShapeListPrintPages, ClearPrintPagesInfoLeavesOnePage)
{
  TShapeList doc;
  doc.clearPrintPagesInfo();
  EXPECT_EQ(doc.PrintOffset().size(), 1u);
  EXPECT_EQ(doc.PrintTarget().size(), 1u);
  EXPECT_EQ(doc.PrintScalePos().size(), 1u);
  EXPECT_TRUE(doc.SubGroups().empty());
}

TEST(ShapeListOwnership, EveryOwnedShapeIsFreedExactlyOnce)
{
  std::map<int32_t, int> frees;
  {
    TShapeList doc;
    for (int32_t id = 1; id <= 6; ++id) doc.add(std::make_unique<CountedShape>(id, frees), 0);
    {
      // Working lists refer to the document's shapes: dropping or emptying them frees nothing.
      TShapeList selection;
      for (TSK_Path* shape : doc) selection.append(shape);
      selection.remove(doc[0]);
      selection.removeShapes({doc[1], doc[2]});
      selection.clear();
      selection.append(doc[3]);
    }
    EXPECT_TRUE(frees.empty());

    doc.remove(doc[1]);                 // id 2
    doc.removeShapes({doc[0], doc[0]}); // id 1, named twice
    doc.removeAt(0);                    // id 3
    EXPECT_EQ(frees, (std::map<int32_t, int>{{1, 1}, {2, 1}, {3, 1}}));
    EXPECT_EQ(doc.count(), 3);

    auto stranger = std::make_unique<CountedShape>(99, frees);
    doc.removeShapes({stranger.get()}); // not listed: not the document's to free
    EXPECT_EQ(frees.count(99), 0u);

    doc.clearAll(); // ids 4 to 6
    EXPECT_EQ(doc.count(), 0);
    doc.add(std::make_unique<CountedShape>(7, frees), 0);
    {
      // A list owning shapes of its own frees those alone, not the shapes it refers to.
      TShapeList mixed;
      mixed.add(std::make_unique<CountedShape>(8, frees), 0);
      mixed.append(doc[0]);
      mixed.removeShapes({doc[0]});
      mixed.append(doc[0]);
    } // id 8
    EXPECT_EQ(frees.count(7), 0u);
    EXPECT_EQ(frees.count(8), 1u);
  } // id 7 with the document, id 99 with its owner
  EXPECT_EQ(frees, (std::map<int32_t, int>{{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 1}, {99, 1}}));
}

// takeShapes is removeShapes in all but the freeing: listeners are told and the records go,
// and the owned shapes come back to the caller, in list order, freed by nobody else.
TEST(ShapeListOwnership, TakenShapesLeaveAsRemovedOnesButAreHandedOverUnfreed)
{
  std::map<int32_t, int> frees;
  TIntersections records;
  auto stranger = std::make_unique<CountedShape>(99, frees);
  std::vector<std::unique_ptr<TSK_Path>> taken;
  {
    TShapeList doc;
    doc.setIntersections(&records);
    const std::vector<TSK_Path*> s = addCounted(doc, 4, frees);
    doc.append(stranger.get());
    records.Add(std::make_unique<TIntersection>(TPointF(0, 0), s[0], s[1]));
    records.Add(std::make_unique<TIntersection>(TPointF(1, 0), s[2], s[3]));
    RecordingListener listener;
    listener.records = &records;
    listener.listenTo(doc);

    taken = doc.takeShapes({s[3], stranger.get(), s[1]});
    ASSERT_EQ(listener.told.size(), 1u);
    EXPECT_EQ(listener.told[0], (std::vector<int32_t>{2, 4, 99})) << "in list order";
    EXPECT_EQ(listener.recordsSeen, 2);
    EXPECT_EQ(records.Count(), 0);
    ASSERT_EQ(doc.count(), 2);
    EXPECT_EQ(doc[0]->ID(), 1);
    EXPECT_EQ(doc[1]->ID(), 3);
    ASSERT_EQ(taken.size(), 2u) << "the shape the list only referred to is not its to hand over";
    EXPECT_EQ(taken[0].get(), s[1]);
    EXPECT_EQ(taken[1].get(), s[3]);
    EXPECT_TRUE(frees.empty());
    doc.setIntersections(nullptr);
  } // ids 1 and 3 with the document
  EXPECT_EQ(frees, (std::map<int32_t, int>{{1, 1}, {3, 1}}));
  taken.clear();
  stranger.reset();
  EXPECT_EQ(frees, (std::map<int32_t, int>{{1, 1}, {2, 1}, {3, 1}, {4, 1}, {99, 1}}));
}

TEST(ShapeListOwnership, ShapesRemovedKeepingRecordsLeaveTheRecordsToTheCaller)
{
  std::map<int32_t, int> frees;
  TIntersections records;
  TShapeList doc;
  doc.setIntersections(&records);
  const std::vector<TSK_Path*> s = addCounted(doc, 3, frees);
  records.Add(std::make_unique<TIntersection>(TPointF(0, 0), s[0], s[1]));
  records.Add(std::make_unique<TIntersection>(TPointF(1, 0), s[1], s[2]));
  RecordingListener listener;
  listener.records = &records;
  listener.listenTo(doc);

  doc.removeShapesKeepingRecords({s[1]});
  ASSERT_EQ(listener.told.size(), 1u);
  EXPECT_EQ(listener.told[0], (std::vector<int32_t>{2}));
  EXPECT_EQ(frees, (std::map<int32_t, int>{{2, 1}})) << "freed as by removeShapes";
  ASSERT_EQ(doc.count(), 2);
  EXPECT_EQ(records.Count(), 2) << "the caller takes the records out";
  records.edit({0, 1}, {});
  EXPECT_EQ(records.Count(), 0);
  doc.setIntersections(nullptr);
}

TEST(ShapeListListeners, ToldBeforeShapesAndTheirRecordsGo)
{
  TIntersections records; // before the document, which refers to it
  TShapeList doc;
  doc.setIntersections(&records);
  std::vector<TSK_Path*> s;
  for (int32_t id = 1; id <= 4; ++id) {
    auto owned = shape(id);
    s.push_back(owned.get());
    doc.add(std::move(owned), 0);
  }
  records.Add(std::make_unique<TIntersection>(TPointF(0, 0), s[0], s[1]));
  records.Add(std::make_unique<TIntersection>(TPointF(1, 0), s[2], s[3]));
  records.Add(std::make_unique<TIntersection>(TPointF(2, 0), s[1], s[2]));

  RecordingListener listener;
  listener.records = &records;
  listener.listenTo(doc);
  doc.removeShapes({s[2], s[0]});
  ASSERT_EQ(listener.told.size(), 1u);
  EXPECT_EQ(listener.told[0], (std::vector<int32_t>{1, 3})) << "in list order";
  EXPECT_EQ(listener.recordsSeen, 3) << "the records are still there while listeners are told";
  EXPECT_EQ(records.Count(), 0);
  EXPECT_EQ(doc.count(), 2);

  doc.removeShapes({}); // nothing leaves: nobody is told
  EXPECT_EQ(listener.told.size(), 1u);
  doc.clearAll();
  EXPECT_EQ(listener.told.back(), (std::vector<int32_t>{2, 4}));
}

TEST(ShapeListListeners, EitherSideMayGoFirst)
{
  RecordingListener survivor;
  {
    TShapeList doc;
    doc.add(shape(1), 0);
    {
      RecordingListener shortLived;
      shortLived.listenTo(doc);
      survivor.listenTo(doc);
    }
    doc.remove(doc[0]); // the freed listener is no longer told
    EXPECT_EQ(survivor.told.size(), 1u);
    doc.add(shape(2), 0);
  } // the freed document tells that its shapes go and lets its listener go
  ASSERT_EQ(survivor.told.size(), 2u);
  EXPECT_EQ(survivor.told[1], std::vector<int32_t>{2});
  EXPECT_FALSE(survivor.isListening());
  survivor.stopListening();
}

TEST(ShapeListListeners, ARelayKeepsItsListenersWhenItFollowsAnotherList)
{
  ShapeListRelay relay;
  RecordingListener listener;
  listener.listenTo(relay); // before any document exists
  TShapeList first;
  first.add(shape(1), 0);
  relay.follow(first);
  first.clearAll();
  TShapeList second;
  second.add(shape(2), 0);
  relay.follow(second);
  first.add(shape(3), 0);
  first.clearAll(); // no longer followed
  second.clearAll();
  EXPECT_EQ(listener.told, (std::vector<std::vector<int32_t>>{{1}, {2}}));
}

TEST(ShapeListListeners, FieldChangesAreToldWhenTheyChangeAValue)
{
  class FieldsListener : public ShapeListListener {
  public:
    std::vector<int32_t> told;
    void shapesLeaving(const ShapeRemoval&) override {}
    void shapeFieldsChanged(TSK_Path& shape) override { told.push_back(shape.ID()); }
  };
  struct Case {
    const char* name;
    std::function<void(TSK_Path&)> change;
    bool told;
  };
  const Case cases[] = {
      {"selected", [](TSK_Path& s) { s.SetSelected(true); }, true},
      {"selected as it was", [](TSK_Path& s) { s.SetSelected(false); }, false},
      {"click mark",
       [](TSK_Path& s) {
         s.SetClickedPoint({1.0f, 2.0f});
       },
       true},
      {"click mark as it was", [](TSK_Path& s) { s.SetClickedPoint(s.FClickedPoint); }, false},
      {"line centre", [](TSK_Path& s) { s.GetCenter(); }, true},
      {"line centre again",
       [](TSK_Path& s) {
         s.GetCenter();
         s.GetCenter();
       },
       true},
      {"line parameters after an end moved",
       [](TSK_Path& s) {
         s.FEndPt = {3.0f, 7.0f};
         s.calcLineParam();
       },
       true},
      {"line parameters as they were", [](TSK_Path& s) { s.calcLineParam(); }, false},
      {"stored box corners of a free outline",
       [](TSK_Path& s) {
         s.FShapeType = TShapeKind::Other;
         s.getBoundary(true);
       },
       true},
      {"box without its corners", [](TSK_Path& s) { s.getBoundary(false); }, false},
      // Stored fields that change between undo steps: the stitch order's repair, the thread
      // picker's preview, the marks of line symmetry, a hole's thread points brought up to date.
      {"stitch links", [](TSK_Path& s) { EXPECT_TRUE(s.SetStitchLinks(-1, 12)); }, true},
      {"stitch links as they were", [](TSK_Path& s) { EXPECT_FALSE(s.SetStitchLinks(-1, -1)); }, false},
      {"thread",
       [](TSK_Path& s) {
         EXPECT_TRUE(s.SetThread("VINIMO:White", 0.45f, 0xFFFFFFFF));
         EXPECT_FALSE(s.SetThread("VINIMO:White", 0.45f, 0xFFFFFFFF));
       },
       true},
      {"thread as it was", [](TSK_Path& s) { EXPECT_FALSE(s.SetThread("", 0.0f, std::nullopt)); }, false},
      {"symmetry mark", [](TSK_Path& s) { EXPECT_TRUE(s.SetSymmetryTarget(true)); }, true},
      {"symmetry mark as it was", [](TSK_Path& s) { EXPECT_FALSE(s.SetSymmetryTarget(false)); }, false},
      {"thread points after the centre moved",
       [](TSK_Path& s) {
         s.FCenter = {5.0f, 5.0f};
         s.calcStitchInOutPos();
         s.calcStitchInOutPos();
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TShapeList list;
    ShapeListRelay relay;
    relay.follow(list);
    FieldsListener listener;
    listener.listenTo(relay);
    TSK_Path* line = list.at(list.add(shape(4), 0));
    line->drawLinePath({0.0f, 0.0f}, {3.0f, 1.0f});
    c.change(*line);
    EXPECT_EQ(listener.told, c.told ? std::vector<int32_t>{4} : std::vector<int32_t>{});
    list.clearAll();
  }
}

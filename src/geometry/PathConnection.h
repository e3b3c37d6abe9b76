#pragma once
// The route network: the shortest way between two points along the document's shapes,
// changing shape where shapes meet end to end or where an intersection joins them. Vertices
// stand at the start, at shape ends and at the goal; joints run along one shape between two
// vertices with the length measured along its outline. The network refers to the document's
// shapes and intersections and never owns them; both must stay unchanged while it is in use.
#include "geometry/Intersection.h"
#include "platform/PointF.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

class TSK_Path;
class TJointInfo;
class TRouteVertex;

// A point at which a route may enter or leave one shape.
class TConnectionPointInfo {
public:
  // Sets shape and point; marks the point as the shape's start (within 0.05), else as its end.
  // A flag already set stays set.
  void SetPoint(TSK_Path* APath, const TPointF& Pt);
  // Sets shape, intersection and point; the flags are not touched.
  void SetPoint(TSK_Path* APath, TIntersection* AIntersection, const TPointF& Pt);
  std::unique_ptr<TConnectionPointInfo> Clone() const;

  TSK_Path* Path() const { return FPath; }
  TIntersection* Intersection() const { return FIntersection; }
  const TPointF& Point() const { return FPoint; }
  void setPoint(const TPointF& p) { FPoint = p; }
  bool IsStartPt() const { return FIsStartPt; }
  bool IsEndPt() const { return FIsEndPt; }
  void setIsStartPt(bool v) { FIsStartPt = v; }
  void setIsEndPt(bool v) { FIsEndPt = v; }

private:
  friend class TJointInfo;
  friend class TVertexNetwork;

  TSK_Path* FPath = nullptr;
  bool FIsStartPt = false;
  bool FIsEndPt = false;
  // The room the two marks leave before the next pointer holds what a route network keeps of
  // a point of one of its joints: the joint's own marks (in its first point) and the vertex
  // standing at the point (index, -1 for none). A joint then takes no bytes beyond its points
  // for them, and a long search reads and writes a joint per shape.
  uint8_t m_jointMarks = 0;
  int32_t m_vertex = -1;
  TIntersection* FIntersection = nullptr;
  TPointF FPoint{-10000.0f, -10000.0f};
};

// An edge: the piece of one shape between two connection points (from end first).
class TJointInfo {
public:
  // Takes both points; the joint's shape is Pt2's.
  void SetJoint(const TConnectionPointInfo& Pt1, const TConnectionPointInfo& Pt2);
  // APath is the joint's shape and Pt lies within 0.05 of one of its two points.
  bool hasPoint(const TSK_Path* APath, const TPointF& Pt) const;
  // The other point: the second when pt is the first (rounded to 0.01), else the first.
  TPointF getOpponent(const TPointF& pt) const;
  // A new shape holding the piece of the joint's shape between its two points.
  std::unique_ptr<TSK_Path> getActualPath() const;

  // The second point's shape (null until SetJoint).
  TSK_Path* Path() const { return FPoints[1].Path(); }
  float Length() const { return FLength; }
  void setLength(float v) { FLength = v; }
  // Null until SetJoint.
  const TConnectionPointInfo* Points(int i) const { return (marks() & kJoined) ? &FPoints[i] : nullptr; }

private:
  friend class TVertexNetwork;

  // The joint's marks, kept in its first point.
  enum : uint8_t {
    kJoined = 1,
    kVerticesKnown = 2, // both vertexAt are final
    // The joint waits in the queue towards the vertex at its first (second) point; a point
    // whose vertex is the first point's too counts as the first.
    kQueuedTowards0 = 4,
  };
  uint8_t marks() const { return FPoints[0].m_jointMarks; }
  uint8_t& marks() { return FPoints[0].m_jointMarks; }
  // The vertex at each point (index, -1 for none), once the network is complete; the search
  // sets those it knows as it makes the joint.
  int32_t vertexAt(int k) const { return FPoints[k].m_vertex; }
  int32_t& vertexAt(int k) { return FPoints[k].m_vertex; }

  // The joint's shape is its second point's: a long search makes a joint per shape, and each
  // byte less of a joint is a byte less to write and read again.
  TConnectionPointInfo FPoints[2];
  float FLength = 0.0f;
  // The network's bookkeeping: the joint made before it along the same shape, and the next
  // joint made from the same vertex and arriving at the same vertex (index, -1 for none).
  int32_t m_nextOfShape = -1;
  int32_t m_nextOut = -1;
  int32_t m_nextIn = -1;
};

class TRouteVertex {
public:
  explicit TRouteVertex(const TPointF& pt); // pt rounded to 0.01

  const TPointF& Point() const { return FPoint; }
  float MinDist() const { return FMinDist; }
  TJointInfo* MinDistJoint() const { return FMinDistJoint; }
  TRouteVertex* MinDistFromVertex() const
  {
    return m_fromOffset == kNoVertex ? nullptr : const_cast<TRouteVertex*>(this + m_fromOffset);
  }
  void setMinDist(float v) { FMinDist = v; }
  void setMinDistJoint(TJointInfo* j) { FMinDistJoint = j; }
  // v stands in the same network as this vertex (or is null).
  void setMinDistFromVertex(TRouteVertex* v) { m_fromOffset = v ? int32_t(v - this) : kNoVertex; }

private:
  friend class TVertexNetwork;
  // A vertex at a point rounded already.
  struct Rounded {};
  TRouteVertex(Rounded, const TPointF& rounded) : FPoint(rounded) {}

  TPointF FPoint;
  float FMinDist = 0.0f; // 0 = unreached (and the start)
  // The joints ending here (not owned), by index, -1 for none: first those made from here, then
  // those arriving here, each in the order they were made; the joints chain each list.
  int32_t m_firstOut = -1;
  int32_t m_lastOut = -1;
  int32_t m_firstIn = -1;
  int32_t m_lastIn = -1;
  // The vertex the route arrives from, by its place in the network's array counted from this
  // one: four bytes instead of a pointer's eight, and valid wherever the array moves.
  static constexpr int32_t kNoVertex = INT32_MIN;
  int32_t m_fromOffset = kNoVertex;
  TJointInfo* FMinDistJoint = nullptr;
};

struct TRouteQueuePair {
  TRouteVertex* Vertex = nullptr;
  TJointInfo* Joint = nullptr;
};

// The network keeps its vertices in one array and its joints in blocks of a thousand: pointers
// to a vertex stay valid until the next addVertex, pointers to a joint until clearAll.
class TVertexNetwork {
public:
  TVertexNetwork(const std::vector<TSK_Path*>& APathList, const TIntersections& AIntersections);
  TVertexNetwork(const TVertexNetwork&) = delete;
  TVertexNetwork& operator=(const TVertexNetwork&) = delete;
  ~TVertexNetwork();

  // Builds the network from rp1 and labels every vertex with its shortest distance; true when
  // a vertex stands at rp2.
  bool dpConnect(const TPointF& rp1, const TPointF& rp2);
  // Empties queue, joints and vertices. StartVertex/EndVertex must not be read again until a
  // successful dpConnect.
  void clearAll();

  TRouteVertex* addVertex(const TPointF& Pt);
  // The first vertex at Pt (rounded to 0.01), or null.
  TRouteVertex* GetVertex(const TPointF& Pt) const;
  std::vector<std::unique_ptr<TConnectionPointInfo>> searchEdgeAndIntersections(const TPointF& Pt) const;
  TJointInfo* findJoint(const TSK_Path* APath, const TPointF& pt1, const TPointF& pt2) const;
  bool hasIntersectionGoal(const TSK_Path* APath, const TPointF& FromPt, const TPointF& ToPt,
                           const TPointF& GoalPt) const;
  float calcPathLen(TSK_Path* p, const TPointF& FromPt, const TPointF& ToPt, float& Len2FromPt, float& Len2ToPt) const;
  // Always false: dpConnect judges success by the vertex at the goal.
  bool dpConnectAddJoints(const TPointF& pt, const TPointF& goalPt);
  void checkJoints();
  void addToQueue(TRouteVertex* AVertex, TJointInfo* excludeJoint, const TPointF& excludePoint);
  void dpProcessQueue(const TPointF& excludePoint);
  // The document's shapes along the route ending at vtx, from vtx back to the start.
  std::vector<TSK_Path*> getActualPathList(const TRouteVertex* vtx) const;
  // Walks back from AVertex by `distance` along the route; see the implementation for details.
  bool getPointOfSpecifiedDistance(const TRouteVertex* AVertex, float& distance, TPointF& point) const;

  int Count() const { return int(m_vertices.size()); }
  TRouteVertex* Items(int i) const { return const_cast<TRouteVertex*>(&m_vertices[size_t(i)]); }
  // The pairs waiting in the queue, first out first.
  std::span<const TRouteQueuePair> VertexQueue() const
  {
    return {FVertexQueue.data() + m_queueHead, FVertexQueue.size() - m_queueHead};
  }
  TRouteVertex* StartVertex() const { return FStartVertex; }
  TRouteVertex* EndVertex() const { return FEndVertex; }
  int JointCount() const { return int(FJoints.size()); }
  TJointInfo* Joints(int i) const { return const_cast<TJointInfo*>(&FJoints[size_t(i)]); }

private:
  struct PointKey {
    float x, y;
    bool operator==(const PointKey&) const = default;
  };
  struct PointKeyHash {
    size_t operator()(const PointKey& k) const;
  };
  struct PointerHash {
    size_t operator()(const void* p) const;
  };
  // Keys to values in one array: the values of a key in the order they were given.
  template <class Key, class Value, class Hash> class FlatMultiMap {
  public:
    void build(const std::vector<std::pair<Key, Value>>& entries);
    template <class F> void forEach(const Key& key, F&& f) const;
    bool empty() const { return m_entries.empty(); }

  private:
    std::vector<std::pair<Key, Value>> m_entries; // by bucket, each bucket in given order
    std::vector<uint32_t> m_start;                // bucket b holds m_start[b] .. m_start[b + 1]
    std::vector<uint32_t> m_bucketOf;             // build's scratch: the bucket of each entry
    std::vector<uint32_t> m_fill;                 // build's scratch: the next place in each bucket
  };
  // One value per key in an open-addressed array; the first value given for a key stays.
  template <class Key, class Hash> class FlatIndex {
  public:
    void clear();
    void reserve(size_t n);
    void insert(const Key& key, int32_t value);
    int32_t find(const Key& key) const; // -1 for none

  private:
    void grow();
    std::vector<std::pair<Key, int32_t>> m_slots; // value -1: empty
    size_t m_used = 0;
  };
  // The shapes with an end in a cell: each bucket names its latest entry, which chains to the
  // one before; the entries, (tag of the cell, shape index) pairs, stand in one array in the
  // order given. Neighbouring cells have neighbouring buckets: a square of cells (a tile)
  // takes a run of buckets from a place its hash picks, and shapes given one after another
  // have their entries side by side, so a search that walks along a chain of shapes listed in
  // order reads the index from a few cache lines instead of one line per step, while tiles
  // still spread over the buckets like a hash. A bucket may hold shapes of other cells: their
  // tags mostly tell them apart, and the caller's distance test drops the rest. A bucket holds
  // exactly its own entries, so a crowded cell never lengthens another cell's look-up.
  class EndCells {
  public:
    // Empty, with buckets for `most` entries.
    void clear(size_t most);
    // Entries of a cell are visited latest first: every caller sorts what it finds or keeps
    // the least.
    void insert(const PointKey& cell, int32_t shape);
    template <class F> void forEach(const PointKey& cell, F&& f) const;
    void prefetch(const PointKey& cell) const;

  private:
    struct Place {
      uint32_t bucket;
      uint32_t tag;
    };
    Place placeOf(const PointKey& cell) const;
    // A bucket names its latest entry (index, -1: empty).
    using Bucket = int32_t;
    struct Entry {
      uint32_t tag;
      int32_t shape;
      int32_t next; // the bucket's next entry, -1 for none
    };
    std::vector<Bucket> m_buckets;
    std::vector<Entry> m_entries;
    uint32_t m_mask = 0; // buckets - 1
  };

  // The arrays of a search. A network takes those the last network on its thread left and
  // leaves its own when it goes: searches one after another (a route that follows the pointer)
  // reuse the memory instead of asking the system for fresh pages each time.
  struct Buffers;
  static std::unique_ptr<Buffers>& spareBuffers();
  void takeBuffers();
  void leaveBuffers();

  static PointKey roundedKey(const TPointF& p);
  void buildIndexes() const;
  // What the search reads of a shape, copied into one array when the indexes are built: a
  // long chain then reads its shapes' ends from a few pages instead of one page per shape.
  struct ShapeEnds {
    TPointF start, end;
    // The vertex made at the start and at the end (index, -1 for none).
    int32_t vertexAt[2] = {-1, -1};
    // The latest joint along the shape (by index, -1 for none), chained to the earlier ones
    // through m_nextOfShape: a joint is made just after its shape's ends are read. Without a
    // last joint the record fills 32 bytes, two to a cache line.
    int32_t joints = -1;
    bool line = false;
    bool indexed = false; // hasIndexedEnds
  };
  ShapeEnds endsOf(int32_t shapeId, const TSK_Path& s) const;
  // The point on a shape with the start or end mark SetPoint(s, pt) gives it.
  static TConnectionPointInfo pointOn(TSK_Path* s, const ShapeEnds& ends, const TPointF& pt);
  // Connection points at Pt; with shapeIds, also the shape id of each point's shape (-1 for a
  // crossing, whose attempts name their shapes themselves); with vertex, also GetVertex's
  // answer (index, -1 for none), found from the same shapes.
  // With rounded, also Pt rounded to 0.01, as a vertex at Pt stands.
  void collectConnectionPoints(const TPointF& Pt, std::vector<TConnectionPointInfo>& out,
                               std::vector<int32_t>* shapeIds, int32_t* vertex = nullptr,
                               TPointF* rounded = nullptr) const;
  // GetVertex's choice among the vertices at shape ends (by shape index) and the loose ones.
  int32_t vertexAmong(const PointKey& key, const int* shapes, size_t count) const;
  // A shape's id: its first place in the list when the shape-end index holds it, else a number
  // past the list's end given on first sight. One id per shape, however often it is listed.
  int32_t shapeIdOf(const TSK_Path* s) const;
  static bool hasIndexedEnds(const TSK_Path& s);
  // Makes the joint along shape from cp's point to its end `end` (0 start, 1 end; the goal
  // instead when a crossing of the shape stands there), unless the shape has that joint
  // already; then sets recurseTo to the joint's far point and toEnd to `end`, or -1 for the goal.
  void addJointsAt(int32_t fromVertex, const TConnectionPointInfo& cp, TSK_Path* shape, int32_t shapeId, int end,
                   const TPointF& target, const TPointF& goalPt, std::vector<TPointF>& recurseTo, int& toEnd);
  // A new vertex at pt (whose rounding to 0.01 is `rounded`), an end of the shape with the id
  // (end -1: no shape end).
  int32_t addVertexAt(const TPointF& pt, const TPointF& rounded, int32_t shapeId, int end);
  // Calls f with the index of every shape that may have an end near Pt, now and then more.
  template <class F> void forEachShapeEndNear(const TPointF& Pt, F&& f) const;
  // The joint's far point seen from pt (getOpponent) and the vertex standing there.
  TRouteVertex* farVertex(const TJointInfo& j, const TPointF& pt, TPointF& farPt) const;
  int32_t indexOf(const TRouteVertex* v) const { return v ? int32_t(v - m_vertices.data()) : -1; }
  // Lists a joint at the vertex of its far point, unless that is the vertex it was made from
  // (where it is listed already), and marks its vertices known.
  void listArrival(int32_t joint);
  // Puts joint `index` at the end of a list of joints that runs from `first` to `last`, each
  // joint naming the next through `next` (-1 ends the list; both -1 for an empty one).
  void appendJoint(int32_t& first, int32_t& last, int32_t TJointInfo::*next, int32_t index);
  template <class F> void forEachJoint(const TRouteVertex& v, F&& f);
  // The mark of j waiting in the queue towards v (0 when v stands at neither point).
  uint8_t queueMark(const TRouteVertex* v, const TJointInfo& j) const;
  bool isQueued(TRouteVertex* v, TJointInfo* j) const;
  void setQueued(TRouteVertex* v, TJointInfo* j, bool queued);

  std::vector<TRouteVertex> m_vertices;
  // The queue: its pairs from m_queueHead on, in one array whose front is dropped as it is
  // taken out.
  std::vector<TRouteQueuePair> FVertexQueue;
  size_t m_queueHead = 0;
  const std::vector<TSK_Path*>& FPathList;
  // The joints in creation order, in blocks that never move.
  class JointBlocks {
  public:
    // A fresh joint; blocks of an earlier search are used again.
    TJointInfo& emplace_back()
    {
      if (m_count % kBlock == 0 && m_count / kBlock == m_blocks.size())
        m_blocks.push_back(std::make_unique<TJointInfo[]>(kBlock));
      TJointInfo& joint = m_blocks[m_count / kBlock][m_count % kBlock];
      joint = TJointInfo{};
      ++m_count;
      return joint;
    }
    size_t size() const { return m_count; }
    TJointInfo& operator[](size_t i) { return m_blocks[i / kBlock][i % kBlock]; }
    const TJointInfo& operator[](size_t i) const { return m_blocks[i / kBlock][i % kBlock]; }
    // No joints; the blocks stay for the next ones.
    void clear() { m_count = 0; }

  private:
    static constexpr size_t kBlock = 1024;
    std::vector<std::unique_ptr<TJointInfo[]>> m_blocks;
    size_t m_count = 0;
  };
  JointBlocks FJoints;
  const TIntersections& FIntersections;
  TRouteVertex* FStartVertex = nullptr;
  TRouteVertex* FEndVertex = nullptr;
  // The joints before this one are listed at both their vertices.
  size_t m_listedJoints = 0;

  // Indexes over the plain lists; each gives the same first hit in list order as a scan.
  // The vertices made at shape ends stand in m_shapeEnds, those made elsewhere here: a vertex
  // is found through the shapes with an end near its point, as the search finds those shapes
  // anyway.
  std::vector<int32_t> m_looseVertices;
  bool m_endVerticesSet = false;
  // The joint chains (as ShapeEnds::joints) of the shape ids past the list's end.
  std::vector<int32_t> m_shapeJointChains;
  // Some shape record has a joint chain.
  bool m_shapeJointsSet = false;
  mutable bool m_indexed = false;
  mutable EndCells m_shapeEndCells;
  mutable FlatMultiMap<PointKey, TIntersection*, PointKeyHash> m_intersectionsAt;
  mutable FlatMultiMap<const void*, TIntersection*, PointerHash> m_intersectionsOfShape;
  // The ids of shapes met through crossings or found lying under a point, once asked.
  mutable FlatIndex<const void*, PointerHash> m_shapeIds;
  mutable int32_t m_extraShapeIds = 0;
  mutable std::vector<ShapeEnds> m_shapeEnds; // by place in the list, filled by buildIndexes
  // buildIndexes' lists, kept for their memory.
  mutable std::vector<std::pair<PointKey, TIntersection*>> m_atList;
  mutable std::vector<std::pair<const void*, TIntersection*>> m_ofShapeList;
};

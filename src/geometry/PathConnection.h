#pragma once
// The route network: the shortest way between two points along the document's shapes,
// changing shape where shapes meet end to end or where an intersection joins them. Vertices
// stand at the start, at shape ends and at the goal; joints run along one shape between two
// vertices with the length measured along its outline. The network refers to the document's
// shapes and intersections and never owns them; both must stay unchanged while it is in use.
#include "geometry/Intersection.h"
#include "platform/PointF.h"

#include <deque>
#include <memory>
#include <unordered_map>
#include <unordered_set>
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
  TSK_Path* FPath = nullptr;
  bool FIsStartPt = false;
  bool FIsEndPt = false;
  TIntersection* FIntersection = nullptr;
  TPointF FPoint{-10000.0f, -10000.0f};
};

// An edge: the piece of one shape between two connection points (from end first).
class TJointInfo {
public:
  // Takes both points; the joint's shape is Pt2's.
  void SetJoint(std::unique_ptr<TConnectionPointInfo> Pt1, std::unique_ptr<TConnectionPointInfo> Pt2);
  // APath is the joint's shape and Pt lies within 0.05 of one of its two points.
  bool hasPoint(const TSK_Path* APath, const TPointF& Pt) const;
  // The other point: the second when pt is the first (rounded to 0.01), else the first.
  TPointF getOpponent(const TPointF& pt) const;
  // A new shape holding the piece of the joint's shape between its two points.
  std::unique_ptr<TSK_Path> getActualPath() const;

  TSK_Path* Path() const { return FPath; }
  float Length() const { return FLength; }
  void setLength(float v) { FLength = v; }
  const TConnectionPointInfo* Points(int i) const { return FPoints[i].get(); }

private:
  TSK_Path* FPath = nullptr;
  float FLength = 0.0f;
  std::unique_ptr<TConnectionPointInfo> FPoints[2];
};

class TRouteVertex {
public:
  explicit TRouteVertex(const TPointF& pt); // pt rounded to 0.01

  const TPointF& Point() const { return FPoint; }
  std::vector<TJointInfo*>& Joints() { return FJoints; }
  const std::vector<TJointInfo*>& Joints() const { return FJoints; }
  float MinDist() const { return FMinDist; }
  TJointInfo* MinDistJoint() const { return FMinDistJoint; }
  TRouteVertex* MinDistFromVertex() const { return FMinDistFromVertex; }
  void setMinDist(float v) { FMinDist = v; }
  void setMinDistJoint(TJointInfo* j) { FMinDistJoint = j; }
  void setMinDistFromVertex(TRouteVertex* v) { FMinDistFromVertex = v; }

private:
  TPointF FPoint;
  std::vector<TJointInfo*> FJoints; // joints ending here, not owned
  float FMinDist = 0.0f;            // 0 = unreached (and the start)
  TJointInfo* FMinDistJoint = nullptr;
  TRouteVertex* FMinDistFromVertex = nullptr;
};

struct TRouteQueuePair {
  TRouteVertex* Vertex = nullptr;
  TJointInfo* Joint = nullptr;
};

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
  TRouteVertex* Items(int i) const { return m_vertices[size_t(i)].get(); }
  const std::deque<TRouteQueuePair>& VertexQueue() const { return FVertexQueue; }
  TRouteVertex* StartVertex() const { return FStartVertex; }
  TRouteVertex* EndVertex() const { return FEndVertex; }
  int JointCount() const { return int(FJoints.size()); }
  TJointInfo* Joints(int i) const { return FJoints[size_t(i)].get(); }

private:
  struct PointKey {
    float x, y;
    bool operator==(const PointKey&) const = default;
  };
  struct PointKeyHash {
    size_t operator()(const PointKey& k) const;
  };
  struct QueueKeyHash {
    size_t operator()(const std::pair<TRouteVertex*, TJointInfo*>& k) const;
  };
  static PointKey roundedKey(const TPointF& p);
  void buildIndexes() const;
  void addJointsAt(const TConnectionPointInfo& cp, TSK_Path* shape, const TPointF& target, const TPointF& goalPt,
                   std::vector<TPointF>& recurseTo);
  bool isQueued(TRouteVertex* v, TJointInfo* j) const;

  std::vector<std::unique_ptr<TRouteVertex>> m_vertices;
  std::deque<TRouteQueuePair> FVertexQueue;
  const std::vector<TSK_Path*>& FPathList;
  std::vector<std::unique_ptr<TJointInfo>> FJoints;
  const TIntersections& FIntersections;
  TRouteVertex* FStartVertex = nullptr;
  TRouteVertex* FEndVertex = nullptr;

  // Indexes over the plain lists; each gives the same first hit in list order as a scan.
  std::unordered_map<PointKey, TRouteVertex*, PointKeyHash> m_vertexAt;
  std::unordered_map<const TSK_Path*, std::vector<TJointInfo*>> m_jointsOfShape;
  std::unordered_set<std::pair<TRouteVertex*, TJointInfo*>, QueueKeyHash> m_queued;
  mutable bool m_indexed = false;
  mutable std::unordered_map<PointKey, std::vector<int>, PointKeyHash> m_shapeEndCells; // cell → shape indexes
  mutable std::unordered_map<PointKey, std::vector<TIntersection*>, PointKeyHash> m_intersectionsAt;
  mutable std::unordered_map<const TSK_Path*, std::vector<TIntersection*>> m_intersectionsOfShape;
};

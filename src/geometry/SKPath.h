#pragma once
// TSK_Path: every drawable object of a document (lines, arcs, Bézier curves, ellipses, dots,
// text, stitching holes, free outlines) with its geometry, stroke style, identities, stitching,
// thread and text data, and its outline in millimetres.
//
// Coordinates are millimetres as 32-bit floats with y growing downwards; angles are degrees
// growing from +x towards +y (clockwise on screen). A shape owns its outline and shares its
// pricking iron (which outlives the iron's group while a hole uses it).
#include "geometry/Intersection.h"
#include "geometry/PathInterval.h"
#include "geometry/ShapeJson.h"
#include "geometry/ShapeKind.h"
#include "platform/AlphaColor.h"
#include "platform/JsonFwd.h"
#include "platform/PathData.h"
#include "platform/PointF.h"
#include "platform/StrokeDash.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TPrickingIron;
class TShapeList;
namespace skivora {
class FrozenIronForms;
}

// Slope that stands for a vertical LINE in FLine_param_a (2^31).
inline constexpr float VerticalLineSlope = 2147483648.0f;

// Flatness an arc's outline is flattened with, by its x radius: small arcs get finer steps.
float ArcFlatness(float xRadius);

class TSK_Path {
public:
  // Kind "OTHER", an empty outline and a fresh GUID.
  TSK_Path(int32_t APalletIdx, TAlphaColor AColor, float AThickness, TStrokeDash ADash, int32_t ID);
  // Copies go through createCopy, which decides field by field what a copy carries.
  TSK_Path(const TSK_Path&) = delete;
  TSK_Path& operator=(const TSK_Path&) = delete;
  // Virtual so that tests can count the shapes freed.
  virtual ~TSK_Path();

  // Same id and GUID, the same pricking iron, its own outline; caches fresh.
  std::unique_ptr<TSK_Path> createCopy() const;
  // Palette index, colour, thickness and dash from src; the outline is not rebuilt.
  void copyPalletValuesFrom(const TSK_Path& src);

  // Outline builders. Each resets the caches, stores its arguments and the kind, and rebuilds
  // the outline. Arguments are taken by value, so a shape's own fields may be passed.
  void drawLinePath(TPointF st, TPointF ep);
  void drawArcPath(TPointF center, TPointF radius, TPointF startPt, TPointF endPt, float SweepAngle);
  void drawBezierPath(TPointF st, TPointF cp1, TPointF cp2, TPointF ep);
  void drawDotPath(TPointF center, float radius);
  void drawEllipsePath(TPointF center, float width, float height);

  // Line parameters y = a·x + b of a LINE from its end points (see VerticalLineSlope).
  void calcLineParam();
  // True when the outline ends with a close command.
  bool fillPath() const;
  // Drops leading moves to the origin that are followed by another move.
  void cleanPathData();
  void flattenAndClean(float flatness);
  void SetRotation(float value) { FRotation = value; }
  // The selection and the click mark change between undo steps: the listeners of the owning list
  // hear of it (shapeFieldsChanged) when the value changes.
  void SetSelected(bool Value)
  {
    if (FSelected == Value) return;
    FSelected = Value;
    if (m_owner) tellFieldsChanged();
  }
  void SetClickedPoint(TPointF p);
  // Stored fields that also change between undo steps (the stitch order's repair when the
  // stitches are shown, the thread picker's preview, the marks of line symmetry): the listeners
  // of the owning list hear of each change, as of the selection, so that the undo history and
  // the auto-save copy the shape again. Each is true when a value changed.
  bool SetStitchLinks(int32_t prevId, int32_t nextId);
  bool SetThread(std::string code, float diameter, std::optional<TAlphaColor> color);
  bool SetSymmetryTarget(bool value);
  // Invalidates the bounding-rectangle and snap-point caches, and tells the listeners of the
  // list that owns the shape.
  void resetBoundary();
  // Setters of what the caches are built from (the points and the outline): each stores the
  // new value and clears the caches, so that no caller has to remember to.
  void SetStartPt(TPointF p)
  {
    FStartPt = p;
    resetBoundary();
  }
  void SetEndPt(TPointF p)
  {
    FEndPt = p;
    resetBoundary();
  }
  void SetCenter(TPointF p)
  {
    FCenter = p;
    resetBoundary();
  }
  void SetBezierCp1(TPointF p)
  {
    FBezierCp1 = p;
    resetBoundary();
  }
  void SetBezierCp2(TPointF p)
  {
    FBezierCp2 = p;
    resetBoundary();
  }
  void SetData(TPathData data)
  {
    FData = std::move(data);
    resetBoundary();
  }
  void TranslateData(TPointF d)
  {
    FData.Translate(d.x, d.y);
    resetBoundary();
  }
  void TransformData(const TMatrix& m)
  {
    FData.ApplyMatrix(m);
    resetBoundary();
  }
  // The caller keeps the document's id counter above newId.
  void updateId(int32_t newId) { FID = newId; }

  // The shape's JSON object, members in their fixed order.
  skivora::JsonValue toJson() const;
  // The same object written straight to a stream (files of many shapes). With irons, a hole's
  // iron is written as those forms hold it (a writer that must not read the live irons).
  void writeJson(skivora::JsonWriter& out, const skivora::FrozenIronForms* irons = nullptr) const;
  // Fills this (freshly created) shape from its JSON object and attaches pr as its pricking
  // iron. Throws ShapeJsonError for a missing required key or an unconvertible value (also a
  // non-finite number or malformed path text); fields read before the failure keep their new
  // values.
  void loadJson(skivora::JsonNode jo, std::shared_ptr<const TPrickingIron> pr);
  void loadJson(const skivora::JsonValue& jo, std::shared_ptr<const TPrickingIron> pr);

  TShapeKind Kind() const { return FShapeType; }
  // The JSON "type" text: the kind's text, or for an Unknown kind the text it was read with
  // (written back unchanged). For files, replies and logs only; code compares kinds.
  std::string_view TypeText() const;

  // Read-only properties.
  TPathData& Data() { return FData; }
  const TPathData& Data() const { return FData; }
  const TPrickingIron* PrickingIron() const { return FPrickingIron.get(); }
  const std::shared_ptr<const TPrickingIron>& sharedPrickingIron() const { return FPrickingIron; }
  int32_t ID() const { return FID; }
  float Line_param_a() const { return FLine_param_a; }
  float Line_param_b() const { return FLine_param_b; }
  bool IsVerticalLine() const { return FIsVerticalLine; }
  bool IsHorizontalLine() const { return FIsHorizontalLine; }

  // Fields read and written directly (their properties carry the name without the F).
  TAlphaColor FColor = 0;
  bool FSelected = false;
  TStrokeDash FDash = TStrokeDash::Solid;
  // The kind and the two ends stand together: a search over every shape of a long drawing
  // (the route network's shape-end index) reads just these, one or two cache lines a shape.
  TShapeKind FShapeType = TShapeKind::Other;
  TPointF FStartPt;
  TPointF FEndPt;
  TPointF FCenter;         // centre of an arc, ellipse, dot or hole
  float FRotation = 0.0f;  // rotation of a hole or a text
  float FWidth = 0.0f;     // ellipse width; arc x radius; dot diameter
  float FHeight = 0.0f;    // ellipse height; arc y radius; dot diameter
  std::string FStitchType; // blade letter of a hole: "D", "L", "F", "R"
  bool FStitchInversed = false;
  TPointF FBezierCp2;
  TPointF FBezierCp1;
  float FThickness = 0.0f;
  TPointF FClickedPoint;
  float FSweepAngle = 0.0f; // positive turns from +x towards +y
  float FStartAngle = 0.0f;
  std::string FText;
  float FFontSize = 10.0f;
  std::string FFontFamily = "Meiryo UI";
  std::string FName;
  std::string FGUID;    // braced upper-case form; kept across files and copies
  int32_t FGroupID = 0; // 0 = none; drawn from the document's id counter
  bool FIsSymmetryTarget = false;
  int32_t FClickedPathIndex = 0;
  bool FIsDimensionLine = false;
  bool FShowArrowSt = false;
  bool FShowArrowEd = false;
  float FArrowLen = 1.0f;
  TPointF FStitchIn;
  TPointF FStitchOut;
  int32_t FPrevStitchID = -1; // -1 = none
  int32_t FNextStitchID = -1;
  int32_t FMandalaID = 0; // 0 = none
  int32_t FMandalaSectionID = 0;
  TPointF FMandalaCenter;
  int32_t FNumMandalaSections = 0;
  float FMandalaRotation = 0.0f;
  int32_t FLayerID = 0;
  bool FShowBezierOffsetSupport = false;
  int32_t FPalletIndex = 0;
  bool FExportStrokeDashToSVG = false;
  float FOpacity = 0.5f;
  float FTextStretch = 1.0f;
  float FTextRadius = 0.0f; // 0 = straight text
  std::string FCatalogGUID; // catalogue item filling the shape; EmptyGuidString = none
  // Thread colour of a hole; nullopt = not set. Kept apart from the colour so that an opaque
  // white thread is a colour like any other.
  std::optional<TAlphaColor> FThreadColor;
  std::string FThreadCode;      // empty = not set
  float FThreadDiameter = 0.0f; // 0 = not set
  bool FIsManuallyClicked = false;
  float FCatalogRotation = 0.0f;
  bool FAlwaysShowStitchSimulator = false;
  TPointF FCatalogScale{1.0f, 1.0f};
  bool FTextFill = true;

  // Measurement and queries (SKPathMeasure.cpp). Lengths and intervals are taken on the outline
  // flattened at 0.25 mm; direction is +1 towards the outline's end, -1 towards its start, and
  // anything else throws std::invalid_argument.
  float calcTotalLength() const;
  // Intervals fromIndex to toIndex, both whole; NaN when direction leads away from toIndex
  // (an ELLIPSE wraps round instead).
  float calcLengthBetween(int fromIndex, int toIndex, int direction) const;
  // From a flattened point to the last (+1) or first (-1); throws std::out_of_range for an
  // index outside the flattened point list.
  float calcLengthFromAnIndex(int fromIndex, int direction) const;
  // 0 when the point is not within 0.1 of the outline.
  float calcLengthFromAPoint(TPointF fromPt, int direction) const;
  // Moves the outline so that its box centre lies at the origin; returns (0, 0).
  TPointF calcCenter();
  // The centre by kind; refreshes FCenter (and for OTHER, FStartPt and FEndPt from the box).
  TPointF GetCenter();
  // Box of every outline point, control points included; cached until resetBoundary. With
  // SetStartEndCenter, FStartPt/FEndPt become its corners and FCenter the point mean.
  TRectF getBoundary(bool SetStartEndCenter);
  // Whether the box is cached: it then changes only through resetBoundary. A shape without an
  // outline has its box from its end points, never cached.
  bool isBoundaryCached() const { return FIsBoundaryCalculated; }
  TRectF getMinMaxRect() const;
  // Straight pieces of the flattened outline, each start in Left/Top and end in Right/Bottom.
  std::vector<TRectF> getIntervals(bool DoReverse) const;
  // Straight pieces of the outline as stored, for outlines that are already flat.
  std::vector<TPathInterval> getIntervalsFast(bool DoReverse) const;
  void getFirstTwoPoints(TPointF& pt1, TPointF& pt2) const;
  void getLastTwoPoints(TPointF& pt1, TPointF& pt2) const;
  bool getLineParams(float& a, float& b, float& c) const;
  // Crossing of the two infinite lines of LINE shapes; false (outputs untouched) when parallel.
  bool calcCrossPointWith(const TSK_Path& line2, float& x, float& y) const;
  bool calcCrossPointWith(const TSK_Path& line2, TPointF& pt) const;
  // Parameter of the BEZIER point nearest pt, sampled at 10,001 parameters.
  float findNearestBezierT(TPointF pt, TPointF& ActualPt) const;
  bool inRange(TPointF rsp, TPointF rep, bool AllowPartial);
  bool isOnPath(TPointF rp, int& intervalIdx, float Threshold) const;
  bool isInRect(TPointF rp) const;
  bool isAPointInsideShape(TPointF pt);
  bool isIdentical(const TSK_Path& p) const;

  // Snap points (SKPathSnap.cpp), a fixed set per kind, or every outline point.
  TPointFArray getControlPoints(bool IncludeCenterForArc, bool forceEachPathPoints, bool DoBezierQuaters);

  // Stitching holes (SKPathHoles.cpp). The iron is referred to, not owned.
  void createStichPath(TPointF center, bool IsInverted, std::shared_ptr<const TPrickingIron> APrickingIron,
                       float rotation, float rulerLen);
  void setAsDiamondHole(TPointF pt, const TPrickingIron& PrickingIron, bool IsInverted, float rotation, float rulerLen);
  void setAsFrenchHole(TPointF pt, const TPrickingIron& PrickingIron, bool IsInverted, float rotation, float rulerLen);
  void setAsFlatHole(TPointF pt, const TPrickingIron& PrickingIron, float rotation, float rulerLen);
  void setAsRoundHole(TPointF pt, const TPrickingIron& PrickingIron, float rotation, float rulerLen);
  // Thread entry and exit points from the hole's current fields; heard when they change.
  void calcStitchInOutPos();

  // Outline intersections (OutlineIntersections.cpp): crossings of the stored outlines piece by
  // piece plus contacts at ends; only end contacts are non-crossing. `list` serves the
  // independent-layer test and may be null. ExtendLines treats the pieces as unbounded lines.
  TIntersectionList calcIntersectionsWith(TSK_Path* other, const TShapeList* list, bool ExtendLines);
  // The two boxes overlap or lie at most 0.01 apart on each axis.
  bool doesItIntersectWith(TSK_Path* tp);

  // Conversions (SKPathConvert.cpp).
  // An ARC of at most 180° becomes one cubic BEZIER; larger arcs are left as they are.
  void convertArcToBezier();
  // Cuts an ARC of more than 90° into equal pieces; returns all but the last, which this shape
  // becomes. Empty for other kinds and smaller arcs.
  std::vector<std::unique_ptr<TSK_Path>> splitArc();
  // A LINE, BEZIER or ARC traversed the other way; other kinds are left as they are.
  void reversePath();

private:
  // Shared body of the blade-shaped holes: size from the iron, the ruler cross, the blade outline
  // (a single cut when the blade has no width), turned by turnDegrees and moved to pt.
  void setAsBladeHole(TPointF pt, const TPrickingIron& PrickingIron, char stitchType, float rotation, float turnDegrees,
                      float rulerLen, void (*addBlade)(TPathData&, float, float));

  // The line parameters from the end points, unheard.
  void setLineParams();
  // The thread entry and exit points the hole's fields give, and the same stored unheard (by the
  // outline builders, whose new outline is heard).
  std::pair<TPointF, TPointF> stitchInOutPoints() const;
  void placeStitchInOut();
  // Tells the owning list's listeners of a change to a field other than the geometry.
  void tellFieldsChanged();
  // A stored point set to what a question about the shape found (GetCenter, getBoundary): told
  // as a field change when it differs.
  void storeFoundPoint(TPointF& field, TPointF value);

  friend struct TSK_PathTestAccess;
  friend class TShapeList;

  TPathData FData;
  std::shared_ptr<const TPrickingIron> FPrickingIron;
  int32_t FID = 0;
  float FLine_param_a = 0.0f;
  float FLine_param_b = 0.0f;
  bool FIsVerticalLine = false;
  bool FIsHorizontalLine = false;
  // The "type" text of an Unknown kind as read (ShapeJson only), so that saving keeps it.
  std::string m_unknownTypeText;

  // Derived data, rebuilt on demand after resetBoundary.
  bool FIsBoundaryCalculated = false;
  TRectF FBoundaryCache;
  TPointFArray FControlPointsCache;
  TPointF m_boundaryMean; // point mean of the cached box, kept with it
  // The list that owns the shape (null: none), told when the geometry changes.
  TShapeList* m_owner = nullptr;
};

inline bool isKind(const TSK_Path& shape, TShapeKind kind)
{
  return shape.FShapeType == kind;
}
// The kinds with a start and an end that chains of shapes are made of.
inline bool IsLineArcOrBezier(const TSK_Path& shape)
{
  const TShapeKind kind = shape.Kind();
  return kind == TShapeKind::Line || kind == TShapeKind::Arc || kind == TShapeKind::Bezier;
}

#pragma once
// Stateless helpers on points, vectors, angles and colours shared by the whole program.
// Lengths are millimetres, angles degrees unless a name says radians; y grows downwards and
// angles grow from +x towards +y (clockwise on screen). Results declared float are rounded to
// 32 bits before they are returned; tolerance tests compare that float with a double constant.
#include "platform/AlphaColor.h"
#include "platform/JsonFwd.h"
#include "platform/PointF.h"

#include <string>

// Distances and point equality
float PointDistance(const TPointF& p, const TPointF& q);
// tolerance != 0: distance strictly below it; tolerance == 0: equal after RoundTo2Decimals.
bool IsSamePoint(const TPointF& p, const TPointF& q, float tolerance);
bool IsVeryClosePoint(const TPointF& p, const TPointF& q); // distance <= 0.008
bool IsClosePoint(const TPointF& p, const TPointF& q);     // distance <= 0.05
bool IsNearPoint(const TPointF& p, const TPointF& q);      // 0.05 < distance <= 0.2
float RoundTo2Decimals(float x);                           // half away from zero
TPointF RoundPointTo4Decimals(const TPointF& p);

// Angles
float FoldAngleTo45(float degrees);
bool IsAlmostAxisAligned(float degrees);
double PolarAngle(const TPointF& v); // radians in [0, 2·pi)
float CosAngleBetween(const TPointF& v, const TPointF& w);
float AngleBetweenVectors(const TPointF& v, const TPointF& w);
float ArcAngleOfPoint(const TPointF& centre, const TPointF& p, const TPointF& radius);
float CalcAngleBetween(const TPointF& centre, const TPointF& p1, const TPointF& p2, bool reflex, float sign);
int RotationSign(const TPointF& a, const TPointF& b, const TPointF& centre);

// Vectors and rotation
TPointF UnitVector(const TPointF& from, const TPointF& to);
TPointF PerpendicularVector(const TPointF& v, bool flag);
TPointF RotateDirection(const TPointF& v, float degrees);
TPointF RotatePointDeg(const TPointF& p, const TPointF& centre, float degrees);
TPointF RotatePointAround(const TPointF& p, const TPointF& centre, float degrees);

// Segments and triangles
bool IsPointNearSegment(const TPointF& a, const TPointF& b, const TPointF& p, float& cross, float maxDist);
float TriangleHeightHeron(float s1, float s2, float s3);

// Colours and JSON values
std::string ColorToARGBHex(TAlphaColor c);
std::string ColorToSVGHex(TAlphaColor c);
skivora::JsonValue PointFToJson(const TPointF& p);
// Throws skivora::JsonError when v is not an array of two numbers (or number texts).
TPointF JsonToPointF(skivora::JsonNode v);
TPointF JsonToPointF(const skivora::JsonValue& v);
// Throws skivora::JsonError when v is not a colour text the colour parser reads.
TAlphaColor JsonToAlphaColor(skivora::JsonNode v);
TAlphaColor JsonToAlphaColor(const skivora::JsonValue& v);

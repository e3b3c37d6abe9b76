#pragma once
// Text shapes: the glyph outlines of a short text laid along a straight line or round a circle
// become a shape's outline, so that a text is drawn, measured and exported like any outline.
// Font sizes are taken as millimetres: the outlines come at the font size, unscaled.
#include "geometry/SKPath.h"
#include "platform/PointF.h"
#include "platform/TextOutlineProvider.h"

#include <string>

// Makes `shape` a TEXT shape holding the text's outline and stores the text's settings in it.
// startPt is the left end of the middle line of straight text (radius 0), or the leftmost point
// of the circle for curved text. A positive radius runs the text clockwise over the top of the
// circle, a negative one counter-clockwise under it; rotation (degrees) turns straight text
// about its box centre and moves curved text's start round the circle. stretch scales the
// advance between characters, never the glyphs. FStartPt is not touched.
void drawTextPath(TSK_Path& shape, const ITextOutlineProvider& fonts, const std::string& tx, TPointF startPt,
                  float AFontSize, float ARotation, const std::string& FontFamily, float radius, float stretch);

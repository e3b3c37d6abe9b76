#pragma once
// The arithmetic of mandala sections: the plane around a centre is cut into n equal sections,
// section i starting at the angle 360 / n · i + R (degrees, clockwise on the screen).
#include "platform/PointF.h"

#include <string_view>
#include <vector>

namespace skivora {

float MandalaSectionAngle(int n, int i, float rotation);
// The section holding the point; a point on a boundary belongs to the lower section.
int MandalaSectionOf(int n, TPointF centre, TPointF point, float rotation);
// The point turned about the centre by -i or +i sections.
TPointF MandalaPointToFirstSection(int n, int i, TPointF point, TPointF centre);
TPointF MandalaPointToSection(int n, int i, TPointF point, TPointF centre);

// The guide circle radii (before the factor) of a template such as "5 10 10 15 20 30": commas
// count as blanks, unreadable or non-positive parts are skipped; relative radii add up.
std::vector<float> ReadMandalaCircleGuides(std::string_view text, bool relative);

// 2n points on each guide circle (radius × factor) at the angles R + k · 180 / n.
std::vector<TPointF> GetMandalaTemplatePoints(int n, TPointF centre, float rotation, const std::vector<float>& guides,
                                              float factor);

} // namespace skivora

#pragma once
// Arcs no file can hold: one as the arc tool made it from a half-moon ratio of 0 (an infinite
// radius about a centre at infinity, a NaN sweep), one with a NaN sweep about a finite centre
// (as automation or an old document may set it). Both run from `start` to 10 mm right of it.
#include "geometry/SKPath.h"

#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace skivora::test {

inline std::vector<std::unique_ptr<TSK_Path>> nonFiniteArcs(TPointF start, int32_t palette, TAlphaColor color,
                                                            float thickness, int32_t id = 1)
{
  constexpr float inf = std::numeric_limits<float>::infinity();
  constexpr float nan = std::numeric_limits<float>::quiet_NaN();
  const TPointF end = start + TPointF(10, 0);
  std::vector<std::unique_ptr<TSK_Path>> arcs;
  auto infinite = std::make_unique<TSK_Path>(palette, color, thickness, TStrokeDash::Solid, id);
  infinite->drawArcPath({-inf, inf}, {inf, inf}, start, end, nan);
  arcs.push_back(std::move(infinite));
  auto undefined = std::make_unique<TSK_Path>(palette, color, thickness, TStrokeDash::Solid, id);
  undefined->drawArcPath(start + TPointF(5, 0), {5, 5}, start, end, nan);
  arcs.push_back(std::move(undefined));
  return arcs;
}

// The text in lower case, to look for "inf" and "nan" however a writer spells them.
inline std::string lowerCase(std::string text)
{
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return text;
}

} // namespace skivora::test

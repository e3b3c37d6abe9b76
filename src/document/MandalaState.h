#pragma once
// Mandala drawing: whether new shapes are repeated round the centre, the centre and the colours
// of the section guides.
#include "platform/AlphaColor.h"
#include "platform/PointF.h"

#include <string>
#include <vector>

namespace skivora {

struct MandalaState {
  bool FIsMandalaMode = false;
  bool FSkipMandalaIntersections = false;
  bool FIsMandalaCenterChangeMode = false; // the next click sets the centre
  bool FMandalaToolUsed = false;           // the mandala tool has centred the view once; Clear All forgets it
  TPointF FLastMandalaCenter;
  float FLastMandalaSectionLength = 1000.0f;
  TAlphaColor FMandalaSectionColor = 0xFFFFFFFF;
  TAlphaColor FMandalaSectionColor2 = 0xFFFF0000;
  // The side panel's values.
  int FNumSections = 6;   // 2 to 36
  float FRotation = 0.0f; // degrees, -180 to 180
  std::string FCircleTemplate = "5 10 10 15 20 30";
  bool FRelativeDiameter = true;
  float FMandala_Circle_Factor = 1.0f; // at least 0.1
  std::vector<float> FMandala_Circle_Guides{5, 15, 25, 40, 60, 90};
};

} // namespace skivora

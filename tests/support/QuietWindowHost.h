#pragma once
// The canvas window host of tests of the canvas input: the program's quiet one (an 800 × 600
// canvas that shows nothing and records no undo step). Tests derive from it and override what
// they watch.
#include "canvas/QuietCanvasWindow.h"

namespace skivora::test {

using QuietWindowHost = QuietCanvasWindow;

} // namespace skivora::test

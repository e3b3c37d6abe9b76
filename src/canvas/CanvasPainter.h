#pragma once
// The drawing surface lives with the platform types so that model code below the canvas (the
// tangent scenes) can paint through it too.
#include "platform/CanvasPainter.h"

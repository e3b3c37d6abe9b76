#pragma once
// The controls the window's parts put on their top option tabs, made alike: a tab page holding
// one row, labels with their design text, and number boxes.
#include "document/ui/MainWindowFrame.h"

class QHBoxLayout;
class QWidget;

namespace skivora::ui {

class TNumberBox;

// A new top tab with one row of controls.
QHBoxLayout* addTopTabRow(MainWindowFrame& frame, const char* name, const char* caption);
// A label with its design text at the end of the row; phraseKey names the phrase of a caption
// that another control shares.
void addRowLabel(MainWindowFrame& frame, QHBoxLayout* row, const char* name, const char* caption,
                 const char* phraseKey = nullptr);
// A number box of the given limits, value and up/down step.
TNumberBox* makeTabNumberBox(QWidget* parent, const char* name, double value, double min, double max, double step,
                             int width = 90);

} // namespace skivora::ui

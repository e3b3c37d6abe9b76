#pragma once
// The text of the window's text controls (labels, buttons, check boxes, radio buttons, group
// boxes) read and written alike, and the fitting of a control's font to a translated text.
#include <QString>

class QObject;
class QToolButton;
class QWidget;

namespace skivora::ui {

// Property names a control may carry. "tag": a positive number caps the growth of its font;
// "autoSize": the control sizes itself to its text, so its font is never fitted.
inline constexpr const char* kFontTagProperty = "tag";
inline constexpr const char* kAutoSizeProperty = "autoSize";

bool isTextControl(const QObject* object);
QString controlText(const QObject* object);
// False when the object shows no text of this kind.
bool setControlText(QObject* object, const QString& text);

// Fits the control's font to its current text: in a room of 0.8 of the control's size a font
// above 10 points shrinks until the text fits and grows while it fits. A control whose width its
// layout gives takes the fitted size; any other keeps its font and takes the width of its text
// at that size plus 25 pixels. Word-wrapping and self-sizing labels and group boxes are left
// alone. Throws std::invalid_argument "Control does not support text" for a control with no text.
void FitControlFontToText(QWidget* control);

// Shows a caption under a tool button's icon within the button's width: on two lines, broken at
// the blank that makes the longer line shortest, when one line is too wide; and in a smaller font
// (down to 6 points) when a word alone is still too wide. Each caption starts from the button's
// first font size, so a shorter translation gets it back.
void showUnderIconCaption(QToolButton* button, const QString& text);

} // namespace skivora::ui

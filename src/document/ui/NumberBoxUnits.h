#pragma once
// Number boxes and the display unit: reading a box as millimetres, writing millimetres into a
// box in the display unit, the two-unit hint of a length box, and converting a set of boxes when
// the display unit changes.
#include "document/UnitLengthFormat.h"

#include <QList>
#include <QString>
#include <functional>

class QWidget;

namespace skivora::ui {

class TNumberBox;

// The box's length in millimetres. While the box has the input focus its typed text counts
// (when it is a number and not the value's own text); isInch: the box shows inches.
double GetBoxValueMm(const TNumberBox& box, bool isInch);

// Puts a millimetre length into the box in the settings' unit, with the unit's decimals, and
// returns the converted number. With a null box it only converts.
double SetBoxValueFromMm(TNumberBox* box, const TLengthFormatSettings& settings, double valueMm);

// The hint "12.70 mm (1/2 in (0.500000))": the box's length in the settings' unit, then in the
// other unit.
void SetLengthHint(TNumberBox& box, const TLengthFormatSettings& settings);

// Converts every box (assumed to show the other unit) into settings.UnitMode: decimals, limits,
// both increments and the value, each to a round step of the new unit; a box left untouched
// since its last conversion gets back exactly what it held (TNumberBox::convertUnit).
// conversionDepth, when given, is raised for the whole run so that change handlers can tell
// these changes from the user's.
void ConvertNumberBoxes(const QList<TNumberBox*>& boxes, const TLengthFormatSettings& settings,
                        int* conversionDepth = nullptr);

// Enter in a number box: its text is evaluated as arithmetic ('.' decimal point, 2 decimals) and
// the box takes the result (clamped to its limits); the value's own text, not edited, changes
// nothing. On a failure the value stays and the failure's text is returned; empty text on
// success. Never throws.
QString EvaluateBoxText(TNumberBox& box);

// Enter in one of a dialog's number boxes: EvaluateBoxText, and a failure goes to reportError or,
// without one, into an error message box over the dialog under the dialog's title. Returns true
// when a failure was reported.
bool EvaluateBoxTextReportingFailure(TNumberBox& box, QWidget& dialog,
                                     const std::function<void(const QString&)>& reportError);

} // namespace skivora::ui

/*
 * Carries lengths between number boxes, which hold values in the display unit, and code that works
 * in millimetres. Reading a box and building its hint both go through GetBoxValueMm, so both see
 * text that is still being typed. Writing sets the decimals before the value, whose text is
 * formatted with them. A unit change wraps each box's own conversion in two guards.
 */
#include "document/ui/NumberBoxUnits.h"

#include "document/MathExpParser.h"
#include "document/ui/NumberBox.h"

#include <QMessageBox>

namespace skivora::ui {
namespace {

// Raises the count for its lifetime and lowers it in the destructor, so a handler that throws
// leaves it balanced; a null pointer makes it do nothing.
class DepthGuard {
public:
  explicit DepthGuard(int* depth) : m_depth(depth)
  {
    if (m_depth) ++*m_depth;
  }
  ~DepthGuard()
  {
    if (m_depth) --*m_depth;
  }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;

private:
  int* m_depth;
};

// Holds back the painting of a box until its conversion is over, also when that ends in an
// exception.
class UpdateGuard {
public:
  explicit UpdateGuard(TNumberBox& box) : m_box(box) { m_box.beginUpdate(); }
  ~UpdateGuard() { m_box.endUpdate(); }
  UpdateGuard(const UpdateGuard&) = delete;
  UpdateGuard& operator=(const UpdateGuard&) = delete;

private:
  TNumberBox& m_box;
};

} // namespace

double GetBoxValueMm(const TNumberBox& box, bool isInch)
{
  // Only an edited text counts: the value's own text is rounded.
  const bool editing = box.hasFocus() && !box.IsValueText(box.text());
  return boxValueMm(editing, box.text().toStdString(), box.Value(), isInch);
}

double SetBoxValueFromMm(TNumberBox* box, const TLengthFormatSettings& settings, double valueMm)
{
  const bool mm = settings.UnitMode == TUnitMode::umMM;
  const double shown = mm ? valueMm : MmToInch(valueMm);
  if (!box) return shown;
  const int digits = mm ? settings.MmDecimalDigits : settings.InchDecimalDigits;
  if (box->DecimalDigits() != digits) box->setDecimalDigits(digits);
  box->setValue(shown);
  // The number before clamping: with a maximum of 100, a length of 120 mm returns 120 while the
  // box holds 100.
  return shown;
}

void SetLengthHint(TNumberBox& box, const TLengthFormatSettings& settings)
{
  const double mm = GetBoxValueMm(box, settings.UnitMode == TUnitMode::umIN);
  const std::string hint =
      FormatLength(settings, mm, true, false) + " (" + FormatLength(withOtherUnit(settings), mm, true, false) + ")";
  box.setHint(QString::fromStdString(hint));
}

void ConvertNumberBoxes(const QList<TNumberBox*>& boxes, const TLengthFormatSettings& settings, int* conversionDepth)
{
  DepthGuard depth(conversionDepth);
  for (TNumberBox* box : boxes) {
    if (!box) continue;
    UpdateGuard update(*box);
    box->convertUnit(settings);
  }
}

QString EvaluateBoxText(TNumberBox& box)
{
  // The value's own text stands for the value itself, not for its rounded form.
  if (box.IsValueText(box.text())) return {};
  try {
    // The handlers this fires run inside the try as well, so a standard exception of theirs also
    // comes back as text.
    box.setTypedValue(TExpressionParser('.', 2).ParseExpressionToFloat(box.text().toStdString()));
  } catch (const std::exception& e) {
    return QString::fromStdString(e.what());
  }
  return {};
}

bool EvaluateBoxTextReportingFailure(TNumberBox& box, QWidget& dialog,
                                     const std::function<void(const QString&)>& reportError)
{
  const QString failure = EvaluateBoxText(box);
  if (failure.isEmpty()) return false;
  if (reportError)
    reportError(failure);
  else
    QMessageBox::critical(&dialog, dialog.windowTitle(), failure);
  return true;
}

} // namespace skivora::ui

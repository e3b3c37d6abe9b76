#include "document/ui/NumberBox.h"

#include "document/MathExpParser.h"
#include "platform/NumberText.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace skivora::ui {
namespace {

// Decimals a length box can sensibly show.
constexpr int kMaxDecimalDigits = 15;

} // namespace

TNumberBox::TNumberBox(QWidget* parent) : QLineEdit(parent)
{
  showValueText();
  connect(this, &QLineEdit::textEdited, this, [this] { fire(m_onChangeTracking); });
}

void TNumberBox::fire(const Handler& h)
{
  // A copy, because a handler may replace the handler it runs from.
  if (Handler call = h) call(*this);
}

void TNumberBox::showValueText()
{
  // While the user types, a value that the text already stands for leaves the text alone.
  if (hasFocus()) {
    if (const auto typed = readBoxNumber(text().toStdString()); typed && std::clamp(*typed, m_min, m_max) == m_value)
      return;
  }
  setText(ValueText());
}

QString TNumberBox::ValueText() const
{
  return QString::fromStdString(formatFixed(m_value, m_decimalDigits));
}

void TNumberBox::changeValue(double value, bool final)
{
  if (std::isnan(value)) return;
  value = std::clamp(value, m_min, m_max);
  if (value == m_value) return;
  m_value = value;
  showValueText();
  fire(m_onChangeTracking);
  if (final) fire(m_onChange);
}

void TNumberBox::setValue(double value)
{
  changeValue(value, true);
}

void TNumberBox::setTypedValue(double typed)
{
  const bool cut = typed < m_min || typed > m_max; // false for NaN, which changes nothing
  changeValue(typed, true);
  if (CutHandler call = m_onTypedValueCut; cut && call) call(*this, typed);
}

void TNumberBox::setMin(double min)
{
  setRange(min, std::max(min, m_max));
}

void TNumberBox::setMax(double max)
{
  setRange(std::min(m_min, max), max);
}

void TNumberBox::setRange(double min, double max)
{
  if (std::isnan(min) || std::isnan(max)) return;
  m_min = min;
  m_max = std::max(min, max);
  changeValue(m_value, true);
}

void TNumberBox::setDecimalDigits(int digits)
{
  digits = std::clamp(digits, 0, kMaxDecimalDigits);
  if (digits == m_decimalDigits) return;
  m_decimalDigits = digits;
  if (!hasFocus()) showValueText();
}

void TNumberBox::beginUpdate()
{
  if (m_updateDepth++ == 0) setUpdatesEnabled(false);
}

void TNumberBox::endUpdate()
{
  if (m_updateDepth > 0 && --m_updateDepth == 0) setUpdatesEnabled(true);
}

NumberBoxValues TNumberBox::values() const
{
  NumberBoxValues v;
  v.Value = m_value;
  v.Min = m_min;
  v.Max = m_max;
  v.HorzIncrement = m_horzIncrement;
  v.VertIncrement = m_vertIncrement;
  v.DecimalDigits = m_decimalDigits;
  return v;
}

void TNumberBox::applyValues(const NumberBoxValues& values)
{
  m_decimalDigits = std::clamp(values.DecimalDigits, 0, kMaxDecimalDigits);
  m_horzIncrement = values.HorzIncrement;
  m_vertIncrement = values.VertIncrement;
  // The limits quietly: a value clamped by limits of one unit and read in the other would be a
  // change that never was.
  if (!std::isnan(values.Min) && !std::isnan(values.Max)) {
    m_min = values.Min;
    m_max = std::max(values.Min, values.Max);
  }
  setValue(values.Value);
  // The decimals may have changed even when the value did not.
  if (!hasFocus()) showValueText();
}

void TNumberBox::convertUnit(const TLengthFormatSettings& settings)
{
  struct Converting {
    bool& flag;
    bool was;
    explicit Converting(bool& f) : flag(f), was(f) { flag = true; }
    ~Converting() { flag = was; }
  } converting(m_converting);
  const NumberBoxValues before = values();
  const NumberBoxValues after =
      ConvertNumberBoxValues(before, settings, m_lastConversion ? &*m_lastConversion : nullptr);
  // Kept before the handlers run, so that one that fails leaves the box's memory right.
  m_lastConversion = NumberBoxConversion{settings.UnitMode, before, after};
  applyValues(after);
  m_lastConversion->After = values();
}

void TNumberBox::commitText()
{
  // The value's own text reads back as a rounded value: the value stays as it is.
  if (IsValueText(text())) return;
  if (const auto typed = readBoxNumber(text().toStdString())) setTypedValue(*typed);
  setText(ValueText());
}

bool TNumberBox::event(QEvent* e)
{
  if (e->type() == QEvent::ToolTip && !m_showHint) {
    e->ignore();
    return true;
  }
  return QLineEdit::event(e);
}

void TNumberBox::keyPressEvent(QKeyEvent* e)
{
  if (KeyHandler call = m_onKeyDown) {
    if (call(*this, *e)) return;
  }
  switch (e->key()) {
  case Qt::Key_Return:
  case Qt::Key_Enter:
    commitText();
    QLineEdit::keyPressEvent(e);
    if (m_keepsEnter) e->accept();
    return;
  case Qt::Key_Up:
    changeValue(m_value + m_vertIncrement, true);
    e->accept();
    return;
  case Qt::Key_Down:
    changeValue(m_value - m_vertIncrement, true);
    e->accept();
    return;
  default:
    QLineEdit::keyPressEvent(e);
  }
}

void TNumberBox::focusOutEvent(QFocusEvent* e)
{
  commitText();
  QLineEdit::focusOutEvent(e);
}

void TNumberBox::wheelEvent(QWheelEvent* e)
{
  // Only a focused box takes the wheel, so scrolling a panel over boxes changes nothing.
  if (!hasFocus()) {
    e->ignore();
    return;
  }
  const int steps = e->angleDelta().y() / 120;
  if (steps != 0) changeValue(m_value + steps * m_vertIncrement, true);
  e->accept();
}

void TNumberBox::mousePressEvent(QMouseEvent* e)
{
  if (e->button() == Qt::LeftButton) {
    m_pressed = true;
    m_dragging = false;
    m_pressX = int(e->position().x());
    m_dragStartValue = m_value;
  }
  QLineEdit::mousePressEvent(e);
}

void TNumberBox::mouseMoveEvent(QMouseEvent* e)
{
  if (m_pressed) {
    const int dx = int(e->position().x()) - m_pressX;
    if (!m_dragging && std::abs(dx) > kDragThreshold) m_dragging = true;
    if (m_dragging) {
      changeValue(m_dragStartValue + (dx / kPixelsPerDragStep) * m_horzIncrement, false);
      e->accept();
      return;
    }
  }
  QLineEdit::mouseMoveEvent(e);
}

void TNumberBox::mouseReleaseEvent(QMouseEvent* e)
{
  if (e->button() != Qt::LeftButton || !m_pressed) {
    QLineEdit::mouseReleaseEvent(e);
    return;
  }
  m_pressed = false;
  if (m_dragging) {
    m_dragging = false;
    if (m_value != m_dragStartValue) fire(m_onChange);
    e->accept();
    return;
  }
  QLineEdit::mouseReleaseEvent(e);
  fire(m_onClick);
}

void TNumberBox::enterEvent(QEnterEvent* e)
{
  QLineEdit::enterEvent(e);
  fire(m_onMouseEnter);
}

void evaluateExpressionOnEnter(TNumberBox& box, int decimals)
{
  box.setOnKeyDown([decimals](TNumberBox& b, QKeyEvent& key) {
    if (key.key() != Qt::Key_Return && key.key() != Qt::Key_Enter) return false;
    if (b.IsValueText(b.text())) return true; // nothing was typed
    try {
      b.setTypedValue(TExpressionParser('.', decimals).ParseExpressionToFloat(b.text().toStdString()));
    } catch (const ExpressionError&) {
      b.setValue(b.Value()); // the text goes back to the value
    }
    return true;
  });
}

} // namespace skivora::ui

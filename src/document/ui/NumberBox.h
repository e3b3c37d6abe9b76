#pragma once
// A numeric edit box: a value kept within Min..Max, shown with DecimalDigits decimals ('.' point
// whatever the locale), stepped by VertIncrement with the wheel (while focused) and the arrow
// keys, and by HorzIncrement per few pixels of a horizontal mouse drag. Typed text becomes the
// value when editing ends (Enter or leaving the box); text that is no number is put back. The
// value is kept as it was set; only its text is rounded, so a text nobody edited changes nothing
// when it is read back (a shape's exact length shown in inches stays that length).
//
// Its events are single replaceable handlers, so an owner can swap a box's click handler for
// another one (the shared overlay editor does) without the box knowing who listens:
//   OnClick         press and release without a drag
//   OnChangeTracking the value changed, or the text is being typed
//   OnChange        the value changed for good (not fired while a drag is still going)
//   OnKeyDown       before the box handles a key; return true to consume it
//   OnMouseEnter    the pointer entered the box
//   OnTypedValueCut a value the user typed lay past Min or Max and was cut to that limit
#include "document/UnitLengthFormat.h"

#include <QLineEdit>
#include <functional>
#include <optional>

namespace skivora::ui {

class TNumberBox : public QLineEdit {
  Q_OBJECT
public:
  using Handler = std::function<void(TNumberBox&)>;
  using KeyHandler = std::function<bool(TNumberBox&, QKeyEvent&)>;
  using CutHandler = std::function<void(TNumberBox&, double typed)>;

  explicit TNumberBox(QWidget* parent = nullptr);

  double Value() const { return m_value; }
  // Clamped to Min..Max; fires OnChangeTracking and OnChange when the value changes.
  void setValue(double value);
  // A value the user typed (in the box, in the overlay editor over it, as an expression): as
  // setValue, and when it lay past a limit, OnTypedValueCut follows with the value as typed, so
  // that the user learns the box took its limit instead.
  void setTypedValue(double typed);

  double Min() const { return m_min; }
  double Max() const { return m_max; }
  void setMin(double min);
  void setMax(double max);
  void setRange(double min, double max);

  int DecimalDigits() const { return m_decimalDigits; }
  void setDecimalDigits(int digits);

  double HorzIncrement() const { return m_horzIncrement; }
  double VertIncrement() const { return m_vertIncrement; }
  void setHorzIncrement(double step) { m_horzIncrement = step; }
  void setVertIncrement(double step) { m_vertIncrement = step; }

  // The hint is the tool tip; it shows only while ShowHint is on.
  QString Hint() const { return toolTip(); }
  void setHint(const QString& hint) { setToolTip(hint); }
  bool ShowHint() const { return m_showHint; }
  void setShowHint(bool show) { m_showHint = show; }

  // Painting pauses between the outermost begin and end.
  void beginUpdate();
  void endUpdate();

  // The text the box shows for its value, and whether a text is that text (nobody edited it).
  QString ValueText() const;
  bool IsValueText(const QString& text) const { return text == ValueText(); }

  // The value, limits, increments and decimals at once, for unit conversion.
  NumberBoxValues values() const;
  // Decimals, limits, increments, then the value (so the new limits clamp it); the change
  // handlers run once, for the value.
  void applyValues(const NumberBoxValues& values);
  // Converts the box, which shows the other unit, into settings.UnitMode
  // (ConvertNumberBoxValues, with the box's last conversion, so there and back is exact).
  void convertUnit(const TLengthFormatSettings& settings);
  // True while convertUnit runs: change handlers leave such changes alone.
  bool InUnitConversion() const { return m_converting; }

  void setOnClick(Handler h) { m_onClick = std::move(h); }
  void setOnChange(Handler h) { m_onChange = std::move(h); }
  void setOnChangeTracking(Handler h) { m_onChangeTracking = std::move(h); }
  void setOnMouseEnter(Handler h) { m_onMouseEnter = std::move(h); }
  void setOnKeyDown(KeyHandler h) { m_onKeyDown = std::move(h); }
  void setOnTypedValueCut(CutHandler h) { m_onTypedValueCut = std::move(h); }
  // Enter stays with the box once the box has handled it, instead of going on to the window's
  // own key handler (off: it goes on, as a line edit's Enter does).
  void setKeepsEnter(bool keep) { m_keepsEnter = keep; }
  const Handler& OnClick() const { return m_onClick; }
  const Handler& OnChange() const { return m_onChange; }
  const Handler& OnChangeTracking() const { return m_onChangeTracking; }
  const Handler& OnMouseEnter() const { return m_onMouseEnter; }
  const KeyHandler& OnKeyDown() const { return m_onKeyDown; }
  const CutHandler& OnTypedValueCut() const { return m_onTypedValueCut; }

  // Pixels of horizontal drag per HorzIncrement, and the movement that starts a drag.
  static constexpr int kPixelsPerDragStep = 4;
  static constexpr int kDragThreshold = 3;

protected:
  bool event(QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void enterEvent(QEnterEvent* e) override;

private:
  void changeValue(double value, bool final);
  void commitText();
  void showValueText();
  void fire(const Handler& h);

  double m_value = 0;
  double m_min = 0;
  double m_max = 100;
  int m_decimalDigits = 2;
  double m_horzIncrement = 1;
  double m_vertIncrement = 5;
  bool m_showHint = false;
  int m_updateDepth = 0;
  bool m_converting = false;
  bool m_keepsEnter = false;
  std::optional<NumberBoxConversion> m_lastConversion;

  bool m_pressed = false;
  bool m_dragging = false;
  int m_pressX = 0;
  double m_dragStartValue = 0;

  Handler m_onClick;
  Handler m_onChange;
  Handler m_onChangeTracking;
  Handler m_onMouseEnter;
  KeyHandler m_onKeyDown;
  CutHandler m_onTypedValueCut;
};

// Enter evaluates the box's text as an arithmetic expression ('.' decimal point, at most
// `decimals` decimals) and makes the result the value; text that is no expression goes back to
// the value. Replaces the box's key handler.
void evaluateExpressionOnEnter(TNumberBox& box, int decimals);

} // namespace skivora::ui

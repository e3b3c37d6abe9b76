#pragma once
// Lists, number boxes and tab bars in the side panels take the mouse wheel only once the user has clicked
// into them. Over any other the wheel scrolls the panel, so scrolling a panel never changes a
// choice under the pointer on the way. One filter serves a whole panel, the controls it holds
// now and those added to it later.
#include <QObject>

class QWidget;

namespace skivora::ui {

class SidePanelWheel final : public QObject {
  Q_OBJECT
public:
  explicit SidePanelWheel(QObject* parent = nullptr) : QObject(parent) {}

  // The panel and everything in it, now and later, follow the rule.
  void watch(QWidget* panel);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  // The wheel no longer gives the control the focus.
  static void keepWheelFocus(QWidget* widget);
};

} // namespace skivora::ui

#include "shell/ui/SidePanelWheel.h"

#include "document/ui/NumberBox.h"

#include <QAbstractSpinBox>
#include <QChildEvent>
#include <QComboBox>
#include <QEvent>
#include <QTabBar>
#include <QWidget>

namespace skivora::ui {
namespace {

// The controls whose value a turn of the wheel changes; a tab bar's is the page it shows.
bool wheelChangesValue(const QObject* o)
{
  return qobject_cast<const QComboBox*>(o) || qobject_cast<const QAbstractSpinBox*>(o) ||
         qobject_cast<const TNumberBox*>(o) || qobject_cast<const QTabBar*>(o);
}

} // namespace

void SidePanelWheel::watch(QWidget* panel)
{
  panel->installEventFilter(this); // installed once: installing again only moves it first
  keepWheelFocus(panel);
  for (QWidget* child : panel->findChildren<QWidget*>()) {
    child->installEventFilter(this);
    keepWheelFocus(child);
  }
}

void SidePanelWheel::keepWheelFocus(QWidget* widget)
{
  // A wheel turned over a control would give it the focus first, and the turn would then change it.
  if (wheelChangesValue(widget) && (widget->focusPolicy() & Qt::WheelFocus) == Qt::WheelFocus)
    widget->setFocusPolicy(Qt::StrongFocus);
}

bool SidePanelWheel::eventFilter(QObject* watched, QEvent* event)
{
  switch (event->type()) {
  case QEvent::ChildAdded:
    // A new widget is not yet what it will be (its Polish comes later); one moved in from
    // elsewhere brings its own children along.
    if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child())) watch(child);
    break;
  case QEvent::Polish:
    if (auto* widget = qobject_cast<QWidget*>(watched)) keepWheelFocus(widget);
    break;
  case QEvent::Wheel:
    if (wheelChangesValue(watched) && !static_cast<QWidget*>(watched)->hasFocus()) {
      // Not taken: the wheel goes on to the widgets behind, up to the panel's scroll area.
      event->ignore();
      return true;
    }
    break;
  default:
    break;
  }
  return QObject::eventFilter(watched, event);
}

} // namespace skivora::ui

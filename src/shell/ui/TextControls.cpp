/*
 * Reads and writes the caption of labels, buttons and group boxes by trying the same Qt casts in
 * turn, and fits captions to the space they have. FitControlFontToText has fittedFontSize try
 * sizes through a measuring callback, then changes either the font or the width.
 * showUnderIconCaption picks a line break first and shrinks the font only if that is not enough;
 * its one memory between calls is a property on the button.
 */
#include "shell/ui/TextControls.h"

#include "shell/InterfaceTextRules.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QToolButton>
#include <algorithm>
#include <stdexcept>

namespace skivora::ui {

bool isTextControl(const QObject* object)
{
  return qobject_cast<const QLabel*>(object) || qobject_cast<const QAbstractButton*>(object) ||
         qobject_cast<const QGroupBox*>(object);
}

// An empty result may also mean a control with an empty caption; isTextControl tells the two
// apart.
QString controlText(const QObject* object)
{
  if (const auto* label = qobject_cast<const QLabel*>(object)) return label->text();
  if (const auto* button = qobject_cast<const QAbstractButton*>(object)) return button->text();
  if (const auto* group = qobject_cast<const QGroupBox*>(object)) return group->title();
  return {};
}

bool setControlText(QObject* object, const QString& text)
{
  if (auto* label = qobject_cast<QLabel*>(object))
    label->setText(text);
  else if (auto* button = qobject_cast<QAbstractButton*>(object))
    button->setText(text);
  else if (auto* group = qobject_cast<QGroupBox*>(object))
    group->setTitle(text);
  else
    return false;
  return true;
}

namespace {

// Its width comes from the layout that holds it.
bool widthGivenByContainer(const QWidget* control)
{
  const QWidget* parent = control->parentWidget();
  return parent && parent->layout() && parent->layout()->indexOf(const_cast<QWidget*>(control)) >= 0;
}

} // namespace

void FitControlFontToText(QWidget* control)
{
  if (!control || !isTextControl(control)) throw std::invalid_argument("Control does not support text");
  if (qobject_cast<QGroupBox*>(control) || control->property(kAutoSizeProperty).toBool()) return;
  if (const auto* label = qobject_cast<QLabel*>(control); label && label->wordWrap()) return;

  const QString text = controlText(control);
  const QFont font = control->font();
  // Measures a copy of the font, so trying sizes never touches the control. Line breaks in the
  // text count: the extent is the widest line by the height of all lines.
  const auto measure = [&](double size) {
    QFont f = font;
    f.setPointSizeF(size);
    const QSizeF extent = QFontMetricsF(f).size(0, text);
    return TextExtent{extent.width(), extent.height()};
  };
  const TextExtent room{0.8 * control->width(), 0.8 * control->height()};
  // A font set in pixels reports a point size of -1; fitting then starts from 10.
  const double size = font.pointSizeF() > 0 ? font.pointSizeF() : 10.0;
  const double fitted = fittedFontSize(size, control->property(kFontTagProperty).toInt(), room, measure);

  if (widthGivenByContainer(control)) {
    if (fitted != size) {
      QFont f = font;
      f.setPointSizeF(fitted);
      control->setFont(f);
    }
  } else {
    // Rounded to the nearest pixel before the margin: a measured 80.6 gives 81, so the control
    // becomes 106 wide.
    const int width = int(measure(fitted).width + 0.5) + 25;
    control->resize(width, control->height());
  }
}

void showUnderIconCaption(QToolButton* button, const QString& text)
{
  constexpr const char* kFirstFontSize = "skivoraFirstFontSize";
  constexpr double kSmallestFontSize = 6.0;
  const int frame = 6; // the button's frame and margins on both sides
  // The font set at the end of this function is what button->font() returns next time; without the
  // stored size, captions could only get smaller from call to call.
  QVariant first = button->property(kFirstFontSize);
  if (!first.isValid()) {
    first = button->font().pointSizeF();
    button->setProperty(kFirstFontSize, first);
  }
  QFont font = button->font();
  font.setPointSizeF(first.toDouble());
  const auto widest = [](const QString& shown, const QFont& f) {
    const QFontMetricsF metrics(f);
    double width = 0;
    for (const QString& line : shown.split('\n')) width = std::max(width, metrics.horizontalAdvance(line));
    return width;
  };
  const double room = button->width() - frame;
  QString shown = text;
  if (widest(shown, font) > room) {
    // A blank becomes the break; between two characters of a script written without blanks
    // (Japanese, Chinese) the break goes in.
    const auto unspaced = [](QChar c) {
      return c.script() == QChar::Script_Han || c.script() == QChar::Script_Hiragana ||
             c.script() == QChar::Script_Katakana;
    };
    // Starts from the unbroken width, so a break must make the text strictly narrower; of equal
    // breaks the first stays. At 10 pixels a character, "Cut Out Hole" is 120 wide: breaking after
    // "Cut" gives 80, after "Out" 70, which wins.
    double best = widest(shown, font);
    for (qsizetype i = 1; i < text.size(); ++i) {
      QString broken;
      if (text[i] == ' ')
        broken = text.left(i) + '\n' + text.mid(i + 1);
      else if (unspaced(text[i - 1]) && unspaced(text[i]))
        broken = text.left(i) + '\n' + text.mid(i);
      else
        continue;
      if (const double w = widest(broken, font); w < best) {
        best = w;
        shown = broken;
      }
    }
  }
  // Half-point steps, the last one cut off at the limit: 6.8, 6.3, 6.0. At 6 the loop ends even if
  // the caption is still too wide.
  while (widest(shown, font) > room && font.pointSizeF() > kSmallestFontSize)
    font.setPointSizeF(std::max(kSmallestFontSize, font.pointSizeF() - 0.5));
  button->setFont(font);
  button->setText(shown);
}

} // namespace skivora::ui

/*
 * Covers a form with a dark, see-through layer and shows a message there under a turning ring of
 * dots. The first Show for a form builds a Dimmer as the form's child, holding a RoundedPanel with
 * the ActivityIndicator and a label; later calls on the same form reuse them. Hide leaves the
 * widgets in place for the next Show. The Dimmer watches the form's resize events to keep covering
 * it, and the indicator's timer runs only while the indicator is visible.
 */
#include "shell/ui/LaunchHud.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace skivora::ui {
namespace {

// A ring of dots, the brightest one going round.
class ActivityIndicator : public QWidget {
public:
  explicit ActivityIndicator(QWidget* parent) : QWidget(parent)
  {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_timer.setInterval(80);
    // Each 80 ms tick moves the brightest dot one place, so a full turn of 10 dots takes 0.8
    // seconds. The ring turns only while the event loop gets to run.
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
      m_step = (m_step + 1) % kDots;
      update();
    });
  }

protected:
  void showEvent(QShowEvent*) override { m_timer.start(); }
  void hideEvent(QHideEvent*) override { m_timer.stop(); }
  void paintEvent(QPaintEvent*) override
  {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(width() / 2.0, height() / 2.0);
    const double radius = std::min(width(), height()) / 2.0 - 4.0;
    for (int i = 0; i < kDots; ++i) {
      // Ticks since dot i was the brightest; adding kDots keeps the value from going negative:
      // step 2 and dot 5 give 7. Alpha then falls from 255 at age 0 to 75 at age 9.
      const int age = (m_step - i + kDots) % kDots;
      QColor c(255, 255, 255, 255 - age * 200 / kDots);
      p.setPen(Qt::NoPen);
      p.setBrush(c);
      p.save();
      p.rotate(i * 360.0 / kDots);
      p.drawEllipse(QPointF(0, -radius), 3.0, 3.0);
      p.restore();
    }
  }

private:
  static constexpr int kDots = 10;
  QTimer m_timer;
  int m_step = 0;
};

// Fills its parent's contents and follows its size.
class Dimmer : public QWidget {
public:
  explicit Dimmer(QWidget* parent) : QWidget(parent)
  {
    parent->installEventFilter(this);
    setGeometry(parent->rect());
  }
  QWidget* panel = nullptr;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override
  {
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
      setGeometry(parentWidget()->rect());
      placePanel();
    }
    // False lets the form handle the event as well.
    return false;
  }
  void paintEvent(QPaintEvent*) override
  {
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgba(0x66000000));
  }
  void resizeEvent(QResizeEvent*) override { placePanel(); }

private:
  void placePanel()
  {
    if (panel) panel->move((width() - panel->width()) / 2, (height() - panel->height()) / 2);
  }
};

class RoundedPanel : public QWidget {
public:
  explicit RoundedPanel(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
  void paintEvent(QPaintEvent*) override
  {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(0xEE222222));
    p.drawRoundedRect(QRectF(rect()), 16, 16);
  }
};

} // namespace

void TLaunchHUD::build(QWidget* form)
{
  delete m_dimmer; // the panel, indicator and text go with it
  m_form = form;
  auto* dimmer = new Dimmer(form);
  dimmer->setObjectName("launchHudDimmer");
  dimmer->hide();

  auto* panel = new RoundedPanel(dimmer);
  panel->setFixedSize(340, 120);
  dimmer->panel = panel;

  auto* indicator = new ActivityIndicator(panel);
  indicator->setFixedHeight(40);
  auto* text = new QLabel(panel);
  text->setAlignment(Qt::AlignCenter);
  text->setWordWrap(true);
  text->setAttribute(Qt::WA_TransparentForMouseEvents);
  QFont font = text->font();
  font.setPointSizeF(14.0);
  text->setFont(font);
  text->setStyleSheet("color: white; background: transparent;");

  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(12, 16, 12, 12);
  layout->setSpacing(8);
  layout->addWidget(indicator);
  layout->addWidget(text, 1);

  m_dimmer = dimmer;
  m_indicator = indicator;
  m_text = text;
}

void TLaunchHUD::Show(QWidget* form, const QString& message)
{
  // The QPointer members turn null when the form, and the overlay with it, is destroyed, so the
  // overlay is then built anew.
  if (!m_dimmer || m_form != form) build(form);
  m_text->setText(message);
  m_dimmer->setGeometry(form->rect());
  m_dimmer->show();
  m_indicator->show();
  m_dimmer->raise();
}

void TLaunchHUD::Hide()
{
  if (m_dimmer) m_dimmer->hide();
}

bool TLaunchHUD::IsShown() const
{
  // isHidden asks about the overlay alone, so it counts as shown even while its form is not on
  // screen.
  return m_dimmer && !m_dimmer->isHidden();
}

QString TLaunchHUD::message() const
{
  return m_text ? m_text->text() : QString();
}

} // namespace skivora::ui

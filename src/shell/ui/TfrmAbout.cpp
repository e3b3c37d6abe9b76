/*
 * Paints the program icon in code and builds the about box around it. The constructor makes all
 * widgets once, filling the link rows from the box's own copy of the addresses; showOver then
 * sizes, places and shows the box, and can be called again after a close. Links and a click on the
 * icon both end in OpenURL, the links by signal and the icon through the event filter.
 */
#include "shell/ui/TfrmAbout.h"

#include "shell/ui/OpenURL.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace skivora::ui {

QPixmap drawProgramIcon(int size)
{
  QPixmap pixmap(size, size);
  // A new pixmap's contents are undefined, so the corners outside the rounded shape must be
  // cleared first.
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  // Every length below is a fraction of the size, so the icon keeps its proportions: at 96 the
  // leather starts at 7.68 and is 80.64 wide.
  const double s = size;
  const QRectF hide(s * 0.08, s * 0.08, s * 0.84, s * 0.84);
  p.setPen(QPen(QColor(0x5A, 0x35, 0x1C), s * 0.03));
  p.setBrush(QColor(0xB0, 0x6A, 0x33));
  p.drawRoundedRect(hide, s * 0.18, s * 0.18);
  // The stitch line just inside the edge.
  QPen stitches(QColor(0xF5, 0xEB, 0xD8), s * 0.035, Qt::CustomDashLine, Qt::RoundCap);
  // Dash lengths count in pen widths. At 96 the pen is 3.36 wide, so a dash is about 5.4 and a gap
  // 4.7; the round caps add half a width at each end, leaving about 1.3 of the gap visible.
  stitches.setDashPattern({1.6, 1.4});
  p.setPen(stitches);
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(hide.adjusted(s * 0.09, s * 0.09, -s * 0.09, -s * 0.09), s * 0.11, s * 0.11);
  // A curved "S" cut.
  QPainterPath curve;
  // Three cubic pieces, each starting where the one before ended; moving a shared end point
  // changes both neighbours.
  curve.moveTo(s * 0.64, s * 0.33);
  curve.cubicTo(s * 0.52, s * 0.24, s * 0.30, s * 0.30, s * 0.38, s * 0.45);
  curve.cubicTo(s * 0.45, s * 0.56, s * 0.70, s * 0.52, s * 0.62, s * 0.68);
  curve.cubicTo(s * 0.55, s * 0.78, s * 0.40, s * 0.74, s * 0.34, s * 0.68);
  p.setPen(QPen(QColor(0x3B, 0x22, 0x12), s * 0.07, Qt::SolidLine, Qt::RoundCap));
  p.drawPath(curve);
  return pixmap;
}

namespace {

QLabel* caption(QWidget* parent, const char* text)
{
  return new QLabel(QString::fromUtf8(text), parent);
}

// The address is escaped both as link target and as shown text, so a quote or an ampersand in it
// cannot break the markup. The label does not open links by itself; the connected handler does.
QLabel* address(QWidget* parent, const char* name, const std::string& target)
{
  const QString a = QString::fromStdString(target);
  auto* l = new QLabel("<a href=\"" + a.toHtmlEscaped() + "\">" + a.toHtmlEscaped() + "</a>", parent);
  l->setObjectName(name);
  l->setTextFormat(Qt::RichText);
  l->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
  QObject::connect(l, &QLabel::linkActivated, l, [](const QString& link) { OpenURL(link); });
  return l;
}

} // namespace

TfrmAbout::TfrmAbout(QWidget* mainWindow, const MakerAddresses& addresses)
    : QWidget(mainWindow, Qt::Popup | Qt::FramelessWindowHint), m_addresses(addresses)
{
  setObjectName("frmAbout");
  setWindowTitle("About Skivora...");
  // Closing only hides the box, so the public label pointers stay valid and it can be shown again.
  setAttribute(Qt::WA_DeleteOnClose, false);

  ImageControl2 = new QLabel(this);
  ImageControl2->setObjectName("ImageControl2");
  ImageControl2->setPixmap(drawProgramIcon(96));
  // A QLabel has no clicked signal; eventFilter catches the mouse release instead.
  ImageControl2->installEventFilter(this);
  auto* name = new QLabel("Skivora", this);
  QFont big = name->font();
  big.setPointSizeF(big.pointSizeF() * 2);
  big.setBold(true);
  name->setFont(big);
  lblVersion = new QLabel("ver", this);
  lblVersion->setObjectName("lblVersion");
  lblCopyright = new QLabel(QString::fromUtf8("Copyright \u00A9 The Skivora project. All rights reserved."), this);
  lblCopyright->setObjectName("lblCopyright");

  auto* links = new QGridLayout;
  // X page, web site, Instagram page and video channel, in this order; an empty one is left out.
  const struct {
    const char* caption;
    const char* name;
    const std::string& target;
    // Points at the public field that the loop below fills with the new label.
    QLabel** label;
  } rows[] = {{"X(Twitter):", "lblTwitter", m_addresses.xPage, &lblTwitter},
              {"Website:", "lblWebsite", m_addresses.website, &lblWebsite},
              {"Instagram:  ", "lblYouTube", m_addresses.instagram, &lblYouTube},
              {"YouTube:  ", "Label6", m_addresses.videoChannel, &Label6}};
  int r = 0;
  for (const auto& row : rows) {
    QLabel* c = caption(this, row.caption);
    *row.label = address(this, row.name, row.target);
    links->addWidget(c, r, 0);
    links->addWidget(*row.label, r, 1);
    // A row with an empty address is still built and only hidden, so its label pointer is never
    // null; hidden widgets take no room in the layout.
    c->setVisible(!row.target.empty());
    (*row.label)->setVisible(!row.target.empty());
    ++r;
  }

  Button1 = new QPushButton("OK", this);
  Button1->setObjectName("Button1");
  connect(Button1, &QPushButton::clicked, this, &QWidget::close);

  auto* head = new QHBoxLayout;
  head->addWidget(ImageControl2);
  auto* titles = new QVBoxLayout;
  titles->addWidget(name);
  titles->addWidget(lblVersion);
  titles->addStretch(1);
  head->addLayout(titles, 1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(18, 18, 18, 14);
  layout->addLayout(head);
  layout->addWidget(lblCopyright);
  layout->addLayout(links);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(Button1);
  layout->addLayout(buttons);
  setAutoFillBackground(true);
}

void TfrmAbout::showOver(QWidget* mainWindow)
{
  // Must come before the move, which centres by the box's final width and height.
  adjustSize();
  if (mainWindow) {
    const QRect area = mainWindow->frameGeometry();
    // For a main window of 1000 by 700 at the origin the centre is (499, 349), so a box of 400 by
    // 300 goes to (299, 199).
    move(area.center() - QPoint(width() / 2, height() / 2));
  }
  show();
  raise();
}

bool TfrmAbout::eventFilter(QObject* watched, QEvent* event)
{
  // Any mouse button counts. The event is passed on afterwards, so the label still gets it.
  if (watched == ImageControl2 && event->type() == QEvent::MouseButtonRelease && !m_addresses.xPage.empty())
    OpenURL(QString::fromStdString(m_addresses.xPage));
  return QWidget::eventFilter(watched, event);
}

} // namespace skivora::ui

/*
 * Shows a window of clickable tiles built from one fixed table, and reports the choice by closing.
 * The constructor turns each table row into a picture and a caption, and a click on either passes
 * that row's key to chooseTool, which stores it and ends the dialog as accepted. Captions are
 * found again by the object names from the same table, so the table links creation and later font
 * fitting. Showing the window places the heading and fits the captions again, while a resize moves
 * only the heading.
 */
#include "generators/ui/TfrmSecretFeatures.h"

#include "document/ui/MainWindowFrame.h"

#include <QFont>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>
#include <algorithm>

// Resources of a static library are registered by hand, outside any namespace.
static void registerLauncherResources()
{
  // A function-local static runs its initialiser once, on the first call, so this can be called
  // before every picture lookup at almost no cost.
  static const bool registered = [] {
    Q_INIT_RESOURCE(LauncherTiles);
    return true;
  }();
  (void)registered;
}

namespace skivora::ui {
namespace {

// A label that reports a left click (press and release inside it).
class ClickLabel : public QLabel {
public:
  // The callback is taken by value and moved in, so the label owns whatever the lambda captured
  // for as long as it lives.
  ClickLabel(QWidget* parent, std::function<void()> onClick) : QLabel(parent), m_onClick(std::move(onClick))
  {
    // The hand shows over every tile control while the pointer is on it.
    setCursor(Qt::PointingHandCursor);
  }

protected:
  void mouseReleaseEvent(QMouseEvent* e) override
  {
    // Both the position and rect() are in the label's own coordinates. Dragging off the label
    // before letting go therefore cancels the click, and an empty callback is skipped because
    // calling one would throw.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && m_onClick) {
      m_onClick();
      e->accept();
      return;
    }
    QLabel::mouseReleaseEvent(e);
  }

private:
  std::function<void()> m_onClick;
};

// Keeps the built-in text in a property of its own, apart from the shown text, so it can still be
// read after setText has replaced the caption.
void setDesignText(QObject* object, const char* text)
{
  object->setProperty(kDesignTextProperty, QString::fromUtf8(text));
}

// The tile's picture from the built-in ones; a plain card with its caption when there is none.
QPixmap tilePicture(const TfrmSecretFeatures::Tile& tile)
{
  // The resources have to be registered before the ":/tiles/" path is opened, otherwise the pixmap
  // comes back null and the plain card is drawn.
  registerLauncherResources();
  const int side = TfrmSecretFeatures::kPictureSide;
  QPixmap picture(QString(":/tiles/%1.png").arg(QString::fromLatin1(tile.key)));
  // The proportions are kept, so a picture that is not square leaves part of the tile free: 400 ×
  // 300 becomes 200 × 150.
  if (!picture.isNull()) return picture.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  QPixmap card(side, side);
  card.fill(QColor(0x33, 0x33, 0x33));
  QPainter p(&card);
  p.setPen(QColor(0xEE, 0xEE, 0xEE));
  p.drawText(QRect(0, 0, side, side), Qt::AlignCenter | Qt::TextWordWrap, QString::fromUtf8(tile.designText));
  return card;
}

} // namespace

// Columns are 254 apart and pictures 200 wide, so the third ends at 738, inside the 772 width, and
// the fourth starts at 792. A caption of the upper row ends at 101 + 204 + 52 = 357, just above
// the lower row at 361. Caption names must stay unique, since fitCaptions looks them up.
const std::array<TfrmSecretFeatures::Tile, 7>& TfrmSecretFeatures::tiles()
{
  static const std::array<Tile, 7> kTiles{{
      {"imgWatchBand", "actSecret_WatchBand", "Watch Band", {30, 101}, "watchband"},
      {"imgJigsaw", "actSecret_JigSaw", "Jigsaw", {284, 101}, "jigsaw"},
      {"imgBoxJoint", "actSecret_BoxJoint", "Box Joint Designer", {538, 101}, "boxjoint"},
      // Beyond the first width: it shows when the window is widened.
      {"imgDyeSimulator", "actSecret_DyeSimulator", "Dye Simulator", {792, 101}, "dye_simulator"},
      {"imgLetterStamp", "actSecret_letter_stamp_simulator", "Letter Stamp Simulator", {30, 361}, "stampsimulator"},
      {"imgDiceCupDesigner", "actSecret_MakeDiceCup", "Dice Cup Designer", {284, 361}, "dicecup"},
      {"Image1", "actExportAsSTL", "3D Pattern STL Export", {538, 361}, "3d_pattern"},
  }};
  return kTiles;
}

TfrmSecretFeatures::TfrmSecretFeatures(QWidget* parent) : QDialog(parent)
{
  setObjectName("frmSecretFeatures");
  setWindowTitle("Secret Features");
  resize(kClientWidth, kClientHeight);

  actSecretMenu = new QLabel(this);
  actSecretMenu->setObjectName("actSecretMenu");
  setDesignText(actSecretMenu, "Bonus Features");
  actSecretMenu->setText("Bonus Features");
  actSecretMenu->setAlignment(Qt::AlignCenter);
  QFont heading = actSecretMenu->font();
  heading.setPointSize(18);
  actSecretMenu->setFont(heading);
  placeHeading();

  lblYouTubeTutorials = new ClickLabel(this, [this] { lblYouTubeTutorialsClick(); });
  lblYouTubeTutorials->setObjectName("lblYouTubeTutorials");
  setDesignText(lblYouTubeTutorials, "YouTube Videos");
  lblYouTubeTutorials->setText("YouTube Videos");
  lblYouTubeTutorials->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  lblYouTubeTutorials->setStyleSheet("color: #3A7BD5; text-decoration: underline;");
  lblYouTubeTutorials->setGeometry(0, 60, kClientWidth - 30, 28);
  // Hidden until setVideoAddress brings an address that is not empty.
  lblYouTubeTutorials->hide();

  for (const Tile& tile : tiles()) {
    // The key is copied into a string that each lambda captures by value, so the click handlers do
    // not depend on the loop variable.
    const std::string key = tile.key;
    auto* picture = new ClickLabel(this, [this, key] { chooseTool(key); });
    picture->setObjectName(tile.picture);
    picture->setPixmap(tilePicture(tile));
    picture->setGeometry(tile.position.x(), tile.position.y(), kPictureSide, kPictureSide);

    auto* caption = new ClickLabel(this, [this, key] { chooseTool(key); });
    caption->setObjectName(tile.caption);
    setDesignText(caption, tile.designText);
    caption->setText(QString::fromUtf8(tile.designText));
    caption->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    caption->setWordWrap(true);
    QFont font = caption->font();
    font.setPointSize(14);
    caption->setFont(font);
    caption->setGeometry(tile.position.x(), tile.position.y() + kCaptionOffset, kPictureSide, kCaptionHeight);
  }
}

void TfrmSecretFeatures::showEvent(QShowEvent* event)
{
  placeHeading();
  fitCaptions();
  QDialog::showEvent(event);
}

void TfrmSecretFeatures::resizeEvent(QResizeEvent* event)
{
  QDialog::resizeEvent(event);
  placeHeading();
}

void TfrmSecretFeatures::placeHeading()
{
  constexpr int kHeadingTop = 16;
  constexpr int kHeadingHeight = 40;
  // The null check covers a call made before the constructor has created the heading.
  if (actSecretMenu) actSecretMenu->setGeometry(0, kHeadingTop, width(), kHeadingHeight);
}

void TfrmSecretFeatures::fitCaptions()
{
  // A caption keeps its 14 points while its longest word fits the tile's width and its lines
  // the caption's height; a longer translation gets a smaller font.
  constexpr int kCaptionFontSize = 14;
  constexpr int kSmallestFontSize = 8;
  // Splits at white space and at the empty position after a hyphen, so the hyphen stays with the
  // part before it: "Multi-part tool" gives "Multi-", "part" and "tool".
  static const QRegularExpression breaks("\\s+|(?<=-)");
  for (const Tile& tile : tiles()) {
    auto* caption = findChild<QLabel*>(tile.caption);
    if (!caption) continue;
    QFont font = caption->font();
    // Each fitting starts again at the largest size, so a caption shrunk for a long text grows
    // back when a shorter one replaces it. If nothing fits, the caption stays at the smallest
    // size.
    for (int size = kCaptionFontSize; size >= kSmallestFontSize; --size) {
      font.setPointSize(size);
      // The font is set on the label before the test below, because heightForWidth measures with
      // the label's current font.
      caption->setFont(font);
      const QFontMetrics metrics(font);
      int widest = 0;
      for (const QString& word : caption->text().split(breaks, Qt::SkipEmptyParts))
        widest = std::max(widest, metrics.horizontalAdvance(word));
      if (widest <= caption->width() && caption->heightForWidth(caption->width()) <= caption->height()) break;
    }
  }
}

void TfrmSecretFeatures::setVideoAddress(const QString& address)
{
  m_videoAddress = address;
  lblYouTubeTutorials->setVisible(!address.isEmpty());
}

void TfrmSecretFeatures::chooseTool(const std::string& key)
{
  // The key is stored before done(), so it is already in place when the caller sees the accepted
  // result.
  m_appToRun = key;
  done(QDialog::Accepted);
}

void TfrmSecretFeatures::lblYouTubeTutorialsClick()
{
  if (!m_videoAddress.isEmpty() && m_openLink) m_openLink(m_videoAddress);
}

} // namespace skivora::ui

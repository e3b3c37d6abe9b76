// The bonus-features launcher: its size and caption, the seven tiles at their places with their
// keys, a caption doing what its picture does, closing without a choice, the hand cursor and the
// video link that shows only with an address; the heading shows whole and centred after a switch
// from a language with a shorter heading.
#include "generators/ui/TfrmSecretFeatures.h"

#include "shell/ui/TextControls.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QTimer>
#include <gtest/gtest.h>

using namespace skivora::ui;

namespace {

void clickOn(QWidget* w)
{
  const QPointF at(w->width() / 2.0, w->height() / 2.0);
  QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(w, &release);
}

struct TileCase {
  const char* picture;
  const char* caption;
  int x, y;
  const char* key;
};

const TileCase kTiles[] = {
    {"imgWatchBand", "actSecret_WatchBand", 30, 101, "watchband"},
    {"imgJigsaw", "actSecret_JigSaw", 284, 101, "jigsaw"},
    {"imgBoxJoint", "actSecret_BoxJoint", 538, 101, "boxjoint"},
    {"imgDyeSimulator", "actSecret_DyeSimulator", 792, 101, "dye_simulator"},
    {"imgLetterStamp", "actSecret_letter_stamp_simulator", 30, 361, "stampsimulator"},
    {"imgDiceCupDesigner", "actSecret_MakeDiceCup", 284, 361, "dicecup"},
    {"Image1", "actExportAsSTL", 538, 361, "3d_pattern"},
};

} // namespace

TEST(SecretFeatures, StartsAtItsSizeWithItsCaptionAndNoChoice)
{
  TfrmSecretFeatures form;
  EXPECT_EQ(form.size(), QSize(772, 640));
  EXPECT_EQ(form.windowTitle(), "Secret Features");
  EXPECT_EQ(form.AppToRun(), "");
  EXPECT_EQ(form.actSecretMenu->font().pointSize(), 18);
}

TEST(SecretFeatures, EachTileSitsAtItsPlaceAndBothItsControlsChooseItsKey)
{
  for (size_t i = 0; i < std::size(kTiles); ++i) {
    const TileCase& c = kTiles[i];
    for (bool byCaption : {false, true}) {
      TfrmSecretFeatures form;
      form.show();
      auto* picture = form.findChild<QLabel*>(c.picture);
      auto* caption = form.findChild<QLabel*>(c.caption);
      ASSERT_TRUE(picture && caption) << i;
      EXPECT_EQ(picture->geometry(), QRect(c.x, c.y, 200, 200)) << i;
      EXPECT_EQ(caption->geometry(), QRect(c.x, c.y + 204, 200, 52)) << i;
      EXPECT_EQ(caption->font().pointSize(), 14) << i;
      EXPECT_FALSE(picture->pixmap().isNull()) << i;
      // The built-in picture of the tile, not the plain card that stands in for a missing one.
      EXPECT_EQ(QPixmap(QString(":/tiles/%1.png").arg(c.key)).size(), QSize(200, 200)) << i;
      for (QLabel* control : {picture, caption}) EXPECT_EQ(control->cursor().shape(), Qt::PointingHandCursor) << i;
      clickOn(byCaption ? caption : picture);
      EXPECT_EQ(form.result(), QDialog::Accepted) << i;
      EXPECT_FALSE(form.isVisible()) << i;
      EXPECT_EQ(form.AppToRun(), c.key) << i << (byCaption ? " caption" : " picture");
    }
  }
}

TEST(SecretFeatures, ClosingWithoutATileRejectsAndKeepsTheLastKey)
{
  TfrmSecretFeatures form;
  form.chooseTool("jigsaw");
  QTimer::singleShot(0, &form, [&form] { form.close(); });
  EXPECT_EQ(form.exec(), QDialog::Rejected);
  EXPECT_EQ(form.AppToRun(), "jigsaw");
}

TEST(SecretFeatures, TheVideoLinkShowsOnlyWithAnAddressAndOpensIt)
{
  TfrmSecretFeatures form;
  QStringList opened;
  form.setLinkOpener([&opened](const QString& address) { opened << address; });
  form.show();
  EXPECT_FALSE(form.lblYouTubeTutorials->isVisible());
  form.setVideoAddress("https://example.org/videos");
  EXPECT_TRUE(form.lblYouTubeTutorials->isVisible());
  clickOn(form.lblYouTubeTutorials);
  EXPECT_EQ(opened, QStringList{"https://example.org/videos"});
  EXPECT_EQ(form.result(), 0); // the link does not close the window
  form.setVideoAddress("");
  EXPECT_FALSE(form.lblYouTubeTutorials->isVisible());
}

TEST(SecretFeatures, HeadingShowsWholeAfterAShorterTranslation)
{
  // Regression: fitted to the Japanese "おまけ機能", the heading kept that narrow width, and the
  // English "Bonus Features" showed as "nus Featur".
  TfrmSecretFeatures form;
  QLabel* heading = form.actSecretMenu;
  for (const QString& text : {QString::fromUtf8("おまけ機能"), QString("Bonus Features")}) {
    heading->setText(text); // as the window translates a dialog by its controls' names
    FitControlFontToText(heading);
  }
  form.show();
  QApplication::processEvents();
  EXPECT_EQ(heading->text(), "Bonus Features");
  EXPECT_EQ(heading->geometry(), QRect(0, 16, form.width(), 40)) << "across the window, centred";
  EXPECT_LE(heading->fontMetrics().horizontalAdvance(heading->text()), heading->contentsRect().width());
  EXPECT_LE(heading->fontMetrics().height(), heading->contentsRect().height());
  // Widened, it stays centred over the window.
  form.resize(1100, 640);
  QApplication::processEvents();
  EXPECT_EQ(heading->width(), form.width());
}

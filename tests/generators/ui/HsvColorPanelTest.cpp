// The target colour panel: it keeps an exact colour it is given, picks saturation and value in
// its square and hue in its strip, announces every change once, and its linked button follows.
#include "generators/ui/HsvColorPanel.h"

#include "support/NumberBoxUiSupport.h"

#include <gtest/gtest.h>

using namespace skivora::ui;
using namespace skivora::ui::test;

namespace {

struct Panel {
  Panel()
  {
    panel.resize(236, 190);
    QObject::connect(&panel, &HsvColorPanel::colorChanged, [this](const QColor& c) { announced.push_back(c); });
    panel.setColorBox(&box);
  }
  // A press and release at a point of the panel.
  void pick(QPointF at)
  {
    mouse(&panel, QEvent::MouseButtonPress, at, Qt::LeftButton);
    mouse(&panel, QEvent::MouseButtonRelease, at, Qt::NoButton);
  }

  HsvColorPanel panel;
  ColorBoxButton box;
  std::vector<QColor> announced;
};

} // namespace

TEST(HsvColorPanel, KeepsTheExactColourAndAnnouncesChangesOnce)
{
  Panel p;
  p.panel.setColor(QColor(0x1F, 0x3F, 0x7D));
  p.panel.setColor(QColor(0x1F, 0x3F, 0x7D, 10));
  EXPECT_EQ(p.panel.color(), QColor(0x1F, 0x3F, 0x7D)) << "always opaque";
  ASSERT_EQ(p.announced.size(), 1u);
  EXPECT_EQ(p.box.color(), QColor(0x1F, 0x3F, 0x7D));
}

TEST(HsvColorPanel, SquarePicksSaturationAndValueStripPicksHue)
{
  Panel p;
  const int squareRight = 236 - HsvColorPanel::kHueStripWidth - HsvColorPanel::kHueGap - 1;
  const double stripX = 236 - HsvColorPanel::kHueStripWidth / 2.0;
  p.pick({stripX, 0});
  p.pick({double(squareRight), 0});
  EXPECT_EQ(p.panel.color(), QColor(255, 0, 0)) << "hue 0, full saturation and value";
  p.pick({0, 0});
  EXPECT_EQ(p.panel.color(), QColor(255, 255, 255));
  p.pick({0, 189});
  EXPECT_EQ(p.panel.color(), QColor(0, 0, 0));
  p.pick({stripX, 189 / 3.0});
  p.pick({double(squareRight), 0});
  EXPECT_EQ(p.panel.color(), QColor(0, 255, 0)) << "a third down the strip is green";
  EXPECT_EQ(p.box.color(), QColor(0, 255, 0));
  EXPECT_EQ(p.announced.back(), QColor(0, 255, 0));
}

TEST(HsvColorPanel, GreysKeepTheHueForTheNextPick)
{
  Panel p;
  p.panel.setColor(QColor(0, 0, 255));
  p.panel.setColor(QColor(128, 128, 128));
  const int squareRight = 236 - HsvColorPanel::kHueStripWidth - HsvColorPanel::kHueGap - 1;
  p.pick({double(squareRight), 0});
  EXPECT_EQ(p.panel.color(), QColor(0, 0, 255));
}

// The thread picker's colour swatches rendered onto the white of its list: every swatch, a white
// thread's too, shows its outline; inside it the thread's colour, or its cycle colours as stripes.
#include "stitching/ThreadCatalog.h"
#include "tools/ui/TThreadPickerForm.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace skivora;
using namespace skivora::ui;

namespace {

// The swatch as the list shows it: at (6, 3) on the list's white.
QImage onTheList(const TThreadColorInfo& color)
{
  QImage row(100, 26, QImage::Format_ARGB32);
  row.fill(Qt::white);
  QPainter p(&row);
  p.drawImage(6, 3, TThreadPickerForm::MakeSwatchBitmap(color));
  return row;
}

// How far a pixel lies from the list's white, summed over the channels.
int contrastToWhite(const QImage& image, int x, int y)
{
  const QColor c = image.pixelColor(x, y);
  return (255 - c.red()) + (255 - c.green()) + (255 - c.blue());
}

} // namespace

TEST(ThreadSwatch, AWhiteThreadShowsItsOutlineOnTheWhiteList)
{
  TThreadColorInfo white;
  white.Code = "MS001";
  white.Color = 0xFFFFFFFF;
  const QImage row = onTheList(white);
  // The swatch covers x 6..77 and y 3..22; each of its edges stands out from the white.
  for (int x : {6, 40, 77}) {
    EXPECT_GE(contrastToWhite(row, x, 3), 150) << "top edge at x " << x;
    EXPECT_GE(contrastToWhite(row, x, 22), 150) << "bottom edge at x " << x;
  }
  for (int y : {3, 12, 22}) {
    EXPECT_GE(contrastToWhite(row, 6, y), 150) << "left edge at y " << y;
    EXPECT_GE(contrastToWhite(row, 77, y), 150) << "right edge at y " << y;
  }
  EXPECT_EQ(row.pixelColor(40, 12), QColor(Qt::white)) << "the thread's white inside";
  EXPECT_EQ(row.pixelColor(5, 12), QColor(Qt::white)) << "the list beside it";
}

TEST(ThreadSwatch, StripesOfACycleStayInsideTheOutline)
{
  TThreadColorInfo sequence;
  sequence.Kind = TThreadKind::tkSequence;
  sequence.Cycle = {0xFFFFFFFF, 0xFFFF0000};
  const QImage swatch = TThreadPickerForm::MakeSwatchBitmap(sequence);
  ASSERT_EQ(swatch.size(), QSize(72, 20));
  EXPECT_EQ(swatch.pixelColor(18, 10), QColor(Qt::white));
  EXPECT_EQ(swatch.pixelColor(54, 10), QColor(Qt::red));
  EXPECT_EQ(swatch.pixelColor(0, 10), swatch.pixelColor(71, 10)) << "one outline on both ends";
  EXPECT_NE(swatch.pixelColor(0, 10), QColor(Qt::white));
}

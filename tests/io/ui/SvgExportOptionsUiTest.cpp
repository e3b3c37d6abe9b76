// The SVG and DXF export options dialog offscreen: the DXF row shows for DXF only, and the dialog
// takes the height of the controls it shows, whichever format it showed before.
#include "io/ui/TfrmSVGExportOptions.h"

#include <QApplication>
#include <QCheckBox>
#include <QRadioButton>
#include <gtest/gtest.h>

using namespace skivora;
using namespace skivora::ui;

namespace {

// The dialog's height shown for the format.
int shownHeight(TfrmSVGExportOptions& dialog, ExportFormat format)
{
  dialog.setFormat(format);
  dialog.show();
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
  const int height = dialog.height();
  dialog.hide();
  QApplication::processEvents();
  return height;
}

} // namespace

TEST(SvgExportOptions, SvgAfterDxfTakesItsOwnHeightAgain)
{
  TfrmSVGExportOptions fresh;
  const int svg = shownHeight(fresh, ExportFormat::Svg);

  TfrmSVGExportOptions dialog;
  const int dxf = shownHeight(dialog, ExportFormat::Dxf);
  EXPECT_TRUE(dialog.rbDxfR12->isVisibleTo(&dialog));
  EXPECT_GT(dxf, svg) << "the DXF row takes room";
  EXPECT_EQ(shownHeight(dialog, ExportFormat::Svg), svg);
  EXPECT_FALSE(dialog.rbDxfR12->isVisibleTo(&dialog));
  EXPECT_FALSE(dialog.chkDXFExportFlipY->isVisibleTo(&dialog));
  EXPECT_EQ(shownHeight(dialog, ExportFormat::Dxf), dxf);
}

// The STL preview as a user sees it (offscreen):
//  - a framed model lies wholly inside the view with a margin, in a portrait view as in a
//    landscape one, and the ground grid shows round it;
//  - typing a thickness digit by digit into the dialog answers at once while the heavy model
//    is rebuilt off the window's thread; the preview says it is busy meanwhile and then shows
//    the model of the last digit;
//  - in jig mode every control lies within the option panel's width, and each box of the outer
//    shape stands beside the options that read it and its own caption.
#include "document/ui/NumberBox.h"
#include "io/MeshCheck.h"
#include "io/StlTestShapes.h"
#include "io/ui/StlPreviewView.h"
#include "io/ui/TfrmSTLExportOptions.h"
#include "stitching/PrickingIron.h"
#include "support/NumberBoxUiSupport.h"
#include "support/ShapeFactory.h"
#include "translations/TMultiLang.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QScrollArea>
#include <gtest/gtest.h>
#include <optional>

namespace {

using namespace skivora;
using namespace skivora::test;
using namespace skivora::ui;
using namespace skivora::ui::test;

bool isModelPixel(uint32_t p)
{
  return p != StlRasterizer::kBackground && p != TRasterLine{}.Color;
}

struct Extent {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};

Extent modelExtent(const QImage& image)
{
  Extent e;
  for (int y = 0; y < image.height(); ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x)
      if (isModelPixel(row[x])) {
        e.left = std::min(e.left, x);
        e.right = std::max(e.right, x);
        e.top = std::min(e.top, y);
        e.bottom = std::max(e.bottom, y);
      }
  }
  return e;
}

TTriangleList slab(double w, double h)
{
  OpenShapeWarning warning;
  TTriangleList t;
  AddRegionExtrude(regionOf(rectPath(0, 0, w, h)), settingsOfHeight(2.5), t, warning);
  return t;
}

TEST(StlPreview, FramedModelFitsWithAMarginInPortraitAndLandscapeViews)
{
  struct Case {
    int w, h;
    double modelW, modelH;
  };
  const Case cases[] = {{528, 670, 60, 40}, {670, 528, 60, 40}, {528, 670, 40, 90}, {900, 300, 90, 60}};
  for (const Case& c : cases) {
    StlPreviewView view;
    view.resize(c.w, c.h);
    view.showModel(slab(c.modelW, c.modelH), 0, true);
    view.render();
    const QImage& image = view.image();
    const Extent e = modelExtent(image);
    const std::string which = std::to_string(c.w) + "x" + std::to_string(c.h);
    ASSERT_GE(e.right, 0) << which << ": the model shows";
    const int marginX = c.w / 50, marginY = c.h / 50;
    EXPECT_GE(e.left, marginX) << which;
    EXPECT_LE(e.right, c.w - 1 - marginX) << which;
    EXPECT_GE(e.top, marginY) << which;
    EXPECT_LE(e.bottom, c.h - 1 - marginY) << which;
    EXPECT_GT(std::max(double(e.right - e.left) / c.w, double(e.bottom - e.top) / c.h), 0.5)
        << which << ": the model fills most of the view";
    // The grid lines run on past the model.
    int grid = 0;
    for (int x = 0; x < c.w; ++x)
      for (int y = 0; y < c.h; ++y)
        if (image.pixel(x, y) == TRasterLine{}.Color) ++grid;
    EXPECT_GT(grid, 100) << which;
  }
}

TEST(StlPreview, ResizingAFramedViewKeepsTheModelWhole)
{
  StlPreviewView view;
  view.resize(670, 528);
  view.showModel(slab(60, 40), 0, true);
  view.resize(300, 670);
  QResizeEvent event(QSize(300, 670), QSize(670, 528));
  QCoreApplication::sendEvent(&view, &event);
  view.render();
  const Extent e = modelExtent(view.image());
  EXPECT_GE(e.left, 3);
  EXPECT_LE(e.right, 296);
}

// A piece heavy enough that a rebuild takes a while: a strip pricked with many holes.
struct HeavyPiece {
  std::vector<std::unique_ptr<TSK_Path>> shapes;
  HeavyPiece()
  {
    const float L = 900, W = 60;
    shapes.push_back(makeLine({0, 0}, {L, 0}, 1));
    shapes.push_back(makeLine({L, 0}, {L, W}, 2));
    shapes.push_back(makeLine({L, W}, {0, W}, 3));
    shapes.push_back(makeLine({0, W}, {0, 0}, 4));
    auto iron = std::make_shared<TPrickingIron>();
    iron->FBladeType = "D";
    int id = 10;
    for (float x = 3; x < L - 3; x += 2.0f)
      for (float y : {3.0f, 0.0f, W - 3.0f}) {
        auto h = std::make_unique<TSK_Path>(36, 0xFF000000, 1.0f, TStrokeDash::Solid, id++);
        h->createStichPath({x, y}, false, iron, 0.0f, 0.0f);
        shapes.push_back(std::move(h));
      }
  }
  std::vector<const TSK_Path*> selection() const
  {
    std::vector<const TSK_Path*> out;
    for (const auto& s : shapes) out.push_back(s.get());
    return out;
  }
};

TEST(StlPreview, TypingAThicknessDigitByDigitAnswersAtOnce)
{
  std::filesystem::remove(STLExportSettingsFileName());
  const HeavyPiece piece;
  TMultiLang table;
  TfrmSTLExportOptions d;
  d.setMultiLang(&table, "en");
  d.setMessageHook([](const QString&, bool) {});
  d.SetupForExport(piece.selection(), {}, TUnitMode::umMM);
  d.show();
  d.waitForPreview();
  activate(d);
  d.nbThickness->setFocus();
  d.nbThickness->selectAll();
  bool busySeen = false;
  int changes = 0;
  for (const char* digit : {"1", "2", ".", "5"}) {
    const double before = d.options().Thickness;
    type(d.nbThickness, digit);
    if (d.options().Thickness != before) {
      ++changes;
      // The keystroke has returned while its rebuild still waits or runs off this thread.
      EXPECT_TRUE(d.previewBusy()) << "the keystroke of " << digit << " waited for its rebuild";
    }
    QCoreApplication::processEvents();
    busySeen = busySeen || d.preview()->busy();
  }
  EXPECT_GE(changes, 2);
  d.waitForPreview();
  EXPECT_TRUE(busySeen) << "the preview says it is busy while it rebuilds";
  EXPECT_FALSE(d.preview()->busy());
  EXPECT_NEAR(d.preview()->box().Size().Z, 12.5, 1e-4) << "the model of the last digit";
  EXPECT_TRUE(IsClosedSolid(d.session()->triangles()));
  d.reject();
}

// The dialog with no saved settings, in English, exporting a 60 × 40 mm rectangle in millimetres,
// shown in jig mode with its preview built and its layout settled.
struct JigModeDialog {
  std::vector<std::unique_ptr<TSK_Path>> square;
  TMultiLang table;
  std::optional<TfrmSTLExportOptions> dialog;

  JigModeDialog()
  {
    std::filesystem::remove(STLExportSettingsFileName());
    square.push_back(makeLine({0, 0}, {60, 0}, 1));
    square.push_back(makeLine({60, 0}, {60, 40}, 2));
    square.push_back(makeLine({60, 40}, {0, 40}, 3));
    square.push_back(makeLine({0, 40}, {0, 0}, 4));
    TfrmSTLExportOptions& d = dialog.emplace();
    d.setMultiLang(&table, "en");
    d.SetupForExport({square[0].get(), square[1].get(), square[2].get(), square[3].get()}, {}, TUnitMode::umMM);
    d.show();
    d.rbModeJig->setChecked(true);
    d.waitForPreview();
    settle();
  }
};

TEST(StlPreview, JigControlsLieWithinTheOptionPanel)
{
  JigModeDialog jig;
  TfrmSTLExportOptions& d = *jig.dialog;
  auto* scroll = d.findChild<QScrollArea*>("sbOptions");
  ASSERT_NE(scroll, nullptr);
  QWidget* viewport = scroll->viewport();
  EXPECT_LE(scroll->widget()->width(), viewport->width()) << "nothing widens the panel";
  for (QWidget* w : std::initializer_list<QWidget*>{d.rbTplOuterRectMargin, d.rbTplOuterRectExplicit,
                                                    d.rbTplOuterPattern, d.nbTplOuterMargin, d.nbTplOuterW,
                                                    d.nbTplOuterH, d.lblTplOuterWarn, d.nbTplTotalHeight,
                                                    d.nbTplPocketGap, d.nbTplPocketDepth, d.nbTplFingerDiameter}) {
    const QRect r(w->mapTo(viewport, QPoint(0, 0)), w->size());
    EXPECT_GE(r.left(), 0) << w->objectName().toStdString();
    EXPECT_LE(r.right(), viewport->width() - 1) << w->objectName().toStdString();
  }
  // The mode captions are not cut off.
  for (QWidget* w : std::initializer_list<QWidget*>{d.rbModePattern, d.rbModeJig})
    EXPECT_GE(w->width(), w->sizeHint().width()) << w->objectName().toStdString();
  EXPECT_GE(d.FTplToggleGroup->height(), d.FTplToggleGroup->sizeHint().height());
  d.reject();
}

// The outer-shape boxes by their captions: "Margin/Offset (mm):" is read by "Rectangle (BBox +
// margin)" and "Pattern offset", "Width (mm):" and "Height (mm):" by "Rectangle (W × H
// specified)". Each option's nearest box is one it reads, each box's nearest option reads it, and
// each caption is on its box's row.
TEST(StlPreview, JigOuterBoxesStandBesideTheOptionsTheySet)
{
  JigModeDialog jig;
  TfrmSTLExportOptions& d = *jig.dialog;

  const auto radio = [&d](const QString& text) {
    for (QRadioButton* r : d.gbTplOuter->findChildren<QRadioButton*>())
      if (r->text() == text) return static_cast<QWidget*>(r);
    ADD_FAILURE() << text.toStdString();
    return static_cast<QWidget*>(nullptr);
  };
  const auto caption = [&d](const QString& text) {
    for (QLabel* l : d.gbTplOuter->findChildren<QLabel*>())
      if (l->text() == text) return static_cast<QWidget*>(l);
    ADD_FAILURE() << text.toStdString();
    return static_cast<QWidget*>(nullptr);
  };
  QWidget* margin = radio("Rectangle (BBox + margin)");
  QWidget* explicitSize = radio("Rectangle (W \u00D7 H specified)");
  QWidget* offset = radio("Pattern offset");
  struct Box {
    QWidget* caption;
    QWidget* box;
    std::vector<QWidget*> readBy;
  };
  const std::vector<Box> boxes = {{caption("Margin/Offset (mm):"), d.nbTplOuterMargin, {margin, offset}},
                                  {caption("Width (mm):"), d.nbTplOuterW, {explicitSize}},
                                  {caption("Height (mm):"), d.nbTplOuterH, {explicitSize}}};
  ASSERT_TRUE(margin && explicitSize && offset);
  const auto middle = [&d](QWidget* w) { return w->mapTo(d.gbTplOuter, QPoint(0, w->height() / 2)).y(); };
  const auto reads = [](const Box& b, QWidget* option) {
    return std::find(b.readBy.begin(), b.readBy.end(), option) != b.readBy.end();
  };
  for (const Box& b : boxes) {
    ASSERT_TRUE(b.caption);
    const std::string name = b.box->objectName().toStdString();
    EXPECT_LE(std::abs(middle(b.caption) - middle(b.box)), 2) << name << ": its caption on its row";
    QWidget* nearest = nullptr;
    for (QWidget* option : {margin, explicitSize, offset})
      if (!nearest || std::abs(middle(option) - middle(b.box)) < std::abs(middle(nearest) - middle(b.box)))
        nearest = option;
    EXPECT_TRUE(reads(b, nearest)) << name << " stands beside "
                                   << static_cast<QRadioButton*>(nearest)->text().toStdString();
  }
  for (QWidget* option : {margin, explicitSize, offset}) {
    const Box* nearest = nullptr;
    for (const Box& b : boxes)
      if (!nearest || std::abs(middle(b.box) - middle(option)) < std::abs(middle(nearest->box) - middle(option)))
        nearest = &b;
    EXPECT_TRUE(reads(*nearest, option)) << static_cast<QRadioButton*>(option)->text().toStdString()
                                         << " stands beside " << nearest->box->objectName().toStdString();
  }
  d.reject();
}

} // namespace

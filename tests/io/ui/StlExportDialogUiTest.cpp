// The STL export dialog, driven as a user drives it (offscreen):
//  - the first showing without a settings file shows the defaults and a framed preview;
//  - the status line shows the size, the scale, the scene's depth, the view's size and the
//    camera, with dots under a German locale too, and again when a new size frames the view
//    again; a preview without a model shows the float range's ends as the depth, and the
//    dialog keeps its width;
//  - Cancel writes STLExport.ini; inch mode makes 0.1 a 2.54 mm model and stores 0.1; a first
//    showing in inches shows the millimetre defaults in inches; inch boxes show three decimals,
//    the numbers the model is built from, and a unit switch keeps the model;
//  - typing in a box rebuilds the preview before the box is left;
//  - switching to "Positioning Jig" shows outer shape, pocket and finger hole groups in that
//    order above the engrave and material groups;
//  - open lines say "Preview: no closed shapes"; the next showing with closed outlines builds;
//  - a pricked outline with a text: a top fillet, a drag, save; then a jig saved as
//    "template.stl"; the files are closed solids and the shapes are unchanged;
//  - a file that cannot be written is named in an error and the dialog stays open;
//  - a jig too far out says so in the program's own words, and saves nothing; a piece far out
//    beside a normal one, and jig marks without a floor, are said in the status;
//  - millimetre boxes show as many decimals as their value needs, up to three.
#include "document/ui/NumberBox.h"
#include "io/MeshCheck.h"
#include "io/StlPrickedPiece.h"
#include "io/StlTestShapes.h"
#include "io/ui/StlPreviewView.h"
#include "io/ui/TfrmSTLExportOptions.h"
#include "platform/NumberText.h"
#include "stitching/PrickingIron.h"
#include "support/NumberBoxUiSupport.h"
#include "support/ShapeFactory.h"
#include "support/TestEnvironment.h"
#include "translations/TMultiLang.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

using namespace skivora;
using namespace skivora::test;
using namespace skivora::ui;
using namespace skivora::ui::test;

struct Messages {
  std::vector<std::pair<QString, bool>> shown;
  TfrmSTLExportOptions::MessageHook hook()
  {
    return [this](const QString& text, bool error) { shown.push_back({text, error}); };
  }
};

// The preview is rebuilt off the window's thread: wait for it and run what it queued.
void ready(TfrmSTLExportOptions& d)
{
  d.waitForPreview();
  settle();
}

class StlExportDialog : public ::testing::Test {
protected:
  void SetUp() override { std::filesystem::remove(STLExportSettingsFileName()); }

  std::unique_ptr<TfrmSTLExportOptions> open(const std::vector<const TSK_Path*>& selection,
                                             TUnitMode unit = TUnitMode::umMM)
  {
    auto dialog = std::make_unique<TfrmSTLExportOptions>();
    dialog->setMultiLang(&table, "en");
    dialog->setMessageHook(messages.hook());
    dialog->SetupForExport(selection, {}, unit);
    dialog->show();
    ready(*dialog);
    return dialog;
  }

  TMultiLang table;
  Messages messages;
};

TEST_F(StlExportDialog, FirstShowingHasTheDefaultsAndAFramedPreview)
{
  const PrickedPiece piece;
  auto d = open(piece.selection());
  EXPECT_EQ(d->nbThickness->Value(), 2.5);
  EXPECT_EQ(d->GetTopEdgeMode(), TSTLEdgeMode::semChamfer);
  EXPECT_EQ(d->nbEdgeTopSize->Value(), 0.0);
  EXPECT_EQ(d->nbFilletSteps->Value(), 6.0);
  EXPECT_TRUE(d->rbStitchRound->isChecked());
  EXPECT_EQ(d->nbStitchDiameter->Value(), 1.6);
  EXPECT_TRUE(d->rbEngraveTop->isChecked());
  EXPECT_EQ(d->nbEngraveDepth->Value(), 0.4);
  EXPECT_EQ(d->cmbMaterial->currentText(), "Leather (brown)");
  EXPECT_EQ(d->color(), 0xFFCD853Fu);
  EXPECT_TRUE(d->rbModePattern->isChecked());
  EXPECT_FALSE(d->gbStitchSizes->isEnabled());
  EXPECT_TRUE(d->statusText().startsWith("mm=60.0x40.0x2.5  scale=0.300")) << d->statusText().toStdString();
  EXPECT_EQ(d->preview()->camera().Yaw, 180.0f);
  EXPECT_FALSE(d->session()->triangles().empty());
}

TEST_F(StlExportDialog, StatusLineShowsTheSceneDepthAndTheViewSizeWithDotsUnderAnyLocale)
{
  const PrickedPiece piece;
  auto d = open(piece.selection());
  StlPreviewView* view = d->preview();
  const QString size = QString("  vp=%1x%2  cam.dist=").arg(view->width()).arg(view->height());
  EXPECT_TRUE(d->statusText().startsWith("mm=60.0x40.0x2.5  scale=0.300  scnZ=-0.38..0.38" + size))
      << d->statusText().toStdString();
  EXPECT_TRUE(d->statusText().endsWith(QString::fromUtf8("  fov=30.0\u00B0  yaw=180")))
      << d->statusText().toStdString();
  EXPECT_FALSE(d->statusText().contains("UDC=") || d->statusText().contains("CamOK="));

  // A wheel notch under a German locale writes the line again, with dots.
  ScopedCommaLocale comma;
  const QLocale previous;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  const float distance = view->camera().Distance;
  const QPointF at(50, 50);
  QWheelEvent wheel(at, view->mapToGlobal(at), {}, {0, 120}, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(view, &wheel);
  QLocale::setDefault(previous);
  EXPECT_FLOAT_EQ(view->camera().Distance, distance * 0.9f);
  const QString text = d->statusText();
  EXPECT_TRUE(text.startsWith("mm=60.0x40.0x2.5  scale=0.300  scnZ=-0.38..0.38" + size)) << text.toStdString();
  EXPECT_TRUE(QRegularExpression("  cam\\.dist=\\d+\\.\\d  fov=30\\.0").match(text).hasMatch()) << text.toStdString();
  EXPECT_FALSE(text.contains(',')) << text.toStdString();
}

TEST_F(StlExportDialog, ANewSizeOfTheDialogWritesTheStatusLineOfTheViewFramedAgain)
{
  const PrickedPiece piece;
  auto d = open(piece.selection());
  StlPreviewView* view = d->preview();
  const auto viewPart = [&] {
    return QString("  vp=%1x%2  cam.dist=%3  ")
        .arg(view->width())
        .arg(view->height())
        .arg(double(view->camera().Distance), 0, 'f', 1);
  };
  const QString before = viewPart();
  ASSERT_TRUE(d->statusText().contains(before)) << d->statusText().toStdString();
  d->resize(d->width() + 200, d->height() + 160);
  settle();
  const QString after = viewPart();
  ASSERT_NE(after, before) << "the view took a new size and the camera backed off";
  EXPECT_TRUE(d->statusText().contains(after)) << d->statusText().toStdString() << "\n" << after.toStdString();
}

TEST_F(StlExportDialog, PreviewWithoutAModelShowsTheFloatRangeEndsAsSceneDepth)
{
  // Open lines give no model: a wheel notch over the empty view writes the status line.
  std::vector<std::unique_ptr<TSK_Path>> lines;
  lines.push_back(makeLine({0, 0}, {10, 0}, 1));
  auto d = open({lines[0].get()});
  const QSize size = d->size();
  StlPreviewView* view = d->preview();
  ASSERT_TRUE(view->bodyMesh().Vertices.empty());
  const QPointF at(50, 50);
  QWheelEvent wheel(at, view->mapToGlobal(at), {}, {0, 120}, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(view, &wheel);
  settle();
  const QString text = d->statusText();
  EXPECT_TRUE(
      text.contains("  scnZ=340282346638528859811704183484516925440.00..-340282346638528859811704183484516925440.00"
                    "  vp="))
      << text.toStdString();
  EXPECT_EQ(d->size(), size) << "the long numbers do not widen the dialog";
}

TEST_F(StlExportDialog, CancelWritesTheSettingsFile)
{
  const PrickedPiece piece;
  auto d = open(piece.selection());
  ASSERT_FALSE(std::filesystem::exists(STLExportSettingsFileName()));
  d->btnCancel->click();
  EXPECT_EQ(d->result(), QDialog::Rejected);
  EXPECT_TRUE(std::filesystem::exists(STLExportSettingsFileName()));
  EXPECT_EQ(IniFile::load(STLExportSettingsFileName()).value("JIG", "TemplateMode"), "0");
}

TEST_F(StlExportDialog, InchModeMakesATenthInchModelAndStoresTheTenth)
{
  const PrickedPiece piece;
  auto d = open(piece.selection(), TUnitMode::umIN);
  d->nbThickness->setValue(0.1);
  ready(*d);
  EXPECT_NEAR(d->preview()->box().Size().Z, 2.54, 1e-5);
  d->reject();
  EXPECT_EQ(IniFile::load(STLExportSettingsFileName()).value("STL", "Thickness"), "0.1");
}

// Without a settings file the lengths start from their millimetre defaults, converted exactly
// into inches and shown with three decimals, with limits in inches too: 2.5 mm shows as 0.098,
// not as a 2.5 in slab, and stays a 2.5 mm model; the stitch diameter of 1.6 mm stays 0.063 in
// instead of being held at 0.5 in.
TEST_F(StlExportDialog, FirstInchShowingShowsTheMillimetreDefaultsInInches)
{
  const PrickedPiece piece;
  auto d = open(piece.selection(), TUnitMode::umIN);
  EXPECT_EQ(d->nbThickness->text(), "0.098");
  EXPECT_DOUBLE_EQ(d->nbThickness->Value(), 2.5 / 25.4);
  EXPECT_NEAR(d->preview()->box().Size().Z, 2.5, 1e-5);
  EXPECT_DOUBLE_EQ(d->nbStitchDiameter->Value(), 1.6 / 25.4);
  EXPECT_DOUBLE_EQ(d->nbEngraveDepth->Value(), 0.4 / 25.4);
  EXPECT_DOUBLE_EQ(d->nbDiamondL->Value(), 2.2 / 25.4);
  EXPECT_DOUBLE_EQ(d->nbDiamondW->Value(), 0.6 / 25.4);
  EXPECT_DOUBLE_EQ(d->nbTplTotalHeight->Value(), 5.0) << "the jig boxes stay in millimetres";
  // A value stored in inches is kept as it is.
  d->nbThickness->setValue(0.25);
  d->reject();
  auto again = open(piece.selection(), TUnitMode::umIN);
  EXPECT_DOUBLE_EQ(again->nbThickness->Value(), 0.25);
  again->reject();
  // Back in millimetres the boxes take the millimetre limits again.
  std::filesystem::remove(STLExportSettingsFileName());
  auto mm = open(piece.selection(), TUnitMode::umMM);
  EXPECT_EQ(mm->nbThickness->Value(), 2.5);
  EXPECT_EQ(mm->nbStitchDiameter->Min(), 0.5);
}

// Regression: in inches the boxes showed one decimal, so Thickness read "0.1" for a 2.381 mm
// (3/32 in) model and the rhombus widths and the depth "0.0"; the limits, taken to 1/64 in,
// kept the European width 0.25 mm out of reach; and the stored 0.09375 became a 0.1 mm slab
// after a switch to millimetres. Every pattern box shows the number the model is built from,
// and a unit switch keeps the model.
TEST_F(StlExportDialog, InchesShowTheNumbersTheModelUsesAndAUnitSwitchKeepsTheModel)
{
  const PrickedPiece piece;
  const auto modelThickness = [](TfrmSTLExportOptions& d) { return double(d.preview()->box().Size().Z); };
  auto inch = open(piece.selection(), TUnitMode::umIN);
  EXPECT_EQ(inch->nbThickness->text().toStdString(), formatFixed(modelThickness(*inch) / 25.4, 3));
  struct Shown {
    TNumberBox* box;
    const char* text;
  };
  for (const Shown& c :
       {Shown{inch->nbDiamondW, "0.024"}, Shown{inch->nbEuropeanW, "0.010"}, Shown{inch->nbFlatW, "0.012"},
        Shown{inch->nbEngraveDepth, "0.016"}, Shown{inch->nbStitchDiameter, "0.063"}}) {
    SCOPED_TRACE(c.box->objectName().toStdString());
    EXPECT_EQ(c.box->text(), c.text);
  }
  EXPECT_DOUBLE_EQ(inch->nbEuropeanW->Min(), 0.05 / 25.4) << "0.25 mm is within reach";
  EXPECT_DOUBLE_EQ(inch->nbThickness->Max(), 50.0 / 25.4);
  // The 3/32 in: shown as the model is built.
  inch->nbThickness->setValue(3.0 / 32);
  ready(*inch);
  EXPECT_EQ(inch->nbThickness->text(), "0.094");
  EXPECT_NEAR(modelThickness(*inch), 2.38125, 1e-4);
  inch->reject();
  EXPECT_EQ(IniFile::load(STLExportSettingsFileName()).value("STL", "PatternUnit"), "in");

  // Switched to millimetres: the same model, not a 0.1 mm slab.
  auto mm = open(piece.selection(), TUnitMode::umMM);
  EXPECT_NEAR(mm->nbThickness->Value(), 2.38125, 1e-9);
  EXPECT_EQ(mm->nbThickness->text(), "2.381");
  EXPECT_NEAR(modelThickness(*mm), 2.38125, 1e-4);
  mm->reject();
  EXPECT_EQ(IniFile::load(STLExportSettingsFileName()).value("STL", "PatternUnit"), "mm");
  // And back in inches.
  auto back = open(piece.selection(), TUnitMode::umIN);
  EXPECT_NEAR(back->nbThickness->Value(), 3.0 / 32, 1e-12);
  EXPECT_NEAR(modelThickness(*back), 2.38125, 1e-4);
}

// Regression: after a switch from inches to millimetres the boxes showed "2.5", "5.1" and "0.5"
// for the 2.54, 5.08 and 0.508 mm the model uses. A millimetre box shows as many decimals as its
// value needs, up to three; a round value keeps its one decimal.
TEST_F(StlExportDialog, MillimetreBoxesShowTheValueTheModelUses)
{
  const PrickedPiece piece;
  auto inch = open(piece.selection(), TUnitMode::umIN);
  inch->nbThickness->setValue(0.1);
  inch->nbDiamondL->setValue(0.2);
  inch->nbDiamondW->setValue(0.02);
  inch->reject();
  auto mm = open(piece.selection(), TUnitMode::umMM);
  struct Shown {
    TNumberBox* box;
    const char* text;
  };
  for (const Shown& c : {Shown{mm->nbThickness, "2.54"}, Shown{mm->nbDiamondL, "5.08"}, Shown{mm->nbDiamondW, "0.508"},
                         Shown{mm->nbStitchDiameter, "1.6"}}) {
    SCOPED_TRACE(c.box->objectName().toStdString());
    EXPECT_EQ(c.box->text(), c.text);
  }
  EXPECT_NEAR(mm->preview()->box().Size().Z, 2.54, 1e-5);
  // A value set afterwards shows its decimals too.
  mm->nbThickness->setValue(3.0);
  EXPECT_EQ(mm->nbThickness->text(), "3.0");
  mm->nbThickness->setValue(1.234);
  EXPECT_EQ(mm->nbThickness->text(), "1.234");
}

TEST_F(StlExportDialog, TypingRebuildsBeforeTheBoxIsLeft)
{
  const PrickedPiece piece;
  auto d = open(piece.selection());
  activate(*d);
  d->nbThickness->setFocus();
  d->nbThickness->selectAll();
  type(d->nbThickness, "4");
  ready(*d);
  EXPECT_NEAR(d->preview()->box().Size().Z, 4.0, 1e-5);
}

TEST_F(StlExportDialog, JigModeShowsItsGroupsInOrder)
{
  const PrickedPiece piece;
  auto d = open(piece.selection());
  d->rbModeJig->setChecked(true);
  ready(*d);
  for (QGroupBox* g : {d->gbThickness, d->gbEdge, d->gbStitch, d->gbStitchSizes})
    EXPECT_FALSE(g->isVisible()) << g->objectName().toStdString();
  std::vector<QGroupBox*> order;
  QLayout* column = d->gbTplOuter->parentWidget()->layout();
  for (int i = 0; i < column->count(); ++i)
    if (auto* g = qobject_cast<QGroupBox*>(column->itemAt(i)->widget()); g && g->isVisible()) order.push_back(g);
  EXPECT_EQ(order, (std::vector<QGroupBox*>{d->gbTplOuter, d->gbTplPocket, d->gbTplFinger, d->gbTextEngrave,
                                            d->gbMaterialColor}));
  EXPECT_EQ(d->gbTplOuter->title(), "Outer Shape");
  EXPECT_TRUE(IsClosedSolid(d->session()->triangles()));
}

TEST_F(StlExportDialog, OpenLinesSayNoClosedShapesAndTheNextShowingBuilds)
{
  std::vector<std::unique_ptr<TSK_Path>> lines;
  lines.push_back(makeLine({0, 0}, {10, 0}, 1));
  lines.push_back(makeLine({20, 0}, {30, 5}, 2));
  auto d = open({lines[0].get(), lines[1].get()});
  EXPECT_EQ(d->statusText(), "Preview: no closed shapes");
  d->btnOK->click();
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].first, "No mesh to save. Please check the preview.");
  EXPECT_TRUE(d->isVisible());
  d->reject();
  const PrickedPiece piece;
  d->SetupForExport(piece.selection(), {}, TUnitMode::umMM);
  d->show();
  ready(*d);
  EXPECT_TRUE(d->statusText().startsWith("mm=")) << d->statusText().toStdString();
}

// Regression: an oval without area showed the raw status line ("scnZ=3402823466…") and the
// model of the export before. The status says nothing was built, and the view is empty; so it is
// after open lines.
TEST_F(StlExportDialog, AnOvalWithoutAreaShowsAnEmptyPreviewAndOffersNoFile)
{
  const PrickedPiece piece;
  std::vector<std::unique_ptr<TSK_Path>> lines;
  lines.push_back(makeLine({0, 0}, {10, 0}, 1));
  auto d = open(piece.selection());
  ASSERT_FALSE(d->preview()->bodyMesh().Vertices.empty());
  d->reject();
  d->SetupForExport({lines[0].get()}, {}, TUnitMode::umMM);
  d->show();
  ready(*d);
  EXPECT_EQ(d->statusText(), "Preview: no closed shapes");
  EXPECT_TRUE(d->preview()->bodyMesh().Vertices.empty());
  d->reject();
  d->SetupForExport(piece.selection(), {}, TUnitMode::umMM);
  d->show();
  ready(*d);
  ASSERT_FALSE(d->preview()->bodyMesh().Vertices.empty());
  d->reject();

  auto oval = std::make_unique<TSK_Path>(0, 0xFF000000, 1.0f, TStrokeDash::Solid, 1);
  oval->drawEllipsePath({0, 0}, 20, 0);
  d->SetupForExport({oval.get()}, {}, TUnitMode::umMM);
  d->show();
  ready(*d);
  EXPECT_TRUE(d->preview()->bodyMesh().Vertices.empty());
  EXPECT_EQ(d->statusText(), "Preview: nothing was built (the closed shapes enclose no area)");
  bool asked = false;
  d->setFileChooser([&](const QString&, const QString&) -> std::optional<std::filesystem::path> {
    asked = true;
    return std::nullopt;
  });
  d->btnOK->click();
  EXPECT_FALSE(asked) << "nothing to save: no file is asked for";
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].first, "No mesh to save. Please check the preview.");
  EXPECT_TRUE(d->isVisible());
}

// Regression: a piece far out beside a normal one read "Skipped 1 region(s) (chamfer/fillet too
// tight…)" with both edge sizes 0, and a jig with marks and a pocket right through came out
// without them, with no word. The status tells each in the program's own words.
TEST_F(StlExportDialog, FarPiecesAndMarksWithoutFloorAreSaidInTheStatus)
{
  std::vector<std::unique_ptr<TSK_Path>> shapes;
  const auto square = [&shapes](float x, float size) {
    const TPointF p[4] = {{x, 0}, {x + size, 0}, {x + size, size}, {x, size}};
    for (int i = 0; i < 4; ++i) shapes.push_back(makeLine(p[i], p[(i + 1) % 4], int(shapes.size()) + 1));
  };
  square(0, 20);
  square(1e9f, 1e6f);
  std::vector<const TSK_Path*> selection;
  for (const auto& s : shapes) selection.push_back(s.get());
  auto far = open(selection);
  EXPECT_EQ(far->statusText(), "Left out 1 piece(s) or shape(s): too far from the origin or too large to be built");
  EXPECT_FALSE(far->preview()->bodyMesh().Vertices.empty());
  far->reject();

  const PrickedPiece piece;
  auto jig = open(piece.selection());
  jig->rbModeJig->setChecked(true);
  ready(*jig);
  EXPECT_EQ(jig->statusText(), "The jig has no marks: the pocket goes right through it, leaving no floor to mark. "
                               "Make the pocket depth less than the total height.");
  jig->nbTplPocketDepth->setValue(3.0);
  ready(*jig);
  EXPECT_TRUE(jig->statusText().startsWith("mm=")) << jig->statusText().toStdString();
}

TEST_F(StlExportDialog, PatternThenJigSavedFromAPrickedOutlineWithText)
{
  const PrickedPiece piece;
  const auto folder = makeScratchFolder("stl-dialog");
  std::vector<QString> suggested;
  std::filesystem::path next;
  auto chooser = [&](const QString& name, const QString&) -> std::optional<std::filesystem::path> {
    suggested.push_back(name);
    return next;
  };
  {
    auto d = open(piece.selection());
    d->setFileChooser(chooser);
    d->cmbEdgeTopMode->setCurrentIndex(2);
    d->nbEdgeTopSize->setValue(0.8);
    ready(*d);
    EXPECT_EQ(d->GetTopEdgeMode(), TSTLEdgeMode::semFillet);
    // Drag the preview round: 100 pixels to the right turn it by 40 degrees.
    StlPreviewView* view = d->preview();
    mouse(view, QEvent::MouseButtonPress, {100, 100}, Qt::LeftButton);
    mouse(view, QEvent::MouseMove, {200, 100}, Qt::LeftButton);
    mouse(view, QEvent::MouseButtonRelease, {200, 100}, Qt::NoButton);
    EXPECT_FLOAT_EQ(view->camera().Yaw, 220.0f);
    EXPECT_TRUE(d->statusText().contains("yaw=220")) << d->statusText().toStdString();
    next = folder / "piece.stl";
    d->btnOK->click();
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_TRUE(AdmeshAcceptsFile(folder / "piece.stl"));
    EXPECT_TRUE(IsClosedSolid(ReadBinarySTLFile(folder / "piece.stl")));
  }
  {
    auto d = open(piece.selection());
    d->setFileChooser(chooser);
    EXPECT_EQ(d->GetTopEdgeMode(), TSTLEdgeMode::semFillet) << "the settings came back";
    d->rbModeJig->setChecked(true);
    ready(*d);
    next = folder / "template.stl";
    d->btnOK->click();
    EXPECT_EQ(d->result(), QDialog::Accepted);
    ASSERT_EQ(suggested.size(), 2u);
    EXPECT_EQ(suggested[1], "template");
    EXPECT_TRUE(AdmeshAcceptsFile(folder / "template.stl"));
    EXPECT_TRUE(IsClosedSolid(ReadBinarySTLFile(folder / "template.stl")));
  }
  EXPECT_EQ(IniFile::load(STLExportSettingsFileName()).value("JIG", "TemplateMode"), "1");
  EXPECT_TRUE(piece.unchanged()) << "exporting changes nothing in the document";
}

TEST_F(StlExportDialog, MultiColourSaveNamesBothFiles)
{
  const PrickedPiece piece;
  const auto folder = makeScratchFolder("stl-bag-ui");
  auto d = open(piece.selection());
  d->setFileChooser([&](const QString&, const QString&) { return std::optional(folder / "bag.stl"); });
  d->rbEngraveBottom->setChecked(true);
  d->chkMultiColor->setChecked(true);
  ready(*d);
  EXPECT_TRUE(d->preview()->textShown());
  d->btnOK->click();
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].first, "Saved 2 STL files (base + text):\r\nbag.stl\r\nbag_text.stl");
  EXPECT_TRUE(std::filesystem::exists(folder / "bag_text.stl"));
}

TEST_F(StlExportDialog, FileThatCannotBeWrittenIsNamedAndTheDialogStaysOpen)
{
  const PrickedPiece piece;
  auto d = open(piece.selection());
  d->setFileChooser([](const QString&, const QString&) {
    return std::optional(makeScratchFolder("stl-nowhere") / "missing" / "piece.stl");
  });
  d->btnOK->click();
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_TRUE(messages.shown[0].second);
  EXPECT_TRUE(messages.shown[0].first.contains("piece.stl")) << messages.shown[0].first.toStdString();
  EXPECT_TRUE(d->isVisible());
}

TEST_F(StlExportDialog, AJigTooFarOutSaysSoInTheProgramsOwnWords)
{
  // A square of 10^14 mm: single values hold it, the jig's 0.01 mm grid does not.
  std::vector<std::unique_ptr<TSK_Path>> lines;
  const TPointF p[4] = {{1e14f, 0}, {2e14f, 0}, {2e14f, 1e14f}, {1e14f, 1e14f}};
  for (int i = 0; i < 4; ++i) lines.push_back(makeLine(p[i], p[(i + 1) % 4], i + 1));
  auto d = open({lines[0].get(), lines[1].get(), lines[2].get(), lines[3].get()});
  d->rbModeJig->setChecked(true);
  ready(*d);
  EXPECT_EQ(d->statusText(), "Preview: the shapes lie too far from the origin or are too large to be built");
  d->btnOK->click();
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].first, "No triangles to save.");
}

TEST_F(StlExportDialog, MetallicThenRed)
{
  const PrickedPiece piece;
  auto d = open(piece.selection());
  d->cmbMaterial->setCurrentIndex(4);
  d->MaterialPresetChange();
  EXPECT_EQ(d->color(), 0xFFA8A8B0u);
  d->setColor(0xFFFF0000);
  const TSTLMaterial& m = d->preview()->material();
  EXPECT_EQ(m.Ambient, 0xFF800000u);
  EXPECT_EQ(m.Shininess, 96.0f);
  EXPECT_EQ(m.Emissive, 0xFF303030u);
  d->preview()->render();
  EXPECT_FALSE(d->preview()->image().isNull());
}

} // namespace

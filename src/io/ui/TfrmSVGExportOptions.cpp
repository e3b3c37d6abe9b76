/*
 * Builds the dialog that picks how shapes go out as SVG or DXF, and carries its choices to and
 * from the program's settings. The constructor makes the controls with their defaults; setFormat
 * then fits them to one format, and loadSettings overwrites the defaults that the settings store.
 * After the dialog closes, storeSettings takes back those same values, while applyChoices hands
 * the three unstored check boxes straight to the export. The controls themselves hold all the
 * state, so nothing has to be kept in step with them except the y-flip box, which is enabled by
 * the DXF version.
 */
#include "io/ui/TfrmSVGExportOptions.h"

#include "document/MathExpParser.h"
#include "document/Options.h"
#include "document/ui/MainWindowFrame.h"
#include "document/ui/NumberBox.h"
#include "platform/NumberText.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace skivora::ui {
namespace {

// Returns the pointer it was given, with its own type, so that a control is created, named and
// stored in its member in one expression.
template <class Widget> Widget* named(Widget* widget, const char* name)
{
  widget->setObjectName(name);
  return widget;
}

} // namespace

// The defaults are set before the signals are connected, so checking R14 here does not run
// rbDxfR14Change; the first loadSettings brings the y-flip box in step. Controls are made without
// a parent and get one when their layout takes them, which also makes the dialog their owner.
TfrmSVGExportOptions::TfrmSVGExportOptions(QWidget* parent) : QDialog(parent)
{
  setObjectName("frmSVGExportOptions");
  setWindowTitle("SVG Export Options");

  gbSVG_StitchingHole = named(new QGroupBox("Stitching Holes"), "gbSVG_StitchingHole");
  lblSVG_HoleShape = named(new QLabel("Export stitching holes:"), "lblSVG_HoleShape");
  rbHole_AsIs = named(new QRadioButton("As drawn (blade shape)"), "rbHole_AsIs");
  rbHole_AsDot = named(new QRadioButton("As dots"), "rbHole_AsDot");
  lblSVG_BladeAsLine = named(new QLabel("(each blade is written as its outline)"), "lblSVG_BladeAsLine");
  lblSVG_Diameter = named(new QLabel("Dot diameter (mm):"), "lblSVG_Diameter");
  nbSVGDotRadius = named(new TNumberBox, "nbSVGDotRadius");
  nbSVGDotRadius->setDecimalDigits(2);
  nbSVGDotRadius->setRange(0.01, 3.0);
  nbSVGDotRadius->setVertIncrement(0.05);
  nbSVGDotRadius->setHorzIncrement(0.5);
  nbSVGDotRadius->setValue(1.0);
  // The button group makes the two choices exclude each other, so checking one clears the other
  // and reading a single button is enough to know the choice.
  auto* holes = new QButtonGroup(this);
  holes->addButton(rbHole_AsIs);
  holes->addButton(rbHole_AsDot);
  rbHole_AsDot->setChecked(true);
  {
    auto* l = new QVBoxLayout(gbSVG_StitchingHole);
    l->addWidget(lblSVG_HoleShape);
    l->addWidget(rbHole_AsIs);
    l->addWidget(lblSVG_BladeAsLine);
    auto* dots = new QHBoxLayout;
    dots->addWidget(rbHole_AsDot);
    dots->addWidget(lblSVG_Diameter);
    dots->addWidget(nbSVGDotRadius);
    l->addLayout(dots);
  }

  gbSVG_Options = named(new QGroupBox("Options"), "gbSVG_Options");
  chkSVG_Out_Text = named(new QCheckBox("Include text shapes to SVG/DXF"), "chkSVG_Out_Text");
  chkSVG_Out_Template = named(new QCheckBox("Include repository templates to SVG/DXF"), "chkSVG_Out_Template");
  chkSVGOPT_ExportOnlySelected =
      named(new QCheckBox("Export only the selected shapes to SVG/DXF."), "chkSVGOPT_ExportOnlySelected");
  chkSVGOPT_DoNotExportHiddenLineType =
      named(new QCheckBox("Do not export the shapes with hidden line type(s)."), "chkSVGOPT_DoNotExportHiddenLineType");
  chkDXFExportFlipY = named(new QCheckBox("Invert the Y axis (DXF)"), "chkDXFExportFlipY");
  chkSVGOPT_DoNotOutputStrokeDash =
      named(new QCheckBox("Do not include stroke dash information in SVG export"), "chkSVGOPT_DoNotOutputStrokeDash");
  rbDxfR12 = named(new QRadioButton("DXF R12"), "rbDxfR12");
  rbDxfR14 = named(new QRadioButton("DXF R14"), "rbDxfR14");
  auto* versions = new QButtonGroup(this);
  versions->addButton(rbDxfR12);
  versions->addButton(rbDxfR14);
  chkSVG_Out_Template->setChecked(true);
  chkSVGOPT_DoNotExportHiddenLineType->setChecked(true);
  chkDXFExportFlipY->setChecked(true);
  chkSVGOPT_DoNotOutputStrokeDash->setChecked(true);
  rbDxfR14->setChecked(true);
  {
    auto* l = new QVBoxLayout(gbSVG_Options);
    for (QWidget* w :
         std::initializer_list<QWidget*>{chkSVG_Out_Text, chkSVG_Out_Template, chkSVGOPT_ExportOnlySelected,
                                         chkSVGOPT_DoNotExportHiddenLineType, chkSVGOPT_DoNotOutputStrokeDash})
      l->addWidget(w);
    auto* dxf = new QHBoxLayout;
    dxf->addWidget(rbDxfR12);
    dxf->addWidget(rbDxfR14);
    dxf->addWidget(chkDXFExportFlipY);
    l->addLayout(dxf);
  }

  Button1 = named(new QPushButton("Export"), "Button1");
  Button2 = named(new QPushButton("Cancel"), "Button2");
  // Both captions are the table's phrases of other buttons.
  Button1->setProperty(kPhraseKeyProperty, "btnLS_Export");
  Button2->setProperty(kPhraseKeyProperty, "btnCancel");
  Button1->setDefault(true);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(Button1);
  buttons->addWidget(Button2);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(gbSVG_StitchingHole);
  layout->addWidget(gbSVG_Options);
  layout->addLayout(buttons);

  connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
  connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
  connect(rbDxfR14, &QRadioButton::toggled, this, [this] { rbDxfR14Change(); });
  nbSVGDotRadius->setOnClick([](TNumberBox& box) { box.selectAll(); });
  // Return and the keypad's Enter are separate key codes, so both are tested. Export is the
  // default button, which a dialog presses on Enter when the focused control leaves the key alone.
  nbSVGDotRadius->setOnKeyDown([this](TNumberBox&, QKeyEvent& key) {
    if (key.key() != Qt::Key_Return && key.key() != Qt::Key_Enter) return false;
    nbSVGDotRadiusKeyDown();
    return true;
  });
}

// Only the visibility of the DXF row changes; its check marks stay, so storeSettings writes the
// DXF choices back unchanged after an SVG export too.
void TfrmSVGExportOptions::setFormat(ExportFormat format)
{
  const bool dxf = format == ExportFormat::Dxf;
  for (QWidget* w : std::initializer_list<QWidget*>{rbDxfR12, rbDxfR14, chkDXFExportFlipY}) w->setVisible(dxf);
  // A window grows for controls shown but never shrinks by itself: without the DXF row the
  // dialog takes its own height again, with no gap where the row was. While the dialog is hidden
  // the layouts learn of the row only later, so they are told now.
  for (QLayout* l : findChildren<QLayout*>()) l->invalidate();
  // The group box's own size hint has changed with the row, and this makes the dialog's layout ask
  // for it anew before it is activated.
  gbSVG_Options->updateGeometry();
  layout()->activate();
  // The width stays as the user left it; only the height follows the size hint.
  resize(width(), sizeHint().height());
}

// Sets just the controls that have a stored setting. The other three check boxes are left alone,
// which is what lets them keep their state between exports.
void TfrmSVGExportOptions::loadSettings(const TSK_Options& o)
{
  chkSVG_Out_Text->setChecked(o.SVG_with_text_shapes);
  chkSVG_Out_Template->setChecked(o.SVG_with_templates);
  (o.UseDXFR14 ? rbDxfR14 : rbDxfR12)->setChecked(true);
  (o.SVG_as_dots ? rbHole_AsDot : rbHole_AsIs)->setChecked(true);
  // The settings hold a radius but the box shows a diameter: a stored 0.5 appears as 1.0.
  // storeSettings must halve by the same factor, or the dots would change size with each round
  // trip.
  nbSVGDotRadius->setValue(2.0 * double(o.SVGDotRadius));
  chkDXFExportFlipY->setChecked(o.DXFExportInvertY);
  // The toggled signal comes only when the button's state changes. If R14 was already checked and
  // the settings ask for R14, no signal is sent, so the handler is called directly.
  rbDxfR14Change();
}

void TfrmSVGExportOptions::storeSettings(TSK_Options& o) const
{
  o.SVG_with_text_shapes = chkSVG_Out_Text->isChecked();
  o.SVG_with_templates = chkSVG_Out_Template->isChecked();
  o.SVG_as_dots = rbHole_AsDot->isChecked();
  o.SVGDotRadius = float(nbSVGDotRadius->Value() / 2.0);
  // The check mark is stored even while R14 has the box disabled, so the choice made for R12 is
  // not lost.
  o.DXFExportInvertY = chkDXFExportFlipY->isChecked();
  o.UseDXFR14 = rbDxfR14->isChecked();
}

// Writes three fields and leaves the rest of the export options as the caller filled them.
void TfrmSVGExportOptions::applyChoices(SvgDxfExportOptions& e) const
{
  e.doNotOutputStrokeDash = chkSVGOPT_DoNotOutputStrokeDash->isChecked();
  e.doNotExportHiddenLineType = chkSVGOPT_DoNotExportHiddenLineType->isChecked();
  e.exportOnlySelected = chkSVGOPT_ExportOnlySelected->isChecked();
}

// A failed parse throws before setValue is reached, so the old value stands.
void TfrmSVGExportOptions::nbSVGDotRadiusKeyDown()
{
  const TExpressionParser parser('.', 2);
  try {
    nbSVGDotRadius->setValue(parser.ParseExpressionToFloat(nbSVGDotRadius->text().toStdString()));
  } catch (const ExpressionError&) {
    // The box shows its value again.
  }
  // Runs after success and failure alike. It formats the value read back from the box, not the
  // parsed number, so the text agrees with what the box really holds; an entry that comes to 0.75
  // is replaced by "0.75".
  nbSVGDotRadius->setText(QString::fromStdString(formatFixed(nbSVGDotRadius->Value(), 2)));
}

// Changes only whether the box can be used, never its check mark, so going back to R12 finds the
// earlier choice.
void TfrmSVGExportOptions::rbDxfR14Change()
{
  chkDXFExportFlipY->setEnabled(!rbDxfR14->isChecked());
}

} // namespace skivora::ui

/*
 * Builds the dialog that collects a dice cup's measurements and hands them over as one
 * DiceCupInputs. The constructor makes the number boxes with their starting values, stacks them in
 * a grid beside a fixed sketch, and last gives the eight lengths to a LengthBoxes object. From
 * then on setUnitMode() passes the settings to that object, and inputs() asks it for the lengths
 * in millimetres. The correction factor and the top rim check box stay outside it and are read
 * directly.
 */
#include "generators/ui/TfrmDiceCup.h"

#include "document/ui/NumberBox.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace skivora::ui {
namespace {

// A side view of the cup with the letters the boxes are named by.
class CupSketch final : public QWidget {
public:
  explicit CupSketch(QWidget* parent) : QWidget(parent) { setFixedSize(240, 300); }

protected:
  // The sketch is fixed and never reads the boxes: the rim is drawn 140 pixels wide and the base
  // 100, whatever diameters are entered. The letters must match those in brackets in the grid's
  // captions, since they link a box to its place on the cup.
  void paintEvent(QPaintEvent*) override
  {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), palette().base());
    const QPolygonF wall({{50, 40}, {190, 40}, {170, 250}, {70, 250}});
    p.setPen(QPen(palette().text().color(), 2));
    p.drawPolygon(wall);
    p.setPen(QPen(QColor(0xD0, 0x60, 0x20), 1, Qt::DashLine));
    p.drawLine(QPointF(55, 52), QPointF(185, 52));   // st
    p.drawLine(QPointF(72, 238), QPointF(168, 238)); // sd
    p.drawLine(QPointF(62, 45), QPointF(80, 245));   // ss
    p.setPen(palette().text().color());
    const auto label = [&p](double x, double y, const char* text) { p.drawText(QPointF(x, y), text); };
    label(110, 32, "Dt");
    label(110, 270, "Db");
    label(200, 150, "h");
    label(88, 150, "ss");
    label(110, 66, "st");
    label(110, 232, "sd");
    label(30, 150, "t");
    label(105, 292, "sb");
  }
};

// The range starts at 0.01, the smallest step that two decimals can show, so zero lies outside it.
TNumberBox* lengthBox(QWidget* parent, const char* name, double value, double max)
{
  auto* box = new TNumberBox(parent);
  box->setObjectName(name);
  box->setDecimalDigits(2);
  box->setRange(0.01, max);
  box->setValue(value);
  box->setFixedWidth(100);
  return box;
}

} // namespace

TfrmDiceCup::TfrmDiceCup(QWidget* parent, TGlobalEdit* globalEdit) : QDialog(parent)
{
  setObjectName("frmDiceCup");
  setWindowTitle("Dice Cup Designer");
  auto* outer = new QHBoxLayout(this);
  outer->addWidget(new CupSketch(this));
  auto* column = new QVBoxLayout();
  auto* grid = new QGridLayout();
  int row = 0;
  // Captures row by reference and moves it on, so the order of the calls is the order on screen.
  // The check box takes row 7 with its own row++, which puts the st box in row 8 and the factor in
  // row 9.
  const auto addRow = [&](const char* labelName, const char* caption, QWidget* field) {
    auto* label = new QLabel(QString::fromUtf8(caption), this);
    label->setObjectName(labelName);
    grid->addWidget(label, row, 0);
    grid->addWidget(field, row, 1);
    ++row;
  };
  nbDC_TopD = lengthBox(this, "nbDC_TopD", 60, 10000);
  nbDC_BottomD = lengthBox(this, "nbDC_BottomD", 50, 10000);
  nbDC_CupHeight = lengthBox(this, "nbDC_CupHeight", 90, 100000);
  nbDC_LeatherThickness = lengthBox(this, "nbDC_LeatherThickness", 2, 10000);
  nbDC_OffsetToStitchLine_sb = lengthBox(this, "nbDC_OffsetToStitchLine_sb", 3, 10000);
  nbDC_OffsetToStitchLine_ss = lengthBox(this, "nbDC_OffsetToStitchLine_ss", 2.5, 10000);
  nbDC_OffsetToStitchLine_sd = lengthBox(this, "nbDC_OffsetToStitchLine_sd", 3, 10000);
  nbDC_OffsetToStitchLine_st = lengthBox(this, "nbDC_OffsetToStitchLine_st", 3, 10000);
  // Set up by hand instead of through lengthBox() because it is a percentage: one decimal, and
  // zero is allowed.
  nbDC_CompensationFactor = new TNumberBox(this);
  nbDC_CompensationFactor->setObjectName("nbDC_CompensationFactor");
  nbDC_CompensationFactor->setDecimalDigits(1);
  nbDC_CompensationFactor->setRange(0, 100);
  nbDC_CompensationFactor->setValue(58);
  nbDC_CompensationFactor->setFixedWidth(100);
  chkStitchTopRim = new QCheckBox("Add stitching at the top of the cup", this);
  chkStitchTopRim->setObjectName("chkStitchTopRim");
  chkStitchTopRim->setChecked(true);

  addRow("lblDC_TopD", "Inner diameter at the top of the cup (Dt):", nbDC_TopD);
  addRow("lblDCup_BottomD", "Inner diameter at the bottom of the cup (Db):", nbDC_BottomD);
  addRow("lblDCup_Height", "Cup height (h):", nbDC_CupHeight);
  addRow("lblDC_LeatherThickness", "Side leather thickness (t):", nbDC_LeatherThickness);
  addRow("lblDC_OffsetToStitchLine_sb",
         "Offset to the stitching line of the bottom (circular) piece (sb):", nbDC_OffsetToStitchLine_sb);
  addRow("lblDC_OffsetToStitchLine_ss",
         "Offset to the stitching line for closing the side seam (ss):", nbDC_OffsetToStitchLine_ss);
  addRow("lblDC_OffsetToStitchLine_sd",
         "Offset to the lower stitching line of the side panel (sd):", nbDC_OffsetToStitchLine_sd);
  grid->addWidget(chkStitchTopRim, row++, 0, 1, 2);
  addRow("lblDC_OffsetToStitchLine_st",
         "Offset to the upper stitching line of the side panel (st):", nbDC_OffsetToStitchLine_st);
  addRow("lblDC_CompensationFactor", "Correction factor based on leather thickness (f):", nbDC_CompensationFactor);
  column->addLayout(grid);
  column->addStretch();

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName("btnOK");
  buttons->button(QDialogButtonBox::Cancel)->setObjectName("btnCancel");
  // Both buttons close the dialog with a result code and leave the boxes as they are, so a caller
  // tells OK from Cancel by that code and not by inputs().
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  column->addWidget(buttons);
  outer->addLayout(column);

  // Has to come after the boxes are made, as the list takes their pointers. A new length box must
  // be added here and read through mm() in inputs(); the correction factor stays out because it is
  // not a length.
  m_lengths = std::make_unique<LengthBoxes>(
      QList<TNumberBox*>{nbDC_TopD, nbDC_BottomD, nbDC_CupHeight, nbDC_LeatherThickness, nbDC_OffsetToStitchLine_sb,
                         nbDC_OffsetToStitchLine_ss, nbDC_OffsetToStitchLine_sd, nbDC_OffsetToStitchLine_st},
      globalEdit);
}

TfrmDiceCup::~TfrmDiceCup() = default;

void TfrmDiceCup::setUnitMode(const TSK_Options& options)
{
  m_lengths->setUnitMode(options);
}

DiceCupInputs TfrmDiceCup::inputs() const
{
  DiceCupInputs in;
  in.topDiameter = m_lengths->mm(*nbDC_TopD);
  in.bottomDiameter = m_lengths->mm(*nbDC_BottomD);
  in.height = m_lengths->mm(*nbDC_CupHeight);
  in.leatherThickness = m_lengths->mm(*nbDC_LeatherThickness);
  in.bottomOffset = m_lengths->mm(*nbDC_OffsetToStitchLine_sb);
  in.sideSeamOffset = m_lengths->mm(*nbDC_OffsetToStitchLine_ss);
  in.lowerOffset = m_lengths->mm(*nbDC_OffsetToStitchLine_sd);
  in.upperOffset = m_lengths->mm(*nbDC_OffsetToStitchLine_st);
  // Goes out as typed, 58 for 58 percent and not 0.58. upperOffset is filled in even when the top
  // rim box is unticked; stitchTopRim carries that choice.
  in.compensationPercent = nbDC_CompensationFactor->Value();
  in.stitchTopRim = chkStitchTopRim->isChecked();
  return in;
}

} // namespace skivora::ui

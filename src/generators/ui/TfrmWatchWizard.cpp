/*
 * Collects five measurements, calculates the strap lengths from them and lets the user accept the
 * result. Values go from the number boxes through LengthBoxes, which gives them in millimetres,
 * into CalculateWatchBand, and the total is then written out as formatted text. The inputs and
 * lengths of the last calculation are stored together for the caller to read after the dialog is
 * accepted.
 */
#include "generators/ui/TfrmWatchWizard.h"

#include "document/UnitLengthFormat.h"
#include "document/ui/NumberBox.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace skivora::ui {

TfrmWatchWizard::TfrmWatchWizard(QWidget* parent, TGlobalEdit* globalEdit) : QDialog(parent)
{
  setObjectName("frmWatchWizard");
  setWindowTitle("Watch Band Wizard");
  auto* column = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  column->addLayout(grid);

  nbWatchLength1 = makeNumberBox(this, "nbWatchLength1", 10, 10000, 2, 44);
  nbBandWidthWatch1 = makeNumberBox(this, "nbBandWidthWatch1", 5, 40, 2, 24);
  nbBandWidthBucke1 = makeNumberBox(this, "nbBandWidthBucke1", 5, 40, 2, 18);
  nbBackleLen1 = makeNumberBox(this, "nbBackleLen1", 1, 40, 2, 10);
  nbWristLength1 = makeNumberBox(this, "nbWristLength1", 50, 300, 2, 185);
  addRow(grid, makeLabel(this, "lblWB_WatchLen", "Watch Body Length:"), nbWatchLength1);
  addRow(grid, makeLabel(this, "lblWB_LugInnerWidth", "Watch lug inner width:"), nbBandWidthWatch1);
  addRow(grid, makeLabel(this, "lblWB_BuckleInnerWidth", "Backle inner width:"), nbBandWidthBucke1);
  addRow(grid, makeLabel(this, "lblWB_BuckleInnerLen", "Backle inner length:"), nbBackleLen1);
  addRow(grid, makeLabel(this, "lblWB_WristCircumference", "Wrist Circumference:"), nbWristLength1);

  btnWB_Calc = new QPushButton(QString::fromUtf8("計算する"), this);
  btnWB_Calc->setObjectName("btnWB_Calc");
  // In a dialog, Enter presses an auto-default button. That is turned off for all three buttons,
  // because Enter in a box is meant to evaluate the typed arithmetic, not to calculate or close.
  btnWB_Calc->setAutoDefault(false);
  column->addWidget(btnWB_Calc);
  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName("Memo1");
  Memo1->setReadOnly(true);
  column->addWidget(Memo1, 1);

  auto* buttons = new QHBoxLayout;
  btnWB_Create = new QPushButton("Create", this);
  btnWB_Create->setObjectName("btnWB_Create");
  btnWB_Create->setAutoDefault(false);
  // Disabled at first, since there are no calculated lengths to draw from yet.
  btnWB_Create->setEnabled(false);
  btnWB_Close = new QPushButton(QString::fromUtf8("閉じる"), this);
  btnWB_Close->setObjectName("btnWB_Close");
  btnWB_Close->setAutoDefault(false);
  buttons->addStretch(1);
  buttons->addWidget(btnWB_Create);
  buttons->addWidget(btnWB_Close);
  column->addLayout(buttons);
  connect(btnWB_Calc, &QPushButton::clicked, this, [this] { btnWB_CalcClick(); });
  connect(btnWB_Create, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnWB_Close, &QPushButton::clicked, this, &QDialog::reject);

  const QList<TNumberBox*> boxes{nbWatchLength1, nbBandWidthWatch1, nbBandWidthBucke1, nbBackleLen1, nbWristLength1};
  for (TNumberBox* box : boxes) {
    // Enter evaluates the typed arithmetic ('.' decimal point).
    evaluateExpressionOnEnter(*box, box->DecimalDigits());
    // The last calculation no longer matches the inputs.
    box->setOnChange([this](TNumberBox&) { btnWB_Create->setEnabled(false); });
  }
  // Made last, over the finished boxes. setUnitMode, inputs and btnWB_CalcClick all go through
  // this object without a null check, so it has to exist before any of them runs.
  m_boxes = std::make_unique<LengthBoxes>(boxes, globalEdit);
}

TfrmWatchWizard::~TfrmWatchWizard() = default;

void TfrmWatchWizard::setUnitMode(const TSK_Options& options)
{
  m_boxes->setUnitMode(options);
}

// Reads the boxes afresh on each call, so the result can differ from calculatedInputs() once a box
// has been edited. Values are narrowed to float for the calculation.
WatchBandInputs TfrmWatchWizard::inputs() const
{
  WatchBandInputs in;
  in.watchLength = float(m_boxes->mm(*nbWatchLength1));
  in.lugWidth = float(m_boxes->mm(*nbBandWidthWatch1));
  in.buckleWidth = float(m_boxes->mm(*nbBandWidthBucke1));
  in.buckleLength = float(m_boxes->mm(*nbBackleLen1));
  in.wrist = float(m_boxes->mm(*nbWristLength1));
  return in;
}

void TfrmWatchWizard::btnWB_CalcClick()
{
  // The inputs are read once and stored, and the lengths are calculated from that stored copy, so
  // the two members belong together.
  m_calculated = inputs();
  m_lengths = CalculateWatchBand(m_calculated);
  // Falls back to the default length format while the boxes have no options.
  const TLengthFormatSettings format =
      m_boxes->options() ? m_boxes->options()->LengthFormatSettings : TLengthFormatSettings{};
  // Appending keeps the earlier totals visible, so several sets of measurements can be compared.
  Memo1->appendPlainText("Total len = " + QString::fromStdString(FormatLength(format, m_lengths.total, true, false)));
  btnWB_Create->setEnabled(true);
}

} // namespace skivora::ui

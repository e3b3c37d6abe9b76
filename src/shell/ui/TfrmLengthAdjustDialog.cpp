/*
 * Asks how the length of a straightened curve is to be corrected: not at all, by a given length,
 * or by a percentage. Three radio buttons hold the choice and enable the number box that belongs
 * to it. Before showing the dialog, the caller runs setUnitMode, which brings the length box into
 * the display unit; afterwards it reads choice and then lengthMm or ratioPercent. The length
 * leaves the dialog in millimetres whatever unit the box shows.
 */
#include "shell/ui/TfrmLengthAdjustDialog.h"

#include "document/ui/GlobalEdit.h"
#include "document/ui/NumberBox.h"
#include "document/ui/NumberBoxUnits.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace skivora::ui {

TfrmLengthAdjustDialog::TfrmLengthAdjustDialog(QWidget* parent, TGlobalEdit* globalEdit,
                                               std::function<void(const QString&)> reportError)
    : QDialog(parent), m_globalEdit(globalEdit), m_reportError(std::move(reportError))
{
  setObjectName("frmLengthAdjustDialog");
  setWindowTitle("Stretch Compensation");
  setModal(true);

  lblLA_Title = new QLabel("Leather Length Compensation", this);
  lblLA_Title->setObjectName("lblLA_Title");
  QFont title = lblLA_Title->font();
  title.setBold(true);
  lblLA_Title->setFont(title);
  lblLA_Description =
      new QLabel("Leather stretches by a few percent when it is rolled round a curve, so a straightened "
                 "curve may need a correction. Example: a 1.8 mm sheet wrapped round a can of 90 mm "
                 "diameter stretches about 1.5 %; enter it as -1.5 %.",
                 this);
  lblLA_Description->setObjectName("lblLA_Description");
  lblLA_Description->setWordWrap(true);

  rbNoAdjustment = new QRadioButton("No compensation necessary", this);
  rbNoAdjustment->setObjectName("rbNoAdjustment");
  // Checked before the toggled signals are connected further down, so rbNoAdjustmentChange does
  // not run for it. That is why both number boxes are disabled by hand below, to match this
  // starting choice.
  rbNoAdjustment->setChecked(true);
  rbUseLength = new QRadioButton("Specify the actual length:", this);
  rbUseLength->setObjectName("rbUseLength");
  rbUseRatio = new QRadioButton("Specify the strech ratio:", this);
  rbUseRatio->setObjectName("rbUseRatio");

  nbLength = new TNumberBox(this);
  nbLength->setObjectName("nbLength");
  nbLength->setRange(1, 10000);
  // Entered in millimetres, which agrees with the initial FCurrentUnitMode; setUnitMode relies on
  // the two matching.
  nbLength->setValue(100);
  nbLength->setVertIncrement(10);
  nbLength->setEnabled(false);
  nbAdjustRate = new TNumberBox(this);
  nbAdjustRate->setObjectName("nbAdjustRate");
  nbAdjustRate->setRange(-10, 10);
  nbAdjustRate->setValue(-1.5);
  nbAdjustRate->setHorzIncrement(0.1);
  nbAdjustRate->setVertIncrement(1);
  nbAdjustRate->setEnabled(false);

  btnOK = new QPushButton("OK", this);
  btnOK->setObjectName("btnOK");
  btnOK->setDefault(true);
  btnCancel = new QPushButton("Cancel", this);
  btnCancel->setObjectName("btnCancel");
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* grid = new QGridLayout;
  grid->addWidget(rbNoAdjustment, 0, 0, 1, 2);
  grid->addWidget(rbUseLength, 1, 0);
  auto* length = new QHBoxLayout;
  length->addWidget(nbLength);
  auto* lengthUnit = new QLabel("mm", this); // "in" while lengths show in inches
  lengthUnit->setObjectName("lblLA_LengthUnit");
  length->addWidget(lengthUnit);
  grid->addLayout(length, 1, 1);
  grid->addWidget(rbUseRatio, 2, 0);
  auto* percent = new QHBoxLayout;
  percent->addWidget(nbAdjustRate);
  percent->addWidget(new QLabel("%", this));
  grid->addLayout(percent, 2, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lblLA_Title);
  layout->addWidget(lblLA_Description);
  layout->addLayout(grid);
  layout->addStretch(1);
  layout->addLayout(buttons);
  resize(460, 300);

  // The buttons share one parent and so exclude each other. One switch toggles two of them and
  // runs the handler twice, which does no harm because it works only from the current checked
  // states.
  for (QRadioButton* rb : {rbNoAdjustment, rbUseLength, rbUseRatio})
    connect(rb, &QRadioButton::toggled, this, [this] { rbNoAdjustmentChange(); });
  for (TNumberBox* b : {nbLength, nbAdjustRate}) {
    b->setOnClick([](TNumberBox& sender) { sender.selectAll(); });
    b->setOnKeyDown([this](TNumberBox& sender, QKeyEvent& key) { return nbLengthKeyDown(sender, key); });
  }
  nbLength->setOnMouseEnter([this](TNumberBox& sender) {
    // The settings are read at the moment the pointer enters, so the hint follows later changes to
    // them. Until setUnitMode has run there are none, and no hint is set.
    if (FOptions) SetLengthHint(sender, FOptions->LengthFormatSettings);
  });
}

void TfrmLengthAdjustDialog::rbNoAdjustmentChange()
{
  nbAdjustRate->setEnabled(rbUseRatio->isChecked());
  nbLength->setEnabled(rbUseLength->isChecked());
}

// Return and keypad Enter have the typed text evaluated first; the false result then leaves the
// key to the box's normal handling.
bool TfrmLengthAdjustDialog::nbLengthKeyDown(TNumberBox& box, QKeyEvent& key)
{
  if (key.key() != Qt::Key_Return && key.key() != Qt::Key_Enter) return false;
  EvaluateBoxTextReportingFailure(box, *this, m_reportError);
  return false;
}

// Keeps a pointer to the options, not a copy, so they must outlive the dialog or the next call.
// May be called before each showing: the overlay editor is attached only once.
void TfrmLengthAdjustDialog::setUnitMode(const TSK_Options& options)
{
  FOptions = &options;
  // From now on a click on the length box opens the shared overlay editor.
  if (m_globalEdit && !m_globalEditAttached) {
    AttachGlobalEdit({nbLength}, *m_globalEdit);
    m_globalEditAttached = true;
  }
  // Converting only on a real change keeps repeated calls from converting twice. Going from
  // millimetres to inches, 100 becomes about 3.937; a second call with inches leaves it alone.
  if (options.UnitMode != FCurrentUnitMode) {
    FCurrentUnitMode = options.UnitMode;
    ConvertNumberBoxes({nbLength}, options.LengthFormatSettings);
  }
}

TfrmLengthAdjustDialog::Choice TfrmLengthAdjustDialog::choice() const
{
  if (rbUseLength->isChecked()) return Choice::Length;
  if (rbUseRatio->isChecked()) return Choice::Ratio;
  return Choice::None;
}

// The conversion goes by the unit the box was last brought to, not by the options' present unit. A
// box showing 2 in inch mode gives 50.8.
double TfrmLengthAdjustDialog::lengthMm() const
{
  return GetBoxValueMm(*nbLength, FCurrentUnitMode == TUnitMode::umIN);
}

// Signed: by the dialog's own example, leather that stretches by 1.5 % is entered as -1.5.
double TfrmLengthAdjustDialog::ratioPercent() const
{
  return nbAdjustRate->Value();
}

} // namespace skivora::ui

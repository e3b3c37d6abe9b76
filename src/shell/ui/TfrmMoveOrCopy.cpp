/*
 * Asks for an x and y distance and whether to copy instead of move; the shapes themselves are not
 * touched here. The caller runs setUnitMode before showing the dialog, so that the boxes, hints
 * and overlay editor fit the current settings, and then reads distanceMm and copyInsteadOfMove.
 * FCurrentUnitMode ties these together: it records the unit the box numbers are in, and both the
 * next conversion and the reading in millimetres depend on it.
 */
#include "shell/ui/TfrmMoveOrCopy.h"

#include "document/ui/GlobalEdit.h"
#include "document/ui/NumberBox.h"
#include "document/ui/NumberBoxUnits.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace skivora::ui {
namespace {

// The range is symmetric about zero so that shapes can go either way along an axis. The limits are
// set while the dialog is still in its initial millimetre mode.
TNumberBox* distanceBox(QWidget* parent, const char* name)
{
  auto* box = new TNumberBox(parent);
  box->setObjectName(name);
  box->setRange(-1000, 1000);
  box->setValue(0);
  box->setVertIncrement(10);
  box->setShowHint(true);
  return box;
}

QLabel* label(QWidget* parent, const char* name, const char* text)
{
  auto* l = new QLabel(QString::fromUtf8(text), parent);
  l->setObjectName(name);
  return l;
}

} // namespace

TfrmMoveOrCopy::TfrmMoveOrCopy(QWidget* parent, TGlobalEdit* globalEdit,
                               std::function<void(const QString&)> reportError)
    : QDialog(parent), m_globalEdit(globalEdit), m_reportError(std::move(reportError))
{
  setObjectName("frmMoveOrCopy");
  setWindowTitle("Move or copy to a set distance");
  auto* grid = new QGridLayout(this);
  nbDistanceX = distanceBox(this, "nbDistanceX");
  nbDistanceY = distanceBox(this, "nbDistanceY");
  grid->addWidget(label(this, "lblMC_moveto_x", "Move to (X direction): "), 0, 0);
  grid->addWidget(nbDistanceX, 0, 1);
  grid->addWidget(label(this, "lblMC_moveto_y", "Move to (Y direction): "), 1, 0);
  grid->addWidget(nbDistanceY, 1, 1);
  chkCopyInsteadOfMove = new QCheckBox("Keep the original shapes and create a copy.", this);
  chkCopyInsteadOfMove->setObjectName("chkCopyInsteadOfMove");
  grid->addWidget(chkCopyInsteadOfMove, 2, 0, 1, 2);
  auto* buttons = new QHBoxLayout;
  btnMOC_reset_values = new QPushButton("Reset values", this);
  btnMOC_reset_values->setObjectName("btnMOC_reset_values");
  btnOK = new QPushButton("OK", this);
  btnOK->setObjectName("btnOK");
  btnOK->setDefault(true);
  btnCancel = new QPushButton("Cancel", this);
  btnCancel->setObjectName("btnCancel");
  buttons->addWidget(btnMOC_reset_values);
  buttons->addStretch(1);
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  grid->addLayout(buttons, 3, 0, 1, 2);
  // Zero is the same distance in both units, so no conversion is needed. The copy check box keeps
  // its state.
  connect(btnMOC_reset_values, &QPushButton::clicked, this, [this] {
    nbDistanceX->setValue(0);
    nbDistanceY->setValue(0);
  });
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  for (TNumberBox* box : {nbDistanceX, nbDistanceY}) {
    box->setOnClick([](TNumberBox& sender) { sender.selectAll(); });
    box->setOnKeyDown([this](TNumberBox& sender, QKeyEvent& key) { return nbDistanceXKeyDown(sender, key); });
    box->setOnMouseEnter([this](TNumberBox& sender) { nbDistanceXMouseEnter(sender); });
    box->setOnChangeTracking([this](TNumberBox& sender) {
      // An emptied box means no distance.
      if (sender.text().isEmpty()) sender.setText("0");
      // Runs after the empty text has become "0", so the hint describes the number now in the box
      // and stays current while the user types.
      nbDistanceXMouseEnter(sender);
    });
  }
}

// True means the key is used up and false lets it travel on. If "10+5" evaluates, Enter goes on to
// confirm the dialog; if the text cannot be evaluated, the dialog stays open with the failure
// reported.
bool TfrmMoveOrCopy::nbDistanceXKeyDown(TNumberBox& box, QKeyEvent& key)
{
  if (key.key() != Qt::Key_Return && key.key() != Qt::Key_Enter) return false;
  // Kept from the dialog: the value the box kept is not what was typed.
  if (EvaluateBoxTextReportingFailure(box, *this, m_reportError)) return true;
  // Left to the box and the dialog: Enter also confirms.
  return false;
}

void TfrmMoveOrCopy::nbDistanceXMouseEnter(TNumberBox& box)
{
  // FOptions is null until the first setUnitMode, and no hint is set before then.
  if (FOptions) SetLengthHint(box, FOptions->LengthFormatSettings);
}

void TfrmMoveOrCopy::selectFirstBox()
{
  nbDistanceX->setFocus();
  nbDistanceX->selectAll();
}

// Stores the address of the options, which must therefore stay alive while the dialog can still
// show hints. The flag keeps the overlay editor from being attached again on later calls.
void TfrmMoveOrCopy::setUnitMode(const TSK_Options& options)
{
  FOptions = &options;
  // From now on a click on a distance box opens the shared overlay editor.
  if (m_globalEdit && !m_globalEditAttached) {
    AttachGlobalEdit({nbDistanceX, nbDistanceY}, *m_globalEdit);
    m_globalEditAttached = true;
  }
  // FCurrentUnitMode still names the old unit here, so an unchanged unit skips the conversion and
  // repeated calls leave the numbers as they are.
  if (options.UnitMode != FCurrentUnitMode) {
    ConvertNumberBoxes({nbDistanceX, nbDistanceY}, options.LengthFormatSettings);
    FCurrentUnitMode = options.UnitMode;
  }
}

// Both boxes are always converted together, so one unit flag serves for both. In inch mode, boxes
// showing 1 and -2 give 25.4 and -50.8; the results are narrowed to float for TPointF.
TPointF TfrmMoveOrCopy::distanceMm() const
{
  const bool inch = FCurrentUnitMode == TUnitMode::umIN;
  return {float(GetBoxValueMm(*nbDistanceX, inch)), float(GetBoxValueMm(*nbDistanceY, inch))};
}

bool TfrmMoveOrCopy::copyInsteadOfMove() const
{
  return chkCopyInsteadOfMove->isChecked();
}

} // namespace skivora::ui

/*
 * Shows the program's settings as grouped check boxes, radio buttons and number boxes, and hands
 * the edited state back as one value. The constructor only builds and wires the controls;
 * showOptions then fills them from the options, and values collects them after the dialog is
 * accepted. The options object is never written here, so applying the result is up to the caller
 * and Cancel needs no undoing. m_shownUnit links the two calls: it remembers which unit the box
 * stitch distance was displayed in.
 */
#include "shell/ui/TfrmOptions.h"

#include "document/ui/MainWindowFrame.h"
#include "document/ui/NumberBox.h"
#include "document/ui/NumberBoxUnits.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace skivora::ui {
namespace {

// Works for widget classes whose constructor takes a text and a parent, such as QLabel, QCheckBox,
// QRadioButton and QPushButton. The parent owns the new widget, so nothing here is deleted by
// hand.
template <class W> W* named(QWidget* parent, const char* name, const char* text)
{
  auto* w = new W(QString::fromUtf8(text), parent);
  w->setObjectName(name);
  return w;
}

// Building the layout with the group as its parent installs it there, which is why the otherwise
// unused new expression matters. Code below calls g->layout() without a null check, and addRow
// relies on its being a QVBoxLayout.
QGroupBox* group(QWidget* parent, const char* name, const char* title)
{
  auto* g = new QGroupBox(QString::fromUtf8(title), parent);
  g->setObjectName(name);
  new QVBoxLayout(g);
  return g;
}

// drag becomes the horizontal increment and wheel the vertical one. No value is set here;
// showOptions supplies it later.
TNumberBox* box(QWidget* parent, const char* name, double min, double max, int decimals, double drag, double wheel)
{
  auto* b = new TNumberBox(parent);
  b->setObjectName(name);
  b->setDecimalDigits(decimals);
  b->setRange(min, max);
  b->setHorzIncrement(drag);
  b->setVertIncrement(wheel);
  b->setFixedWidth(100);
  return b;
}

// A caption and its box in one row of a group, with the box's unit after it when given (a lone
// "mm" reads "in" while lengths show in inches).
void addRow(QGroupBox* g, const char* labelName, const char* caption, TNumberBox* b, const char* unitName = nullptr)
{
  // The row gets the group's layout as its parent when it is added at the end. The caption has the
  // stretch factor, so spare width goes to it and the fixed-width boxes line up at the right.
  auto* row = new QHBoxLayout;
  row->addWidget(named<QLabel>(g, labelName, caption), 1);
  row->addWidget(b);
  if (unitName) row->addWidget(named<QLabel>(g, unitName, "mm"));
  // QLayout itself has no addLayout, hence the cast. It is valid only for groups made by group(),
  // which installs a QVBoxLayout.
  static_cast<QVBoxLayout*>(g->layout())->addLayout(row);
}

// Qt reports the main key as Key_Return and the keypad key as Key_Enter; both have to count.
bool isEnter(const QKeyEvent& key)
{
  return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
}

} // namespace

// Leaves the controls without the user's settings, so showOptions must run before the dialog is
// shown or values is read. An empty reportError is allowed; it is passed on as it is when an
// evaluation fails.
TfrmOptions::TfrmOptions(QWidget* parent, std::function<void(const QString&)> reportError)
    : QDialog(parent), m_reportError(std::move(reportError))
{
  setObjectName("frmOptions");
  setWindowTitle("Options");
  setModal(true);

  gbOP_DefaultPitchMode = group(this, "gbOP_DefaultPitchMode", "Default Pitch Mode");
  rbAutoPitchAuto = named<QRadioButton>(gbOP_DefaultPitchMode, "rbAutoPitchAuto", "Auto Pitch");
  rbAutoPitchFixed = named<QRadioButton>(gbOP_DefaultPitchMode, "rbAutoPitchFixed", "Fixed Pitch");
  // The two buttons exclude each other, so showOptions checks just the one it wants and values
  // needs to look at only one of them.
  PitchMode = new QButtonGroup(this);
  PitchMode->setObjectName("PitchMode");
  PitchMode->addButton(rbAutoPitchAuto);
  PitchMode->addButton(rbAutoPitchFixed);
  chkForceFitLastPrick =
      named<QCheckBox>(gbOP_DefaultPitchMode, "chkForceFitLastPrick", "Force fit the last stitching hole to the end");
  // The list type is spelled out because radio buttons and a check box have different pointer
  // types, from which a plain braced list could not be deduced.
  for (QWidget* w : std::initializer_list<QWidget*>{rbAutoPitchAuto, rbAutoPitchFixed, chkForceFitLastPrick})
    gbOP_DefaultPitchMode->layout()->addWidget(w);

  gbOP_AutoPitchParameters = group(this, "gbOP_AutoPitchParameters", "Auto Pitch Parameters");
  // Three decimals are needed because the smallest value and the drag step are both 0.001; with
  // two, they would show as zero.
  nbOP_AutoPitchPrecision = box(gbOP_AutoPitchParameters, "nbOP_AutoPitchPrecision", 0.001, 0.1, 3, 0.001, 0.01);
  // A count, so it has no decimals and whole steps, and it starts at 1 so that zero trials cannot
  // be entered.
  nbOP_AutoPitchSteps = box(gbOP_AutoPitchParameters, "nbOP_AutoPitchSteps", 1, 100000, 0, 1, 2);
  nbOP_AutoPitchGapAllowance = box(gbOP_AutoPitchParameters, "nbOP_AutoPitchGapAllowance", 0.01, 1, 2, 0.01, 0.1);
  addRow(gbOP_AutoPitchParameters, "lblOP_AutoPitchPrecision", "Precision:", nbOP_AutoPitchPrecision);
  addRow(gbOP_AutoPitchParameters, "lblOP_AutoPitchSteps", "Trial Count:", nbOP_AutoPitchSteps);
  addRow(gbOP_AutoPitchParameters, "lblOP_AutoPitchGapAllowance", "Gap Allowance", nbOP_AutoPitchGapAllowance);

  gbOP_AutoSave = group(this, "gbOP_AutoSave", "Auto Save");
  chkUseAutoSave = named<QCheckBox>(gbOP_AutoSave, "chkUseAutoSave",
                                    "Save automatically when 3 seconds passed after the last edit.");
  gbOP_AutoSave->layout()->addWidget(chkUseAutoSave);

  gbOP_EditOptions = group(this, "gbOP_EditOptions", "Edit Options");
  chkIncrementalSelection = named<QCheckBox>(gbOP_EditOptions, "chkIncrementalSelection",
                                             "Do not require holding CTRL key for multiple shape selection");
  chkMentoriWithoutCtrl = named<QCheckBox>(gbOP_EditOptions, "chkMentoriWithoutCtrl",
                                           "Allow multiple line selection without CTRL key for Beveling feature");
  gbOP_EditOptions->layout()->addWidget(chkIncrementalSelection);
  gbOP_EditOptions->layout()->addWidget(chkMentoriWithoutCtrl);

  gbOP_PrintCalibration = group(this, "gbOP_PrintCalibration", "Print Scale Calibration");
  // These take the measured length of a printed 100 mm scale, so the range allows half to one and
  // a half times the true size. If the scale measures 98.5 mm on paper, 98.5 is typed in. The rows
  // have no unit label.
  nbPrintCalibrationX = box(gbOP_PrintCalibration, "nbPrintCalibrationX", 50, 150, 2, 0.05, 0.5);
  nbPrintCalibrationY = box(gbOP_PrintCalibration, "nbPrintCalibrationY", 50, 150, 2, 0.05, 0.5);
  addRow(gbOP_PrintCalibration, "lblOP_ActualScaleLengthX",
         "Printed horizontal scale actual length:", nbPrintCalibrationX);
  addRow(gbOP_PrintCalibration, "lblOP_ActualScaleLengthY",
         "Printed vertical scale actual length:", nbPrintCalibrationY);
  lblOP_PrintCalibrationNote =
      named<QLabel>(gbOP_PrintCalibration, "lblOP_PrintCalibrationNote",
                    "Set both values to 100 mm first, print a page in portrait orientation, then type in the measured "
                    "lengths of the printed horizontal and vertical 100 mm scales.");
  lblOP_PrintCalibrationNote->setWordWrap(true);
  // Room for four wrapped lines whatever the first layout guessed: a wrapped label's height
  // depends on a width the dialog only settles after it is shown.
  lblOP_PrintCalibrationNote->setMinimumHeight(4 * lblOP_PrintCalibrationNote->fontMetrics().lineSpacing() + 4);
  gbOP_PrintCalibration->layout()->addWidget(lblOP_PrintCalibrationNote);

  gbOP_BoxStitchHelper = group(this, "gbOP_BoxStitchHelper", "Box Stitch Helper");
  nbBoxStitchDistance = box(gbOP_BoxStitchHelper, "nbBoxStitchDistance", 0.1, 1000, 1, 0.05, 0.5);
  addRow(gbOP_BoxStitchHelper, "lblBoxStitchSearchDistance",
         "Distance to look for the box stitch pairing line candidates:", nbBoxStitchDistance,
         "lblBoxStitchDistanceUnit");

  gbOP_ZoomAndScroll = group(this, "gbOP_ZoomAndScroll", "Zoom and Scroll");
  chkOP_ReverseZoomDirection =
      named<QCheckBox>(gbOP_ZoomAndScroll, "chkOP_ReverseZoomDirection", "Reverse mouse wheel zoom direction");
  chkOP_ReverseKeyboardPanDirection = named<QCheckBox>(gbOP_ZoomAndScroll, "chkOP_ReverseKeyboardPanDirection",
                                                       "Reverse grid area moving direction by cursor keys");
  gbOP_ZoomAndScroll->layout()->addWidget(chkOP_ReverseZoomDirection);
  gbOP_ZoomAndScroll->layout()->addWidget(chkOP_ReverseKeyboardPanDirection);

  gbOP_Unit = group(this, "gbOP_Unit", "Unit");
  rbUnitModeMetrics = named<QRadioButton>(gbOP_Unit, "rbUnitModeMetrics", "Metrics (mm)");
  rbUnitModeImperial = named<QRadioButton>(gbOP_Unit, "rbUnitModeImperial", "Imperial (Inch)");
  UnitMode = new QButtonGroup(this);
  UnitMode->setObjectName("UnitMode");
  UnitMode->addButton(rbUnitModeMetrics);
  UnitMode->addButton(rbUnitModeImperial);
  gbOP_Unit->layout()->addWidget(rbUnitModeMetrics);
  gbOP_Unit->layout()->addWidget(rbUnitModeImperial);

  groupLeatherSim = group(this, "groupLeatherSim", "Leather Simulator");
  chkAutoDownload =
      named<QCheckBox>(groupLeatherSim, "chkAutoDownload", "Automatically download leather simulator images");
  chkNotifyNewImages = named<QCheckBox>(groupLeatherSim, "chkNotifyNewImages",
                                        "Notify when new or updated leather simulator images are available");
  groupLeatherSim->layout()->addWidget(chkAutoDownload);
  groupLeatherSim->layout()->addWidget(chkNotifyNewImages);

  Button1 = named<QPushButton>(this, "Button1", "OK");
  Button1->setDefault(true);
  Button2 = named<QPushButton>(this, "Button2", "Cancel");
  // The button's object name is Button2, so its phrase key is given separately.
  Button2->setProperty(kPhraseKeyProperty, "btnCancel");
  connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
  connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

  auto* columns = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  auto* right = new QVBoxLayout;
  // The order in these two lists is the order of the groups from top to bottom in each column.
  for (QGroupBox* g : {gbOP_DefaultPitchMode, gbOP_AutoPitchParameters, gbOP_AutoSave, gbOP_EditOptions})
    left->addWidget(g);
  for (QGroupBox* g : {gbOP_PrintCalibration, gbOP_BoxStitchHelper, gbOP_ZoomAndScroll, gbOP_Unit, groupLeatherSim})
    right->addWidget(g);
  // The stretch at the end takes up the spare height, so the groups stay together at the top
  // although the columns differ in length.
  left->addStretch(1);
  right->addStretch(1);
  columns->addLayout(left, 1);
  columns->addLayout(right, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(Button1);
  buttons->addWidget(Button2);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(columns, 1);
  layout->addLayout(buttons);

  // All six number boxes share this handler, although it bears the name of the first. A number box
  // added to the dialog has to be listed here too if Enter is to evaluate its text.
  for (TNumberBox* b : {nbOP_AutoPitchPrecision, nbOP_AutoPitchSteps, nbOP_AutoPitchGapAllowance, nbPrintCalibrationX,
                        nbPrintCalibrationY, nbBoxStitchDistance})
    b->setOnKeyDown([this](TNumberBox& sender, QKeyEvent& key) { return nbOP_AutoPitchPrecisionKeyDown(sender, key); });
  for (TNumberBox* b : {nbPrintCalibrationX, nbPrintCalibrationY})
    b->setOnClick([](TNumberBox& sender) { sender.selectAll(); });
}

// Evaluates the typed text when Enter is pressed; the result is not looked at, since the key goes
// on to the box in either case.
bool TfrmOptions::nbOP_AutoPitchPrecisionKeyDown(TNumberBox& box, QKeyEvent& key)
{
  if (!isEnter(key)) return false;
  EvaluateBoxTextReportingFailure(box, *this, m_reportError);
  return false; // the box still handles Enter itself
}

// Sets every control anew, so whatever was left from a cancelled showing is overwritten. The
// options are only read, and no reference to them is kept.
void TfrmOptions::showOptions(const TSK_Options& options)
{
  // Goes through the same OptionsDialogValues structure that values returns, so a new setting
  // needs a line in both methods.
  const OptionsDialogValues v = readOptionsDialog(options);
  (v.fixedPitch ? rbAutoPitchFixed : rbAutoPitchAuto)->setChecked(true);
  chkForceFitLastPrick->setChecked(v.forceFitLastPrick);
  nbOP_AutoPitchPrecision->setValue(v.autoPitchPrecision);
  nbOP_AutoPitchSteps->setValue(v.autoPitchSteps);
  nbOP_AutoPitchGapAllowance->setValue(v.autoPitchGap);
  chkUseAutoSave->setChecked(v.useAutoSave);
  chkIncrementalSelection->setChecked(v.incrementalSelection);
  chkMentoriWithoutCtrl->setChecked(v.mentoriWithoutCtrl);
  nbPrintCalibrationX->setValue(v.printCalibrationX);
  nbPrintCalibrationY->setValue(v.printCalibrationY);
  // The distance shows in the display unit with its decimals; its limits stay as made.
  SetBoxValueFromMm(nbBoxStitchDistance, options.LengthFormatSettings, v.boxStitchDistanceMm);
  // Has to be the unit just used to fill the distance box. The unit radio buttons may be switched
  // before OK, but nothing converts the box when that happens, so they cannot tell how to read its
  // number.
  m_shownUnit = options.UnitMode;
  chkOP_ReverseZoomDirection->setChecked(v.reverseZoom);
  chkOP_ReverseKeyboardPanDirection->setChecked(v.reverseKeyPan);
  (v.unit == TUnitMode::umIN ? rbUnitModeImperial : rbUnitModeMetrics)->setChecked(true);
  chkAutoDownload->setChecked(v.autoDownload);
  chkNotifyNewImages->setChecked(v.notifyNewImages);
}

// Reads the controls as they stand and changes nothing, so it can be called more than once. It
// does not check whether the dialog was accepted.
OptionsDialogValues TfrmOptions::values() const
{
  OptionsDialogValues v;
  v.fixedPitch = rbAutoPitchFixed->isChecked();
  v.forceFitLastPrick = chkForceFitLastPrick->isChecked();
  v.autoPitchPrecision = nbOP_AutoPitchPrecision->Value();
  v.autoPitchSteps = nbOP_AutoPitchSteps->Value();
  v.autoPitchGap = nbOP_AutoPitchGapAllowance->Value();
  v.useAutoSave = chkUseAutoSave->isChecked();
  v.incrementalSelection = chkIncrementalSelection->isChecked();
  v.mentoriWithoutCtrl = chkMentoriWithoutCtrl->isChecked();
  v.printCalibrationX = nbPrintCalibrationX->Value();
  v.printCalibrationY = nbPrintCalibrationY->Value();
  // Uses the unit from showOptions and not the radio buttons. If the box shows 5 in millimetre
  // mode and the user picks Imperial, the result is still 5 mm; going by the new choice would give
  // 127 mm.
  v.boxStitchDistanceMm = GetBoxValueMm(*nbBoxStitchDistance, m_shownUnit == TUnitMode::umIN);
  v.reverseZoom = chkOP_ReverseZoomDirection->isChecked();
  v.reverseKeyPan = chkOP_ReverseKeyboardPanDirection->isChecked();
  // This is the newly chosen unit, which may differ from m_shownUnit. Anything but a checked
  // Imperial button counts as millimetres.
  v.unit = rbUnitModeImperial->isChecked() ? TUnitMode::umIN : TUnitMode::umMM;
  v.autoDownload = chkAutoDownload->isChecked();
  v.notifyNewImages = chkNotifyNewImages->isChecked();
  return v;
}

} // namespace skivora::ui

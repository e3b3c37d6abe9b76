#pragma once
// The options dialog: every setting the user may change outside the tool panels, filled from the
// settings at each opening. Made once with the window.
#include "document/Options.h"
#include "shell/OptionsDialogRules.h"

#include <QDialog>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QPushButton;
class QRadioButton;

namespace skivora::ui {

class TNumberBox;

class TfrmOptions : public QDialog {
  Q_OBJECT
public:
  // reportError shows the failure of an Enter evaluation; a message box when empty.
  explicit TfrmOptions(QWidget* parent, std::function<void(const QString&)> reportError = {});

  // Fills every control from the settings; the box-stitch distance in the settings' unit.
  void showOptions(const TSK_Options& options);
  // The controls' values; the box-stitch distance read in the unit it is shown in.
  OptionsDialogValues values() const;

  QGroupBox* gbOP_DefaultPitchMode = nullptr;
  QRadioButton* rbAutoPitchAuto = nullptr;
  QRadioButton* rbAutoPitchFixed = nullptr;
  QButtonGroup* PitchMode = nullptr;
  QCheckBox* chkForceFitLastPrick = nullptr;
  QGroupBox* gbOP_AutoPitchParameters = nullptr;
  TNumberBox* nbOP_AutoPitchPrecision = nullptr;
  TNumberBox* nbOP_AutoPitchSteps = nullptr;
  TNumberBox* nbOP_AutoPitchGapAllowance = nullptr;
  QGroupBox* gbOP_AutoSave = nullptr;
  QCheckBox* chkUseAutoSave = nullptr;
  QGroupBox* gbOP_EditOptions = nullptr;
  QCheckBox* chkIncrementalSelection = nullptr;
  QCheckBox* chkMentoriWithoutCtrl = nullptr;
  QGroupBox* gbOP_PrintCalibration = nullptr;
  TNumberBox* nbPrintCalibrationX = nullptr;
  TNumberBox* nbPrintCalibrationY = nullptr;
  QLabel* lblOP_PrintCalibrationNote = nullptr;
  QGroupBox* gbOP_BoxStitchHelper = nullptr;
  TNumberBox* nbBoxStitchDistance = nullptr;
  QGroupBox* gbOP_ZoomAndScroll = nullptr;
  QCheckBox* chkOP_ReverseZoomDirection = nullptr;
  QCheckBox* chkOP_ReverseKeyboardPanDirection = nullptr;
  QGroupBox* gbOP_Unit = nullptr;
  QRadioButton* rbUnitModeMetrics = nullptr;
  QRadioButton* rbUnitModeImperial = nullptr;
  QButtonGroup* UnitMode = nullptr;
  QGroupBox* groupLeatherSim = nullptr;
  QCheckBox* chkAutoDownload = nullptr;
  QCheckBox* chkNotifyNewImages = nullptr;
  QPushButton* Button1 = nullptr; // OK
  QPushButton* Button2 = nullptr; // Cancel

private:
  bool nbOP_AutoPitchPrecisionKeyDown(TNumberBox& box, QKeyEvent& key);

  std::function<void(const QString&)> m_reportError;
  TUnitMode m_shownUnit = TUnitMode::umMM; // the unit nbBoxStitchDistance shows
};

} // namespace skivora::ui

#pragma once
// The watch band wizard ("Watch Band Wizard"): the watch's and the wrist's measurements in the
// display unit, a calculation that appends the total length to the result lines, and Create,
// which is enabled by a calculation and disabled again by any change of the inputs, so that the
// strap is always drawn from the measurements its lengths were calculated from. Made once; it
// keeps its inputs and result lines between openings.
#include "generators/WatchBand.h"
#include "generators/ui/GeneratorDialogParts.h"

#include <QDialog>
#include <memory>

class QPlainTextEdit;
class QPushButton;

namespace skivora::ui {

class TfrmWatchWizard : public QDialog {
  Q_OBJECT
public:
  explicit TfrmWatchWizard(QWidget* parent = nullptr, TGlobalEdit* globalEdit = nullptr);
  ~TfrmWatchWizard() override;

  // Readies the five boxes for the settings' unit.
  void setUnitMode(const TSK_Options& options);
  // The boxes' values in millimetres.
  WatchBandInputs inputs() const;
  // Computes the lengths, appends "Total len = …" and enables Create.
  void btnWB_CalcClick();

  // The last calculation and the inputs it was made from.
  const WatchBandLengths& lengths() const { return m_lengths; }
  const WatchBandInputs& calculatedInputs() const { return m_calculated; }

  TNumberBox* nbWatchLength1 = nullptr;
  TNumberBox* nbBandWidthWatch1 = nullptr;
  TNumberBox* nbBandWidthBucke1 = nullptr;
  TNumberBox* nbBackleLen1 = nullptr;
  TNumberBox* nbWristLength1 = nullptr;
  QPushButton* btnWB_Calc = nullptr;
  QPlainTextEdit* Memo1 = nullptr;
  QPushButton* btnWB_Create = nullptr;
  QPushButton* btnWB_Close = nullptr;

private:
  std::unique_ptr<LengthBoxes> m_boxes;
  WatchBandLengths m_lengths;
  WatchBandInputs m_calculated;
};

} // namespace skivora::ui

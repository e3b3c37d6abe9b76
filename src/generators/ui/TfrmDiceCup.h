#pragma once
// The dice cup's measurements: the cup's inside diameters at the top and at the bottom, its
// height, the side leather's thickness, the offsets of the stitching lines and the correction
// for the thickness, beside a drawing of the cup that names them. Made once and kept, so the
// values stay between showings. Lengths show in the display unit and open in the shared overlay
// editor on a click; inputs() gives millimetres.
#include "generators/DiceCup.h"
#include "generators/ui/GeneratorDialogParts.h"

#include <QDialog>
#include <memory>

class QCheckBox;
class QLabel;

namespace skivora::ui {

class TNumberBox;

class TfrmDiceCup : public QDialog {
  Q_OBJECT
public:
  explicit TfrmDiceCup(QWidget* parent = nullptr, TGlobalEdit* globalEdit = nullptr);
  ~TfrmDiceCup() override;

  // The length boxes (all but the correction factor) follow the settings' unit; hovering one
  // shows it in both units.
  void setUnitMode(const TSK_Options& options);
  // The measurements in millimetres (the correction factor as it is typed, in percent).
  DiceCupInputs inputs() const;

  TNumberBox* nbDC_TopD = nullptr;
  TNumberBox* nbDC_BottomD = nullptr;
  TNumberBox* nbDC_CupHeight = nullptr;
  TNumberBox* nbDC_LeatherThickness = nullptr;
  TNumberBox* nbDC_OffsetToStitchLine_sb = nullptr;
  TNumberBox* nbDC_OffsetToStitchLine_ss = nullptr;
  TNumberBox* nbDC_OffsetToStitchLine_sd = nullptr;
  QCheckBox* chkStitchTopRim = nullptr;
  TNumberBox* nbDC_OffsetToStitchLine_st = nullptr;
  TNumberBox* nbDC_CompensationFactor = nullptr;

private:
  std::unique_ptr<LengthBoxes> m_lengths;
};

} // namespace skivora::ui

#pragma once
// The move-or-copy dialog: a distance in x and y in the display unit and whether the original
// shapes stay. Made once with the window; its boxes keep the values of the last use.
#include "document/Options.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

namespace skivora::ui {

class TNumberBox;

class TfrmMoveOrCopy : public QDialog {
  Q_OBJECT
public:
  explicit TfrmMoveOrCopy(QWidget* parent);

  // Readies the boxes for the settings' unit (converting what they show when the unit changed).
  void setUnitMode(const TSK_Options& options);
  // The distance in millimetres.
  TPointF distanceMm() const;
  bool copyInsteadOfMove() const;

  TNumberBox* nbDistanceX = nullptr;
  TNumberBox* nbDistanceY = nullptr;
  QCheckBox* chkCopyInsteadOfMove = nullptr;
  QPushButton* btnMOC_reset_values = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;

private:
  TUnitMode FCurrentUnitMode = TUnitMode::umMM;
  const TSK_Options* FOptions = nullptr;
};

} // namespace skivora::ui

#pragma once
// The shape-size dialog: one tab per entry (a line's length, the angle between two lines, a
// circle's size, an arc's angle and radius), lengths in the display unit. Made once with the
// window; its boxes keep the values of the last use. The command that shows it picks the tab.
#include "document/Options.h"

#include <QDialog>

class QPushButton;
class QTabWidget;

namespace skivora::ui {

class TNumberBox;

class TfrmChangeShapeSize : public QDialog {
  Q_OBJECT
public:
  enum class Tab { LineLength, LineAngle, Ellipse, Arc };

  explicit TfrmChangeShapeSize(QWidget* parent);

  // Readies the length boxes for the settings' unit (converting what they show when it changed).
  void setUnitMode(const TSK_Options& options);
  // Shows the tab with its first box focused and its text selected.
  void showTab(Tab tab);
  // A length box's value in millimetres, or a box's value as it stands.
  double valueMm(const TNumberBox& box) const;
  void setValueFromMm(TNumberBox& box, double mm);

  QTabWidget* TabControl1 = nullptr;
  TNumberBox* nbLineLength = nullptr;
  TNumberBox* nbLineAngle = nullptr;
  TNumberBox* nbEllipseXlen = nullptr;
  TNumberBox* nbArcAngle = nullptr;
  TNumberBox* nbArcRadius = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;

private:
  TUnitMode FCurrentUnitMode = TUnitMode::umMM;
  const TSK_Options* FOptions = nullptr;
};

} // namespace skivora::ui

#pragma once
// The shape-size dialog: one tab per entry (a line's length, the angle between two lines, a
// circle's size, an arc's angle and radius), lengths in the display unit. Made once with the
// window; its boxes keep the values of the last use. The command that shows it picks the tab.
#include "document/Options.h"

#include <QDialog>
#include <functional>

class QKeyEvent;
class QPushButton;
class QTabWidget;

namespace skivora::ui {

class TGlobalEdit;
class TNumberBox;

// Every box takes arithmetic: Enter evaluates the typed text and confirms the dialog, Escape
// cancels it, a click selects the text; a click on a length box opens the shared overlay editor
// once the dialog has been readied, and the pointer over it shows its length in both units.
class TfrmChangeShapeSize : public QDialog {
  Q_OBJECT
public:
  enum class Tab { LineLength, LineAngle, Ellipse, Arc };

  // globalEdit, when given, is the overlay editor the length boxes open on a click; reportError
  // shows the failure of an Enter evaluation (a message box when empty).
  explicit TfrmChangeShapeSize(QWidget* parent, TGlobalEdit* globalEdit = nullptr,
                               std::function<void(const QString&)> reportError = {});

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
  bool FormKeyDown(TNumberBox& box, QKeyEvent& key);
  void nbLineLengthMouseEnter(TNumberBox& box);

  TUnitMode FCurrentUnitMode = TUnitMode::umMM;
  const TSK_Options* FOptions = nullptr;
  TGlobalEdit* m_globalEdit = nullptr;
  bool m_globalEditAttached = false;
  std::function<void(const QString&)> m_reportError;
};

} // namespace skivora::ui

#pragma once
// The stretch-compensation dialog: leather stretches when it is rolled round, so a straightened
// curve may need its length given directly or a stretch ratio in percent. Made once with the
// window; it keeps its values and remembers the unit its length box shows.
#include "document/Options.h"

#include <QDialog>
#include <functional>

class QKeyEvent;
class QLabel;
class QPushButton;
class QRadioButton;

namespace skivora::ui {

class TGlobalEdit;
class TNumberBox;

class TfrmLengthAdjustDialog : public QDialog {
  Q_OBJECT
public:
  // globalEdit, when given, is the overlay editor the length box opens on a click; reportError
  // shows the failure of an Enter evaluation (a message box when empty).
  explicit TfrmLengthAdjustDialog(QWidget* parent, TGlobalEdit* globalEdit = nullptr,
                                  std::function<void(const QString&)> reportError = {});

  // Readies the length box for the settings' unit, converting it when the unit changed.
  void setUnitMode(const TSK_Options& options);

  enum class Choice { None, Length, Ratio };
  Choice choice() const;
  // The length of nbLength in millimetres.
  double lengthMm() const;
  // The stretch ratio in percent.
  double ratioPercent() const;

  QLabel* lblLA_Title = nullptr;
  QLabel* lblLA_Description = nullptr;
  QRadioButton* rbNoAdjustment = nullptr;
  QRadioButton* rbUseLength = nullptr;
  QRadioButton* rbUseRatio = nullptr;
  TNumberBox* nbLength = nullptr;
  TNumberBox* nbAdjustRate = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;

private:
  void rbNoAdjustmentChange();
  bool nbLengthKeyDown(TNumberBox& box, QKeyEvent& key);

  const TSK_Options* FOptions = nullptr;
  TUnitMode FCurrentUnitMode = TUnitMode::umMM;
  TGlobalEdit* m_globalEdit = nullptr;
  bool m_globalEditAttached = false;
  std::function<void(const QString&)> m_reportError;
};

} // namespace skivora::ui

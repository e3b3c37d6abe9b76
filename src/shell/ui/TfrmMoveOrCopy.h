#pragma once
// The move-or-copy dialog: a distance in x and y in the display unit and whether the original
// shapes stay. Made once with the window; its boxes keep the values of the last use.
#include "document/Options.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QKeyEvent;
class QLabel;
class QPushButton;

namespace skivora::ui {

class TGlobalEdit;
class TNumberBox;

// The distance boxes take arithmetic: Enter evaluates the typed text, a click opens the shared
// overlay editor (or, before the first use, selects the text), and the pointer over a box shows
// its length in both units.
class TfrmMoveOrCopy : public QDialog {
  Q_OBJECT
public:
  // globalEdit, when given, is the overlay editor the boxes open on a click; reportError shows the
  // failure of an Enter evaluation (a message box when empty).
  explicit TfrmMoveOrCopy(QWidget* parent, TGlobalEdit* globalEdit = nullptr,
                          std::function<void(const QString&)> reportError = {});

  // Readies the boxes for the settings' unit (converting what they show when the unit changed).
  void setUnitMode(const TSK_Options& options);
  // The X box takes the keys with its text selected, so typing replaces the last distance.
  void selectFirstBox();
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
  bool nbDistanceXKeyDown(TNumberBox& box, QKeyEvent& key);
  void nbDistanceXMouseEnter(TNumberBox& box);

  TUnitMode FCurrentUnitMode = TUnitMode::umMM;
  const TSK_Options* FOptions = nullptr;
  TGlobalEdit* m_globalEdit = nullptr;
  bool m_globalEditAttached = false;
  std::function<void(const QString&)> m_reportError;
};

} // namespace skivora::ui

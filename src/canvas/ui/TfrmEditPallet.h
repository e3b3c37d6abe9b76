#pragma once
// The line-type editor ("Edit Line Settings", 580 × 444). It works on private copies of the 40
// entries: choosing a line type loads its copy into the controls, and every change of colour,
// thickness, dash or print flag writes back into that copy. OK (result 1) hands the copies back
// with copyTo; Cancel (2) drops them; Default (5) asks the caller to restore the defaults.
#include "canvas/LinePalette.h"

#include <QDialog>
#include <memory>
#include <vector>

class QCheckBox;
class QColorDialog;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;

namespace skivora::ui {

class TNumberBox;

class TfrmEditPallet : public QDialog {
  Q_OBJECT
public:
  static constexpr int kResultOk = 1;
  static constexpr int kResultCancel = 2;
  static constexpr int kResultDefault = 5;

  explicit TfrmEditPallet(QWidget* parent = nullptr);
  ~TfrmEditPallet() override;

  // Takes copies of the palette's entries and shows the first line type.
  void setPalletList(const LinePalette& palette);
  // Copies the edited entries onto the palette, entry by entry.
  void copyTo(LinePalette& palette) const;
  // Entry by entry from one list onto the same index of the other.
  static void copyCore(const std::vector<std::unique_ptr<TDrawPallet>>& from, LinePalette& to);

  void selectLineType(int index);
  int selectedLineType() const;
  const TDrawPallet& entry(int index) const { return *m_entries.at(size_t(index)); }

  // The controls, named as the program names them.
  QComboBox* cmbLineTypeNum = nullptr;
  QColorDialog* ColorPicker1 = nullptr;
  TNumberBox* nbThickness = nullptr;
  QRadioButton* rbSolid = nullptr;
  QRadioButton* rbDash = nullptr;
  QRadioButton* rbDot = nullptr;
  QRadioButton* rbDashDot = nullptr;
  QRadioButton* rbDashDotDot = nullptr;
  QCheckBox* chkIgnoreInPrinting = nullptr;
  QSpinBox* nbPaletteR = nullptr;
  QSpinBox* nbPaletteG = nullptr;
  QSpinBox* nbPaletteB = nullptr;
  QLineEdit* edColor = nullptr;
  QWidget* pbExample = nullptr;

private:
  std::vector<std::unique_ptr<TDrawPallet>> m_entries;
  bool FUpdating = false;
  TAlphaColor m_colour = 0xFF000000; // the picker's colour

  void cmbLineTypeNumChange();
  // Writes the controls into the selected copy; refreshColor also refreshes R, G, B and the text.
  void updatePallet(bool refreshColor);
  void updateColorValues();
  void edColorChange();
  void setPickerColour(TAlphaColor colour);
};

} // namespace skivora::ui

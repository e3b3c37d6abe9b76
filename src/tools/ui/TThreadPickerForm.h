#pragma once
// The thread picker: the modal dialog in which the user chooses the thread of the simulated
// stitches (brand and series, size, colour) and the colour run along it (cycle length, leather
// thickness, starting position). Built in code. Every change is reported through OnPreview so
// that the canvas shows the choice at once; the caller undoes it when the dialog is cancelled.
// The dialog itself changes nothing but the hide-drawing-lines switch it hands on.
#include "document/ui/MainWindowFrame.h"

#include <QDialog>
#include <QImage>
#include <functional>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

struct TThreadColorInfo;

namespace skivora::ui {

class TThreadPickerForm : public QDialog {
  Q_OBJECT
public:
  // Texts come from the window's translation table; langId chooses the catalogue's texts.
  TThreadPickerForm(QWidget* owner, MainWindowFrame& frame, std::string langId, bool hideStrokeLines);

  // Preselects the dialog and sends the first preview.
  void SetInitial(const std::string& threadCode, float diameterMm, float cycleMm, float leatherMm, float startPhase);

  // The chosen colour's thread key, empty when no series or colour is chosen.
  std::string SelectedCode() const;
  float SelectedDiameter() const;
  // The box's number while it is enabled (1260 when it holds none), else the initial length.
  float SelectedCycleMm() const;
  float SelectedLeatherMm() const;
  float SelectedStartPhase() const;

  std::function<void()> OnPreview;
  std::function<void(bool)> OnHideStrokes;
  std::function<void(const std::string&)> OnOpenUrl;

  // A 72 x 20 picture: the cycle colours as equal stripes, or the colour as a whole, framed in
  // grey.
  static QImage MakeSwatchBitmap(const TThreadColorInfo& color);

  QComboBox* FSeriesCmb = nullptr;
  QComboBox* FSiteCmb = nullptr;
  // Enabled only while the chosen shop's page is known.
  QPushButton* btnProductPage = nullptr;
  QComboBox* FSizeCmb = nullptr;
  QListWidget* FColorList = nullptr;
  QLabel* FInfoLbl = nullptr;
  QLineEdit* FCycleEd = nullptr;
  QLineEdit* FLeatherEd = nullptr;
  QComboBox* FStartCmb = nullptr;
  QCheckBox* FHideChk = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;

private:
  MainWindowFrame& m_frame;
  std::string m_langId;
  float FInitialCycleMm = 1260.0f;
  bool FUpdating = false;

  QString text(const char* key, const char* english) const;
  QLabel* AddLabel(const QString& text);
  void BuildUI(bool hideStrokeLines);
  void FillSites();
  void UpdateProductPage();
  void FillSizes();
  void FillColors();
  void SeriesChange();
  void SizeChange();
  void ColorChange();
  void TriggerPreview();
  void ProductPageClick();
};

} // namespace skivora::ui

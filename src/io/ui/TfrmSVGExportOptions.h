#pragma once
// The SVG and DXF export options: stitching holes as drawn or as dots of a diameter, which shapes
// go out, the DXF version and its y flip. The dialog is made once and kept for the run, so the
// three choices the settings do not store (only selected shapes, no hidden line types, no dash
// patterns) keep their state from one export to the next.
#include "io/SvgDxfExport.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace skivora {
class TSK_Options;
}

namespace skivora::ui {

class TNumberBox;

class TfrmSVGExportOptions : public QDialog {
  Q_OBJECT
public:
  explicit TfrmSVGExportOptions(QWidget* parent = nullptr);

  // SVG hides the DXF controls; DXF shows them.
  void setFormat(ExportFormat format);
  // The controls take the settings (the diameter box shows twice the dot radius).
  void loadSettings(const TSK_Options& options);
  // The settings take the controls (the dot radius is half the diameter box).
  void storeSettings(TSK_Options& options) const;
  // The dialog's own choices for the export.
  void applyChoices(SvgDxfExportOptions& options) const;

  // Enter in the diameter box: the typed arithmetic becomes the value; text that does not
  // evaluate keeps the value the box had.
  void nbSVGDotRadiusKeyDown();
  // The y flip is for R12 only.
  void rbDxfR14Change();

  QGroupBox* gbSVG_StitchingHole = nullptr;
  QGroupBox* gbSVG_Options = nullptr;
  QLabel* lblSVG_HoleShape = nullptr;
  QRadioButton* rbHole_AsIs = nullptr;
  QRadioButton* rbHole_AsDot = nullptr;
  QLabel* lblSVG_BladeAsLine = nullptr;
  QLabel* lblSVG_Diameter = nullptr;
  TNumberBox* nbSVGDotRadius = nullptr;
  QCheckBox* chkSVG_Out_Text = nullptr;
  QCheckBox* chkSVG_Out_Template = nullptr;
  QCheckBox* chkSVGOPT_ExportOnlySelected = nullptr;
  QCheckBox* chkSVGOPT_DoNotExportHiddenLineType = nullptr;
  QCheckBox* chkDXFExportFlipY = nullptr;
  QCheckBox* chkSVGOPT_DoNotOutputStrokeDash = nullptr;
  QRadioButton* rbDxfR12 = nullptr;
  QRadioButton* rbDxfR14 = nullptr;
  QPushButton* Button1 = nullptr; // Export
  QPushButton* Button2 = nullptr; // Cancel
};

} // namespace skivora::ui

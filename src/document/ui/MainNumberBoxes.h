#pragma once
// The main window's number boxes by name. The window parts that build option tabs and panels
// fill it; the window's number-box registry converts the length boxes among them and wires
// their handlers.
class QAbstractButton;

namespace skivora::ui {

class TNumberBox;

// The main window's number boxes and the buttons their handlers touch; null where absent.
struct MainNumberBoxes {
  TNumberBox* nbArc_HalfMoonRatio = nullptr;
  TNumberBox* nbBackdropAngle = nullptr;
  TNumberBox* nbBackdropDpi = nullptr;
  TNumberBox* nbBackdropX1 = nullptr;
  TNumberBox* nbBackdropY1 = nullptr;
  TNumberBox* nbCenterLineLength1 = nullptr;
  TNumberBox* nbCornerAngle = nullptr;
  TNumberBox* nbDMS_FontSize = nullptr;
  TNumberBox* nbDMS_Precision = nullptr;
  TNumberBox* nbDim_Gap1 = nullptr;
  TNumberBox* nbEllipseXlen1 = nullptr;
  TNumberBox* nbEllipseYlen1 = nullptr;
  TNumberBox* nbFixedPitchLen1 = nullptr;
  TNumberBox* nbFontSize = nullptr;
  TNumberBox* nbLineAngle = nullptr;
  TNumberBox* nbLineLength1 = nullptr;
  TNumberBox* nbMandala_NumSections = nullptr;
  TNumberBox* nbMandala_Rotation = nullptr;
  TNumberBox* nbMandala_circle_factor = nullptr;
  TNumberBox* nbMarkLen1 = nullptr;
  TNumberBox* nbMarkingDistance1 = nullptr;
  TNumberBox* nbNotchAngle = nullptr;
  TNumberBox* nbNotchDepth1 = nullptr;
  TNumberBox* nbNumDividingCenter = nullptr;
  TNumberBox* nbNumOfStitchingHoles = nullptr;
  TNumberBox* nbOffsetDist1 = nullptr;
  TNumberBox* nbR = nullptr;
  TNumberBox* nbRectHeight1 = nullptr;
  TNumberBox* nbRectWidth1 = nullptr;
  TNumberBox* nbRforArc1 = nullptr;
  TNumberBox* nbTextRadius1 = nullptr;
  TNumberBox* nbTextRotation = nullptr;
  TNumberBox* nbTextTracking = nullptr;

  QAbstractButton* chkLineLength = nullptr;
  QAbstractButton* chkEllipseXlen = nullptr;
  QAbstractButton* chkEllipseYlen = nullptr;
  QAbstractButton* chkRectWidth = nullptr;
  QAbstractButton* chkRectHeight = nullptr;
  QAbstractButton* rbLineRelativeAngle = nullptr;
  QAbstractButton* rbSetNumOfHoles = nullptr;
};

} // namespace skivora::ui

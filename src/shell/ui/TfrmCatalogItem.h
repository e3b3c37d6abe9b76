#pragma once
// The catalogue item editor: name, link, category, price and unit, memo, and the leather's
// picture. The user imports a photograph, chooses the part to use with the crop frame, and tells
// the picture's resolution by laying the calibration cross, whose arms are the ruler length at
// that resolution, over a ruler photographed with the leather. Made once with the window; the
// leather panel fills it before each showing and reads it after OK.
#include "platform/PointF.h"

#include <QDialog>
#include <QImage>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;

namespace skivora::ui {

class TNumberBox;

// The picture with the crop frame (red, dashed) and the calibration cross (white; yellow under
// the pointer), in picture pixels shown at the zoom. A press inside the cross's box drags the
// cross, on a corner of the frame resizes it, inside the frame moves it, elsewhere pans.
class CatalogPictureView : public QWidget {
  Q_OBJECT
public:
  explicit CatalogPictureView(QWidget* parent = nullptr);

  void setPicture(const QImage& picture);
  const QImage& picture() const { return m_picture; }
  void setZoom(float zoom);
  float zoom() const { return m_zoom; }

  TRectF frame() const { return m_frame; }
  void setFrame(const TRectF& frame);
  // The cross: its centre and arm length (picture pixels).
  TPointF crossCentre() const { return m_crossCentre; }
  float crossLength() const { return m_crossLength; }
  void setCross(TPointF centre, float length);
  bool crossHovered() const { return m_crossHovered; }

  // Picture pixels of a point of the view.
  TPointF toPicture(const QPointF& p) const;

signals:
  // A pan by this many view pixels.
  void panBy(QPointF delta);

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

private:
  enum class Drag { None, Cross, FrameMove, FrameResize, Pan };
  bool inCrossBox(TPointF p) const;
  void updateSize();

  QImage m_picture;
  float m_zoom = 1.0f;
  TRectF m_frame{0.0f, 0.0f, 400.0f, 400.0f};
  TPointF m_crossCentre{50.0f, 50.0f};
  float m_crossLength = 100.0f;
  bool m_crossHovered = false;
  Drag m_drag = Drag::None;
  TPointF m_pressPicture;
  TPointF m_pressOrigin; // cross centre or frame corner when the drag started
  TRectF m_pressFrame;
  QPointF m_lastGlobal;
};

class TfrmCatalogItem : public QDialog {
  Q_OBJECT
public:
  explicit TfrmCatalogItem(QWidget* parent);

  void resetModalResult() { FPressedButton = 0; }
  // 1 after OK, 2 after Cancel, 0 before either.
  int PressedButton() const { return FPressedButton; }
  // Puts a picture in (a null one clears the view to grey) with its resolution; the rotation
  // goes back to 0 and the cross is laid again.
  void setImage(const QImage& picture, float dpi);
  // The crop frame's part of the shown (possibly turned) picture, each side rounded.
  QImage croppedPicture() const;
  // Whether OK would give another picture than the one setImage put in: one was imported since,
  // it is turned, or the crop frame leaves part of it out. An item whose picture did not change
  // keeps its stored bytes as they are.
  bool pictureChanged() const;
  // The imported file's own bytes when OK takes its picture whole (not turned, not cropped):
  // stored as they are, a photo keeps its own format and size. Empty otherwise.
  const std::string& importedWholeFile() const;
  CatalogPictureView& pictureView() const { return *imgCatalogItem; }
  // The dialog opens before the stored picture is decoded: until takeLoadedPicture puts it in
  // (shown whole, unless one was imported meanwhile), OK keeps the stored picture.
  void setPictureComing() { m_pictureComing = true; }
  void takeLoadedPicture(const QImage& picture);
  // Lets go of the picture once the panel took what it needs: a closed dialog holds no photo.
  void releasePicture();
  // Whether the dialog holds a picture (the one imported or put in, and the one shown from it).
  bool holdsPicture() const { return !FOrgBitmap.isNull(); }

  // Plain messages ("Please input the name."), and the picture file the import opens; the
  // window sets its own, tests theirs.
  std::function<void(const QString&)> showMessage;
  std::function<QString()> chooseImageFile;
  // Asked at OK once the name and picture are there: a text refuses the OK (it is shown, the
  // dialog stays), as the panel does for a picture its shop's file cannot take. Null: none.
  std::function<QString()> refuseOk;

  void Button1Click();
  void Button2Click();
  void btnCatalogItemImportImageClick();
  void btnCatalogItemMaxClick();
  void btnCatalogItemSquareClick();
  void btnBringToViewClick();
  void btnCatalogItemResetClick();
  void nbCatalogItemDPIChange();
  void nbCatalogItemScaleChange();
  void nbCatalogItemImageRotationChange();

  QLineEdit* edName = nullptr;
  QLineEdit* edURL = nullptr;
  QComboBox* cmbCatalogItemCategory = nullptr;
  TNumberBox* nbCatalogItemUnitPrice = nullptr;
  QLineEdit* edCatalogItemUnit = nullptr;
  QPlainTextEdit* memoMemo = nullptr;
  QPushButton* btnCatalogItemImportImage = nullptr;
  TNumberBox* nbCatalogItemScale = nullptr;
  TNumberBox* nbCatalogItemDPI = nullptr;
  TNumberBox* nbCatalogItemImageRotation = nullptr;
  TNumberBox* nbCatalogItemRulerLen = nullptr;
  QPushButton* btnCatalogItemMax = nullptr;
  QPushButton* btnCatalogItemSquare = nullptr;
  QPushButton* btnBringToView = nullptr;
  QPushButton* btnCatalogItemReset = nullptr;
  QPushButton* Button1 = nullptr;
  QPushButton* Button2 = nullptr;
  QScrollArea* ScrollBox1 = nullptr;
  CatalogPictureView* imgCatalogItem = nullptr;

public slots:
  void reject() override; // Escape: Cancel

protected:
  void closeEvent(QCloseEvent* event) override;

private:
  // The picture point at the top-left of the visible area.
  TPointF visibleTopLeft() const;

  int FPressedButton = 0;
  bool FImageUpdating = false;
  QImage FOrgBitmap;          // the picture as imported, unturned
  bool m_imported = false;    // a picture was imported since setImage
  std::string m_importedFile; // the imported file's bytes
  bool m_pictureComing = false;
};

} // namespace skivora::ui

/*
 * A modal editor for one leather entry, joined to a picture view that does its own painting and
 * mouse handling. The view keeps the crop frame and the cross in picture pixels, and zoom is
 * applied only for drawing and hit testing. FOrgBitmap holds the unturned picture, and the view
 * holds what is made from it at the current rotation. setImage clears the import and
 * coming-picture state, so a caller sets either of these after it, not before. After OK the owner
 * reads pictureChanged, importedWholeFile and croppedPicture, which must happen before
 * releasePicture drops the image.
 */
#include "shell/ui/TfrmCatalogItem.h"

#include "document/Backdrop.h"
#include "document/FileReplace.h"
#include "document/ui/MainWindowFrame.h"
#include "document/ui/NumberBox.h"
#include "shell/CatalogItemFrame.h"
#include "shell/ui/PictureFiles.h"
#include "translations/ProgramMessages.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTransform>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace skivora::ui {

namespace {

// Corner grips of the crop frame, in view pixels.
constexpr float kGripSize = 7.0f;
// A pan moves the view by this share of the pointer's movement.
constexpr double kPanFactor = 0.8;
// Opaque mid grey that fills the placeholder standing in for a null picture.
constexpr QRgb kEmptyPicture = 0xFF808080;

QLabel* label(QWidget* parent, const char* name, const char* text)
{
  auto* l = new QLabel(QString::fromUtf8(text), parent);
  l->setObjectName(name);
  return l;
}

QPushButton* button(QWidget* parent, const char* name, const char* text)
{
  auto* b = new QPushButton(QString::fromUtf8(text), parent);
  b->setObjectName(name);
  return b;
}

// The change handlers are attached later in the constructor, so the starting value given here
// reaches none of them.
TNumberBox* numberBox(QWidget* parent, const char* name, double min, double max, int decimals, double value)
{
  auto* box = new TNumberBox(parent);
  box->setObjectName(name);
  box->setRange(min, max);
  box->setDecimalDigits(decimals);
  box->setValue(value);
  return box;
}

} // namespace

// --- The picture view ---

CatalogPictureView::CatalogPictureView(QWidget* parent) : QWidget(parent)
{
  // Mouse tracking delivers moves without a pressed button, which the cross needs to light up
  // under the pointer. The null picture puts the placeholder in, so the view has an image and a
  // size from the start.
  setObjectName("imgCatalogItem");
  setMouseTracking(true);
  setPicture({});
}

// A null picture becomes a 100 by 100 grey one, so picture() has a usable size even when nothing
// is loaded; holdsPicture therefore asks FOrgBitmap and not the view. The frame and the cross stay
// where they were and may reach past a smaller picture until a caller sets them again.
void CatalogPictureView::setPicture(const QImage& picture)
{
  if (picture.isNull()) {
    m_picture = QImage(100, 100, QImage::Format_ARGB32);
    m_picture.fill(kEmptyPicture);
  } else {
    m_picture = picture;
  }
  updateSize();
}

// The lower bound keeps the zoom above zero, which toPicture, the pen widths and the grip sizes
// rely on because they divide by it.
void CatalogPictureView::setZoom(float zoom)
{
  m_zoom = std::clamp(zoom, 0.01f, 10.0f);
  updateSize();
}

// The scroll area does not resize its widget, so this fixed size is what gives the scroll bars
// their range. A picture 1000 by 800 at zoom 0.3 takes 300 by 240 view pixels; one 3 pixels wide
// at 0.1 would round to 0 and is held at 1.
void CatalogPictureView::updateSize()
{
  setFixedSize(std::max(1, int(std::lround(m_picture.width() * m_zoom))),
               std::max(1, int(std::lround(m_picture.height() * m_zoom))));
  update();
}

// Stored normalized, since the hit tests in mousePressEvent expect Left not above Right and Top
// not above Bottom. No clipping happens here: callers that need the frame on the picture run
// clipCropFrame first.
void CatalogPictureView::setFrame(const TRectF& frame)
{
  m_frame = frame.normalized();
  update();
}

void CatalogPictureView::setCross(TPointF centre, float length)
{
  m_crossCentre = centre;
  m_crossLength = length;
  update();
}

// At zoom 0.5 the view point (50, 20) is the picture point (100, 40). The result is not limited to
// the picture, so a drag that leaves the view gives points outside it.
TPointF CatalogPictureView::toPicture(const QPointF& p) const
{
  return {float(p.x() / m_zoom), float(p.y() / m_zoom)};
}

// The slack is 5 view pixels at whatever zoom, hence the division. A cross of length 100 centred
// on (50, 50) at zoom 0.5 has half 50 and slack 10, so it catches x and y from -10 to 110.
bool CatalogPictureView::inCrossBox(TPointF p) const
{
  const float half = m_crossLength / 2.0f;
  // The arms are thin: the box is their square, with a few pixels to catch the pointer.
  const float slack = 5.0f / m_zoom;
  return p.x >= m_crossCentre.x - half - slack && p.x <= m_crossCentre.x + half + slack &&
         p.y >= m_crossCentre.y - half - slack && p.y <= m_crossCentre.y + half + slack;
}

void CatalogPictureView::paintEvent(QPaintEvent*)
{
  QPainter painter(this);
  // From here on coordinates are picture pixels. Pen widths and grip sizes are divided by the
  // zoom, so they look equally thick on screen at each scale.
  painter.scale(m_zoom, m_zoom);
  painter.drawImage(QPointF(0, 0), m_picture);
  painter.setRenderHint(QPainter::Antialiasing);
  QPen frame(QColor(0xFF, 0x00, 0x00));
  frame.setWidthF(2.0 / m_zoom);
  frame.setStyle(Qt::DashLine);
  painter.setPen(frame);
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(QRectF(m_frame.Left, m_frame.Top, m_frame.width(), m_frame.height()));
  // A fresh pen, because the frame's own is dashed and would break up the small grip squares.
  QPen grip(QColor(0xFF, 0x00, 0x00));
  grip.setWidthF(1.0 / m_zoom);
  painter.setPen(grip);
  const double g = kGripSize / m_zoom;
  for (const TPointF c : {m_frame.topLeft(), TPointF{m_frame.Right, m_frame.Top}, m_frame.bottomRight(),
                          TPointF{m_frame.Left, m_frame.Bottom}})
    painter.drawRect(QRectF(c.x - g / 2, c.y - g / 2, g, g));
  // Drawn last, so the cross lies over the frame, matching mousePressEvent, which tests the cross
  // first.
  QPen cross(m_crossHovered ? QColor(0xFF, 0xFF, 0x00) : QColor(0xFF, 0xFF, 0xFF));
  cross.setWidthF((m_crossHovered ? 7.0 : 5.0) / m_zoom);
  cross.setCapStyle(Qt::FlatCap);
  painter.setPen(cross);
  const float half = m_crossLength / 2.0f;
  painter.drawLine(QPointF(m_crossCentre.x - half, m_crossCentre.y), QPointF(m_crossCentre.x + half, m_crossCentre.y));
  painter.drawLine(QPointF(m_crossCentre.x, m_crossCentre.y - half), QPointF(m_crossCentre.x, m_crossCentre.y + half));
}

// Chooses the drag from what lies under the pointer. The order of the tests settles overlaps: the
// cross wins over a corner, and a corner over the frame's inside. The press point and the frame at
// that moment are kept, so that each move is worked out from the start of the drag and clipping on
// the way does not add up.
void CatalogPictureView::mousePressEvent(QMouseEvent* event)
{
  if (event->button() != Qt::LeftButton) return;
  const TPointF p = toPicture(event->position());
  m_pressPicture = p;
  m_pressFrame = m_frame;
  m_lastGlobal = event->globalPosition();
  // A grip catches the pointer up to its full size on either side of the corner, an area twice as
  // wide as the square drawn, which reaches only half that far.
  const float grip = kGripSize / m_zoom;
  const auto near = [&](TPointF c) { return std::fabs(p.x - c.x) <= grip && std::fabs(p.y - c.y) <= grip; };
  if (inCrossBox(p)) {
    m_drag = Drag::Cross;
    m_pressOrigin = m_crossCentre;
  } else if (near(m_frame.bottomRight()) || near(m_frame.topLeft()) || near({m_frame.Right, m_frame.Top}) ||
             near({m_frame.Left, m_frame.Bottom})) {
    m_drag = Drag::FrameResize;
    // The corner opposite the grabbed one stays.
    const float fx = std::fabs(p.x - m_frame.Left) < std::fabs(p.x - m_frame.Right) ? m_frame.Right : m_frame.Left;
    const float fy = std::fabs(p.y - m_frame.Top) < std::fabs(p.y - m_frame.Bottom) ? m_frame.Bottom : m_frame.Top;
    m_pressOrigin = {fx, fy};
  } else if (p.x >= m_frame.Left && p.x <= m_frame.Right && p.y >= m_frame.Top && p.y <= m_frame.Bottom) {
    m_drag = Drag::FrameMove;
  } else {
    m_drag = Drag::Pan;
  }
}

// Refreshes the hover colour, then carries on with the drag chosen at the press. Cross and frame
// moves add the whole distance since the press to the starting position, while a pan works step by
// step.
void CatalogPictureView::mouseMoveEvent(QMouseEvent* event)
{
  const TPointF p = toPicture(event->position());
  // While the cross is dragged it stays lit even if the pointer gets ahead of it; during the other
  // drags it does not light up when passed over.
  const bool hovered = m_drag == Drag::Cross || (m_drag == Drag::None && inCrossBox(p));
  if (hovered != m_crossHovered) {
    m_crossHovered = hovered;
    update();
  }
  const TPointF d = p - m_pressPicture;
  const float W = float(m_picture.width()), H = float(m_picture.height());
  switch (m_drag) {
  case Drag::Cross:
    setCross(m_pressOrigin + d, m_crossLength);
    break;
  case Drag::FrameMove:
    setFrame(clipCropFrame(TRectF(m_pressFrame.topLeft() + d, m_pressFrame.bottomRight() + d), W, H));
    break;
  case Drag::FrameResize: {
    // Normalizing lets the pointer cross over the fixed corner, after which the frame opens out on
    // the other side.
    TRectF f = TRectF(m_pressOrigin, p).normalized();
    // Never below the smallest frame, unless the picture is smaller.
    const float minW = std::min(kMinCropFrame, W), minH = std::min(kMinCropFrame, H);
    // Only the side under the pointer is pushed out, so the fixed corner keeps its place. If the
    // minimum were 10, a fixed corner at x = 100 and a pointer at 97 would give 97 to 100, widened
    // to 90 to 100.
    if (f.width() < minW) {
      if (p.x < m_pressOrigin.x)
        f.Left = f.Right - minW;
      else
        f.Right = f.Left + minW;
    }
    if (f.height() < minH) {
      if (p.y < m_pressOrigin.y)
        f.Top = f.Bottom - minH;
      else
        f.Bottom = f.Top + minH;
    }
    setFrame(clipCropFrame(f, W, H));
    break;
  }
  // Measured in global coordinates, because the scrolling that follows moves this widget under the
  // pointer and would distort local positions. A step of 10 pixels is sent on as 8.
  case Drag::Pan: {
    const QPointF g = event->globalPosition();
    emit panBy((g - m_lastGlobal) * kPanFactor);
    m_lastGlobal = g;
    break;
  }
  case Drag::None:
    break;
  }
}

// With mouse tracking on, moves keep arriving after the release; Drag::None limits them to the
// hover test.
void CatalogPictureView::mouseReleaseEvent(QMouseEvent*)
{
  m_drag = Drag::None;
}

// Without this the cross would stay yellow once the pointer is gone, as no further move arrives to
// clear it. A cross being dragged keeps its colour.
void CatalogPictureView::leaveEvent(QEvent*)
{
  if (m_crossHovered && m_drag != Drag::Cross) {
    m_crossHovered = false;
    update();
  }
}

// --- The dialog ---

TfrmCatalogItem::TfrmCatalogItem(QWidget* parent) : QDialog(parent)
{
  setObjectName("frmCatalogItem");
  setWindowTitle("Catalog Item");
  resize(976, 728);

  auto* fields = new QGridLayout;
  edName = new QLineEdit(this);
  edName->setObjectName("edName");
  edURL = new QLineEdit(this);
  edURL->setObjectName("edURL");
  cmbCatalogItemCategory = new QComboBox(this);
  cmbCatalogItemCategory->setObjectName("cmbCatalogItemCategory");
  cmbCatalogItemCategory->addItem("Leather");
  cmbCatalogItemCategory->setCurrentIndex(0);
  nbCatalogItemUnitPrice = numberBox(this, "nbCatalogItemUnitPrice", 0, 100000000000.0, 2, 0);
  edCatalogItemUnit = new QLineEdit(this);
  edCatalogItemUnit->setObjectName("edCatalogItemUnit");
  edCatalogItemUnit->setPlaceholderText("Unit");
  edCatalogItemUnit->setToolTip("Unit");
  memoMemo = new QPlainTextEdit(this);
  memoMemo->setObjectName("memoMemo");
  memoMemo->setMaximumHeight(90);
  auto* price = new QHBoxLayout;
  price->addWidget(nbCatalogItemUnitPrice, 1);
  price->addWidget(edCatalogItemUnit, 1);
  fields->addWidget(label(this, "lblCatalogItemName", "Item Name:"), 0, 0);
  fields->addWidget(edName, 0, 1);
  fields->addWidget(label(this, "lblCatalogURL", "URL:"), 1, 0);
  fields->addWidget(edURL, 1, 1);
  fields->addWidget(label(this, "lblCatalogItemCategory", "Category:"), 2, 0);
  fields->addWidget(cmbCatalogItemCategory, 2, 1);
  fields->addWidget(label(this, "lblCatalogItemUnitPrice", "Unit Price:"), 3, 0);
  fields->addLayout(price, 3, 1);
  fields->addWidget(label(this, "lblCatalogMemo", "Memo:"), 4, 0, Qt::AlignTop);
  fields->addWidget(memoMemo, 4, 1);

  auto* pictureBoxes = new QGridLayout;
  btnCatalogItemImportImage = button(this, "btnCatalogItemImportImage", "Import...");
  // The range lies within the clamp of setZoom, and its top of 1.0 means the picture is shown at
  // its own size or smaller.
  nbCatalogItemScale = numberBox(this, "nbCatalogItemScale", 0.1, 1.0, 1, 1.0);
  nbCatalogItemScale->setVertIncrement(0.1);
  // At least 1: a resolution of 0 would be read back as 300.
  nbCatalogItemDPI = numberBox(this, "nbCatalogItemDPI", 1, 10000, 1, 300);
  nbCatalogItemImageRotation = numberBox(this, "nbCatalogItemImageRotation", -180, 180, 1, 0);
  nbCatalogItemRulerLen = numberBox(this, "nbCatalogItemRulerLen", 0.1, 1000, 1, 10);
  pictureBoxes->addWidget(label(this, "lblImage", "Image:"), 0, 0);
  pictureBoxes->addWidget(btnCatalogItemImportImage, 0, 1);
  pictureBoxes->addWidget(label(this, "lblCI_Scale", "Scale:"), 1, 0);
  pictureBoxes->addWidget(nbCatalogItemScale, 1, 1);
  QLabel* dpiLabel = label(this, "Label2", "Image DPI:");
  // The phrase key is carried as a property here, since it differs from the object name.
  dpiLabel->setProperty(kPhraseKeyProperty, "lblCI_ImageDpi");
  pictureBoxes->addWidget(dpiLabel, 2, 0);
  pictureBoxes->addWidget(nbCatalogItemDPI, 2, 1);
  pictureBoxes->addWidget(label(this, "lblCI_Rotation", "Image Rotation:"), 3, 0);
  pictureBoxes->addWidget(nbCatalogItemImageRotation, 3, 1);
  pictureBoxes->addWidget(label(this, "lblCI_RulerLength", "Ruler Length (mm):"), 4, 0);
  pictureBoxes->addWidget(nbCatalogItemRulerLen, 4, 1);

  auto* frameButtons = new QHBoxLayout;
  frameButtons->addWidget(label(this, "lblCI_AreaSelection", "Area Selection:"));
  btnCatalogItemMax = button(this, "btnCatalogItemMax", "Max");
  btnCatalogItemSquare = button(this, "btnCatalogItemSquare", "Square");
  btnBringToView = button(this, "btnBringToView", "Bring To View");
  btnCatalogItemReset = button(this, "btnCatalogItemReset", "Reset");
  for (QPushButton* b : {btnCatalogItemMax, btnCatalogItemSquare, btnBringToView, btnCatalogItemReset})
    frameButtons->addWidget(b);
  frameButtons->addStretch(1);
  Button1 = button(this, "Button1", "OK");
  Button1->setDefault(true);
  Button2 = button(this, "Button2", "Cancel");
  Button2->setProperty(kPhraseKeyProperty, "btnCancel");
  frameButtons->addWidget(Button1);
  frameButtons->addWidget(Button2);

  auto* top = new QHBoxLayout;
  top->addLayout(fields, 3);
  top->addLayout(pictureBoxes, 1);

  ScrollBox1 = new QScrollArea(this);
  ScrollBox1->setObjectName("ScrollBox1");
  // The picture view fixes its own size in updateSize; a resizable widget would be fitted to the
  // scroll area instead.
  ScrollBox1->setWidgetResizable(false);
  ScrollBox1->setBackgroundRole(QPalette::Dark);
  // Made without a parent, because setWidget hands its ownership to the scroll area.
  imgCatalogItem = new CatalogPictureView;
  ScrollBox1->setWidget(imgCatalogItem);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(frameButtons);
  layout->addWidget(ScrollBox1, 1);

  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
  connect(btnCatalogItemImportImage, &QPushButton::clicked, this, [this] { btnCatalogItemImportImageClick(); });
  connect(btnCatalogItemMax, &QPushButton::clicked, this, [this] { btnCatalogItemMaxClick(); });
  connect(btnCatalogItemSquare, &QPushButton::clicked, this, [this] { btnCatalogItemSquareClick(); });
  connect(btnBringToView, &QPushButton::clicked, this, [this] { btnBringToViewClick(); });
  connect(btnCatalogItemReset, &QPushButton::clicked, this, [this] { btnCatalogItemResetClick(); });
  // The cross length depends on both the resolution and the ruler length, so the two boxes share
  // one handler.
  nbCatalogItemDPI->setOnChange([this](TNumberBox&) { nbCatalogItemDPIChange(); });
  nbCatalogItemRulerLen->setOnChange([this](TNumberBox&) { nbCatalogItemDPIChange(); });
  nbCatalogItemScale->setOnChange([this](TNumberBox&) { nbCatalogItemScaleChange(); });
  nbCatalogItemImageRotation->setOnChange([this](TNumberBox&) { nbCatalogItemImageRotationChange(); });
  // Subtracted, so that the picture follows the pointer: a drag to the right lowers the scroll
  // value and uncovers what lies to the left. The scroll bars hold the value within their own
  // range.
  connect(imgCatalogItem, &CatalogPictureView::panBy, this, [this](QPointF d) {
    ScrollBox1->horizontalScrollBar()->setValue(ScrollBox1->horizontalScrollBar()->value() - int(std::lround(d.x())));
    ScrollBox1->verticalScrollBar()->setValue(ScrollBox1->verticalScrollBar()->value() - int(std::lround(d.y())));
  });

  // Default answers, which the owner may replace. An empty path from chooseImageFile means the
  // user cancelled.
  showMessage = [this](const QString& text) { QMessageBox::information(this, QString(), text); };
  chooseImageFile = [this] {
    return QFileDialog::getOpenFileName(this, QString(), QString(), "Image files (*.png *.jpg *.jpeg)");
  };
  // The starting values were set before the handlers existed, so the cross is laid once by hand.
  nbCatalogItemDPIChange();
}

// FImageUpdating makes the rotation handler return at once, so putting the angle back to 0 does
// not turn the outgoing picture again. The resolution handler ignores that flag and is also called
// directly, so the cross is laid even if the number stays the same. The crop frame is not touched:
// takeLoadedPicture and the import set it afterwards.
void TfrmCatalogItem::setImage(const QImage& picture, float dpi)
{
  FImageUpdating = true;
  nbCatalogItemImageRotation->setValue(0);
  imgCatalogItem->setPicture(picture);
  FOrgBitmap = picture;
  m_imported = false;
  m_importedFile.clear();
  m_pictureComing = false;
  nbCatalogItemDPI->setValue(dpi);
  nbCatalogItemDPIChange();
  FImageUpdating = false;
}

// Gives a null image when no picture is held, rather than a piece of the grey placeholder, and
// also when the frame lies wholly off the picture.
QImage TfrmCatalogItem::croppedPicture() const
{
  const QImage& shown = imgCatalogItem->picture();
  if (FOrgBitmap.isNull() || shown.isNull()) return {};
  // The frame's sides rounded, and what of it lies on the picture.
  const TRectF f = imgCatalogItem->frame().normalized();
  // A QRect built from two points includes the second one, hence the - 1. Sides at 10.4 and 20.6
  // round to 10 and 21, so the last column is 20 and the width 11.
  const QRect frame(QPoint(int(std::lround(f.Left)), int(std::lround(f.Top))),
                    QPoint(int(std::lround(f.Right)) - 1, int(std::lround(f.Bottom)) - 1));
  const QRect part = frame.intersected(shown.rect());
  if (part.isEmpty()) return {};
  return shown.copy(part);
}

// Hands out a reference either to the member or to a static empty string, so it never refers to a
// temporary. The next setImage, import or releasePicture empties the member, so a caller that
// needs the bytes longer must copy them. The result is also empty when the import could not keep
// the file's bytes.
const std::string& TfrmCatalogItem::importedWholeFile() const
{
  static const std::string none;
  const QImage& shown = imgCatalogItem->picture();
  const bool whole = m_imported && nbCatalogItemImageRotation->Value() == 0.0 &&
                     cropTakesWholePicture(imgCatalogItem->frame(), float(shown.width()), float(shown.height()));
  return whole ? m_importedFile : none;
}

// A picture arriving after an import or a release is dropped, because both clear m_pictureComing.
// The resolution now in the box is passed back in, so an edit made during the wait is kept.
void TfrmCatalogItem::takeLoadedPicture(const QImage& picture)
{
  if (!m_pictureComing) return;
  setImage(picture, float(nbCatalogItemDPI->Value()));
  imgCatalogItem->setFrame(TRectF(0.0f, 0.0f, float(picture.width()), float(picture.height())));
}

// Puts the view back to the placeholder and forgets the import. Afterwards pictureChanged would
// measure the frame against that placeholder, so its answer has to be taken earlier. The text and
// number boxes keep their contents.
void TfrmCatalogItem::releasePicture()
{
  FImageUpdating = true;
  imgCatalogItem->setPicture(QImage());
  FOrgBitmap = QImage();
  m_imported = false;
  m_importedFile = std::string();
  m_pictureComing = false;
  FImageUpdating = false;
}

// Until the stored picture has arrived, the frame and the shown image say nothing about it, so
// they are not compared.
bool TfrmCatalogItem::pictureChanged() const
{
  if (m_pictureComing) return false; // nothing but the stored picture to take
  const QImage& shown = imgCatalogItem->picture();
  return m_imported || nbCatalogItemImageRotation->Value() != 0.0 ||
         !cropTakesWholePicture(imgCatalogItem->frame(), float(shown.width()), float(shown.height()));
}

// Checks the name, the picture and then the owner's refusal. The first that fails shows its
// message and leaves the dialog open with FPressedButton unchanged. A name made of blanks counts
// as empty.
void TfrmCatalogItem::Button1Click()
{
  if (edName->text().trimmed().isEmpty()) {
    showMessage("Please input the name.");
    return;
  }
  // A stored picture still on its way counts as present, so OK need not wait for the decoding.
  if (FOrgBitmap.isNull() && !m_pictureComing) {
    showMessage("Leather image is not loaded yet.");
    return;
  }
  if (refuseOk)
    if (const QString refusal = refuseOk(); !refusal.isEmpty()) {
      showMessage(refusal);
      return;
    }
  // Set before accept(), so that whatever runs on the accepted signal already reads 1.
  FPressedButton = 1;
  accept();
}

void TfrmCatalogItem::Button2Click()
{
  FPressedButton = 2;
  // Named with its class on purpose: a plain reject() is the override below, which calls this
  // method and would recurse without end.
  QDialog::reject();
}

// Sends Escape through the Cancel path, so that FPressedButton is 2 there as well.
void TfrmCatalogItem::reject()
{
  Button2Click();
}

// FPressedButton outlives a showing. The owner must call resetModalResult before the next one, or
// the old value would let the close box through.
void TfrmCatalogItem::closeEvent(QCloseEvent* event)
{
  // The window's own close box does nothing until OK or Cancel was pressed.
  if (FPressedButton == 0)
    event->ignore();
  else
    QDialog::closeEvent(event);
}

// A cancelled choice or an unreadable file leaves the present picture and its state as they are.
void TfrmCatalogItem::btnCatalogItemImportImageClick()
{
  const QString file = chooseImageFile ? chooseImageFile() : QString();
  if (file.isEmpty()) return;
  const QImage picture = readCheckedPicture(file.toStdString());
  if (picture.isNull()) {
    showMessage(
        QString::fromStdString(messageText("pictureNotRead", "The picture cannot be read: %s", {file.toStdString()})));
    return;
  }
  // m_imported and the bytes are set after this call, because setImage clears both.
  setImage(picture, float(nbCatalogItemDPI->Value()));
  m_imported = true;
  // The bytes the picture was read from; none when they are not one picture the model holds, or
  // their metadata turned the picture shown (then the picture shown is encoded anew).
  try {
    m_importedFile = readFileBytes(file.toStdString(), kMaxBackdropEntryBytes);
    const std::optional<PictureHeader> header = CheckedPictureHeader(m_importedFile);
    // Comparing sizes catches a quarter turn, where a 4000 by 3000 file is shown as 3000 by 4000.
    // A half turn keeps the size, so the metadata is asked as well.
    if (!header || int(header->width) != picture.width() || int(header->height) != picture.height() ||
        metadataTurnsPicture(m_importedFile))
      m_importedFile.clear();
  } catch (const FileIoError&) {
    // Failing to read the bytes does not undo the import: the picture stays, and only
    // importedWholeFile has nothing to give.
    m_importedFile.clear();
  }
  // The frame still belongs to the previous picture, so it is laid anew for this one.
  btnCatalogItemResetClick();
}

void TfrmCatalogItem::btnCatalogItemMaxClick()
{
  const QImage& shown = imgCatalogItem->picture();
  imgCatalogItem->setFrame(maxCropFrame(imgCatalogItem->frame(), float(shown.width()), float(shown.height())));
}

void TfrmCatalogItem::btnCatalogItemSquareClick()
{
  imgCatalogItem->setFrame(squareCropFrame(imgCatalogItem->frame()));
}

// Scroll values are view pixels: scrolled by 150 at zoom 0.5, the visible corner is at picture
// pixel 300.
TPointF TfrmCatalogItem::visibleTopLeft() const
{
  return imgCatalogItem->toPicture(
      QPointF(ScrollBox1->horizontalScrollBar()->value(), ScrollBox1->verticalScrollBar()->value()));
}

// Keeps the frame's size and moves its top left corner to the visible one, clipped to the picture.
// The cross goes to the centre of the clipped frame: one lying at 300 to 700 by 200 to 600 puts it
// on (500, 400).
void TfrmCatalogItem::btnBringToViewClick()
{
  const QImage& shown = imgCatalogItem->picture();
  const TRectF f = imgCatalogItem->frame();
  const TPointF at = visibleTopLeft();
  const TRectF moved =
      clipCropFrame(TRectF(at, at + TPointF{f.width(), f.height()}), float(shown.width()), float(shown.height()));
  imgCatalogItem->setFrame(moved);
  imgCatalogItem->setCross({(moved.Left + moved.Right) / 2.0f, (moved.Top + moved.Bottom) / 2.0f},
                           imgCatalogItem->crossLength());
}

// Starts from a frame laid at the picture's origin and then brings it to the visible area, which
// also centres the cross in it.
void TfrmCatalogItem::btnCatalogItemResetClick()
{
  const QImage& shown = imgCatalogItem->picture();
  imgCatalogItem->setFrame(resetCropFrame({0.0f, 0.0f}, float(shown.width()), float(shown.height())));
  btnBringToViewClick();
}

// Changes the arm length only, so a cross already laid over the ruler keeps its centre.
void TfrmCatalogItem::nbCatalogItemDPIChange()
{
  imgCatalogItem->setCross(imgCatalogItem->crossCentre(), calibrationCrossLength(float(nbCatalogItemRulerLen->Value()),
                                                                                 float(nbCatalogItemDPI->Value())));
}

// Frame and cross are in picture pixels, so a new scale leaves the crop and the calibration as
// they are.
void TfrmCatalogItem::nbCatalogItemScaleChange()
{
  imgCatalogItem->setZoom(float(nbCatalogItemScale->Value()));
}

// Turns the unturned picture each time and not the one shown, so angles do not add up (30 followed
// by 45 gives 45) and smoothing losses do not pile up. The result grows to hold the turned
// corners: 100 by 100 at 45 degrees becomes about 142 pixels each way. The crop frame keeps its
// coordinates.
void TfrmCatalogItem::nbCatalogItemImageRotationChange()
{
  if (FImageUpdating || FOrgBitmap.isNull()) return;
  QTransform turn;
  turn.rotate(nbCatalogItemImageRotation->Value());
  imgCatalogItem->setPicture(FOrgBitmap.transformed(turn, Qt::SmoothTransformation));
}

} // namespace skivora::ui

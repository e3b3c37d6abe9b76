/*
 * Collects the sizes, board thicknesses, kerf and lid of a box and shows the resulting joint
 * pattern while they are edited. Number boxes and radio buttons lead to build, which reads the
 * controls into BoxJointInputs, computes m_pattern anew and asks for a repaint. The preview widget
 * passes its paint event back to paintPreview, which draws from m_pattern and changes nothing.
 * While m_updating is above zero the code itself is writing values, and number changes are ignored
 * so that one build can follow at the end.
 */
#include "generators/ui/TfrmBoxJoint.h"

#include "document/UnitLengthFormat.h"
#include "document/ui/NumberBox.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

namespace skivora::ui {

// The paint box of the preview; the dialog paints it.
class BoxJointPreview : public QWidget {
public:
  // The owner is also the Qt parent, so the dialog deletes its preview and the reference needs no
  // null check.
  explicit BoxJointPreview(TfrmBoxJoint& owner) : QWidget(&owner), m_owner(owner)
  {
    setObjectName("pbBoxJoint");
    setMinimumSize(420, 360);
  }

protected:
  void paintEvent(QPaintEvent*) override { m_owner.paintPreview(*this); }

private:
  TfrmBoxJoint& m_owner;
};

namespace {

// The panels' names by panel number less one.
constexpr const char* kPanelLabels[kBoxPanelCount][2] = {{"lblBJ_Bottom", "Bottom:"}, {"lblBJ_Right", "Right:"},
                                                         {"lblBJ_Front", "Front:"},   {"lblBJ_Back", "Back:"},
                                                         {"lblBJ_Left", "Left:"},     {"lblBJ_Top", "Top:"}};

QRadioButton* radio(QWidget* parent, const char* name, const char* text)
{
  auto* r = new QRadioButton(QString::fromUtf8(text), parent);
  r->setObjectName(name);
  return r;
}

// Points other than a MoveTo are joined by straight lines, so this suits outlines made of straight
// segments; a curve's control points would come out as corners.
QPainterPath painterPath(const TPathData& data)
{
  QPainterPath path;
  for (const TPathPoint& p : data.points()) {
    if (p.Kind == TPathPointKind::MoveTo)
      path.moveTo(p.Point.x, p.Point.y);
    else
      path.lineTo(p.Point.x, p.Point.y);
  }
  return path;
}

} // namespace

TfrmBoxJoint::TfrmBoxJoint(QWidget* parent, TGlobalEdit* globalEdit) : QDialog(parent)
{
  setObjectName("frmBoxJoint");
  setWindowTitle("Box Joint Designer");
  resize(1180, 680);
  auto* row = new QHBoxLayout(this);
  auto* controls = new QVBoxLayout;
  row->addLayout(controls);
  controls->addWidget(buildDimensions());
  controls->addWidget(buildThickness());
  controls->addWidget(buildLid());
  controls->addStretch(1);
  auto* buttons = new QHBoxLayout;
  btnBJ_MakePattern = new QPushButton("Make Pattern", this);
  btnBJ_MakePattern->setObjectName("btnBJ_MakePattern");
  // Enter in the dialog therefore accepts the pattern.
  btnBJ_MakePattern->setDefault(true);
  btnBJ_Cancel = new QPushButton("Cancel", this);
  btnBJ_Cancel->setObjectName("btnBJ_Cancel");
  buttons->addWidget(btnBJ_MakePattern);
  buttons->addWidget(btnBJ_Cancel);
  controls->addLayout(buttons);
  connect(btnBJ_MakePattern, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnBJ_Cancel, &QPushButton::clicked, this, &QDialog::reject);

  pbBoxJoint = new BoxJointPreview(*this);
  // The stretch of 1 gives the preview the extra width when the dialog grows.
  row->addWidget(pbBoxJoint, 1);

  // The boxes listed here get the change handler and are given to m_lengths. A new length box must
  // be added too, or editing it would not rebuild the pattern and m_lengths would not know it.
  QList<TNumberBox*> lengths{nbBJ_BoxWidth, nbBJ_BoxHeight,   nbBJ_BoxDepth,
                             nbBJ_PinWidth, nbBJ_PinOverhang, nbBJ_BottomOffset};
  for (TNumberBox* box : nbBJ_Thickness) lengths << box;
  lengths << nbBJ_Kerf << nbBJ_GrooveOffset << nbBJ_GrooveDepth;
  // Attached after the groups are built, so setting the starting values cannot start a build while
  // controls are still missing.
  for (TNumberBox* box : lengths) box->setOnChange([this](TNumberBox& sender) { numberChanged(sender); });
  m_lengths = std::make_unique<LengthBoxes>(lengths, globalEdit);
  // Gives the dialog a pattern before it is first shown. It bypasses build, so it is not counted
  // in m_builds.
  m_pattern = BuildBoxJoint(readInputs());
}

TfrmBoxJoint::~TfrmBoxJoint() = default;

QGroupBox* TfrmBoxJoint::buildDimensions()
{
  auto* group = new QGroupBox("Box Dimensions", this);
  group->setObjectName("gbBJ_Dimensions");
  auto* grid = new QGridLayout(group);
  nbBJ_BoxWidth = makeNumberBox(group, "nbBJ_BoxWidth", 1, 10000, 2, 45);
  nbBJ_BoxHeight = makeNumberBox(group, "nbBJ_BoxHeight", 1, 10000, 2, 50);
  nbBJ_BoxDepth = makeNumberBox(group, "nbBJ_BoxDepth", 1, 10000, 2, 60);
  nbBJ_PinWidth = makeNumberBox(group, "nbBJ_PinWidth", 1, 10000, 2, 5);
  nbBJ_PinOverhang = makeNumberBox(group, "nbBJ_PinOverhang", 0, 10000, 2, 0);
  nbBJ_PinOverhang->setVertIncrement(0.1);
  nbBJ_PinOverhang->setHorzIncrement(0.1);
  nbBJ_BottomOffset = makeNumberBox(group, "nbBJ_BottomOffset", 0, 10, 2, 0);
  addRow(grid, makeLabel(group, "lblBJ_BoxWidth", "Box Width:"), nbBJ_BoxWidth);
  addRow(grid, makeLabel(group, "lblBJ_BoxHeight", "Box Height:"), nbBJ_BoxHeight);
  addRow(grid, makeLabel(group, "lblBJ_BoxDepth", "Box Depth:"), nbBJ_BoxDepth);
  addRow(grid, makeLabel(group, "lblBJ_PinWidth", "Pin Width:"), nbBJ_PinWidth);
  addRow(grid, makeLabel(group, "lblBJ_PinOverhang", "Pin Overhanging:"), nbBJ_PinOverhang);
  addRow(grid, makeLabel(group, "lblBJ_BottomOffset", "Bottom Offset:"), nbBJ_BottomOffset);
  return group;
}

QGroupBox* TfrmBoxJoint::buildThickness()
{
  auto* group = new QGroupBox("Board Thickness and Kerf", this);
  group->setObjectName("gbBJ_BoardThickness");
  auto* grid = new QGridLayout(group);
  for (int i = 0; i < kBoxPanelCount; ++i) {
    // Names count from 1 and the array from 0: index 0 is nbBJ_Thickness_1, labelled Bottom, and
    // index 5 is nbBJ_Thickness_6, labelled Top.
    const QByteArray name = "nbBJ_Thickness_" + QByteArray::number(i + 1);
    TNumberBox* box = makeNumberBox(group, name.constData(), 0.1, 10000, 2, 3);
    box->setVertIncrement(0.1);
    box->setHorzIncrement(0.1);
    // Matches the checkbox below, which starts ticked: the first box leads and the other five
    // follow it.
    box->setEnabled(i == 0);
    nbBJ_Thickness[size_t(i)] = box;
    addRow(grid, makeLabel(group, kPanelLabels[i][0], kPanelLabels[i][1]), box);
  }
  chkBJ_IsSameThickness = new QCheckBox("Same thickness", group);
  chkBJ_IsSameThickness->setObjectName("chkBJ_IsSameThickness");
  // Ticked before the signal is connected, so sameThicknessChanged does not run here and the
  // boxes' enabled state has to be right already.
  chkBJ_IsSameThickness->setChecked(true);
  grid->addWidget(chkBJ_IsSameThickness, grid->rowCount(), 0, 1, 2);
  connect(chkBJ_IsSameThickness, &QCheckBox::toggled, this, [this] { sameThicknessChanged(); });
  nbBJ_Kerf = makeNumberBox(group, "nbBJ_Kerf", 0, 5, 3, 0);
  // Kerf is usually a fraction of a millimetre, so it steps by 0.01 where the thicknesses step by
  // 0.1.
  nbBJ_Kerf->setVertIncrement(0.01);
  nbBJ_Kerf->setHorzIncrement(0.01);
  addRow(grid, makeLabel(group, "lblBJ_KerfCompensation", "Kerf Compensation:"), nbBJ_Kerf);
  return group;
}

QGroupBox* TfrmBoxJoint::buildLid()
{
  auto* group = new QGroupBox("Lid Options", this);
  group->setObjectName("gbBJ_LidOptions");
  auto* grid = new QGridLayout(group);
  rbBJ_ClosedBox = radio(group, "rbBJ_ClosedBox", "Closed Box");
  rbBJ_OpenBox = radio(group, "rbBJ_OpenBox", "Open Box");
  rbBJ_ClosedBox->setChecked(true);
  // Radio buttons with one parent exclude one another by default. Two groups keep the box shape
  // and the lid as separate choices; otherwise picking a lid would uncheck Open Box.
  auto* shape = new QButtonGroup(group);
  shape->addButton(rbBJ_ClosedBox);
  shape->addButton(rbBJ_OpenBox);
  rbBJ_NoLid = radio(group, "rbBJ_NoLid", "No Lid");
  rbBJ_WithLid = radio(group, "rbBJ_WithLid", "With Lid");
  rbBJ_WithSlidingLid = radio(group, "rbBJ_WithSlidingLid", "With Sliding Lid");
  rbBJ_NoLid->setChecked(true);
  auto* lids = new QButtonGroup(group);
  for (QRadioButton* r : {rbBJ_NoLid, rbBJ_WithLid, rbBJ_WithSlidingLid}) {
    lids->addButton(r);
    // A lid can be chosen for an open box alone, and the dialog starts with a closed one;
    // openBoxChanged switches these on.
    r->setEnabled(false);
  }
  grid->addWidget(rbBJ_ClosedBox, 0, 0);
  grid->addWidget(rbBJ_OpenBox, 0, 1);
  grid->addWidget(rbBJ_NoLid, 1, 0);
  grid->addWidget(rbBJ_WithLid, 1, 1);
  grid->addWidget(rbBJ_WithSlidingLid, 2, 0, 1, 2);
  nbBJ_GrooveOffset = makeNumberBox(group, "nbBJ_GrooveOffset", 0, 5, 2, 2);
  nbBJ_GrooveDepth = makeNumberBox(group, "nbBJ_GrooveDepth", 0, 5, 2, 1.4);
  // Off until the sliding lid is chosen, which btnBJ_MakeBoxJointClick checks.
  nbBJ_GrooveOffset->setEnabled(false);
  nbBJ_GrooveDepth->setEnabled(false);
  addRow(grid, makeLabel(group, "lblBJ_LidTopOffset", "Slide Lid Top Offset:"), nbBJ_GrooveOffset);
  addRow(grid, makeLabel(group, "lblBJ_GrooveDepth", "Slide Lid Groove Depth:"), nbBJ_GrooveDepth);

  // The open-box button is left out because choosing it also toggles the closed-box button, which
  // already rebuilds. toggled fires for the button going off as well as the one going on, so a
  // change from No Lid to With Lid builds twice with the same final result.
  for (QRadioButton* r : {rbBJ_ClosedBox, rbBJ_NoLid, rbBJ_WithLid, rbBJ_WithSlidingLid})
    connect(r, &QRadioButton::toggled, this, [this] { btnBJ_MakeBoxJointClick(); });
  connect(rbBJ_OpenBox, &QRadioButton::toggled, this, [this] { openBoxChanged(); });
  return group;
}

void TfrmBoxJoint::setTextSource(TextSource texts)
{
  m_texts = std::move(texts);
  // Needed because paintPreview draws nothing but the background until there is a text source.
  pbBoxJoint->update();
}

void TfrmBoxJoint::setUnitMode(const TSK_Options& options)
{
  // The counter is lent for the switch: numberChanged ignores changes while it is above zero, and
  // the single build below then covers them together.
  m_lengths->setUnitMode(options, &m_updating);
  build();
}

BoxJointInputs TfrmBoxJoint::readInputs() const
{
  // The inputs are meant in millimetres, so m_lengths converts from the unit on display. Before
  // m_lengths exists the box's value is taken as it stands.
  const auto mm = [this](const TNumberBox* box) { return float(m_lengths ? m_lengths->mm(*box) : box->Value()); };
  BoxJointInputs in;
  in.width = mm(nbBJ_BoxWidth);
  in.height = mm(nbBJ_BoxHeight);
  in.depth = mm(nbBJ_BoxDepth);
  for (size_t i = 0; i < nbBJ_Thickness.size(); ++i) in.thickness[i] = mm(nbBJ_Thickness[i]);
  in.pinWidth = mm(nbBJ_PinWidth);
  in.pinOverhang = mm(nbBJ_PinOverhang);
  in.kerf = mm(nbBJ_Kerf);
  in.bottomOffset = mm(nbBJ_BottomOffset);
  in.closedBox = rbBJ_ClosedBox->isChecked();
  // Read without regard to closedBox, as a disabled lid button stays checked. Choosing the sliding
  // lid and going back to a closed box passes closedBox true together with BoxLid::Sliding.
  in.lid = rbBJ_WithLid->isChecked() ? BoxLid::Lid : rbBJ_WithSlidingLid->isChecked() ? BoxLid::Sliding : BoxLid::None;
  in.grooveOffset = mm(nbBJ_GrooveOffset);
  in.grooveDepth = mm(nbBJ_GrooveDepth);
  return in;
}

void TfrmBoxJoint::build()
{
  // Must come first, since the button's state and the repaint below depend on the new pattern.
  m_pattern = BuildBoxJoint(readInputs());
  ++m_builds;
  // Slots or holes without width cannot be cut.
  btnBJ_MakePattern->setEnabled(!m_pattern.kerfTooLarge);
  pbBoxJoint->update();
}

// Runs on radio button changes, on showing and on resizing, not from a button of its own. It
// brings the groove boxes in line with the lid choice before it builds.
void TfrmBoxJoint::btnBJ_MakeBoxJointClick()
{
  const bool sliding = rbBJ_WithSlidingLid->isChecked();
  nbBJ_GrooveOffset->setEnabled(sliding);
  nbBJ_GrooveDepth->setEnabled(sliding);
  build();
}

void TfrmBoxJoint::openBoxChanged()
{
  const bool open = rbBJ_OpenBox->isChecked();
  // Disabling does not reset the choice, so the same lid is selected again when the user returns
  // to an open box.
  for (QRadioButton* r : {rbBJ_NoLid, rbBJ_WithLid, rbBJ_WithSlidingLid}) r->setEnabled(open);
}

void TfrmBoxJoint::numberChanged(TNumberBox& box)
{
  // Disabled boxes are ignored because they follow another control; with equal thickness these are
  // boxes 2 to 6.
  if (m_updating > 0 || !box.isEnabled()) return;
  if (&box == nbBJ_Thickness[0] && chkBJ_IsSameThickness->isChecked()) {
    // Typing 4 into the first box writes 4 into the other five. Their change handlers return at
    // once because of the raised counter, and one build follows instead of six.
    ++m_updating;
    for (size_t i = 1; i < nbBJ_Thickness.size(); ++i) nbBJ_Thickness[i]->setValue(box.Value());
    --m_updating;
  }
  build();
}

void TfrmBoxJoint::sameThicknessChanged()
{
  const bool same = chkBJ_IsSameThickness->isChecked();
  for (size_t i = 1; i < nbBJ_Thickness.size(); ++i) nbBJ_Thickness[i]->setEnabled(!same);
  // Ticking the box overwrites the other five thicknesses with the first one. Unticking keeps the
  // values and so needs no build.
  if (same && m_updating == 0) {
    ++m_updating;
    for (size_t i = 1; i < nbBJ_Thickness.size(); ++i) nbBJ_Thickness[i]->setValue(nbBJ_Thickness[0]->Value());
    --m_updating;
    build();
  }
}

void TfrmBoxJoint::showEvent(QShowEvent* event)
{
  QDialog::showEvent(event);
  // Brings the groove boxes, the button and the pattern up to date with the controls when the
  // dialog appears.
  btnBJ_MakeBoxJointClick();
}

void TfrmBoxJoint::resizeEvent(QResizeEvent* event)
{
  QDialog::resizeEvent(event);
  // Resizes while hidden, such as the one the constructor asks for, are left to showEvent.
  if (isVisible()) btnBJ_MakeBoxJointClick();
}

QString TfrmBoxJoint::text(const char* key, const char* designText) const
{
  const QString design = QString::fromUtf8(designText);
  // Without a text source the built-in English text is used.
  return m_texts ? m_texts(QString::fromLatin1(key), design) : design;
}

QString TfrmBoxJoint::innerSizeText() const
{
  // Until setUnitMode has supplied options, lengths are written in the default format.
  const TLengthFormatSettings format =
      m_lengths && m_lengths->options() ? m_lengths->options()->LengthFormatSettings : TLengthFormatSettings{};
  const auto length = [&](float mm) { return QString::fromStdString(FormatLength(format, mm, true, false)); };
  // The six values go into one arg call, which replaces the markers in a single pass; a percent
  // sign and digit inside a translated text is therefore not filled in by mistake.
  return text("BJ_STR_INNER_DIM", "Inner Dimension:") +
         QString(" %1%2 / %3%4 / %5%6")
             .arg(text("Width=", "Width="), length(m_pattern.innerWidth), text("Height=", "Height="),
                  length(m_pattern.shownInnerHeight), text("Depth=", "Depth="), length(m_pattern.innerDepth));
}

QString TfrmBoxJoint::warningText() const
{
  if (!m_pattern.kerfTooLarge) return {};
  return text("BJ_STR_KERF_TOO_LARGE", "The kerf is too large: the slots would have no width.");
}

void TfrmBoxJoint::paintPreview(QWidget& canvas) const
{
  QPainter p(&canvas);
  p.fillRect(canvas.rect(), QColor(0x20, 0x20, 0x20));
  if (!m_texts) return;
  p.setRenderHint(QPainter::Antialiasing);

  // The net fitted to 85 % of the box about its middle.
  const TRectF bounds = m_pattern.cut.GetBounds();
  // The lower limit keeps the scale from dividing by zero when the pattern is empty or flat.
  const float w = std::max(bounds.width(), 1e-3f);
  const float h = std::max(bounds.height(), 1e-3f);
  // The smaller ratio makes both directions fit. A net of 200 by 150 on a canvas of 1000 by 600
  // has ratios 5 and 4, so the scale is 0.85 × 4 = 3.4 and the net covers 680 by 510.
  const double scale = 0.85 * std::min(canvas.width() / double(w), canvas.height() / double(h));
  QTransform view;
  // QTransform applies the call written last first: the net's centre moves to the origin, is
  // scaled there and then moves to the middle of the canvas. Another order would scale the offset
  // too and push the net off centre.
  view.translate(canvas.width() / 2.0, canvas.height() / 2.0);
  view.scale(scale, scale);
  view.translate(-bounds.center().x, -bounds.center().y);

  const auto stroke = [&](const TPathData& data, QColor color) {
    if (data.IsEmpty()) return;
    p.setPen(QPen(color, 1.5));
    p.setBrush(Qt::NoBrush);
    // The path is mapped instead of the painter, so lines stay 1.5 wide at any scale.
    p.drawPath(view.map(painterPath(data)));
  };
  // Cuts are drawn first, so score and engrave lines lie on top where they coincide.
  stroke(m_pattern.cut, QColor(0xFF, 0xFF, 0xFF));
  stroke(m_pattern.score, QColor(0x80, 0x00, 0x80));
  stroke(m_pattern.engrave, QColor(0xFF, 0xFF, 0x00));

  QFont font = p.font();
  font.setPointSize(16);
  p.setFont(font);
  p.setPen(QColor(0x87, 0xCE, 0xEB));
  for (int i = 0; i < kBoxPanelCount; ++i) {
    if (!m_pattern.panelShown[size_t(i)]) continue;
    const TRectF r = m_pattern.panels[size_t(i)];
    // The panel's rectangle is mapped as well, which centres the name on the scaled panel while
    // the font keeps its size.
    const QRectF area = view.mapRect(QRectF(r.Left, r.Top, r.width(), r.height()));
    // The labels are shared with the thickness boxes, so the colon goes: "Bottom:" becomes
    // "Bottom".
    p.drawText(area, Qt::AlignCenter, text(kPanelLabels[i][0], kPanelLabels[i][1]).remove(':'));
  }

  const QFontMetrics metrics(font);
  p.setPen(QColor(0xFF, 0xFF, 0x00));
  // drawText takes the baseline, so adding the ascent puts the top of the text 3 pixels below the
  // edge.
  p.drawText(QPointF(10, 3 + metrics.ascent()), innerSizeText());
  if (m_pattern.kerfTooLarge) {
    p.setPen(QColor(0xFF, 0x40, 0x40));
    // One font height lower than the size text, so the two lines do not overlap.
    p.drawText(QPointF(10, 3 + metrics.height() + metrics.ascent()), warningText());
  }
}

} // namespace skivora::ui

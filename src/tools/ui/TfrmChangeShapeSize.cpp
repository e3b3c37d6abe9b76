/*
 * Builds a tabbed dialog for typing a shape's length, angle, diameter or radius, and translates
 * the length boxes between the display unit and millimetres. The constructor makes the boxes,
 * their pages and the key, click and hover handlers. setUnitMode then has to be called: it stores
 * the options the hover hints and setValueFromMm read, and hooks the length boxes to the shared
 * editor. showTab picks the page, and valueMm reads a result back in millimetres.
 */
#include "tools/ui/TfrmChangeShapeSize.h"

#include "document/ui/GlobalEdit.h"
#include "document/ui/MainWindowFrame.h"
#include "document/ui/NumberBox.h"
#include "document/ui/NumberBoxUnits.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace skivora::ui {
namespace {

TNumberBox* box(QWidget* parent, const char* name, double min, double max, double value, int decimals)
{
  auto* b = new TNumberBox(parent);
  b->setObjectName(name);
  b->setRange(min, max);
  b->setDecimalDigits(decimals);
  b->setValue(value);
  b->setVertIncrement(10);
  return b;
}

// A caption that takes the phrase of another control with the same text.
void sharePhrase(QObject* object, const char* key, const char* designText)
{
  // The key may differ from the object's own name: lblCSS_LineLength, for example, takes the
  // phrase stored under chkLineLength.
  object->setProperty(kPhraseKeyProperty, key);
  object->setProperty(kDesignTextProperty, QString::fromUtf8(designText));
}

struct BoxRow {
  const char* label;  // the label's name
  const char* key;    // the phrase of its caption
  const char* design; // the caption in English
  TNumberBox* box;
};

// One tab of the control with its labelled boxes; its caption is the phrase of its name.
QWidget* page(QTabWidget* tabs, const char* name, const char* caption, std::initializer_list<BoxRow> rows)
{
  auto* w = new QWidget(tabs);
  w->setObjectName(name);
  w->setProperty(kDesignTextProperty, QString::fromUtf8(caption));
  auto* form = new QFormLayout(w);
  for (const BoxRow& row : rows) {
    // The box was made as a child of the dialog; from here the page owns it and deletes it.
    row.box->setParent(w);
    auto* label = new QLabel(QString::fromUtf8(row.design), w);
    label->setObjectName(row.label);
    sharePhrase(label, row.key, row.design);
    form->addRow(label, row.box);
  }
  tabs->addTab(w, QString::fromUtf8(caption));
  return w;
}

} // namespace

TfrmChangeShapeSize::TfrmChangeShapeSize(QWidget* parent, TGlobalEdit* globalEdit,
                                         std::function<void(const QString&)> reportError)
    : QDialog(parent), m_globalEdit(globalEdit), m_reportError(std::move(reportError))
{
  setObjectName("frmChangeShapeSize");
  setWindowTitle("Edit shape size");
  auto* column = new QVBoxLayout(this);
  TabControl1 = new QTabWidget(this);
  TabControl1->setObjectName("TabControl1");
  // Every tab shows: the dialog is as wide as its tabs side by side.
  TabControl1->setUsesScrollButtons(false);
  // No length reaches 0: a line, circle or arc of no size cannot be made here.
  nbLineLength = box(this, "nbLineLength", 0.01, 100000, 10, 2);
  nbLineAngle = box(this, "nbLineAngle", -360, 360, 45, 3);
  nbEllipseXlen = box(this, "nbEllipseXlen", 0.1, 1000, 10, 2);
  nbArcAngle = box(this, "nbArcAngle", -360, 360, 45, 3);
  nbArcRadius = box(this, "nbArcRadius", 0.01, 100000, 10, 2);
  // The pages go in the order of the Tab enum, because showTab casts the enum to a tab index:
  // LineLength is 0, Arc is 3. Reorder both together.
  page(TabControl1, "LineLength", "Line length", {{"lblCSS_LineLength", "chkLineLength", "Length:", nbLineLength}});
  page(TabControl1, "LineAngle", "line angle", {{"lblCSS_LineAngle", "lblLineAngle", "Angle:", nbLineAngle}});
  page(TabControl1, "ellipse", "ellipse", {{"lblCSS_Diameter", "chkEllipseXlen", "Diameter:", nbEllipseXlen}});
  page(TabControl1, "arc", "arc",
       {{"lblCSS_ArcAngle", "lblMandala_rotation", "Angle:", nbArcAngle},
        {"lblCSS_ArcRadius", "lblTextRadius", "Radius:", nbArcRadius}});
  column->addWidget(TabControl1);

  auto* buttons = new QHBoxLayout;
  btnOK = new QPushButton("OK", this);
  btnOK->setObjectName("btnOK");
  // QDialog presses the default button on an Enter that the focused child has not taken; Enter in
  // a box goes through FormKeyDown.
  btnOK->setDefault(true);
  btnCancel = new QPushButton("Cancel", this);
  btnCancel->setObjectName("btnCancel");
  sharePhrase(btnCancel, "btnCancel", "Cancel");
  buttons->addStretch(1);
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  column->addLayout(buttons);
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

  for (TNumberBox* b : {nbLineLength, nbLineAngle, nbEllipseXlen, nbArcAngle, nbArcRadius}) {
    b->setOnClick([](TNumberBox& sender) { sender.selectAll(); });
    b->setOnKeyDown([this](TNumberBox& sender, QKeyEvent& key) { return FormKeyDown(sender, key); });
  }
  // Angles have no unit to show, so the hint belongs to the three length boxes. Tracking reuses
  // the hover handler to keep the hint in step with the box while it changes.
  for (TNumberBox* b : {nbLineLength, nbEllipseXlen, nbArcRadius}) {
    b->setShowHint(true);
    b->setOnMouseEnter([this](TNumberBox& sender) { nbLineLengthMouseEnter(sender); });
    b->setOnChangeTracking([this](TNumberBox& sender) { nbLineLengthMouseEnter(sender); });
  }
}

// Returns true for a key it has dealt with, so the box can tell it from ordinary typing, which
// gets false.
bool TfrmChangeShapeSize::FormKeyDown(TNumberBox& box, QKeyEvent& key)
{
  switch (key.key()) {
  case Qt::Key_Escape:
    reject();
    return true;
  case Qt::Key_Return:
  case Qt::Key_Enter:
    // The dialog stays open: the value the box kept is not what was typed.
    if (EvaluateBoxTextReportingFailure(box, *this, m_reportError)) return true;
    accept();
    return true;
  default:
    return false;
  }
}

void TfrmChangeShapeSize::nbLineLengthMouseEnter(TNumberBox& box)
{
  // Until setUnitMode has stored the options there is no format to write the hint in.
  if (FOptions) SetLengthHint(box, FOptions->LengthFormatSettings);
}

// Keeps the address of the options, not a copy, so they must outlive their use here. The boxes
// start in millimetres: a first call with umMM converts nothing, while one with umIN converts the
// starting lengths.
void TfrmChangeShapeSize::setUnitMode(const TSK_Options& options)
{
  FOptions = &options;
  // From now on a click on a length box opens the shared overlay editor; the angles keep theirs.
  if (m_globalEdit && !m_globalEditAttached) {
    AttachGlobalEdit({nbLineLength, nbEllipseXlen, nbArcRadius}, *m_globalEdit);
    m_globalEditAttached = true;
  }
  // Converting just on a change of unit matters: the boxes keep their numbers between uses, and a
  // repeated call must leave them alone.
  if (options.UnitMode != FCurrentUnitMode) {
    ConvertNumberBoxes({nbLineLength, nbEllipseXlen, nbArcRadius}, options.LengthFormatSettings);
    FCurrentUnitMode = options.UnitMode;
  }
}

void TfrmChangeShapeSize::showTab(Tab tab)
{
  const int index = int(tab);
  TabControl1->setCurrentIndex(index);
  TNumberBox* first = tab == Tab::LineLength  ? nbLineLength
                      : tab == Tab::LineAngle ? nbLineAngle
                      : tab == Tab::Ellipse   ? nbEllipseXlen
                                              : nbArcAngle;
  first->setFocus();
  first->selectAll();
}

double TfrmChangeShapeSize::valueMm(const TNumberBox& box) const
{
  // Boxes are told apart by address. Lengths use FCurrentUnitMode, the unit the boxes were last
  // converted to, rather than FOptions->UnitMode, which may have changed since.
  const bool length = &box == nbLineLength || &box == nbEllipseXlen || &box == nbArcRadius;
  return length ? GetBoxValueMm(box, FCurrentUnitMode == TUnitMode::umIN) : box.Value();
}

void TfrmChangeShapeSize::setValueFromMm(TNumberBox& box, double mm)
{
  // Without options the boxes still hold millimetres, so the number goes in unchanged. Unlike
  // valueMm this does not tell angles from lengths: pass a length box.
  if (FOptions)
    SetBoxValueFromMm(&box, FOptions->LengthFormatSettings, mm);
  else
    box.setValue(mm);
}

} // namespace skivora::ui

#include "tools/ui/TfrmChangeShapeSize.h"

#include "document/ui/NumberBox.h"
#include "document/ui/NumberBoxUnits.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace skivora::ui {
namespace {

TNumberBox* box(QWidget* parent, const char* name, double min, double max)
{
  auto* b = new TNumberBox(parent);
  b->setObjectName(name);
  b->setRange(min, max);
  b->setDecimalDigits(2);
  b->setValue(0);
  return b;
}

// One tab of the control with its labelled boxes.
QWidget* page(QTabWidget* tabs, const char* name, const char* caption,
              std::initializer_list<std::pair<const char*, TNumberBox*>> rows)
{
  auto* w = new QWidget(tabs);
  w->setObjectName(name);
  auto* form = new QFormLayout(w);
  for (const auto& [label, b] : rows) {
    b->setParent(w);
    form->addRow(QString::fromUtf8(label), b);
  }
  tabs->addTab(w, QString::fromUtf8(caption));
  return w;
}

} // namespace

TfrmChangeShapeSize::TfrmChangeShapeSize(QWidget* parent) : QDialog(parent)
{
  setObjectName("frmChangeShapeSize");
  setWindowTitle("Edit shape size");
  auto* column = new QVBoxLayout(this);
  TabControl1 = new QTabWidget(this);
  TabControl1->setObjectName("TabControl1");
  nbLineLength = box(this, "nbLineLength", 0, 100000);
  nbLineAngle = box(this, "nbLineAngle", 0, 180);
  nbEllipseXlen = box(this, "nbEllipseXlen", 0, 100000);
  nbArcAngle = box(this, "nbArcAngle", -360, 360);
  nbArcRadius = box(this, "nbArcRadius", 0, 100000);
  page(TabControl1, "LineLength", "Line length", {{"Length:", nbLineLength}});
  page(TabControl1, "LineAngle", "Angle", {{"Angle:", nbLineAngle}});
  page(TabControl1, "ellipse", "Circle", {{"Diameter:", nbEllipseXlen}});
  page(TabControl1, "arc", "Arc", {{"Angle:", nbArcAngle}, {"Radius:", nbArcRadius}});
  column->addWidget(TabControl1);

  auto* buttons = new QHBoxLayout;
  btnOK = new QPushButton("OK", this);
  btnOK->setObjectName("btnOK");
  btnOK->setDefault(true);
  btnCancel = new QPushButton("Cancel", this);
  btnCancel->setObjectName("btnCancel");
  buttons->addStretch(1);
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  column->addLayout(buttons);
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmChangeShapeSize::setUnitMode(const TSK_Options& options)
{
  FOptions = &options;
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
  const bool length = &box == nbLineLength || &box == nbEllipseXlen || &box == nbArcRadius;
  return length ? GetBoxValueMm(box, FCurrentUnitMode == TUnitMode::umIN) : box.Value();
}

void TfrmChangeShapeSize::setValueFromMm(TNumberBox& box, double mm)
{
  if (FOptions)
    SetBoxValueFromMm(&box, FOptions->LengthFormatSettings, mm);
  else
    box.setValue(mm);
}

} // namespace skivora::ui

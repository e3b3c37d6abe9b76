/*
 * Builds the labelled number boxes of the generator dialogs and keeps their length boxes in the
 * user's unit. LengthBoxes remembers the unit shown; until setUnitMode has run there are no hints
 * and no overlay editor, and values count as millimetres.
 */
#include "generators/ui/GeneratorDialogParts.h"

#include "document/ui/GlobalEdit.h"
#include "document/ui/NumberBox.h"
#include "document/ui/NumberBoxUnits.h"

#include <QGridLayout>
#include <QLabel>

namespace skivora::ui {

TNumberBox* makeNumberBox(QWidget* parent, const char* name, double min, double max, int decimals, double value)
{
  auto* box = new TNumberBox(parent);
  box->setObjectName(name);
  box->setDecimalDigits(decimals);
  box->setRange(min, max);
  box->setValue(value);
  return box;
}

QLabel* makeLabel(QWidget* parent, const char* name, const char* text)
{
  auto* label = new QLabel(QString::fromUtf8(text), parent);
  label->setObjectName(name);
  return label;
}

void addRow(QGridLayout* grid, QLabel* label, QWidget* field)
{
  // An empty QGridLayout already reports one row, so the first pair lands in row 1 and row 0 stays
  // empty.
  const int row = grid->rowCount();
  grid->addWidget(label, row, 0);
  grid->addWidget(field, row, 1);
}

LengthBoxes::LengthBoxes(QList<TNumberBox*> boxes, TGlobalEdit* globalEdit)
    : m_boxes(std::move(boxes)), m_globalEdit(globalEdit)
{
  for (TNumberBox* box : m_boxes) {
    box->setShowHint(true);
    box->setOnMouseEnter([this](TNumberBox& sender) {
      if (m_options) SetLengthHint(sender, m_options->LengthFormatSettings);
    });
  }
}

void LengthBoxes::setUnitMode(const TSK_Options& options, int* conversionDepth)
{
  // Kept by pointer, so the options must outlive this object's use.
  m_options = &options;
  if (m_globalEdit && !m_attached) {
    AttachGlobalEdit(m_boxes, *m_globalEdit);
    m_attached = true;
  }
  // m_unit starts as millimetres, so a first call with that unit converts nothing.
  if (options.UnitMode != m_unit) {
    ConvertNumberBoxes(m_boxes, options.LengthFormatSettings, conversionDepth);
    m_unit = options.UnitMode;
  }
}

double LengthBoxes::mm(const TNumberBox& box) const
{
  return GetBoxValueMm(box, m_unit == TUnitMode::umIN);
}

} // namespace skivora::ui

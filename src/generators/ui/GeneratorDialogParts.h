#pragma once
// What the generator dialogs share: labelled number boxes, and the length boxes that follow the
// display unit (converted when it changes, read back in millimetres, opened in the shared
// overlay editor on a click, hinted in both units under the pointer).
#include "document/Options.h"

#include <QList>
#include <QString>

class QGridLayout;
class QLabel;
class QWidget;

namespace skivora::ui {

class TGlobalEdit;
class TNumberBox;

// A number box named `name` with its limits, decimals and value.
TNumberBox* makeNumberBox(QWidget* parent, const char* name, double min, double max, int decimals, double value);
// A label named `name` with its built-in text.
QLabel* makeLabel(QWidget* parent, const char* name, const char* text);
// The label and the box as the next row of the grid.
void addRow(QGridLayout* grid, QLabel* label, QWidget* field);

class LengthBoxes {
public:
  // The boxes that hold lengths; globalEdit, when given, opens on a click on any of them once the
  // unit has been set.
  LengthBoxes(QList<TNumberBox*> boxes, TGlobalEdit* globalEdit);

  // Stores the settings and converts the boxes when the unit differs from the one they show.
  // conversionDepth is raised while the boxes are rewritten.
  void setUnitMode(const TSK_Options& options, int* conversionDepth = nullptr);
  // The box's length in millimetres (its typed text counts while it has the focus).
  double mm(const TNumberBox& box) const;
  const TSK_Options* options() const { return m_options; }
  TUnitMode unit() const { return m_unit; }

private:
  QList<TNumberBox*> m_boxes;
  TGlobalEdit* m_globalEdit = nullptr;
  bool m_attached = false;
  const TSK_Options* m_options = nullptr;
  TUnitMode m_unit = TUnitMode::umMM;
};

} // namespace skivora::ui

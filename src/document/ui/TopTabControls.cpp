/*
 * Builds the rows, labels and number boxes of the top option tabs, each under a parent widget that
 * deletes it in turn.
 */
#include "document/ui/TopTabControls.h"

#include "document/ui/NumberBox.h"

#include <QHBoxLayout>
#include <QLabel>

namespace skivora::ui {

QHBoxLayout* addTopTabRow(MainWindowFrame& frame, const char* name, const char* caption)
{
  QWidget* page = frame.addTopTab(name, caption);
  auto* row = new QHBoxLayout(page);
  row->setContentsMargins(6, 4, 6, 4);
  return row;
}

void addRowLabel(MainWindowFrame& frame, QHBoxLayout* row, const char* name, const char* caption, const char* phraseKey)
{
  auto* label = new QLabel(row->parentWidget());
  label->setObjectName(name);
  if (phraseKey) label->setProperty(kPhraseKeyProperty, phraseKey);
  frame.setDesignText(label, caption);
  row->addWidget(label);
}

TNumberBox* makeTabNumberBox(QWidget* parent, const char* name, double value, double min, double max, double step,
                             int width)
{
  auto* box = new TNumberBox(parent);
  box->setObjectName(name);
  // Limits first: a new box spans 0 to 100, so a value of 250 meant for limits up to 500 would be
  // cut to 100 if it were set before them.
  box->setRange(min, max);
  box->setValue(value);
  box->setVertIncrement(step);
  box->setFixedWidth(width);
  return box;
}

} // namespace skivora::ui

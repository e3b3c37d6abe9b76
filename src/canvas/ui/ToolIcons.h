#pragma once
// Icons of the left tool bar, drawn as vector pictures so they stay sharp at any screen scale.
#include <QColor>
#include <QIcon>
#include <QString>

namespace skivora::ui {

// The icon of a tool button by its name ("sbLine", "sbArc", ...); an empty icon for other names.
QIcon toolIcon(const QString& buttonName, const QColor& ink);

} // namespace skivora::ui

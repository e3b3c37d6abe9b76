#pragma once
// The busy overlay shown while a longer step runs: the window's contents dimmed, and in the
// middle a dark rounded panel with a turning activity indicator and a message.
#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;

namespace skivora::ui {

class TLaunchHUD {
public:
  // Builds the overlay on the form when needed (again when another form is named), sets the
  // message and shows it in front of everything else on the form.
  void Show(QWidget* form, const QString& message);
  void Hide();
  bool IsShown() const;
  QString message() const;

private:
  void build(QWidget* form);

  QPointer<QWidget> m_form;
  QPointer<QWidget> m_dimmer;
  QPointer<QWidget> m_indicator;
  QPointer<QLabel> m_text;
};

} // namespace skivora::ui

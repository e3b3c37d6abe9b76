#pragma once
// The one overlay editor shared by every attached number box. A click on an attached box lays a
// plain text edit over it with the box's text; whatever the user types there is evaluated as
// arithmetic when the overlay is left (Enter, or the focus going elsewhere) and the result goes
// into the box in the box's own unit. Escape cancels and leaves the box as it was. A failed
// evaluation also leaves the box as it was.
//
// The program makes exactly one of these (the application's start-up owns it) and hands it to
// every window and dialog that attaches boxes to it.
#include <QList>
#include <QObject>
#include <QPointer>

class QKeyEvent;
class QLineEdit;

namespace skivora::ui {

class TNumberBox;
class TGlobalEditOverlay;

class TGlobalEdit : public QObject {
  Q_OBJECT
public:
  TGlobalEdit();
  ~TGlobalEdit() override; // frees an overlay still open

  TNumberBox* NumberBox() const { return FNumberBox; }
  // The current overlay, or null.
  QLineEdit* Edit() const;

  // Lays a new overlay over nb and returns it. An overlay still open on another box is ended
  // first, as the focus leaving it would.
  QLineEdit* setNumberBox(TNumberBox* nb);

  // Click handler for attached boxes: opens the overlay and, queued after the current event,
  // focuses it with all its text selected.
  void NumberBoxOnClick(TNumberBox& sender);

  // The overlay was left: evaluates its text unless cancelled, hides it and queues its freeing.
  void OnExit(QLineEdit* sender);

  // Escape cancels, Enter ends editing; returns true when the key was consumed.
  bool OnKeyDown(QLineEdit* sender, QKeyEvent& key);

  // Characters the overlay lets the user type.
  static constexpr const char* kAllowedChars = "0123456789.+-/*";

signals:
  // Enter ended the overlay over the box and the box holds what was typed (nothing is sent when
  // the text did not evaluate): the box's owner runs the box's own Enter step.
  void enterApplied(TNumberBox* box);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QPointer<TNumberBox> FNumberBox;
  QPointer<TGlobalEditOverlay> FEdit;
  bool FInOnExit = false;
};

// Makes a click on each box open the shared overlay editor (replacing the box's click handler).
void AttachGlobalEdit(const QList<TNumberBox*>& boxes, TGlobalEdit& globalEdit);

} // namespace skivora::ui

#include "document/ui/GlobalEdit.h"

#include "document/MathExpParser.h"
#include "document/ui/NumberBox.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <cstring>
#include <optional>

namespace skivora::ui {

// The overlay: a plain edit that remembers its box, whether it was cancelled and whether its
// exit has run, and lets only the characters of arithmetic be typed.
class TGlobalEditOverlay : public QLineEdit {
public:
  TGlobalEditOverlay(QWidget* parent, TNumberBox* box) : QLineEdit(parent), m_box(box) {}

  QPointer<TNumberBox> m_box;
  int m_tag = 0; // 1: cancelled
  bool m_ended = false;
  bool m_applied = false; // the box holds what was typed

protected:
  void keyPressEvent(QKeyEvent* e) override
  {
    const QString t = e->text();
    if (t.size() == 1 && t[0].isPrint() && !isAllowed(t[0])) {
      e->accept();
      return;
    }
    QLineEdit::keyPressEvent(e);
  }

private:
  static bool isAllowed(QChar c)
  {
    return c.unicode() > 0 && c.unicode() < 128 && std::strchr(TGlobalEdit::kAllowedChars, char(c.unicode()));
  }
};

TGlobalEdit::TGlobalEdit() = default;

TGlobalEdit::~TGlobalEdit()
{
  delete FEdit.data();
}

QLineEdit* TGlobalEdit::Edit() const
{
  return FEdit.data();
}

QLineEdit* TGlobalEdit::setNumberBox(TNumberBox* nb)
{
  if (FEdit) {
    TGlobalEditOverlay* open = FEdit;
    open->clearFocus();
    OnExit(open);
  }
  FNumberBox = nb;
  if (!nb) return nullptr;
  QWidget* parent = nb->parentWidget();
  auto* edit = new TGlobalEditOverlay(parent ? parent : nb, nb);
  edit->setGeometry(parent ? nb->geometry() : nb->rect());
  edit->setFont(nb->font());
  edit->setAlignment(nb->alignment());
  edit->setText(nb->text());
  edit->installEventFilter(this);
  edit->show();
  edit->raise();
  FEdit = edit;
  return edit;
}

void TGlobalEdit::NumberBoxOnClick(TNumberBox& sender)
{
  QLineEdit* edit = setNumberBox(&sender);
  if (!edit) return;
  // Queued: the click that opened the overlay must finish before the overlay takes the focus.
  QTimer::singleShot(0, edit, [edit] {
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
  });
}

void TGlobalEdit::OnExit(QLineEdit* sender)
{
  auto* overlay = dynamic_cast<TGlobalEditOverlay*>(sender);
  if (FInOnExit || !overlay || overlay->m_ended) return;
  FInOnExit = true;
  overlay->m_ended = true;
  if (overlay->m_tag == 0) {
    // The overlay's own box: the value belongs to the box it was laid over.
    // The box's own text left as it was stands for the value, not for its rounded form.
    TNumberBox* box = overlay->m_box;
    overlay->m_applied = box && box->IsValueText(overlay->text());
    if (box && !overlay->m_applied) {
      std::optional<double> v;
      try {
        v = TExpressionParser('.', 2).ParseExpressionToFloat(overlay->text().toStdString());
      } catch (const ExpressionError&) {
        // The box keeps its value; editing ends normally.
      }
      if (v) {
        try {
          box->setTypedValue(*v);
          overlay->m_applied = true;
        } catch (...) {
          // A change handler that fails must not leave the overlay open.
        }
        box->setVisible(true);
      }
    }
  }
  overlay->hide();
  if (overlay == FEdit) FEdit = nullptr;
  // Not freed inside its own exit handling.
  overlay->deleteLater();
  FInOnExit = false;
}

bool TGlobalEdit::OnKeyDown(QLineEdit* sender, QKeyEvent& key)
{
  auto* overlay = dynamic_cast<TGlobalEditOverlay*>(sender);
  if (!overlay || overlay->m_ended) return false;
  switch (key.key()) {
  case Qt::Key_Escape:
    if (overlay->m_box) overlay->setText(overlay->m_box->text());
    overlay->m_tag = 1;
    break;
  case Qt::Key_Return:
  case Qt::Key_Enter:
    break;
  default:
    return false;
  }
  key.accept();
  overlay->clearFocus();
  // Without the focus there is no focus-out to end editing; ending twice does nothing.
  OnExit(overlay);
  if (overlay->m_tag == 0 && overlay->m_applied && overlay->m_box) emit enterApplied(overlay->m_box.data());
  return true;
}

bool TGlobalEdit::eventFilter(QObject* watched, QEvent* event)
{
  if (auto* overlay = dynamic_cast<TGlobalEditOverlay*>(watched)) {
    if (event->type() == QEvent::KeyPress) return OnKeyDown(overlay, *static_cast<QKeyEvent*>(event));
    if (event->type() == QEvent::FocusOut) {
      OnExit(overlay);
      return false;
    }
  }
  return QObject::eventFilter(watched, event);
}

void AttachGlobalEdit(const QList<TNumberBox*>& boxes, TGlobalEdit& globalEdit)
{
  QPointer<TGlobalEdit> edit(&globalEdit);
  for (TNumberBox* box : boxes) {
    if (!box) continue;
    box->setOnClick([edit](TNumberBox& sender) {
      if (edit) edit->NumberBoxOnClick(sender);
    });
  }
}

} // namespace skivora::ui

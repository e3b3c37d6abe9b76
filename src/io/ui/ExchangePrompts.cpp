/*
 * Answers each prompt with a modal Qt dialog over one parent window and reduces the outcome to a
 * plain value. A cancelled file dialog becomes an empty string, a cancelled input box becomes
 * nullopt, so callers need no Qt dialog codes. The progress calls go to one dialog object that
 * lives as long as the prompts.
 */
#include "io/ui/ExchangePrompts.h"

#include "platform/ui/WorkProgressDialog.h"

#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace skivora::ui {
namespace {

class ModalExchangePrompts final : public ExchangePrompts {
public:
  explicit ModalExchangePrompts(QWidget* parent) : m_parent(parent), m_progress(parent) {}

  bool runDialog(QDialog& dialog) override { return dialog.exec() == QDialog::Accepted; }

  QString chooseFileToSave(const QString& title, const QString& folder, const QString& name, const QString& filter,
                           const QString& suffix) override
  {
    QFileDialog dialog(m_parent, title, folder, filter);
    dialog.setObjectName("sdExportAs");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(suffix);
    if (!name.isEmpty()) dialog.selectFile(name);
    // `value(0)` yields an empty string for an empty list, so the caller has just one "no file"
    // case to test.
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
  }

  QString chooseFileToOpen(const QString& filter) override
  {
    QFileDialog dialog(m_parent, QString(), QString(), filter);
    dialog.setObjectName("odImportSVG");
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Limits the choice to a single file that already exists, so one path at most comes back.
    dialog.setFileMode(QFileDialog::ExistingFile);
    // "*.svg" also lists "*.SVG" and every other spelling.
    dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
  }

  void showInformation(const QString& text) override { QMessageBox::information(m_parent, "Skivora", text); }
  void showError(const QString& text) override { QMessageBox::critical(m_parent, "Skivora", text); }
  void showWarning(const QString& text) override { QMessageBox::warning(m_parent, "Skivora", text); }

  bool askYesNo(const QString& text) override
  {
    // No is the default button, so pressing Enter straight away declines.
    return QMessageBox::question(m_parent, "Skivora", text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
           QMessageBox::Yes;
  }

  std::optional<QString> askText(const QString& caption, const QString& prompt, const QString& value) override
  {
    bool ok = false;
    const QString answer = QInputDialog::getText(m_parent, caption, prompt, QLineEdit::Normal, value, &ok);
    // Only `ok` tells a cancel from an emptied box: confirming an empty box returns an empty
    // string, not nullopt.
    if (!ok) return std::nullopt;
    return answer;
  }

  bool goOn(const QString& label, const QString& cancel, size_t done, size_t total) override
  {
    return m_progress.goOn(label, cancel, done, total);
  }
  void endProgress() override { m_progress.end(); }

private:
  QWidget* m_parent;
  WorkProgressDialog m_progress;
};

} // namespace

std::unique_ptr<ExchangePrompts> makeModalExchangePrompts(QWidget* parent)
{
  return std::make_unique<ModalExchangePrompts>(parent);
}

} // namespace skivora::ui

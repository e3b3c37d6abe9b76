#include "io/ui/ExchangePrompts.h"

#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QProgressDialog>

namespace skivora::ui {
namespace {

class ModalExchangePrompts final : public ExchangePrompts {
public:
  explicit ModalExchangePrompts(QWidget* parent) : m_parent(parent) {}

  bool runDialog(QDialog& dialog) override { return dialog.exec() == QDialog::Accepted; }

  QString chooseFileToSave(const QString& title, const QString& folder, const QString& name, const QString& filter,
                           const QString& suffix) override
  {
    QFileDialog dialog(m_parent, title, folder, filter);
    dialog.setObjectName("sdExportAs");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(suffix);
    if (!name.isEmpty()) dialog.selectFile(name);
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
  }

  QString chooseFileToOpen(const QString& filter) override
  {
    QFileDialog dialog(m_parent, QString(), QString(), filter);
    dialog.setObjectName("odImportSVG");
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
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
    return QMessageBox::question(m_parent, "Skivora", text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
           QMessageBox::Yes;
  }

  std::optional<QString> askText(const QString& caption, const QString& prompt, const QString& value) override
  {
    bool ok = false;
    const QString answer = QInputDialog::getText(m_parent, caption, prompt, QLineEdit::Normal, value, &ok);
    if (!ok) return std::nullopt;
    return answer;
  }

  bool goOn(const QString& label, const QString& cancel, size_t done, size_t total) override
  {
    constexpr int kSteps = 1000;
    if (!m_progress) {
      m_progress = std::make_unique<QProgressDialog>(label, cancel, 0, kSteps, m_parent);
      m_progress->setObjectName("dlgProgress");
      m_progress->setWindowModality(Qt::WindowModal);
      // Shown only when the step lasts: a short import never flashes a dialog.
      m_progress->setMinimumDuration(500);
      m_progress->setAutoReset(false);
      m_progress->setAutoClose(false);
    }
    // A modal progress dialog answers its Cancel while the value is set.
    m_progress->setValue(total > 0 ? int(double(kSteps) * double(done) / double(total)) : 0);
    return !m_progress->wasCanceled();
  }
  void endProgress() override { m_progress.reset(); }

private:
  QWidget* m_parent;
  std::unique_ptr<QProgressDialog> m_progress;
};

} // namespace

std::unique_ptr<ExchangePrompts> makeModalExchangePrompts(QWidget* parent)
{
  return std::make_unique<ModalExchangePrompts>(parent);
}

} // namespace skivora::ui

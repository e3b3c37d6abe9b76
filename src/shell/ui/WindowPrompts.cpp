/*
 * Puts the window's questions to the user as modal Qt dialogs and turns the button pressed into
 * the plain value the caller expects. A call builds its dialog, blocks until it is closed and
 * keeps nothing for the next call. The class is hidden in this file, and makeModalPrompts hands it
 * out behind the WindowPrompts interface.
 */
#include "shell/ui/WindowPrompts.h"

#include "shell/ui/TfrmDocuments.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

namespace skivora::ui {
namespace {

class ModalPrompts : public WindowPrompts {
public:
  bool showLicense(QWidget* parent, const std::string& langId, bool requireAgreement) override
  {
    TfrmDocuments documents(parent);
    documents.showLicense(langId, requireAgreement);
    return documents.exec() == QDialog::Accepted;
  }

  void showReadMe(QWidget* parent, const std::string& langId) override
  {
    TfrmDocuments documents(parent);
    documents.showReadMe(langId);
    documents.exec();
  }

  SaveChangesAnswer askSaveChanges(QWidget* parent, const QString& text) override
  {
    // Cancel is the default button, and whatever is neither Yes nor No ends as Cancel, so a
    // dismissed box is not taken for a No.
    const auto answer = QMessageBox::warning(
        parent, "Skivora", text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel);
    if (answer == QMessageBox::Yes) return SaveChangesAnswer::Yes;
    if (answer == QMessageBox::No) return SaveChangesAnswer::No;
    return SaveChangesAnswer::Cancel;
  }

  void showProblem(QWidget* parent, const QString& text) override { QMessageBox::warning(parent, "Skivora", text); }

  bool askYesNo(QWidget* parent, const QString& text) override
  {
    // No is the default button, so pressing Enter at once declines.
    return QMessageBox::question(parent, "Skivora", text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
           QMessageBox::Yes;
  }

  bool askRetry(QWidget* parent, const QString& text) override
  {
    // Built by hand because the static QMessageBox calls offer no way to choose the escape button.
    QMessageBox box(QMessageBox::Warning, "Skivora", text, QMessageBox::Yes | QMessageBox::No, parent);
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::Yes);
    box.exec();
    // Tested against No instead of for Yes, so that a box closed without a click still means
    // another try.
    return box.clickedButton() != box.button(QMessageBox::No);
  }

  bool askYesCancel(QWidget* parent, const QString& text) override
  {
    return QMessageBox::question(parent, "Skivora", text, QMessageBox::Yes | QMessageBox::Cancel,
                                 QMessageBox::Cancel) == QMessageBox::Yes;
  }

  std::optional<QString> askText(QWidget* parent, const QString& caption, const QString& prompt,
                                 const QString& text) override
  {
    bool ok = false;
    const QString answer = QInputDialog::getText(parent, caption, prompt, QLineEdit::Normal, text, &ok);
    // The flag tells a cancel from an empty line that was confirmed: the first gives nullopt, the
    // second an empty text.
    if (!ok) return std::nullopt;
    return answer;
  }

  bool showDialog(QDialog& dialog) override { return dialog.exec() == QDialog::Accepted; }

  void showInformation(QWidget* parent, const QString& text) override
  {
    QMessageBox::information(parent, "Skivora", text);
  }

  QString chooseFileToOpen(QWidget* parent) override
  {
    QFileDialog dialog(parent, QString(), QString(), kDocumentFilter);
    dialog.setObjectName("odOpenProject");
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix("skc");
    // value(0) yields an empty text when the list is empty, so callers have a single test for "no
    // file chosen".
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
  }

  QString chooseFileToSave(QWidget* parent, const QString& folder, const QString& name) override
  {
    QFileDialog dialog(parent, QString(), folder, kDocumentFilter);
    dialog.setObjectName("sdSaveAs");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix("skc");
    // The option is a negative one: false keeps the question before an existing file is replaced.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    if (!name.isEmpty()) dialog.selectFile(name);
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
  }

private:
  // Both file dialogs use this filter; its extension must stay the same as the default suffix they
  // set.
  static constexpr const char* kDocumentFilter = "Skivora (*.skc)";
};

} // namespace

std::unique_ptr<WindowPrompts> makeModalPrompts()
{
  return std::make_unique<ModalPrompts>();
}

} // namespace skivora::ui

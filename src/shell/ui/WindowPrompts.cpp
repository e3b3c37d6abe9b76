#include "shell/ui/WindowPrompts.h"

#include "shell/ui/TfrmDocuments.h"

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
    const auto answer = QMessageBox::warning(
        parent, "Skivora", text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel);
    if (answer == QMessageBox::Yes) return SaveChangesAnswer::Yes;
    if (answer == QMessageBox::No) return SaveChangesAnswer::No;
    return SaveChangesAnswer::Cancel;
  }

  void showProblem(QWidget* parent, const QString& text) override { QMessageBox::warning(parent, "Skivora", text); }
};

} // namespace

std::unique_ptr<WindowPrompts> makeModalPrompts()
{
  return std::make_unique<ModalPrompts>();
}

} // namespace skivora::ui

#pragma once
// The documents window: the terms of use (with or without asking for agreement) and the release
// notes, in Japanese for "ja" and in English otherwise. Made for one showing and freed after it.
#include "shell/ProgramDocuments.h"

#include <QDialog>
#include <string>

class QPlainTextEdit;
class QPushButton;

namespace skivora::ui {

class TfrmDocuments : public QDialog {
  Q_OBJECT
public:
  explicit TfrmDocuments(QWidget* parent);

  void showLicense(const std::string& langId, bool requireAgreement);
  void showReadMe(const std::string& langId);

  const std::string& langId() const { return m_langId; }
  QPushButton* okButton() const { return btnRM_OK; }
  QPushButton* cancelButton() const { return btnRM_Cancel; }
  QString shownText() const;

private:
  void showPage(const DocumentsPage& page);

  std::string m_langId;
  QPlainTextEdit* m_memo = nullptr;
  QPushButton* btnRM_OK = nullptr;
  QPushButton* btnRM_Cancel = nullptr;
};

} // namespace skivora::ui

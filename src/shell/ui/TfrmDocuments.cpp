#include "shell/ui/TfrmDocuments.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace skivora::ui {

TfrmDocuments::TfrmDocuments(QWidget* parent) : QDialog(parent)
{
  setObjectName("frmDocuments");
  setWindowTitle("Skivora Documents");
  setFixedSize(768, 608);
  setModal(true);

  m_memo = new QPlainTextEdit(this);
  m_memo->setObjectName("memoDocument");
  m_memo->setReadOnly(true);
  m_memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  QFont font = m_memo->font();
  font.setPointSizeF(11.0);
  m_memo->setFont(font);

  btnRM_OK = new QPushButton(this);
  btnRM_OK->setObjectName("btnRM_OK");
  btnRM_OK->setDefault(true);
  btnRM_Cancel = new QPushButton(this);
  btnRM_Cancel->setObjectName("btnRM_Cancel");
  connect(btnRM_OK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnRM_Cancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(btnRM_OK);
  buttons->addWidget(btnRM_Cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_memo, 1);
  layout->addLayout(buttons);
}

void TfrmDocuments::showLicense(const std::string& langId, bool requireAgreement)
{
  m_langId = langId;
  showPage(licensePage(langId, requireAgreement));
}

void TfrmDocuments::showReadMe(const std::string& langId)
{
  m_langId = langId;
  showPage(readMePage(langId));
}

QString TfrmDocuments::shownText() const
{
  return m_memo->toPlainText();
}

void TfrmDocuments::showPage(const DocumentsPage& page)
{
  setWindowTitle(QString::fromStdString(page.caption));
  btnRM_OK->setText(QString::fromStdString(page.okText));
  btnRM_Cancel->setText(QString::fromStdString(page.cancelText));
  btnRM_Cancel->setEnabled(page.cancelEnabled);
  m_memo->setPlainText(QString::fromStdString(page.text));
}

} // namespace skivora::ui

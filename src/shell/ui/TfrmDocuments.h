#pragma once
// The documents window: the terms of use (with or without asking for agreement), the release
// notes and the donation page, in Japanese for "ja" and in English otherwise. Made for one
// showing and freed after it.
#include "shell/MakerAddresses.h"
#include "shell/ProgramDocuments.h"

#include <QDialog>
#include <functional>
#include <string>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QWidget;

namespace skivora::ui {

class TfrmDocuments : public QDialog {
  Q_OBJECT
public:
  // addresses: the maker's donation addresses; a choice whose address is empty is not offered.
  explicit TfrmDocuments(QWidget* parent, const MakerAddresses& addresses = buildMakerAddresses());

  void showLicense(const std::string& langId, bool requireAgreement);
  void showReadMe(const std::string& langId);
  void showDonation(const std::string& langId);

  const std::string& langId() const { return m_langId; }
  QPushButton* okButton() const { return btnRM_OK; }
  QPushButton* cancelButton() const { return btnRM_Cancel; }
  QString shownText() const;
  // Tells what a copy button copied; a message box when not set.
  void setInformer(std::function<void(const QString&)> inform) { m_inform = std::move(inform); }

  QStackedWidget* tabDocuments = nullptr;
  QWidget* tabDonation = nullptr;
  QLabel* lblDC_Donation = nullptr;
  QWidget* pnlGift = nullptr;
  QLabel* lblGift = nullptr;
  QPushButton* btnAmazonGift = nullptr;
  QLabel* lblDonateOnline = nullptr;
  QPushButton* btnDonateOnline = nullptr;
  QLabel* lblCrypto = nullptr;
  QPushButton* Button3 = nullptr; // Bitcoin
  QPushButton* Button4 = nullptr; // Ethereum
  QPushButton* btnRipple = nullptr;
  QPushButton* btnXLM = nullptr;
  QStackedWidget* TabControl_Donation = nullptr;
  QWidget* tabDONATION_Default = nullptr;
  QLabel* lblDONATION_HowTo = nullptr;
  QWidget* tabDN_Amazon = nullptr;
  QLabel* Label2 = nullptr; // the gift-card page
  QLineEdit* edDN_EmailAddress = nullptr;
  QPushButton* btnCopyEmailAddress = nullptr;
  QWidget* tabDN_Online = nullptr;
  QLabel* lblDN_OnlineLink = nullptr;
  QWidget* tabDN_BTC = nullptr;
  QLineEdit* edCrypto_BTC = nullptr;
  QPushButton* btnCopyBTC = nullptr;
  QWidget* tabDN_ETH = nullptr;
  QLineEdit* edCrypto_ETH = nullptr;
  QPushButton* btnCopyETH = nullptr;
  QWidget* tabDN_XRP = nullptr;
  QLineEdit* edCrypto_XRP = nullptr;
  QPushButton* btnCopyXRP = nullptr;
  QWidget* tabDN_XLM = nullptr;
  QLineEdit* edCrypto_XLM = nullptr;
  QPushButton* btnCopyXLM = nullptr;

private:
  void showPage(const DocumentsPage& page);
  void buildDonationPage();
  QWidget* addressTab(const char* name, const std::string& address, QLineEdit*& edit, QPushButton*& copy,
                      const char* copyName, const char* english, const char* japanese);
  void copyAddress(QLineEdit* edit, const char* english, const char* japanese);

  MakerAddresses m_addresses;
  std::string m_langId;
  QWidget* m_memoPage = nullptr;
  QPlainTextEdit* m_memo = nullptr;
  QPushButton* btnRM_OK = nullptr;
  QPushButton* btnRM_Cancel = nullptr;
  std::function<void(const QString&)> m_inform;
};

} // namespace skivora::ui

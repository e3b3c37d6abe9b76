/*
 * A fixed-size modal dialog that shows either a read-only text or a donation page, stacked in
 * tabDocuments. The constructor builds both pages once, hiding the donation choices that have no
 * address. showLicense, showReadMe or showDonation then picks the page and fills in the title and
 * button texts, so one of them has to run before the dialog is shown. Each also stores the
 * language, which copyAddress reads later to word its message.
 */
#include "shell/ui/TfrmDocuments.h"

#include "shell/ui/OpenURL.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace skivora::ui {
namespace {

QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
  auto* b = new QPushButton(text, parent);
  b->setObjectName(name);
  return b;
}

QLabel* label(QWidget* parent, const char* name, const QString& text)
{
  auto* l = new QLabel(text, parent);
  l->setObjectName(name);
  return l;
}

// A label that opens its address through OpenURL.
QLabel* linkLabel(QWidget* parent, const char* name, const std::string& address)
{
  const QString a = QString::fromStdString(address);
  // Escaped both inside the attribute and as the visible text, so that a quote or an ampersand in
  // the address cannot break the tag.
  QLabel* l = label(parent, name, "<a href=\"" + a.toHtmlEscaped() + "\">" + a.toHtmlEscaped() + "</a>");
  l->setTextFormat(Qt::RichText);
  // QLabel does not open links by itself unless told to; it emits linkActivated instead, and that
  // is what leads to OpenURL.
  l->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
  QObject::connect(l, &QLabel::linkActivated, l, [](const QString& link) { OpenURL(link); });
  // The label exists even without an address and is merely hidden, so the member that holds it can
  // be used without a null check.
  l->setVisible(!address.empty());
  return l;
}

} // namespace

TfrmDocuments::TfrmDocuments(QWidget* parent, const MakerAddresses& addresses) : QDialog(parent), m_addresses(addresses)
{
  setObjectName("frmDocuments");
  setWindowTitle("Skivora Documents");
  setFixedSize(768, 608);
  setModal(true);

  tabDocuments = new QStackedWidget(this);
  tabDocuments->setObjectName("tabDocuments");
  m_memoPage = new QWidget(tabDocuments);
  m_memoPage->setObjectName("tabReadMe");
  auto* memoColumn = new QVBoxLayout(m_memoPage);
  memoColumn->setContentsMargins(0, 0, 0, 0);
  m_memo = new QPlainTextEdit(m_memoPage);
  m_memo->setObjectName("memoDocument");
  m_memo->setReadOnly(true);
  m_memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  QFont font = m_memo->font();
  font.setPointSizeF(11.0);
  m_memo->setFont(font);
  memoColumn->addWidget(m_memo);
  tabDocuments->addWidget(m_memoPage);
  // Needs tabDocuments, which becomes the parent of the donation page. The memo page was added
  // first and is therefore the current one at the start.
  buildDonationPage();

  // Both buttons are made without text, because their wording depends on the page and the language
  // and is set by showPage or showDonation.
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
  layout->addWidget(tabDocuments, 1);
  layout->addLayout(buttons);
}

// The order matters: the choice buttons come first, hidden or not by their address, then the rows,
// which look at that state, then the pages, and last the table that ties buttons to pages.
void TfrmDocuments::buildDonationPage()
{
  const MakerAddresses& a = m_addresses;
  tabDonation = new QWidget(tabDocuments);
  tabDonation->setObjectName("tabDonation");
  auto* column = new QVBoxLayout(tabDonation);
  lblDC_Donation = label(tabDonation, "lblDC_Donation",
                         "Skivora is free to use. If it helps your leatherwork, please consider supporting its "
                         "development with a donation.");
  lblDC_Donation->setWordWrap(true);
  column->addWidget(lblDC_Donation);

  // One row of choice buttons with its caption; a row without any choice is not shown.
  const auto choiceRow = [&](const char* rowName, QLabel*& caption, const char* captionName, const char* text,
                             std::initializer_list<QPushButton*> choices) {
    auto* rowWidget = new QWidget(tabDonation);
    rowWidget->setObjectName(rowName);
    auto* row = new QHBoxLayout(rowWidget);
    row->setContentsMargins(0, 0, 0, 0);
    // caption is a reference to the caller's pointer, so this assignment fills the member. The
    // shared minimum width lines up the buttons of the different rows.
    caption = label(rowWidget, captionName, text);
    caption->setMinimumWidth(160);
    row->addWidget(caption);
    bool any = false;
    for (QPushButton* choice : choices) {
      choice->setParent(rowWidget);
      row->addWidget(choice);
      // isHidden rather than isVisible: the dialog is not on screen yet, so isVisible would be
      // false for each button, while isHidden picks out those that choice() hid.
      any = any || !choice->isHidden();
    }
    row->addStretch(1);
    rowWidget->setVisible(any);
    column->addWidget(rowWidget);
    return rowWidget;
  };
  const auto choice = [&](const char* name, const QString& text, const std::string& address) {
    QPushButton* b = button(tabDonation, name, text);
    // A choice without an address is still created, so the rows, the connections and showDonation
    // can use its pointer unconditionally.
    b->setVisible(!address.empty());
    return b;
  };
  // Either address is enough to offer this choice. The page is passed if there is one, otherwise
  // the e-mail, so the button is hidden only when both are empty.
  btnAmazonGift = choice("btnAmazonGift", QString::fromUtf8("Amazon.co.jpギフト券"),
                         a.giftCardPage.empty() ? a.giftCardEmail : a.giftCardPage);
  btnDonateOnline = choice("btnDonateOnline", QString::fromStdString(a.donationService), a.donationPage);
  Button3 = choice("Button3", "Bitcoin", a.bitcoin);
  Button4 = choice("Button4", "Ethereum", a.ethereum);
  btnRipple = choice("btnRipple", "Ripple", a.ripple);
  btnXLM = choice("btnXLM", "Stellar", a.stellar);
  // Only this row is kept in a member, because showDonation shows or hides it by language.
  pnlGift = choiceRow("pnlGift", lblGift, "lblGift", "Amazon Gift", {btnAmazonGift});
  choiceRow("pnlDonateOnline", lblDonateOnline, "lblDonateOnline", "Donate Online:", {btnDonateOnline});
  choiceRow("pnlCrypto", lblCrypto, "lblCrypto", "Cryptocurrencies:", {Button3, Button4, btnRipple, btnXLM});

  TabControl_Donation = new QStackedWidget(tabDonation);
  TabControl_Donation->setObjectName("TabControl_Donation");
  tabDONATION_Default = new QWidget(TabControl_Donation);
  tabDONATION_Default->setObjectName("tabDONATION_Default");
  auto* defaultColumn = new QVBoxLayout(tabDONATION_Default);
  lblDONATION_HowTo = label(tabDONATION_Default, "lblDONATION_HowTo", "Please select from the above options.");
  defaultColumn->addWidget(lblDONATION_HowTo);
  defaultColumn->addStretch(1);
  TabControl_Donation->addWidget(tabDONATION_Default);

  tabDN_Amazon = new QWidget(TabControl_Donation);
  tabDN_Amazon->setObjectName("tabDN_Amazon");
  auto* giftColumn = new QVBoxLayout(tabDN_Amazon);
  // The link and the e-mail line below are hidden separately, as either may be missing while the
  // other is set.
  Label2 = linkLabel(tabDN_Amazon, "Label2", a.giftCardPage);
  giftColumn->addWidget(Label2);
  auto* giftRow = new QHBoxLayout;
  edDN_EmailAddress = new QLineEdit(QString::fromStdString(a.giftCardEmail), tabDN_Amazon);
  edDN_EmailAddress->setObjectName("edDN_EmailAddress");
  edDN_EmailAddress->setReadOnly(true);
  btnCopyEmailAddress = button(tabDN_Amazon, "btnCopyEmailAddress", "Copy Address");
  giftRow->addWidget(edDN_EmailAddress, 1);
  giftRow->addWidget(btnCopyEmailAddress);
  edDN_EmailAddress->setVisible(!a.giftCardEmail.empty());
  btnCopyEmailAddress->setVisible(!a.giftCardEmail.empty());
  giftColumn->addLayout(giftRow);
  giftColumn->addStretch(1);
  TabControl_Donation->addWidget(tabDN_Amazon);

  tabDN_Online = new QWidget(TabControl_Donation);
  tabDN_Online->setObjectName("tabDN_Online");
  auto* onlineColumn = new QVBoxLayout(tabDN_Online);
  lblDN_OnlineLink = linkLabel(tabDN_Online, "lblDN_OnlineLink", a.donationPage);
  onlineColumn->addWidget(lblDN_OnlineLink);
  onlineColumn->addStretch(1);
  TabControl_Donation->addWidget(tabDN_Online);

  // Fills edCrypto_BTC and btnCopyBTC through reference parameters; the three calls after it work
  // the same way for their own members.
  tabDN_BTC = addressTab("tabDN_BTC", a.bitcoin, edCrypto_BTC, btnCopyBTC, "btnCopyBTC",
                         "Copied BTC address (Native Segwit) to clipboard.",
                         "BTCアドレス(Native Segwit)をクリップボードにコピーしました");
  tabDN_ETH =
      addressTab("tabDN_ETH", a.ethereum, edCrypto_ETH, btnCopyETH, "btnCopyETH",
                 "Copied ETH address (ERC20) to clipboard.", "ETHアドレス(ERC20)をクリップボードにコピーしました");
  tabDN_XRP = addressTab("tabDN_XRP", a.ripple, edCrypto_XRP, btnCopyXRP, "btnCopyXRP",
                         "Copied XRP address to clipboard.", "XRPアドレスをクリップボードにコピーしました");
  tabDN_XLM = addressTab("tabDN_XLM", a.stellar, edCrypto_XLM, btnCopyXLM, "btnCopyXLM",
                         "Copied XLM address to clipboard.", "XLMアドレスをクリップボードにコピーしました");
  connect(btnCopyEmailAddress, &QPushButton::clicked, this, [this] {
    copyAddress(edDN_EmailAddress, "Copied the e-mail address to clipboard.", "Emailアドレスをコピーしました");
  });

  // Ties each choice to the page it opens. The table serves twice, for the connections and for
  // finding out whether there is a choice at all.
  const std::pair<QPushButton*, QWidget*> pages[] = {{btnAmazonGift, tabDN_Amazon}, {btnDonateOnline, tabDN_Online},
                                                     {Button3, tabDN_BTC},          {Button4, tabDN_ETH},
                                                     {btnRipple, tabDN_XRP},        {btnXLM, tabDN_XLM}};
  // The page pointer is captured by value, because the table is gone when this method returns.
  for (const auto& [choiceButton, page] : pages)
    connect(choiceButton, &QPushButton::clicked, this, [this, page] { TabControl_Donation->setCurrentWidget(page); });
  column->addWidget(TabControl_Donation, 1);
  tabDocuments->addWidget(tabDonation);
  // Nothing to choose from: no prompt to choose.
  bool anyChoice = false;
  for (const auto& [choiceButton, page] : pages) anyChoice = anyChoice || !choiceButton->isHidden();
  lblDONATION_HowTo->setVisible(anyChoice);
}

// Builds a page with a read-only address and its copy button, adds it to the stack and returns it.
// edit and copy are outputs. The two messages are kept as bare pointers by the click handler, so
// they must outlive the dialog, as string literals do.
QWidget* TfrmDocuments::addressTab(const char* name, const std::string& address, QLineEdit*& edit, QPushButton*& copy,
                                   const char* copyName, const char* english, const char* japanese)
{
  auto* page = new QWidget(TabControl_Donation);
  page->setObjectName(name);
  auto* column = new QVBoxLayout(page);
  auto* row = new QHBoxLayout;
  edit = new QLineEdit(QString::fromStdString(address), page);
  edit->setReadOnly(true);
  copy = button(page, copyName, "Copy Address");
  row->addWidget(edit, 1);
  row->addWidget(copy);
  column->addLayout(row);
  column->addStretch(1);
  TabControl_Donation->addWidget(page);
  // A local copy of the pointer, so the handler keeps this field and does not depend on the
  // caller's variable.
  QLineEdit* shown = edit;
  connect(copy, &QPushButton::clicked, this,
          [this, shown, english, japanese] { copyAddress(shown, english, japanese); });
  return page;
}

// With an empty field the clipboard keeps what it had and no message appears. The language is
// looked up at the click and not when the page is built, which is why both texts are handed in;
// anything other than "ja" gets the English one.
void TfrmDocuments::copyAddress(QLineEdit* edit, const char* english, const char* japanese)
{
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard || edit->text().isEmpty()) return;
  clipboard->setText(edit->text());
  const QString message = QString::fromUtf8(m_langId == "ja" ? japanese : english);
  // A handler in m_inform takes the place of the message box, so no modal box opens then.
  if (m_inform)
    m_inform(message);
  else
    QMessageBox::information(this, windowTitle(), message);
}

// The agreement flag goes only to licensePage; its effect on this dialog comes back in the
// returned page, which carries the button texts and whether Cancel is enabled.
void TfrmDocuments::showLicense(const std::string& langId, bool requireAgreement)
{
  m_langId = langId;
  showPage(licensePage(langId, requireAgreement));
}

// The language is stored here too, though the memo page copies nothing, so m_langId matches the
// page last shown.
void TfrmDocuments::showReadMe(const std::string& langId)
{
  m_langId = langId;
  showPage(readMePage(langId));
}

// Starts on the page with the prompt each time, so a choice made in an earlier showing is not left
// open. Its texts are set here and not through showPage, which would bring the memo page to the
// front.
void TfrmDocuments::showDonation(const std::string& langId)
{
  m_langId = langId;
  const bool ja = langId == "ja";
  tabDocuments->setCurrentWidget(tabDonation);
  TabControl_Donation->setCurrentWidget(tabDONATION_Default);
  btnRM_Cancel->setEnabled(false);
  setWindowTitle(ja ? QString::fromUtf8("寄付について") : QString("About Donations"));
  btnRM_OK->setText(ja ? QString::fromUtf8("閉じる") : QString("Close"));
  btnRM_Cancel->setText(ja ? QString::fromUtf8("キャンセル") : QString("Cancel"));
  // The gift cards are of a Japanese shop.
  const bool gift = ja && !btnAmazonGift->isHidden();
  btnAmazonGift->setEnabled(ja);
  pnlGift->setVisible(gift);
}

// Reads the memo and not the current page, so while the donation page is up it still gives the
// last text that showPage put in.
QString TfrmDocuments::shownText() const
{
  return m_memo->toPlainText();
}

// Common end of showLicense and showReadMe. Cancel is set on each call, because showDonation
// disables it and the dialog may be used again.
void TfrmDocuments::showPage(const DocumentsPage& page)
{
  tabDocuments->setCurrentWidget(m_memoPage);
  setWindowTitle(QString::fromStdString(page.caption));
  btnRM_OK->setText(QString::fromStdString(page.okText));
  btnRM_Cancel->setText(QString::fromStdString(page.cancelText));
  btnRM_Cancel->setEnabled(page.cancelEnabled);
  // Set as plain text, so angle brackets in a license or a read-me appear as they are instead of
  // being taken for markup.
  m_memo->setPlainText(QString::fromStdString(page.text));
}

} // namespace skivora::ui

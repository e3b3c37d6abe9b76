/*
 * Loads a PDF into a document owned by the dialog, lists its pages with check boxes and draws one
 * page scaled to the scroll area. setPDF clears the old state, loads, and fills the list with its
 * signals blocked, then does by hand what those signals would have done. Choosing a row leads
 * through showPage to ScrollBoxResize, which a resize of the viewport also reaches through the
 * event filter; m_shownPage tells both what to draw. That number is 1-based with 0 for none, while
 * list rows and renderPdfPage count from 0.
 */
#include "io/ui/TfrmPDFViewer.h"

#include "translations/ProgramMessages.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPdfDocument>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

namespace skivora::ui {
namespace {

// Files of fewer pages than this start with every page ticked.
constexpr int kPreselectBelowPages = 3;

// Pressing OK on an empty field returns an empty string, which still counts as an answer; only a
// cancelled prompt gives nullopt.
std::optional<QString> askPasswordModally(QWidget* parent)
{
  bool ok = false;
  const QString password = QInputDialog::getText(
      parent, QString::fromStdString(messageText("pdfPasswordCaption", "Enter Password")),
      QString::fromStdString(messageText("pdfPasswordPrompt", "Password: ")), QLineEdit::Password, QString(), &ok);
  if (!ok) return std::nullopt;
  return password;
}

// The switch names its cases without a default, so a compiler can point out an enumerator added
// later. The errors without a sentence of their own leave the switch and share the general one.
std::string reasonOf(QPdfDocument::Error error)
{
  switch (error) {
  case QPdfDocument::Error::FileNotFound:
    return messageText("pdfFileNotFound", "The file was not found.");
  case QPdfDocument::Error::InvalidFileFormat:
    return messageText("pdfNotReadable", "The file is not a readable PDF document.");
  case QPdfDocument::Error::IncorrectPassword:
    return messageText("pdfPassword", "Password required or incorrect password.");
  case QPdfDocument::Error::UnsupportedSecurityScheme:
    return messageText("pdfProtectionUnsupported", "The file's protection is not supported.");
  case QPdfDocument::Error::None:
  case QPdfDocument::Error::DataNotYetAvailable:
  case QPdfDocument::Error::Unknown:
    break;
  }
  return messageText("pdfNotRead", "The PDF document could not be read.");
}

} // namespace

// A page outside the document or an empty size gives a null image, so a caller can test isNull()
// instead of checking the range first.
QImage renderPdfPage(QPdfDocument& document, int page, const QSize& size)
{
  if (page < 0 || page >= document.pageCount() || size.isEmpty()) return {};
  QImage image = document.render(page, size);
  if (image.isNull() || !image.hasAlphaChannel()) return image;
  // The library leaves unpainted parts of the page transparent; paper is white.
  image.convertTo(QImage::Format_ARGB32_Premultiplied);
  {
    // The braces end the painter before the next conversion, since an image must not change its
    // format while a painter is active on it.
    QPainter paper(&image);
    // DestinationOver paints beneath what is already there: white fills the transparent pixels and
    // shines through half-transparent ones, while opaque ink stays as it is.
    paper.setCompositionMode(QPainter::CompositionMode_DestinationOver);
    paper.fillRect(image.rect(), Qt::white);
  }
  // Every pixel is opaque by now, so dropping the alpha channel loses nothing.
  image.convertTo(QImage::Format_RGB32);
  return image;
}

TfrmPDFViewer::TfrmPDFViewer(QWidget* parent) : QDialog(parent), m_askPassword(&askPasswordModally)
{
  setObjectName("frmPDFViewer");
  setWindowTitle("PDF");
  FPdf = new QPdfDocument(this);
  ListBox1 = new QListWidget;
  ListBox1->setObjectName("ListBox1");
  ListBox1->setMaximumWidth(160);
  ScrollBox = new QScrollArea;
  ScrollBox->setObjectName("ScrollBox");
  ScrollBox->setAlignment(Qt::AlignCenter);
  FPdfView = new QLabel;
  FPdfView->setObjectName("FPdfView");
  FPdfView->setAlignment(Qt::AlignCenter);
  ScrollBox->setWidget(FPdfView);
  // The viewport is watched, not the scroll area, because its size is the room the page is fitted
  // into.
  ScrollBox->viewport()->installEventFilter(this);
  btnLS_Import = new QPushButton("Import");
  btnLS_Import->setObjectName("btnLS_Import");
  btnPDFViewer_cancel = new QPushButton("Cancel");
  btnPDFViewer_cancel->setObjectName("btnPDFViewer_cancel");
  btnLS_Import->setEnabled(false);

  auto* views = new QHBoxLayout;
  views->addWidget(ListBox1);
  views->addWidget(ScrollBox, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnLS_Import);
  buttons->addWidget(btnPDFViewer_cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(views, 1);
  layout->addLayout(buttons);
  resize(900, 700);

  connect(btnLS_Import, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnPDFViewer_cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(ListBox1, &QListWidget::currentRowChanged, this, [this] { ListBox1Change(); });
  connect(ListBox1, &QListWidget::itemChanged, this, [this] { ListBox1ChangeCheck(); });
}

// The child widgets are destroyed by the base class after this part of the dialog is gone. A list
// or viewport that still reports something on its way out must not reach the handlers here.
TfrmPDFViewer::~TfrmPDFViewer()
{
  ListBox1->disconnect(this);
  ScrollBox->viewport()->removeEventFilter(this);
}

// The list keeps its rows and ticks, so checkedPages still answers afterwards. With m_shownPage at
// 0 a later resize draws nothing.
void TfrmPDFViewer::closeDocument()
{
  FPdf->close();
  FPdfView->clear();
  m_shownPage = 0;
}

void TfrmPDFViewer::setPDF(const QString& fileName)
{
  {
    // Clearing moves the current row, which would otherwise call ListBox1Change while the former
    // document is still open.
    const QSignalBlocker quiet(ListBox1);
    ListBox1->clear();
  }
  closeDocument();
  FPdf->setPassword(QString());
  QPdfDocument::Error error = FPdf->load(fileName);
  // Only this error leads to the question, so an unprotected file never prompts. A second wrong
  // password falls through to the general check below and ends in PdfOpenError.
  if (error == QPdfDocument::Error::IncorrectPassword) {
    const std::optional<QString> password = m_askPassword ? m_askPassword(this) : std::nullopt;
    if (!password) throw PdfOpenError(messageText("pdfNoPassword", "No password was given for the protected file."));
    FPdf->setPassword(*password);
    error = FPdf->load(fileName);
    // The library has what it needs; the password is not kept.
    FPdf->setPassword(QString());
  }
  if (error != QPdfDocument::Error::None) {
    FPdf->close();
    throw PdfOpenError(reasonOf(error));
  }

  {
    // Each new item's flags and tick would emit itemChanged and make ListBox1ChangeCheck scan the
    // whole list once per page.
    const QSignalBlocker quiet(ListBox1);
    const int count = FPdf->pageCount();
    for (int i = 0; i < count; ++i) {
      auto* item = new QListWidgetItem("Page " + QString::number(i + 1), ListBox1);
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      // With 2 pages, 2 < 3 ticks both; with 3 pages none is ticked.
      item->setCheckState(count < kPreselectBelowPages ? Qt::Checked : Qt::Unchecked);
    }
  }
  showPage(1);
  ScrollBox->horizontalScrollBar()->setValue(0);
  ScrollBox->verticalScrollBar()->setValue(0);
  // The signals were blocked while the ticks were set, so the Import button is brought up to date
  // here.
  ListBox1ChangeCheck();
}

std::vector<int> TfrmPDFViewer::checkedPages() const
{
  std::vector<int> pages;
  for (int i = 0; i < ListBox1->count(); ++i)
    if (ListBox1->item(i)->checkState() == Qt::Checked) pages.push_back(i);
  return pages;
}

void TfrmPDFViewer::ListBox1Change()
{
  const int row = ListBox1->currentRow();
  // The row is -1 when no item is current, and the page on show then stays.
  if (row >= 0) showPage(row + 1);
}

void TfrmPDFViewer::ListBox1ChangeCheck()
{
  btnLS_Import->setEnabled(!checkedPages().empty());
}

void TfrmPDFViewer::showPage(int page)
{
  if (FPdf->status() != QPdfDocument::Status::Ready || page < 1 || page > FPdf->pageCount()) return;
  m_shownPage = page;
  ScrollBoxResize();
}

// The page fills the view in one direction and keeps its proportions.
void TfrmPDFViewer::ScrollBoxResize()
{
  if (m_shownPage < 1 || FPdf->status() != QPdfDocument::Status::Ready) return;
  // The library gives the page's size as it is shown, turned pages included.
  const QSizeF points = FPdf->pagePointSize(m_shownPage - 1);
  const double w = points.width(), h = points.height();
  const QSize box = ScrollBox->viewport()->size();
  if (w <= 0 || h <= 0 || box.isEmpty()) return;
  const double perPoint = PixelsPerInch / 72.0;
  // The side with the smaller ratio limits the scale. A page of 300 × 600 points in a box of 600 ×
  // 600 has ratios 2 and 1, so height decides: at 96 pixels per inch c = 600 / (600 × 1.333) =
  // 0.75, giving 300 × 600 pixels. PixelsPerInch cancels out of the size.
  const double c = box.width() / w > box.height() / h ? box.height() / (h * perPoint) : box.width() / (w * perPoint);
  // At least one pixel each way, since renderPdfPage returns a null image for an empty size.
  const QSize size(std::max(1, int(c * w * perPoint)), std::max(1, int(c * h * perPoint)));
  FPdfView->setPixmap(QPixmap::fromImage(renderPdfPage(*FPdf, m_shownPage - 1, size)));
  FPdfView->resize(size);
}

bool TfrmPDFViewer::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == ScrollBox->viewport() && event->type() == QEvent::Resize) ScrollBoxResize();
  return QDialog::eventFilter(watched, event);
}

} // namespace skivora::ui

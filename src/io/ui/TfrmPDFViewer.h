#pragma once
// The PDF page chooser: a PDF picked where a trace picture is expected lists its pages ("Page 1",
// "Page 2", ...) with check boxes, shows the selected page fitted into the view, and closes with
// Import once at least one page is ticked. A file of one or two pages starts with every page
// ticked, a longer one with none. A file that needs a password asks for it once, masked, and
// tries once more; the password is handed to the PDF library and kept nowhere else.
//
// After Import the caller renders each ticked page (renderPage) and then closes the document.
#include <QDialog>
#include <QImage>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

class QLabel;
class QListWidget;
class QPdfDocument;
class QPushButton;
class QScrollArea;
class QSize;

namespace skivora::ui {

// A PDF that could not be opened; the message says why in plain words.
class PdfOpenError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The page (0-based) of an open document as a picture of the given size in pixels, on white paper.
QImage renderPdfPage(QPdfDocument& document, int page, const QSize& size);

class TfrmPDFViewer : public QDialog {
  Q_OBJECT
public:
  // Asks for the password of a protected file; nullopt when the user cancels.
  using PasswordQuery = std::function<std::optional<QString>(QWidget* parent)>;

  explicit TfrmPDFViewer(QWidget* parent = nullptr);
  ~TfrmPDFViewer() override;

  // Opens the file and lists its pages. Throws PdfOpenError when it cannot be opened (also
  // after a cancelled or a second wrong password); the list is empty then.
  void setPDF(const QString& fileName);
  void setPasswordQuery(PasswordQuery query) { m_askPassword = std::move(query); }

  QPdfDocument& document() { return *FPdf; }
  // The ticked pages, 0-based, in order.
  std::vector<int> checkedPages() const;
  // The ticked page as a picture of the given size.
  QImage renderPage(int page, const QSize& size) { return renderPdfPage(*FPdf, page, size); }
  // The page now shown, 1-based; 0 for none.
  int shownPage() const { return m_shownPage; }
  void closeDocument();

  // Handlers.
  void ListBox1Change();
  void ListBox1ChangeCheck();
  void ScrollBoxResize();

  QListWidget* ListBox1 = nullptr;
  QScrollArea* ScrollBox = nullptr;
  QLabel* FPdfView = nullptr; // shows one page
  QPushButton* btnLS_Import = nullptr;
  QPushButton* btnPDFViewer_cancel = nullptr;
  double PixelsPerInch = 96.0;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void showPage(int page);

  QPdfDocument* FPdf = nullptr; // a child of the dialog
  PasswordQuery m_askPassword;
  int m_shownPage = 0;
};

} // namespace skivora::ui

// The PDF page chooser on PDFs written here (QPdfWriter) and one protected with qpdf (Debian's
// qpdf): one or two pages start ticked with Import enabled, three start with none; unticking
// the last disables Import; the third item shows page 3; a landscape page keeps its proportions;
// the right password opens after one masked query, a wrong one twice or a cancelled query gives
// a clear failure, and so does a file that is no PDF; pages render at the asked size, on white paper
// in the view and for the backdrop alike.
#include "io/ui/TfrmPDFViewer.h"
#include "support/TestEnvironment.h"

#include <QColor>
#include <QLabel>
#include <QListWidget>
#include <QPageSize>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <cstdlib>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace skivora::ui;
namespace fs = std::filesystem;

namespace {

const QColor kPageColors[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};

// Pages filled with their own colour (red, green, blue, ...); with margins only their middle
// half is painted and the rest left bare.
fs::path writePdf(const fs::path& file, int pages, bool landscape = false, bool margins = false)
{
  QPdfWriter writer(QString::fromStdString(file.string()));
  writer.setPageSize(QPageSize(QPageSize::A5));
  writer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
  writer.setPageMargins({0, 0, 0, 0});
  QPainter painter(&writer);
  for (int i = 0; i < pages; ++i) {
    if (i > 0) writer.newPage();
    const QRect page(QPoint(0, 0), QSize(writer.width(), writer.height()));
    const QRect painted =
        margins ? page.adjusted(page.width() / 4, page.height() / 4, -page.width() / 4, -page.height() / 4) : page;
    painter.fillRect(painted, kPageColors[i % 4]);
  }
  painter.end();
  return file;
}

class PdfViewer : public ::testing::Test {
protected:
  void SetUp() override { m_viewer.resize(800, 600); }

  fs::path m_folder = skivora::test::makeScratchFolder("pdf-viewer");
  TfrmPDFViewer m_viewer;
  int m_queries = 0;
};

TEST_F(PdfViewer, FewPagesStartTickedAndLongerFilesWithNone)
{
  struct Case {
    int pages;
    int ticked;
  };
  for (const Case c : {Case{1, 1}, Case{2, 2}, Case{3, 0}, Case{4, 0}}) {
    SCOPED_TRACE(c.pages);
    m_viewer.setPDF(QString::fromStdString(writePdf(m_folder / "doc.pdf", c.pages).string()));
    ASSERT_EQ(m_viewer.ListBox1->count(), c.pages);
    EXPECT_EQ(m_viewer.ListBox1->item(c.pages - 1)->text(), "Page " + QString::number(c.pages));
    EXPECT_EQ(int(m_viewer.checkedPages().size()), c.ticked);
    EXPECT_EQ(m_viewer.btnLS_Import->isEnabled(), c.ticked > 0);
    EXPECT_EQ(m_viewer.shownPage(), 1);
  }
}

TEST_F(PdfViewer, UntickingTheLastDisablesImportAndTickingEnablesIt)
{
  m_viewer.setPDF(QString::fromStdString(writePdf(m_folder / "two.pdf", 2).string()));
  m_viewer.ListBox1->item(0)->setCheckState(Qt::Unchecked);
  EXPECT_TRUE(m_viewer.btnLS_Import->isEnabled());
  m_viewer.ListBox1->item(1)->setCheckState(Qt::Unchecked);
  EXPECT_FALSE(m_viewer.btnLS_Import->isEnabled());
  m_viewer.ListBox1->item(1)->setCheckState(Qt::Checked);
  EXPECT_TRUE(m_viewer.btnLS_Import->isEnabled());
  EXPECT_EQ(m_viewer.checkedPages(), std::vector<int>{1});
}

TEST_F(PdfViewer, ThirdItemShowsPageThreeFittedToTheView)
{
  m_viewer.show();
  m_viewer.setPDF(QString::fromStdString(writePdf(m_folder / "three.pdf", 3).string()));
  m_viewer.ListBox1->setCurrentRow(2);
  EXPECT_EQ(m_viewer.shownPage(), 3);
  const QImage shown = m_viewer.FPdfView->pixmap().toImage();
  ASSERT_FALSE(shown.isNull());
  EXPECT_EQ(QColor(shown.pixel(shown.width() / 2, shown.height() / 2)), QColor(Qt::blue));
  // Portrait A5 in a wider view: the page fills the height.
  const QSize box = m_viewer.ScrollBox->viewport()->size();
  EXPECT_NEAR(shown.height(), box.height(), 1);
  EXPECT_NEAR(double(shown.width()) / shown.height(), 148.0 / 210.0, 0.01);
}

TEST_F(PdfViewer, LandscapePageKeepsItsProportions)
{
  m_viewer.show();
  m_viewer.setPDF(QString::fromStdString(writePdf(m_folder / "wide.pdf", 1, true).string()));
  const QImage shown = m_viewer.FPdfView->pixmap().toImage();
  ASSERT_FALSE(shown.isNull());
  EXPECT_NEAR(double(shown.width()) / shown.height(), 210.0 / 148.0, 0.01);
}

TEST_F(PdfViewer, PagesRenderAtTheAskedSize)
{
  m_viewer.setPDF(QString::fromStdString(writePdf(m_folder / "two.pdf", 2).string()));
  const QImage page = m_viewer.renderPage(1, QSize(120, 170));
  EXPECT_EQ(page.size(), QSize(120, 170));
  EXPECT_EQ(QColor(page.pixel(60, 85)), QColor(Qt::green));
  EXPECT_TRUE(m_viewer.renderPage(5, QSize(10, 10)).isNull());
}

TEST_F(PdfViewer, PagesShowOnWhitePaper)
{
  m_viewer.show();
  m_viewer.setPDF(QString::fromStdString(writePdf(m_folder / "margins.pdf", 1, false, true).string()));
  ASSERT_EQ(m_viewer.shownPage(), 1);
  // As the user sees it: the view drawn over the dialog's grey.
  const QImage shown = m_viewer.FPdfView->grab().toImage();
  ASSERT_FALSE(shown.isNull());
  EXPECT_EQ(QColor(shown.pixel(shown.width() / 2, shown.height() / 2)), QColor(Qt::red));
  for (const QPoint margin :
       {QPoint(2, 2), QPoint(shown.width() - 3, shown.height() / 2), QPoint(shown.width() / 2, shown.height() - 3)})
    EXPECT_EQ(QColor(shown.pixel(margin)), QColor(Qt::white)) << margin.x() << ", " << margin.y();
  // The page handed on for a backdrop is the same white paper.
  const QImage page = m_viewer.renderPage(0, QSize(60, 80));
  EXPECT_EQ(QColor(page.pixel(1, 1)), QColor(Qt::white));
  EXPECT_EQ(qAlpha(page.pixel(1, 1)), 255);
}

class ProtectedPdf : public PdfViewer {
protected:
  void SetUp() override
  {
    PdfViewer::SetUp();
    ASSERT_EQ(std::system("qpdf --version >/dev/null 2>&1"), 0) << "these tests need Debian's qpdf";
    const fs::path plain = writePdf(m_folder / "plain.pdf", 2);
    m_file = m_folder / "locked.pdf";
    const std::string command =
        "qpdf --encrypt secret owner-secret 256 -- '" + plain.string() + "' '" + m_file.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }

  void answer(std::optional<QString> password)
  {
    m_viewer.setPasswordQuery([this, password](QWidget*) {
      ++m_queries;
      return password;
    });
  }

  QString file() const { return QString::fromStdString(m_file.string()); }

  fs::path m_file;
};

TEST_F(ProtectedPdf, RightPasswordOpensAfterOneQuery)
{
  answer(QString("secret"));
  m_viewer.setPDF(file());
  EXPECT_EQ(m_queries, 1);
  EXPECT_EQ(m_viewer.ListBox1->count(), 2);
  EXPECT_TRUE(m_viewer.btnLS_Import->isEnabled());
  EXPECT_TRUE(m_viewer.document().password().isEmpty()) << "the password is not kept";
  EXPECT_EQ(QColor(m_viewer.renderPage(0, QSize(30, 40)).pixel(15, 20)), QColor(Qt::red));
}

TEST_F(ProtectedPdf, WrongPasswordTwiceOrACancelledQueryFails)
{
  answer(QString("wrong"));
  try {
    m_viewer.setPDF(file());
    FAIL() << "opened";
  } catch (const PdfOpenError& e) {
    EXPECT_STREQ(e.what(), "Password required or incorrect password.");
  }
  EXPECT_EQ(m_queries, 1) << "one retry only";
  EXPECT_EQ(m_viewer.ListBox1->count(), 0);

  answer(std::nullopt);
  EXPECT_THROW(m_viewer.setPDF(file()), PdfOpenError);
}

TEST_F(PdfViewer, FileThatIsNoPdfFailsClearly)
{
  skivora::test::writeFileBytes(m_folder / "fake.pdf", "not a pdf at all");
  try {
    m_viewer.setPDF(QString::fromStdString((m_folder / "fake.pdf").string()));
    FAIL() << "opened";
  } catch (const PdfOpenError& e) {
    EXPECT_THAT(e.what(), ::testing::HasSubstr("not a readable PDF"));
  }
  EXPECT_THROW(m_viewer.setPDF(QString::fromStdString((m_folder / "missing.pdf").string())), PdfOpenError);
}

} // namespace

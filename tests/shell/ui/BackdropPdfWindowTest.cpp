// PDF pages as trace pictures in the window offscreen, on PDFs written here: a one-page file
// gives one backdrop named after the file, 300 DPI, at (0, 0); of a three-page file the ticked
// pages 1 and 3 give "<name>1" and "<name>3", the second 10 mm right of the first; Import
// cancelled adds nothing; a page is drawn on white paper; a page over the pixel limit is drawn
// at the resolution that fits and keeps its true size; a document naming a PDF opens the page
// chooser for a regular file only (a FIFO named .pdf is never opened), and the page takes the
// stored place; the added page is saved inside the document.
#include "document/BackdropState.h"
#include "document/DocumentFile.h"
#include "document/DocumentState.h"
#include "geometry/ShapeList.h"
#include "io/ui/TfrmPDFViewer.h"
#include "shell/DocumentCommands.h"
#include "shell/ui/BackdropController.h"
#include "shell/ui/TfrmSkiv.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace skivora;
using namespace skivora::ui;
namespace fs = std::filesystem;

namespace {

const QColor kPageColors[] = {Qt::red, Qt::green, Qt::blue};

// Pages of 2 x 1 inches (144 x 72 points). Filled pages take their colour (red, green, blue);
// unfilled ones hold only a small black square at their middle.
fs::path writePdf(const fs::path& file, int pages, bool filled = true)
{
  QPdfWriter writer(QString::fromStdString(file.string()));
  writer.setPageSize(QPageSize(QSizeF(144, 72), QPageSize::Point));
  writer.setPageMargins({0, 0, 0, 0});
  QPainter painter(&writer);
  for (int i = 0; i < pages; ++i) {
    if (i > 0) writer.newPage();
    const QRect page(QPoint(0, 0), QSize(writer.width(), writer.height()));
    if (filled)
      painter.fillRect(page, kPageColors[i % 3]);
    else
      painter.fillRect(QRect(page.center() - QPoint(10, 10), QSize(20, 20)), Qt::black);
  }
  painter.end();
  return file;
}

// Agrees to the terms; the page chooser goes to onChooser, which may tick pages and answers
// Import (true) or Cancel.
class ChooserPrompts : public WindowPrompts {
public:
  std::function<bool(TfrmPDFViewer&)> onChooser;
  std::vector<QString> problems;
  int choosers = 0;

  bool showLicense(QWidget*, const std::string&, bool) override { return true; }
  void showReadMe(QWidget*, const std::string&) override {}
  SaveChangesAnswer askSaveChanges(QWidget*, const QString&) override { return SaveChangesAnswer::No; }
  void showProblem(QWidget*, const QString& text) override { problems.push_back(text); }
  bool showDialog(QDialog& dialog) override
  {
    auto* chooser = dynamic_cast<TfrmPDFViewer*>(&dialog);
    if (!chooser) return false;
    ++choosers;
    return onChooser ? onChooser(*chooser) : true;
  }
};

class BackdropPdfWindow : public ::testing::Test {
protected:
  std::unique_ptr<TfrmSkiv> window;
  ChooserPrompts* prompts = nullptr;
  fs::path folder = test::makeScratchFolder("backdrop-pdf");

  void SetUp() override
  {
    auto owned = std::make_unique<ChooserPrompts>();
    prompts = owned.get();
    window = std::make_unique<TfrmSkiv>(
        StartupEnvironment{test::makeSettingsFolderWithoutDemo("backdrop-pdf-window"), {}}, std::move(owned));
    ASSERT_TRUE(window->FormCreate());
    window->resize(1280, 800);
    window->show();
    QApplication::processEvents();
  }
  void TearDown() override
  {
    window->state().document.MarkModified(false);
    window.reset();
  }

  std::vector<std::unique_ptr<TBackdrop>>& list() { return window->state().backdrops.FBackdrops; }
  BackdropController& backdrops() { return window->backdrops(); }
  // The picture of a backdrop as PNG bytes decoded.
  static QImage pictureOf(const TBackdrop& b)
  {
    QImage image;
    image.loadFromData(reinterpret_cast<const uchar*>(b.pictureBytes().data()), int(b.pictureBytes().size()), "PNG");
    return image;
  }
};

} // namespace

TEST_F(BackdropPdfWindow, OnePageGivesOneBackdropNamedAfterTheFile)
{
  const fs::path pdf = writePdf(folder / "plan.pdf", 1);
  prompts->onChooser = [](TfrmPDFViewer& chooser) {
    EXPECT_EQ(chooser.ListBox1->count(), 1);
    EXPECT_EQ(chooser.checkedPages(), std::vector<int>{0}) << "a file of one page starts ticked";
    return true;
  };
  TBackdrop* b = backdrops().LoadBackdropFile(pdf.string());
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(prompts->choosers, 1);
  ASSERT_EQ(list().size(), 1u);
  EXPECT_EQ(b->FFullPath, "plan");
  EXPECT_EQ(b->FLeftTop, (TPointF{0, 0}));
  EXPECT_EQ(b->Dpi(), 300.0f);
  EXPECT_EQ(b->pixelWidth(), 600u);
  EXPECT_EQ(b->pixelHeight(), 300u);
  EXPECT_NEAR(b->Width(), 50.8f, 1e-3f);
  EXPECT_NEAR(b->Height(), 25.4f, 1e-3f);
  EXPECT_NEAR(b->FRotationCenter.x, 25.4f, 1e-3f);
  EXPECT_NEAR(b->FRotationCenter.y, 12.7f, 1e-3f);
  EXPECT_EQ(b->undoCount(), 1u);
  EXPECT_EQ(backdrops().cmbBackdrop->count(), 1);
  EXPECT_EQ(backdrops().cmbBackdrop->currentText(), "plan");
  EXPECT_EQ(pictureOf(*b).pixelColor(300, 150), QColor(Qt::red));
  EXPECT_TRUE(backdrops().cmbBackdrop->isEnabled());
}

TEST_F(BackdropPdfWindow, TickedPagesOfALongerFileLineUpWithTheirNumbers)
{
  const fs::path pdf = writePdf(folder / "three.pdf", 3);
  prompts->onChooser = [](TfrmPDFViewer& chooser) {
    EXPECT_TRUE(chooser.checkedPages().empty()) << "a file of three pages starts with none ticked";
    chooser.ListBox1->item(0)->setCheckState(Qt::Checked);
    chooser.ListBox1->item(2)->setCheckState(Qt::Checked);
    return true;
  };
  TBackdrop* last = backdrops().LoadBackdropFile(pdf.string());
  ASSERT_EQ(list().size(), 2u);
  EXPECT_EQ(last, list()[1].get());
  EXPECT_EQ(list()[0]->FFullPath, "three1");
  EXPECT_EQ(list()[1]->FFullPath, "three3");
  EXPECT_EQ(list()[0]->FLeftTop, (TPointF{0, 0}));
  EXPECT_NEAR(list()[1]->FLeftTop.x, 50.8f + 10.0f, 1e-3f);
  EXPECT_EQ(list()[1]->FLeftTop.y, 0.0f);
  EXPECT_EQ(pictureOf(*list()[0]).pixelColor(300, 150), QColor(Qt::red));
  EXPECT_EQ(pictureOf(*list()[1]).pixelColor(300, 150), QColor(Qt::blue));
  EXPECT_EQ(backdrops().cmbBackdrop->count(), 2);
  EXPECT_EQ(backdrops().cmbBackdrop->currentIndex(), 1);
  EXPECT_EQ(backdrops().cmbBackdrop->itemText(0), "three1");
}

TEST_F(BackdropPdfWindow, CancelledChoiceAndUnreadableFilesAddNothing)
{
  const fs::path pdf = writePdf(folder / "plan.pdf", 1);
  prompts->onChooser = [](TfrmPDFViewer&) { return false; };
  EXPECT_EQ(backdrops().LoadBackdropFile(pdf.string()), nullptr);
  EXPECT_EQ(prompts->choosers, 1);
  EXPECT_TRUE(prompts->problems.empty());

  test::writeFileBytes(folder / "not.pdf", "no PDF at all");
  ASSERT_EQ(mkfifo((folder / "pipe.pdf").c_str(), 0600), 0);
  const std::pair<fs::path, std::string> bad[] = {{folder / "not.pdf", "Cannot be opened as a PDF: "},
                                                  {folder / "pipe.pdf", "Not a file: "},
                                                  {folder / "missing.pdf", "File not found: "}};
  for (const auto& [file, reason] : bad) {
    SCOPED_TRACE(file.string());
    prompts->problems.clear();
    EXPECT_EQ(backdrops().LoadBackdropFile(file.string()), nullptr);
    ASSERT_EQ(prompts->problems.size(), 1u);
    EXPECT_TRUE(prompts->problems[0].startsWith(QString::fromStdString(reason + file.string())))
        << prompts->problems[0].toStdString();
  }
  EXPECT_EQ(prompts->choosers, 1);
  EXPECT_TRUE(list().empty());
  EXPECT_EQ(backdrops().cmbBackdrop->count(), 0);
}

TEST_F(BackdropPdfWindow, PagesAreDrawnOnWhitePaper)
{
  TBackdrop* b = backdrops().LoadBackdropFile(writePdf(folder / "marks.pdf", 1, false).string());
  ASSERT_NE(b, nullptr);
  const QImage picture = pictureOf(*b);
  EXPECT_EQ(picture.pixelColor(2, 2), QColor(Qt::white));
  EXPECT_EQ(picture.pixelColor(300, 150), QColor(Qt::black));
}

TEST_F(BackdropPdfWindow, PageOverThePixelLimitKeepsItsTrueSize)
{
  backdrops().setPdfPagePixelLimit(20000); // 600 x 300 at 300 DPI is 180000
  TBackdrop* b = backdrops().LoadBackdropFile(writePdf(folder / "big.pdf", 1).string());
  ASSERT_NE(b, nullptr);
  EXPECT_LE(uint64_t(b->pixelWidth()) * b->pixelHeight(), 20000u);
  EXPECT_GE(uint64_t(b->pixelWidth()) * b->pixelHeight(), 19000u);
  EXPECT_NEAR(b->Dpi(), 100.0f, 0.5f);
  EXPECT_NEAR(b->Width(), 50.8f, 1e-3f);
  EXPECT_NEAR(b->Height(), 25.4f, 0.2f);
}

TEST_F(BackdropPdfWindow, DocumentNamingAPdfOpensItsChooserOnlyForARegularFile)
{
  writePdf(folder / "pattern.pdf", 2);
  ASSERT_EQ(mkfifo((folder / "stalled.pdf").c_str(), 0600), 0);
  TShapeList empty;
  const auto stored = [](const std::string& path) {
    return JsonValue{{"fullpath", path}, {"topleft", JsonValue::array({30.0, 40.0})},
                     {"angle", "90.0"},  {"dpi", "300.0"},
                     {"w", "50.8"},      {"h", "25.4"}};
  };
  // Written on another computer: only the file name is found, beside the document.
  writeDocumentFile(folder / "doc.skc", empty,
                    {stored("D:\\scans\\pattern.pdf"), stored((folder / "stalled.pdf").string())});
  prompts->onChooser = [](TfrmPDFViewer& chooser) {
    chooser.ListBox1->item(0)->setCheckState(Qt::Unchecked);
    return true;
  };
  ASSERT_TRUE(window->documents().LoadProject((folder / "doc.skc").string()));
  EXPECT_EQ(prompts->choosers, 1) << "the FIFO is never opened";
  ASSERT_EQ(list().size(), 1u);
  EXPECT_EQ(list()[0]->FFullPath, "pattern2");
  EXPECT_EQ(list()[0]->FLeftTop, (TPointF{30, 40}));
  EXPECT_EQ(list()[0]->FAngle, 90.0f);
  EXPECT_EQ(pictureOf(*list()[0]).pixelColor(300, 150), QColor(Qt::green));
  // The FIFO's entry is kept as it was read, listed for the user to delete.
  EXPECT_EQ(backdrops().cmbBackdrop->count(), 2);
  EXPECT_EQ(backdrops().cmbBackdrop->itemText(1), "stalled.pdf (Not a file)");

  // Saved again, the page travels inside the document, and the FIFO's entry as it came.
  const std::vector<JsonValue> objects = window->state().backdrops.backdropObjects();
  ASSERT_EQ(objects.size(), 2u);
  EXPECT_TRUE(objects[0].contains("zipbmp"));
  EXPECT_EQ(objects[1], stored((folder / "stalled.pdf").string()));
}

// Add Trace Image names each picture file that will not do with its own reason, in the chosen
// language, as opening a document does: a FIFO and a device are no files, a file over the size
// limit is too large, and text is no picture.
TEST_F(BackdropPdfWindow, AddTraceImageTellsEachFileItsOwnReason)
{
  ASSERT_EQ(mkfifo((folder / "pipe.png").c_str(), 0600), 0);
  test::writeFileBytes(folder / "text.png", "no picture at all");
  {
    std::ofstream huge(folder / "huge.png", std::ios::binary);
    huge.seekp(std::streamoff(kMaxBackdropFileBytes));
    huge.put('\0');
  }
  window->ApplyLanguage("de");
  const std::pair<fs::path, std::string> bad[] = {{folder / "pipe.png", "Keine Datei: "},
                                                  {"/dev/null", "Keine Datei: "},
                                                  {folder / "huge.png", "Zu gro\xC3\x9F: "},
                                                  {folder / "text.png", "Kein Bild: "},
                                                  {folder / "gone.png", "Datei nicht gefunden: "}};
  for (const auto& [file, reason] : bad) {
    prompts->problems.clear();
    EXPECT_EQ(backdrops().LoadBackdropFile(file.string()), nullptr) << file;
    EXPECT_EQ(prompts->problems, std::vector<QString>{QString::fromStdString(reason + file.string())}) << file;
  }
  EXPECT_TRUE(list().empty());
}

// A document naming a PDF that does not open and one whose page chooser is closed without a page
// says so once, in one message: the damaged file is not told first in a box of its own, and the
// closed chooser is not taken for a file without a usable page.
TEST_F(BackdropPdfWindow, APdfTheDocumentNamesIsToldOnceWithWhy)
{
  writePdf(folder / "plan.pdf", 1);
  test::writeFileBytes(folder / "broken.pdf", "%PDF-1.4 and nothing more");
  TShapeList empty;
  const auto stored = [](const fs::path& path) {
    return JsonValue{{"fullpath", path.string()}, {"topleft", JsonValue::array({0.0, 0.0})}, {"dpi", "300.0"}};
  };
  writeDocumentFile(folder / "doc.skc", empty, {stored(folder / "broken.pdf"), stored(folder / "plan.pdf")});
  prompts->onChooser = [](TfrmPDFViewer&) { return false; };
  ASSERT_TRUE(window->documents().LoadProject((folder / "doc.skc").string()));
  EXPECT_EQ(prompts->choosers, 1);
  EXPECT_EQ(prompts->problems, std::vector<QString>{QString::fromStdString(
                                   "Cannot be opened as a PDF: " + (folder / "broken.pdf").string() +
                                   "\nNo page chosen: " + (folder / "plan.pdf").string())});
  EXPECT_TRUE(list().empty());
  EXPECT_EQ(window->state().backdrops.FKeptBackdrops.size(), 2u);
}

// The window's STL export command offscreen: with nothing selected it says so and shows no
// dialog, in words even after a translation file without that message was imported; the save
// button reads "Save STL..." (in German "STL speichern...") though the window translates the
// dialog's controls by name, where "btnOK" is "OK"; a user opens a document with a pricked
// outline and a text, selects them, exports a pattern with a top fillet after turning the preview,
// then a positioning jig as "template.stl"; both files are closed solids, and the document is
// exactly as it was read, not even marked changed.
#include "document/DocumentFile.h"
#include "document/DocumentState.h"
#include "document/SettingsState.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "io/MeshCheck.h"
#include "io/StlTestShapes.h"
#include "io/ui/StlExportController.h"
#include "io/ui/StlPreviewView.h"
#include "io/ui/TfrmSTLExportOptions.h"
#include "shell/ui/DocumentController.h"
#include "shell/ui/TfrmSkiv.h"
#include "stitching/PrickingIron.h"
#include "support/NumberBoxUiSupport.h"
#include "support/ScriptedWindowPrompts.h"
#include "support/ShapeFactory.h"
#include "support/TestEnvironment.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <deque>
#include <gtest/gtest.h>

using namespace skivora;
using namespace skivora::ui;
namespace fs = std::filesystem;

namespace {

using Answers = skivora::test::PromptAnswers;
using ScriptedPrompts = skivora::test::ScriptedWindowPrompts;

// A document file of a 60 × 40 piece drawn as four lines (two against the chain), a row of ten
// stitching holes and a text shape inside.
void writePrickedDocument(const fs::path& file)
{
  TShapeList doc;
  auto add = [&](std::unique_ptr<TSK_Path> s) { doc.add(std::move(s), 0); };
  const std::pair<TPointF, TPointF> sides[] = {
      {{0, 0}, {60, 0}}, {{60, 40}, {60, 0}}, {{60, 40}, {0, 40}}, {{0, 0}, {0, 40}}};
  for (const auto& [a, b] : sides) {
    auto line = std::make_unique<TSK_Path>(0, 0xFF000000, 1.0f, TStrokeDash::Solid, doc.getNextID());
    line->drawLinePath(a, b);
    add(std::move(line));
  }
  auto iron = std::make_shared<TPrickingIron>();
  iron->FBladeType = "D";
  for (int i = 0; i < 10; ++i) {
    auto h = std::make_unique<TSK_Path>(36, 0xFF000000, 1.0f, TStrokeDash::Solid, doc.getNextID());
    h->createStichPath({float(8 + 5 * i), 4.0f}, false, iron, 0.0f, 0.0f);
    add(std::move(h));
  }
  auto text = std::make_unique<TSK_Path>(0, 0xFF000000, 1.0f, TStrokeDash::Solid, doc.getNextID());
  text->FShapeType = TShapeKind::Text;
  text->Data().setData(skivora::test::letterOPath(20, 24, 12));
  add(std::move(text));
  writeDocumentFile(file, doc, {});
}

std::unique_ptr<TfrmSkiv> startWindow(const fs::path& settings, Answers& answers)
{
  auto w = std::make_unique<TfrmSkiv>(StartupEnvironment{settings, {}}, std::make_unique<ScriptedPrompts>(answers));
  EXPECT_TRUE(w->FormCreate());
  return w;
}

} // namespace

TEST(StlExportWindow, NothingSelectedSaysSoAndShowsNoDialog)
{
  Answers answers;
  auto w = startWindow(skivora::test::makeScratchFolder("stlwin-empty") / "skivora", answers);
  answers.problems.clear();
  bool shown = false;
  w->stlExport().setRunDialog([&](TfrmSTLExportOptions&) { shown = true; });
  w->stlExport().actExportAsSTL->trigger();
  EXPECT_FALSE(shown);
  ASSERT_EQ(answers.problems.size(), 1u);
  EXPECT_EQ(answers.problems[0].rfind("Please select one or more closed shapes first.", 0), 0u);
  EXPECT_TRUE(w->miFile->actions().contains(w->stlExport().actExportAsSTL));
  EXPECT_EQ(w->stlExport().actExportAsSTL->text(), "3D Pattern STL Export");
}

// A translation file without an English column and without the message's key: the message still
// has words, the built-in ones of the window's language, as controls keep their design texts.
TEST(StlExportWindow, NothingSelectedSaysSoAfterAFileWithoutTheMessageWasImported)
{
  Answers answers;
  const fs::path folder = skivora::test::makeScratchFolder("stlwin-imported");
  auto w = startWindow(folder / "skivora", answers);
  w->ApplyLanguage("de");
  skivora::test::writeFileBytes(folder / "german-only.tsv",
                                "x\ttwo-letter-codes\tde\t\nx\tLanguageName\tDeutsch\t\nx\tmiFile\tDatei\t\n");
  w->ImportTranslationFile(QString::fromStdString((folder / "german-only.tsv").string()));
  ASSERT_TRUE(answers.problems.empty());
  ASSERT_EQ(w->state().settings.translate("stl_msg_no_selection"), "") << "the table has no text for it";

  answers.problems.clear();
  w->stlExport().actExportAsSTL->trigger();
  // The built-in phrases come back for the tests after this one.
  skivora::test::writeFileBytes(folder / "none.tsv", "");
  w->ImportTranslationFile(QString::fromStdString((folder / "none.tsv").string()));
  w->ApplyLanguage("en");
  ASSERT_EQ(answers.problems.size(), 1u);
  EXPECT_EQ(answers.problems[0].rfind("Bitte wählen Sie zuerst eine oder mehrere geschlossene Formen aus.", 0), 0u)
      << answers.problems[0];
}

TEST(StlExportWindow, TheSaveButtonKeepsItsCaptionAfterTheWindowTranslatesTheDialog)
{
  Answers answers;
  auto w = startWindow(skivora::test::makeScratchFolder("stlwin-caption") / "skivora", answers);
  TShapeList& doc = *w->state().document.PathList;
  auto circle = skivora::test::makeCircle({20, 20}, 10, doc.getNextID());
  circle->SetSelected(true);
  doc.add(std::move(circle), 0);
  const std::pair<const char*, const char*> captions[] = {
      {"en", "Save STL..."}, {"de", "STL speichern..."}, {"ja", "STL を保存..."}};
  for (const auto& [language, expected] : captions) {
    SCOPED_TRACE(language);
    w->ApplyLanguage(language);
    QString caption;
    w->stlExport().setRunDialog([&](TfrmSTLExportOptions& d) {
      d.show();
      skivora::ui::test::settle();
      caption = d.btnOK->text();
      d.reject();
    });
    w->stlExport().actExportAsSTL->trigger();
    EXPECT_EQ(caption.toStdString(), expected);
  }
  w->ApplyLanguage("en");
  w->state().document.MarkModified(false);
}

TEST(StlExportWindow, PatternAndJigFromAPrickedOutlineLeaveTheDocumentAsItWas)
{
  const auto folder = skivora::test::makeScratchFolder("stlwin");
  writePrickedDocument(folder / "wallet.skc");
  Answers answers;
  auto w = startWindow(folder / "skivora", answers);
  answers.openFiles.push_back(QString::fromStdString((folder / "wallet.skc").string()));
  w->documentPart().actLoadProject->trigger();
  TShapeList& doc = *w->state().document.PathList;
  ASSERT_EQ(doc.count(), 15);
  for (TSK_Path* s : doc) s->SetSelected(true);
  const std::string before = documentFileBytes(doc, {});
  const bool changedBefore = doc.FIsChanged;

  fs::path next;
  auto chooser = [&](const QString&, const QString&) { return std::optional(next); };
  w->stlExport().setRunDialog([&](TfrmSTLExportOptions& d) {
    d.setFileChooser(chooser);
    d.show();
    skivora::ui::test::settle();
    d.cmbEdgeTopMode->setCurrentIndex(2);
    d.nbEdgeTopSize->setValue(1.0);
    StlPreviewView* view = d.preview();
    skivora::ui::test::mouse(view, QEvent::MouseButtonPress, {50, 50}, Qt::LeftButton);
    skivora::ui::test::mouse(view, QEvent::MouseMove, {120, 20}, Qt::LeftButton);
    skivora::ui::test::mouse(view, QEvent::MouseButtonRelease, {120, 20}, Qt::NoButton);
    next = folder / "wallet.stl";
    d.btnOK->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
  });
  w->stlExport().actExportAsSTL->trigger();
  EXPECT_TRUE(skivora::test::AdmeshAcceptsFile(folder / "wallet.stl"));

  w->stlExport().setRunDialog([&](TfrmSTLExportOptions& d) {
    d.setFileChooser(chooser);
    d.show();
    skivora::ui::test::settle();
    d.rbModeJig->setChecked(true);
    next = folder / "template.stl";
    d.btnOK->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
  });
  w->stlExport().actExportAsSTL->trigger();
  EXPECT_TRUE(skivora::test::AdmeshAcceptsFile(folder / "template.stl"));
  EXPECT_TRUE(skivora::test::IsClosedSolid(skivora::test::ReadBinarySTLFile(folder / "template.stl")));

  EXPECT_EQ(documentFileBytes(doc, {}), before) << "the document's JSON is unchanged";
  EXPECT_EQ(doc.FIsChanged, changedBefore);
  EXPECT_TRUE(answers.problems.empty() || answers.problems[0] == "Demo project file not found.");
}

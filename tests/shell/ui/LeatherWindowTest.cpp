// The Leather tab in the window:
// - a first start shows the starter shop, its brands, and its leathers after "-", whose cross
//   spans the list at the width it has, also after that width changed;
// - a shop, a brand and a leather (a picture with the cross) are added through their dialogs; a
//   selected rectangle clicked with the leather is filled with its picture, and after a restart
//   the catalogue and the fill are still there;
// - a delete confirmation goes ahead only on Yes; editing "-" does nothing;
// - an exported shop imports back, and a release that is not newer is refused with its text;
// - a leather of a shop file that cannot be read is told of once at start, and saving the shop
//   writes it back as it came;
// - every finished change is on disk once its write, which runs beside the window, is done: a
//   shop with a leather and its picture survives a kill (a picture stored with a palette shows in
//   its own colour, not dithered); two windows over one settings folder keep each other's
//   leathers, edits and deletions;
// - a shop file the index names by a name of the user's choosing stays named, and changes go into
//   it; a shop of the older single file that cannot be read gets a file of its own, as read, and
//   is told of at each start;
// - a leather opened and closed with OK unchanged keeps its picture's bytes (a 16-bit picture
//   stays 16-bit) and its file its size; list pictures are decoded and stretched once;
// - a leather whose picture the budget left out is told at start and keeps it through an edit; a
//   shop file damaged while running is told with the name of its backup;
// - the panel opens at its top.
#include "canvas/CanvasScene.h"
#include "document/Backdrop.h"
#include "document/SettingsState.h"
#include "document/SharedSideFile.h"
#include "document/ui/NumberBox.h"
#include "geometry/ShapeKind.h"
#include "platform/Guid.h"
#include "platform/Json.h"
#include "shell/CatalogFiles.h"
#include "shell/ui/LeatherController.h"
#include "shell/ui/TfrmCatalogItem.h"
#include "support/HostilePictures.h"
#include "support/MainWindowFixture.h"
#include "support/PlainPicture.h"
#include "support/ShapeFactory.h"

#include <QBuffer>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolButton>
#include <deque>
#include <fstream>
#include <iterator>

using namespace skivora;
using namespace skivora::test;

namespace {

struct Script {
  std::deque<bool> answers;                          // Yes (true) or No to each question
  std::vector<std::string> questions;                // each question asked
  std::function<void()> onQuestion;                  // run as each is asked, before the answer
  std::deque<std::function<bool(QDialog&)>> dialogs; // each fills a dialog; true: OK
  std::vector<std::string> problems;
  std::vector<std::string> notices;
};

class LeatherPrompts : public AgreeingPrompts {
public:
  explicit LeatherPrompts(Script& s) : m_s(s) {}
  bool askYesNo(QWidget*, const QString& text) override
  {
    m_s.questions.push_back(text.toStdString());
    if (m_s.onQuestion) m_s.onQuestion();
    if (m_s.answers.empty()) return false;
    const bool a = m_s.answers.front();
    m_s.answers.pop_front();
    return a;
  }
  bool showDialog(QDialog& dialog) override
  {
    if (m_s.dialogs.empty()) return false;
    auto fill = std::move(m_s.dialogs.front());
    m_s.dialogs.pop_front();
    return fill(dialog);
  }
  void showProblem(QWidget*, const QString& text) override { m_s.problems.push_back(text.toStdString()); }
  void showInformation(QWidget*, const QString& text) override { m_s.notices.push_back(text.toStdString()); }

private:
  Script& m_s;
};

Script& script()
{
  static Script s;
  return s;
}

class LeatherWindowTest : public MainWindowFixture {
protected:
  LeatherWindowTest() : MainWindowFixture("leather-window", [] { return std::make_unique<LeatherPrompts>(script()); })
  {
  }
  void SetUp() override
  {
    script() = Script{};
    MainWindowFixture::SetUp();
  }
  ui::LeatherController& leather() { return window->leather(); }

  // Restarts the window on the same settings folder.
  void restart() { restartWindow(); }

  static std::function<bool(QDialog&)> header(const QString& name)
  {
    return [name](QDialog& d) {
      auto& form = dynamic_cast<ui::TfrmCatalogShop&>(d);
      form.edName->setText(name);
      form.edURL->setText("https://example.com/" + name);
      form.memoMemo->setPlainText("memo of " + name);
      return true;
    };
  }

  // The leather of a list row renamed through its dialog.
  static void renameLeather(ui::LeatherController& leather, int row, const QString& name)
  {
    leather.lbLeatherItems->setCurrentRow(row);
    script().dialogs.push_back([name](QDialog& d) {
      auto& form = dynamic_cast<ui::TfrmCatalogItem&>(d);
      form.edName->setText(name);
      form.Button1Click();
      return form.PressedButton() == 1;
    });
    leather.sbLeather_editLeatherClick();
  }

  TSK_Path* rectangleTemplate(TRectF r)
  {
    std::unique_ptr<TSK_Path> s = makeTemplate(r, doc().getNextID());
    s->SetSelected(true);
    TSK_Path* added = s.get();
    doc().add(std::move(s), 0);
    return added;
  }
};

} // namespace

TEST_F(LeatherWindowTest, AFirstStartShowsTheStarterShop)
{
  ASSERT_EQ(leather().cmbLeatherShop->count(), 1);
  EXPECT_EQ(leather().cmbLeatherShop->currentText(), "Skivora starter leathers");
  EXPECT_EQ(leather().cmbLeatherBrand->count(), 3);
  ASSERT_EQ(leather().lbLeatherItems->count(), 3) << "\"-\" and the two vegetable-tanned leathers";
  EXPECT_EQ(leather().lbLeatherItems->currentRow(), 0);
  EXPECT_EQ(leather().itemAt(0)->FName, "-");
  EXPECT_EQ(leather().itemAt(1)->FName, "Natural veg-tan shoulder");
  leather().lbLeatherItems->setCurrentRow(1);
  EXPECT_NE(leather().memoLeatherDescription->toPlainText().indexOf("tools"), -1);
}

TEST_F(LeatherWindowTest, KeyUPressesTheSimulatorAndShowsTheLeatherTab)
{
  EXPECT_FALSE(leather().actExportCatalog->isEnabled());
  key(Qt::Key_U, "u");
  EXPECT_TRUE(window->canvas().toolButton(ToolButton::sbLeatherSimulator)->isChecked());
  EXPECT_TRUE(window->tabRight->isVisible());
  EXPECT_EQ(window->tabRight->currentWidget(), leather().tabTop_Leather);
  EXPECT_TRUE(leather().actExportCatalog->isEnabled());
  key(Qt::Key_A, "a");
  EXPECT_FALSE(leather().actExportCatalog->isEnabled()) << "any other tool disables the export";
}

// The "-" entry's picture, stretched over the entry as the list is wide, shows its cross corner to
// corner: dark at both top corners and in the middle, grey between the arms. The list was filled
// at start-up, before the panel had its width; the pictures follow the width it has now.
namespace {
void expectCrossAcrossTheEntry(QListWidget& list)
{
  QWidget* entry = list.itemWidget(list.item(0));
  ASSERT_NE(entry, nullptr);
  const QImage shot = entry->grab().toImage();
  const int w = shot.width();
  ASSERT_GT(w, 150) << "the list's real width";
  const auto darkestNear = [&shot](int x0, int x1, int y0, int y1) {
    int darkest = 255;
    for (int y = y0; y <= y1; ++y)
      for (int x = std::max(0, x0); x <= std::min(shot.width() - 1, x1); ++x)
        darkest = std::min(darkest, qGray(shot.pixel(x, y)));
    return darkest;
  };
  constexpr int top = 18; // below the name
  EXPECT_LT(darkestNear(2, 12, top + 1, top + 2), 60) << "the arm from the top-left corner";
  EXPECT_LT(darkestNear(w - 14, w - 3, top + 1, top + 2), 60) << "the arm from the top-right corner";
  EXPECT_LT(darkestNear(w / 2 - 4, w / 2 + 4, top + 24, top + 26), 60) << "the arms cross in the middle";
  EXPECT_NEAR(qGray(shot.pixel(w / 2, top + 2)), 0x80, 8) << "grey between the arms";
}
} // namespace

TEST_F(LeatherWindowTest, TheNoLeatherCrossSpansTheListAtItsRealWidth)
{
  key(Qt::Key_U, "u"); // the leather tab shows
  QApplication::processEvents();
  QListWidget& list = *leather().lbLeatherItems;
  expectCrossAcrossTheEntry(list);
  list.setFixedWidth(list.width() + 120);
  QApplication::processEvents();
  expectCrossAcrossTheEntry(list);
}

TEST_F(LeatherWindowTest, AddedLeatherFillsARectangleAndSurvivesARestart)
{
  // A picture of a ruler photograph stand-in: 300 x 200 pixels of one colour.
  const auto folder = makeScratchFolder("leather-picture");
  QImage photo(300, 200, QImage::Format_RGB32);
  photo.fill(QColor(200, 40, 40));
  const QString file = QString::fromStdString((folder / "red.png").string());
  ASSERT_TRUE(photo.save(file));

  script().dialogs.push_back(header("My shop"));
  leather().sbLeather_addShopClick();
  ASSERT_EQ(leather().cmbLeatherShop->count(), 2);
  EXPECT_EQ(leather().cmbLeatherShop->currentText(), "My shop");
  EXPECT_EQ(leather().lbLeatherItems->count(), 1) << "no brand yet: only \"-\"";
  leather().sbLeather_addLeatherClick();
  EXPECT_EQ(script().problems, std::vector<std::string>{"Please make a brand first."});

  script().dialogs.push_back(header("My brand"));
  leather().sbLeather_addBrandClick();
  ASSERT_EQ(leather().cmbLeatherBrand->currentText(), "My brand");

  ui::TfrmCatalogItem& item = leather().itemDialog();
  item.chooseImageFile = [file] { return file; };
  script().dialogs.push_back([](QDialog& d) {
    auto& form = dynamic_cast<ui::TfrmCatalogItem&>(d);
    form.edName->setText("  Red calf ");
    form.btnCatalogItemImportImageClick();
    EXPECT_NEAR(form.pictureView().crossLength(), 118.11f, 0.01f) << "10 mm at 300 pixels per inch";
    EXPECT_EQ(form.pictureView().frame(), TRectF(0, 0, 300, 200)) << "Reset: the picture is below 400 pixels";
    form.nbCatalogItemDPI->setValue(254);
    EXPECT_NEAR(form.pictureView().crossLength(), 100.0f, 0.01f);
    form.Button1Click();
    return form.PressedButton() == 1;
  });
  leather().sbLeather_addLeatherClick();
  ASSERT_EQ(leather().lbLeatherItems->count(), 2);
  TSK_Catalog* red = leather().itemAt(1);
  ASSERT_NE(red, nullptr);
  EXPECT_EQ(red->FName, "Red calf");
  EXPECT_EQ(red->FImageDPI, 254.0f);
  EXPECT_EQ(red->pixelWidth(), 300u);

  TSK_Path* rect = rectangleTemplate({5, 5, 45, 35});
  leather().listItemLeatherClick(1);
  EXPECT_EQ(rect->FCatalogGUID, red->FGUID);
  rect->SetSelected(false);
  const QImage frame = window->canvas().pbox->renderToImage(600, 500);
  const QPointF inside = px({25, 20});
  EXPECT_EQ(QColor(frame.pixel(inside.toPoint())).red(), 200) << "the picture's colour fills the rectangle";

  const std::string guid = red->FGUID;
  restart();
  ASSERT_EQ(leather().cmbLeatherShop->count(), 2);
  leather().cmbLeatherShop->setCurrentIndex(1);
  ASSERT_EQ(leather().lbLeatherItems->count(), 2);
  EXPECT_EQ(leather().itemAt(1)->FGUID, guid);
  EXPECT_EQ(leather().itemAt(1)->pixelHeight(), 200u);
}

TEST_F(LeatherWindowTest, DeletingGoesAheadOnlyOnYes)
{
  const auto catalogs = window->state().settings.FCatalogPath;
  script().dialogs.push_back(header("Gone"));
  leather().sbLeather_addShopClick();
  window->saveShopCatalogs();
  const TSK_CatalogShop* shop = leather().selectedShop();
  ASSERT_NE(shop, nullptr);
  const auto file = catalogs / shop->getFileName();
  ASSERT_TRUE(std::filesystem::exists(file));

  script().answers = {false};
  leather().sbLeather_deleteShopClick();
  EXPECT_EQ(leather().cmbLeatherShop->count(), 2) << "No or Escape: nothing changes";
  script().answers = {true};
  leather().sbLeather_deleteShopClick();
  EXPECT_EQ(leather().cmbLeatherShop->count(), 1);
  EXPECT_EQ(leather().cmbLeatherShop->currentIndex(), 0) << "the one before is selected";
  leather().waitForCatalogWrite(); // the file goes with the write queued beside the window
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(LeatherWindowTest, EditingTheNoLeatherEntryDoesNothing)
{
  leather().lbLeatherItems->setCurrentRow(0);
  script().dialogs.push_back([](QDialog&) {
    ADD_FAILURE() << "no dialog for \"-\"";
    return true;
  });
  leather().sbLeather_editLeatherClick();
  EXPECT_EQ(script().dialogs.size(), 1u);
  EXPECT_EQ(leather().itemAt(0)->FName, "-");
  EXPECT_EQ(leather().lbLeatherItems->count(), 3);
}

TEST_F(LeatherWindowTest, AnExportedShopImportsBackAndAnOlderReleaseIsRefused)
{
  const auto folder = makeScratchFolder("leather-export");
  const QString file = QString::fromStdString((folder / "starter").string());
  struct ScriptedFiles final : ui::CatalogFileChooser {
    QString proposed;
    QString exported;
    QString imported;
    QString exportFile(const QString& name) override
    {
      proposed = name;
      return exported;
    }
    QString importFile() override { return imported; }
  } files;
  files.exported = file;
  leather().setFileChooser(&files);
  const QString& proposed = files.proposed;
  leather().actExportCatalogExecute();
  leather().waitForPictureWork(); // written beside the window
  EXPECT_TRUE(proposed.startsWith("skivora_catalog_{5C1E7A20-3B6D-4E8F-9A41-0D2C6B7E8F10}_Skivora starter"));
  ASSERT_TRUE(std::filesystem::exists(folder / "starter.ctlg"));

  files.imported = file + ".ctlg";
  leather().actImportCatalogExecute();
  leather().waitForPictureWork(); // read beside the window
  EXPECT_EQ(script().notices,
            std::vector<std::string>{"The latest catalog for Skivora starter leathers is already installed."});
  EXPECT_EQ(leather().cmbLeatherShop->count(), 1);

  script().answers = {true};
  leather().sbLeather_deleteShopClick();
  EXPECT_EQ(leather().cmbLeatherShop->count(), 0);
  leather().actImportCatalogExecute();
  leather().waitForPictureWork(); // read beside the window
  EXPECT_EQ(leather().cmbLeatherShop->count(), 1);
  EXPECT_EQ(leather().lbLeatherItems->count(), 3);

  std::ofstream(folder / "bad.ctlg") << "not a catalogue";
  files.imported = QString::fromStdString((folder / "bad.ctlg").string());
  leather().actImportCatalogExecute();
  leather().waitForPictureWork(); // read beside the window
  EXPECT_EQ(script().problems, std::vector<std::string>{"This file holds no leather catalog."});
  EXPECT_EQ(leather().cmbLeatherShop->count(), 1);
  leather().setFileChooser(nullptr);
}

TEST_F(LeatherWindowTest, ALeatherThatCannotBeReadIsToldAtStartAndKeptWhenItsShopIsSaved)
{
  const std::string guid = "{44444444-4444-4444-8444-444444444444}";
  const auto leatherJson = [](const std::string& name) {
    return JsonValue{{"Name", name},        {"GUID", NewGuidString()}, {"Category", "Leather"},
                     {"UnitPrice", "12.5"}, {"UnitStr", "dm2"},        {"URL", ""},
                     {"Memo", "a note"}};
  };
  JsonValue damaged = leatherJson("Scuffed");
  damaged.erase("Memo");
  // The leather that reads has a picture, as the leather dialog asks for one.
  JsonValue tan = leatherJson("Tan");
  tan["zipbmp"] = EncodeZippedPicture(plainPngBytes(20, 20, qRgb(180, 120, 60)), "image.bmp");
  const JsonValue brand{{"Name", "Hides"},
                        {"GUID", NewGuidString()},
                        {"URL", ""},
                        {"Memo", ""},
                        {"Items", JsonValue::array({tan, damaged})}};
  const JsonValue shop{{"Name", "Damaged shop"},
                       {"GUID", guid},
                       {"URL", ""},
                       {"Memo", ""},
                       {"Version", 0},
                       {"Items", JsonValue::array({brand})}};
  const std::filesystem::path file = window->state().settings.FCatalogPath / ("catalog_shop_" + guid + ".json");
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << jsonFileBytes(JsonValue{
      {"meta", {{"file_type", "Skivora_CatalogShops"}, {"version", "3.7.5"}}}, {"Shops", JsonValue::array({shop})}});

  restart();
  EXPECT_EQ(script().problems, std::vector<std::string>{"Some entries of the leather catalog could not be read and are "
                                                        "not shown. They stay in their files as they are.\n" +
                                                        file.string() + ": 1 item(s)"});
  const int index = leather().cmbLeatherShop->findText("Damaged shop");
  ASSERT_GE(index, 0);
  leather().cmbLeatherShop->setCurrentIndex(index);
  ASSERT_EQ(leather().lbLeatherItems->count(), 2) << "\"-\" and the leather that reads";

  // Editing the other leather rewrites the shop's file at exit.
  renameLeather(leather(), 1, "Tan, waxed");
  ASSERT_EQ(leather().itemAt(1)->FName, "Tan, waxed");
  script().problems.clear();
  restart();
  EXPECT_EQ(script().problems.size(), 1u) << "each start tells of it again, once";

  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const JsonValue saved = parseJsonText(bytes.substr(3));
  const JsonValue& items = saved["Shops"][0]["Items"][0]["Items"];
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0]["Name"], "Tan, waxed");
  EXPECT_EQ(items[1], damaged) << "written back as it was read";
}

TEST(CatalogItemDialog, ClosesOnlyByOkOrCancelAndShowsTheTurnedPicture)
{
  ui::TfrmCatalogItem d(nullptr);
  std::vector<std::string> messages;
  d.showMessage = [&](const QString& m) { messages.push_back(m.toStdString()); };
  d.resetModalResult();
  d.setImage({}, 300);
  d.show();
  d.Button1Click();
  d.edName->setText("Calf");
  d.Button1Click();
  EXPECT_EQ(messages, (std::vector<std::string>{"Please input the name.", "Leather image is not loaded yet."}));
  EXPECT_TRUE(d.isVisible());
  d.close();
  EXPECT_TRUE(d.isVisible()) << "the close box waits for OK or Cancel";

  QImage picture(300, 200, QImage::Format_RGB32);
  picture.fill(Qt::darkGreen);
  d.setImage(picture, 254);
  EXPECT_NEAR(d.pictureView().crossLength(), 100.0f, 0.01f);
  d.nbCatalogItemImageRotation->setValue(90);
  EXPECT_EQ(d.pictureView().picture().size(), QSize(200, 300));
  d.nbCatalogItemImageRotation->setValue(0);
  EXPECT_EQ(d.pictureView().picture().size(), QSize(300, 200));
  d.pictureView().setFrame({-20, 50, 500, 400});
  EXPECT_EQ(d.croppedPicture().size(), QSize(300, 150)) << "the crop is clipped to the picture";

  d.Button2Click();
  EXPECT_EQ(d.PressedButton(), 2);
  EXPECT_FALSE(d.isVisible());
}

namespace {

// A window of its own over a settings folder, as a second copy of the program or a restart.
std::unique_ptr<ui::TfrmSkiv> startWindow(const std::filesystem::path& settings)
{
  auto w = std::make_unique<ui::TfrmSkiv>(StartupEnvironment{settings, {}}, std::make_unique<LeatherPrompts>(script()));
  EXPECT_TRUE(w->FormCreate());
  return w;
}

void closeWindow(std::unique_ptr<ui::TfrmSkiv>& w)
{
  w->state().document.MarkModified(false);
  w.reset();
}

// A leather added through its dialog, with the picture of the file.
void addLeather(ui::LeatherController& leather, const QString& name, const QString& pictureFile)
{
  leather.itemDialog().chooseImageFile = [pictureFile] { return pictureFile; };
  script().dialogs.push_back([name](QDialog& d) {
    auto& form = dynamic_cast<ui::TfrmCatalogItem&>(d);
    form.edName->setText(name);
    form.btnCatalogItemImportImageClick();
    form.Button1Click();
    return form.PressedButton() == 1;
  });
  leather.sbLeather_addLeatherClick();
}

std::vector<std::string> leatherNames(ui::LeatherController& leather)
{
  std::vector<std::string> names;
  for (int row = 1; row < leather.lbLeatherItems->count(); ++row) names.push_back(leather.itemAt(row)->FName);
  return names;
}

// A photo of one colour, stored as such a file is: with a palette, one bit a pixel.
QString pictureFile(const std::string& folderName, QColor colour)
{
  const auto folder = makeScratchFolder(folderName);
  QImage photo(600, 400, QImage::Format_Mono);
  photo.setColorTable({colour.rgb(), qRgb(255, 255, 255)});
  photo.fill(0);
  const QString file = QString::fromStdString((folder / "photo.png").string());
  EXPECT_TRUE(photo.save(file));
  return file;
}

// What a killed program leaves: its settings folder as it is at that moment, shut-down never run.
std::filesystem::path folderAsLeftByAKill(const std::filesystem::path& settings, const std::string& name)
{
  const auto copy = makeScratchFolder(name) / "skivora";
  std::filesystem::copy(settings, copy, std::filesystem::copy_options::recursive);
  return copy;
}

} // namespace

TEST_F(LeatherWindowTest, AShopAndALeatherWithItsPictureSurviveAKill)
{
  const QString picture = pictureFile("leather-kill-picture", QColor(30, 160, 90));
  script().dialogs.push_back(header("Kill shop"));
  leather().sbLeather_addShopClick();
  script().dialogs.push_back(header("Kill brand"));
  leather().sbLeather_addBrandClick();
  addLeather(leather(), "Green goat", picture);
  ASSERT_EQ(leatherNames(leather()), std::vector<std::string>{"Green goat"});
  key(Qt::Key_U, "u"); // the leather tab shows
  QApplication::processEvents();
  leather().waitForPictureWork(); // the photo is encoded beside the window, then written
  leather().waitForCatalogWrite();
  const QImage swatch = leather().lbLeatherItems->itemWidget(leather().lbLeatherItems->item(1))->grab().toImage();
  EXPECT_EQ(swatch.pixelColor(swatch.width() / 2, 18 + 30), QColor(30, 160, 90)) << "the swatch in the photo's colour";

  auto after = startWindow(folderAsLeftByAKill(window->state().settings.FAppDataPath, "leather-kill"));
  ui::LeatherController& again = after->leather();
  const int shop = again.cmbLeatherShop->findText("Kill shop");
  ASSERT_GE(shop, 0) << "the shop is on disk once the write after its dialog is done";
  again.cmbLeatherShop->setCurrentIndex(shop);
  EXPECT_EQ(again.cmbLeatherBrand->currentText(), "Kill brand");
  ASSERT_EQ(leatherNames(again), std::vector<std::string>{"Green goat"});
  EXPECT_EQ(again.itemAt(1)->pixelWidth(), 400u) << "the crop frame at its largest, 400 pixels";
  EXPECT_EQ(again.pictureOf(*again.itemAt(1)).pixelColor(10, 10), QColor(30, 160, 90));
  closeWindow(after);
}

TEST_F(LeatherWindowTest, TwoWindowsOverOneFolderKeepEachOthersLeathers)
{
  const auto settings = window->state().settings.FAppDataPath;
  window->saveShopCatalogs(); // the starter shop is on disk before the second window starts
  auto other = startWindow(settings);
  const QString picture = pictureFile("leather-two-windows", QColor(90, 60, 30));

  // Both windows show the starter's first brand; each adds a leather, and the first also renames
  // a leather the second leaves alone.
  addLeather(leather(), "Of the first", picture);
  leather().waitForCatalogWrite(); // written in the background: the second's add comes after it
  addLeather(other->leather(), "Of the second", picture);
  renameLeather(leather(), 1, "Renamed by the first");
  // The second window adds a shop, the first deletes the second leather of the brand.
  script().dialogs.push_back(header("Shop of the second"));
  other->leather().sbLeather_addShopClick();
  leather().lbLeatherItems->setCurrentRow(2);
  const std::string deleted = leather().itemAt(2)->FName;
  script().answers = {true};
  leather().sbLeather_deleteLeatherClick();

  window->state().document.MarkModified(false);
  window.reset(); // the first closes, then the second
  closeWindow(other);

  window = startWindow(settings);
  EXPECT_EQ(leather().cmbLeatherShop->count(), 2);
  EXPECT_GE(leather().cmbLeatherShop->findText("Shop of the second"), 0);
  leather().cmbLeatherShop->setCurrentIndex(leather().cmbLeatherShop->findText("Skivora starter leathers"));
  EXPECT_EQ(leatherNames(leather()),
            (std::vector<std::string>{"Renamed by the first", "Of the first", "Of the second"}))
      << deleted << " stays deleted";
}

// Window A deletes the shop B has open. B's next change to it keeps B's edits: the shop comes back
// whole and listed, and B is told once why it is back.
TEST_F(LeatherWindowTest, AShopDeletedInAnotherWindowComesBackListedThroughAChangeAndIsToldOnce)
{
  const auto settings = window->state().settings.FAppDataPath;
  window->saveShopCatalogs(); // the starter shop is on disk before the second window starts
  auto other = startWindow(settings);
  script().dialogs.push_back(header("Starter, edited in B"));
  other->leather().sbLeather_editShopClick();
  other->leather().waitForCatalogWrite();
  script().answers = {true};
  leather().sbLeather_deleteShopClick();
  leather().waitForCatalogWrite();
  ASSERT_EQ(leather().cmbLeatherShop->count(), 0);

  script().notices.clear();
  renameLeather(other->leather(), 1, "Renamed after the delete");
  other->leather().waitForCatalogWrite();
  ASSERT_EQ(script().notices.size(), 1u);
  EXPECT_NE(script().notices[0].find("another window"), std::string::npos) << script().notices[0];
  renameLeather(other->leather(), 1, "Renamed again");
  other->leather().waitForCatalogWrite();
  EXPECT_EQ(script().notices.size(), 1u) << "told once";
  const std::string index = readFileBytes(settings / "catalogs" / "shop_index.txt");
  EXPECT_NE(index.find(other->leather().catalog().shops()[0]->fileName()), std::string::npos) << index;

  window->state().document.MarkModified(false);
  window.reset(); // the deleting window closes first
  closeWindow(other);
  window = startWindow(settings);
  ASSERT_EQ(leather().cmbLeatherShop->count(), 1);
  EXPECT_EQ(leather().cmbLeatherShop->itemText(0).toStdString(), "Starter, edited in B");
  ASSERT_FALSE(leatherNames(leather()).empty());
  EXPECT_EQ(leatherNames(leather())[0], "Renamed again");
}

TEST_F(LeatherWindowTest, AShopFileOfTheUsersNamingStaysWhereTheIndexNamesIt)
{
  const auto settings = window->state().settings.FAppDataPath;
  const auto catalogs = window->state().settings.FCatalogPath;
  window->state().document.MarkModified(false);
  window.reset();
  const std::string guid = "{55555555-5555-4555-8555-555555555555}";
  const JsonValue shop{{"Name", "My own shop"},      {"GUID", guid}, {"URL", ""}, {"Memo", ""}, {"Version", 0},
                       {"Items", JsonValue::array()}};
  writeFileBytes(catalogs / "myshop.json",
                 jsonFileBytes(JsonValue{{"meta", {{"file_type", "Skivora_CatalogShops"}, {"version", "3.7.5"}}},
                                         {"Shops", JsonValue::array({shop})}}));
  writeFileBytes(catalogs / "shop_index.txt", "\xEF\xBB\xBFmyshop.json\r\n");

  window = startWindow(settings);
  ASSERT_GE(leather().cmbLeatherShop->findText("My own shop"), 0);
  window->state().document.MarkModified(false);
  window.reset(); // unchanged: not written, and the index still names it
  window = startWindow(settings);
  const int index = leather().cmbLeatherShop->findText("My own shop");
  ASSERT_GE(index, 0) << "the shop is still there at the next start";

  // A change is written into the same file.
  leather().cmbLeatherShop->setCurrentIndex(index);
  script().dialogs.push_back(header("Brand in my file"));
  leather().sbLeather_addBrandClick();
  leather().waitForCatalogWrite();
  EXPECT_FALSE(std::filesystem::exists(catalogs / ("catalog_shop_" + guid + ".json")));
  EXPECT_NE(readFileBytes(catalogs / "myshop.json").find("Brand in my file"), std::string::npos);
  EXPECT_NE(readFileBytes(catalogs / "shop_index.txt").find("myshop.json"), std::string::npos);
}

TEST_F(LeatherWindowTest, AShopOfTheOlderFileThatCannotBeReadGetsAFileOfItsOwnAndIsToldAgain)
{
  const auto settings = makeScratchFolder("leather-older") / "skivora";
  turnOffDemoAtStart(settings);
  const std::string readable = "{66666666-6666-4666-8666-666666666666}";
  const std::string damagedGuid = "{77777777-7777-4777-8777-777777777777}";
  const JsonValue good{{"Name", "Readable"}, {"GUID", readable}, {"URL", ""},
                       {"Memo", ""},         {"Version", 0},     {"Items", JsonValue::array()}};
  JsonValue damaged{{"Name", "Damaged"}, {"GUID", damagedGuid}, {"URL", ""}, {"Version", 0}};
  writeFileBytes(settings / "catalog_shops.json",
                 jsonFileBytes(JsonValue{{"Shops", JsonValue::array({good, damaged})}}));

  auto w = startWindow(settings);
  EXPECT_GE(w->leather().cmbLeatherShop->findText("Readable"), 0);
  ASSERT_EQ(script().problems.size(), 1u);
  EXPECT_NE(script().problems[0].find("catalog_shops.json: 1 item(s)"), std::string::npos) << script().problems[0];
  closeWindow(w);

  const auto own = settings / "catalogs" / ("catalog_shop_" + damagedGuid + ".json");
  ASSERT_TRUE(std::filesystem::exists(own));
  EXPECT_EQ(parseJsonText(readFileBytes(own).substr(3))["Shops"][0], damaged) << "as it was read";
  script().problems.clear();
  w = startWindow(settings);
  EXPECT_GE(w->leather().cmbLeatherShop->findText("Readable"), 0);
  EXPECT_EQ(script().problems, std::vector<std::string>{"Some entries of the leather catalog could not be read and "
                                                        "are not shown. They stay in their files as they are.\n" +
                                                        own.string() + ": 1 item(s)"});
  closeWindow(w);
}

namespace {

// The bit depth a PNG's header states.
int pngBitDepth(const std::string& png)
{
  return png.size() > 24 ? static_cast<unsigned char>(png[24]) : 0;
}

// The selected leather's dialog closed with OK after the script had its way with it.
void editLeather(ui::LeatherController& leather, int row, std::function<void(ui::TfrmCatalogItem&)> change)
{
  leather.lbLeatherItems->setCurrentRow(row);
  script().dialogs.push_back([change](QDialog& d) {
    auto& form = dynamic_cast<ui::TfrmCatalogItem&>(d);
    change(form);
    form.Button1Click();
    return form.PressedButton() == 1;
  });
  leather.sbLeather_editLeatherClick();
}

} // namespace

// A leather opened and closed with OK, its picture and crop untouched, keeps the picture's bytes
// as stored, and its shop's file keeps its size; a 16-bit picture stays 16-bit, also when cropped.
TEST_F(LeatherWindowTest, AnUnchangedLeatherKeepsItsStoredPicture)
{
  const auto folder = makeScratchFolder("leather-deep");
  QImage deep(300, 200, QImage::Format_RGBA64);
  for (int y = 0; y < deep.height(); ++y)
    for (int x = 0; x < deep.width(); ++x)
      deep.setPixelColor(
          x, y, QColor::fromRgba64(qRgba64(quint16(x * 211 + 7), quint16(y * 317 + 3), quint16(x * y), 0xFFFF)));
  const QString file = QString::fromStdString((folder / "deep.png").string());
  ASSERT_TRUE(deep.save(file));
  ASSERT_EQ(pngBitDepth(readFileBytes(file.toStdString())), 16);

  script().dialogs.push_back(header("Deep shop"));
  leather().sbLeather_addShopClick();
  script().dialogs.push_back(header("Deep brand"));
  leather().sbLeather_addBrandClick();
  addLeather(leather(), "Deep 0", file);
  ASSERT_EQ(leather().lbLeatherItems->count(), 2);
  EXPECT_EQ(pngBitDepth(leather().itemAt(1)->pictureBytes()), 16) << "a new picture in its own depth";
  leather().waitForCatalogWrite();
  const auto shopFile = window->state().settings.FCatalogPath / leather().selectedShop()->fileName();
  const std::string stored = leather().itemAt(1)->pictureBytes();
  const auto size = std::filesystem::file_size(shopFile);

  for (const char* name : {"Deep 1", "Deep 2"}) {
    // A name of the same length: the file is written again, and only the picture could grow it.
    editLeather(leather(), 1, [name](ui::TfrmCatalogItem& form) { form.edName->setText(name); });
    leather().waitForCatalogWrite();
    ASSERT_EQ(leather().itemAt(1)->FName, name);
    EXPECT_TRUE(leather().itemAt(1)->pictureBytes() == stored) << "the stored picture, byte for byte";
    EXPECT_EQ(std::filesystem::file_size(shopFile), size) << name;
  }
  EXPECT_NE(readFileBytes(shopFile).find("Deep 2"), std::string::npos);

  editLeather(leather(), 1, [](ui::TfrmCatalogItem& form) { form.pictureView().setFrame({0, 0, 150, 100}); });
  leather().waitForPictureWork(); // encoded beside the window
  EXPECT_EQ(leather().itemAt(1)->pixelWidth(), 150u) << "a crop makes a new picture";
  EXPECT_EQ(pngBitDepth(leather().itemAt(1)->pictureBytes()), 16) << "in the picture's own depth";
}

// A leather whose picture the catalogue's budget left out at start is told then, and keeps its
// picture through an edit of its other fields: OK takes the edit, and the file keeps the text.
TEST_F(LeatherWindowTest, ALeatherWhosePictureTheBudgetLeftOutIsToldAndKeepsItThroughAnEdit)
{
  QImage photo(300, 200, QImage::Format_RGB32);
  photo.fill(QColor(150, 90, 40));
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(photo.save(&buffer, "PNG"));
  const std::string photoText = EncodeZippedPicture(png.toStdString(), "image.bmp");
  // Two pictures stating 100 million pixels each take every pixel of the budget: the photo after
  // them is left out.
  JsonValue items = JsonValue::array();
  const auto addItem = [&items](const std::string& name, const std::string& zipbmp) {
    items.push_back({{"Name", name},
                     {"GUID", NewGuidString()},
                     {"Category", ""},
                     {"UnitPrice", "0"},
                     {"UnitStr", ""},
                     {"URL", ""},
                     {"Memo", ""},
                     {"zipbmp", zipbmp},
                     {"dpi", "300"}});
  };
  addItem("Vast 1", zeroPaddedPictureText(10000, 10000, 1024));
  addItem("Vast 2", zeroPaddedPictureText(10000, 10000, 1024));
  addItem("Photo", photoText);
  const JsonValue exchange{
      {"meta", {{"file_type", "Skivora_Catalog_Data"}, {"version", "3.7.5"}}},
      {"shop",
       {{"Name", "Budget shop"},
        {"GUID", NewGuidString()},
        {"URL", ""},
        {"Memo", ""},
        {"Version", 0},
        {"Items",
         JsonValue::array(
             {{{"Name", "Budget brand"}, {"GUID", NewGuidString()}, {"URL", ""}, {"Memo", ""}, {"Items", items}}})}}}};
  TSK_CatalogDict imported;
  TSK_CatalogShop& shop = *ImportCatalogShopJson(imported, writeJsonText(exchange)).shop;
  const auto shopFile = window->state().settings.FCatalogPath / shop.getFileName();
  writeFileBytes(shopFile, CatalogShopFileBytes(shop, "3.7.5"));

  restart();
  ASSERT_EQ(script().problems.size(), 1u);
  EXPECT_NE(script().problems[0].find("1 leather picture(s) of this catalog are not shown"), std::string::npos)
      << script().problems[0];
  leather().cmbLeatherShop->setCurrentIndex(leather().cmbLeatherShop->findText("Budget shop"));
  ASSERT_EQ(leatherNames(leather()), (std::vector<std::string>{"Vast 1", "Vast 2", "Photo"}));
  ASSERT_TRUE(leather().itemAt(3)->pictureLeftOut());

  editLeather(leather(), 3, [this](ui::TfrmCatalogItem& form) {
    leather().waitForPictureWork(); // unpacked beside the window
    EXPECT_EQ(form.pictureView().picture().size(), QSize(300, 200)) << "shown for the edit";
    form.edName->setText("Photo, renamed");
  });
  EXPECT_EQ(script().problems.size(), 1u) << script().problems.back();
  EXPECT_EQ(leather().itemAt(3)->FName, "Photo, renamed");
  EXPECT_EQ(leather().itemAt(3)->zippedBitmapText(), photoText);
  leather().waitForCatalogWrite();
  TSK_CatalogDict read;
  ASSERT_TRUE(LoadCatalogShops(read, window->state().settings.FCatalogPath, {}));
  const TSK_CatalogShop* written = read.findShopByGUID(shop.FGUID);
  ASSERT_TRUE(written);
  const TSK_Catalog& kept = *written->Brands[0]->Items[2];
  EXPECT_EQ(kept.FName, "Photo, renamed");
  EXPECT_EQ(kept.zippedBitmapText(), photoText) << "its picture, as it was";
}

// A shop file damaged by hand while the window runs is kept aside before the next change
// replaces it, and the message names the backup written, beside an older one it leaves alone.
TEST_F(LeatherWindowTest, AShopFileDamagedWhileRunningIsToldWithTheBackupWritten)
{
  script().dialogs.push_back(header("Damaged shop"));
  leather().sbLeather_addShopClick();
  leather().waitForCatalogWrite();
  const auto shopFile = window->state().settings.FCatalogPath / leather().selectedShop()->fileName();
  writeFileBytes(shopFile.string() + ".bak", "an older backup");
  writeFileBytes(shopFile, "{\"Shops\": [ cut off by hand");
  script().dialogs.push_back([](QDialog& d) {
    dynamic_cast<ui::TfrmCatalogShop&>(d).memoMemo->setPlainText("after the damage");
    return true;
  });
  leather().sbLeather_editShopClick();
  leather().waitForCatalogWrite();
  ASSERT_EQ(script().problems.size(), 1u);
  EXPECT_NE(script().problems[0].find("kept as " + shopFile.string() + ".bak2,"), std::string::npos)
      << script().problems[0];
  EXPECT_EQ(readFileBytes(shopFile.string() + ".bak2"), "{\"Shops\": [ cut off by hand");
  EXPECT_EQ(readFileBytes(shopFile.string() + ".bak"), "an older backup");
  EXPECT_NE(readFileBytes(shopFile).find("after the damage"), std::string::npos);
}

// The list's pictures are decoded once, a new leather's picture not at all (it is at hand), and
// each is stretched once for the list's width: switching shops and an unchanged OK fill the list
// again without either.
TEST_F(LeatherWindowTest, ListPicturesAreDecodedOnceAndKept)
{
  key(Qt::Key_U, "u"); // the leather tab shows
  QListWidget& list = *leather().lbLeatherItems;
  // Every entry painted, in view or not, and its picture made beside the window.
  const auto paintList = [this, &list] {
    QApplication::processEvents();
    for (int row = 0; row < list.count(); ++row) list.itemWidget(list.item(row))->grab();
    leather().waitForPictureWork();
  };
  paintList();
  const int decodedAtStart = leather().pictureWork().decoded;
  EXPECT_EQ(decodedAtStart, 2) << "the starter brand's two leathers";

  const QString picture = pictureFile("leather-decoded-once", QColor(120, 80, 40));
  script().dialogs.push_back(header("Kept shop"));
  leather().sbLeather_addShopClick();
  script().dialogs.push_back(header("Kept brand"));
  leather().sbLeather_addBrandClick();
  for (const QString name : {"One", "Two", "Three"}) addLeather(leather(), name, picture);
  const int mine = leather().cmbLeatherShop->currentIndex();
  paintList();
  const ui::LeatherController::PictureWork shown = leather().pictureWork();
  EXPECT_EQ(shown.decoded, decodedAtStart) << "a new leather's picture is not decoded again";

  for (int round = 0; round < 3; ++round) {
    leather().cmbLeatherShop->setCurrentIndex(0);
    paintList();
    leather().cmbLeatherShop->setCurrentIndex(mine);
    paintList();
  }
  editLeather(leather(), 2, [](ui::TfrmCatalogItem&) {});
  paintList();
  const ui::LeatherController::PictureWork after = leather().pictureWork();
  EXPECT_EQ(after.decoded, shown.decoded);
  EXPECT_EQ(after.swatchesScaled, shown.swatchesScaled) << "each list picture stretched once for the list";
  EXPECT_EQ(list.count(), 4);
}

// The panel opens at its top, with Shop and Brand in view, whatever the panels shown before were
// scrolled to; on a screen of 1366 x 768 it is taller than the room it has.
TEST_F(LeatherWindowTest, ThePanelOpensAtItsTop)
{
  window->resize(1366, 768);
  auto* panels = window->findChild<QScrollArea*>("sbRightTabs");
  ASSERT_NE(panels, nullptr);
  QScrollBar& bar = *panels->verticalScrollBar();
  const auto inView = [&](QWidget* w) {
    QApplication::processEvents();
    const QRect at(w->mapTo(panels->viewport(), QPoint(0, 0)), w->size());
    return panels->viewport()->rect().contains(at);
  };
  key(Qt::Key_U, "u");
  ASSERT_TRUE(inView(leather().cmbLeatherShop));
  ASSERT_GT(bar.maximum(), 0) << "the panel scrolls at this size";
  bar.setValue(bar.maximum()); // down to the leather's description
  key(Qt::Key_P, "p");         // the pricking irons' panel, then back
  key(Qt::Key_U, "u");
  ASSERT_EQ(window->visibleRightTab(), "tabTop_Leather");
  EXPECT_EQ(bar.value(), 0);
  EXPECT_TRUE(inView(leather().cmbLeatherShop));
  EXPECT_TRUE(inView(leather().cmbLeatherBrand));
}

// A shop of many photo leathers: the start decodes none of them before the window shows, and the
// list then decodes the rows it shows, not the whole shop.
TEST_F(LeatherWindowTest, StartDecodesNoPhotoAndTheListOnlyTheRowsItShows)
{
  constexpr int kLeathers = 30;
  const auto settings = makeScratchFolder("leather-many-photos") / "skivora";
  {
    TSK_CatalogDict dict;
    auto shop = std::make_unique<TSK_CatalogShop>();
    shop->FName = "Photos";
    auto brand = std::make_unique<TSK_CatalogGroup>();
    QImage photo(40, 30, QImage::Format_RGB32);
    for (int i = 0; i < kLeathers; ++i) {
      photo.fill(QColor(i * 8, 100, 200 - i * 5));
      QByteArray png;
      QBuffer buffer(&png);
      buffer.open(QIODevice::WriteOnly);
      ASSERT_TRUE(photo.save(&buffer, "PNG"));
      auto item = std::make_unique<TSK_Catalog>();
      item->FName = "Photo " + std::to_string(i);
      ASSERT_TRUE(item->setPicture(png.toStdString()));
      brand->Items.push_back(std::move(item));
    }
    shop->Brands.push_back(std::move(brand));
    shop->FIsModified = true;
    dict.addShop(std::move(shop));
    std::filesystem::create_directories(settings / "catalogs");
    dict.saveShops(settings / "catalogs", "3.7.5");
  }
  window.reset();
  window = std::make_unique<ui::TfrmSkiv>(StartupEnvironment{settings, {}}, std::make_unique<LeatherPrompts>(script()));
  ASSERT_TRUE(window->FormCreate());
  ASSERT_EQ(leather().lbLeatherItems->count(), kLeathers + 1) << "the shop is listed";
  EXPECT_EQ(leather().pictureWork().decoded, 0) << "before the window shows";
  window->resize(1280, 800);
  window->show();
  key(Qt::Key_U, "u");
  QApplication::processEvents();
  // The rows in the list's view painted, as the window paints them.
  QListWidget& list = *leather().lbLeatherItems;
  for (int row = 0; row < list.count(); ++row)
    if (list.visualItemRect(list.item(row)).intersects(list.viewport()->rect()))
      list.itemWidget(list.item(row))->grab();
  leather().waitForPictureWork();
  const int decoded = leather().pictureWork().decoded;
  EXPECT_GT(decoded, 0) << "the rows in view";
  EXPECT_LT(decoded, kLeathers / 2) << "not the rows out of view";
}

// A photo taken whole into a new leather keeps the bytes of its file (a JPEG stays a JPEG of its
// size), and is written into the shop file so.
TEST_F(LeatherWindowTest, APhotoTakenWholeKeepsItsOwnBytes)
{
  const auto folder = makeScratchFolder("leather-jpeg");
  QImage photo(320, 200, QImage::Format_RGB32);
  for (int y = 0; y < photo.height(); ++y)
    for (int x = 0; x < photo.width(); ++x) photo.setPixel(x, y, qRgb((x * 7) & 255, (y * 5) & 255, (x + y) & 255));
  const QString file = QString::fromStdString((folder / "photo.jpg").string());
  ASSERT_TRUE(photo.save(file, "JPEG", 90));
  const std::string jpeg = readFileBytes(file.toStdString());

  script().dialogs.push_back(header("Jpeg shop"));
  leather().sbLeather_addShopClick();
  script().dialogs.push_back(header("Jpeg brand"));
  leather().sbLeather_addBrandClick();
  leather().itemDialog().chooseImageFile = [file] { return file; };
  script().dialogs.push_back([](QDialog& d) {
    auto& form = dynamic_cast<ui::TfrmCatalogItem&>(d);
    form.edName->setText("Whole photo");
    form.btnCatalogItemImportImageClick();
    form.btnCatalogItemMaxClick(); // the whole picture
    form.Button1Click();
    return form.PressedButton() == 1;
  });
  leather().sbLeather_addLeatherClick();
  ASSERT_EQ(leather().lbLeatherItems->count(), 2);
  EXPECT_TRUE(leather().itemAt(1)->pictureBytes() == jpeg) << "the file's own bytes";
  leather().waitForCatalogWrite();

  TSK_CatalogDict read;
  ASSERT_TRUE(read.loadShops(window->state().settings.FCatalogPath));
  const TSK_Catalog* stored = read.findCatalogItem(leather().itemAt(1)->FGUID);
  ASSERT_NE(stored, nullptr);
  EXPECT_TRUE(stored->pictureBytes() == jpeg) << "read back as written";
  EXPECT_EQ(stored->pixelWidth(), 320u);
}

// A picture that would make its shop's file larger than the program reads back is refused at the
// leather dialog's OK, naming the shop: the dialog stays, and nothing is added or written. (The
// limit is lowered from what the machine holds so that one photo passes it.)
TEST_F(LeatherWindowTest, APictureItsShopCannotTakeIsRefusedAtOkNamingTheShop)
{
  TSK_CatalogShop& shop = *leather().selectedShop();
  leather().catalog().setLargestFile(CatalogShopFileBytes(shop, "3.7.5").size() + (80 << 10));
  const std::vector<std::string> before = leatherNames(leather());
  leather().itemDialog().chooseImageFile = [] { return pictureFile("leather-too-large", QColor(120, 80, 40)); };
  int pressed = -1;
  script().dialogs.push_back([&pressed](QDialog& d) {
    auto& form = dynamic_cast<ui::TfrmCatalogItem&>(d);
    form.edName->setText("One photo too many");
    form.btnCatalogItemImportImageClick();
    form.Button1Click();
    pressed = form.PressedButton();
    form.Button2Click();
    return false;
  });
  leather().sbLeather_addLeatherClick();
  EXPECT_EQ(pressed, 0) << "the dialog stays open";
  ASSERT_EQ(script().notices.size(), 1u);
  EXPECT_NE(script().notices[0].find("This picture is not taken"), std::string::npos) << script().notices[0];
  EXPECT_NE(script().notices[0].find("\"Skivora starter leathers\""), std::string::npos) << script().notices[0];
  EXPECT_EQ(leatherNames(leather()), before);
  leather().waitForCatalogWrite();
  EXPECT_TRUE(script().problems.empty()) << script().problems[0];
}

// Another window keeps a shop's file busy: the change is told once, in the user's language (here
// German), with the shop named, what failed and that it is written at the next change or asked
// about at the close; the close asks in German too, and Yes, once the other let go, writes it.
TEST_F(LeatherWindowTest, AShopFileKeptBusyIsToldInTheUsersLanguageAtTheEditAndAtTheClose)
{
  window->ApplyLanguage("de");
  window->saveShopCatalogs(); // the starter shop's file is there
  const auto file = window->state().settings.FCatalogPath / leather().selectedShop()->fileName();
  auto other = std::make_unique<FileLock>(sideFileLockOf(file), std::chrono::milliseconds(0));
  ASSERT_TRUE(other->locked());
  renameLeather(leather(), 1, "Umbenannt");
  leather().waitForCatalogWrite();
  ASSERT_EQ(script().problems.size(), 1u);
  const std::string busy =
      file.string() + " kann nicht geschrieben werden: Ein anderes Fenster des Programms hielt die Datei belegt.";
  EXPECT_EQ(script().problems[0],
            "Der Händler „Skivora starter leathers“ des Lederkatalogs:\n" + busy +
                "\nDie Änderung wird bei der nächsten Änderung erneut geschrieben; kann sie beim "
                "Schließen des Programms noch immer nicht geschrieben werden, werden Sie gefragt.");

  script().answers = {true};
  script().onQuestion = [&other] { other.reset(); };
  window->state().document.MarkModified(false);
  window->close();
  ASSERT_EQ(script().questions.size(), 1u);
  EXPECT_EQ(script().questions[0].rfind("Der Händler „Skivora starter leathers“ des Lederkatalogs:\n" + busy, 0), 0u)
      << script().questions[0];
  EXPECT_EQ(script().questions[0].find("Cannot"), std::string::npos) << script().questions[0];
  TSK_CatalogDict read;
  ASSERT_TRUE(read.loadShops(file.parent_path()));
  EXPECT_EQ(read.shops()[0]->Brands[0]->Items[0]->FName, "Umbenannt");
}

// A shop that grew past what the program reads back (here through its memo, the limit lowered) is
// told with its name at the edit, without the promise of a later write; the close tells that its
// changes are lost and asks nothing, as no retry can write it.
TEST_F(LeatherWindowTest, AShopTooLargeToWriteIsToldAsLostAtTheCloseWithoutARetry)
{
  TSK_CatalogShop& shop = *leather().selectedShop();
  leather().catalog().setLargestFile(CatalogShopFileBytes(shop, "3.7.5").size() + 1000);
  script().dialogs.push_back([](QDialog& d) {
    dynamic_cast<ui::TfrmCatalogShop&>(d).memoMemo->setPlainText(QString(4000, 'm'));
    return true;
  });
  leather().sbLeather_editShopClick();
  leather().waitForCatalogWrite();
  ASSERT_EQ(script().problems.size(), 1u);
  EXPECT_EQ(script().problems[0].rfind("The shop \"Skivora starter leathers\" of the leather catalog:\n", 0), 0u)
      << script().problems[0];
  EXPECT_EQ(script().problems[0].find("written again"), std::string::npos) << script().problems[0];

  window->state().document.MarkModified(false);
  window->close();
  EXPECT_TRUE(script().questions.empty()) << script().questions[0];
  ASSERT_EQ(script().problems.size(), 2u);
  EXPECT_NE(script().problems[1].find("\"Skivora starter leathers\""), std::string::npos) << script().problems[1];
  EXPECT_NE(script().problems[1].find("its changes are lost"), std::string::npos) << script().problems[1];
}

// Another window holds the catalogue index's lock while this window adds a shop and closes: the
// close asks in the window's language what No loses, which is only the shops' order, and that
// holds: the new shop is there at the next start.
TEST_F(LeatherWindowTest, ABusyCatalogIndexAtCloseAsksWhatNoLosesAndLosesNoShop)
{
  window->ApplyLanguage("de");
  window->saveShopCatalogs();
  const auto index = window->state().settings.FCatalogPath / kShopIndexFileName;
  auto other = std::make_unique<FileLock>(sideFileLockOf(index), std::chrono::milliseconds(0));
  ASSERT_TRUE(other->locked());
  script().dialogs.push_back(header("Neuer Händler"));
  leather().sbLeather_addShopClick();
  leather().waitForCatalogWrite();
  script().problems.clear();
  script().answers = {false};
  window->state().document.MarkModified(false);
  window->close();
  ASSERT_EQ(script().questions.size(), 1u);
  const std::string& question = script().questions[0];
  EXPECT_NE(question.find("Kein Händler geht verloren: Nur die in diesem Fenster festgelegte Reihenfolge der "
                          "Händlerliste wird nicht beibehalten."),
            std::string::npos)
      << question;
  EXPECT_EQ(question.find("diese Änderung geht verloren"), std::string::npos) << question;
  other.reset();
  TSK_CatalogDict read;
  ASSERT_TRUE(read.loadShops(index.parent_path()));
  EXPECT_NE(read.findShopByGUID(leather().catalog().shops().back()->FGUID), nullptr);
}

// A shop deleted while another window keeps its file busy: the message names the shop and its
// deletion, in the window's language, rather than a file that "cannot be written".
TEST_F(LeatherWindowTest, ADeletionKeptBusyNamesTheShopAndTheDeletion)
{
  window->ApplyLanguage("de");
  window->saveShopCatalogs();
  const auto file = window->state().settings.FCatalogPath / leather().selectedShop()->fileName();
  auto other = std::make_unique<FileLock>(sideFileLockOf(file), std::chrono::milliseconds(0));
  ASSERT_TRUE(other->locked());
  script().answers = {true};
  leather().sbLeather_deleteShopClick();
  leather().waitForCatalogWrite();
  ASSERT_EQ(script().problems.size(), 1u);
  EXPECT_EQ(script().problems[0].rfind("Der Händler „Skivora starter leathers“ ist aus dem Lederkatalog gelöscht, "
                                       "aber seine Datei kann jetzt nicht entfernt werden: Ein anderes Fenster des "
                                       "Programms hält sie belegt.",
                                       0),
            0u)
      << script().problems[0];
  EXPECT_EQ(script().problems[0].find("geschrieben werden:"), std::string::npos) << script().problems[0];
  other.reset();
  window->state().document.MarkModified(false);
  window->close();
  EXPECT_FALSE(std::filesystem::exists(file)) << "removed at the close";
}

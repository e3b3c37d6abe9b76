// Leather pictures in the window:
// - a photo whose metadata turns it (EXIF orientation 3; 6 on a square photo) is stored as it was
//   shown, and shows the same after a restart;
// - no picture work holds the window: a list row shows its picture once it is decoded beside the
//   window; a crop's picture is encoded beside it and stored once ready, also when a write of its
//   shop ran meanwhile; the leather dialog opens before its photo is decoded; the first fill with
//   a photo is made beside the window; export and import run beside it with a busy indication and
//   give the shop back as it was; closing while a decode runs waits for it.
#include "canvas/CanvasScene.h"
#include "canvas/ui/CanvasWidget.h"
#include "document/Options.h"
#include "document/SettingsState.h"
#include "document/ui/NumberBox.h"
#include "shell/CatalogFiles.h"
#include "shell/ui/LeatherController.h"
#include "shell/ui/PictureFiles.h"
#include "shell/ui/TfrmCatalogItem.h"
#include "support/MainWindowFixture.h"
#include "support/ShapeFactory.h"

#include <QBuffer>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <deque>

using namespace skivora;
using namespace skivora::test;

namespace {

// Each dialog is handed to the next script; questions are answered Yes.
struct Scripts {
  std::deque<std::function<bool(QDialog&)>> dialogs;
  std::vector<std::string> problems;
};

Scripts& scripts()
{
  static Scripts s;
  return s;
}

class ScriptPrompts : public AgreeingPrompts {
public:
  bool askYesNo(QWidget*, const QString&) override { return true; }
  bool showDialog(QDialog& dialog) override
  {
    if (scripts().dialogs.empty()) return false;
    auto fill = std::move(scripts().dialogs.front());
    scripts().dialogs.pop_front();
    return fill(dialog);
  }
  void showProblem(QWidget*, const QString& text) override { scripts().problems.push_back(text.toStdString()); }
};

class Files final : public ui::CatalogFileChooser {
public:
  QString file;
  QString exportFile(const QString&) override { return file; }
  QString importFile() override { return file; }
};

std::string pngOf(const QImage& picture)
{
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(picture.save(&buffer, "PNG"));
  return png.toStdString();
}

// A picture whose every part differs: a turn or a mirror shows.
QImage unevenPicture(QSize size)
{
  QImage picture(size, QImage::Format_RGB32);
  for (int y = 0; y < size.height(); ++y)
    for (int x = 0; x < size.width(); ++x)
      picture.setPixel(x, y, qRgb(x * 255 / size.width(), y * 255 / size.height(), x < size.width() / 3 ? 220 : 30));
  return picture;
}

// The JPEG with an EXIF segment holding only the orientation tag, right after its start marker.
std::string withOrientation(const std::string& jpeg, int orientation)
{
  std::string tiff("MM\0\x2A\0\0\0\x08", 8);          // big-endian, first directory at 8
  tiff += std::string("\0\x01", 2);                   // one entry
  tiff += std::string("\x01\x12\0\x03\0\0\0\x01", 8); // orientation, a SHORT, one value
  tiff += std::string{'\0', char(orientation), '\0', '\0'};
  tiff += std::string(4, '\0'); // no next directory
  const std::string body = std::string("Exif\0\0", 6) + tiff;
  const size_t length = body.size() + 2;
  const std::string segment = std::string("\xFF\xE1", 2) + char(length >> 8) + char(length & 0xFF) + body;
  return jpeg.substr(0, 2) + segment + jpeg.substr(2);
}

class LeatherPictureWorkTest : public MainWindowFixture {
protected:
  LeatherPictureWorkTest() : MainWindowFixture("leather-pictures", [] { return std::make_unique<ScriptPrompts>(); }) {}
  void SetUp() override
  {
    scripts() = Scripts{};
    MainWindowFixture::SetUp();
  }
  ui::LeatherController& leather() { return window->leather(); }

  void restart() { restartWindow(); }

  // A shop of one brand whose leathers have these pictures, written before the window starts.
  void startWithShop(const std::vector<std::string>& pictures)
  {
    const auto catalogs = window->state().settings.FCatalogPath;
    TSK_CatalogDict dict;
    auto shop = std::make_unique<TSK_CatalogShop>();
    shop->FName = "Photo shop";
    auto brand = std::make_unique<TSK_CatalogGroup>();
    brand->FName = "Photo brand";
    for (size_t i = 0; i < pictures.size(); ++i) {
      auto item = std::make_unique<TSK_Catalog>();
      item->FName = "Photo " + std::to_string(i);
      ASSERT_TRUE(item->setPicture(pictures[i]));
      brand->Items.push_back(std::move(item));
    }
    shop->Brands.push_back(std::move(brand));
    shop->FIsModified = true;
    dict.addShop(std::move(shop));
    std::filesystem::create_directories(catalogs);
    dict.saveShops(catalogs, "3.7.5");
    restart();
    key(Qt::Key_U, "u"); // the leather tab shows
    selectShop("Photo shop");
  }

  void selectShop(const QString& name)
  {
    leather().cmbLeatherShop->setCurrentIndex(leather().cmbLeatherShop->findText(name));
    ASSERT_EQ(leather().cmbLeatherShop->currentText(), name);
  }

  void addShopAndBrand(const QString& name)
  {
    scripts().dialogs.push_back([name](QDialog& d) {
      dynamic_cast<ui::TfrmCatalogShop&>(d).edName->setText(name);
      return true;
    });
    leather().sbLeather_addShopClick();
    scripts().dialogs.push_back([name](QDialog& d) {
      dynamic_cast<ui::TfrmCatalogShop&>(d).edName->setText(name + " brand");
      return true;
    });
    leather().sbLeather_addBrandClick();
  }

  // A leather added with the picture of the file; form: what the script does before OK.
  void addLeather(const QString& name, const QString& file, std::function<void(ui::TfrmCatalogItem&)> form)
  {
    leather().itemDialog().chooseImageFile = [file] { return file; };
    scripts().dialogs.push_back([name, form](QDialog& d) {
      auto& dialog = dynamic_cast<ui::TfrmCatalogItem&>(d);
      dialog.edName->setText(name);
      dialog.btnCatalogItemImportImageClick();
      form(dialog);
      dialog.Button1Click();
      return dialog.PressedButton() == 1;
    });
    leather().sbLeather_addLeatherClick();
  }

  // The picture part of a list row as painted now.
  QImage rowPicture(int row)
  {
    QListWidget& list = *leather().lbLeatherItems;
    list.scrollToItem(list.item(row));
    QWidget* entry = list.itemWidget(list.item(row));
    auto* picture = entry->findChild<QWidget*>("imgLeatherItem");
    return picture->grab().toImage();
  }
};

} // namespace

TEST_F(LeatherPictureWorkTest, APhotoTurnedByItsMetadataIsStoredAsShown)
{
  struct Case {
    int orientation;
    QSize size;
  };
  const Case cases[] = {{3, {320, 200}}, {6, {240, 240}}};
  const auto folder = makeScratchFolder("leather-turned-photos");
  addShopAndBrand("Turned");
  std::vector<QImage> shown;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.orientation);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(unevenPicture(c.size).save(&buffer, "JPEG", 95));
    const std::string turned = withOrientation(jpeg.toStdString(), c.orientation);
    ASSERT_TRUE(ui::metadataTurnsPicture(turned));
    const auto file = folder / ("photo" + std::to_string(c.orientation) + ".jpg");
    writeFileBytes(file, turned);
    addLeather(QString("Turned %1").arg(c.orientation), QString::fromStdString(file.string()),
               [&shown](ui::TfrmCatalogItem& d) {
                 d.btnCatalogItemMaxClick(); // the whole photo
                 shown.push_back(d.pictureView().picture().convertToFormat(QImage::Format_RGB32));
               });
    ASSERT_EQ(shown.size(), size_t(&c - cases + 1));
    EXPECT_NE(shown.back(), ui::decodeModelPicture(jpeg.toStdString()).convertToFormat(QImage::Format_RGB32))
        << "shown turned";
  }
  leather().waitForPictureWork();
  leather().waitForCatalogWrite();
  restart();
  selectShop("Turned");
  ASSERT_EQ(leather().lbLeatherItems->count(), 3);
  for (int row = 1; row <= 2; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(leather().pictureOf(*leather().itemAt(row)).convertToFormat(QImage::Format_RGB32), shown[size_t(row - 1)])
        << "the picture shown is the picture stored";
  }
}

TEST_F(LeatherPictureWorkTest, AListRowShowsItsPictureOnceItIsDecodedBesideTheWindow)
{
  QImage green(40, 30, QImage::Format_RGB32);
  green.fill(QColor(20, 200, 40));
  startWithShop({pngOf(green), pngOf(green)});
  const QImage before = rowPicture(1);
  EXPECT_NE(before.pixelColor(before.width() / 2, before.height() / 2), QColor(20, 200, 40))
      << "the first paint does not wait for the decode";
  leather().waitForPictureWork();
  const QImage after = rowPicture(1);
  EXPECT_EQ(after.pixelColor(after.width() / 2, after.height() / 2), QColor(20, 200, 40));
  // Closing while a row's decode may still run waits for it.
  rowPicture(2);
  window->state().document.MarkModified(false);
  window.reset();
  window = std::make_unique<ui::TfrmSkiv>(StartupEnvironment{makeSettingsFolderWithoutDemo("leather-pictures-2"), {}},
                                          std::make_unique<ScriptPrompts>());
  ASSERT_TRUE(window->FormCreate());
}

TEST_F(LeatherPictureWorkTest, ACropIsStoredOnceItsPictureIsEncodedAndAWriteMeanwhileLosesNothing)
{
  const auto folder = makeScratchFolder("leather-crop");
  const QImage photo = unevenPicture({1200, 1000});
  const auto file = folder / "photo.png";
  writeFileBytes(file, pngOf(photo));
  addShopAndBrand("Crop");
  addLeather("Cropped", QString::fromStdString(file.string()), [](ui::TfrmCatalogItem& d) {
    d.pictureView().setFrame({100, 200, 700, 800});
  });
  ASSERT_EQ(leather().lbLeatherItems->count(), 2) << "listed at once";
  TSK_Catalog& item = *leather().itemAt(1);
  EXPECT_FALSE(item.hasPicture()) << "the dialog does not wait for the encoding";
  EXPECT_EQ(leather().pictureOf(item).size(), QSize(600, 600)) << "shown meanwhile";
  // A write of the shop while the picture is being encoded.
  scripts().dialogs.push_back([](QDialog& d) {
    dynamic_cast<ui::TfrmCatalogShop&>(d).memoMemo->setPlainText("written meanwhile");
    return true;
  });
  leather().sbLeather_editShopClick();
  leather().waitForCatalogWrite();
  leather().waitForPictureWork();
  EXPECT_EQ(item.pixelWidth(), 600u);
  leather().waitForCatalogWrite();

  TSK_CatalogDict read;
  ASSERT_TRUE(read.loadShops(window->state().settings.FCatalogPath));
  const TSK_Catalog* stored = read.findCatalogItem(item.FGUID);
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(read.findShopByCatalogItem(stored)->FMemo, "written meanwhile");
  ASSERT_TRUE(stored->hasPicture()) << "the write meanwhile did not lose the picture";
  EXPECT_EQ(ui::decodeModelPicture(stored->pictureBytes()).convertToFormat(QImage::Format_RGB32),
            photo.copy(100, 200, 600, 600));
}

TEST_F(LeatherPictureWorkTest, TheLeatherDialogOpensBeforeItsPhotoIsDecoded)
{
  const QImage photo = unevenPicture({1400, 1000});
  const std::string png = pngOf(photo);
  startWithShop({png});
  leather().lbLeatherItems->setCurrentRow(1);
  bool shownAtOnce = true;
  QSize shownLater;
  scripts().dialogs.push_back([&](QDialog& d) {
    auto& dialog = dynamic_cast<ui::TfrmCatalogItem&>(d);
    shownAtOnce = dialog.pictureView().picture().size() == QSize(1400, 1000);
    leather().waitForPictureWork();
    shownLater = dialog.pictureView().picture().size();
    dialog.edName->setText("Renamed");
    dialog.Button1Click();
    return dialog.PressedButton() == 1;
  });
  leather().sbLeather_editLeatherClick();
  EXPECT_FALSE(shownAtOnce) << "the dialog does not wait for the decode";
  EXPECT_EQ(shownLater, QSize(1400, 1000));
  EXPECT_EQ(leather().itemAt(1)->FName, "Renamed");
  EXPECT_TRUE(leather().itemAt(1)->pictureBytes() == png) << "the stored picture kept";

  // OK before the picture is there keeps it too.
  scripts().dialogs.push_back([](QDialog& d) {
    auto& dialog = dynamic_cast<ui::TfrmCatalogItem&>(d);
    dialog.edName->setText("Renamed again");
    dialog.Button1Click();
    return dialog.PressedButton() == 1;
  });
  leather().sbLeather_editLeatherClick();
  EXPECT_EQ(leather().itemAt(1)->FName, "Renamed again");
  EXPECT_TRUE(leather().itemAt(1)->pictureBytes() == png);
}

TEST_F(LeatherPictureWorkTest, TheFirstFillWithAPhotoIsMadeBesideTheWindow)
{
  QImage photo(1400, 1000, QImage::Format_RGB32);
  photo.fill(QColor(200, 40, 40));
  startWithShop({pngOf(photo)});
  std::unique_ptr<TSK_Path> rect = makeTemplate({5, 5, 45, 35}, doc().getNextID());
  rect->SetSelected(true);
  TSK_Path& shape = *rect;
  doc().add(std::move(rect), 0);
  leather().listItemLeatherClick(1);
  ASSERT_EQ(shape.FCatalogGUID, leather().itemAt(1)->FGUID);
  shape.SetSelected(false);
  const QPoint inside = px({25, 20}).toPoint();
  const QImage first = window->canvas().pbox->renderToImage(600, 500);
  EXPECT_NE(QColor(first.pixel(inside)).red(), 200) << "the first paint does not wait for the photo";
  leather().waitForPictureWork();
  const QImage then = window->canvas().pbox->renderToImage(600, 500);
  EXPECT_EQ(QColor(then.pixel(inside)).red(), 200);
}

TEST_F(LeatherPictureWorkTest, ExportAndImportRunBesideTheWindowAndGiveTheShopBack)
{
  QImage photo = unevenPicture({300, 200});
  startWithShop({pngOf(photo), pngOf(photo.mirrored())});
  Files files;
  files.file = QString::fromStdString((makeScratchFolder("leather-exchange") / "shop.ctlg").string());
  leather().setFileChooser(&files);
  const auto transfer = [this] {
    auto* progress = window->findChild<QProgressDialog*>("pgCatalogTransfer");
    return progress && progress->isVisible();
  };
  leather().actExportCatalogExecute();
  EXPECT_TRUE(transfer()) << "a busy indication while the export runs";
  leather().waitForPictureWork();
  EXPECT_FALSE(transfer());
  TSK_CatalogShop& exported = *leather().selectedShop();
  const std::string bytes = test::readFileBytes(files.file.toStdString());
  EXPECT_EQ(bytes, CatalogExchangeBytes(exported, kAppVersion));

  scripts().dialogs.clear();
  leather().sbLeather_deleteShopClick();
  ASSERT_EQ(leather().cmbLeatherShop->findText("Photo shop"), -1);
  leather().actImportCatalogExecute();
  EXPECT_TRUE(transfer()) << "a busy indication while the import runs";
  leather().waitForPictureWork();
  EXPECT_FALSE(transfer());
  selectShop("Photo shop");
  EXPECT_EQ(CatalogExchangeBytes(*leather().selectedShop(), kAppVersion), bytes) << "the shop as it was";
  EXPECT_TRUE(scripts().problems.empty()) << scripts().problems.front();
  leather().setFileChooser(nullptr);
}

// The leather dialog's photo is held only while the dialog shows it: opening the dialogs of a
// shop's photos one after the other, and adding new ones, leaves no whole picture held once the
// pictures are stored (the list keeps its small pictures, the canvas fills none here).
TEST_F(LeatherPictureWorkTest, LeatherDialogsKeepNoPhotoOnceClosed)
{
  const QImage photo = unevenPicture({1400, 1000});
  startWithShop({pngOf(photo), pngOf(photo.mirrored()), pngOf(photo.transformed(QTransform().rotate(180)))});
  leather().waitForPictureWork();
  EXPECT_EQ(leather().wholePicturesHeld(), 0) << "the list holds only its own pictures";
  for (int row = 1; row <= 3; ++row) {
    leather().lbLeatherItems->setCurrentRow(row);
    int heldWhileShown = 0;
    scripts().dialogs.push_back([&](QDialog& d) {
      auto& dialog = dynamic_cast<ui::TfrmCatalogItem&>(d);
      leather().waitForPictureWork();
      heldWhileShown = leather().wholePicturesHeld();
      dialog.Button1Click();
      return dialog.PressedButton() == 1;
    });
    leather().sbLeather_editLeatherClick();
    EXPECT_EQ(heldWhileShown, 1) << "the dialog's own, row " << row;
    leather().waitForPictureWork();
    EXPECT_EQ(leather().wholePicturesHeld(), 0) << "after the dialog of row " << row;
  }
  // New leathers: each photo is held until it is stored, then let go.
  const auto folder = makeScratchFolder("leather-dialog-keeps-none");
  const auto file = folder / "photo.png";
  writeFileBytes(file, pngOf(photo));
  for (const QString name : {"New one", "New two"})
    addLeather(name, QString::fromStdString(file.string()), [](ui::TfrmCatalogItem& d) {
      d.pictureView().setFrame({0, 0, 1200, 900});
    });
  QApplication::processEvents();
  leather().waitForPictureWork();
  for (int row = 0; row < leather().lbLeatherItems->count(); ++row) rowPicture(row);
  leather().waitForPictureWork();
  EXPECT_EQ(leather().lbLeatherItems->count(), 6);
  EXPECT_EQ(leather().wholePicturesHeld(), 0);
  EXPECT_EQ(leather().itemAt(5)->pixelWidth(), 1200u);
}

// A new leather is never written without the picture the user gave it: a write while its picture
// is being encoded (a kill then would leave that file) leaves the leather out, and the write after
// the encoding stores it with its picture. A leather that has no picture all the same (written so
// by an older version) takes a new one in its dialog.
TEST_F(LeatherPictureWorkTest, ANewLeatherIsNeverWrittenWithoutItsPicture)
{
  const auto folder = makeScratchFolder("leather-never-without-picture");
  const QImage photo = unevenPicture({1200, 1000});
  const auto file = folder / "photo.png";
  writeFileBytes(file, pngOf(photo));
  addShopAndBrand("Kill");
  addLeather("Being encoded", QString::fromStdString(file.string()), [](ui::TfrmCatalogItem& d) {
    d.pictureView().setFrame({100, 100, 900, 900});
  });
  const std::string guid = leather().itemAt(1)->FGUID;
  // The write the OK started, before the encoding's result is taken: what a kill leaves.
  leather().waitForCatalogWrite();
  {
    TSK_CatalogDict read;
    ASSERT_TRUE(read.loadShops(window->state().settings.FCatalogPath));
    const TSK_Catalog* written = read.findCatalogItem(guid);
    EXPECT_TRUE(!written || written->hasPicture()) << "written without its picture";
  }
  leather().waitForPictureWork();
  leather().waitForCatalogWrite();
  TSK_CatalogDict read;
  ASSERT_TRUE(read.loadShops(window->state().settings.FCatalogPath));
  const TSK_Catalog* written = read.findCatalogItem(guid);
  ASSERT_NE(written, nullptr);
  ASSERT_TRUE(written->hasPicture());
  EXPECT_EQ(written->pixelWidth(), 800u);

  // A leather without a picture: its dialog takes a new one, and OK stores it.
  TSK_Catalog& bare = *leather().itemAt(1);
  bare.clearPicture();
  leather().lbLeatherItems->setCurrentRow(1);
  leather().itemDialog().chooseImageFile = [file] { return QString::fromStdString(file.string()); };
  scripts().dialogs.push_back([](QDialog& d) {
    auto& dialog = dynamic_cast<ui::TfrmCatalogItem&>(d);
    dialog.btnCatalogItemImportImageClick();
    dialog.Button1Click();
    return dialog.PressedButton() == 1;
  });
  leather().sbLeather_editLeatherClick();
  leather().waitForPictureWork();
  EXPECT_TRUE(leather().itemAt(1)->hasPicture());
}

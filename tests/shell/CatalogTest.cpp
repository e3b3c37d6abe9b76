// The leather catalogue and its files:
// - items, brands and shops write their keys in a fixed order, prices and resolutions as float
//   text, pictures as "zipbmp" only when there is one;
// - an object missing a required key, or with a GUID that is no GUID, is skipped and the rest load;
//   the file is named with how many it skipped, and a saved shop writes them back as they came;
//   a file that is not JSON is told, keeps its place in the index and is never written over;
// - shop files load in the index's order, then the unlisted ones; index lines naming a path are
//   skipped; the older single file is the fallback and is written as shop files at exit;
// - an import refuses a release that is not newer than an installed downloaded one, always
//   replaces the user's own (Version 0), and changes nothing for a text that holds no shop;
// - the pictures of one catalogue share a budget: those beyond it are left out (their texts kept),
//   and a download's shop and release are read without unpacking a picture;
// - two copies writing one shop keep each other's added, changed and deleted brands and leathers
//   (the last writer wins a leather both changed) and the order of leathers and shops one of them
//   set; a copy that changed nothing writes nothing,
//   changes go into the file the shop came from, a shop file missing at write time is written
//   whole, and shops deleted after the older file moved out never come back from it;
// - a new shop or brand takes its dialog's name and link trimmed ("No name" when empty), an
//   edited one takes every text as typed; a leather's name is trimmed and defaulted both ways.
#include "shell/Catalog.h"

#include "document/BuiltInArchives.h"
#include "document/FileReplace.h"
#include "platform/Base64.h"
#include "platform/Guid.h"
#include "platform/Json.h"
#include "platform/ZipArchive.h"
#include "shell/CatalogFiles.h"
#include "shell/CatalogWriteQueue.h"
#include "shell/UpdateCheck.h"
#include "support/HostilePictures.h"
#include "support/PictureBytes.h"
#include "support/Processes.h"
#include "support/TestEnvironment.h"
#include "translations/LanguageTable.h"
#include "translations/TMultiLang.h"

#include <condition_variable>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <mutex>
#include <random>

namespace skivora {
namespace {

namespace fs = std::filesystem;

constexpr const char* kGuidA = "{11111111-1111-4111-8111-111111111111}";
constexpr const char* kGuidB = "{22222222-2222-4222-8222-222222222222}";
constexpr const char* kGuidC = "{33333333-3333-4333-8333-333333333333}";
constexpr const char* kItemGuid = "{AAAAAAAA-0000-4000-8000-000000000001}";

// The first bytes of a PNG of the given size: all the model looks at.
std::string pngHeader(uint32_t w, uint32_t h)
{
  std::string b = "\x89PNG\r\n\x1a\n";
  b += std::string("\0\0\0\x0dIHDR", 8);
  for (uint32_t v : {w, h})
    for (int shift = 24; shift >= 0; shift -= 8) b += char((v >> shift) & 0xFF);
  b += std::string(5, '\0');
  return b;
}

JsonValue itemJson(const std::string& name, const std::string& guid)
{
  return JsonValue{{"Name", name}, {"GUID", guid}, {"Category", "Leather"}, {"UnitPrice", "0.0"}, {"UnitStr", ""},
                   {"URL", ""},    {"Memo", ""}};
}

JsonValue shopJson(const std::string& name, const std::string& guid, int version, JsonValue brands)
{
  return JsonValue{{"Name", name}, {"GUID", guid}, {"URL", ""}, {"Memo", ""}, {"Version", version}, {"Items", brands}};
}

JsonValue brandJson(const std::string& name, JsonValue items)
{
  return JsonValue{{"Name", name}, {"GUID", NewGuidString()}, {"URL", ""}, {"Memo", ""}, {"Items", items}};
}

void writeShopFile(const fs::path& file, const std::vector<JsonValue>& shops)
{
  JsonValue root{{"meta", {{"file_type", "Skivora_CatalogShops"}, {"version", "3.7.5"}}}, {"Shops", shops}};
  test::writeFileBytes(file, jsonFileBytes(root));
}

std::vector<std::string> shopNames(const TSK_CatalogDict& dict)
{
  std::vector<std::string> names;
  for (const auto& shop : dict.shops()) names.push_back(shop->FName);
  return names;
}

std::string exchangeText(const std::string& name, const std::string& guid, int version)
{
  const JsonValue root{{"meta", {{"file_type", "Skivora_Catalog_Data"}, {"version", "3.7.5"}}},
                       {"shop", shopJson(name, guid, version, JsonValue::array({brandJson("b", JsonValue::array())}))}};
  return writeJsonText(root);
}

TEST(CatalogItem, WritesItsKeysInOrderWithFloatTexts)
{
  TSK_Catalog item(kItemGuid);
  item.FName = "Veg-tan";
  item.FCategory = "Leather";
  item.FUnitPrice = 1500.0f;
  item.FUnitStr = "dm2";
  EXPECT_EQ(writeJsonText(item.ToJson()),
            R"({"Name":"Veg-tan","GUID":"{AAAAAAAA-0000-4000-8000-000000000001}","Category":"Leather",)"
            R"("UnitPrice":"1500.0","UnitStr":"dm2","URL":"","Memo":"","dpi":"300.0"})")
      << "no picture: no \"zipbmp\"";
  item.FUnitPrice = 0.0f;
  item.FImageDPI = 254.5f;
  const JsonValue j = item.ToJson();
  EXPECT_EQ(j["UnitPrice"], "0.0");
  EXPECT_EQ(j["dpi"], "254.5");
}

TEST(CatalogItem, APictureIsAZippedPngNamedImageBmpAndReadsBack)
{
  TSK_Catalog item(kItemGuid);
  ASSERT_TRUE(item.setPicture(pngHeader(600, 300)));
  const JsonValue j = item.ToJson();
  const std::vector<std::string> keys = {"Name", "GUID", "Category", "UnitPrice", "UnitStr",
                                         "URL",  "Memo", "zipbmp",   "dpi"};
  std::vector<std::string> written;
  for (auto it = j.begin(); it != j.end(); ++it) written.push_back(it.key());
  EXPECT_EQ(written, keys);
  const ZipReader zip(*Base64Decode(j["zipbmp"].get<std::string>()));
  ASSERT_EQ(zip.entries().size(), 1u);
  EXPECT_EQ(zip.entries()[0].name, "image.bmp");

  TSK_Catalog read;
  const JsonDocument doc = JsonDocument::fromValue(j);
  ASSERT_TRUE(read.loadJson(doc.root()));
  EXPECT_EQ(read.FGUID, kItemGuid);
  EXPECT_EQ(read.pixelWidth(), 600u);
  EXPECT_EQ(read.pixelHeight(), 300u);

  // Any single entry name is taken.
  TSK_Catalog other;
  EXPECT_TRUE(other.decodeZippedBitmap(Base64Encode(WriteZip({{"leather.png", pngHeader(4, 5), 315532800}}), 76)));
  EXPECT_EQ(other.pixelHeight(), 5u);
}

TEST(CatalogItem, KeepsAPictureTextItCannotShowUntilThePictureChanges)
{
  const std::string twoEntries =
      Base64Encode(WriteZip({{"a", pngHeader(2, 2), 315532800}, {"b", pngHeader(2, 2), 315532800}}), 76);
  JsonValue j = itemJson("odd", kItemGuid);
  j["zipbmp"] = twoEntries;
  TSK_Catalog item;
  const JsonDocument doc = JsonDocument::fromValue(j);
  ASSERT_TRUE(item.loadJson(doc.root()));
  EXPECT_FALSE(item.hasPicture());
  EXPECT_EQ(item.ToJson()["zipbmp"], twoEntries);
  ASSERT_TRUE(item.setPicture(pngHeader(3, 3)));
  EXPECT_NE(item.ToJson()["zipbmp"], twoEntries);
}

TEST(CatalogItem, ResolutionMissingOrZeroIsThreeHundredAndTheGuidIsRead)
{
  struct Case {
    JsonValue dpi;
    float expected;
  };
  const std::vector<Case> cases = {{nullptr, 300.0f}, {"0", 300.0f}, {"0.0", 300.0f}, {"254", 254.0f}, {"-1", -1.0f}};
  for (size_t i = 0; i < cases.size(); ++i) {
    JsonValue j = itemJson("x", "{aaaaaaaa-0000-4000-8000-000000000001}");
    if (!cases[i].dpi.is_null()) j["dpi"] = cases[i].dpi;
    TSK_Catalog item;
    const JsonDocument doc = JsonDocument::fromValue(j);
    ASSERT_TRUE(item.loadJson(doc.root())) << i;
    EXPECT_EQ(item.FImageDPI, cases[i].expected) << i;
    EXPECT_EQ(item.FGUID, kItemGuid) << "upper case";
  }
}

TEST(CatalogItem, AnItemMissingARequiredKeyOrWithABadGuidIsRefused)
{
  for (const char* key : {"Name", "GUID", "Category", "UnitPrice", "UnitStr", "URL", "Memo"}) {
    JsonValue j = itemJson("x", kItemGuid);
    j.erase(key);
    TSK_Catalog item;
    const JsonDocument doc = JsonDocument::fromValue(j);
    EXPECT_FALSE(item.loadJson(doc.root())) << key;
  }
  for (const char* guid :
       {"", "AAAAAAAA-0000-4000-8000-000000000001", "{../../x}", "{AAAAAAAA-0000-4000-8000-00000000000G}"}) {
    TSK_Catalog item;
    const JsonDocument doc = JsonDocument::fromValue(itemJson("x", guid));
    EXPECT_FALSE(item.loadJson(doc.root())) << guid;
  }
}

TEST(CatalogShop, WritesBrandsAndItemsInOrderWithTheVersionAsANumber)
{
  TSK_CatalogShop shop;
  shop.FGUID = kGuidA;
  shop.FName = "S";
  shop.FVersion = 3;
  auto brand = std::make_unique<TSK_CatalogGroup>();
  brand->FGUID = kGuidB;
  brand->FName = "B";
  brand->Items.push_back(std::make_unique<TSK_Catalog>(kItemGuid));
  shop.Brands.push_back(std::move(brand));
  const std::string text = writeJsonText(shop.ToJson());
  EXPECT_TRUE(text.starts_with(
      R"({"Name":"S","GUID":"{11111111-1111-4111-8111-111111111111}","URL":"","Memo":"","Version":3,"Items":[{"N)"))
      << text;
  EXPECT_NE(text.find(R"("Memo":"","Items":[{"Name":"","GUID":"{AAAAAAAA)"), std::string::npos);
  EXPECT_EQ(shop.getFileName(), "catalog_shop_{11111111-1111-4111-8111-111111111111}.json");
  EXPECT_EQ(CatalogExportFileName(shop), "skivora_catalog_{11111111-1111-4111-8111-111111111111}_S");
}

TEST(CatalogFiles, AShopFileWithOneBadItemLoadsTheOthers)
{
  const fs::path folder = test::makeScratchFolder("catalog-bad-item");
  JsonValue bad = itemJson("bad", NewGuidString());
  bad.erase("Memo");
  JsonValue badBrand = brandJson("no url", JsonValue::array({itemJson("lost", NewGuidString())}));
  badBrand.erase("URL");
  JsonValue badShop = shopJson("no guid", kGuidC, 0, JsonValue::array());
  badShop.erase("GUID");
  writeShopFile(folder / "catalog_shop_x.json",
                {shopJson("A", kGuidA, 0,
                          JsonValue::array({brandJson("b", JsonValue::array({itemJson("one", NewGuidString()), bad,
                                                                             itemJson("two", NewGuidString())})),
                                            badBrand})),
                 badShop});
  TSK_CatalogDict dict;
  ASSERT_TRUE(dict.loadShops(folder));
  ASSERT_EQ(shopNames(dict), std::vector<std::string>{"A"});
  const TSK_CatalogShop& shop = *dict.shops()[0];
  ASSERT_EQ(shop.Brands.size(), 1u);
  ASSERT_EQ(shop.Brands[0]->Items.size(), 2u);
  EXPECT_EQ(shop.Brands[0]->Items[1]->FName, "two");
}

TEST(CatalogFiles, EntriesThatCannotBeReadAreCountedPerFileAndSavedBackAsRead)
{
  const fs::path folder = test::makeScratchFolder("catalog-unread");
  JsonValue noMemo = itemJson("scuffed", NewGuidString());
  noMemo.erase("Memo");
  JsonValue badGuid = itemJson("odd", "not a guid");
  JsonValue noUrl = brandJson("no url", JsonValue::array({itemJson("inside", NewGuidString())}));
  noUrl.erase("URL");
  const fs::path fileA = folder / (std::string("catalog_shop_") + kGuidA + ".json");
  const fs::path fileB = folder / (std::string("catalog_shop_") + kGuidB + ".json");
  writeShopFile(
      fileA, {shopJson("A", kGuidA, 0,
                       JsonValue::array({brandJson("b", JsonValue::array({noMemo, itemJson("one", kItemGuid), badGuid,
                                                                          itemJson("two", NewGuidString())})),
                                         noUrl}))});
  writeShopFile(fileB, {shopJson("B", kGuidB, 0, JsonValue::array())});
  TSK_CatalogDict dict;
  ASSERT_TRUE(dict.loadShops(folder));
  EXPECT_EQ(dict.unreadFiles(), (std::vector<UnreadCatalogFile>{{fileA, 3}})) << "two items and a brand, one file";
  TMultiLang table;
  const auto in = [&table](const char* language) {
    return [&table, language](std::string_view key) { return table.getTranslation(language, std::string(key)); };
  };
  EXPECT_EQ(UnreadCatalogEntriesText(dict.unreadFiles(), in("en")),
            "Some entries of the leather catalog could not be read and are not shown. They stay in their files as "
            "they are.\n" +
                fileA.string() + ": 3 item(s)");
  EXPECT_EQ(UnreadCatalogEntriesText(dict.unreadFiles(), in("de")),
            "Einige Einträge des Lederkatalogs konnten nicht gelesen werden und werden nicht angezeigt. Sie bleiben "
            "unverändert in ihren Dateien.\n" +
                fileA.string() + ": 3 Eintrag/Einträge");
  ASSERT_EQ(shopNames(dict), (std::vector<std::string>{"A", "B"}));
  TSK_CatalogShop& a = *dict.shops()[0];
  ASSERT_EQ(a.Brands.size(), 1u);
  ASSERT_EQ(a.Brands[0]->Items.size(), 2u);

  // Another item of the shop is edited and moved, one is added: the shop file is written again.
  auto& items = a.Brands[0]->Items;
  items[0]->FName = "one, waxed";
  std::swap(items[0], items[1]);
  auto added = std::make_unique<TSK_Catalog>();
  added->FName = "three";
  items.push_back(std::move(added));
  a.FIsModified = true;
  dict.saveShops(folder, "3.7.5");

  const JsonValue saved = parseJsonText(test::readFileBytes(fileA).substr(3));
  const JsonValue& brands = saved["Shops"][0]["Items"];
  ASSERT_EQ(brands.size(), 2u);
  EXPECT_EQ(brands[1], noUrl) << "the brand that could not be read, as it was read";
  std::vector<std::string> names;
  for (const JsonValue& item : brands[0]["Items"]) names.push_back(item["Name"].get<std::string>());
  EXPECT_EQ(names, (std::vector<std::string>{"scuffed", "two", "odd", "one, waxed", "three"}));
  EXPECT_EQ(brands[0]["Items"][0], noMemo);
  EXPECT_EQ(brands[0]["Items"][2], badGuid);

  TSK_CatalogDict again;
  ASSERT_TRUE(again.loadShops(folder));
  EXPECT_EQ(again.unreadFiles(), (std::vector<UnreadCatalogFile>{{fileA, 3}})) << "still there, still told";
}

// A shop unchanged since it was read is no reason to leave its file out where there is none: in
// another folder, or where the file was removed meanwhile, every shop is written whole, with the
// entries that could not be read, and a file of shops that cannot be read goes along as it is.
TEST(CatalogFiles, ASaveWhereTheShopFilesAreMissingWritesEveryShopWhole)
{
  const fs::path from = test::makeScratchFolder("catalog-from");
  const fs::path to = test::makeScratchFolder("catalog-to");
  const std::string fileA = std::string("catalog_shop_") + kGuidA + ".json";
  JsonValue noUrl = brandJson("no url", JsonValue::array({itemJson("inside", NewGuidString())}));
  noUrl.erase("URL");
  writeShopFile(from / fileA,
                {shopJson("A", kGuidA, 0,
                          JsonValue::array({brandJson("b", JsonValue::array({itemJson("one", kItemGuid)})), noUrl}))});
  writeShopFile(from / "mine.json", {shopJson("C", kGuidC, 0, JsonValue::array())});
  writeShopFile(from / "broken.json", {shopJson("U", "not a guid", 0, JsonValue::array())});
  test::writeFileBytes(from / "shop_index.txt", "\xEF\xBB\xBFmine.json\r\nbroken.json\r\n" + fileA + "\r\n");
  TSK_CatalogDict dict;
  ASSERT_TRUE(dict.loadShops(from));
  ASSERT_EQ(shopNames(dict), (std::vector<std::string>{"C", "A"}));

  const auto readBack = [&dict, &fileA](const fs::path& folder) {
    TSK_CatalogDict again;
    EXPECT_TRUE(again.loadShops(folder));
    EXPECT_EQ(shopNames(again), shopNames(dict));
    for (size_t i = 0; i < again.shops().size() && i < dict.shops().size(); ++i)
      EXPECT_EQ(again.shops()[i]->ToJson(), dict.shops()[i]->ToJson());
    // The unreadable file keeps its place in the index: between C and A.
    EXPECT_EQ(again.unreadFiles(), (std::vector<UnreadCatalogFile>{{folder / "broken.json", 1}, {folder / fileA, 1}}));
  };
  dict.saveShops(to, "3.7.5");
  readBack(to);
  EXPECT_EQ(test::readFileBytes(to / "broken.json"), test::readFileBytes(from / "broken.json"));

  fs::remove(to / fileA);
  dict.shops()[1]->FIsModified = true;
  dict.saveShops(to, "3.7.5");
  readBack(to);
}

TEST(CatalogFiles, AFileThatIsNotJsonIsToldKeepsItsPlaceInTheIndexAndIsLeftAlone)
{
  const fs::path folder = test::makeScratchFolder("catalog-not-json");
  const fs::path broken = folder / (std::string("catalog_shop_") + kGuidB + ".json");
  const std::string bytes = "{\"Shops\": [ this is not JSON";
  test::writeFileBytes(broken, bytes);
  writeShopFile(folder / (std::string("catalog_shop_") + kGuidA + ".json"),
                {shopJson("A", kGuidA, 0, JsonValue::array())});
  TSK_CatalogDict dict;
  ASSERT_TRUE(dict.loadShops(folder));
  EXPECT_EQ(shopNames(dict), std::vector<std::string>{"A"});
  ASSERT_EQ(dict.unreadFiles().size(), 1u);
  EXPECT_EQ(dict.unreadFiles()[0].file, broken);
  EXPECT_EQ(dict.unreadFiles()[0].entries, 0) << "the whole file";
  dict.shops()[0]->FIsModified = true;
  dict.saveShops(folder, "3.7.5");
  EXPECT_EQ(test::readFileBytes(broken), bytes);
  EXPECT_NE(test::readFileBytes(folder / kShopIndexFileName).find(broken.filename().string()), std::string::npos)
      << "the index keeps naming it";
}

TEST(CatalogFiles, ShopsLoadInTheIndexOrderThenTheUnlistedOnes)
{
  const fs::path folder = test::makeScratchFolder("catalog-order");
  const auto file = [](const char* guid) { return std::string("catalog_shop_") + guid + ".json"; };
  writeShopFile(folder / file(kGuidA), {shopJson("A", kGuidA, 0, JsonValue::array())});
  writeShopFile(folder / file(kGuidB), {shopJson("B", kGuidB, 0, JsonValue::array())});
  writeShopFile(folder / file(kGuidC), {shopJson("C", kGuidC, 0, JsonValue::array())});
  fs::create_directories(folder / "sub");
  writeShopFile(folder / "sub" / "catalog_shop_e.json", {shopJson("E", NewGuidString(), 0, JsonValue::array())});
  writeShopFile(folder.parent_path() / "catalog_shop_up.json",
                {shopJson("Up", NewGuidString(), 0, JsonValue::array())});
  test::writeFileBytes(folder / "shop_index.txt", "\xEF\xBB\xBF" + file(kGuidB) + "\r\nmissing.json\r\n" +
                                                      "sub/catalog_shop_e.json\r\n../catalog_shop_up.json\r\n" +
                                                      file(kGuidA) + "\r\n" + file(kGuidB) + "\r\n");
  TSK_CatalogDict dict;
  ASSERT_TRUE(dict.loadShops(folder));
  EXPECT_EQ(shopNames(dict), (std::vector<std::string>{"B", "A", "C"}));
}

TEST(CatalogFiles, TheFirstItemOfAGuidIsTheOneFound)
{
  TSK_CatalogDict dict;
  for (const char* name : {"first", "second"}) {
    auto shop = std::make_unique<TSK_CatalogShop>();
    auto brand = std::make_unique<TSK_CatalogGroup>();
    auto item = std::make_unique<TSK_Catalog>(kItemGuid);
    item->FName = name;
    brand->Items.push_back(std::move(item));
    shop->Brands.push_back(std::move(brand));
    dict.addShop(std::move(shop));
  }
  ASSERT_NE(dict.findCatalogItem(kItemGuid), nullptr);
  EXPECT_EQ(dict.findCatalogItem(kItemGuid)->FName, "first");
  EXPECT_EQ(dict.findShopByCatalogItem(dict.findCatalogItem(kItemGuid)), dict.shops()[0].get());
  dict.deleteShop(dict.shops()[0].get());
  EXPECT_EQ(dict.findCatalogItem(kItemGuid)->FName, "second") << "the other copy is found once the first is gone";
}

TEST(CatalogFiles, TheOlderSingleFileIsWrittenAsShopFilesWithAnIndex)
{
  const fs::path settings = test::makeScratchFolder("catalog-older");
  const fs::path catalogs = settings / "catalogs";
  fs::create_directories(catalogs);
  writeShopFile(
      settings / "catalog_shops.json",
      {shopJson("A", kGuidA, 0, JsonValue::array({brandJson("b", JsonValue::array({itemJson("i", kItemGuid)}))})),
       shopJson("B", kGuidB, 0, JsonValue::array())});
  TSK_CatalogDict dict;
  ASSERT_TRUE(LoadCatalogShops(dict, catalogs, settings));
  EXPECT_EQ(shopNames(dict), (std::vector<std::string>{"A", "B"}));
  dict.saveShops(catalogs, "3.7.5");

  const std::string a = std::string("catalog_shop_") + kGuidA + ".json";
  const std::string b = std::string("catalog_shop_") + kGuidB + ".json";
  EXPECT_EQ(test::readFileBytes(catalogs / "shop_index.txt"), "\xEF\xBB\xBF" + a + "\r\n" + b + "\r\n");
  const std::string bytes = test::readFileBytes(catalogs / a);
  EXPECT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
  EXPECT_TRUE(
      bytes.substr(3).starts_with(R"({"meta":{"file_type":"Skivora_CatalogShops","version":"3.7.5"},"Shops":[)"));
  EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");

  TSK_CatalogDict again;
  ASSERT_TRUE(LoadCatalogShops(again, catalogs, settings));
  EXPECT_EQ(shopNames(again), (std::vector<std::string>{"A", "B"}));
  EXPECT_FALSE(again.shops()[0]->FIsModified) << "read from shop files, nothing to write";
  ASSERT_NE(again.findCatalogItem(kItemGuid), nullptr);
}

TEST(CatalogFiles, OnlyModifiedShopsAreWrittenAndAMovedItemKeepsItsPlace)
{
  const fs::path folder = test::makeScratchFolder("catalog-save");
  TSK_CatalogDict dict;
  auto shop = std::make_unique<TSK_CatalogShop>();
  shop->FName = "S";
  auto brand = std::make_unique<TSK_CatalogGroup>();
  for (const char* name : {"one", "two", "three"}) {
    auto item = std::make_unique<TSK_Catalog>();
    item->FName = name;
    brand->Items.push_back(std::move(item));
  }
  shop->Brands.push_back(std::move(brand));
  TSK_CatalogShop& s = dict.addShop(std::move(shop));
  dict.saveShops(folder, "3.7.5");
  EXPECT_FALSE(fs::exists(folder / s.getFileName())) << "not modified: not written";

  auto& items = s.Brands[0]->Items;
  std::swap(items[0], items[1]);
  s.FIsModified = true;
  dict.saveShops(folder, "3.7.5");
  TSK_CatalogDict again;
  ASSERT_TRUE(again.loadShops(folder));
  std::vector<std::string> names;
  for (const auto& item : again.shops()[0]->Brands[0]->Items) names.push_back(item->FName);
  EXPECT_EQ(names, (std::vector<std::string>{"two", "one", "three"}));
}

TEST(CatalogImport, ReleasesAreRefusedOrTakenByVersion)
{
  struct Case {
    int installed;
    int incoming;
    bool takes;
  };
  const std::vector<Case> cases = {{3, 3, false}, {3, 2, false}, {3, 4, true},
                                   {0, 0, true},  {0, 5, true},  {1, 0, false}};
  for (size_t i = 0; i < cases.size(); ++i) {
    TSK_CatalogDict dict;
    ASSERT_EQ(ImportCatalogShopJson(dict, exchangeText("Old", kGuidA, cases[i].installed)).status,
              CatalogImportResult::Status::Installed);
    dict.addShop(std::make_unique<TSK_CatalogShop>()).FName = "Other";
    const CatalogImportResult r = ImportCatalogShopJson(dict, exchangeText("New", kGuidA, cases[i].incoming));
    if (cases[i].takes) {
      EXPECT_EQ(r.status, CatalogImportResult::Status::Installed) << i;
      EXPECT_EQ(shopNames(dict), (std::vector<std::string>{"Other", "New"})) << i;
      EXPECT_TRUE(r.shop->FIsModified) << i;
      EXPECT_EQ(r.shop->getFileName(), std::string("catalog_shop_") + kGuidA + ".json") << i;
    } else {
      EXPECT_EQ(r.status, CatalogImportResult::Status::AlreadyInstalled) << i;
      EXPECT_EQ(CatalogAlreadyInstalledText(r.shopName), "The latest catalog for New is already installed.");
      EXPECT_EQ(shopNames(dict), (std::vector<std::string>{"Old", "Other"})) << i;
    }
  }
}

TEST(CatalogImport, ATextWithoutAShopChangesNothing)
{
  TSK_CatalogDict dict;
  ImportCatalogShopJson(dict, exchangeText("Old", kGuidA, 0));
  for (const std::string& text : {std::string("not json"), std::string(R"({"meta":{}})"), std::string(R"({"shop":[]})"),
                                  std::string(R"({"shop":{"Name":"x"}})"), std::string("")}) {
    EXPECT_EQ(ImportCatalogShopJson(dict, text).status, CatalogImportResult::Status::NotACatalog) << text;
    EXPECT_EQ(shopNames(dict), std::vector<std::string>{"Old"});
  }
}

TEST(CatalogImport, TheExchangeFileReadsBack)
{
  TSK_CatalogDict dict;
  ImportCatalogShopJson(dict, exchangeText("Shop", kGuidA, 2));
  const std::string bytes = CatalogExchangeBytes(*dict.shops()[0], "3.7.5");
  EXPECT_TRUE(
      bytes.substr(3).starts_with(R"({"meta":{"file_type":"Skivora_Catalog_Data","version":"3.7.5"},"shop":{)"));
  TSK_CatalogDict other;
  const CatalogImportResult r = ImportCatalogShopJson(other, bytes);
  ASSERT_EQ(r.status, CatalogImportResult::Status::Installed);
  EXPECT_EQ(r.shop->FVersion, 2);
  EXPECT_EQ(r.shop->FGUID, kGuidA);
}

// A shop of one brand whose items hold these pictures ("zipbmp" texts), as an exchange text.
std::string exchangeWithPictures(const std::string& guid, int version, const std::vector<std::string>& pictures)
{
  JsonValue items = JsonValue::array();
  for (size_t i = 0; i < pictures.size(); ++i) {
    JsonValue item = itemJson("leather " + std::to_string(i), NewGuidString());
    item["zipbmp"] = pictures[i];
    items.push_back(std::move(item));
  }
  const JsonValue root{{"meta", {{"file_type", "Skivora_Catalog_Data"}, {"version", "3.7.5"}}},
                       {"shop", shopJson("Pictures", guid, version, JsonValue::array({brandJson("b", items)}))}};
  return writeJsonText(root);
}

// The most memory the process has held since the last reset, in KiB.
uint64_t peakMemoryKiB()
{
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stoull(line.substr(6));
  return 0;
}
bool resetPeakMemory()
{
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  return bool(clear.flush());
}

TEST(CatalogImport, PicturesBeyondTheCatalogsBudgetAreLeftOutAndTheShopInstalled)
{
  // A small picture, then ten of the reported ones (each 256 MiB of zeros under a 10,000 x 10,000
  // header), then another small one.
  const std::string small = test::zeroPaddedPictureText(10, 10, 64);
  const std::string hostile = test::hostilePictureText();
  std::vector<std::string> pictures{small};
  for (int i = 0; i < 10; ++i) pictures.push_back(hostile);
  pictures.push_back(small);
  const std::string text = exchangeWithPictures(kGuidA, 3, pictures);

  TSK_CatalogDict dict;
  const CatalogImportResult r = ImportCatalogShopJson(dict, text);
  ASSERT_EQ(r.status, CatalogImportResult::Status::Installed);
  EXPECT_EQ(r.picturesRefused, 10);
  EXPECT_EQ(CatalogPicturesRefusedText(r.picturesRefused),
            "10 leather picture(s) of this catalog are not shown: the pictures of one catalog may hold 128 MB and "
            "200 million pixels in all. They stay in the catalog.");
  EXPECT_EQ(CatalogPicturesRefusedText(r.picturesRefused, builtInPhrase("fr", "CatalogPicturesRefused")),
            "10 image(s) de cuir de ce catalogue ne sont pas affichées : les images d'un catalogue peuvent occuper au "
            "total 128 Mo et 200 millions de pixels. Elles restent dans le catalogue.");
  const auto& items = r.shop->Brands.at(0)->Items;
  ASSERT_EQ(items.size(), 12u);
  for (size_t i = 0; i < items.size(); ++i) {
    const bool kept = i == 0 || i == 11;
    EXPECT_EQ(items[i]->hasPicture(), kept) << i;
    EXPECT_EQ(items[i]->zippedBitmapText(), kept ? small : hostile) << i;
  }

  // Written as its shop file and read at the next start: the same pictures are left out.
  const auto folder = test::makeScratchFolder("catalog-budget");
  test::writeFileBytes(folder / r.shop->getFileName(), CatalogShopFileBytes(*r.shop, "3.7.5"));
  TSK_CatalogDict next;
  int refused = 0;
  ASSERT_TRUE(next.loadShop(folder / r.shop->getFileName(), &refused));
  EXPECT_EQ(refused, 10);
  EXPECT_TRUE(next.findCatalogItem(items[11]->FGUID)->hasPicture());
}

TEST(CatalogImport, ADownloadsShopAndReleaseAreReadWithoutUnpackingAPicture)
{
  const std::string text = exchangeWithPictures(kGuidB, 7, {test::hostilePictureText()});
  if (!resetPeakMemory()) GTEST_SKIP() << "the peak memory cannot be reset here";
  const uint64_t before = peakMemoryKiB();
  const std::optional<CatalogExchangeHeader> header = ReadCatalogExchangeHeader(text);
  TSK_CatalogDict dict;
  const bool acceptable = DownloadedCatalogAcceptable(dict, text, kGuidB);
  const uint64_t grown = peakMemoryKiB() - before;
  ASSERT_TRUE(header.has_value());
  EXPECT_EQ(header->name, "Pictures");
  EXPECT_EQ(header->guid, kGuidB);
  EXPECT_EQ(header->version, 7);
  EXPECT_TRUE(acceptable);
  // Unpacking the picture would take its 256 MiB.
  EXPECT_LT(grown, uint64_t(64) << 10) << "KiB";
  EXPECT_FALSE(ReadCatalogExchangeHeader(R"({"shop":{"Name":"x"}})").has_value());

  // Installed, it is told without its picture.
  const DownloadedCatalogInstall installed = InstallDownloadedCatalog(dict, text, kGuidB);
  EXPECT_EQ(installed.status, DownloadedCatalogInstall::Status::Installed);
  EXPECT_EQ(installed.picturesRefused, 1);
}

TEST(CatalogStarter, AStartFindsACatalogByAnyOfItsFiles)
{
  const fs::path settings = test::makeScratchFolder("catalog-exist");
  const fs::path catalogs = settings / "catalogs";
  EXPECT_FALSE(CatalogFilesExist(catalogs, settings)) << "no folder";
  fs::create_directories(catalogs);
  test::writeFileBytes(catalogs / "notes.txt", "x");
  EXPECT_FALSE(CatalogFilesExist(catalogs, settings));
  for (const fs::path& file :
       {catalogs / "shop_index.txt", catalogs / "catalog_shop_x.json", settings / "catalog_shops.json"}) {
    test::writeFileBytes(file, "");
    EXPECT_TRUE(CatalogFilesExist(catalogs, settings)) << file;
    fs::remove(file);
  }
}

TEST(CatalogStarter, AnArchiveInstallsItsExchangeFilesOnly)
{
  const std::string archive = Base64Encode(WriteZip({{"catalog/", "", 315532800},
                                                     {"catalog/a.ctlg", exchangeText("A", kGuidA, 1), 315532800},
                                                     {"catalog/b.txt", exchangeText("B", kGuidB, 1), 315532800},
                                                     {"catalog/c.ctlg", "not json", 315532800}}));
  TSK_CatalogDict dict;
  EXPECT_EQ(InstallCatalogArchive(dict, archive), 1);
  EXPECT_EQ(shopNames(dict), std::vector<std::string>{"A"});
  EXPECT_EQ(InstallCatalogArchive(dict, "not an archive"), 0);
}

TEST(CatalogStarter, TheBuiltInShopHoldsLeathersWithPictures)
{
  TSK_CatalogDict dict;
  ASSERT_EQ(InstallCatalogArchive(dict, BuiltInCatalogArchive()), 1);
  const TSK_CatalogShop& shop = *dict.shops()[0];
  EXPECT_EQ(shop.FVersion, 1);
  ASSERT_EQ(shop.Brands.size(), 3u);
  int items = 0;
  for (const auto& brand : shop.Brands)
    for (const auto& item : brand->Items) {
      ++items;
      EXPECT_EQ(item->FCategory, "Leather");
      EXPECT_EQ(item->FUnitPrice, 0.0f);
      EXPECT_TRUE(item->FURL.empty());
      EXPECT_FALSE(item->FMemo.empty());
      EXPECT_TRUE(item->hasPicture()) << item->FName;
      EXPECT_GT(item->FImageDPI, 0.0f);
    }
  EXPECT_EQ(items, 6);
  // The demo documents' body piece is filled with this one.
  const TSK_Catalog* vegTan = dict.findCatalogItem("{5C1E7A20-3B6D-4E8F-9A41-0D2C6B7E8F21}");
  ASSERT_NE(vegTan, nullptr);
  EXPECT_EQ(vegTan->FName, "Natural veg-tan shoulder");
}

TEST(CatalogDialogRules, AddingTrimsAndNamesEditingKeepsWhatWasTyped)
{
  // One row per case: the typed name, the use, the name kept.
  struct Case {
    std::string typed;
    CatalogDialogUse use;
    std::string kept;
  };
  const std::vector<Case> cases{
      {"  Tannery Row \t", CatalogDialogUse::Adding, "Tannery Row"},
      {"   ", CatalogDialogUse::Adding, "No name"},
      {"", CatalogDialogUse::Adding, "No name"},
      {"\u3000Kyoto\u00A0", CatalogDialogUse::Adding, "Kyoto"}, // ideographic and no-break spaces
      {"  Tannery Row \t", CatalogDialogUse::Editing, "  Tannery Row \t"},
      {"", CatalogDialogUse::Editing, ""},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    TSK_CatalogShop shop;
    TakeDialogTexts(shop, {c.typed, " https://example.com ", " memo "}, c.use);
    EXPECT_EQ(shop.FName, c.kept) << "case " << i;
    TSK_CatalogGroup brand;
    TakeDialogTexts(brand, {c.typed, " https://example.com ", " memo "}, c.use);
    EXPECT_EQ(brand.FName, c.kept) << "case " << i;
    const bool adding = c.use == CatalogDialogUse::Adding;
    EXPECT_EQ(shop.FURL, adding ? "https://example.com" : " https://example.com ") << "case " << i;
    EXPECT_EQ(shop.FMemo, adding ? "memo" : " memo ") << "case " << i;
    EXPECT_EQ(brand.FURL, shop.FURL) << "case " << i;
    EXPECT_EQ(brand.FMemo, " memo ") << "case " << i; // a brand's memo is never trimmed
  }
}

TEST(CatalogDialogRules, LeatherTextsAreTakenTheSameWayForNewAndEdited)
{
  TSK_Catalog item;
  TakeDialogTexts(item, {" \n", " https://example.com/a ", " soft ", " dm2 ", "Cow"});
  EXPECT_EQ(item.FName, "No name");
  EXPECT_EQ(item.FURL, "https://example.com/a");
  EXPECT_EQ(item.FMemo, " soft ");
  EXPECT_EQ(item.FUnitStr, "dm2");
  EXPECT_EQ(item.FCategory, "Cow");
  TakeDialogTexts(item, {" Buttero ", "", "", "", "Cow"});
  EXPECT_EQ(item.FName, "Buttero");
}

// ---- Two copies of the program over one catalogs folder, and a crash between writes ----

std::vector<std::string> itemNames(const TSK_CatalogShop& shop)
{
  std::vector<std::string> names;
  for (const auto& brand : shop.Brands)
    for (const auto& item : brand->Items) names.push_back(brand->FName + "/" + item->FName);
  return names;
}

// A catalogs folder holding shop A with one brand of three leathers, as this program writes it.
fs::path folderWithShopA(const std::string& name)
{
  const fs::path folder = test::makeScratchFolder(name);
  writeShopFile(
      folder / (std::string("catalog_shop_") + kGuidA + ".json"),
      {shopJson("A", kGuidA, 0,
                JsonValue::array({brandJson(
                    "hides", JsonValue::array({itemJson("one", NewGuidString()), itemJson("two", NewGuidString()),
                                               itemJson("three", NewGuidString())}))}))});
  return folder;
}

// A new leather at the end of the shop's first brand, the shop marked changed.
void addLeather(TSK_CatalogShop& shop, const std::string& name)
{
  auto added = std::make_unique<TSK_Catalog>();
  added->FName = name;
  shop.Brands[0]->Items.push_back(std::move(added));
  shop.FIsModified = true;
}

TEST(CatalogSharing, TwoCopiesWritingOneShopKeepEachOthersChanges)
{
  const fs::path folder = folderWithShopA("catalog-two-copies");
  TSK_CatalogDict first, second;
  ASSERT_TRUE(first.loadShops(folder));
  ASSERT_TRUE(second.loadShops(folder));

  // The first adds a leather and renames "one"; the second, started before, deletes "two" and
  // adds a brand. Each writes when its change is done.
  TSK_CatalogShop& a1 = *first.shops()[0];
  addLeather(a1, "four");
  a1.Brands[0]->Items[0]->FName = "one, waxed";
  first.saveShops(folder, "3.7.5");

  TSK_CatalogShop& a2 = *second.shops()[0];
  a2.Brands[0]->Items.erase(a2.Brands[0]->Items.begin() + 1);
  auto brand = std::make_unique<TSK_CatalogGroup>();
  brand->FName = "belts";
  a2.Brands.push_back(std::move(brand));
  a2.FIsModified = true;
  second.saveShops(folder, "3.7.5");
  // Both close: neither changed anything since, so neither undoes the other.
  first.saveShops(folder, "3.7.5");
  second.saveShops(folder, "3.7.5");

  TSK_CatalogDict after;
  ASSERT_TRUE(after.loadShops(folder));
  ASSERT_EQ(shopNames(after), std::vector<std::string>{"A"});
  EXPECT_EQ(itemNames(*after.shops()[0]), (std::vector<std::string>{"hides/one, waxed", "hides/three", "hides/four"}));
  ASSERT_EQ(after.shops()[0]->Brands.size(), 2u);
  EXPECT_EQ(after.shops()[0]->Brands[1]->FName, "belts");
}

// The order a user sets by moving a leather or a shop is an edit of that copy: the other copy,
// which moved nothing, writes a leather it added afterwards, and both close; the moved leather and
// shop keep their places, and the added leather follows the one it followed in its copy.
TEST(CatalogSharing, AnOrderSetInOneCopyStaysThroughTheOthersWrites)
{
  const fs::path folder = folderWithShopA("catalog-order");
  const std::string fileOfA = std::string("catalog_shop_") + kGuidA + ".json";
  const std::string fileOfB = std::string("catalog_shop_") + kGuidB + ".json";
  writeShopFile(folder / fileOfB, {shopJson("B", kGuidB, 0, JsonValue::array())});
  test::writeFileBytes(folder / "shop_index.txt", fileOfA + "\r\n" + fileOfB + "\r\n");
  TSK_CatalogDict first, second;
  ASSERT_TRUE(first.loadShops(folder));
  ASSERT_TRUE(second.loadShops(folder));

  TSK_CatalogShop& a1 = *first.shops()[0];
  std::swap(a1.Brands[0]->Items[1], a1.Brands[0]->Items[2]); // "three" moved up
  a1.FIsModified = true;
  first.moveShop(first.shops()[1].get(), 0); // shop B moved up
  first.saveShops(folder, "3.7.5");

  addLeather(*second.shops()[0], "four");
  second.saveShops(folder, "3.7.5");
  first.saveShops(folder, "3.7.5");
  second.saveShops(folder, "3.7.5");

  TSK_CatalogDict after;
  ASSERT_TRUE(after.loadShops(folder));
  ASSERT_EQ(shopNames(after), (std::vector<std::string>{"B", "A"}));
  EXPECT_EQ(itemNames(*after.shops()[1]),
            (std::vector<std::string>{"hides/one", "hides/three", "hides/two", "hides/four"}));
}

TEST(CatalogSharing, BothChangedOneLeatherTheLastWriterWinsThatLeatherAlone)
{
  const fs::path folder = folderWithShopA("catalog-both-changed");
  TSK_CatalogDict first, second;
  ASSERT_TRUE(first.loadShops(folder));
  ASSERT_TRUE(second.loadShops(folder));
  auto& items1 = first.shops()[0]->Brands[0]->Items;
  items1[0]->FName = "one by the first";
  items1[2]->FName = "three by the first";
  first.shops()[0]->FIsModified = true;
  first.saveShops(folder, "3.7.5");
  second.shops()[0]->Brands[0]->Items[0]->FName = "one by the second";
  second.shops()[0]->FIsModified = true;
  second.saveShops(folder, "3.7.5");

  TSK_CatalogDict after;
  ASSERT_TRUE(after.loadShops(folder));
  EXPECT_EQ(itemNames(*after.shops()[0]),
            (std::vector<std::string>{"hides/one by the second", "hides/two", "hides/three by the first"}));
}

TEST(CatalogSharing, ACopyThatChangedNothingWritesNothing)
{
  const fs::path folder = test::makeScratchFolder("catalog-unchanged");
  // Written by hand: a price as a number, an index with bare line ends.
  const std::string shopFile = "{\"Shops\":[{\"Name\":\"A\",\"GUID\":\"" + std::string(kGuidA) +
                               "\",\"URL\":\"\",\"Memo\":\"\",\"Items\":[{\"Name\":\"b\",\"GUID\":\"" + kGuidB +
                               "\",\"URL\":\"\",\"Memo\":\"\",\"Items\":[{\"Name\":\"i\",\"GUID\":\"" + kItemGuid +
                               "\",\"Category\":\"Leather\",\"UnitPrice\":12.5,\"UnitStr\":\"\",\"URL\":\"\","
                               "\"Memo\":\"\"}]}]}]}";
  const fs::path file = folder / "hand made.json";
  test::writeFileBytes(file, shopFile);
  test::writeFileBytes(folder / "shop_index.txt", "hand made.json\n");
  TSK_CatalogDict dict;
  ASSERT_TRUE(dict.loadShops(folder));
  dict.shops()[0]->FIsModified = true; // marked, but nothing differs from the file
  dict.saveShops(folder, "3.7.5");
  EXPECT_EQ(test::readFileBytes(file), shopFile);
  EXPECT_EQ(test::readFileBytes(folder / "shop_index.txt"), "hand made.json\n");
  EXPECT_FALSE(fs::exists(folder / (std::string("catalog_shop_") + kGuidA + ".json")));

  // A change goes into the file the shop came from; the leather nobody changed stays as it was.
  dict.shops()[0]->FName = "A, renamed";
  dict.shops()[0]->FIsModified = true;
  dict.saveShops(folder, "3.7.5");
  const JsonValue saved = parseJsonText(test::readFileBytes(file).substr(3));
  EXPECT_EQ(saved["Shops"][0]["Name"], "A, renamed");
  EXPECT_EQ(saved["Shops"][0]["Items"][0]["Items"][0]["UnitPrice"], 12.5);
}

TEST(CatalogSharing, APictureTextIsWrittenBackAsItStood)
{
  const fs::path folder = test::makeScratchFolder("catalog-stored-picture");
  // A picture text with bare slashes, and a memo that quotes a picture member.
  const std::string item = "{\"Name\":\"i\",\"GUID\":\"" + std::string(kItemGuid) +
                           "\",\"Category\":\"\",\"UnitPrice\":\"0\",\"UnitStr\":\"\",\"URL\":\"\","
                           "\"Memo\":\"\\\"zipbmp\\\": \\\"x\\\"\",\"zipbmp\" : \"not/a/picture\",\"dpi\":\"300\"}";
  const std::string shopFile = "{\"Shops\":[{\"Name\":\"A\",\"GUID\":\"" + std::string(kGuidA) +
                               "\",\"URL\":\"\",\"Memo\":\"\",\"Items\":[{\"Name\":\"b\",\"GUID\":\"" + kGuidB +
                               "\",\"URL\":\"\",\"Memo\":\"\",\"Items\":[" + item + "]}]}]}";
  test::writeFileBytes(folder / "hand made.json", shopFile);
  test::writeFileBytes(folder / "shop_index.txt", "hand made.json\n");
  TSK_CatalogDict dict;
  ASSERT_TRUE(dict.loadShops(folder));
  const TSK_Catalog* read = dict.findCatalogItem(kItemGuid);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->FMemo, "\"zipbmp\": \"x\"");
  EXPECT_EQ(read->zippedBitmapText(), "not/a/picture");
  dict.shops()[0]->FName = "A, renamed";
  dict.shops()[0]->FIsModified = true;
  dict.saveShops(folder, "3.7.5");
  const std::string written = test::readFileBytes(folder / "hand made.json");
  EXPECT_NE(written.find("\"zipbmp\":\"not/a/picture\""), std::string::npos) << written;
  TSK_CatalogDict again;
  ASSERT_TRUE(again.loadShops(folder));
  const TSK_Catalog* back = again.findCatalogItem(kItemGuid);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->FMemo, "\"zipbmp\": \"x\"");
  EXPECT_EQ(back->zippedBitmapText(), "not/a/picture");
  EXPECT_EQ(again.shops()[0]->FName, "A, renamed");
}

TEST(CatalogSharing, AShopFileMissingAtWriteIsWrittenWhole)
{
  const fs::path folder = folderWithShopA("catalog-missing");
  TSK_CatalogDict dict;
  ASSERT_TRUE(dict.loadShops(folder));
  TSK_CatalogShop& a = *dict.shops()[0];
  a.Brands[0]->Items[1]->FName = "two, oiled";
  a.FIsModified = true;
  fs::remove(folder / a.fileName());
  dict.saveShops(folder, "3.7.5");
  TSK_CatalogDict after;
  ASSERT_TRUE(after.loadShops(folder));
  EXPECT_EQ(itemNames(*after.shops()[0]), (std::vector<std::string>{"hides/one", "hides/two, oiled", "hides/three"}));
}

// Window B changed shop A and window A then deleted it (its file and its index line). B's later
// writes leave it deleted while B changes nothing more of it; a change B makes to it afterwards
// keeps B's edit: the shop comes back whole and listed, and B is told so once.
TEST(CatalogSharing, AShopDeletedInAnotherCopyStaysDeletedUntilThisCopyChangesIt)
{
  const fs::path folder = folderWithShopA("catalog-deleted-elsewhere");
  const fs::path index = folder / kShopIndexFileName;
  TSK_CatalogDict a, b;
  ASSERT_TRUE(a.loadShops(folder));
  ASSERT_TRUE(b.loadShops(folder));
  b.shops()[0]->Brands[0]->FName = "hides, edited";
  b.shops()[0]->FIsModified = true;
  b.saveShops(folder, "3.7.5");

  const std::string file = a.shops()[0]->fileName();
  ASSERT_NE(a.deleteShop(a.shops()[0].get()), nullptr);
  fs::remove(folder / file); // as the delete command does
  a.saveShops(folder, "3.7.5");

  b.saveShops(folder, "3.7.5"); // B closes without touching A again
  EXPECT_FALSE(fs::exists(folder / file));
  EXPECT_TRUE(b.takeShopsBroughtBack().empty());
  {
    TSK_CatalogDict after;
    after.loadShops(folder);
    EXPECT_TRUE(after.shops().empty());
  }

  b.shops()[0]->Brands[0]->Items[0]->FMemo = "changed after the delete";
  b.shops()[0]->FIsModified = true;
  b.saveShops(folder, "3.7.5");
  EXPECT_EQ(b.takeShopsBroughtBack(), std::vector<std::string>{"A"});
  b.saveShops(folder, "3.7.5");
  EXPECT_TRUE(b.takeShopsBroughtBack().empty()) << "told once";
  EXPECT_NE(test::readFileBytes(index).find(file), std::string::npos) << "listed again";
  TSK_CatalogDict after;
  ASSERT_TRUE(after.loadShops(folder));
  ASSERT_EQ(shopNames(after), std::vector<std::string>{"A"});
  EXPECT_EQ(itemNames(*after.shops()[0]),
            (std::vector<std::string>{"hides, edited/one", "hides, edited/two", "hides, edited/three"}));
  EXPECT_EQ(after.shops()[0]->Brands[0]->Items[0]->FMemo, "changed after the delete");
}

// A shop file edited by hand while the program runs so that it no longer parses is kept aside
// before this copy's change replaces it, under a free name (an older backup stays), and the
// name it was kept under is given to be told, once.
TEST(CatalogSharing, AShopFileDamagedWhileRunningIsKeptAsideBeforeItIsReplaced)
{
  const fs::path folder = folderWithShopA("catalog-damaged-while-running");
  TSK_CatalogDict dict;
  ASSERT_TRUE(dict.loadShops(folder));
  const fs::path file = folder / dict.shops()[0]->fileName();
  const fs::path older = file.string() + ".bak";
  test::writeFileBytes(older, "an older backup");
  const std::string damaged = "{\"Shops\": [ cut off";
  test::writeFileBytes(file, damaged);
  dict.shops()[0]->Brands[0]->Items[1]->FName = "two, oiled";
  dict.shops()[0]->FIsModified = true;
  dict.saveShops(folder, "3.7.5");
  EXPECT_EQ(test::readFileBytes(older), "an older backup");
  const fs::path backup = file.string() + ".bak2";
  EXPECT_EQ(test::readFileBytes(backup), damaged);
  EXPECT_EQ(dict.takeFilesKeptAside(), std::vector<fs::path>{backup});
  EXPECT_TRUE(dict.takeFilesKeptAside().empty());
  TSK_CatalogDict after;
  ASSERT_TRUE(after.loadShops(folder));
  EXPECT_EQ(itemNames(*after.shops()[0]), (std::vector<std::string>{"hides/one", "hides/two, oiled", "hides/three"}));
}

// Two windows opened before either closed both install the starter shop: what B changed in it
// survives A's close, and a window alone still writes the starter shop when it closes.
TEST(CatalogSharing, TheStarterShopOfTwoCopiesKeepsTheChangesOfEither)
{
  const fs::path folder = test::makeScratchFolder("catalog-starter-two-copies");
  TSK_CatalogDict a, b;
  ASSERT_EQ(InstallCatalogArchive(a, BuiltInCatalogArchive()), 1);
  ASSERT_EQ(InstallCatalogArchive(b, BuiltInCatalogArchive()), 1);
  auto& items = b.shops()[0]->Brands[0]->Items;
  ASSERT_GE(items.size(), 2u);
  const std::string edited = items[0]->FGUID;
  const std::string gone = items[1]->FGUID;
  items[0]->FMemo = "edited in B";
  items.erase(items.begin() + 1);
  b.reindex();
  b.shops()[0]->FIsModified = true;
  b.saveShops(folder, "3.7.5");
  a.saveShops(folder, "3.7.5");

  TSK_CatalogDict after;
  ASSERT_TRUE(after.loadShops(folder));
  ASSERT_NE(after.findCatalogItem(edited), nullptr);
  EXPECT_EQ(after.findCatalogItem(edited)->FMemo, "edited in B");
  EXPECT_EQ(after.findCatalogItem(gone), nullptr);

  const fs::path alone = test::makeScratchFolder("catalog-starter-alone");
  TSK_CatalogDict single;
  ASSERT_EQ(InstallCatalogArchive(single, BuiltInCatalogArchive()), 1);
  single.saveShops(alone, "3.7.5");
  TSK_CatalogDict reread;
  EXPECT_TRUE(reread.loadShops(alone));
  EXPECT_EQ(shopNames(reread), shopNames(single));
}

TEST(CatalogSharing, ShopsDeletedAfterTheOlderFileMovedDoNotComeBackFromIt)
{
  const fs::path settings = test::makeScratchFolder("catalog-older-deleted");
  const fs::path catalogs = settings / "catalogs";
  fs::create_directories(catalogs);
  writeShopFile(settings / "catalog_shops.json", {shopJson("A", kGuidA, 0, JsonValue::array())});
  TSK_CatalogDict dict;
  ASSERT_TRUE(LoadCatalogShops(dict, catalogs, settings));
  dict.saveShops(catalogs, "3.7.5");
  fs::remove(catalogs / dict.shops()[0]->fileName()); // the delete command
  dict.deleteShop(dict.shops()[0].get());
  dict.saveShops(catalogs, "3.7.5");
  TSK_CatalogDict again;
  EXPECT_FALSE(LoadCatalogShops(again, catalogs, settings));
  EXPECT_TRUE(again.shops().empty());
}

// ---- writes on a thread of their own ----

// A writer the test holds inside its first write until it lets go.
struct HeldWriter {
  std::mutex mutex;
  std::condition_variable changed;
  bool inside = false;
  bool letGo = false;
  int writes = 0;
  int failFirst = 0; // how many writes fail

  void operator()(TSK_CatalogDict& dict, const fs::path& folder)
  {
    {
      std::unique_lock<std::mutex> lock(mutex);
      inside = true;
      changed.notify_all();
      changed.wait(lock, [this] { return letGo; });
      ++writes;
      if (failFirst > 0) {
        --failFirst;
        throw FileIoError("Cannot write " + folder.string() + ": the disk is full");
      }
    }
    dict.saveShops(folder, "3.7.5");
  }
  void waitInside()
  {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [this] { return inside; });
  }
  void release()
  {
    const std::lock_guard<std::mutex> lock(mutex);
    letGo = true;
    changed.notify_all();
  }
};

std::string storedMemo(const fs::path& folder, const std::string& guid)
{
  TSK_CatalogDict read;
  read.loadShops(folder);
  const TSK_CatalogShop* shop = read.findShopByGUID(guid);
  return shop ? shop->FMemo : "(no shop)";
}

// The results of the writes a queue tells of, as they end.
struct EndedWrites {
  std::mutex mutex;
  std::vector<CatalogWriteResult> results;
  CatalogWriteQueue::Done collector()
  {
    return [this](CatalogWriteResult r) {
      const std::lock_guard<std::mutex> lock(mutex);
      results.push_back(std::move(r));
    };
  }
};

TEST(CatalogWriteQueue, AChangeDuringAWriteIsQueuedAndWrittenAsItWasGiven)
{
  const fs::path folder = folderWithShopA("catalog-queue");
  TSK_CatalogDict dict;
  ASSERT_TRUE(dict.loadShops(folder));
  HeldWriter writer;
  EndedWrites ended;
  CatalogWriteQueue queue([&writer](TSK_CatalogDict& d, const fs::path& f) { writer(d, f); }, ended.collector());
  TSK_CatalogShop& shop = *dict.shops()[0];
  shop.FMemo = "first";
  shop.FIsModified = true;
  queue.write(dict, folder);
  writer.waitInside();
  // The write is held: further changes and their writes go on without waiting for it.
  EXPECT_FALSE(shop.FIsModified) << "handed to the write";
  shop.FMemo = "second";
  shop.FIsModified = true;
  queue.write(dict, folder);
  shop.FMemo = "third, not yet handed over";
  EXPECT_TRUE(queue.busy());
  writer.release();
  queue.waitIdle();
  EXPECT_EQ(storedMemo(folder, kGuidA), "second");
  const std::lock_guard<std::mutex> lock(ended.mutex);
  ASSERT_EQ(ended.results.size(), 2u);
  EXPECT_TRUE(ended.results[0].failure.empty() && ended.results[1].failure.empty());
}

TEST(CatalogWriteQueue, AFailedWriteIsToldWhenItEndedAndItsChangeIsWrittenAgain)
{
  const fs::path folder = folderWithShopA("catalog-queue-fails");
  TSK_CatalogDict dict;
  ASSERT_TRUE(dict.loadShops(folder));
  HeldWriter writer;
  writer.failFirst = 1;
  std::promise<CatalogWriteResult> told;
  CatalogWriteQueue queue([&writer](TSK_CatalogDict& d, const fs::path& f) { writer(d, f); },
                          [&](CatalogWriteResult r) {
                            // Told with the result in hand, once the write has ended.
                            EXPECT_EQ(writer.writes, 1);
                            told.set_value(std::move(r));
                          });
  dict.shops()[0]->FMemo = "kept through a failure";
  dict.shops()[0]->FIsModified = true;
  queue.write(dict, folder);
  writer.release();
  const CatalogWriteResult result = told.get_future().get();
  EXPECT_NE(result.failure.find("the disk is full"), std::string::npos);
  EXPECT_EQ(storedMemo(folder, kGuidA), "") << "not written yet";
  // Nothing changed since, and the change is written at shut-down all the same.
  EXPECT_FALSE(dict.shops()[0]->FIsModified);
  EXPECT_TRUE(queue.finish(dict, folder).failure.empty());
  EXPECT_EQ(storedMemo(folder, kGuidA), "kept through a failure");
}

TEST(CatalogWriteQueue, AShopWrittenAndUnchangedSinceIsNotWrittenAgain)
{
  const fs::path folder = folderWithShopA("catalog-queue-unchanged");
  TSK_CatalogDict dict;
  ASSERT_TRUE(dict.loadShops(folder));
  CatalogWriteQueue queue([](TSK_CatalogDict& d, const fs::path& f) { d.saveShops(f, "3.7.5"); }, nullptr);
  dict.shops()[0]->FMemo = "once";
  dict.shops()[0]->FIsModified = true;
  queue.write(dict, folder);
  queue.waitIdle();
  const fs::path file = folder / dict.shops()[0]->fileName();
  // Another copy's hand edit of the file since: this copy has nothing to write over it.
  std::string bytes = test::readFileBytes(file);
  bytes.replace(bytes.find("once"), 4, "hand");
  test::writeFileBytes(file, bytes);
  dict.addShop(std::make_unique<TSK_CatalogShop>()).FIsModified = true;
  queue.write(dict, folder);
  EXPECT_TRUE(queue.finish(dict, folder).failure.empty());
  EXPECT_EQ(test::readFileBytes(file), bytes);
}

std::string shopFileName(const char* guid)
{
  return std::string("catalog_shop_") + guid + ".json";
}

// A release installed over a shop takes the old one out, and a delete takes the new one out:
// while a write runs, both wait in one queued copy with the shop's file named twice among the
// files to remove. The write takes that file's lock once (a second lock of its own would wait
// for the first and fail as if another window held it), so the shop stays deleted, and so does
// a shop deleted after it; no write fails.
TEST(CatalogWriteQueue, AReleaseAndADeleteQueuedBehindARunningWriteLeaveTheShopsDeleted)
{
  const fs::path folder = folderWithShopA("catalog-queue-release-delete");
  writeShopFile(folder / shopFileName(kGuidB),
                {shopJson("B", kGuidB, 0, JsonValue::array({brandJson("b", JsonValue::array())}))});
  TSK_CatalogDict dict;
  ASSERT_TRUE(dict.loadShops(folder));
  HeldWriter writer;
  EndedWrites ended;
  CatalogWriteQueue queue([&writer](TSK_CatalogDict& d, const fs::path& f) { writer(d, f); }, ended.collector());
  TSK_CatalogShop* b = dict.findShopByGUID(kGuidB);
  b->FMemo = "first";
  b->FIsModified = true;
  queue.write(dict, folder);
  writer.waitInside();
  ASSERT_EQ(ImportCatalogShopJson(dict, exchangeText("A, release 2", kGuidA, 2)).status,
            CatalogImportResult::Status::Installed);
  queue.write(dict, folder);
  dict.deleteShop(dict.findShopByGUID(kGuidA));
  queue.write(dict, folder);
  writer.release();
  queue.waitIdle();
  b->FMemo = "second";
  b->FIsModified = true;
  queue.write(dict, folder);
  queue.waitIdle();
  dict.deleteShop(b);
  queue.write(dict, folder);
  queue.waitIdle();
  EXPECT_TRUE(queue.finish(dict, folder).failure.empty());
  {
    const std::lock_guard<std::mutex> lock(ended.mutex);
    for (size_t i = 0; i < ended.results.size(); ++i) EXPECT_EQ(ended.results[i].failure, "") << i;
  }
  EXPECT_FALSE(fs::exists(folder / shopFileName(kGuidA)));
  EXPECT_FALSE(fs::exists(folder / shopFileName(kGuidB)));
  const std::string index = test::readFileBytes(folder / kShopIndexFileName);
  EXPECT_EQ(index.find(kGuidA), std::string::npos) << index;
  EXPECT_EQ(index.find(kGuidB), std::string::npos) << index;
  TSK_CatalogDict next;
  next.loadShops(folder);
  EXPECT_TRUE(next.shops().empty()) << "the next start lists neither";
}

// One shop too large to write and one whose file's name a folder took leave every other shop,
// the removal of a deleted shop's file and the index written, write after write; only their own
// changes wait, and each failure names its shop and says what failed, in the user's language.
TEST(CatalogFiles, AShopThatCannotBeWrittenLeavesTheOtherShopsTheRemovalsAndTheIndexWritten)
{
  constexpr uint64_t kLargest = 64 << 10;
  const fs::path folder = folderWithShopA("catalog-one-refused");
  for (const auto& [name, guid] : {std::pair{"B", kGuidB}, {"C", kGuidC}, {"D", kItemGuid}})
    writeShopFile(folder / shopFileName(guid), {shopJson(name, guid, 0, JsonValue::array())});
  test::writeFileBytes(folder / kShopIndexFileName, shopFileName(kGuidA) + "\r\n" + shopFileName(kGuidB) + "\r\n" +
                                                        shopFileName(kGuidC) + "\r\n" + shopFileName(kItemGuid));
  TSK_CatalogDict dict;
  dict.setLargestFile(kLargest);
  ASSERT_TRUE(dict.loadShops(folder));
  ASSERT_EQ(shopNames(dict), (std::vector<std::string>{"A", "B", "C", "D"}));
  TSK_CatalogShop& a = *dict.findShopByGUID(kGuidA);
  a.FMemo = std::string(kLargest, 'm');
  a.FIsModified = true;
  TSK_CatalogShop& d = *dict.findShopByGUID(kItemGuid);
  d.FMemo = "d";
  d.FIsModified = true;
  fs::remove(folder / shopFileName(kItemGuid));
  fs::create_directory(folder / shopFileName(kItemGuid));
  TSK_CatalogShop& b = *dict.findShopByGUID(kGuidB);
  dict.deleteShop(dict.findShopByGUID(kGuidC));

  EndedWrites ended;
  CatalogWriteQueue queue([](TSK_CatalogDict& copy, const fs::path& f) { copy.saveShops(f, "3.7.5"); },
                          ended.collector());
  for (const char* memo : {"b1", "b2"}) {
    b.FMemo = memo;
    b.FIsModified = true;
    queue.write(dict, folder);
    queue.waitIdle();
    EXPECT_EQ(storedMemo(folder, kGuidB), memo);
    EXPECT_FALSE(fs::exists(folder / shopFileName(kGuidC))) << memo;
    const std::string index = test::readFileBytes(folder / kShopIndexFileName);
    EXPECT_EQ(index.find(kGuidC), std::string::npos) << index;
    EXPECT_EQ(index.find(kItemGuid), std::string::npos) << "a file that is not there is not named: " << index;
    EXPECT_NE(index.find(kGuidA), std::string::npos) << index;
  }
  {
    const std::lock_guard<std::mutex> lock(ended.mutex);
    ASSERT_EQ(ended.results.size(), 2u);
    for (const CatalogWriteResult& result : ended.results) {
      ASSERT_EQ(result.failures.size(), 2u) << result.failure;
      EXPECT_EQ(result.failures[0].shop, "A");
      EXPECT_TRUE(result.failures[0].tooLarge);
      EXPECT_EQ(result.failures[1].shop, "D");
      EXPECT_FALSE(result.failures[1].tooLarge);
    }
    const PhraseLookup german = [](const std::string& key) { return std::string(builtInPhrase("de", key)); };
    const std::string fileD = (folder / shopFileName(kItemGuid)).string();
    EXPECT_EQ(CatalogWriteFailureText(ended.results[0].failures[1], german),
              "Der Händler „D“ des Lederkatalogs:\n" + fileD +
                  " kann nicht geschrieben werden: Ein Ordner oder etwas anderes, das keine Datei ist, trägt ihren "
                  "Namen.");
    EXPECT_EQ(CatalogWriteFailureText(ended.results[0].failures[0], german)
                  .rfind("Der Händler „A“ des Lederkatalogs:\nDer Lederkatalog wird nicht geschrieben", 0),
              0u);
  }
  // Once they can be written, their changes are.
  a.FMemo = "fits";
  a.FIsModified = true;
  fs::remove(folder / shopFileName(kItemGuid));
  EXPECT_TRUE(queue.finish(dict, folder).failure.empty());
  TSK_CatalogDict next;
  next.setLargestFile(kLargest);
  ASSERT_TRUE(next.loadShops(folder));
  EXPECT_EQ(shopNames(next), (std::vector<std::string>{"A", "B", "D"}));
  EXPECT_EQ(next.findShopByGUID(kGuidA)->FMemo, "fits");
  EXPECT_EQ(next.findShopByGUID(kItemGuid)->FMemo, "d");
}

// The size the leather dialog's OK checks is never below the file written, and not far above.
TEST(CatalogFiles, TheSizeAShopsFileTakesIsKnownBeforeItIsMade)
{
  const fs::path folder = folderWithShopA("catalog-size-bound");
  TSK_CatalogDict dict;
  ASSERT_TRUE(dict.loadShops(folder));
  TSK_CatalogShop& shop = *dict.shops()[0];
  // Pictures of this run, not yet encoded, packed already as a photo's bytes are.
  std::string noise(300000, '\0');
  uint32_t state = 1;
  for (char& c : noise) c = char((state = state * 1664525u + 1013904223u) >> 24);
  shop.Brands[0]->Items[0]->setPicture(pngHeader(400, 300) + noise);
  shop.Brands[0]->Items[1]->setPicture(pngHeader(400, 300) + noise.substr(1000, 200000));
  const uint64_t bound = shop.fileBytesBound();
  const uint64_t written = CatalogShopFileBytes(shop, "3.7.5").size();
  EXPECT_GE(bound, written);
  EXPECT_LE(bound, written + written / 20 + 4096) << "close enough to refuse only what does not fit";
  // Once the pictures' texts are made, the bound is their size.
  EXPECT_LE(shop.fileBytesBound(), written + 1024);
  EXPECT_TRUE(ShopFileFitsWithPicture(shop, shop.Brands[0]->Items[2].get(), 1000, written + 8192));
  EXPECT_FALSE(ShopFileFitsWithPicture(shop, shop.Brands[0]->Items[2].get(), 100000, written + 8192));
  EXPECT_TRUE(ShopFileFitsWithPicture(shop, shop.Brands[0]->Items[0].get(), 200000, written));
  EXPECT_FALSE(ShopFileFitsWithPicture(shop, nullptr, 100000, written + 8192));
}

// A shop file past 256 MB (forty 2000 x 1500 photos stored as PNG make one) opens: the limit is
// what the machine holds, not a round figure. Blanks between the JSON's values give the size
// without pictures to unpack; the file is removed after.
TEST(CatalogFiles, AShopFilePast256MegabytesOpens)
{
  const fs::path folder = test::makeScratchFolder("catalog-past-256");
  const fs::path file = folder / shopFileName(kGuidA);
  std::string text =
      jsonFileBytes(JsonValue{{"meta", {{"file_type", "Skivora_CatalogShops"}, {"version", "3.7.5"}}},
                              {"Shops", JsonValue::array({shopJson("A", kGuidA, 0, JsonValue::array())})}});
  {
    std::ofstream out(file, std::ios::binary);
    out << text;
    const std::string blanks(1 << 20, ' ');
    for (int mb = 0; mb < 257; ++mb) out << blanks;
  }
  EXPECT_GT(fs::file_size(file), 256ull << 20);
  EXPECT_GT(maxCatalogFileBytes(), fs::file_size(file));
  TSK_CatalogDict dict;
  EXPECT_TRUE(dict.loadShops(folder));
  fs::remove(file);
  EXPECT_EQ(shopNames(dict), std::vector<std::string>{"A"});
  EXPECT_TRUE(dict.unreadFiles().empty());
}

// The limit is lowered from the program's 256 MB so that a shop past it is a few kilobytes.
TEST(CatalogFiles, AShopPastWhatTheProgramReadsBackIsNotWrittenAndItsFileStaysAndReads)
{
  constexpr uint64_t kLargest = 64 << 10;
  const fs::path folder = folderWithShopA("catalog-too-large");
  const fs::path file = folder / (std::string("catalog_shop_") + kGuidA + ".json");
  const std::string before = test::readFileBytes(file);
  TSK_CatalogDict dict;
  dict.setLargestFile(kLargest);
  ASSERT_TRUE(dict.loadShops(folder));
  TSK_CatalogShop& shop = *dict.shops()[0];
  shop.FMemo = std::string(kLargest, 'm');
  shop.FIsModified = true;
  std::promise<CatalogWriteResult> told;
  CatalogWriteQueue queue([](TSK_CatalogDict& d, const fs::path& f) { d.saveShops(f, "3.7.5"); },
                          [&told](CatalogWriteResult r) { told.set_value(std::move(r)); });
  queue.write(dict, folder);
  const CatalogWriteResult result = told.get_future().get();
  EXPECT_TRUE(result.tooLarge);
  EXPECT_NE(result.failure.find("\"A\""), std::string::npos) << result.failure;
  EXPECT_EQ(test::readFileBytes(file), before) << "the file the program reads back stays";
  // Once it fits again, the change is written, and the shop reads back whole.
  shop.FMemo = "fits";
  shop.FIsModified = true;
  EXPECT_TRUE(queue.finish(dict, folder).failure.empty());
  TSK_CatalogDict read;
  read.setLargestFile(kLargest);
  ASSERT_TRUE(read.loadShops(folder));
  EXPECT_EQ(read.shops()[0]->FMemo, "fits");
  EXPECT_EQ(read.shops()[0]->Brands[0]->Items.size(), 3u);
}

// A shop file past the read limit (written by another program, or by hand) is told, keeps its
// place in the index and is left as it is.
TEST(CatalogFiles, AShopFilePastTheReadLimitIsToldAndKeepsItsPlaceInTheIndex)
{
  const fs::path folder = folderWithShopA("catalog-past-limit");
  const fs::path file = folder / (std::string("catalog_shop_") + kGuidA + ".json");
  const std::string bytes = test::readFileBytes(file);
  writeShopFile(folder / (std::string("catalog_shop_") + kGuidB + ".json"),
                {shopJson("B", kGuidB, 0, JsonValue::array())});
  TSK_CatalogDict dict;
  dict.setLargestFile(bytes.size() - 1);
  ASSERT_TRUE(dict.loadShops(folder));
  EXPECT_EQ(shopNames(dict), std::vector<std::string>{"B"});
  ASSERT_EQ(dict.unreadFiles().size(), 1u);
  EXPECT_EQ(dict.unreadFiles()[0].file, file);
  EXPECT_FALSE(dict.unreadFiles()[0].reason.empty()) << "why it was not read";
  dict.shops()[0]->FIsModified = true;
  dict.saveShops(folder, "3.7.5");
  EXPECT_EQ(test::readFileBytes(file), bytes);
  EXPECT_NE(test::readFileBytes(folder / kShopIndexFileName).find(file.filename().string()), std::string::npos);
}

TEST(CatalogFiles, PicturesLeftOutAtStartAreCounted)
{
  const fs::path folder = test::makeScratchFolder("catalog-left-out");
  const std::string text = exchangeWithPictures(kGuidA, 0, {test::hostilePictureText(), test::hostilePictureText()});
  TSK_CatalogDict imported;
  TSK_CatalogShop& shop = *ImportCatalogShopJson(imported, text).shop;
  test::writeFileBytes(folder / shop.getFileName(), CatalogShopFileBytes(shop, "3.7.5"));
  TSK_CatalogDict dict;
  ASSERT_TRUE(LoadCatalogShops(dict, folder, {}));
  EXPECT_EQ(dict.picturesRefused(), 2);
}

TEST(CatalogSharing, AShopDeletedWhileOtherProcessesWriteItStaysDeleted)
{
  constexpr int kProcesses = 4;
  constexpr int kRounds = 4;
  for (int round = 0; round < kRounds; ++round) {
    const fs::path folder = folderWithShopA("catalog-delete-processes-" + std::to_string(round));
    writeShopFile(folder / (std::string("catalog_shop_") + kGuidB + ".json"),
                  {shopJson("B", kGuidB, 0, JsonValue::array({brandJson("b", JsonValue::array())}))});
    test::writeFileBytes(folder / kShopIndexFileName,
                         std::string("catalog_shop_") + kGuidA + ".json\r\ncatalog_shop_" + kGuidB + ".json\r\n");
    std::optional<TSK_CatalogDict> dict;
    const int failed = test::runInProcessesAtOnce(
        kProcesses,
        [&](int) {
          dict.emplace();
          if (!dict->loadShops(folder)) throw std::runtime_error("nothing loaded");
        },
        [&](int i) {
          TSK_CatalogShop* a = dict->findShopByGUID(kGuidA);
          if (i == 0) {
            dict->deleteShop(a); // the window's delete: its write removes the file
            dict->saveShops(folder, "3.7.5");
            return;
          }
          // The others write the shop again and again without changing it (marked as after an
          // edit that changed nothing), and change another shop.
          for (int n = 0; n < 30; ++n) {
            a->FIsModified = true;
            TSK_CatalogShop* b = dict->findShopByGUID(kGuidB);
            b->FMemo = "P" + std::to_string(i) + "-" + std::to_string(n);
            b->FIsModified = true;
            dict->saveShops(folder, "3.7.5");
            if (!dict->takeShopsBroughtBack().empty()) throw std::runtime_error("an unchanged shop came back");
          }
        });
    ASSERT_EQ(failed, 0) << round;
    EXPECT_FALSE(fs::exists(folder / (std::string("catalog_shop_") + kGuidA + ".json"))) << round;
    EXPECT_EQ(test::readFileBytes(folder / kShopIndexFileName).find(kGuidA), std::string::npos) << round;
    TSK_CatalogDict after;
    ASSERT_TRUE(after.loadShops(folder));
    EXPECT_EQ(shopNames(after), std::vector<std::string>{"B"}) << round;
  }
}

TEST(CatalogFiles, AWrittenShopFileIsTheShopsJsonWithItsUnreadEntriesInPlace)
{
  const fs::path folder = test::makeScratchFolder("catalog-same-bytes");
  JsonValue noGuid = itemJson("no guid", "not a guid");
  JsonValue items =
      JsonValue::array({itemJson("Kürbis \"ü\" 皮", NewGuidString()), noGuid, itemJson("b", NewGuidString())});
  items[2]["zipbmp"] = EncodeZippedPicture(pngHeader(20, 10), "image.bmp");
  for (JsonValue& item : items) item["dpi"] = "300.0"; // as the program writes them
  JsonValue badBrand = brandJson("bad", JsonValue::array());
  badBrand.erase("URL");
  writeShopFile(folder / (std::string("catalog_shop_") + kGuidA + ".json"),
                {shopJson("Läden", kGuidA, 2, JsonValue::array({badBrand, brandJson("hides", items)}))});
  TSK_CatalogDict dict;
  ASSERT_TRUE(dict.loadShops(folder));
  TSK_CatalogShop& shop = *dict.shops()[0];
  ASSERT_EQ(shop.unreadCount(), 2);
  shop.FMemo = "written";
  shop.FIsModified = true;
  dict.saveShops(folder, "3.7.5");
  EXPECT_EQ(test::readFileBytes(folder / shop.fileName()), CatalogShopFileBytes(shop, "3.7.5"));
}

// An exchange file holds its pictures' texts as its maker wrote them, slashes unescaped; the
// program's own file escapes each ("\/"), so the shop's file is larger than the exchange file.
// An import that fits the read limit but whose file would not is refused, as every write of it
// would be, with the limit it was refused by; nothing is installed. Where the file fits, it
// installs and writes.
TEST(CatalogFiles, AnImportWhoseFileTheWriteWouldRefuseIsRefused)
{
  std::mt19937 random(7);
  std::string noise;
  for (int i = 0; i < 200000; ++i) noise += char(random() & 0xFF);
  TSK_Catalog photo;
  ASSERT_TRUE(photo.setPicture(test::pngHeader(400, 300) + noise));
  std::string text = exchangeWithPictures(kGuidA, 0, {photo.convertBitmapToBase64Zip()});
  for (size_t at = text.find("\\/"); at != std::string::npos; at = text.find("\\/", at)) text.erase(at, 1);
  ASSERT_EQ(text.find("\\/"), std::string::npos);

  const uint64_t limit = text.size() + 1024; // the import's own text fits
  TSK_CatalogDict dict;
  dict.setLargestFile(limit);
  const CatalogImportResult refused = ImportCatalogShopJson(dict, text);
  EXPECT_EQ(refused.status, CatalogImportResult::Status::TooLarge);
  EXPECT_EQ(refused.limit, limit);
  EXPECT_TRUE(dict.shops().empty()) << "nothing installed";
  EXPECT_EQ(CatalogImportTooLargeText(refused, {}),
            "The shop \"Pictures\" of the leather catalog:\nThe leather catalog is not imported: its file would be "
            "larger than the 0 MB the program reads back, so it could never be written.");

  const fs::path folder = test::makeScratchFolder("catalog-import-fits");
  TSK_CatalogDict roomy;
  roomy.setLargestFile(2 * limit);
  ASSERT_EQ(ImportCatalogShopJson(roomy, text).status, CatalogImportResult::Status::Installed);
  EXPECT_NO_THROW(roomy.saveShops(folder, "3.7.5"));
  TSK_CatalogDict back;
  ASSERT_TRUE(back.loadShops(folder));
  EXPECT_TRUE(back.shops()[0]->Brands[0]->Items[0]->pictureBytes() == photo.pictureBytes());
}

} // namespace
} // namespace skivora

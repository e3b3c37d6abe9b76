#include "shell/CatalogFiles.h"

#include "document/DocumentFile.h"
#include "document/FileReplace.h"
#include "platform/Base64.h"
#include "platform/ZipArchive.h"
#include "translations/PhraseFormat.h"

#include <algorithm>
#include <system_error>
#include <vector>

namespace skivora {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// An index line names a file of the folder itself: no folder part, no way up.
bool isPlainFileName(std::string_view name)
{
  return !name.empty() && name.find('/') == std::string_view::npos && name.find('\\') == std::string_view::npos &&
         name.find("..") == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

std::vector<std::string> indexLines(const fs::path& indexFile)
{
  std::vector<std::string> lines;
  std::error_code ec;
  if (!fs::is_regular_file(indexFile, ec)) return lines;
  std::string text;
  try {
    text = decodeTextFileBytes(readFileBytes(indexFile, kMaxListFileBytes));
  } catch (const FileIoError&) {
    return lines;
  }
  size_t at = 0;
  while (at <= text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
    if (!line.empty()) lines.push_back(std::move(line));
    at = end + 1;
  }
  return lines;
}

bool isShopFileName(const std::string& name)
{
  static constexpr std::string_view kPrefix = "catalog_shop_", kSuffix = ".json";
  return name.size() >= kPrefix.size() + kSuffix.size() && name.compare(0, kPrefix.size(), kPrefix) == 0 &&
         name.compare(name.size() - kSuffix.size(), kSuffix.size(), kSuffix) == 0;
}

JsonValue metaObject(const char* fileType, std::string_view versionText)
{
  JsonValue meta = JsonValue::object();
  meta["file_type"] = fileType;
  meta["version"] = std::string(versionText);
  return meta;
}

} // namespace

bool TSK_CatalogDict::loadShop(const fs::path& file, int* refused)
{
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return false;
  std::optional<JsonDocument> doc;
  try {
    doc = parseProgramDocument(readFileBytes(file, kMaxCatalogFileBytes));
  } catch (const FileIoError&) {
    return false;
  }
  if (!doc) return false;
  const JsonNode shops = doc->root().find("Shops");
  if (!doc->root().isObject() || !shops.isArray()) return false;
  bool any = false;
  int unread = 0;
  PictureBudget budget;
  for (const JsonNode element : shops.elements()) {
    auto shop = std::make_unique<TSK_CatalogShop>();
    if (!shop->loadJson(element, budget)) {
      ++unread;
      continue;
    }
    if (findShopByGUID(shop->FGUID)) continue;
    unread += shop->unreadCount();
    FShops.push_back(std::move(shop));
    any = true;
  }
  reindex();
  if (unread > 0) m_unreadFiles.push_back({file, unread});
  if (refused) *refused = budget.refused();
  return any;
}

bool TSK_CatalogDict::loadShops(const fs::path& folder)
{
  std::vector<fs::path> files;
  // Names are compared exactly: on a file system that tells case apart, an index line naming a
  // shop file in other case is another (missing) file and must not hide the real one.
  std::vector<std::string> seen;
  const auto add = [&](const fs::path& path) {
    std::string key = path.string();
    if (std::find(seen.begin(), seen.end(), key) != seen.end()) return;
    seen.push_back(std::move(key));
    files.push_back(path);
  };
  for (const std::string& line : indexLines(folder / kShopIndexFileName))
    if (isPlainFileName(line)) add(folder / line);

  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeEc;
    if (!it->is_regular_file(typeEc)) continue;
    std::string name = it->path().filename().string();
    if (isShopFileName(name)) names.push_back(std::move(name));
  }
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) add(folder / name);

  bool any = false;
  for (const fs::path& file : files) any = loadShop(file) || any;
  return any;
}

void TSK_CatalogDict::saveShops(const fs::path& folder, std::string_view versionText) const
{
  std::string index(kUtf8Bom);
  for (const auto& shop : FShops) {
    index += shop->getFileName() + "\r\n";
    if (shop->FIsModified) replaceFileContent(folder / shop->getFileName(), CatalogShopFileBytes(*shop, versionText));
  }
  replaceFileContent(folder / kShopIndexFileName, index);
}

bool LoadCatalogShops(TSK_CatalogDict& dict, const fs::path& catalogFolder, const fs::path& settingsFolder)
{
  std::error_code ec;
  bool loaded = !catalogFolder.empty() && fs::is_directory(catalogFolder, ec) && dict.loadShops(catalogFolder);
  if (!loaded && !settingsFolder.empty()) {
    loaded = dict.loadShop(settingsFolder / kOlderCatalogFileName);
    for (const auto& shop : dict.shops()) shop->FIsModified = true;
  }
  return loaded;
}

bool CatalogFilesExist(const fs::path& catalogFolder, const fs::path& settingsFolder)
{
  std::error_code ec;
  if (!settingsFolder.empty() && fs::exists(settingsFolder / kOlderCatalogFileName, ec)) return true;
  if (catalogFolder.empty() || !fs::is_directory(catalogFolder, ec)) return false;
  if (fs::exists(catalogFolder / kShopIndexFileName, ec)) return true;
  for (fs::directory_iterator it(catalogFolder, ec), end; !ec && it != end; it.increment(ec))
    if (isShopFileName(it->path().filename().string())) return true;
  return false;
}

int InstallCatalogArchive(TSK_CatalogDict& dict, std::string_view base64)
{
  // Exchange files are read whole; a starter shop is far below this.
  constexpr uint64_t kMaxExchangeBytes = 64ull << 20;
  int installed = 0;
  try {
    std::optional<std::string> bytes = Base64Decode(base64);
    if (!bytes) return 0;
    const ZipReader zip(std::move(*bytes));
    for (size_t i = 0; i < zip.entries().size(); ++i) {
      const std::string& name = zip.entries()[i].name;
      if (name.size() < 5 || name.compare(name.size() - 5, 5, ".ctlg") != 0) continue;
      if (ImportCatalogShopJson(dict, zip.read(i, kMaxExchangeBytes)).status == CatalogImportResult::Status::Installed)
        ++installed;
    }
  } catch (const ZipError&) {
  }
  return installed;
}

std::string CatalogShopFileBytes(TSK_CatalogShop& shop, std::string_view versionText)
{
  JsonValue root = JsonValue::object();
  root["meta"] = metaObject("Skivora_CatalogShops", versionText);
  root["Shops"] = JsonValue::array({shop.ToJson()});
  return jsonFileBytes(root);
}

std::string CatalogExchangeBytes(TSK_CatalogShop& shop, std::string_view versionText)
{
  JsonValue root = JsonValue::object();
  root["meta"] = metaObject("Skivora_Catalog_Data", versionText);
  root["shop"] = shop.ToJson();
  return jsonFileBytes(root);
}

std::string CatalogExportFileName(const TSK_CatalogShop& shop)
{
  return "skivora_catalog_" + shop.FGUID + "_" + shop.FName;
}

std::unique_ptr<TSK_CatalogShop> ParseCatalogExchange(std::string_view text, PictureBudget& budget)
{
  const std::optional<JsonDocument> doc = parseProgramDocument(text);
  if (!doc) return nullptr;
  const JsonNode shopNode = doc->root().find("shop");
  if (!shopNode.isObject()) return nullptr;
  auto shop = std::make_unique<TSK_CatalogShop>();
  if (!shop->loadJson(shopNode, budget)) return nullptr;
  return shop;
}

std::unique_ptr<TSK_CatalogShop> ParseCatalogExchange(std::string_view text)
{
  PictureBudget budget;
  return ParseCatalogExchange(text, budget);
}

std::optional<CatalogExchangeHeader> ReadCatalogExchangeHeader(std::string_view text)
{
  const std::optional<JsonDocument> doc = parseProgramDocument(text);
  if (!doc) return std::nullopt;
  // The shop without its brands: its pictures stay packed.
  TSK_CatalogShop shop;
  if (!shop.loadHeaderJson(doc->root().find("shop"))) return std::nullopt;
  return CatalogExchangeHeader{shop.FName, shop.FGUID, shop.FVersion};
}

std::string CatalogAlreadyInstalledText(std::string_view shopName)
{
  return "The latest catalog for " + std::string(shopName) + " is already installed.";
}

CatalogImportResult InstallCatalogShop(TSK_CatalogDict& dict, std::unique_ptr<TSK_CatalogShop> shop)
{
  CatalogImportResult result;
  if (!shop) return result;
  result.shopName = shop->FName;
  if (const TSK_CatalogShop* installed = dict.findShopByGUID(shop->FGUID)) {
    if (installed->FVersion > 0 && installed->FVersion >= shop->FVersion) {
      result.status = CatalogImportResult::Status::AlreadyInstalled;
      return result;
    }
    dict.deleteShop(installed);
  }
  shop->FIsModified = true;
  result.shop = &dict.addShop(std::move(shop));
  result.status = CatalogImportResult::Status::Installed;
  return result;
}

CatalogImportResult ImportCatalogShopJson(TSK_CatalogDict& dict, std::string_view text)
{
  PictureBudget budget;
  CatalogImportResult result = InstallCatalogShop(dict, ParseCatalogExchange(text, budget));
  if (result.status == CatalogImportResult::Status::Installed) result.picturesRefused = budget.refused();
  return result;
}

std::string UnreadCatalogEntriesText(const std::vector<UnreadCatalogFile>& files, const Translate& translate)
{
  std::string text = formatPhrase(translate("catalogEntriesUnread"),
                                  "Some entries of the leather catalog could not be read and are not shown. They stay "
                                  "in their files as they are.",
                                  {});
  for (const UnreadCatalogFile& f : files)
    text +=
        "\n" + f.file.string() + ": " + formatPhrase(translate("catalogEntriesUnreadCount"), "%d item(s)", {f.entries});
  return text;
}

std::string CatalogPicturesRefusedText(int count)
{
  return std::to_string(count) +
         " leather picture(s) of this catalog are not shown: " + PictureBudgetLimitText("catalog") +
         ". They stay in the catalog.";
}

} // namespace skivora

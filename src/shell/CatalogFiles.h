#pragma once
// The catalogue's files: one JSON file per shop in the catalogs folder with "shop_index.txt"
// giving their order, the older single file "catalog_shops.json" read as a fallback, and the
// exchange file (".ctlg") that carries one shop between users and from the maker's server.
#include "canvas/StatusTexts.h" // Translate
#include "shell/Catalog.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace skivora {

inline constexpr const char* kShopIndexFileName = "shop_index.txt";
inline constexpr const char* kOlderCatalogFileName = "catalog_shops.json";

// Start-up: the shop files of catalogFolder; while that holds neither an index nor a shop file,
// the older single file of the settings folder (loadOlderFile), whose shops are written as shop
// files at the next write. True when any shop was read.
bool LoadCatalogShops(TSK_CatalogDict& dict, const std::filesystem::path& catalogFolder,
                      const std::filesystem::path& settingsFolder);

// True when a catalogue was ever kept here: a shop file or the index in the catalogs folder, or
// the older single file in the settings folder. A start without one installs the starter shop.
bool CatalogFilesExist(const std::filesystem::path& catalogFolder, const std::filesystem::path& settingsFolder);

// Installs every exchange file (".ctlg") of a Base64 ZIP archive like an import; returns how many
// shops were installed. A damaged archive installs nothing.
int InstallCatalogArchive(TSK_CatalogDict& dict, std::string_view base64);

// The bytes of one shop's file as saveShops writes it.
std::string CatalogShopFileBytes(TSK_CatalogShop& shop, std::string_view versionText);

// The exchange file of one shop: {"meta": {...}, "shop": shop}.
std::string CatalogExchangeBytes(TSK_CatalogShop& shop, std::string_view versionText);
// The name the export proposes: "skivora_catalog_" + braced GUID + "_" + shop name.
std::string CatalogExportFileName(const TSK_CatalogShop& shop);

// An exchange text read into a shop; null when the text is not JSON or has no "shop" object that
// reads (its "meta" is not looked at). Its pictures share the budget (one of their own without).
std::unique_ptr<TSK_CatalogShop> ParseCatalogExchange(std::string_view text, PictureBudget& budget);
std::unique_ptr<TSK_CatalogShop> ParseCatalogExchange(std::string_view text);

// What an exchange text says of its shop, read without unpacking a picture.
struct CatalogExchangeHeader {
  std::string name;
  std::string guid; // braced, upper case
  int32_t version = 0;
};
// Nullopt when ParseCatalogExchange would give no shop for the shop object's own keys.
std::optional<CatalogExchangeHeader> ReadCatalogExchangeHeader(std::string_view text);

struct CatalogImportResult {
  enum class Status {
    Installed,        // the shop is listed, marked modified; an older copy was taken out
    AlreadyInstalled, // a copy of this or a later release is installed; nothing changed
    NotACatalog,      // the text is not JSON or holds no shop; nothing changed
    TooLarge,         // the shop's file would be past what the program reads back; nothing changed
  };
  Status status = Status::NotACatalog;
  TSK_CatalogShop* shop = nullptr; // the installed shop
  std::string shopName;            // the shop's name (for the refusal's text)
  int picturesRefused = 0;         // installed without these pictures: over the catalogue's budget
  uint64_t limit = 0;              // TooLarge: the most a shop's file may hold
};

// "The leather catalog is not imported: ..." for an import refused as TooLarge.
std::string CatalogImportTooLargeText(const CatalogImportResult& result, const PhraseLookup& lookup);

// The start-up's word on catalogue entries that could not be read, in the window's language:
// each file with how many.
std::string UnreadCatalogEntriesText(const std::vector<UnreadCatalogFile>& files, const Translate& translate);

// "<n> leather picture(s) of this catalog are not shown: ..." for pictures over the budget, from
// the "CatalogPicturesRefused" phrase of the chosen language.
std::string CatalogPicturesRefusedText(int count, std::string_view phrase = {});

// A write's failure in the language lookup gives (English without one): the shop named, then why.
std::string CatalogWriteFailureText(const CatalogWriteFailure& failure, const PhraseLookup& lookup);
// The failures of one write, one after the other.
std::string CatalogWriteFailuresText(const std::vector<CatalogWriteFailure>& failures, const PhraseLookup& lookup);
// "The shop "<name>" of the leather catalog:", the line that names a shop before a message of it.
std::string CatalogShopHeading(std::string_view shopName, const PhraseLookup& lookup);

// "The latest catalog for <name> is already installed."
std::string CatalogAlreadyInstalledText(std::string_view shopName);

// Installs a shop: an installed shop with the same GUID whose Version is above 0 and not below
// the new one's stays and the new one is dropped; otherwise the installed one (if any) is taken
// out and freed, and the new one appended. Its file name is the old one's, as the GUID is.
CatalogImportResult InstallCatalogShop(TSK_CatalogDict& dict, std::unique_ptr<TSK_CatalogShop> shop);
// ParseCatalogExchange, then InstallCatalogShop.
CatalogImportResult ImportCatalogShopJson(TSK_CatalogDict& dict, std::string_view text);

} // namespace skivora

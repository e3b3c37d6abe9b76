#pragma once
// The catalogue of materials a user lays on pattern pieces: shops, each with brands, each with
// items (leathers) that carry a texture picture and its resolution. Shapes refer to an item by
// its GUID; the dictionary finds it.
//
// Pictures are held as their bytes (PNG, BMP, JPEG or GIF) with their pixel size (the window
// decodes them for painting). An item keeps the "zipbmp" text it was read with until its picture
// changes, so that a picture this program cannot show is written back as it came.
#include "document/Backdrop.h" // PictureBudget
#include "platform/JsonFwd.h"
#include "platform/KeptEntries.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace skivora {

inline constexpr float kDefaultCatalogDpi = 300.0f;

// One item (a leather).
class TSK_Catalog {
public:
  // A new GUID, 300 pixels per inch, no price, empty texts, no picture.
  TSK_Catalog();
  // An item with the given GUID (the no-leather entry has the empty one).
  explicit TSK_Catalog(std::string guid);

  std::string FCategory;
  float FUnitPrice = 0.0f; // 0: no price
  std::string FName;
  std::string FURL;
  std::string FMemo;
  std::string FGUID; // braced upper case
  std::string FUnitStr;
  float FImageDPI = kDefaultCatalogDpi; // pixels per inch; 0 or less: stretched to the shape

  // The picture's bytes; false (and no picture) for bytes of no format the model holds, or too
  // large. A new picture drops the stored "zipbmp" text.
  bool setPicture(std::string png);
  void clearPicture();
  bool hasPicture() const { return !m_png.empty(); }
  const std::string& pictureBytes() const { return m_png; }
  uint32_t pixelWidth() const { return m_pixelWidth; }
  uint32_t pixelHeight() const { return m_pixelHeight; }
  // Changes with every new picture: caches of the decoded picture key on it.
  uint64_t pictureRevision() const { return m_revision; }

  // The picture in the "zipbmp" form (entry "image.bmp"); empty without a picture.
  std::string convertBitmapToBase64Zip() const;
  // The picture of a "zipbmp" text: the archive's only entry, whatever its name, charged to the
  // budget (its catalogue's); false (and no picture) otherwise. The text itself is not kept:
  // loadJson does that.
  bool decodeZippedBitmap(std::string_view text, PictureBudget& budget);
  bool decodeZippedBitmap(std::string_view text);
  // The "zipbmp" text written by ToJson: the one read, else the picture's own.
  const std::string& zippedBitmapText() const { return m_zipbmp; }

  JsonValue ToJson();
  // False when a required key is missing or the GUID is not a braced GUID: the item is skipped.
  // A picture over the budget is left out, its "zipbmp" text kept for writing back.
  bool loadJson(JsonNode jo, PictureBudget& budget);
  bool loadJson(JsonNode jo);

private:
  std::string m_png;
  uint32_t m_pixelWidth = 0;
  uint32_t m_pixelHeight = 0;
  uint64_t m_revision = 0;
  std::string m_zipbmp;
};

// One brand: its items in display order, owned.
class TSK_CatalogGroup {
public:
  TSK_CatalogGroup(); // a new GUID

  std::string FName;
  std::string FGUID;
  std::string FURL;
  std::string FMemo;
  std::vector<std::unique_ptr<TSK_Catalog>> Items;
  // Items that could not be read (a required key missing, for example), written back as read.
  std::vector<KeptEntry> UnreadItems;

  JsonValue ToJson();
  // False when a required key is missing; items that cannot be read are kept aside (UnreadItems),
  // the others read. Their pictures are charged to the budget.
  bool loadJson(JsonNode jo, PictureBudget& budget);
  // The item's place in Items; -1 when it is not there.
  int indexOf(const TSK_Catalog* item) const;
  // Takes the item out of the list; null when it is not there.
  std::unique_ptr<TSK_Catalog> take(const TSK_Catalog* item);
};

// One shop: its brands in display order, owned.
class TSK_CatalogShop {
public:
  TSK_CatalogShop(); // a new GUID

  std::string FName;
  std::string FGUID;
  std::string FURL;
  std::string FMemo;
  int32_t FVersion = 0;     // a downloaded catalogue's release; 0 for the user's own
  bool FIsModified = false; // the shop file is written at shut-down only when set
  std::vector<std::unique_ptr<TSK_CatalogGroup>> Brands;
  // Brands that could not be read, written back as read.
  std::vector<KeptEntry> UnreadBrands;

  JsonValue ToJson();
  // The shop's pictures are charged to the budget; without one, to a budget of its own.
  bool loadJson(JsonNode jo, PictureBudget& budget);
  bool loadJson(JsonNode jo);
  // The shop's own keys (name, GUID, link, memo, version) without its brands and pictures.
  bool loadHeaderJson(JsonNode jo);
  // "catalog_shop_" + the braced GUID + ".json".
  std::string getFileName() const;
  // How many of the shop's brands and items could not be read.
  int unreadCount() const;
  int indexOf(const TSK_CatalogGroup* brand) const;
  std::unique_ptr<TSK_CatalogGroup> take(const TSK_CatalogGroup* brand);
};

// A catalogue file some of whose shops, brands or items could not be read, and how many.
struct UnreadCatalogFile {
  std::filesystem::path file;
  int entries = 0;
  bool operator==(const UnreadCatalogFile&) const = default;
};

// Every shop, in display order, owned, and every item by GUID. The GUID index is derived: it is
// built again from the shops after each change of the lists, the first item of a GUID (in shop,
// brand and item order) winning.
class TSK_CatalogDict {
public:
  TSK_CatalogDict() = default;
  TSK_CatalogDict(const TSK_CatalogDict&) = delete;
  TSK_CatalogDict& operator=(const TSK_CatalogDict&) = delete;

  const std::vector<std::unique_ptr<TSK_CatalogShop>>& shops() const { return FShops; }

  // Appends the shop and registers its items.
  TSK_CatalogShop& addShop(std::unique_ptr<TSK_CatalogShop> shop);
  // Registers the items of the shops again, after items or brands were added, moved or removed.
  void reindex();
  // Takes the shop out; its items are no longer found. Null when it is not listed.
  std::unique_ptr<TSK_CatalogShop> deleteShop(const TSK_CatalogShop* shop);
  // Moves a shop to another place in the list (the index is clamped).
  void moveShop(const TSK_CatalogShop* shop, size_t index);

  TSK_Catalog* findCatalogItem(std::string_view guid) const;
  TSK_CatalogShop* findShopByCatalogItem(const TSK_Catalog* item) const;
  TSK_CatalogShop* findShopByGUID(std::string_view guid) const;
  // The shop that holds the brand; null when none does.
  TSK_CatalogShop* findShopByGroup(const TSK_CatalogGroup* brand) const;

  // Reads a catalogue file: each shop of its "Shops" array is added in order, but for one whose
  // GUID is already listed (it would share that shop's file). True when at least one was read.
  // The pictures of the whole file share one budget; refused, when given, counts those left out.
  // A file with entries that could not be read is noted in unreadFiles.
  bool loadShop(const std::filesystem::path& file, int* refused = nullptr);
  // The shop files of a folder: those "shop_index.txt" lists first, in its order, then the other
  // "catalog_shop_*.json" files by name. True when any file gave a shop.
  bool loadShops(const std::filesystem::path& folder);
  // Writes the files of the shops marked modified and the index of all. Throws FileIoError.
  void saveShops(const std::filesystem::path& folder, std::string_view versionText) const;
  // The files read so far that held entries which could not be read, in reading order.
  const std::vector<UnreadCatalogFile>& unreadFiles() const { return m_unreadFiles; }

private:
  std::vector<std::unique_ptr<TSK_CatalogShop>> FShops;
  std::vector<UnreadCatalogFile> m_unreadFiles;
  std::unordered_map<std::string, TSK_Catalog*> m_items;
};

// ---- editing rules of the catalogue dialogs ----

// The texts a shop or brand dialog was closed with.
struct CatalogEntryTexts {
  std::string name;
  std::string url;
  std::string memo;
};

// Whether a dialog made a new entry or edited one.
enum class CatalogDialogUse { Adding, Editing };

// The text without white space at either end (the Unicode white space characters, so also the
// ideographic space of Japanese input).
std::string TrimCatalogText(std::string_view text);
// The name of a new entry: trimmed, "No name" when nothing is left.
std::string CatalogNameOrDefault(std::string_view typed);

// What a shop or brand keeps of its dialog. Adding trims the name ("No name" when empty) and the
// link, and a shop's memo; editing stores every text as typed, so a user can keep blanks they
// put there on purpose.
void TakeDialogTexts(TSK_CatalogShop& shop, const CatalogEntryTexts& typed, CatalogDialogUse use);
void TakeDialogTexts(TSK_CatalogGroup& brand, const CatalogEntryTexts& typed, CatalogDialogUse use);

// The texts of the leather dialog, taken the same way for a new and an edited item: the name
// trimmed ("No name" when empty), the link and unit trimmed, the memo and category as typed.
struct CatalogItemTexts {
  std::string name;
  std::string url;
  std::string memo;
  std::string unit;
  std::string category;
};
void TakeDialogTexts(TSK_Catalog& item, const CatalogItemTexts& typed);

} // namespace skivora

#pragma once
// The catalogue of materials a user lays on pattern pieces: shops, each with brands, each with
// items (leathers) that carry a texture picture and its resolution. Shapes refer to an item by
// its GUID; the dictionary finds it.
//
// Pictures are held as their bytes (PNG, BMP, JPEG or GIF) with their pixel size (the window
// decodes them for painting). An item keeps the "zipbmp" text it was read with until its picture
// changes, so that a picture this program cannot show is written back as it came.
#include "document/Backdrop.h" // PictureBudget
#include "document/SharedSideFile.h"
#include "platform/JsonFwd.h"
#include "platform/KeptEntries.h"
#include "translations/ToldMessage.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace skivora {

inline constexpr float kDefaultCatalogDpi = 300.0f;

// An item's picture: its bytes (none when the picture was left out of a budget) and its "zipbmp"
// text. The copies of an item that a write works on share it, so the text is made once, by
// whichever copy needs it first, and never again while the picture stays.
class CatalogPicture {
public:
  // zipbmp: the text as a value (unescaped); stored: the text as it stood between the quotes of a
  // file. Either may be empty; the other is made from it when asked for.
  CatalogPicture(std::string bytes, uint32_t width, uint32_t height, std::string zipbmp, std::string stored = {});
  const std::string& bytes() const { return m_bytes; }
  uint32_t width() const { return m_width; }
  uint32_t height() const { return m_height; }
  // The text read, else the bytes' own encoding (made on the first call).
  const std::string& zipText() const;
  // The text as a file holds it between its quotes: copied into a file as it stands.
  const std::string& storedText() const;
  // A digest of storedText (its size and hash), made once.
  const std::string& storedTextDigest() const;
  // The size of storedText, made of what is at hand: the text where it is made (or being made on
  // another thread), else the most the bytes' text can take. Never makes the text.
  uint64_t storedTextBound() const;

private:
  const std::string& zipTextLocked() const;
  const std::string m_bytes;
  const uint32_t m_width;
  const uint32_t m_height;
  mutable std::mutex m_encoding;
  mutable std::string m_zipbmp;
  mutable std::string m_stored;
  mutable std::string m_digest;
};

// A digest of a text: its size and hash.
std::string TextDigest(std::string_view text);

// The most the stored "zipbmp" text of a picture of that many bytes takes: a ZIP that cannot
// pack them smaller, in Base64 broken every 76 characters, its line breaks and its slashes (one
// letter in 64 of packed bytes; twice that is allowed) escaped.
uint64_t PictureTextBound(uint64_t pictureBytes);

// A file's text with the "zipbmp" texts cut out before it is parsed, so that the parser neither
// scans nor copies a picture's text and a write copies it back as it stood. Each cut value is
// replaced by a short text that names its place in pictures.
struct StoredPictureTexts {
  std::string text;
  std::vector<std::string_view> pictures;    // as they stood between their quotes, where they lie
  std::shared_ptr<const std::string> source; // the text they lie in, when the cut holds it
};
// The text is held by the result; a UTF-8 byte-order mark may stay at its start (the parser
// steps over it).
StoredPictureTexts CutStoredPictures(std::string text);
// The same over a text the caller keeps as long as the result is used: nothing is copied.
StoredPictureTexts CutStoredPictureViews(std::string_view text);
// The stored text a parsed "zipbmp" value names; null for a value that names none.
const std::string_view* StoredPictureOf(std::string_view value, const StoredPictureTexts* stored);
// A stored text as a value: its escapes undone.
std::string UnescapedStoredText(std::string_view stored);
// The "zipbmp" value of a picture whose text is put in after writing (WithStoredPictures).
inline constexpr std::string_view kOwnPictureMark = "\x01";
// Written JSON text with every "zipbmp" member that names a stored text (or kOwnPictureMark, for
// own) given that text as it stands.
std::string WithStoredPictures(std::string text, const StoredPictureTexts* stored, const std::string* own = nullptr);
// A value read with its cut picture texts put back (unread entries are kept as values).
void RestoreStoredPictures(JsonValue& value, const StoredPictureTexts* stored);

// One item (a leather). Copies share the picture.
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
  // A picture the user gave the item is still being made (encoded beside the window): until it is
  // set, a write leaves an item without a picture out of its file rather than store it without
  // the picture it was given (an item with a picture is written with that one meanwhile).
  void setPictureComing(bool coming) { m_pictureComing = coming; }
  bool pictureComing() const { return m_pictureComing; }
  bool hasPicture() const { return m_picture && !m_picture->bytes().empty(); }
  // The picture as held (null without one): a decode on another thread or later keeps it alive.
  std::shared_ptr<const CatalogPicture> picture() const { return m_picture; }
  const std::string& pictureBytes() const;
  uint32_t pixelWidth() const { return hasPicture() ? m_picture->width() : 0; }
  uint32_t pixelHeight() const { return hasPicture() ? m_picture->height() : 0; }
  // Changes with every new picture: caches of the decoded picture key on it.
  uint64_t pictureRevision() const { return m_revision; }

  // The picture in the "zipbmp" form (entry "image.bmp"); empty without a picture.
  std::string convertBitmapToBase64Zip() const;
  // The picture of a "zipbmp" text: the archive's only entry, whatever its name, charged to the
  // budget (its catalogue's); false (and no picture) otherwise. The text itself is not kept:
  // loadJson does that.
  bool decodeZippedBitmap(std::string_view text, PictureBudget& budget);
  bool decodeZippedBitmap(std::string_view text);
  // The "zipbmp" text written by ToJson: the one read, else the picture's own. Also held for a
  // picture a budget left out: the item writes it back and can show it again.
  const std::string& zippedBitmapText() const;
  // A stored picture the budget left out: its text is kept, its bytes not read.
  bool pictureLeftOut() const { return m_picture && m_picture->bytes().empty(); }

  JsonValue ToJson();
  // ToJson with mark for the picture's text (storedPictureText gives it).
  JsonValue ToJsonMarked(std::string_view mark = kOwnPictureMark);
  // The picture's text as a file holds it; empty without a picture.
  const std::string& storedPictureText() const;
  // The most the item takes in its shop's file, from what is at hand (no picture is encoded).
  uint64_t fileBytesBound() const;
  // False when a required key is missing or the GUID is not a braced GUID: the item is skipped.
  // A picture over the budget is left out, its "zipbmp" text kept for writing back. A value that
  // names one of stored's texts takes that text.
  bool loadJson(JsonNode jo, PictureBudget& budget, const StoredPictureTexts* stored = nullptr);
  bool loadJson(JsonNode jo);

private:
  std::shared_ptr<const CatalogPicture> m_picture;
  uint64_t m_revision = 0;
  bool m_pictureComing = false;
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
  bool loadJson(JsonNode jo, PictureBudget& budget, const StoredPictureTexts* stored = nullptr);
  // A copy of the brand and its items (sharing their pictures).
  std::unique_ptr<TSK_CatalogGroup> clone() const;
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
  bool FIsModified = false; // changed in this run: only such a shop's file is ever written
  // The name of the file the shop is kept in when it is not getFileName(): the name of the file it
  // was read from (a user may have named it), so that the index never names a file not written.
  std::string FFileName;
  // The shop's entries (header, brands, items) as this copy last read, installed or wrote its
  // file, as digests (its own() is nullopt before any of these). Writing merges against it, so
  // that entries another copy changed meanwhile stay as that copy wrote them.
  SharedSideFileBaseline FFileBaseline;
  std::vector<std::unique_ptr<TSK_CatalogGroup>> Brands;
  // Brands that could not be read, written back as read.
  std::vector<KeptEntry> UnreadBrands;

  JsonValue ToJson();
  // The shop's pictures are charged to the budget; without one, to a budget of its own.
  bool loadJson(JsonNode jo, PictureBudget& budget, const StoredPictureTexts* stored = nullptr);
  bool loadJson(JsonNode jo);
  // The shop's own keys (name, GUID, link, memo, version) without its brands and pictures.
  bool loadHeaderJson(JsonNode jo);
  // "catalog_shop_" + the braced GUID + ".json".
  std::string getFileName() const;
  // The file the shop is kept in: FFileName, else getFileName().
  std::string fileName() const { return FFileName.empty() ? getFileName() : FFileName; }
  // A copy of the shop, its brands and items (sharing their pictures), its file's baseline and
  // its mark.
  std::unique_ptr<TSK_CatalogShop> clone() const;
  // How many of the shop's brands and items could not be read.
  int unreadCount() const;
  // The most the shop's file takes, from what is at hand (CatalogPicture::storedTextBound).
  uint64_t fileBytesBound() const;
  int indexOf(const TSK_CatalogGroup* brand) const;
  std::unique_ptr<TSK_CatalogGroup> take(const TSK_CatalogGroup* brand);
};

// A brand's own keys (name, GUID, link, memo) as stored, without its items; a shop's with its
// version, without its brands.
JsonValue CatalogHeaderJson(const TSK_CatalogGroup& brand);
JsonValue CatalogHeaderJson(const TSK_CatalogShop& shop);

// The GUID a stored item or brand is known by (braced, upper case) when it reads as one; empty
// when loadJson would refuse it. Nothing is decoded.
std::string StoredItemGuid(JsonNode jo);
std::string StoredBrandGuid(JsonNode jo);

// A catalogue file some of whose shops, brands or items could not be read, and how many; or,
// with entries 0, a file that could not be read at all, and why.
struct UnreadCatalogFile {
  std::filesystem::path file;
  int entries = 0;
  std::string reason = {};
  bool operator==(const UnreadCatalogFile&) const = default;
};

// A shop whose file would be larger than the program reads back: it is not written.
class CatalogShopTooLargeError : public std::runtime_error {
public:
  CatalogShopTooLargeError(std::string shop, uint64_t size, uint64_t most)
      : std::runtime_error("The shop \"" + shop + "\" is too large to be written"), shopName(std::move(shop)),
        bytes(size), limit(most)
  {
  }
  std::string shopName;
  uint64_t bytes = 0;
  uint64_t limit = 0;
};

// The one size rule of a shop's file, for every way a shop comes in and for the write: whether
// its file, as the write makes it (picture texts escaped), stays within limit. Throws nothing;
// the write throws CatalogShopTooLargeError when this says no.
bool ShopFileFits(const TSK_CatalogShop& shop, uint64_t limit);

// Whether the shop's file stays within limit once the item's picture is one of pictureBytes
// bytes (item null: a new item with such a picture), from what is at hand: the stored texts of
// the other pictures, the most the new one's can take. For the leather dialog's OK.
bool ShopFileFitsWithPicture(const TSK_CatalogShop& shop, const TSK_Catalog* item, uint64_t pictureBytes,
                             uint64_t limit);

// One file of the catalogue a write left unwritten, and why, told in the user's language
// (CatalogWriteFailureText).
struct CatalogWriteFailure {
  // What was not done: a shop's file written, the index written, a deleted shop's file removed,
  // a shop kept as read written.
  enum class File { Shop, Index, Removal, KeptShop };
  std::string shop;      // the shop whose file it is (the deleted shop's for a removal); empty else
  ToldMessage told;      // why (not used for a shop too large)
  bool tooLarge = false; // the shop's file would be past limit: no retry helps until it shrinks
  uint64_t limit = 0;
  File file = File::Shop;
  bool busy = false; // another window of the program kept the file's lock
  // The failure of what threw e, for the shop named.
  static CatalogWriteFailure of(std::string shop, const std::exception& e);
};

// A write of the catalogue that left some of its files unwritten; every other file was written.
class CatalogSaveError : public std::runtime_error {
public:
  explicit CatalogSaveError(std::vector<CatalogWriteFailure> failures);
  const std::vector<CatalogWriteFailure>& failures() const { return m_failures; }

private:
  std::vector<CatalogWriteFailure> m_failures;
};

// Every shop, in display order, owned, and every item by GUID. The GUID index is derived: it is
// built again from the shops after each change of the lists, the first item of a GUID (in shop,
// brand and item order) winning.
class TSK_CatalogDict {
public:
  TSK_CatalogDict();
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
  // A file with entries that could not be read is noted in unreadFiles. A file holding one shop
  // stays that shop's file; the shops of a file holding several move to files of their own (see
  // loadOlderFile).
  bool loadShop(const std::filesystem::path& file, int* refused = nullptr);
  // The older single catalogue file: its shops are marked modified, to be written as shop files of
  // their own, and each shop in it that cannot be read is written, as read, into a file of its own
  // beside them, so that it is told of and kept like any damaged shop file.
  bool loadOlderFile(const std::filesystem::path& file);
  // The shop files of a folder: those "shop_index.txt" lists first, in its order, then the other
  // "catalog_shop_*.json" files by name. True when any file gave a shop.
  bool loadShops(const std::filesystem::path& folder);
  // Writes the file of each shop marked modified whose entries changed since this copy last read
  // or wrote it, then the files of shops kept as read, then the index (only when this copy
  // changed it). Another copy of the program may have written the files meanwhile: each is merged
  // entry by entry (a shop's header, brands and items; the index's file names), what this copy
  // changed taking its state and everything else the file's. A shop file that no longer reads is
  // kept aside before it is replaced. A missing shop file is written whole, kept and unread
  // entries included, unless another copy deleted the shop (the index no longer names it) and
  // this copy did not change it since: then it stays deleted. A shop this copy changed after
  // another deleted it comes back whole and listed (shopsBroughtBack). A folder other than the
  // one last read or written gets every shop. A file that cannot be written (a shop too large, a
  // lock kept busy, a folder in its place) is left as it is and its shop stays marked; every
  // other file is written, and then CatalogSaveError names what was left.
  void saveShops(const std::filesystem::path& folder, std::string_view versionText);
  // The names of the shops that saves since the last call brought back after another copy of the
  // program had deleted them; the list is emptied.
  std::vector<std::string> takeShopsBroughtBack();
  // The files read so far that held entries which could not be read, in reading order.
  const std::vector<UnreadCatalogFile>& unreadFiles() const { return m_unreadFiles; }
  // How many pictures of the files read so far were left out for the budget.
  int picturesRefused() const { return m_picturesRefused; }
  // The same by shop: its name and how many of its pictures, in reading order.
  const std::vector<std::pair<std::string, int>>& picturesRefusedByShop() const { return m_refusedByShop; }

  // A copy for a write on another thread: the shops (sharing their pictures) with their marks,
  // and the files' state. The marks and the deletes not yet written go to the copy: this
  // catalogue's are cleared, so a shop written and unchanged since is not written again.
  std::unique_ptr<TSK_CatalogDict> takeWriteCopy();
  // Takes over the files' state a write of an earlier copy left (the shops' baselines by GUID,
  // the index's, the folder), so that this copy's write starts where that one ended. With
  // unfinished, what that write did not get done (its shops still marked, its deletes) is
  // carried over too.
  void adoptFileState(TSK_CatalogDict& earlier, bool unfinished);
  // The backups of damaged shop files that writes since the last call kept aside; emptied.
  std::vector<std::filesystem::path> takeFilesKeptAside();
  // The largest shop file read, and so the largest one written (maxCatalogFileBytes; a test
  // lowers it). Write copies take it over.
  void setLargestFile(uint64_t bytes) { m_largestFile = bytes; }
  uint64_t largestFile() const { return m_largestFile; }

private:
  // A shop that could not be read, from a file whose shops move to files of their own.
  struct KeptShop {
    std::string fileName;
    JsonValue stored;
    bool written = false;
  };
  bool loadShopFile(const std::filesystem::path& file, bool shopsMoveOut, int* refused);
  void saveShopFile(const std::filesystem::path& folder, TSK_CatalogShop& shop, std::string_view versionText);
  // Whether another copy took the shop's file out of the index since this copy last read or
  // wrote it.
  bool droppedFromIndex(const std::filesystem::path& folder, const std::string& fileName) const;
  // leftOut: files of shops not written, which are not there.
  void saveIndex(const std::filesystem::path& folder, const std::vector<std::string>& leftOut);
  std::vector<std::string> indexNames() const;

  std::vector<std::unique_ptr<TSK_CatalogShop>> FShops;
  std::vector<UnreadCatalogFile> m_unreadFiles;
  std::vector<KeptShop> m_keptShops;
  // Files the index names that hold only shops that cannot be read: the index keeps naming them,
  // each where it stood: after the file read before it (after; empty for the first), else at its
  // place in the reading order.
  struct UnreadShopFile {
    std::string name;
    std::string after;
    size_t place = 0;
  };
  std::vector<UnreadShopFile> m_unreadShopFiles;
  // The file last listed while reading (a shop's or an unreadable one).
  std::string m_lastListed;
  size_t m_listedCount = 0;
  void noteUnreadFile(std::string name);
  // The index's file names as this copy last read or wrote it.
  SharedSideFileBaseline m_indexBaseline;
  // Files of shops this copy brought back after another copy deleted them: the index lists them
  // again as this copy's additions.
  std::vector<std::string> m_relisted;
  // Files of shops this copy deleted since its last write of the index.
  std::vector<std::string> m_deletedFiles;
  std::vector<std::string> m_broughtBack;
  // Files of shops this copy deleted and not yet removed: a write removes them under each one's
  // lock, which it holds until the index no longer names them.
  std::vector<std::string> m_filesToRemove;
  // The names of the deleted shops by their files, for telling a removal that failed.
  std::unordered_map<std::string, std::string> m_deletedShopNames;
  std::vector<std::filesystem::path> m_keptAside;
  int m_picturesRefused = 0;
  std::vector<std::pair<std::string, int>> m_refusedByShop;
  uint64_t m_largestFile;
  // The folder the baselines above and the shops' FFileBaseline describe: the one last read or
  // written. A save into another folder cannot lean on them.
  std::optional<std::filesystem::path> m_filesFolder;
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

// Fuzz entries for the files the shell reads besides documents: the catalogue's shop files, its
// index, the exchange text and the archive of them, the letter-stamp sets, the update file with
// what the check downloads, and the parts repository's part files, index and tree.
#include "FuzzEntries.h"
#include "FuzzSupport.h"
#include "document/FileReplace.h"
#include "document/SettingsState.h"
#include "document/StitchState.h"
#include "generators/LetterStamps.h"
#include "geometry/SKPath.h"
#include "platform/Base64.h"
#include "platform/Guid.h"
#include "platform/Json.h"
#include "shell/Catalog.h"
#include "shell/CatalogFiles.h"
#include "shell/HttpGetText.h"
#include "shell/MakerAddresses.h"
#include "shell/PartsRepository.h"
#include "shell/UpdateCheck.h"

#include <algorithm>
#include <map>
#include <set>

namespace skivora::fuzz {

namespace {

namespace fs = std::filesystem;

// These GUIDs are fixed and distinct, so a run repeats exactly and a check can ask for a known
// shop or part. They have to stay distinct: checkIndexed and checkTree refuse a GUID that occurs
// twice, and runRepository names the input's part file by the first and its good one by the
// second.
constexpr const char* kGuidA = "{11111111-1111-4111-8111-111111111111}";
constexpr const char* kGuidB = "{22222222-2222-4222-8222-222222222222}";
constexpr const char* kGuidC = "{33333333-3333-4333-8333-333333333333}";

// ---- the catalogue -------------------------------------------------------------------------------

std::unique_ptr<TSK_CatalogShop> makeShop(const std::string& name, const std::string& guid, int32_t version)
{
  auto shop = std::make_unique<TSK_CatalogShop>();
  shop->FName = name;
  shop->FGUID = guid;
  // 0 stands for the user's own shop and a number above 0 for a release. runUpdateCheck relies on
  // this when it tells the shop it must keep from those a download may bring.
  shop->FVersion = version;
  auto brand = std::make_unique<TSK_CatalogGroup>();
  brand->FName = name + " leathers";
  auto item = std::make_unique<TSK_Catalog>();
  item->FName = "Tan";
  // 12.5 has an exact binary value, so the price itself brings no rounding into the comparisons of
  // written and read shops.
  item->FUnitPrice = 12.5f;
  brand->Items.push_back(std::move(item));
  shop->Brands.push_back(std::move(brand));
  return shop;
}

// The list follows the dictionary's own order, so comparing two such lists also fails when the
// same shops come back in another order.
std::vector<JsonValue> shopsJson(const TSK_CatalogDict& dict)
{
  std::vector<JsonValue> all;
  for (const auto& shop : dict.shops()) all.push_back(shop->ToJson());
  return all;
}

// The dictionary finds every item of its shops, and every shop by its GUID, once.
void checkIndexed(const TSK_CatalogDict& dict)
{
  std::set<std::string> guids;
  for (const auto& shop : dict.shops()) {
    check(IsBracedGuid(shop->FGUID), "a shop's GUID is no braced GUID");
    check(guids.insert(shop->FGUID).second, "two shops share a GUID");
    // Shops are compared by address, which the uniqueness check above allows: with one shop to a
    // GUID, the lookup can only mean this object.
    check(dict.findShopByGUID(shop->FGUID) == shop.get(), "a shop is not found by its GUID");
    for (const auto& brand : shop->Brands)
      for (const auto& item : brand->Items) {
        // Items are compared by GUID and not by address. Two items that share a GUID therefore
        // pass, as long as the lookup gives one of them.
        const TSK_Catalog* found = dict.findCatalogItem(item->FGUID);
        check(found && found->FGUID == item->FGUID, "an item is not found by its GUID");
      }
  }
}

// What the catalogue holds, written as shop files with their index and read again, is the same.
void checkShopsReadBack(TSK_CatalogDict& dict)
{
  checkIndexed(dict);
  // The target folder is new and holds none of the shops, so each is marked as changed before the
  // save. A shop the save left out would be missing from the second dictionary and fail the
  // comparison. The marks stay set afterwards, so a caller that wants to test FIsModified has to
  // do it before this call.
  for (const auto& shop : dict.shops()) shop->FIsModified = true;
  const fs::path folder = freshFolder("catalog-written");
  dict.saveShops(folder, "3.7.5");
  TSK_CatalogDict again;
  again.loadShops(folder);
  check(shopsJson(again) == shopsJson(dict), "written shop files read back as other shops");
}

} // namespace

void runCatalogShop(std::string_view input)
{
  const fs::path catalogs = freshFolder("catalogs");
  const fs::path settings = freshFolder("catalog-settings");
  // The same bytes as a shop file of the catalogs folder and as the older single file.
  replaceFileContent(catalogs / (std::string("catalog_shop_") + kGuidA + ".json"), input);
  replaceFileContent(settings / kOlderCatalogFileName, input);
  TSK_CatalogDict dict;
  LoadCatalogShops(dict, catalogs, settings);
  checkShopsReadBack(dict);

  // The second dictionary is given a catalogs folder that is not created here, which leaves the
  // older single file as its source. In the first one, shops from both places could meet.
  TSK_CatalogDict older;
  LoadCatalogShops(older, catalogs / "none", settings);
  // This has to run before checkShopsReadBack, which sets the mark on every shop itself and would
  // make the check pass whatever the load did.
  for (const auto& shop : older.shops()) check(shop->FIsModified, "a shop of the older file is not marked modified");
  checkShopsReadBack(older);
}

void runShopIndex(std::string_view input)
{
  const fs::path catalogs = freshFolder("catalogs");
  for (const char* guid : {kGuidA, kGuidB})
    replaceFileContent(catalogs / (std::string("catalog_shop_") + guid + ".json"),
                       CatalogShopFileBytes(*makeShop(guid, guid, 2), "3.7.5"));
  // A shop file the folder holds under another name: only the index can reach it.
  replaceFileContent(catalogs / "other.json", CatalogShopFileBytes(*makeShop("other", kGuidC, 1), "3.7.5"));
  replaceFileContent(catalogs / kShopIndexFileName, input);
  TSK_CatalogDict dict;
  LoadCatalogShops(dict, catalogs, {});
  // The two good files named by their GUIDs must be read whatever the index says, damaged or
  // empty. The third shop may or may not appear, depending on the input, so only the lower bound
  // is checked.
  check(dict.shops().size() >= 2, "a shop file of the folder was not read");
  checkShopsReadBack(dict);
}

void runCatalogExchange(std::string_view input)
{
  // The import meets a release with version 2 and an own shop with version 0, so an input that
  // carries either GUID runs into a shop already present.
  TSK_CatalogDict dict;
  dict.addShop(makeShop("installed", kGuidA, 2));
  dict.addShop(makeShop("own", kGuidB, 0));
  // The shop's own keys read without its pictures are those of the whole read.
  const std::optional<CatalogExchangeHeader> header = ReadCatalogExchangeHeader(input);
  // The short read and the whole read must agree both ways: the same GUID, version and name when
  // the text holds a shop, and no header at all when it does not.
  if (const std::unique_ptr<TSK_CatalogShop> whole = ParseCatalogExchange(input))
    check(header && header->guid == whole->FGUID && header->version == whole->FVersion && header->name == whole->FName,
          "the shop's keys read without its pictures differ from the whole read");
  else
    check(!header, "a text that holds no shop has a shop's keys");
  const CatalogImportResult result = ImportCatalogShopJson(dict, input);
  if (result.status == CatalogImportResult::Status::Installed) {
    check(result.shop && dict.findShopByGUID(result.shop->FGUID) == result.shop, "the installed shop is not listed");
    // Its exchange text, as the export writes it, reads as the same shop.
    const JsonValue shop = result.shop->ToJson();
    const std::unique_ptr<TSK_CatalogShop> back = ParseCatalogExchange(CatalogExchangeBytes(*result.shop, "3.7.5"));
    check(back && back->ToJson() == shop, "an exported exchange text reads back as another shop");
  } else {
    // Two shops were added above, so a refusal must leave two. Only their number is compared here,
    // not their content.
    check(dict.shops().size() == 2, "a refused exchange text changed the catalogue");
  }
  checkShopsReadBack(dict);
}

void runCatalogArchive(std::string_view input)
{
  TSK_CatalogDict dict;
  dict.addShop(makeShop("installed", kGuidA, 2));
  // The installer takes the archive as Base64 text. Encoding the input here lets its raw bytes
  // reach the archive reader instead of mostly failing as bad Base64.
  const int installed = InstallCatalogArchive(dict, Base64Encode(input));
  check(installed >= 0, "the archive installed a negative number of shops");
  check(installed > 0 || dict.shops().size() == 1, "an archive that installed nothing changed the catalogue");
  checkShopsReadBack(dict);
}

// ---- letter stamps --------------------------------------------------------------------------------

void runLetterStamps(std::string_view input)
{
  const fs::path folder = freshFolder("stamps");
  const fs::path file = folder / kLetterStampFileName;
  replaceFileContent(file, input);
  LetterStampFileContent read = readLetterStampFile(file);
  check(read.exists, "a written set file is missing");
  if (!read.isObject) {
    // Text that is no JSON object must give no sets and must not count as a clean read. The run
    // ends here, since there is nothing to count or write back.
    check(read.sets.empty() && !read.readCleanly, "a set file that is no JSON object gave sets");
    return;
  }
  TLS_FontSets sets;
  for (auto& set : read.sets) sets.items.push_back(std::move(set));
  // A height or gap the file lacks becomes 7.0 or 0.0. The comparison at the end fills in the same
  // two values; if they differed, the written bytes could not match.
  const double height = read.letterHeight.value_or(7.0);
  const double gap = read.gap.value_or(0.0);

  // The count of a text with every set: all letters, a surrogate pair and blank lines.
  std::u16string text;
  for (const std::u16string& letter : DefaultStampLetters()) text += letter;
  text += u"\n\r\n\U0001F600 A a\n";
  for (const auto& set : sets.items) {
    const StampUsage usage = calcUsage(*set, text, float(height), float(gap));
    // The limit follows from the text above: the letters, an empty line between the first two
    // breaks, the line with the surrogate pair, and the empty rest after the last break make 4,
    // with the carriage return and line feed taken as one break.
    check(usage.countedLines >= 0 && usage.countedLines <= 4, "the count found more lines than the text has");
  }

  // The sets written and read again are the same sets.
  const std::string written = letterStampFileBytes(height, gap, sets);
  const fs::path again = folder / "again.skls";
  writeLetterStampFile(again, height, gap, sets);
  const LetterStampFileContent back = readLetterStampFile(again);
  check(back.isObject && back.readCleanly, "a written set file does not read back cleanly");
  check(back.sets.size() == sets.items.size(), "a written set file reads back with another number of sets");
  TLS_FontSets backSets;
  // The sets read back are const and held by pointers that cannot be moved from, so each one is
  // copied into the second list.
  for (const auto& set : back.sets) backSets.items.push_back(std::make_unique<TLS_FontSet>(*set));
  check(letterStampFileBytes(back.letterHeight.value_or(7.0), back.gap.value_or(0.0), backSets) == written,
        "a written set file reads back as other sets");
}

// ---- the update check ------------------------------------------------------------------------------

namespace {

constexpr const char* kUpdateAddress = "https://updates.invalid/skivora_update.txt";

// The server of one input: the update file at its address, the download text at every other.
// Whatever the check learns goes into a catalogue as the window's steps would.
class FuzzUpdateHost final : public UpdateCheckHost {
public:
  // The two bodies are copied, but the catalogue is held by reference and must outlive the host.
  // The callbacks only note a fault in m_fault, where a later one replaces an earlier one;
  // runUpdateCheck tests it once the calls are over.
  FuzzUpdateHost(TSK_CatalogDict& dict, std::string_view updateFile, std::string_view download)
      : m_dict(dict), m_updateFile(updateFile), m_download(download)
  {
  }
  std::string getText(const std::string& address, uint64_t maxBytes) override
  {
    const std::string& body = address == kUpdateAddress ? m_updateFile : m_download;
    if (address != kUpdateAddress && !isWebAddress(EncodeBlanksInAddress(address)))
      m_fault = "a download of no web address";
    // A body of exactly maxBytes still passes. With the 65536 bytes runUpdateCheck allows for a
    // catalogue, one byte more ends the download with an exception, so the check's handling of a
    // failed download runs as well.
    if (body.size() > maxBytes) throw std::runtime_error("too large");
    return body;
  }
  void offerNewVersion(const std::string& question) override
  {
    if (question.empty()) m_fault = "an empty new-version question";
  }
  void showCatalogStatus(const std::string&, const std::string&) override {}
  void installCatalog(const std::string& text, const std::string& guid) override
  {
    if (!IsBracedGuid(guid)) m_fault = "a catalogue installed under no GUID";
    const DownloadedCatalogInstall result = InstallDownloadedCatalog(m_dict, text, guid);
    if (result.status == DownloadedCatalogInstall::Status::Installed && !m_dict.findShopByGUID(guid))
      m_fault = "an installed catalogue is not listed under the line's GUID";
  }
  void clearBusyText() override {}
  void showInstalledCount(bool) override {}
  void offerCatalogs(const std::vector<PendingCatalog>& pending, const std::string&) override { m_pending = pending; }
  void checkFinished() override { ++m_finished; }

  const std::vector<PendingCatalog>& pending() const { return m_pending; }
  int finished() const { return m_finished; }
  const std::string& fault() const { return m_fault; }

private:
  TSK_CatalogDict& m_dict;
  std::string m_updateFile;
  std::string m_download;
  std::vector<PendingCatalog> m_pending;
  int m_finished = 0;
  std::string m_fault;
};

} // namespace

void runUpdateCheck(std::string_view input)
{
  const std::vector<std::string_view> parts = splitAtNul(input, 2);
  const UpdateFile file = ReadUpdateFile(parts[0]);
  for (const CatalogLine& line : file.catalogs) {
    check(IsBracedGuid(line.guid), "a catalogue line's GUID is no braced GUID");
    check(isWebAddress(EncodeBlanksInAddress(line.address)), "a catalogue line's address is no web address");
  }

  // The first pass downloads without asking. The second only notifies, so the host collects the
  // offered catalogues and the run then downloads all of them, as if the user had accepted the
  // whole offer. Each pass builds its own catalogue, so nothing installed in the first reaches the
  // second.
  for (bool autoDownload : {true, false}) {
    TSK_CatalogDict dict;
    dict.addShop(makeShop("downloaded", kGuidA, 2));
    dict.addShop(makeShop("own", kGuidB, 0));
    // The shop is kept as JSON, not as a pointer, because a replacement could remove the object.
    // After the check it is looked up again by GUID and compared with this copy.
    const JsonValue own = dict.findShopByGUID(kGuidB)->ToJson();
    FuzzUpdateHost host(dict, parts[0], parts[1]);
    UpdateCheckRequest request;
    request.updateFileAddress = kUpdateAddress;
    request.ownVersion = VersionToNumber("3.7.5");
    request.autoDownload = autoDownload;
    request.notify = !autoDownload;
    // The list of installed shops is taken after both shops are added, so the check knows their
    // versions when it compares them with the update file's lines.
    request.installed = InstalledShops(dict);
    request.maxCatalogBytes = 1 << 16;
    RunUpdateCheck(request, host);
    // Tested before the separate downloads of the second pass, so the count covers RunUpdateCheck
    // alone.
    check(host.finished() == 1, "the check did not finish exactly once");
    if (!autoDownload) RunCatalogDownloads(host.pending(), request.texts, request.maxCatalogBytes, host);
    check(host.fault().empty(), host.fault());
    // The user's own shop is never replaced; every other shop is a release.
    TSK_CatalogShop* kept = dict.findShopByGUID(kGuidB);
    check(kept && kept->ToJson() == own, "the user's own shop was replaced");
    for (const auto& shop : dict.shops())
      check(shop.get() == kept || shop->FVersion > 0, "a downloaded shop without a release was installed");
    checkIndexed(dict);
  }
}

// ---- the parts repository --------------------------------------------------------------------------

namespace {

std::unique_ptr<TSK_Path> makePart(const std::string& name, const std::string& guid)
{
  auto part = std::make_unique<TSK_Path>(0, 0xFF00FFFF, 1.5f, TStrokeDash::Solid, -1);
  part->drawLinePath({0, 0}, {10, 5});
  part->FName = name;
  part->FGUID = guid;
  return part;
}

// Every part stands in one folder once, and only parts of the list stand in folders.
void checkTree(PartsRepository& repo)
{
  std::set<const TSK_Path*> listed;
  std::set<std::string> guids;
  for (const auto& part : repo.parts()) {
    listed.insert(part.get());
    check(IsBracedGuid(part->FGUID), "a part's GUID is no braced GUID");
    check(guids.insert(part->FGUID).second, "two parts share a GUID");
  }
  std::set<const TSK_Path*> placed;
  for (TRepositoryTreeItem* folder : repo.root().allFolders())
    for (const TSK_Path* part : folder->FShapes) {
      check(listed.count(part) == 1, "a folder holds a part the list does not");
      check(placed.insert(part).second, "a part stands in two places");
    }
  // Each placed part is already known to be listed and to be placed once, so equal counts prove
  // that none is left out: two listed parts with one placed gives 1 against 2 and fails.
  check(placed.size() == listed.size(), "a part stands in no folder");
}

} // namespace

// The input is the part file, the index and the tree, cut at NUL bytes.
void runRepository(std::string_view input)
{
  const std::vector<std::string_view> parts = splitAtNul(input, 3);
  SettingsState settings;
  settings.FRepositoryPath = freshFolder("repository");
  replaceFileContent(settings.FRepositoryPath / (std::string(kGuidA) + ".skcr"), parts[0]);
  replaceFileContent(settings.FRepositoryPath / (std::string(kGuidB) + ".skcr"),
                     PartsRepository::PartFileBytes(*makePart("kept", kGuidB)));
  replaceFileContent(settings.FRepositoryPath / kRepositoryIndexFile, parts[1]);
  replaceFileContent(settings.FRepositoryPath / kRepositoryTreeFile, parts[2]);

  StitchState stitch;
  PartsRepository repo(settings, stitch);
  // The index is loaded before the tree because the folders point to parts of the list, which must
  // exist by then.
  repo.LoadRepositoryIndex({});
  repo.LoadRepositoryTree();
  // The good part must survive any index or tree, which gives the lower bound of 1. The input's
  // own part file may be unreadable, so 2 is the most.
  check(repo.parts().size() >= 1 && repo.parts().size() <= 2, "the repository read another number of parts");
  checkTree(repo);
  for (const auto& part : repo.parts()) {
    checkShapeReadsBack(*part);
    useShape(*part);
  }

  // Written as the program writes it at shut-down and read again: the same parts and folders.
  SettingsState written;
  written.FRepositoryPath = freshFolder("repository-written");
  {
    // This repository lives only inside the block, so it is gone before another one opens the same
    // folder.
    PartsRepository out(written, stitch);
    for (const auto& part : repo.parts()) out.SavePartToRepository(*part);
  }
  const fs::path savedIndex = settings.FRepositoryPath / kRepositoryIndexFile;
  repo.SaveRepositoryIndex();
  repo.SaveRepositoryTree();
  // The copies must follow the two saves, or they would carry the input's own index and tree
  // instead of the written ones. Overwriting is allowed because saving the parts may already have
  // left such files in the target, and copy_file fails on an existing file without that option.
  fs::copy_file(savedIndex, written.FRepositoryPath / kRepositoryIndexFile, fs::copy_options::overwrite_existing);
  fs::copy_file(settings.FRepositoryPath / kRepositoryTreeFile, written.FRepositoryPath / kRepositoryTreeFile,
                fs::copy_options::overwrite_existing);
  // A fresh stitch state keeps anything the first load left in the other one from helping the
  // second.
  StitchState stitchAgain;
  PartsRepository again(written, stitchAgain);
  again.LoadRepositoryIndex({});
  again.LoadRepositoryTree();
  // The counts are compared before the loop, which indexes both lists by the first one's size.
  // Parts are matched by position, so a changed order fails too.
  check(again.parts().size() == repo.parts().size(), "a written repository reads back with another number of parts");
  for (size_t i = 0; i < repo.parts().size(); ++i)
    check(again.parts()[i]->toJson() == repo.parts()[i]->toJson(), "a written part reads back as another part");
  check(again.root().toJson() == repo.root().toJson(), "a written tree reads back as another tree");
}

} // namespace skivora::fuzz

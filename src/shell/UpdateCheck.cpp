/*
 * Reads a downloaded text file for the newest program version and a list of shop catalogues, and
 * compares both with what the user has. RunUpdateCheck drives the check: ReadUpdateFile parses the
 * text, DecideCatalogLine judges each catalogue, and the outdated or unknown ones are either
 * installed at once or collected into one offer. RunCatalogDownloads works through such a
 * collected list. Network, display and installation go through UpdateCheckHost, and a stop is
 * honoured between steps. Versions are compared as single packed numbers.
 */
#include "shell/UpdateCheck.h"

#include "document/Options.h"
#include "platform/Guid.h"
#include "platform/NumberText.h"
#include "shell/CatalogFiles.h"
#include "shell/HttpGetText.h"
#include "shell/MakerAddresses.h"

// Must stand before pcre2.h is included, because the header maps the generic pcre2_ names to the
// functions of this width; 8 matches char text.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <limits>
#include <memory>
#include <pcre2.h>
#include <stdexcept>

namespace skivora {

namespace {

// The update file's version: the first "latest=" with its digits.
std::optional<std::string> firstLatestDigits(std::string_view text)
{
  static constexpr char kPattern[] = R"(latest=(\d+))";
  int errorCode = 0;
  PCRE2_SIZE errorOffset = 0;
  const std::unique_ptr<pcre2_code, decltype(&pcre2_code_free)> code(
      pcre2_compile(reinterpret_cast<PCRE2_SPTR>(kPattern), PCRE2_ZERO_TERMINATED, 0, &errorCode, &errorOffset,
                    nullptr),
      &pcre2_code_free);
  if (!code) return std::nullopt;
  const std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> match(
      pcre2_match_data_create_from_pattern(code.get(), nullptr), &pcre2_match_data_free);
  if (!match) return std::nullopt;
  const int rc =
      pcre2_match(code.get(), reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0, 0, match.get(), nullptr);
  // The return value is the highest matched group plus one, so 2 means the digits were captured;
  // no match and errors are negative. Offsets 2 and 3 bound that group: "latest=30705" gives 7 and
  // 12, hence "30705".
  if (rc < 2) return std::nullopt;
  const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(match.get());
  return std::string(text.substr(ovector[2], ovector[3] - ovector[2]));
}

bool isBlank(char c)
{
  // The cast matters where char is signed: the bytes of UTF-8 letters would be negative there and
  // count as blanks.
  return c != '\0' && static_cast<unsigned char>(c) <= 0x20;
}

// A failure that ends the catalogue step (after its busy text is cleared).
struct CatalogStepEnded : std::runtime_error {
  using std::runtime_error::runtime_error;
};

constexpr const char* kJapaneseCatalogsAvailable = "新しい/更新されたカタログがあります:";
constexpr const char* kJapaneseAskDownload = "今すぐダウンロードしますか?";

void runCatalogLines(const UpdateCheckRequest& request, const UpdateFile& file, UpdateCheckHost& host)
{
  // Automatic mode wins when both flags are set; with neither, no catalogue line is looked at.
  const bool autoMode = request.autoDownload;
  const bool notify = request.notify && !autoMode;
  if (!autoMode && !notify) return;
  const std::string& prefix = request.texts.downloading;
  std::vector<PendingCatalog> pending;
  try {
    for (const CatalogLine& line : file.catalogs) {
      if (host.stopped()) return;
      const CatalogLineDecision decision = DecideCatalogLine(line, request.installed);
      if (autoMode) host.showCatalogStatus(decision.statusText, prefix + decision.statusText);
      if (!decision.needsUpdate) continue;
      if (autoMode)
        host.installCatalog(host.getText(line.address, request.maxCatalogBytes), line.guid);
      else
        AddPendingCatalog(pending, {decision.displayName, line.address, line.guid});
    }
    // Thrown only after the loop, so in automatic mode the catalogues listed before the bad line
    // are already handled. In notify mode their offer is dropped, as the throw passes over it.
    if (file.endedAtBadGuid) throw CatalogStepEnded("a catalogue line names no GUID");
  } catch (const std::exception&) {
    host.clearBusyText();
    throw;
  }
  host.clearBusyText();
  if (autoMode) host.showInstalledCount(false);
  // The list may be empty here: the host is called even when nothing needs an update.
  if (notify) host.offerCatalogs(pending, CatalogOfferText(request.texts, pending));
}

} // namespace

// --- Version numbers ---

int VersionToNumber(std::string_view version, VersionParts* parts)
{
  std::vector<int32_t> numbers;
  size_t start = 0;
  while (true) {
    const size_t dot = version.find('.', start);
    const std::optional<int32_t> n =
        parseInt32(version.substr(start, dot == std::string_view::npos ? dot : dot - start));
    if (!n || numbers.size() == 3) return -1;
    numbers.push_back(*n);
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  if (numbers.size() != 3) return -1;
  // Summed in 64 bits so that large parts cannot overflow before the range check: "300000.0.0"
  // makes 3000000000, too big for int, and gives -1.
  const int64_t number = int64_t(numbers[0]) * 10000 + int64_t(numbers[1]) * 100 + int64_t(numbers[2]);
  if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max()) return -1;
  // Written on success alone; after a -1 the caller's parts are unchanged.
  if (parts) *parts = {numbers[0], numbers[1], numbers[2]};
  return int(number);
}

VersionParts NumberToVersion(int number)
{
  // 30705 splits into 3, then 705 / 100 = 7, then 5. This reverses VersionToNumber only while the
  // last two parts are 0 to 99: "1.100.0" packs to 20000, which reads back as 2.0.0.
  VersionParts v;
  v.a = number / 10000;
  v.b = (number - v.a * 10000) / 100;
  v.c = number - v.a * 10000 - v.b * 100;
  return v;
}

std::string VersionText(int number)
{
  const VersionParts v = NumberToVersion(number);
  return std::to_string(v.a) + "." + std::to_string(v.b) + "." + std::to_string(v.c);
}

// --- The update file ---

std::vector<std::string> SplitDelimitedText(std::string_view line)
{
  // Commas and blanks both separate fields, and quotes keep either inside one. The line a "b
  // ""c""" , d gives three fields: a, then b "c", then d.
  std::vector<std::string> fields;
  size_t i = 0;
  const auto skipBlanks = [&] {
    while (i < line.size() && isBlank(line[i])) ++i;
  };
  skipBlanks();
  while (i < line.size()) {
    std::string field;
    if (line[i] == '"') {
      ++i;
      while (i < line.size()) {
        if (line[i] == '"') {
          // A doubled quote stands for one quote character and a single one closes the field. An
          // unclosed field runs to the end of the line.
          if (i + 1 < line.size() && line[i + 1] == '"') {
            field += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        field += line[i++];
      }
    } else {
      while (i < line.size() && !isBlank(line[i]) && line[i] != ',') field += line[i++];
    }
    // Pushed even when empty, so "a,,b" gives an empty middle field and later fields keep their
    // positions.
    fields.push_back(std::move(field));
    skipBlanks();
    if (i < line.size() && line[i] == ',') {
      if (i + 1 == line.size()) fields.emplace_back(); // a comma at the end ends with an empty field
      ++i;
      skipBlanks();
    }
  }
  return fields;
}

UpdateFile ReadUpdateFile(std::string_view text)
{
  UpdateFile file;
  // Digits that do not fit the number type set latestUnreadable, which makes RunUpdateCheck give
  // up before the catalogues. A text without such digits just leaves latest unset, and the
  // catalogues are still handled.
  if (const std::optional<std::string> digits = firstLatestDigits(text)) {
    file.latest = parseInt32(*digits);
    file.latestUnreadable = !file.latest;
  }
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    // After a last line without a newline this is one past the size, which ends the loop.
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::vector<std::string> fields = SplitDelimitedText(line);
    // Lines of other kinds are skipped, and fields beyond the fourth are ignored. A catalogue line
    // with a bad GUID instead ends the reading; the entries before it are kept and the flag tells
    // runCatalogLines.
    if (fields.size() < 4 || fields[0] != "catalog") continue;
    if (!IsBracedGuid(fields[1])) {
      file.endedAtBadGuid = true;
      break;
    }
    // Only web addresses are ever fetched: a file, ftp or script address is no catalogue. A
    // blank inside a quoted address is part of it (the request sends it encoded).
    if (!isWebAddress(EncodeBlanksInAddress(fields[3]))) continue;
    // An unreadable release counts as 0, so it never marks an installed catalogue as outdated,
    // though one not yet installed is still wanted. The address is kept as written; the encoded
    // form served only for the test.
    file.catalogs.push_back({NormalizeGuid(fields[1]), parseInt32(fields[2]).value_or(0), fields[3]});
  }
  return file;
}

// --- Catalogue lines ---

std::vector<InstalledShop> InstalledShops(const TSK_CatalogDict& dict)
{
  std::vector<InstalledShop> shops;
  for (const auto& shop : dict.shops()) shops.push_back({NormalizeGuid(shop->FGUID), shop->FName, shop->FVersion});
  return shops;
}

CatalogLineDecision DecideCatalogLine(const CatalogLine& line, const std::vector<InstalledShop>& installed)
{
  const std::string guid = NormalizeGuid(line.guid);
  for (const InstalledShop& shop : installed) {
    if (shop.guid != guid) continue;
    // Installed 4 against release 5 needs an update, 5 against 5 does not. A shop whose version is
    // 0 or less is the user's own and is never replaced, whatever the release. The first shop with
    // the GUID decides.
    return {shop.version > 0 && shop.version < line.release, shop.name, UpdatingCatalogStatus(shop.name)};
  }
  // No name is known for a catalogue that is not installed, so its GUID stands in for one.
  return {true, line.guid, ImportingCatalogStatus(line.guid)};
}

void AddPendingCatalog(std::vector<PendingCatalog>& pending, PendingCatalog entry)
{
  // Entries are matched by shown name, not by GUID. The later one takes over the earlier one's
  // place, so the offer lists each name once, in the order first met.
  for (PendingCatalog& p : pending)
    if (p.name == entry.name) {
      p = std::move(entry);
      return;
    }
  pending.push_back(std::move(entry));
}

// --- Texts ---

std::string NewVersionQuestion(const UpdateCheckTexts& texts, int latest)
{
  return texts.newVersionBefore + VersionText(latest) + texts.newVersionAfter;
}

std::string CatalogOfferText(const UpdateCheckTexts& texts, const std::vector<PendingCatalog>& pending)
{
  // An empty text in the request falls back to the Japanese wording, here and for the closing
  // question.
  std::string text = texts.catalogsAvailable.empty() ? kJapaneseCatalogsAvailable : texts.catalogsAvailable;
  text += "\r\n";
  for (const PendingCatalog& p : pending) text += "  ・ " + p.name + "\r\n";
  text += "\r\n";
  text += texts.askDownload.empty() ? kJapaneseAskDownload : texts.askDownload;
  return text;
}

std::string UpdatingCatalogStatus(std::string_view name)
{
  return "Updating a shop catalog: " + std::string(name);
}

std::string ImportingCatalogStatus(std::string_view guid)
{
  return "Importing a shop catalog: " + std::string(guid);
}

std::string ImportedCatalogCountText(int count)
{
  return "Imported shop catalog count: " + std::to_string(count);
}

// --- The first-run question ---

bool ShouldAskAutoDownload(const TSK_Options& options, std::string_view updateFileAddress)
{
  return !options.LeatherSimImageChoiseMade && !updateFileAddress.empty();
}

void ApplyAutoDownloadAnswer(TSK_Options& options, bool yes)
{
  options.LeatherSimImageChoiseMade = true;
  // Either answer turns on exactly one of the two flags, so UpdateCheckWanted stays true after a
  // "no" as long as there is an address.
  options.AutomaticallyDownloadLeatherSimImages = yes;
  options.NotifyNewOrUpdatedSimImages = !yes;
}

bool UpdateCheckWanted(const TSK_Options& options, std::string_view updateFileAddress)
{
  return !updateFileAddress.empty() &&
         (options.AutomaticallyDownloadLeatherSimImages || options.NotifyNewOrUpdatedSimImages);
}

// --- Installing ---

bool DownloadedCatalogAcceptable(const TSK_CatalogDict& dict, std::string_view text, std::string_view lineGuid)
{
  // Only the shop's own keys are read: its pictures are unpacked once, when it is installed.
  const std::optional<CatalogExchangeHeader> shop = ReadCatalogExchangeHeader(text);
  if (!shop) return false;
  const std::string guid = NormalizeGuid(shop->guid);
  // The GUID inside the text must equal the one on the line that led to it, so a file filed under
  // the wrong line cannot replace another shop. The version must be positive because 0 or less
  // marks a user's own shop.
  if (guid.empty() || guid != NormalizeGuid(lineGuid) || shop->version <= 0) return false;
  for (const auto& installed : dict.shops())
    if (NormalizeGuid(installed->FGUID) == guid && installed->FVersion <= 0) return false; // the user's own
  return true;
}

DownloadedCatalogInstall InstallDownloadedCatalog(TSK_CatalogDict& dict, std::string_view text,
                                                  std::string_view lineGuid)
{
  DownloadedCatalogInstall result;
  // A refusal returns the default result before ImportCatalogShopJson gets to touch the
  // dictionary.
  if (!DownloadedCatalogAcceptable(dict, text, lineGuid)) return result;
  return DownloadedInstallOf(ImportCatalogShopJson(dict, text));
}

DownloadedCatalogInstall DownloadedInstallOf(const CatalogImportResult& installed)
{
  DownloadedCatalogInstall result;
  result.shopName = installed.shopName;
  result.picturesRefused = installed.picturesRefused;
  // Any other import status leaves the default status in place, while the shop name and
  // picturesRefused are passed on regardless.
  if (installed.status == CatalogImportResult::Status::Installed)
    result.status = DownloadedCatalogInstall::Status::Installed;
  else if (installed.status == CatalogImportResult::Status::AlreadyInstalled)
    result.status = DownloadedCatalogInstall::Status::AlreadyInstalled;
  return result;
}

// --- The tasks ---

void RunUpdateCheck(const UpdateCheckRequest& request, UpdateCheckHost& host)
{
  // The version offer comes before the catalogues, so a failure among them cannot suppress it.
  // Everything that may throw a standard exception stays inside the try, so checkFinished is also
  // reached after a stop or a failure.
  try {
    if (!host.stopped()) {
      const UpdateFile file = ReadUpdateFile(host.getText(request.updateFileAddress, request.maxUpdateFileBytes));
      if (file.latestUnreadable) throw std::runtime_error("the version number does not convert");
      // An own version of 0 or less, such as the -1 of VersionToNumber, brings no offer. With
      // 30704 against 30705 the question names "3.7.5".
      if (file.latest && request.ownVersion > 0 && request.ownVersion < *file.latest)
        host.offerNewVersion(NewVersionQuestion(request.texts, *file.latest));
      runCatalogLines(request, file, host);
    }
  } catch (const std::exception&) {
    // No network, a server error, a bad file: the check ends quietly and comes again tomorrow.
  }
  host.checkFinished();
}

void RunCatalogDownloads(const std::vector<PendingCatalog>& entries, const UpdateCheckTexts& texts,
                         uint64_t maxCatalogBytes, UpdateCheckHost& host)
{
  for (const PendingCatalog& entry : entries) {
    // Leaves the loop rather than the function, so the busy text is still cleared and the count
    // shown after a stop.
    if (host.stopped()) break;
    const std::string status = UpdatingCatalogStatus(entry.name);
    host.showCatalogStatus(status, texts.downloading + status);
    // The try stands inside the loop so that one failing entry does not end the rest.
    try {
      host.installCatalog(host.getText(entry.address, maxCatalogBytes), entry.guid);
    } catch (const std::exception&) {
      // This one is skipped; the others still come.
    }
  }
  host.clearBusyText();
  host.showInstalledCount(true);
}

} // namespace skivora

#pragma once
// The daily check for a newer Skivora and for new or updated shop catalogues, without a window.
//
// The update file is plain text: its first "latest=<digits>" gives the newest release as a
// number (a.b.c as a·10000 + b·100 + c), and lines "catalog, {GUID}, release, address" name shop
// catalogues. The check reads it and, as the user chose, installs newer catalogues at once or
// offers them; the download step fetches the offered ones the user accepted.
//
// The tasks run on a worker thread. Whatever they learn goes to the host as a step carrying its
// own values, which the window queues to its main thread; the settings, the texts and the shops
// installed are read on the main thread before a task starts and handed in.
#include "shell/Catalog.h"
#include "shell/CatalogFiles.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace skivora {

class TSK_Options;

// The first check comes this long after the check is switched on; each check waits a day for the
// next.
inline constexpr int kFirstUpdateCheckDelayMs = 3000;
inline constexpr int kUpdateCheckIntervalMs = 86400000;
// Bodies longer than these are dropped unread.
inline constexpr uint64_t kMaxUpdateFileBytes = 1ull << 20;
inline constexpr uint64_t kMaxCatalogDownloadBytes = 64ull << 20;

// --- Version numbers ---

struct VersionParts {
  int a = 0;
  int b = 0;
  int c = 0;
};
// "3.7.5" gives 30705 (and its parts); -1 unless the text is three integers joined by '.'.
int VersionToNumber(std::string_view version, VersionParts* parts = nullptr);
VersionParts NumberToVersion(int number);
// "3.8.0" for 30800.
std::string VersionText(int number);

// --- The update file ---

// A line split as delimited text: commas and blanks separate fields, double quotes enclose one
// (a doubled quote inside stands for one), and a comma after a comma gives an empty field.
std::vector<std::string> SplitDelimitedText(std::string_view line);

struct CatalogLine {
  std::string guid; // braced, upper case
  int32_t release = 0;
  std::string address;
};

struct UpdateFile {
  std::optional<int32_t> latest;
  // "latest=" was there but its digits do not make a number: the check ends without doing
  // anything.
  bool latestUnreadable = false;
  // In file order. Lines with fewer than four fields, another first word or an address that is
  // not http or https are left out; a line whose GUID is no GUID ends the list.
  std::vector<CatalogLine> catalogs;
  // A catalogue line whose GUID is no GUID ended the list: the catalogue step fails after the
  // lines before it.
  bool endedAtBadGuid = false;
};
UpdateFile ReadUpdateFile(std::string_view text);

// --- What a catalogue line asks for ---

// A shop the user has, as the check sees it.
struct InstalledShop {
  std::string guid;
  std::string name;
  int32_t version = 0;
};
std::vector<InstalledShop> InstalledShops(const TSK_CatalogDict& dict);

struct CatalogLineDecision {
  bool needsUpdate = false;
  std::string displayName; // the shop's name, or the GUID for a shop not installed
  std::string statusText;  // "Updating a shop catalog: " + name or "Importing a shop catalog: " + GUID
};
// A line needs an update when its shop is not installed, or is installed with a Version above 0
// and below the line's release. The user's own shops (Version 0) are never replaced.
CatalogLineDecision DecideCatalogLine(const CatalogLine& line, const std::vector<InstalledShop>& installed);

// A catalogue offered to the user: shown under its name, fetched from its address, installed
// only as the shop of its GUID.
struct PendingCatalog {
  std::string name;
  std::string address;
  std::string guid;
};
// Adds an entry, or replaces the address of one of that name.
void AddPendingCatalog(std::vector<PendingCatalog>& pending, PendingCatalog entry);

// --- Texts ---

// The translated texts a task shows, taken on the main thread when it starts.
struct UpdateCheckTexts {
  std::string downloading;       // "SimImageDownloading"
  std::string newVersionBefore;  // "NEW_VERSION_IS_AVAILABLE1"
  std::string newVersionAfter;   // "NEW_VERSION_IS_AVAILABLE2"
  std::string catalogsAvailable; // "catalogUpdateAvailable"
  std::string askDownload;       // "catalogUpdateAskDownload"
};
template <class Translate> UpdateCheckTexts MakeUpdateCheckTexts(Translate translate)
{
  return {translate("SimImageDownloading"), translate("NEW_VERSION_IS_AVAILABLE1"),
          translate("NEW_VERSION_IS_AVAILABLE2"), translate("catalogUpdateAvailable"),
          translate("catalogUpdateAskDownload")};
}

// "A newer version of Skivora v3.8.0 is available. Do you want to open the download page?"
std::string NewVersionQuestion(const UpdateCheckTexts& texts, int latest);
// The offer: the heading, one "  ・ " line per catalogue and the question, with Japanese texts for
// missing translations.
std::string CatalogOfferText(const UpdateCheckTexts& texts, const std::vector<PendingCatalog>& pending);
std::string UpdatingCatalogStatus(std::string_view name);
std::string ImportingCatalogStatus(std::string_view guid);
std::string ImportedCatalogCountText(int count);

// --- The first-run question ---

// Asked once, and only when there is an update file to check.
bool ShouldAskAutoDownload(const TSK_Options& options, std::string_view updateFileAddress);
// Yes: install automatically; No: offer. Either way the question is not asked again.
void ApplyAutoDownloadAnswer(TSK_Options& options, bool yes);
// A check runs when there is an address and either catalogue setting is on.
bool UpdateCheckWanted(const TSK_Options& options, std::string_view updateFileAddress);

// --- Installing what was downloaded ---

struct DownloadedCatalogInstall {
  enum class Status {
    Installed,
    AlreadyInstalled, // the same or a later release is installed
    Refused,          // no catalogue, another shop's GUID, Version 0, or over the user's own shop
  };
  Status status = Status::Refused;
  std::string shopName;
  int picturesRefused = 0; // installed without these pictures: over the catalogue's budget
};
// Whether a downloaded exchange text may be installed as the shop of the line's GUID: only when
// the text holds a shop of that GUID with a Version above 0, and no shop of the user's own
// (Version 0) has it.
bool DownloadedCatalogAcceptable(const TSK_CatalogDict& dict, std::string_view text, std::string_view lineGuid);
// What an install of an acceptable download came to.
DownloadedCatalogInstall DownloadedInstallOf(const CatalogImportResult& installed);
// Installs it when acceptable.
DownloadedCatalogInstall InstallDownloadedCatalog(TSK_CatalogDict& dict, std::string_view text,
                                                  std::string_view lineGuid);

// --- The tasks ---

// What the tasks report. getText runs on the task's thread and throws on any failure; every
// other call is a step for the main thread, which the window queues in order.
class UpdateCheckHost {
public:
  virtual ~UpdateCheckHost() = default;
  virtual std::string getText(const std::string& address, uint64_t maxBytes) = 0;
  // Set when the window closes: the task stops at its next step.
  virtual bool stopped() const { return false; }

  virtual void offerNewVersion(const std::string& question) = 0;
  virtual void showCatalogStatus(const std::string& status, const std::string& busyText) = 0;
  virtual void installCatalog(const std::string& text, const std::string& guid) = 0;
  virtual void clearBusyText() = 0;
  // The count of shops installed by this task's install steps; when none, only if whenNone.
  virtual void showInstalledCount(bool whenNone) = 0;
  // Replaces the pending list; when it is not empty the user is asked with the question.
  virtual void offerCatalogs(const std::vector<PendingCatalog>& pending, const std::string& question) = 0;
  // The next check in a day.
  virtual void checkFinished() = 0;
};

struct UpdateCheckRequest {
  std::string updateFileAddress;
  int ownVersion = 0; // VersionToNumber of the program's version
  bool autoDownload = false;
  bool notify = false;
  std::vector<InstalledShop> installed;
  UpdateCheckTexts texts;
  uint64_t maxUpdateFileBytes = kMaxUpdateFileBytes;
  uint64_t maxCatalogBytes = kMaxCatalogDownloadBytes;
};

// The check: the version offer, then the catalogue lines; failures end it quietly. It always
// ends with checkFinished.
void RunUpdateCheck(const UpdateCheckRequest& request, UpdateCheckHost& host);
// The download of accepted offers, in order; a failed download skips its entry.
void RunCatalogDownloads(const std::vector<PendingCatalog>& entries, const UpdateCheckTexts& texts,
                         uint64_t maxCatalogBytes, UpdateCheckHost& host);

} // namespace skivora

// The update and catalogue check without a window:
// - version texts and numbers ("3.7.5" is 30705), the update file's first "latest=", catalogue
//   lines split as delimited text (quotes keep a blank inside an address), lines that are not
//   catalogue lines or name no web address left out, a GUID that is no GUID ending the list;
// - what a line asks for: an installed shop of Version 2 with release 2 nothing, with 3 an update
//   under its name; an unknown GUID an import under the GUID; the user's own shop (Version 0)
//   never;
// - the first-run answer, the offer text with its Japanese fallbacks;
// - installing only the line's shop with a Version above 0, never over the user's own;
// - the tasks against a local server: 30800 offers 3.8.0, 30705 and 30600 nothing; auto mode
//   installs, notify mode offers; both off ask nothing; failed downloads count nothing.
#include "shell/UpdateCheck.h"

#include "document/Options.h"
#include "platform/Guid.h"
#include "platform/Json.h"
#include "shell/CatalogFiles.h"
#include "shell/HttpGetText.h"
#include "support/LocalHttpServer.h"
#include "translations/TMultiLang.h"

#include <gtest/gtest.h>
#include <map>

using namespace skivora;

namespace {

// Two well-formed GUIDs in braces, the notation of the update file. They have to be valid, because
// a malformed one ends the reading of the catalogue list.
constexpr const char* kShopA = "{11111111-1111-4111-8111-111111111111}";
constexpr const char* kShopB = "{22222222-2222-4222-8222-222222222222}";

// Returns a unique_ptr because the catalogue's addShop takes the shop over. A version of 0 makes
// it the user's own shop, which updates must leave alone.
std::unique_ptr<TSK_CatalogShop> shop(const std::string& name, const std::string& guid, int version)
{
  auto s = std::make_unique<TSK_CatalogShop>();
  s->FName = name;
  s->FGUID = guid;
  s->FVersion = version;
  return s;
}

// What a server would deliver for this shop. It is made by the program's own export, so the tests
// follow the exchange format without spelling it out. The temporary shop lives until the end of
// the statement, long enough to be read.
std::string exchangeText(const std::string& name, const std::string& guid, int version)
{
  return CatalogExchangeBytes(*shop(name, guid, version), "3.7.5");
}

UpdateCheckTexts englishTexts()
{
  // Static, so the table is built once however often the texts are asked for. The lambda can use
  // it without a capture for the same reason.
  static const TMultiLang table;
  return MakeUpdateCheckTexts([](const char* key) { return table.getTranslation("en", key); });
}

} // namespace

// ---- versions and the update file ---------------------------------------------------------

TEST(UpdateCheck, VersionTextsAndNumbers)
{
  VersionParts parts;
  // Each part takes two decimal places: 3 * 10000 + 7 * 100 + 5 = 30705. The parts are also handed
  // out through the optional pointer.
  EXPECT_EQ(VersionToNumber("3.7.5", &parts), 30705);
  EXPECT_EQ(parts.a, 3);
  EXPECT_EQ(parts.b, 7);
  EXPECT_EQ(parts.c, 5);
  // Exactly three whole numbers are required. Too few or too many parts, a letter or a gap between
  // the dots give -1, which lies below every real version.
  for (const char* bad : {"3.8", "3.8.0.1", "3.x.5", "", "..", "3..5"}) EXPECT_EQ(VersionToNumber(bad), -1) << bad;
  const VersionParts v = NumberToVersion(30800);
  EXPECT_EQ(v.a, 3);
  EXPECT_EQ(v.b, 8);
  EXPECT_EQ(v.c, 0);
  EXPECT_EQ(VersionText(30800), "3.8.0");
  // The program's own version must survive the way to a number and back, as the comparison with
  // the update file is made on numbers.
  EXPECT_EQ(VersionText(VersionToNumber(kAppVersion)), kAppVersion);
}

TEST(UpdateCheck, LinesSplitAsDelimitedText)
{
  struct Case {
    const char* line;
    std::vector<std::string> fields;
  };
  // Commas and blanks both separate, and a run of blanks or blanks around a comma count as one
  // separator: "{G}  3 ," gives two fields. Quotes keep blanks inside a field, and a doubled quote
  // inside them stands for one. Two commas in a row, or a comma at the end, produce an empty
  // field, while an empty line has no fields at all.
  const Case cases[] = {
      {"catalog,{G},3,http://x/a", {"catalog", "{G}", "3", "http://x/a"}},
      {"  catalog , {G}  3 ,http://x/a  ", {"catalog", "{G}", "3", "http://x/a"}},
      {R"(catalog,{G},3,"http://x/my shop.ctlg")", {"catalog", "{G}", "3", "http://x/my shop.ctlg"}},
      {R"("a ""b"" c",d)", {R"(a "b" c)", "d"}},
      {"a,,b", {"a", "", "b"}},
      {"a,", {"a", ""}},
      {"", {}},
  };
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(SplitDelimitedText(cases[i].line), cases[i].fields) << i;
}

TEST(UpdateCheck, UpdateFileGivesItsFirstVersionAndItsCatalogueLines)
{
  // The lines end partly in CR LF and partly in LF alone, and both must be accepted. The leading
  // std::string is needed because two character pointers cannot be added.
  const std::string text = std::string("# Skivora\r\nlatest=30800\r\nlatest=30900\r\n") + "catalog," + kShopA +
                           ",3,http://example.com/a.ctlg\r\n" +                       // kept
                           "Catalog," + kShopA + ",3,http://example.com/b.ctlg\r\n" + // other word
                           "catalog," + kShopA + ",3\r\n" +                           // three fields
                           "catalog," + kShopB + ",3,file:///etc/passwd\r\n" +        // no web address
                           "catalog," + kShopB + ",3,ftp://example.com/c.ctlg\r\n" +  // no web address
                           "catalog, " + kShopB + " ,two, \"https://example.com/my shop.ctlg\"\n" +
                           "catalog,{not-a-guid},1,http://example.com/d.ctlg\n" + // ends the list
                           "catalog," + kShopA + ",9,http://example.com/e.ctlg\n";
  const UpdateFile file = ReadUpdateFile(text);
  EXPECT_EQ(file.latest, 30800);
  EXPECT_FALSE(file.latestUnreadable);
  // Of the catalogue lines only the first and the quoted one remain. The word "catalog" must be in
  // small letters, four fields are needed, and the address must be http or https.
  ASSERT_EQ(file.catalogs.size(), 2u);
  EXPECT_EQ(file.catalogs[0].guid, kShopA);
  EXPECT_EQ(file.catalogs[0].release, 3);
  EXPECT_EQ(file.catalogs[0].address, "http://example.com/a.ctlg");
  EXPECT_EQ(file.catalogs[1].release, 0) << "a release that is no integer counts 0";
  EXPECT_EQ(file.catalogs[1].address, "https://example.com/my shop.ctlg") << "a quoted address is read whole";
  // The last line is well formed but stands after the bad GUID, so it is missing from the two
  // entries. The flag tells this early end apart from a file that simply ran out.
  EXPECT_TRUE(file.endedAtBadGuid);

  // Two different outcomes: no version line leaves latest empty, whereas a number too large to be
  // held sets latestUnreadable.
  EXPECT_FALSE(ReadUpdateFile("no version here").latest.has_value());
  EXPECT_TRUE(ReadUpdateFile("latest=99999999999999").latestUnreadable);
}

// ---- what a line asks for -----------------------------------------------------------------

TEST(UpdateCheck, LineDecisionFollowsTheInstalledVersion)
{
  const std::vector<InstalledShop> installed{{kShopA, "Tannery A", 2}, {kShopB, "My own", 0}};
  // The address is the same in each call, so the results differ only by GUID and release.
  const auto decide = [&](const char* guid, int release) {
    return DecideCatalogLine({guid, release, "http://x/"}, installed);
  };
  // The release must be greater than the installed Version: for shop A at 2, releases 2 and 1 ask
  // for nothing, and 3 asks for an update.
  EXPECT_FALSE(decide(kShopA, 2).needsUpdate);
  EXPECT_FALSE(decide(kShopA, 1).needsUpdate);
  const CatalogLineDecision update = decide(kShopA, 3);
  EXPECT_TRUE(update.needsUpdate);
  EXPECT_EQ(update.displayName, "Tannery A");
  EXPECT_EQ(update.statusText, "Updating a shop catalog: Tannery A");
  // Release 5 is greater than Version 0, so a plain comparison would ask for an update; the rule
  // for the user's own shop has to come first.
  EXPECT_FALSE(decide(kShopB, 5).needsUpdate) << "the user's own shop is never replaced";
  const std::string unknown = "{33333333-3333-4333-8333-333333333333}";
  const CatalogLineDecision import = decide(unknown.c_str(), 1);
  EXPECT_TRUE(import.needsUpdate);
  // A line carries no shop name, so for a shop that is not installed the GUID is the only thing
  // there is to show.
  EXPECT_EQ(import.displayName, unknown);
  EXPECT_EQ(import.statusText, "Importing a shop catalog: " + unknown);
}

TEST(UpdateCheck, PendingEntriesOfOneNameKeepTheLastAddress)
{
  std::vector<PendingCatalog> pending;
  AddPendingCatalog(pending, {"A", "http://x/1", kShopA});
  AddPendingCatalog(pending, {"B", "http://x/2", kShopB});
  // The name is the key. The third entry overwrites the address of the first one in place, so
  // there are still two entries and A keeps its position ahead of B.
  AddPendingCatalog(pending, {"A", "http://x/3", kShopA});
  ASSERT_EQ(pending.size(), 2u);
  EXPECT_EQ(pending[0].address, "http://x/3");
}

// ---- texts and the first run --------------------------------------------------------------

TEST(UpdateCheck, QuestionAndOfferTexts)
{
  const UpdateCheckTexts texts = englishTexts();
  EXPECT_EQ(NewVersionQuestion(texts, 30800),
            "A newer version of Skivora v3.8.0 is available. Do you want to open the download page?");
  const std::vector<PendingCatalog> pending{{"Tannery A", "", ""}, {kShopB, "", ""}};
  EXPECT_EQ(CatalogOfferText(texts, pending), std::string("New or updated leather catalogs are available:\r\n") +
                                                  "  ・ Tannery A\r\n  ・ " + kShopB + "\r\n\r\nDownload now?");
  // With no texts given, the Japanese wording built into the function is used, with the same
  // layout of lines and line ends as the translated one.
  EXPECT_EQ(CatalogOfferText({}, {{"A", "", ""}}),
            "新しい/更新されたカタログがあります:\r\n  ・ A\r\n\r\n今すぐダウンロードしますか?");
  EXPECT_EQ(ImportedCatalogCountText(2), "Imported shop catalog count: 2");
}

TEST(UpdateCheck, FirstRunAnswerIsAskedOnceAndOnlyWithAnAddress)
{
  TSK_Options options;
  EXPECT_FALSE(ShouldAskAutoDownload(options, "")) << "no update file in this build: nothing to ask";
  // An address alone is not enough: in new options both download and notification are off, so
  // there is nothing to check for.
  EXPECT_FALSE(UpdateCheckWanted(options, "http://x/update.txt"));
  ASSERT_TRUE(ShouldAskAutoDownload(options, "http://x/update.txt"));
  // The answer sets both options in opposite directions. Declining the download still turns the
  // notification on, so the check stays wanted, and the question counts as answered.
  ApplyAutoDownloadAnswer(options, false);
  EXPECT_FALSE(options.AutomaticallyDownloadLeatherSimImages);
  EXPECT_TRUE(options.NotifyNewOrUpdatedSimImages);
  EXPECT_FALSE(ShouldAskAutoDownload(options, "http://x/update.txt"));
  EXPECT_TRUE(UpdateCheckWanted(options, "http://x/update.txt"));
  EXPECT_FALSE(UpdateCheckWanted(options, ""));
  ApplyAutoDownloadAnswer(options, true);
  EXPECT_TRUE(options.AutomaticallyDownloadLeatherSimImages);
  EXPECT_FALSE(options.NotifyNewOrUpdatedSimImages);
}

// ---- installing what was downloaded -------------------------------------------------------

TEST(UpdateCheck, DownloadIsInstalledOnlyAsItsLinesShopWithAVersion)
{
  using Status = DownloadedCatalogInstall::Status;
  TSK_CatalogDict dict;
  // The user's own shop is there from the start, so the refusals below can be checked for having
  // left it untouched.
  dict.addShop(shop("My own", kShopB, 0));
  EXPECT_EQ(InstallDownloadedCatalog(dict, "not json", kShopA).status, Status::Refused);
  EXPECT_EQ(InstallDownloadedCatalog(dict, exchangeText("A", kShopA, 3), kShopB).status, Status::Refused)
      << "another shop's GUID";
  // The GUID matches the line and shop A is not installed yet, which leaves the Version as the
  // only reason to refuse.
  EXPECT_EQ(InstallDownloadedCatalog(dict, exchangeText("A", kShopA, 0), kShopA).status, Status::Refused)
      << "Version 0";
  // The GUID matches and the Version is above 0. Only the installed Version 0 shop under the same
  // GUID stands in the way.
  EXPECT_EQ(InstallDownloadedCatalog(dict, exchangeText("B", kShopB, 4), kShopB).status, Status::Refused)
      << "over the user's own shop";
  EXPECT_EQ(dict.shops().size(), 1u);
  EXPECT_EQ(dict.findShopByGUID(kShopB)->FName, "My own");

  const DownloadedCatalogInstall installed = InstallDownloadedCatalog(dict, exchangeText("A", kShopA, 3), kShopA);
  EXPECT_EQ(installed.status, Status::Installed);
  EXPECT_EQ(installed.shopName, "A");
  EXPECT_EQ(dict.findShopByGUID(kShopA)->FVersion, 3);
  // The same release a second time is neither an error nor an installation. The separate status
  // lets a caller leave it out of the count of imported shops, and the number of shops stays at 2.
  EXPECT_EQ(InstallDownloadedCatalog(dict, exchangeText("A", kShopA, 3), kShopA).status, Status::AlreadyInstalled);
  EXPECT_EQ(dict.shops().size(), 2u);
}

// ---- the tasks ----------------------------------------------------------------------------

namespace {

// Records the steps a task reports and carries them out at once, installing into its own
// catalogue as the window does.
class RecordingHost : public UpdateCheckHost {
public:
  TSK_CatalogDict dict;
  std::vector<std::string> steps;
  // Kept from the last offer, so a test can pass the list on to RunCatalogDownloads as if the user
  // had said yes.
  std::vector<PendingCatalog> pending;
  // Grows over the whole test and is not reset by a run, so after two runs it holds the sum of
  // both.
  int installed = 0;
  HttpLimits limits;

  std::string getText(const std::string& address, uint64_t maxBytes) override
  {
    // A real request to the local server, so size limits and error answers take the same way as in
    // the program.
    return HttpGetText(address, maxBytes, limits);
  }
  void offerNewVersion(const std::string& question) override { steps.push_back("ask: " + question); }
  void showCatalogStatus(const std::string& status, const std::string& busy) override
  {
    steps.push_back("status: " + status);
    // Checked here and not in the recorded steps, so the rule that the busy text is the status
    // with a prefix is tested in each run that shows a status.
    EXPECT_EQ(busy, englishTexts().downloading + status);
  }
  void installCatalog(const std::string& text, const std::string& guid) override
  {
    // Only a real installation counts; refused catalogues and those already installed leave the
    // number as it is.
    if (InstallDownloadedCatalog(dict, text, guid).status == DownloadedCatalogInstall::Status::Installed) ++installed;
  }
  void clearBusyText() override { steps.push_back("idle"); }
  void showInstalledCount(bool whenNone) override
  {
    if (installed > 0 || whenNone) steps.push_back(ImportedCatalogCountText(installed));
  }
  void offerCatalogs(const std::vector<PendingCatalog>& offered, const std::string&) override
  {
    // An empty offer is stored but adds no step, so "offer" in the steps means that the user would
    // have seen something.
    pending = offered;
    if (!offered.empty()) steps.push_back("offer");
  }
  void checkFinished() override { steps.push_back("again tomorrow"); }
};

class UpdateCheckTask : public ::testing::Test {
protected:
  void SetUp() override
  {
    // The text is read when the request arrives, so a test can set m_updateFile after SetUp and
    // change it between runs.
    m_server.server.Get("/update.txt", [this](const httplib::Request&, httplib::Response& r) {
      r.set_content(m_updateFile, "text/plain");
    });
    // The pattern allows a blank in the name, which the test with the quoted address needs. A name
    // missing from m_catalogs answers 404, which is how a failed download is produced: the test
    // just leaves the entry out.
    m_server.server.Get(R"(/shop/([\w ]+))", [this](const httplib::Request& req, httplib::Response& r) {
      const auto it = m_catalogs.find(req.matches[1]);
      if (it == m_catalogs.end()) {
        r.status = 404;
        return;
      }
      r.set_content(it->second, "application/json");
    });
    // The routes are in place before the server starts, and its addresses are asked for only
    // afterwards.
    m_server.start();
    m_request.updateFileAddress = m_server.url("/update.txt");
    m_request.ownVersion = VersionToNumber(kAppVersion);
    m_request.texts = englishTexts();
  }
  void run()
  {
    // Taken from the catalogue anew for each run, so a second run sees what the first one
    // installed, as the next check in the program would.
    m_request.installed = InstalledShops(m_host.dict);
    RunUpdateCheck(m_request, m_host);
  }
  // The address is written without quotes, so the name must not contain a blank; a line with one
  // has to be built by hand.
  std::string line(const char* guid, int release, const std::string& name)
  {
    return std::string("catalog,") + guid + "," + std::to_string(release) + "," + m_server.url("/shop/" + name) + "\n";
  }

  test::LocalHttpServer m_server;
  std::string m_updateFile;
  std::map<std::string, std::string> m_catalogs;
  UpdateCheckRequest m_request;
  RecordingHost m_host;
};

} // namespace

TEST_F(UpdateCheckTask, NewerVersionIsOfferedAndOthersAreNot)
{
  // One of the two modes must be on, because with both off the check asks for nothing.
  m_request.notify = true;
  struct Case {
    const char* file;
    bool offered;
  };
  // The program's own version is 30705, so only a greater number is offered. The last two files
  // show that the first "latest=" decides even if a later one is greater. "idle" comes in each
  // case, even though no catalogue was fetched.
  for (const Case c : {Case{"latest=30800", true}, Case{"latest=30705", false}, Case{"latest=30600", false},
                       Case{"latest=30800\nlatest=30600", true}, Case{"latest=30600\nlatest=30800", false}}) {
    m_updateFile = c.file;
    m_host.steps.clear();
    run();
    const std::vector<std::string> expected =
        c.offered ? std::vector<std::string>{"ask: A newer version of Skivora v3.8.0 is available. Do you want to "
                                             "open the download page?",
                                             "idle", "again tomorrow"}
                  : std::vector<std::string>{"idle", "again tomorrow"};
    EXPECT_EQ(m_host.steps, expected) << c.file;
  }
}

TEST_F(UpdateCheckTask, AutoModeInstallsNewAndNewerCatalogues)
{
  m_request.autoDownload = true;
  m_host.dict.addShop(shop("Tannery A", kShopA, 2));
  // The server holds Version 3 while the line announces 2. Had the catalogue been fetched against
  // the rule, the installed Version would have become 3, which the check after the run would
  // reveal.
  m_catalogs["a"] = exchangeText("Tannery A", kShopA, 3);
  m_catalogs["b"] = exchangeText("Tannery B", kShopB, 1);
  m_updateFile = "latest=30705\n" + line(kShopA, 2, "a") + line(kShopB, 1, "b");
  run();
  // A status appears for both lines, also for shop A, which needs no download. The count of 1 is
  // what shows that only shop B was installed.
  EXPECT_EQ(m_host.steps, (std::vector<std::string>{"status: Updating a shop catalog: Tannery A",
                                                    std::string("status: Importing a shop catalog: ") + kShopB, "idle",
                                                    "Imported shop catalog count: 1", "again tomorrow"}));
  EXPECT_EQ(m_host.dict.findShopByGUID(kShopA)->FVersion, 2) << "release 2 over Version 2 downloads nothing";
  ASSERT_NE(m_host.dict.findShopByGUID(kShopB), nullptr);

  m_host.steps.clear();
  // Now the line announces 3 over Version 2 and the download runs. The total rises from 1 to 2, as
  // the counter still includes shop B.
  m_updateFile = line(kShopA, 3, "a");
  run();
  EXPECT_EQ(m_host.dict.findShopByGUID(kShopA)->FVersion, 3);
  EXPECT_EQ(m_host.installed, 2);
}

TEST_F(UpdateCheckTask, NotifyModeOffersUnderTheShopsNameOrItsGuid)
{
  m_request.notify = true;
  m_host.dict.addShop(shop("Tannery A", kShopA, 2));
  m_updateFile = line(kShopA, 3, "a") + line(kShopB, 1, "b");
  run();
  EXPECT_EQ(m_host.steps, (std::vector<std::string>{"idle", "offer", "again tomorrow"}));
  ASSERT_EQ(m_host.pending.size(), 2u);
  EXPECT_EQ(m_host.pending[0].name, "Tannery A");
  EXPECT_EQ(m_host.pending[1].name, kShopB);
  EXPECT_EQ(m_host.pending[1].guid, kShopB);
  // The single request is the one for the update file itself.
  EXPECT_EQ(m_server.requests(), 1) << "nothing is downloaded before the user says so";

  // Yes: the downloads run; the one that fails is not counted.
  m_catalogs["a"] = exchangeText("Tannery A", kShopA, 3);
  m_host.steps.clear();
  RunCatalogDownloads(m_host.pending, m_request.texts, kMaxCatalogDownloadBytes, m_host);
  EXPECT_EQ(m_host.steps, (std::vector<std::string>{"status: Updating a shop catalog: Tannery A",
                                                    std::string("status: Updating a shop catalog: ") + kShopB, "idle",
                                                    "Imported shop catalog count: 1"}));
}

TEST_F(UpdateCheckTask, QuotedAddressWithABlankIsFetchedWhole)
{
  m_request.autoDownload = true;
  m_catalogs["my shop"] = exchangeText("Tannery B", kShopB, 1);
  // Built by hand because the blank in the address would otherwise split it into two fields and
  // the line would name a file that does not exist.
  m_updateFile = std::string("catalog,") + kShopB + ",1,\"" + m_server.url("/shop/my shop") + "\"\n";
  run();
  EXPECT_EQ(m_host.installed, 1);
}

TEST_F(UpdateCheckTask, ShopsOfAnotherGuidOrOverTheUsersOwnAreNotInstalled)
{
  m_request.autoDownload = true;
  m_host.dict.addShop(shop("My own", kShopB, 0));
  m_catalogs["a"] = exchangeText("Intruder", kShopB, 5); // served under shop A's line
  // Two ways to the user's own shop are tried. The first line asks for shop A but receives a
  // catalogue with shop B's GUID, which is refused on installing; the second names shop B directly
  // and asks for no update, as its Version is 0.
  m_updateFile = line(kShopA, 1, "a") + line(kShopB, 5, "a");
  run();
  EXPECT_EQ(m_host.installed, 0);
  EXPECT_EQ(m_host.dict.shops().size(), 1u);
  EXPECT_EQ(m_host.dict.findShopByGUID(kShopB)->FName, "My own");
}

TEST_F(UpdateCheckTask, OversizeCatalogueIsDroppedAndEndsTheStep)
{
  m_request.autoDownload = true;
  // Smaller than the exchange text of even a shop without content, so the download must go over
  // the limit.
  m_request.maxCatalogBytes = 100;
  m_catalogs["b"] = exchangeText("Tannery B", kShopB, 1);
  m_updateFile = line(kShopB, 1, "b");
  run();
  EXPECT_EQ(m_host.installed, 0);
  EXPECT_EQ(m_host.steps.back(), "again tomorrow");
  // "idle" directly before the last step also shows that no count is reported after the failure.
  EXPECT_EQ(m_host.steps[m_host.steps.size() - 2], "idle") << "the busy text goes also after a failure";
}

TEST_F(UpdateCheckTask, FailuresEndTheCheckQuietly)
{
  m_request.autoDownload = true;
  // The first file has a version number that cannot be held and a catalogue line with too few
  // fields; the second is a file without content. Both must still reach the last step, or no
  // further check would be planned.
  for (const char* file : {"latest=99999999999999\ncatalog", ""}) {
    m_updateFile = file;
    m_host.steps.clear();
    run();
    EXPECT_EQ(m_host.steps.back(), "again tomorrow");
  }
  m_request.updateFileAddress = m_server.url("/nothing-here");
  m_host.steps.clear();
  run();
  // If the update file itself cannot be fetched, nothing else is reported, not even "idle", as no
  // busy text was ever shown.
  EXPECT_EQ(m_host.steps, std::vector<std::string>{"again tomorrow"});
}

// Start-up and shut-down without a window: initial editor state, settings folders, language and
// font choice, the command line (document, --instance-id), the terms-of-use gate and release
// notes, the order of the whole sequence, the 1080-pixel layout rule, the caption, and the
// question about unsaved changes.
#include "document/AppFolders.h"
#include "document/BackdropState.h"
#include "document/DocumentState.h"
#include "document/EditState.h"
#include "document/EditorState.h"
#include "document/LayerState.h"
#include "document/MandalaState.h"
#include "document/PaintState.h"
#include "document/SettingsState.h"
#include "document/StitchState.h"
#include "document/ViewState.h"
#include "shell/Lifecycle.h"
#include "shell/ProgramDocuments.h"
#include "support/TestEnvironment.h"
#include "translations/TMultiLang.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>

using namespace skivora;

namespace {

std::string readFile(const std::filesystem::path& p)
{
  return skivora::test::readFileBytes(p);
}

// Records the order of the window's steps and answers the terms question as told.
class RecordingHost : public LifecycleHost {
public:
  // Answer that showLicense gives back. With false, runStartup returns false and skips the steps
  // that come after the terms.
  bool agree = true;
  std::string platform = "en";
  // Neither Arial nor Helvetica is listed, so a start in English has to fall back and ends with
  // Liberation Sans as the default font.
  std::vector<std::string> fonts{"DejaVu Sans", "Liberation Sans"};
  // One entry per step, with the argument after a colon, so that a single vector comparison checks
  // both the order and the arguments. The queries systemFontFamilies and platformLanguage leave no
  // entry, as they only hand out values.
  std::vector<std::string> calls;
  // The bare paths given to loadProject, kept apart from calls so that a test can compare them
  // without the "load:" prefix.
  std::vector<std::string> loaded;
  bool loadResult = true;
  // True plays an auto-save file that was reopened, which keeps the demo from opening.
  bool recoverResult = false;

  void prepareControls() override { calls.push_back("prepareControls"); }
  void fillLanguageList() override { calls.push_back("fillLanguageList"); }
  void updateCaption(const std::string& file) override { calls.push_back("caption:" + file); }
  void selectStartTool() override { calls.push_back("selectStartTool"); }
  std::vector<std::string> systemFontFamilies() override { return fonts; }
  std::string platformLanguage() override { return platform; }
  void applyLanguage(const std::string& id) override { calls.push_back("language:" + id); }
  void createCodeMadeObjects() override { calls.push_back("createCodeMadeObjects"); }
  bool loadProject(const std::string& path) override
  {
    // The path is recorded before the result is returned, so an open that fails with loadResult
    // set to false still shows up in both lists.
    loaded.push_back(path);
    calls.push_back("load:" + path);
    return loadResult;
  }
  bool recoverAutoSave() override
  {
    calls.push_back("recoverAutoSave");
    return recoverResult;
  }
  void takeFirstUndoSnapshot() override { calls.push_back("firstSnapshot"); }
  bool showLicense(const std::string& lang, bool requireAgreement) override
  {
    // The suffix is added only when agreement is demanded, so a page shown merely for reading
    // would leave a different entry from the terms gate.
    calls.push_back("license:" + lang + (requireAgreement ? ":required" : ""));
    return agree;
  }
  void showReadMe(const std::string& lang) override
  {
    calls.push_back("readMe:" + lang);
    if (onReadMe) onReadMe();
  }
  // Optional hook that runs while the release notes are open. It comes after the step is recorded,
  // so a hook that throws still leaves the "readMe:" entry. An empty std::function throws when
  // called, hence the test before the call.
  std::function<void()> onReadMe;
  void extractDemoProject() override { calls.push_back("extractDemo"); }
  void finishStartup() override { calls.push_back("finishStartup"); }
  void openDemoAtStartup() override { calls.push_back("openDemo"); }
  void startAutomationServer() override { calls.push_back("startServer"); }
  void hideWindow() override { calls.push_back("hide"); }
  void loadCatalogShops() override { calls.push_back("loadCatalogShops"); }
  void saveShopCatalogs() override { calls.push_back("saveShopCatalogs"); }
  void storeSettings() override { calls.push_back("storeSettings"); }
  void reportProblem(const std::string& m) override { calls.push_back("problem:" + m); }

  // Compares whole entries, not beginnings: after "license:en:required" a search for "license:en"
  // finds nothing. An EXPECT_FALSE on a shortened name would therefore pass without proving
  // anything.
  bool called(const std::string& name) const { return std::find(calls.begin(), calls.end(), name) != calls.end(); }
};

} // namespace

TEST(EditorState, InitialStateAfterCreation)
{
  EditorState s;
  EXPECT_TRUE(s.paint.FIsBlackBackgroundMode);
  EXPECT_TRUE(s.paint.FShowGrid);
  EXPECT_FALSE(s.paint.FShowRuler);
  EXPECT_TRUE(s.paint.FShowPrintAreas);
  EXPECT_TRUE(s.paint.FShowDimensionShapes);
  EXPECT_EQ(s.layers.FActiveLayer, 0);
  EXPECT_EQ(s.view.FScale.x, 10.0f);
  EXPECT_EQ(s.view.FScale.y, 10.0f);
  EXPECT_EQ(s.view.FOffset.x, 0.0f);
  EXPECT_EQ(s.view.FOffset.y, 0.0f);
  EXPECT_EQ(s.settings.FLangID, "en");
  EXPECT_EQ(s.mandala.FLastMandalaSectionLength, 1000.0f);
  EXPECT_EQ(s.backdrops.FBackdropAlpha, 0.8f);
  EXPECT_EQ(s.paint.FLintHoveredIndex, -1);
  EXPECT_EQ(s.stitch.FThreadListHover, -1);
  EXPECT_TRUE(s.editing.FUseMousePasteMode);
  // NaN marks a start point that is not set. It compares unequal even to itself, so EXPECT_EQ
  // cannot be used here.
  EXPECT_TRUE(std::isnan(s.stitch.FSortChainPreferStart.x) && std::isnan(s.stitch.FSortChainPreferStart.y));
  // std::stoi throws on text that does not begin with a number, which fails the test before the
  // range is looked at.
  const int run = std::stoi(s.document.FRandomStr);
  EXPECT_GE(run, 0);
  EXPECT_LE(run, 9999);
  // Turning the number back into text catches leading zeros and trailing characters: "0042" would
  // parse as 42 and come back as "42".
  EXPECT_EQ(std::to_string(run), s.document.FRandomStr);
}

TEST(EditorState, DocumentSpeaksTheLanguageAndRecordsChanges)
{
  EditorState s;
  EXPECT_EQ(s.document.PathList, nullptr);
  // The language is set while there is no document yet. The state must keep it and hand it to the
  // document that CreateDocument makes; the later change to "ja" must reach the document that
  // already exists.
  s.ApplyLanguage("de");
  s.CreateDocument();
  ASSERT_NE(s.document.PathList, nullptr);
  EXPECT_EQ(s.document.PathList->FLangID, "de");
  EXPECT_EQ(s.document.PathList->count(), 0);
  s.ApplyLanguage("ja");
  EXPECT_EQ(s.document.PathList->FLangID, "ja");
  EXPECT_EQ(s.settings.FOptions.LangID, "ja");

  // Read before the change, so the recorded time can be equal to it or later but not earlier.
  // Equality is allowed because both readings may fall on the same clock tick.
  const double before = currentDocumentTime();
  s.document.MarkModified(true);
  EXPECT_TRUE(s.document.PathList->FIsChanged);
  EXPECT_GE(s.document.PathList->FLastChangeTime, before);
  EXPECT_GT(before, 45000.0); // after 2023
  s.document.MarkModified(false);
  EXPECT_FALSE(s.document.PathList->FIsChanged);
}

TEST(EditorState, BackgroundSwitchRestoresTheDarkColours)
{
  EditorState s;
  // A new state already is in black background mode. Switching to the light colours first makes
  // sure that the second call has something to restore; without it, a switch to dark that did
  // nothing could go unnoticed.
  s.ApplyBackgroundColors(false);
  EXPECT_EQ(s.mandala.FMandalaSectionColor, 0xFFA9A9A9u);
  EXPECT_EQ(s.paint.FHandleColor, 0xFF666666u);
  EXPECT_EQ(s.paint.FColor_Drawing, 0xFF00BBBBu);
  EXPECT_EQ(s.paint.FColor_Centerline, 0xFFFF4500u);
  s.ApplyBackgroundColors(true);
  EXPECT_EQ(s.mandala.FMandalaSectionColor, 0xFFFFFFFFu);
  EXPECT_EQ(s.mandala.FMandalaSectionColor2, 0xFFFF0000u);
  EXPECT_EQ(s.paint.FHandleColor, 0xFFFFFFFFu);
  EXPECT_EQ(s.paint.FColor_Drawing, 0xFF00FFFFu);
  EXPECT_EQ(s.paint.FColor_Centerline, 0xFFFFC0CBu);
}

TEST(AppFolders, FollowTheXdgVariables)
{
  const auto home = test::temporaryHome();
  EXPECT_EQ(settingsFolderPath(), home / "config" / "skivora");
  EXPECT_EQ(documentsFolderPath(), home / "Documents");
  // The copy is needed because setenv may invalidate the text that getenv points to. The variable
  // must be set at this point, as a std::string cannot be built from a null pointer; the test
  // environment's home provides for that.
  const std::string saved = std::getenv("XDG_CONFIG_HOME");
  setenv("XDG_CONFIG_HOME", "relative/path", 1); // not absolute: ignored
  // With the relative value ignored, the path is built from the default place, .config below the
  // home folder, and not from the "config" folder used above.
  EXPECT_EQ(settingsFolderPath(), home / ".config" / "skivora");
  // The environment belongs to the whole process, so a value left behind would move the settings
  // folder for tests that run later. The EXPECT above does not leave the function on failure, so
  // this line is reached either way.
  setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
}

TEST(StartupRules, LanguageIsSavedElsePlatformElseEnglish)
{
  // A small predicate stands in for the translation table, so the order of choice is tested apart
  // from the languages that are really shipped. "xx" is the unsupported id, and each candidate has
  // to pass the predicate, the saved one too.
  const auto supported = [](std::string_view id) { return id == "en" || id == "ja" || id == "de"; };
  EXPECT_EQ(chooseLanguage("de", "ja", supported), "de");
  EXPECT_EQ(chooseLanguage("xx", "ja", supported), "ja");
  EXPECT_EQ(chooseLanguage("", "xx", supported), "en");
  EXPECT_EQ(chooseLanguage("", "", supported), "en");
}

TEST(StartupRules, PlatformLocaleNamesBecomeTableIds)
{
  // The encoding and the @ modifier are dropped, and both "_" and "-" separate the region. The
  // region counts for Portuguese, where pt_BR becomes "pb" and pt_PT "pt", but not for Chinese,
  // where zh_TW also gives "zh-cn". Some ids differ from the locale's own code: hy becomes "am"
  // and nb becomes "no". Names without a language, such as C and POSIX, give English.
  const std::pair<const char*, const char*> cases[] = {
      {"ja_JP.UTF-8", "ja"}, {"de_DE@euro", "de"}, {"en_US", "en"}, {"zh_CN.UTF-8", "zh-cn"}, {"zh_TW", "zh-cn"},
      {"pt_BR", "pb"},       {"pt_PT", "pt"},      {"hy_AM", "am"}, {"nb_NO", "no"},          {"C", "en"},
      {"POSIX", "en"},       {"", "en"},           {"uk-UA", "uk"}};
  for (const auto& [locale, id] : cases) EXPECT_EQ(platformLanguageId(locale), id) << locale;
}

TEST(StartupRules, DefaultFontFallsBackToInstalledFonts)
{
  FontListBox fonts;
  fonts.items = {"DejaVu Sans", "Liberation Sans"};
  // Liberation Sans wins although DejaVu Sans stands first: the rule's own order of preference
  // decides, not the order of the list. The list then grows by one font at a time, so each step
  // shows what the new font changes.
  EXPECT_EQ(chooseDefaultFont("en", fonts), "Liberation Sans");
  fonts.items.push_back("Arial");
  EXPECT_EQ(chooseDefaultFont("en", fonts), "Arial");
  fonts.items.push_back("Helvetica");
  EXPECT_EQ(chooseDefaultFont("de", fonts), "Helvetica");
  // With no suitable Japanese font in the list the preferred name is returned all the same, so a
  // caller cannot take the result as proof that the font is installed. The empty list at the end
  // behaves alike and gives Arial.
  EXPECT_EQ(chooseDefaultFont("ja", fonts), "メイリオ");
  fonts.items.push_back("Noto Sans CJK JP");
  EXPECT_EQ(chooseDefaultFont("ja", fonts), "Noto Sans CJK JP");
  EXPECT_EQ(chooseDefaultFont("en", FontListBox()), "Arial");
}

TEST(StartupRules, CommandLine)
{
  std::vector<std::string> loaded;
  const auto loader = [&](const std::string& p) {
    loaded.push_back(p);
    return true;
  };
  // The result tells whether the command line was dealt with, not whether a document was opened:
  // no arguments give false, while --instance-id gives true without the loader being called.
  EXPECT_FALSE(OpenProjectFromCommandLine({}, loader));
  EXPECT_TRUE(OpenProjectFromCommandLine({"/home/me/wallet.skc"}, loader));
  EXPECT_EQ(loaded, (std::vector<std::string>{"/home/me/wallet.skc"}));
  // Emptied so that the check below speaks only of the two --instance-id calls. It also shows that
  // the number after the option is not mistaken for a file name, and that the option is recognised
  // in capitals.
  loaded.clear();
  EXPECT_TRUE(OpenProjectFromCommandLine({"--instance-id", "123456789"}, loader));
  EXPECT_TRUE(OpenProjectFromCommandLine({"--INSTANCE-ID", "1"}, loader));
  EXPECT_TRUE(loaded.empty());
  EXPECT_TRUE(isFurtherInstance({"--Instance-Id", "5"}));
  EXPECT_FALSE(isFurtherInstance({"a.skc"}));
}

TEST(StartupRules, CaptionLayoutAndInstanceId)
{
  EXPECT_EQ(windowCaption(""), "Skivora ver3.7.5");
  EXPECT_EQ(windowCaption("/home/me/Documents/card case.skc"), "card case.skc - Skivora ver3.7.5");
  // The limit itself still belongs to the two-column layout; 1081 is the first size that gets one
  // column.
  EXPECT_EQ(rightPanelLayoutFor(1080), RightPanelLayout::TwoColumns);
  EXPECT_EQ(rightPanelLayoutFor(1081), RightPanelLayout::OneColumn);
  // When the second argument exceeds the third (900 over 600), the base width of 60 grows by 16 to
  // 76. When it does not (500 under 600), the width goes back to 60.
  EXPECT_EQ(fittedLeftScrollWidth(60.0f, 900.0f, 600.0f, 60.0f), 76.0f);
  EXPECT_EQ(fittedLeftScrollWidth(60.0f, 500.0f, 600.0f, 76.0f), 60.0f);
  // The wanted width is 60 and the current one 60.4. So small a difference yields an empty result,
  // meaning that nothing is to be changed.
  EXPECT_FALSE(fittedLeftScrollWidth(60.0f, 500.0f, 600.0f, 60.4f));
  // Hours, minutes and seconds take two digits each and the milliseconds three, padded with zeros,
  // so the id has nine digits at both ends of the day: 9:05:03.007 becomes 090503007.
  EXPECT_EQ(instanceIdFromTime(9, 5, 3, 7), "090503007");
  EXPECT_EQ(instanceIdFromTime(23, 59, 59, 999), "235959999");
}

TEST(ProgramDocuments, PagesFollowTheLanguageAndTheAgreementRequest)
{
  auto p = licensePage("en", true);
  EXPECT_EQ(p.caption, "License Agreement");
  EXPECT_EQ(p.okText, "Agree");
  EXPECT_EQ(p.cancelText, "Disagree");
  EXPECT_TRUE(p.cancelEnabled);
  EXPECT_NE(p.text.find("Terms of Use"), std::string::npos);
  // Without the request for agreement the page is there only to be read: one button that closes
  // it, and no way to refuse.
  p = licensePage("de", false);
  EXPECT_EQ(p.okText, "Close");
  EXPECT_FALSE(p.cancelEnabled);
  p = licensePage("ja", true);
  EXPECT_EQ(p.caption, "ライセンス同意書");
  EXPECT_EQ(p.okText, "同意する");
  EXPECT_EQ(p.cancelText, "同意しない");
  // Chinese has no release notes caption of its own here and gets the English one.
  p = readMePage("zh-cn");
  EXPECT_EQ(p.caption, "Release Notes");
  EXPECT_FALSE(p.cancelEnabled);
  EXPECT_NE(p.text.find("3.7.5"), std::string::npos);
  EXPECT_EQ(readMePage("ja").okText, "閉じる");
}

TEST(Startup, FirstStartCreatesFoldersShowsTermsAndWritesSettingsAfterAcceptance)
{
  // The two lower folders are only named here, not created, so the start has to make the whole
  // path including its parents before it can add the subfolders checked below.
  const auto folder = test::makeScratchFolder("startup-first") / "config" / "skivora";
  EditorState state;
  RecordingHost host;
  ASSERT_TRUE(runStartup(state, host, {folder, {}}));
  EXPECT_TRUE(std::filesystem::is_directory(folder / "repository"));
  EXPECT_TRUE(std::filesystem::is_directory(folder / "catalogs"));
  EXPECT_EQ(state.settings.FAppDataPath, folder);
  ASSERT_NE(state.document.PathList, nullptr);
  // Setting up the document during the start must not count as a change, or closing an untouched
  // window would ask about saving.
  EXPECT_FALSE(state.document.PathList->FIsChanged);

  // The complete sequence, so an added, missing or moved step fails the test. The language is
  // applied before the code-made objects are created, recovery comes before the first undo
  // snapshot, and the terms come before the release notes. The demo opens because its setting is
  // on by default; "startServer" is absent because the server is off by default.
  const std::vector<std::string> expected = {"prepareControls",       "fillLanguageList", "caption:",
                                             "selectStartTool",       "language:en",      "loadCatalogShops",
                                             "createCodeMadeObjects", "recoverAutoSave",  "firstSnapshot",
                                             "license:en:required",   "extractDemo",      "readMe:en",
                                             "finishStartup",         "openDemo",         "storeSettings"};
  EXPECT_EQ(host.calls, expected);
  EXPECT_EQ(state.settings.FOptions.LastLicenseVer, "20240908");
  EXPECT_EQ(state.settings.FSettingsControls.cmbFontNames.items, host.fonts);
  EXPECT_EQ(state.settings.FOptions.DefaultFont, "Liberation Sans");
  EXPECT_EQ(state.settings.FSettingsControls.cmbFontNames.selectedName(), "Liberation Sans");

  runShutdown(state, host);
  EXPECT_TRUE(host.called("saveShopCatalogs"));
  const std::string text = readFile(folder / "sk_options.ini");
  // rfind with position 0 looks at the beginning only, so a result of 0 means that the text starts
  // with this prefix. The same idiom is used for the other prefix checks in these tests.
  EXPECT_EQ(text.rfind("[Version]\nAppVersion=3.7.5\n", 0), 0u);

  // The second start reads the file back: no terms, no release notes, same settings file.
  EditorState again;
  // A new state and a new host share nothing with the first run but the folder, so whatever is
  // known in the second start was read from the settings file.
  RecordingHost host2;
  ASSERT_TRUE(runStartup(again, host2, {folder, {}}));
  EXPECT_FALSE(host2.called("license:en:required"));
  EXPECT_FALSE(host2.called("readMe:en"));
  EXPECT_EQ(again.settings.FOptions.LastVersion, "3.7.5");
  EXPECT_EQ(again.settings.FSettingsControls.cmbFontNames.items, host.fonts);
  runShutdown(again, host2);
  // Reading the settings and writing them again must give the same bytes; a value lost or
  // reformatted on the way would show up here.
  EXPECT_EQ(readFile(folder / "sk_options.ini"), text);
}

// Terms accepted at a start are written before the window is used: a start after a crash (no
// close) does not ask again. A write that fails is told and the start goes on; the close writes.
TEST(Startup, TermsAcceptedAtAStartAreNotAskedAgainAfterACrash)
{
  const auto folder = test::makeScratchFolder("startup-crash-after-terms");
  {
    // The block ends without runShutdown, so if the terms are known to the next start, it was
    // runStartup that wrote them.
    EditorState state;
    RecordingHost host;
    ASSERT_TRUE(runStartup(state, host, {folder, {}}));
    EXPECT_TRUE(host.called("license:en:required"));
  } // killed: no shut-down
  EditorState again;
  RecordingHost host2;
  ASSERT_TRUE(runStartup(again, host2, {folder, {}}));
  EXPECT_FALSE(host2.called("license:en:required"));

  // The settings file's name taken by a folder: told, the start goes on, the close writes.
  const auto blocked = test::makeScratchFolder("startup-terms-unwritable");
  // A folder under the file's name makes the write fail for every user. Withdrawn write permission
  // would not do, as it does not stop an administrator account.
  std::filesystem::create_directories(blocked / "sk_options.ini");
  EditorState state;
  RecordingHost host;
  ASSERT_TRUE(runStartup(state, host, {blocked, {}}));
  EXPECT_TRUE(host.called("finishStartup"));
  // Told as the terms are accepted, once.
  const auto license = std::find(host.calls.begin(), host.calls.end(), "license:en:required");
  // Both checks must be ASSERTs: license + 1 is not valid on the end iterator, and license[1]
  // below reads the entry right after the terms question.
  ASSERT_NE(license, host.calls.end());
  ASSERT_NE(license + 1, host.calls.end());
  EXPECT_EQ(license[1].rfind("problem:Cannot write the settings", 0), 0u) << license[1];
  EXPECT_EQ(std::count_if(host.calls.begin(), host.calls.end(),
                          [](const std::string& c) { return c.rfind("problem:Cannot write the settings", 0) == 0; }),
            1);
  // Removes the folder, which must be empty for this to work, and so frees the name. The close can
  // then write what the start could not.
  std::filesystem::remove(blocked / "sk_options.ini");
  runShutdown(state, host);
  EXPECT_NE(readFile(blocked / "sk_options.ini").find("LastLicVer=20240908"), std::string::npos);
}

// The terms are written as they are accepted, before the release notes: a start killed while the
// release notes are open does not ask for the terms again, and shows the release notes again, as
// their version was not recorded. Every other setting stays as the file had it.
TEST(Startup, TermsAcceptedAreWrittenBeforeTheReleaseNotesShow)
{
  // Deliberately not derived from std::exception. runStartup turns a std::runtime_error from
  // loadProject into a problem message and goes on, whereas this type has to pass through and end
  // the start.
  struct Killed {};
  // One row starts without a settings file, the other with an older one. versionLine is how the
  // file must begin while the release notes are open: the version is still the old one, or blank
  // on a first start, although the terms are already recorded below it.
  const struct {
    const char* name;
    const char* settings; // nullptr: a first start
    const char* versionLine;
    const char* kept;
  } cases[] = {
      {"startup-terms-first", nullptr, "[Version]\nAppVersion=\n", ""},
      {"startup-terms-new", "[Version]\nAppVersion=3.7.4\nLastLicVer=20200101\n[General]\nLangID=ja\n",
       "[Version]\nAppVersion=3.7.4\n", "LangID=ja"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto folder = test::makeScratchFolder(c.name);
    // The temporary stream is destroyed at the end of the statement, so the file is written and
    // closed before runStartup reads it.
    if (c.settings) std::ofstream(folder / "sk_options.ini") << c.settings;
    std::string atReleaseNotes;
    {
      EditorState state;
      RecordingHost host;
      // Takes a copy of the file at the moment the release notes show, then breaks off. The copy
      // is needed because the second start below writes the file again.
      host.onReadMe = [&] {
        atReleaseNotes = readFile(folder / "sk_options.ini");
        throw Killed{}; // the start goes no further
      };
      EXPECT_THROW(runStartup(state, host, {folder, {}}), Killed);
      // The state lives outside the call that threw and can still be read. Its language is used
      // because it differs by row: the second settings file asks for "ja".
      EXPECT_TRUE(host.called("license:" + state.settings.FLangID + ":required"));
    }
    EXPECT_NE(atReleaseNotes.find("LastLicVer=20240908"), std::string::npos) << atReleaseNotes;
    EXPECT_EQ(atReleaseNotes.rfind(c.versionLine, 0), 0u) << atReleaseNotes;
    EXPECT_NE(atReleaseNotes.find(c.kept), std::string::npos) << atReleaseNotes;

    EditorState again;
    RecordingHost host2;
    ASSERT_TRUE(runStartup(again, host2, {folder, {}}));
    EXPECT_FALSE(host2.called("license:" + again.settings.FLangID + ":required"));
    EXPECT_TRUE(host2.called("readMe:" + again.settings.FLangID));
    runShutdown(again, host2);
    // Only after a start that reached its end and a regular close does the file carry the new
    // version, next to the terms version recorded earlier.
    EXPECT_EQ(readFile(folder / "sk_options.ini").rfind("[Version]\nAppVersion=3.7.5\nLastLicVer=20240908\n", 0), 0u);
  }
}

TEST(Startup, RefusedTermsEndStartupAndWriteNothing)
{
  const auto folder = test::makeScratchFolder("startup-refused");
  EditorState state;
  RecordingHost host;
  host.agree = false;
  EXPECT_FALSE(runStartup(state, host, {folder, {}}));
  EXPECT_FALSE(host.called("finishStartup"));
  EXPECT_FALSE(host.called("readMe:en"));
  // The close runs after a refused start too. It must cope with a start that stopped half-way and
  // must not write settings or shop catalogues, since the user agreed to nothing.
  runShutdown(state, host);
  EXPECT_FALSE(host.called("saveShopCatalogs"));
  EXPECT_FALSE(std::filesystem::exists(folder / "sk_options.ini"));
  EXPECT_FALSE(std::filesystem::exists(folder / "prickingirons.skcp"));
}

TEST(Startup, ReleaseNotesShowUntilTheNewVersionIsWritten)
{
  const auto folder = test::makeScratchFolder("startup-readme");
  // The terms version is current and the program version is older, which separates the two
  // questions: no terms, but release notes.
  std::ofstream(folder / "sk_options.ini")
      << "[Version]\nAppVersion=3.7.4\nLastLicVer=20240908\n[General]\nLangID=ja\n";
  EditorState state;
  RecordingHost host;
  ASSERT_TRUE(runStartup(state, host, {folder, {}}));
  EXPECT_FALSE(host.called("license:ja:required"));
  EXPECT_TRUE(host.called("readMe:ja"));
  EXPECT_EQ(state.settings.FLangID, "ja");
  EXPECT_EQ(state.settings.FOptions.DefaultFont, "メイリオ");
  // The start leaves the old version in the options; replacing it here would hide the release
  // notes from a next start after a run that never closed properly.
  EXPECT_EQ(state.settings.FOptions.LastVersion, "3.7.4");
}

TEST(Startup, InstanceIdOpensAndRecoversNothing)
{
  const auto folder = test::makeScratchFolder("startup-instance");
  EditorState state;
  RecordingHost host;
  // The host has an auto-save step ready, so its absence below comes from the option alone. The
  // start itself still runs through and returns true.
  ASSERT_TRUE(runStartup(state, host, {folder, {"--instance-id", "123456789"}}));
  EXPECT_TRUE(host.loaded.empty());
  EXPECT_FALSE(host.called("recoverAutoSave"));
  EXPECT_FALSE(host.called("firstSnapshot"));
}

TEST(Startup, CommandLineDocumentIsOpenedAndAFailedOpenStillFinishesStartup)
{
  const auto folder = test::makeScratchFolder("startup-document");
  {
    EditorState state;
    RecordingHost host;
    // The file need not exist, because the host only records the path. A successful open makes
    // recovery unnecessary, so that step is left out.
    ASSERT_TRUE(runStartup(state, host, {folder, {"/tmp/wallet.skc"}}));
    EXPECT_EQ(host.loaded, (std::vector<std::string>{"/tmp/wallet.skc"}));
    EXPECT_FALSE(host.called("recoverAutoSave"));
  }
  class ThrowingHost : public RecordingHost {
  public:
    // Replaces the recording version, so neither loaded nor calls gets an entry for the open. What
    // remains visible is the problem message made from the exception text, followed by the
    // recovery that a failed open falls back to.
    bool loadProject(const std::string&) override { throw std::runtime_error("cannot read wallet.skc"); }
  };
  EditorState state;
  ThrowingHost host;
  ASSERT_TRUE(runStartup(state, host, {folder, {"/tmp/wallet.skc"}}));
  EXPECT_TRUE(host.called("problem:cannot read wallet.skc"));
  EXPECT_TRUE(host.called("recoverAutoSave"));
  EXPECT_TRUE(host.called("finishStartup"));
}

TEST(Startup, TheDemoOpensOnlyWhenTheCommandLineNamesNoDocumentAndNoWorkWasRecovered)
{
  // The demo needs three things at once: its setting is on, no document is named, and nothing was
  // recovered. The --instance-id row has arguments but names no document, so the demo opens there.
  // In the last row both the named document and the recovered work speak against it.
  const struct {
    std::vector<std::string> args;
    bool demoSetting;
    bool loads;
    bool recovers; // an auto-save file of an earlier run is reopened
    bool demo;
  } cases[] = {
      {{}, true, true, false, true},
      {{"card.skc"}, true, true, false, false},
      {{"card.skc"}, true, false, false, false}, // a document that does not open is still no call for the demo
      {{"--instance-id", "42"}, true, true, false, true},
      {{}, false, true, false, false},
      {{}, true, true, true, false}, // the recovered work is what the user meets first
      {{"card.skc"}, true, false, true, false},
  };
  for (const auto& c : cases) {
    const auto folder = test::makeScratchFolder("startup-demo");
    EditorState state;
    RecordingHost host;
    host.loadResult = c.loads;
    host.recoverResult = c.recovers;
    // Set before the start, as runStartup reads it when it decides about the demo.
    state.settings.FOptions.LoadDemoProjectAtStartup = c.demoSetting;
    ASSERT_TRUE(runStartup(state, host, {folder, c.args}));
    EXPECT_EQ(host.called("openDemo"), c.demo)
        << (c.args.empty() ? "" : c.args.front()) << " " << c.demoSetting << " " << c.recovers;
  }
}

TEST(Startup, LanguageFromTheSettingsElseThePlatform)
{
  const auto folder = test::makeScratchFolder("startup-language");
  {
    EditorState state;
    RecordingHost host;
    host.platform = "de";
    ASSERT_TRUE(runStartup(state, host, {folder, {}}));
    EXPECT_EQ(state.settings.FLangID, "de");
    EXPECT_EQ(state.settings.FOptions.LangID, "de");
    EXPECT_TRUE(host.called("language:de"));
    runShutdown(state, host);
  }
  EditorState state;
  RecordingHost host;
  // An unsupported platform language rules the platform out as the source, and the fallback would
  // be "en". A result of "de" can therefore only come from the file written by the first run.
  host.platform = "xx";
  ASSERT_TRUE(runStartup(state, host, {folder, {}}));
  EXPECT_EQ(state.settings.FLangID, "de"); // saved at the last exit
}

TEST(Startup, AutomationServerStartsOnlyWhenTheSettingsEnableIt)
{
  const auto folder = test::makeScratchFolder("startup-mcp");
  // Both versions are current, so neither terms nor release notes take part and the server setting
  // is the only thing under test.
  std::ofstream(folder / "sk_options.ini")
      << "[Version]\nAppVersion=3.7.5\nLastLicVer=20240908\n[MCP]\nEnableServer=1\n";
  EditorState state;
  RecordingHost host;
  ASSERT_TRUE(runStartup(state, host, {folder, {}}));
  EXPECT_TRUE(host.called("startServer"));
  runShutdown(state, host);
  // The close rewrites the file, and the section has to survive that, or the server would be off
  // at the next start.
  EXPECT_NE(readFile(folder / "sk_options.ini").find("[MCP]\nEnableServer=1\n"), std::string::npos);
}

TEST(Shutdown, AskSaveProject)
{
  int asked = 0, saved = 0, deleted = 0;
  // Builds a question that counts how often it is put and gives a fixed answer. The answer is
  // captured by value because the parameter is gone once ask has returned; the counter is captured
  // by reference so that it outlives the call.
  auto ask = [&](SaveChangesAnswer a) {
    return [&asked, a] {
      ++asked;
      return a;
    };
  };
  const auto save = [&] {
    ++saved;
    return true;
  };
  const auto del = [&] { ++deleted; };
  // Cancel is passed on purpose: had the question been put, the result would be false. True with
  // asked still at 0 proves that an unchanged project closes without a question.
  EXPECT_TRUE(AskSaveProject(false, ask(SaveChangesAnswer::Cancel), save, del));
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(deleted, 0);
  // The counters are not reset between the calls, so each expected number is a running total.
  // Cancel adds nothing to deleted, No adds one without saving, and Yes adds one more after a
  // save.
  EXPECT_FALSE(AskSaveProject(true, ask(SaveChangesAnswer::Cancel), save, del));
  EXPECT_EQ(deleted, 0);
  EXPECT_TRUE(AskSaveProject(true, ask(SaveChangesAnswer::No), save, del));
  EXPECT_EQ(saved, 0);
  EXPECT_EQ(deleted, 1);
  EXPECT_TRUE(AskSaveProject(true, ask(SaveChangesAnswer::Yes), save, del));
  EXPECT_EQ(saved, 1);
  EXPECT_EQ(deleted, 2);
  // The user wanted to save, but the save did not happen. The close must stop and del must not
  // run, so deleted stays at 2.
  EXPECT_FALSE(AskSaveProject(
      true, ask(SaveChangesAnswer::Yes), [] { return false; }, del)); // Save As cancelled
  EXPECT_EQ(deleted, 2);
}

// The rules behind the settings, font-list and help windows: which links may be opened, what the
// options dialog stores on OK, the font-list rules, the fitting of translated texts, the tool-bar
// widths of a language, and the help pages written into the settings folder, the hot-keys page
// listing the keys as the key rules and the shortcut table have them.
#include "canvas/KeyboardRules.h"
#include "shell/HelpPages.h"
#include "shell/InterfaceTextRules.h"
#include "shell/MakerAddresses.h"
#include "shell/OptionsDialogRules.h"
#include "support/TestEnvironment.h"
#include "translations/LanguageTable.h"

#include <cctype>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sstream>

using namespace skivora;

namespace {

// Turns the four entities back into characters, so that page text can be compared with plain
// captions.
std::string unescapeHtml(std::string text)
{
  // &amp; must come last: "&amp;lt;" then becomes "&lt;" and stays so, while an earlier turn would
  // let it collapse further to "<".
  const std::pair<const char*, const char*> entities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}};
  // The search resumes one past the replaced character, so a character just produced is never read
  // as the start of another entity.
  for (const auto& [entity, c] : entities)
    for (std::size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1))
      text.replace(at, std::string(entity).size(), c);
  return text;
}

// The rows (key, text) of the page's table number `index`, counted from 0.
std::vector<std::pair<std::string, std::string>> tableRows(const std::string& html, int index)
{
  std::size_t at = 0;
  // The + 1 steps past the tag just found, so each round reaches the next table; index 1 takes two
  // rounds.
  for (int i = 0; i <= index; ++i) at = html.find("<table>", at) + 1;
  const std::size_t end = html.find("</table>", at);
  std::vector<std::pair<std::string, std::string>> rows;
  const std::string open = "<tr><td><kbd>", middle = "</kbd></td><td>", close = "</td></tr>";
  // A failed search returns npos, the largest value, so the loop ends there as well as at the
  // first row beyond this table.
  for (std::size_t r = html.find(open, at); r < end; r = html.find(open, r + 1)) {
    // k is where the key starts, m where it ends, and t where the text starts; the text runs to
    // the closing tags of the row.
    const std::size_t k = r + open.size();
    const std::size_t m = html.find(middle, k);
    const std::size_t t = m + middle.size();
    rows.emplace_back(unescapeHtml(html.substr(k, m - k)), unescapeHtml(html.substr(t, html.find(close, t) - t)));
  }
  return rows;
}

} // namespace

TEST(WebAddress, OnlyHttpAndHttpsWithAHostMayBeOpened)
{
  const std::pair<const char*, bool> cases[] = {
      {"https://example.org/", true},
      {"http://example.org", true},
      {"HTTPS://Example.org/a?b#c", true},
      {"https://user@example.org:8080/x", true},
      {"file:///etc/passwd", false},
      {"/usr/bin/xterm", false},
      {"javascript:x", false},
      {"", false},
      {"https://", false},
      {"https:///etc/passwd", false},
      {"http://exa mple.org", false},
      {"mailto:someone@example.org", false},
      {"ftp://example.org", false},
      {"C:\\Windows\\system32\\calc.exe", false},
      {" https://example.org", false},
      {"https://example.org/\n/usr/bin/xterm", false},
  };
  for (const auto& [address, ok] : cases) EXPECT_EQ(isWebAddress(address), ok) << address;
}

TEST(MakerAddresses, ThisBuildCarriesNone)
{
  const MakerAddresses& a = buildMakerAddresses();
  for (const std::string* s :
       {&a.website, &a.xPage, &a.instagram, &a.videoChannel, &a.translatorPage, &a.giftCardPage, &a.giftCardEmail,
        &a.donationService, &a.donationPage, &a.bitcoin, &a.ethereum, &a.ripple, &a.stellar})
    EXPECT_TRUE(s->empty());
  // The Japanese address is used only for "ja" and only when it is filled in; otherwise the
  // general one is returned, as the last two checks show.
  MakerAddresses filled;
  filled.website = "https://example.org/en";
  filled.websiteJa = "https://example.org/ja";
  EXPECT_EQ(MakerAddresses::edition(filled.website, filled.websiteJa, "ja"), "https://example.org/ja");
  EXPECT_EQ(MakerAddresses::edition(filled.website, filled.websiteJa, "de"), "https://example.org/en");
  EXPECT_EQ(MakerAddresses::edition(filled.website, "", "ja"), "https://example.org/en");
}

TEST(OptionsDialog, OkStoresTheValuesAndChangesTheUnitLast)
{
  TSK_Options options;
  // The dialog's values start from the options themselves, so these two checks also pin the
  // defaults: millimetres and a distance of 100 mm.
  OptionsDialogValues v = readOptionsDialog(options);
  EXPECT_EQ(v.unit, TUnitMode::umMM);
  EXPECT_DOUBLE_EQ(v.boxStitchDistanceMm, 100.0);

  // Storing the values just as they were read must report no change, yet it still marks the
  // leather picture question as answered.
  OptionsDialogOutcome same = applyOptionsDialog(options, v);
  EXPECT_FALSE(same.unitChanged);
  EXPECT_FALSE(same.updateTimerEnabled);
  EXPECT_TRUE(options.LeatherSimImageChoiseMade); // the question counts as answered

  v.fixedPitch = true;
  // The step count is stored as a whole number, rounded to the nearest: 7.6 gives 8, where cutting
  // off would give 7.
  v.autoPitchSteps = 7.6;
  v.printCalibrationX = 99.5;
  v.printCalibrationY = 101;
  v.boxStitchDistanceMm = 10; // taken in the unit it was shown in, before the unit changes
  v.mentoriWithoutCtrl = false;
  v.unit = TUnitMode::umIN;
  const OptionsDialogOutcome changed = applyOptionsDialog(options, v);
  EXPECT_TRUE(changed.unitChanged);
  EXPECT_TRUE(options.IsFixedPitchDefault);
  EXPECT_EQ(options.AutoPitchSteps, 8);
  EXPECT_FLOAT_EQ(options.PrintCalibration.x, 99.5f);
  EXPECT_FLOAT_EQ(options.PrintCalibration.y, 101.0f);
  // The 10 was entered in millimetres and stays 10; read as inches after the switch it would have
  // become 254.
  EXPECT_FLOAT_EQ(options.BoxStitchDistance, 10.0f);
  EXPECT_FALSE(options.MentoriWithoutCtrl);
  EXPECT_EQ(options.UnitMode, TUnitMode::umIN);
  // The unit is kept in two places, and both must change together, or lengths would be formatted
  // in the old unit.
  EXPECT_EQ(options.LengthFormatSettings.UnitMode, TUnitMode::umIN);
}

TEST(OptionsDialog, EitherLeatherPictureOptionEnablesTheUpdateTimer)
{
  // All four combinations of the two options; the timer is off only when both are off.
  const struct {
    bool download, notify, timer;
  } cases[] = {{false, false, false}, {true, false, true}, {false, true, true}, {true, true, true}};
  for (const auto& c : cases) {
    // Fresh options for each case, so the answered mark checked below cannot be left over from an
    // earlier one.
    TSK_Options options;
    OptionsDialogValues v = readOptionsDialog(options);
    v.autoDownload = c.download;
    v.notifyNewImages = c.notify;
    EXPECT_EQ(applyOptionsDialog(options, v).updateTimerEnabled, c.timer) << c.download << c.notify;
    EXPECT_TRUE(options.LeatherSimImageChoiseMade);
    EXPECT_EQ(options.AutomaticallyDownloadLeatherSimImages, c.download);
    EXPECT_EQ(options.NotifyNewOrUpdatedSimImages, c.notify);
  }
}

TEST(FontList, SystemFamiliesSortedWithoutVerticalVariantsOrRepeats)
{
  // Sorting and the search for repeats both ignore case, and the spelling that came first is kept:
  // "arial" stays and "Arial" goes. A name with a leading @ is dropped even when, as with "@Yu
  // Gothic", its plain form is not in the list.
  EXPECT_EQ(sortedFontFamilies({"Noto Sans", "@MS Gothic", "arial", "DejaVu Sans", "Arial", "MS Gothic", "noto sans",
                                "@Yu Gothic", "Courier"}),
            (std::vector<std::string>{"arial", "Courier", "DejaVu Sans", "MS Gothic", "Noto Sans"}));
  EXPECT_TRUE(sortedFontFamilies({"@only"}).empty());
}

TEST(FontList, LinesAreTrimmedAndBlankLinesLeftOut)
{
  // Unlike the system list, these lines keep their order and their repeats: "Arial" comes out
  // twice.
  EXPECT_EQ(fontFamiliesFromLines({"  Arial ", "", "\t", "Noto Sans\t", "Arial"}),
            (std::vector<std::string>{"Arial", "Noto Sans", "Arial"}));
  EXPECT_TRUE(fontFamiliesFromLines({"", "   "}).empty());
}

TEST(FontList, PreviewLinesAndTheJapaneseLine)
{
  const auto en = fontPreviewLines("en");
  // Stops on a wrong number of lines, because single lines are indexed below.
  ASSERT_EQ(en.size(), 4u);
  EXPECT_EQ(en[0], "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  EXPECT_EQ(en[2], "0123456789 3.14 3,14");
  EXPECT_EQ(en[3], "-+*/;@!\"#$%&'(){}[]<>?_\\=~|^");
  // The length guards the many escapes in the literal above: a lost or doubled backslash would
  // change the count.
  EXPECT_EQ(en[3].size(), 28u);
  const auto ja = fontPreviewLines("ja");
  ASSERT_EQ(ja.size(), 5u);
  EXPECT_EQ(ja[4], "これは日本語です。あいうえおかきくけこ。");
}

TEST(FitText, SmallFontsStayAndLargerOnesFitTheRoom)
{
  // A text 10 units wide per point and 1.5 high per point.
  const auto measure = [](double s) { return TextExtent{10 * s, 1.5 * s}; };
  // At 10 points this text is 100 wide in a room of 50, and still the size is left alone.
  EXPECT_EQ(fittedFontSize(10, 0, {50, 50}, measure), 10); // 10 points or less never change
  EXPECT_EQ(fittedFontSize(8, 0, {500, 500}, measure), 8);
  EXPECT_EQ(fittedFontSize(16, 0, {120, 100}, measure), 12);  // shrinks to the largest that fits
  EXPECT_EQ(fittedFontSize(12, 0, {200, 100}, measure), 20);  // grows while it fits
  EXPECT_EQ(fittedFontSize(12, 14, {200, 100}, measure), 15); // a tag caps the growth, one above
  // The measure reports no extent at any size, so only the upper limit can end the growth.
  EXPECT_EQ(fittedFontSize(12, 0, {1e9, 1e9}, [](double) { return TextExtent{}; }), 400); // bounded
}

TEST(ToolbarWidths, JapaneseButtonsAreNarrower)
{
  // Turns the widths into plain pairs, which compare and print without further help; the order of
  // the buttons is compared too.
  const auto names = [](const std::vector<ToolbarButtonWidth>& w) {
    std::vector<std::pair<std::string, int>> out;
    for (const auto& x : w) out.emplace_back(x.name, x.width);
    return out;
  };
  using V = std::vector<std::pair<std::string, int>>;
  // Only the Japanese list sets widths for undo and redo; the other languages leave those two
  // buttons out.
  EXPECT_EQ(names(toolbarButtonWidths("ja")),
            (V{{"btnUndo", 65}, {"BtnRedo", 65}, {"btnLineSymmetry", 57}, {"btnDelete", 50}, {"btnResetView", 91}}));
  for (const char* id : {"en", "de", "zh-cn"})
    EXPECT_EQ(names(toolbarButtonWidths(id)), (V{{"btnLineSymmetry", 80}, {"btnDelete", 65}, {"btnResetView", 105}}));
}

TEST(HelpPages, EnglishForEveryLanguageButJapanese)
{
  const HelpPageLibrary pages = builtInHelpPages();
  const auto folder = test::makeScratchFolder("help-pages");
  const std::pair<const char*, const char*> cases[] = {
      {"en", "hotkeys_en.html"}, {"de", "hotkeys_en.html"}, {"zh-cn", "hotkeys_en.html"}, {"ja", "hotkeys_ja.html"}};
  // Three of the languages share the English file, so it is written again over itself and must
  // give the same path each time.
  for (const auto& [lang, file] : cases) {
    const auto path = pages.write(folder, kHelpHotKeys, lang);
    EXPECT_EQ(path, folder / "help" / file) << lang;
    EXPECT_TRUE(std::filesystem::exists(path));
  }
  const std::string en = test::readFileBytes(folder / "help" / "hotkeys_en.html");
  EXPECT_NE(en.find("<html lang=\"en\">"), std::string::npos);
  EXPECT_NE(en.find("Ctrl+R"), std::string::npos);
  EXPECT_NE(en.find("View All"), std::string::npos);
  EXPECT_NE(en.find("Trimming tool"), std::string::npos);
  const std::string ja = test::readFileBytes(folder / "help" / "hotkeys_ja.html");
  EXPECT_NE(ja.find("<html lang=\"ja\">"), std::string::npos);
  EXPECT_NE(ja.find("ホットキー"), std::string::npos);
  EXPECT_EQ(ja.find("&About"), std::string::npos);
  // An unknown page name raises an error and does not quietly write an empty page.
  EXPECT_THROW(pages.write(folder, "nosuchpage", "en"), HelpPageError);
}

TEST(HelpPages, EachBuiltInPageInBothEditions)
{
  const HelpPageLibrary pages = builtInHelpPages();
  // One passage per row, looked up in both editions. The passages are searched in the finished
  // HTML, so the ampersand of the hot-keys title appears as &amp;.
  const struct {
    const char* name;
    const char* english;
    const char* japanese;
  } cases[] = {
      {kHelpHotKeys, "Hot Keys &amp; Shortcut Keys", "ショートカットキー"},
      {kHelpReleaseNotes, "Skivora 3.7.5 Release Notes", "Skivora 3.7.5 リリースノート"},
      {kHelpFaq, "Print Scale Calibration", "印刷スケールの補正"},
      {kHelpFaq, "Which pitch should I choose", "ピッチ"},
      {kHelpFaq, "~/.config/skivora", "~/.config/skivora"},
      {kHelpFaq, "3 seconds", "3 秒"},
      {kHelpTranslating, "two-letter-codes", "two-letter-codes"},
      {kHelpTranslating, "Import Translation TSV File...", "翻訳ファイルの読み込み"},
  };
  for (const auto& c : cases) {
    EXPECT_NE(pages.html(c.name, "en").find(c.english), std::string::npos) << c.name << " " << c.english;
    EXPECT_NE(pages.html(c.name, "ja").find(c.japanese), std::string::npos) << c.name << " " << c.japanese;
  }
}

TEST(HelpPages, AnotherPageIsAddedByName)
{
  HelpPageLibrary pages = builtInHelpPages();
  EXPECT_FALSE(pages.contains("extra"));
  // The function receives the edition, "en" or "ja", and not the interface language: "fr" below
  // arrives as "en".
  pages.add("extra", [](const std::string& edition) {
    return helpHtmlDocument(edition, "Mandala", edition == "ja" ? "<p>マンダラ</p>" : "<p>Mandala & more</p>");
  });
  EXPECT_TRUE(pages.contains("extra"));
  const auto folder = test::makeScratchFolder("help-added");
  const auto path = pages.write(folder, "extra", "fr");
  EXPECT_EQ(path.filename(), "extra_en.html");
  // The body goes into the page unchanged, bare ampersand included, so whoever supplies a page
  // must escape its text.
  EXPECT_NE(test::readFileBytes(path).find("<p>Mandala & more</p>"), std::string::npos);
  // The name becomes part of the file name, so one that could lead out of the help folder is
  // refused when it is added.
  EXPECT_THROW(pages.add("../evil", [](const std::string&) { return std::string(); }), HelpPageError);
  // The ampersands that belong to the new entities must not be escaped a second time.
  EXPECT_EQ(escapeHtml("a<b>&\"c\""), "a&lt;b&gt;&amp;&quot;c&quot;");
}

// Each menu shortcut of the window's shortcut table is on the page with the command it runs, in
// both editions: Ctrl+Alt+D duplicates onto the layer below, Ctrl+Alt+K deletes the layer and
// Ctrl+Alt+O hides the other layers.
TEST(HelpPages, HotKeysListTheMenuShortcutsAsTheyWork)
{
  const HelpPageLibrary pages = builtInHelpPages();
  const LanguageTable texts = builtInLanguageTable();
  const struct {
    const char* langId;
    std::map<std::string, std::string> layerKeys;
  } cases[] = {
      {"en",
       {{"Ctrl+Alt+D", "Duplicate the selected shapes on the layer below"},
        {"Ctrl+Alt+K", "Delete layer"},
        {"Ctrl+Alt+O", "Hide other layers"}}},
      {"ja",
       {{"Ctrl+Alt+D", "選択した図形を下のレイヤーに複製"},
        {"Ctrl+Alt+K", "レイヤーを削除"},
        {"Ctrl+Alt+O", "他のレイヤーを非表示"}}},
  };
  for (const auto& c : cases) {
    std::map<std::string, std::string> listed;
    // Table 1, the second on the page, holds the menu shortcuts; table 0 holds the keys of the
    // drawing area.
    for (const auto& [key, text] : tableRows(pages.html(kHelpHotKeys, c.langId), 1)) {
      // emplace refuses a key that is already there, which is how a shortcut listed twice is
      // noticed.
      EXPECT_TRUE(listed.emplace(key, text).second) << c.langId << ": " << key << " is listed twice";
    }
    std::size_t shortcuts = 0;
    for (const ActionShortcut& s : ActionShortcuts()) {
      if (s.keys.noKeys()) continue; // a key of the drawing area
      ++shortcuts;
      // The expected text is the translated caption, or the table's own caption where there is no
      // translation, without the & that marks the access key in a menu.
      std::string caption(texts.getTranslation(c.langId, s.action));
      if (caption.empty()) caption = s.caption;
      std::erase(caption, '&');
      // A key missing from the page reads as an empty text here and so fails against its caption.
      EXPECT_EQ(listed[shortcutText(s)], caption) << c.langId << ": " << s.action;
    }
    // Shift+Ctrl+N is on the page but not in the shortcut table, hence the one extra. The count
    // also catches rows for shortcuts the table does not have.
    EXPECT_EQ(listed.size(), shortcuts + 1) << "and Shift+Ctrl+N for a new window";
    EXPECT_FALSE(listed["Shift+Ctrl+N"].empty());
    // The loop above follows whatever the table says; these fixed texts also catch a change in the
    // table itself.
    for (const auto& [key, text] : c.layerKeys) EXPECT_EQ(listed[key], text) << c.langId << ": " << key;
  }
}

// The keys of the drawing area on the page are the keys the key handler acts on: every typed
// character it acts on is listed (letters in either case), no other, and so are its function keys.
TEST(HelpPages, HotKeysListTheDrawingAreaKeysTheKeyRulesActOn)
{
  const HelpPageLibrary pages = builtInHelpPages();
  for (const char* langId : {"en", "ja"}) {
    const auto rows = tableRows(pages.html(kHelpHotKeys, langId), 0);
    // Holds the key cells whole, for the function keys checked at the end; the other set holds the
    // single characters taken out of them.
    std::set<std::string> keys;
    std::set<char> characters;
    for (const auto& [key, text] : rows) {
      keys.insert(key);
      // The key presses tried below carry no modifier, so the characters of a Ctrl row must not
      // count as keys that act alone.
      if (key.rfind("Ctrl", 0) == 0) continue; // the key handler's Ctrl rows
      std::string words = key;
      // The page shows the typographic minus, three bytes in UTF-8, which would not pass as a
      // one-character word below.
      for (std::size_t at = words.find("\xE2\x88\x92"); at != std::string::npos; at = words.find("\xE2\x88\x92"))
        words.replace(at, 3, "-"); // the minus sign is the minus key
      std::istringstream split(words);
      // A cell may name several keys, separated by blanks or a slash. Only words of one character
      // count as typed keys, so "F1" is passed over, and a "/" is taken as a separator.
      for (std::string word; split >> word;)
        if (word.size() == 1 && word != "/") characters.insert(word[0]);
      // Splitting this cell yields only its two ends, 0 and 9, so the digits between them are
      // added here.
      if (key == "0 \xE2\x80\xA6 9")
        for (char d = '0'; d <= '9'; ++d) characters.insert(d);
    }
    // Covers the visible ASCII characters, 0x21 to 0x7E; the blank is left out.
    for (char c = 0x21; c < 0x7F; ++c) {
      bool acts = false;
      // A key counts as acting if it does something in at least one of these three situations, so
      // one that works only while the ruler is shown must be listed too.
      for (const auto& context :
           {KeyRuleContext{}, KeyRuleContext{.dimensionToolPressed = true}, KeyRuleContext{.rulerShown = true}}) {
        KeyPress press;
        press.ch = char32_t(c);
        acts = acts || FormKeyDownRule(press, context).command != KeyCommand::None;
      }
      // A capital on the page also stands for its small letter, except for j, which must be listed
      // as itself. Comparing for equality checks both ways: no acting key is missing and no idle
      // key is listed.
      const bool listed = characters.contains(c) || (c != 'j' && characters.contains(char(std::toupper(c))));
      EXPECT_EQ(listed, acts) << langId << ": the key " << c;
    }
    // Entries of the shortcut table without a key sequence are handled by the drawing area, so
    // each must appear in this first table as a whole cell.
    for (const ActionShortcut& s : ActionShortcuts()) {
      if (s.keys.noKeys()) {
        EXPECT_TRUE(keys.contains(shortcutText(s))) << langId << ": " << s.action;
      }
    }
  }
}

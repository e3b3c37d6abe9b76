/*
 * Builds the help pages as complete HTML documents in English or Japanese and writes them to
 * files. A HelpPageLibrary maps a page name to a function that makes the page, and
 * builtInHelpPages() fills it with the functions defined here. A request runs from write() through
 * html(), which reduces the interface language to an edition and calls the page's function; that
 * builds a body and has helpHtmlDocument() wrap it. Plain text must pass escapeHtml() exactly once
 * on its way into a page, while text that already is HTML goes in as it stands.
 */
#include "shell/HelpPages.h"

#include "canvas/KeyboardRules.h"
#include "shell/ProgramDocuments.h"
#include "translations/LanguageTable.h"
#include "translations/ProgramMessages.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <system_error>

namespace skivora {
namespace {

struct Bilingual {
  const char* en;
  const char* ja;
};

// The text comes back as stored, unescaped, because some entries are plain text and others HTML;
// the caller has to know which it holds.
const char* pick(const Bilingual& text, bool ja)
{
  return ja ? text.ja : text.en;
}

// --- Hot keys ---

struct KeyRow {
  // Plain text: row() escapes it, so "> / <" is typed here as the reader should see it.
  const char* key;
  Bilingual effect;
};

// Rows appear on the page in this order. This is text only, so a key that changes in the drawing
// area must be changed here by hand. Some characters are written as UTF-8 bytes; where a digit
// follows one, as in the rotation row, the literal is split, because a \x escape takes in all hex
// digits after it and \x92 followed by 1 would be read as \x921.
const KeyRow kCanvasKeys[] = {
    {"A", {"Select tool", "選択ツール"}},
    {"L", {"Line tool", "直線ツール"}},
    {"R", {"Rectangle tool (with the dimension tool: reverse the text)", "長方形ツール（寸法ツール中は文字の反転）"}},
    {"E", {"Circle and ellipse tool", "円・楕円ツール"}},
    {"V", {"Arc tool", "円弧ツール"}},
    {"B", {"B\xC3\xA9zier tool", "ベジェ曲線ツール"}},
    {"D", {"Dot tool", "点ツール"}},
    {"T", {"Text tool", "テキストツール"}},
    {"P", {"Stitch tool", "ステッチツール"}},
    {"X", {"Fillet tool", "面取りツール"}},
    {"O", {"Offset tool", "オフセットツール"}},
    {"C", {"Centre-line tool", "中心線ツール"}},
    {"M", {"Distance-mark tool", "距離マークツール"}},
    {"Q", {"Mandala tool; again: mandala mode off", "マンダラツール（もう一度押すとマンダラモード解除）"}},
    {"W", {"Trace-image tool (with the dimension tool: arrow only)", "下絵ツール（寸法ツール中は矢印のみ）"}},
    {"U", {"Leather simulator", "レザーシミュレーター"}},
    {"Y", {"Parts repository", "パーツリポジトリ"}},
    {"!", {"Trimming tool", "トリムツール"}},
    {"#", {"Dimension tool", "寸法ツール"}},
    {"I",
     {"Show or hide intersections (with the dimension tool: text inside)",
      "交点の表示/非表示（寸法ツール中は文字を内側に）"}},
    {"S",
     {"Show or hide the measuring ruler (with the dimension tool: single line)",
      "計測スケールの表示/非表示（寸法ツール中は一本線）"}},
    {"F", {"Fix the start of the measuring ruler", "計測スケールの始点を固定"}},
    {"G", {"Show or hide the grid", "グリッドの表示/非表示"}},
    {"H", {"Show or hide trace images", "下絵画像の表示/非表示"}},
    {"Z", {"Extend or trim lines", "線の延長・トリム"}},
    {"j / J",
     {"Offset support lines of the selected B\xC3\xA9zier curves on or off / all off",
      "選択したベジェ曲線のオフセット補助線の切り替え／すべて非表示"}},
    {"0 \xE2\x80\xA6 9", {"Choose a line type of the palette", "パレットの線種を選ぶ"}},
    {"Delete, Backspace", {"Delete the selected shapes", "選択した図形を削除"}},
    {"Esc",
     {"Cancel the current step; back to the last tool or to the select tool",
      "操作の取り消し。直前のツールまたは選択ツールに戻る"}},
    {"Enter",
     {"Edit the length, size or angle of the selected line, ellipse, arc or corner",
      "選択した直線・楕円・円弧・角の長さ、大きさ、角度を編集"}},
    {"\xE2\x86\x90 \xE2\x86\x91 \xE2\x86\x92 \xE2\x86\x93", {"Pan the view by 50 pixels", "表示を 50 ピクセル移動"}},
    {"Ctrl + arrows",
     {"Nudge the selection by 1 mm (Shift: 0.1 mm, Alt: 0.01 mm)", "選択を 1 mm 移動（Shift: 0.1 mm、Alt: 0.01 mm）"}},
    {"] [ } {",
     {"Rotate the selection by +1, \xE2\x88\x92"
      "1, +5, \xE2\x88\x92"
      "5 degrees",
      "選択を +1、\xE2\x88\x92"
      "1、+5、\xE2\x88\x92"
      "5 度回転"}},
    {"Ctrl + ] / [",
     {"Scale the selection by 1.01 / 0.99 (with Shift: 1.05 / 0.95)",
      "選択を 1.01 / 0.99 倍（Shift 併用で 1.05 / 0.95 倍）"}},
    {"+ / \xE2\x88\x92",
     {"Opacity of the selection, or the simulated thread thickness",
      "選択の不透明度、またはシミュレーションの糸の太さ"}},
    {"=", {"Show both, odd or even stitches", "表示するステッチ（両方・奇数・偶数）を切り替え"}},
    {"> / <", {"Show or hide path direction arrows", "パスの向きの矢印の表示/非表示"}},
    {"*", {"Clear the drawing", "図面をすべてクリア"}},
    {"F5", {"Show or hide dimension lines", "寸法線の表示/非表示"}},
    {"F6", {"Stitching simulator on or off", "ステッチシミュレーターのオン/オフ"}},
    {"F7", {"Show or hide print areas", "印刷範囲の表示/非表示"}},
    {"F8", {"Separate a template into shapes", "テンプレートを図形に分解"}},
    {"F9", {"Convert the selection into a template object", "選択をテンプレートオブジェクトに変換"}},
    {"F10", {"Convert a copy of the selection into a template object", "選択のコピーをテンプレートオブジェクトに変換"}},
};

// The menu shortcut keys in the page's reading order. The keys themselves come from the window's
// shortcut table, so the page says what the keys do; a command of the table missing here is
// listed after these.
const char* const kShortcutOrder[] = {
    "actNewProject",
    "actLoadProject",
    "actSaveProject",
    "actSaveProjectAs",
    "actPrint",
    "actUndo",
    "actRedo",
    "actSelectAll",
    "actDeselectAll",
    "actCopyToClipboard",
    "actCutToClipboard",
    "actPasteFromClipboard",
    "actMoveOrCopyWithSetDistance",
    "actBackToSelectMode",
    "actResetView",
    "actFlipHorizontally",
    "actFlipVertically",
    "actReversePath",
    "actCreateGroup",
    "actUngroup",
    "actLineSymmetry",
    "actDrawCommonTangent",
    "actMirrorMandalaItem",
    "actChangeStitchingHoleShape",
    "actDeleteStitchingHolesOnSelectedPaths",
    "actAlignLeft",
    "actAlignRight",
    "actAlignTop",
    "actAlignBottom",
    "actAlignMiddleH",
    "actAlignMiddleV",
    "actLayer_AddNewLayer",
    "actLayer_ChangeName",
    "actLayer_DeleteLayer",
    "actLayer_MoveUp",
    "actLayer_MoveDown",
    "actLayer_MergeIntoBelow",
    "actLayer_FlattenAllLayers",
    "actLayer_HideOtherLayers",
    "actLayer_ShowAllLayers",
    "actLayer_IgnoreLayer",
    "actLayer_MoveSelectedShapesToTheLayerBelow",
    "actLayer_DuplicateSelectedShapesOnBelowLayer",
    "actLayer_MoveToAnotherLayer",
    "actLayer_HighlightShapesOnCurrentLayer",
    "actOpenNewWindow",
    "actClose",
};

// The one menu shortcut the window gives outside the shortcut table.
const ActionShortcut kNewWindowShortcut = {"actOpenNewWindow", 'N', {true, true, false}, "Open New Window"};

// A key without Ctrl, Alt or Shift (F5 to F10) is one of the drawing area's keys above.
bool plainKey(const ActionShortcut& s)
{
  // hotKeysPage() leaves these out of the menu table, so that no key is listed twice. A plain key
  // added to the shortcut table therefore reaches the page only with a row of its own in
  // kCanvasKeys.
  return s.keys.noKeys();
}

// Built at the first call and kept for the rest of the run, so the captions of one page do not
// each build the table again.
const LanguageTable& builtInTexts()
{
  static const LanguageTable table = builtInLanguageTable();
  return table;
}

// The heads are escaped here, but rows goes in unchanged and must consist of finished row()
// results.
std::string table(std::string_view head1, std::string_view head2, const std::string& rows)
{
  return "<table>\n<tr><th>" + escapeHtml(head1) + "</th><th>" + escapeHtml(head2) + "</th></tr>\n" + rows +
         "</table>\n";
}

// Both cells take plain text; text that is already HTML would show its entities literally.
std::string row(std::string_view a, std::string_view b)
{
  return "<tr><td><kbd>" + escapeHtml(a) + "</kbd></td><td>" + escapeHtml(b) + "</td></tr>\n";
}

// Puts two tables on one page: the drawing area's keys, then the menu shortcuts. The second is
// made in three steps: collect pointers in the order of kShortcutOrder, append what the shortcut
// table still holds, then turn all but the plain keys into rows.
std::string hotKeysPage(const std::string& edition)
{
  const bool ja = edition == "ja";
  std::string keys;
  for (const KeyRow& r : kCanvasKeys) keys += row(r.key, pick(r.effect, ja));
  // Tries the built-in translation of the action first and falls back on the caption stored with
  // the shortcut, so an action without a phrase does not get a blank cell.
  const auto caption = [&edition](const char* action, const char* english) {
    std::string text(builtInTexts().getTranslation(edition, action));
    if (text.empty()) text = english;
    // Menu captions mark their access key with '&'.
    std::erase(text, '&');
    // "Select &All" leaves here as "Select All". The text is still unescaped, as row() expects.
    return text;
  };
  // Holds pointers because the search for leftovers below compares addresses. That relies on
  // shortcutOf() and ActionShortcuts() giving out the same objects; with copies, entries would be
  // listed twice.
  std::vector<const ActionShortcut*> listed;
  for (const char* action : kShortcutOrder) {
    // The shortcut table is asked first; kNewWindowShortcut steps in only when the table has no
    // entry of that name. A name found in neither place is skipped without an error.
    const ActionShortcut* s = shortcutOf(action);
    if (!s && std::string_view(action) == kNewWindowShortcut.action) s = &kNewWindowShortcut;
    if (s) listed.push_back(s);
  }
  // Appends the remaining entries in table order, so a new menu shortcut with a modifier key
  // reaches the page even without a place in kShortcutOrder.
  for (const ActionShortcut& s : ActionShortcuts())
    if (std::find(listed.begin(), listed.end(), &s) == listed.end()) listed.push_back(&s);
  std::string shortcuts;
  // Plain keys are dropped only now. Had they been skipped while listing, the loop above would
  // have taken them for missing entries and appended them.
  for (const ActionShortcut* s : listed)
    if (!plainKey(*s)) shortcuts += row(shortcutText(*s), caption(s->action, s->caption));
  const std::string body =
      ja ? "<h1>ホットキーとショートカットキー</h1>\n"
           "<p>描画エリアにフォーカスがあるとき、次のキーが使えます。文字キーは大文字・小文字のどちらでも働きます（J "
           "を除く）。</p>\n" +
               table("キー", "動作", keys) + "<h2>メニューのショートカットキー</h2>\n" +
               table("キー", "コマンド", shortcuts)
         : "<h1>Hot Keys &amp; Shortcut Keys</h1>\n"
           "<p>These keys work while the drawing area has the focus. Letter keys work in capitals and small letters "
           "alike (except J).</p>\n" +
               table("Key", "Effect", keys) + "<h2>Menu shortcut keys</h2>\n" + table("Key", "Command", shortcuts);
  // The title has a bare '&' because helpHtmlDocument() escapes it, whereas the heading in the
  // body is HTML and carries the entity itself.
  return helpHtmlDocument(edition, ja ? "ホットキーとショートカットキー" : "Hot Keys & Shortcut Keys", body);
}

// Goes line by line and tells from the end of out whether a paragraph has just been opened. The
// lines "a", "b", "" and "c" give two paragraphs, the first with a line break between a and b;
// empty text gives an empty string. The text itself cannot mislead the test of the tail, since
// escaping leaves no '<' or '>' in it.
std::string paragraphs(std::string_view text)
{
  // Blank lines part paragraphs; single line ends stay line ends.
  std::string out = "<p>";
  std::size_t start = 0;
  // With <= the empty piece after a final newline is still visited and empty text gets one pass.
  // The last line sets start to size() + 1, which ends the loop.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    if (line.empty()) {
      // Closes a paragraph only when it holds something, so leading or repeated blank lines add no
      // empty paragraphs.
      if (out.size() > 3 && out.compare(out.size() - 3, 3, "<p>") != 0) out += "</p>\n<p>";
    } else {
      if (out.compare(out.size() - 3, 3, "<p>") != 0) out += "<br>\n";
      out += escapeHtml(line);
    }
    start = end + 1;
  }
  // Blank lines at the end leave a paragraph opened but not filled, and its opening tag is taken
  // off again. Otherwise the last paragraph is still open and gets closed.
  if (out.compare(out.size() - 3, 3, "<p>") == 0)
    out.erase(out.size() - 3);
  else
    out += "</p>\n";
  return out;
}

// The notes are treated as plain text: paragraphs() escapes them, so markup in them would show as
// typed.
std::string releaseNotesPage(const std::string& edition)
{
  const bool ja = edition == "ja";
  return helpHtmlDocument(edition, ja ? "リリースノート" : "Release Notes", paragraphs(releaseNotesText(edition)));
}

struct Question {
  // Plain text, escaped by faqPage() in both places that show it, the link list and the heading.
  Bilingual question;
  // Inserted as it is, so tags must be balanced and a literal '&' or '<' must be written as an
  // entity.
  Bilingual answer; // HTML
};

// The position in this array is the question's number: the third entry gets the anchor q3. Both
// editions share the order, so an anchor leads to the same question in either language, and
// inserting an entry renumbers those after it. The answers repeat file names, settings and the
// auto-save delay as fixed text, which has to follow when the program changes.
const Question kFaq[] = {
    {{"How do I print a pattern at its true size?", "型紙を原寸で印刷するには？"},
     {"<p>Print from the File menu. In the printer's own dialog choose <b>actual size</b> (100 %) and switch off "
      "any \"fit to page\" or \"shrink\" option. Every page carries a horizontal and a vertical 100 mm scale in its "
      "lower right corner: measure both with a steel rule before you cut.</p>\n"
      "<p>Printers often print a little too large or too small. To correct this once for all, open "
      "<b>Edit &rarr; Settings...</b>, set both values of <b>Print Scale Calibration</b> to 100, print a page in "
      "portrait orientation, measure the printed horizontal and vertical 100 mm scales and type in the measured "
      "lengths (for example 99.5). Later printouts are scaled by 100 divided by these values. Print once more and "
      "check that both scales now measure 100 mm.</p>",
      "<p>ファイルメニューから印刷します。プリンターのダイアログでは<b>実際のサイズ</b>（100 "
      "%）を選び、「用紙に合わせる」"
      "「縮小」などの設定はオフにしてください。各ページの右下には横と縦の 100 mm "
      "スケールが印刷されます。裁断の前に金属定規で"
      "両方を測ってください。</p>\n"
      "<p>プリンターはわずかに大きく、または小さく印刷することがよくあります。一度だけ補正するには、<b>編集 &rarr; "
      "設定...</b> "
      "を開き、<b>印刷スケールの補正</b>の二つの値を 100 にして、縦向きで 1 ページ印刷します。印刷された横と縦の 100 "
      "mm "
      "スケールを測り、その長さ（例えば 99.5）を入力してください。以後の印刷は 100 をこの値で割った倍率で印刷されます。"
      "もう一度印刷して、両方のスケールが 100 mm になったことを確かめてください。</p>"}},
    {{"Which pitch should I choose for my stitching?", "ステッチのピッチはどう選べばよいですか？"},
     {"<p>The pitch is the distance between two stitching holes; it is the spacing of the prongs of your pricking "
      "iron. As a guide: 2.7 mm or less for small, fine pieces and thin thread; 3.0 to 3.85 mm for wallets, card "
      "cases and most small goods; 4 to 6 mm for bags, belts and thick leather with thick thread. Thicker thread "
      "wants a wider pitch. Choose the iron you own in the pricking-iron list, so that the holes you draw are the "
      "holes you can punch.</p>\n"
      "<p><b>Fixed pitch</b> keeps the iron's spacing exactly; with <i>Force fit the last stitching hole to the "
      "end</i> the last hole still lands on the end of the line. <b>Auto pitch</b> changes the spacing a little so "
      "that the holes fit the line from end to end; its precision, trial count and gap allowance are in the "
      "settings. Sew a test piece when a pattern is new.</p>",
      "<p>ピッチとはステッチ穴と穴の間隔で、お使いの菱目打ちの刃の間隔です。目安として、小物や細い糸には 2.7 mm 以下、"
      "財布やカードケースなど多くの小物には 3.0〜3.85 mm、鞄やベルト、厚い革と太い糸には 4〜6 mm がよく使われます。"
      "糸が太いほどピッチは広くします。菱目打ちの一覧でお持ちの菱目打ちを選べば、描いた穴をそのまま打てます。</p>\n"
      "<p><b>固定ピッチ</b>は菱目打ちの間隔をそのまま守ります。「最後のステッチ穴を終点に合わせる」をオンにすると、"
      "最後の穴も線の終点に来ます。<b>自動ピッチ</b>は、穴が線の端から端まで収まるように間隔をわずかに変えます。"
      "その精度、試行回数、隙間の許容値は設定にあります。新しい型紙では試し縫いをしてください。</p>"}},
    {{"Where does Skivora keep my files?", "Skivora のファイルはどこにありますか？"},
     {"<p>Documents (<code>.skc</code>) are saved where you choose, by default in your documents folder "
      "(<code>XDG_DOCUMENTS_DIR</code>, usually <code>~/Documents</code>), which also holds the log "
      "<code>Skivora_paint_errors.log</code> when drawing ever fails.</p>\n"
      "<p>Everything else is in the settings folder <code>skivora</code> inside your configuration folder "
      "(<code>$XDG_CONFIG_HOME/skivora</code>, usually <code>~/.config/skivora</code>): the settings file "
      "<code>sk_options.ini</code>, your pricking irons, the shape clipboard <code>copied_shapes.json</code> "
      "shared by all program windows, auto-save files, the parts repository (<code>repository</code>), the "
      "catalogues (<code>catalogs</code>) and these help pages (<code>help</code>). To move to another computer, "
      "copy this folder while Skivora is closed.</p>",
      "<p>ドキュメント（<code>.skc</code>）は指定した場所に保存されます。既定はドキュメントフォルダー"
      "（<code>XDG_DOCUMENTS_DIR</code>、通常は <code>~/Documents</code>）で、描画に失敗したときの記録 "
      "<code>Skivora_paint_errors.log</code> もここに置かれます。</p>\n"
      "<p>そのほかはすべて設定フォルダー内の <code>skivora</code> フォルダー（<code>$XDG_CONFIG_HOME/skivora</code>、"
      "通常は <code>~/.config/skivora</code>）にあります。設定ファイル <code>sk_options.ini</code>、菱目打ち、"
      "すべてのウィンドウで共有する図形クリップボード "
      "<code>copied_shapes.json</code>、自動保存ファイル、パーツリポジトリ"
      "（<code>repository</code>）、カタログ（<code>catalogs</code>）、このヘルプ（<code>help</code>）です。"
      "別のコンピューターに移すときは、Skivora を閉じてからこのフォルダーをコピーしてください。</p>"}},
    {{"Skivora closed unexpectedly. How do I get my work back?", "Skivora が突然終了しました。作業を取り戻すには？"},
     {"<p>Switch on <b>Auto Save</b> in <b>Edit &rarr; Settings...</b>. Skivora then saves your work 3 seconds "
      "after the last edit: a document that has a file name is saved to that file, a new one to an auto-save file "
      "in the settings folder.</p>\n"
      "<p>After a crash, simply start Skivora again: it reopens the auto-saved work of the interrupted session. "
      "Save it at once under a name of your choice with <b>Save Project As...</b>. The reopened auto-save file is "
      "renamed to begin with <code>delete_anytime</code>; you may delete such files from the settings folder "
      "once your work is safe. Without auto save, only what you saved yourself is kept, so save often "
      "(Ctrl+S).</p>",
      "<p><b>編集 &rarr; 設定...</b> で<b>自動保存</b>をオンにしてください。最後の編集から 3 "
      "秒たつと作業が保存されます。"
      "ファイル名のあるドキュメントはそのファイルに、新しいドキュメントは設定フォルダーの自動保存ファイルに保存されます"
      "。</p>\n"
      "<p>異常終了したあとは、Skivora をもう一度起動するだけで、中断した作業が開かれます。すぐに "
      "<b>名前を付けて保存</b> "
      "で好きな名前を付けて保存してください。開かれた自動保存ファイルは名前が <code>delete_anytime</code> "
      "で始まるものに"
      "変わります。作業を保存したあとは、設定フォルダーから削除してかまいません。自動保存がオフのときは自分で保存した内"
      "容"
      "だけが残りますので、こまめに保存してください（Ctrl+S）。</p>"}},
    {{"How do I work in inches?", "インチで作業するには？"},
     {"<p>Choose <b>Imperial (Inch)</b> under <b>Unit</b> in <b>Edit &rarr; Settings...</b>. Length boxes then "
      "show inches and accept arithmetic such as <code>1/2+3/16</code>; the drawing itself stays exact.</p>",
      "<p><b>編集 &rarr; 設定...</b> の<b>単位</b>で<b>ヤード・ポンド法 "
      "(インチ)</b>を選んでください。長さの欄はインチで表示され、"
      "<code>1/2+3/16</code> のような計算式も入力できます。図面そのものの精度は変わりません。</p>"}},
};

// Goes through kFaq twice, first for the links at the top, then for the questions with their
// answers. A link finds its heading only through the number n, so both loops must visit the same
// entries in the same order.
std::string faqPage(const std::string& edition)
{
  const bool ja = edition == "ja";
  std::string body = ja ? "<h1>よくある質問 (FAQ)</h1>\n<ul>\n" : "<h1>Frequently Asked Questions</h1>\n<ul>\n";
  int n = 0;
  for (const Question& q : kFaq)
    body += "<li><a href=\"#q" + std::to_string(++n) + "\">" + escapeHtml(pick(q.question, ja)) + "</a></li>\n";
  body += "</ul>\n";
  // Without this reset the five headings would be numbered q6 to q10 and the links q1 to q5 would
  // have no target.
  n = 0;
  for (const Question& q : kFaq)
    body += "<h2 id=\"q" + std::to_string(++n) + "\">" + escapeHtml(pick(q.question, ja)) + "</h2>\n" +
            pick(q.answer, ja) + "\n";
  return helpHtmlDocument(edition, ja ? "よくある質問 (FAQ)" : "Frequently Asked Questions", body);
}

// The body is fixed HTML with nothing filled in, so a change to the feature has to be written into
// both language versions.
std::string mandalaPage(const std::string& edition)
{
  const bool ja = edition == "ja";
  // The two literals are arrays of different lengths; in the conditional both decay to const
  // char*, and the string is built from the chosen one alone.
  const std::string body =
      ja ? "<h1>マンダラモードの使い方</h1>\n"
           "<p>マンダラモードでは、描いた図形が中心の周りに等しい角度で繰り返されます。コインケースの花模様、"
           "丸いコースターの飾り、放射状のステッチ模様など、回転対称の図案を一度に描けます。</p>\n"
           "<h2>始め方</h2>\n<ol>\n"
           "<li>ツールバーの<b>マンダラ</b>ツール（Q）を選び、パネルの<b>マンダラモード</"
           "b>をオンにします。中心が画面の外に"
           "あるときは、中心が画面の真ん中に来るように表示が移動します。</li>\n"
           "<li><b>区画数</b>（2〜36）を決めます。6 なら 60° ごとに 6 "
           "つの区画に分かれ、中心から放射線が引かれます。</li>\n"
           "<li>直線、円、円弧、ベジェ曲線、長方形のツールで、どれか一つの区画に描きます。描いた図形はすべての区画に"
           "写され、描いたものが選択されます。</li>\n</ol>\n"
           "<h2>ガイド円</h2>\n"
           "<p><b>ガイド円の比率</b>の数値（例：<code>5 10 10 15 20 "
           "30</code>）はガイド円の間隔です。<b>ガイド円の係数</b>を掛けた値が"
           "順に足されて半径になります。<b>相対直径</b>をオフにすると、数値がそのまま半径になります。</p>\n"
           "<h2>便利な操作</h2>\n<ul>\n"
           "<li><b>Ctrl+Y</b>：選んだ図形を区画の中心線で鏡映し、左右対称の花びらを作ります。</li>\n"
           "<li><b>マンダラの中心を変更</b>ボタンのあとにクリックした点が新しい中心になります。</li>\n"
           "<li>図形が多くて重いときは<b>交点計算をスキップ</b>をオンにし、必要なときに<b>交点を再計算</"
           "b>を押します。</li>\n"
           "<li>マンダラから外した図形は、普通の図形として個別に編集できます。</li>\n</ul>\n"
           "<h2>型紙にするとき</h2>\n"
           "<p>マンダラモードをオフにしてから菱目打ちツールで穴を打つと、区画ごとに同じピッチで揃います。"
           "印刷前に表示 &rarr; 全体表示（Ctrl+R）で全体を確認してください。</p>\n"
         : "<h1>How to use Mandala Mode</h1>\n"
           "<p>In mandala mode everything you draw is repeated round a centre at equal angles. Use it for the "
           "flower on a coin purse, the border of a round coaster or a radiating stitch pattern: draw one piece and "
           "the whole figure is there.</p>\n"
           "<h2>Getting started</h2>\n<ol>\n"
           "<li>Choose the <b>Mandala</b> tool (Q) and switch <b>Mandala Mode</b> on in its panel. When the centre is "
           "off the screen, the view moves it to the middle.</li>\n"
           "<li>Set the number of <b>Sections</b> (2 to 36). With 6 the circle is cut into six sections of 60&deg;, "
           "shown by rays from the centre.</li>\n"
           "<li>Draw in any one section with the line, circle, arc, B&eacute;zier or rectangle tool. The shape is "
           "copied into every section and the one you drew is selected.</li>\n</ol>\n"
           "<h2>Guide circles</h2>\n"
           "<p>The numbers of <b>Guide Circle Ratios</b> (for example <code>5 10 10 15 20 30</code>) are the steps "
           "between "
           "guide circles: multiplied by the <b>Guide Circle Factor</b>, they are added up one after another to give "
           "the radii. "
           "With <b>Relative Diameter</b> off each number is a radius of its own.</p>\n"
           "<h2>Useful commands</h2>\n<ul>\n"
           "<li><b>Ctrl+Y</b> mirrors the selected shapes across the middle of their section, for symmetric "
           "petals.</li>\n"
           "<li>After <b>Change Mandala center</b>, the next click sets a new centre.</li>\n"
           "<li>On a large figure, tick <b>Skip Intersection Calculation</b> and press <b>Recalc Intersections</b> "
           "only when you need to snap to crossings.</li>\n"
           "<li>A shape taken out of its mandala is edited as an ordinary shape.</li>\n</ul>\n"
           "<h2>Turning it into a pattern</h2>\n"
           "<p>Switch mandala mode off before pricking the stitching holes, so each section gets the same pitch, and "
           "check the whole figure with View All (Ctrl+R) before printing.</p>\n";
  return helpHtmlDocument(edition, ja ? "マンダラモードの使い方" : "How to use Mandala Mode", body);
}

// Describes the translation file to users, so its rules on columns, skipped lines and refused
// files must be kept in step with the code that reads such files.
std::string translatingPage(const std::string& edition)
{
  const bool ja = edition == "ja";
  // The %d and %.1f in the text reach the reader as they are: the body passes through no
  // formatting call, so they need no doubling.
  const std::string body =
      ja ? "<h1>翻訳に協力するには</h1>\n"
           "<p>Skivora の画面の文字はすべて翻訳表から取られます。翻訳表は、タブ区切りのテキストファイル（TSV、UTF-8）"
           "として読み込めます。表計算ソフトで編集し、「タブ区切りテキスト」として保存してください。</p>\n"
           "<h2>ファイルの形式</h2>\n<ul>\n"
           "<li>1 行が 1 "
           "つのキーです。列はタブで区切ります。引用符による囲みはなく、前後の空白も取り除かれません。</li>\n"
           "<li>1 列目は自由欄（メモや分類）、2 列目がキー、3 列目以降が各言語の訳です。</li>\n"
           "<li>キーが <code>two-letter-codes</code> の行で、3 列目以降の言語 ID（<code>ja</code>、<code>en</code>、"
           "<code>de</code> など）を決めます。この行より後の行だけが読み込まれます。</li>\n"
           "<li>キー <code>LanguageName</code> "
           "の行は、言語メニューに表示する言語名です。これがない言語はメニューに出ません。</li>\n"
           "<li>4 列に満たない行と <code>//</code> で始まる行は読み飛ばされます。空欄はその言語の訳がないことを表し、"
           "英語が表示されます。</li>\n"
           "<li>キーはボタンやラベル、コマンドの名前です（例: "
           "<code>actOpenOptions</code>、<code>chkUseAutoSave</code>）。"
           "訳文中の <code>%d</code> や <code>%.1f</code> などはそのまま残してください。</li>\n</ul>\n"
           "<h2>読み込み</h2>\n"
           "<p><b>言語 &rarr; 翻訳ファイルの読み込み...</b> "
           "でファイルを選びます。ファイルの内容が翻訳表全体を置き換えます。"
           "今の表示言語の列がないファイル、同じ言語で同じキーが 2 回あるファイルは読み込まれず、表はそのまま残ります。"
           "読み込んだあと、言語メニューから言語を選ぶと新しい訳で表示されます。訳のないファイルを読み込むと、"
           "組み込みの翻訳に戻ります。</p>\n"
         : "<h1>How to translate Skivora</h1>\n"
           "<p>Every text of Skivora's interface comes from its translation table, which can be read from a "
           "tab-separated text file (TSV, UTF-8). Edit it in a spreadsheet and save it as \"tab-separated "
           "text\".</p>\n"
           "<h2>The file's layout</h2>\n<ul>\n"
           "<li>One line per key; fields are separated by tabs, with no quoting and no trimming of blanks.</li>\n"
           "<li>Field 1 is free (a note or a group), field 2 is the key, fields 3 onward are the phrases, one column "
           "per language.</li>\n"
           "<li>The line whose key is <code>two-letter-codes</code> names the language ids of the phrase columns "
           "(<code>ja</code>, <code>en</code>, <code>de</code> and so on); only lines after it are read.</li>\n"
           "<li>The line with the key <code>LanguageName</code> gives each language's name in the Language menu; a "
           "language without it gets no menu entry.</li>\n"
           "<li>Lines with fewer than four fields and lines beginning with <code>//</code> are skipped. An empty cell "
           "means no phrase: the English one is shown instead.</li>\n"
           "<li>Keys are the names of buttons, labels and commands (for example <code>actOpenOptions</code>, "
           "<code>chkUseAutoSave</code>). Keep placeholders such as <code>%d</code> and <code>%.1f</code> in your "
           "phrases.</li>\n</ul>\n"
           "<h2>Importing</h2>\n"
           "<p>Choose <b>Language &rarr; Import Translation TSV File...</b> and pick the file. Its phrases replace "
           "the whole table. A file without a column for the language shown now, or with a key given twice in one "
           "language, is refused and the table stays as it was. After the import, choose a language from the "
           "Language menu to see the new phrases. Importing a file without any phrase brings back the built-in "
           "translations.</p>\n";
  return helpHtmlDocument(edition, ja ? "翻訳に協力するには" : "How to translate Skivora", body);
}

// The name becomes part of a file name in write(). With '/' and '.' refused, a name such as "../x"
// cannot lead out of the help folder. The spelled-out ranges do not depend on the locale, as
// isalnum() would.
bool isPageName(std::string_view name)
{
  // The loop below would let an empty name through, and write() would then make a file called
  // "_en.html".
  if (name.empty()) return false;
  for (const char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_'))
      return false;
  return true;
}

} // namespace

// The match is exact: "de", "JA", "ja-JP" and an empty id all give "en". html() and write() both
// use this function, so the edition in a file's name is that of its text.
std::string helpEdition(std::string_view langId)
{
  return langId == "ja" ? "ja" : "en";
}

// Replaces four characters in a single pass, so the '&' of an entity just written is not escaped
// again; a second call on the result would do that. UTF-8 passes unchanged, because the bytes of a
// multi-byte character are all above 0x7F. The single quote is left as it is, so the result fits
// element text and attributes in double quotes.
std::string escapeHtml(std::string_view text)
{
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
    case '&':
      out += "&amp;";
      break;
    case '<':
      out += "&lt;";
      break;
    case '>':
      out += "&gt;";
      break;
    case '"':
      out += "&quot;";
      break;
    default:
      out += c;
    }
  }
  return out;
}

// Escapes the title only. lang and body are inserted as they are, so lang must be a plain language
// code and body finished HTML.
std::string helpHtmlDocument(std::string_view lang, std::string_view title, std::string_view body)
{
  std::string html = "<!DOCTYPE html>\n<html lang=\"";
  html += lang;
  html += "\">\n<head>\n<meta charset=\"utf-8\">\n<title>Skivora \xE2\x80\x94 ";
  html += escapeHtml(title);
  // The style sits in the document itself, so a page is one file that needs no style sheet beside
  // it.
  html += "</title>\n<style>\n"
          "body{font-family:sans-serif;max-width:52em;margin:2em auto;padding:0 1em;line-height:1.5;color:#222}\n"
          "table{border-collapse:collapse}td,th{border:1px solid #bbb;padding:.25em .6em;text-align:left;"
          "vertical-align:top}\nth{background:#eee}kbd,code{font-family:monospace;white-space:nowrap}\n"
          "</style>\n</head>\n<body>\n";
  html += body;
  html += "</body>\n</html>\n";
  return html;
}

void HelpPageLibrary::add(const std::string& name, PageText text)
{
  // Thrown before the map is touched, so a refused name leaves the library as it was.
  if (!isPageName(name)) throw HelpPageError("Not a help page name: " + name);
  // The function must not be empty: html() calls it without a test, and an empty std::function
  // throws std::bad_function_call.
  m_pages[name] = std::move(text);
}

// Calls the page's function anew each time and keeps no copy of the result. An unknown name
// throws; there is no fallback page.
std::string HelpPageLibrary::html(std::string_view name, std::string_view langId) const
{
  // The map's std::less<> lets find() compare a string_view with the keys without making a
  // std::string.
  const auto it = m_pages.find(name);
  if (it == m_pages.end()) throw HelpPageError("No help page named " + std::string(name));
  return it->second(helpEdition(langId));
}

std::filesystem::path HelpPageLibrary::write(const std::filesystem::path& settingsFolder, std::string_view name,
                                             std::string_view langId) const
{
  // Made first, so that an unknown name throws before a folder or file is created.
  const std::string text = html(name, langId);
  const std::filesystem::path folder = settingsFolder / kHelpFolderName;
  std::error_code ec;
  // The error is not looked at: when the folder could not be made, opening the file fails and that
  // is reported below. The error_code overload keeps a filesystem_error from taking the place of
  // HelpPageError.
  std::filesystem::create_directories(folder, ec);
  // "hotkeys" with the language "de" gives "hotkeys_en.html". The edition in the name lets both
  // languages lie side by side.
  const std::filesystem::path file = folder / (std::string(name) + "_" + helpEdition(langId) + ".html");
  // Binary mode keeps the line ends as they are, and trunc drops the old contents, so a shorter
  // page leaves no remains of a longer one.
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(text.data(), std::streamsize(text.size()));
  // Closed before the test because buffered text may be written only now, and a full disk may show
  // only here. The stream also remembers a failed open or write, so one test covers all three.
  out.close();
  if (!out)
    throw HelpPageError(messageText("fileCannotWrite", "Cannot write %s: %s", {file.string(), std::strerror(EIO)}));
  return file;
}

// Only registers the functions; a page's text is made when html() or write() asks for it. Each
// name is also the first part of a file name, so changing a constant changes the file that write()
// makes. The library is returned by value, and the caller can add or replace pages in its own
// object.
HelpPageLibrary builtInHelpPages()
{
  HelpPageLibrary pages;
  pages.add(kHelpHotKeys, &hotKeysPage);
  pages.add(kHelpReleaseNotes, &releaseNotesPage);
  pages.add(kHelpFaq, &faqPage);
  pages.add(kHelpTranslating, &translatingPage);
  pages.add(kHelpMandala, &mandalaPage);
  return pages;
}

} // namespace skivora

/*
 * Holds the terms of use and the release notes as fixed texts, each in English and Japanese, and
 * wraps either one into a page for the documents window. The two text functions pick the language;
 * the two page functions call them and add the caption, the button texts and whether Cancel can be
 * pressed. The strings are copied into the returned object, and no state is shared between calls.
 * A page is in one language throughout because the page functions test the language id just as the
 * text functions do, so a further language has to be added in both places.
 */
#include "shell/ProgramDocuments.h"

namespace skivora {
namespace {

// The second paragraph quotes the buttons "Agree" and "Disagree", and licensePage sets these very
// words, so a rewording has to reach both. A raw string keeps its source line breaks, which is why
// each paragraph stands on one long line: breaking it here would break it on the screen. The text
// starts right behind the opening parenthesis, so there is no empty first line, and it ends with a
// line break. Section 7 describes how the program uses the network and the settings file; a change
// of that behaviour has to be matched here and in the Japanese text.
const char* const kTermsEnglish = R"TXT(Skivora Terms of Use
Version of 8 September 2024

Please read these terms before you use Skivora. By choosing "Agree" you accept them. If you do not agree, choose "Disagree": the program then closes and stores no settings on your computer.

1. Use
Skivora is free of charge. You may install it on any number of computers and use it for personal, educational and commercial work, including making and selling leather goods from patterns drawn with it.

2. Your work
The patterns, documents, parts and catalogues you create are yours. Skivora claims no rights in them.

3. Built-in content
You may use the demo documents, the built-in parts and the built-in pricking-iron sets freely in your own patterns. You may not sell or hand them on as a collection of their own.

4. Passing the program on
You may give the unchanged program to others free of charge. You may not sell or rent it, or present it as your own work.

5. Measurements
Skivora computes lengths, stitch spacing and print scale as precisely as it can, but printers, materials and tools differ. Check the scale bar of every printout and cut a test piece before you cut valuable leather.

6. No warranty
Skivora is provided "as is", without warranty of any kind. As far as the law allows, its authors are not liable for any loss or damage that comes from using it, such as spoilt material, lost work or lost income. Save your work often and keep copies of important documents.

7. Network and privacy
Skivora looks for new versions and catalogue updates on its maker's server and downloads catalogue pictures only when you allow it. It sends no drawings and no personal data anywhere. The local automation interface stays off unless you switch it on in the settings file; when it is on, it accepts connections from this computer only.

8. Changes to these terms
When these terms change, Skivora shows the new version at the next start and asks for your agreement again.
)TXT";

// Has the same eight numbered sections as the English terms, in the same order. An amendment goes
// into both texts, version line included, or users of the two languages would agree to different
// terms. The button names quoted in the second paragraph must equal okText and cancelText in the
// Japanese branch of licensePage. The literal has no u8 prefix, so its bytes follow the compiler's
// execution character set: a build that changes that setting changes the bytes callers receive.
const char* const kTermsJapanese = R"TXT(Skivora 利用規約
2024年9月8日版

Skivora をお使いになる前に、この規約をお読みください。「同意する」を選ぶと、この規約に同意したことになります。同意しない場合は「同意しない」を選んでください。プログラムは終了し、設定はコンピューターに保存されません。

1. 利用
Skivora は無料です。何台のコンピューターにでもインストールでき、個人・教育・商用の目的で使えます。Skivora で作った型紙で革製品を作り、販売することもできます。

2. 作成物
あなたが作った型紙、ドキュメント、パーツ、カタログはあなたのものです。Skivora はそれらに何の権利も主張しません。

3. 付属のデータ
デモドキュメント、付属パーツ、付属の菱目打ちセットは、あなたの型紙の中で自由に使えます。それら自体をまとめて販売したり配布したりすることはできません。

4. 再配布
変更していないプログラムを無料で他の人に渡すことができます。販売、貸与、自作と偽ることはできません。

5. 寸法
Skivora は長さ、ステッチ間隔、印刷の縮尺をできるだけ正確に計算しますが、プリンター、素材、道具には個体差があります。印刷物のスケールを必ず確認し、大切な革を裁つ前に試し切りをしてください。

6. 無保証
Skivora は現状のまま提供され、いかなる保証もありません。法律が許す範囲で、作者は Skivora の使用から生じた損失や損害（素材の損傷、作業内容の消失、逸失利益など）について責任を負いません。こまめに保存し、大切なドキュメントは控えを取っておいてください。

7. ネットワークとプライバシー
Skivora は作者のサーバーで新しいバージョンとカタログの更新を確認し、カタログの画像はあなたが許可した場合にだけダウンロードします。図面や個人情報をどこにも送信しません。ローカル自動化インターフェースは設定ファイルで有効にしない限り動作せず、有効にしてもこのコンピューターからの接続だけを受け付けます。

8. 規約の変更
この規約が変わったときは、次回の起動時に新しい版を表示し、改めて同意をお願いします。
)TXT";

// The delimiter TXT is needed here: the printing entry quotes "Print to File (PDF)", whose closing
// parenthesis and quotation mark would end a raw string written without a delimiter. The version
// in the title is typed by hand, here and again in the Japanese notes, and so are counts such as
// 40 line types, twenty irons, 36 parts and fifteen languages. Nothing computes them, so a change
// of the built-in content, the menus or the shortcuts has to be carried into both texts.
const char* const kReleaseNotesEnglish = R"TXT(Skivora 3.7.5 Release Notes

What Skivora does
- Drawing: lines, rectangles, circles and ellipses, circular arcs (by radius, as a half moon or through three points) and Bézier curves. Lengths, sizes and the arc radius can be typed on the tool's tab. Points snap to the drawing within a few pixels unless Ctrl is held.
- Editing: select with a click or a rubber band, move the selection with the mouse or with Ctrl and the cursor keys, drag the ends of lines, arcs and curves and the handles of Bézier curves, give the selection a line type from the palette of 40 line types (Edit Palette changes them), join shapes into a template object, turn arcs into Bézier curves, Clear All, Undo and Redo.
- Arranging: copy, cut and paste (also between program windows), move or copy by a typed distance, delete, delete duplicates, group and ungroup, bring to front and send to back, rotate and scale with [ and ] or Ctrl and the wheel or by a typed angle or ratio, flip (Ctrl+I, Ctrl+J), align, and layers (add, delete, rename, order, merge, flatten, show and hide, independent layers).
- Viewing: zoom with the wheel or a pinch, pan with the right or middle mouse button or the cursor keys, View All (Ctrl+R), the grid (G), the rulers, the scale bar and the print areas (F7), on a dark or a white background.
- Documents: New, Open, Save and Save As of .skc documents, a project memo, automatic saving while you work, and the work of an interrupted session reopened at the next start.
- Drawings: SVG and DXF (R12 or R14) export of the drawing and SVG import (File menu), the import taken apart into lines and curves when you ask and sized to a width you type.
- Solids for a 3-D printer: STL export of the selected pattern pieces (File menu), with chamfered or rounded edges and engraved text, or of a positioning jig for them, with a 3-D preview you can turn with the mouse.
- Pricking irons: the twenty built-in irons and the ones you add are listed on the Pricking Irons tab and kept between runs.
- Printing: full-size printing on one or more sheets (File menu, Ctrl+P) with a print preview in which sheets are added, dragged, tiled with an overlap and left out; every sheet carries a 100 mm calibration ruler, and the print scale calibration of the settings corrects the printer. Export as PDF prints to a file through the print dialog's "Print to File (PDF)".
- Mandala mode (Q) repeats what you draw round a centre; the drawing check marks near misses and mends them from the selection menu or for the whole drawing (Edit menu); Bézier joints, chain smoothing, golden-ratio and white-silver-ratio guides, the golden spiral, line symmetry (Ctrl+L), path reversal (Ctrl+F) and the shape-size dialog.
- Shape edits: offset, trim, extend or trim two lines (Z), notches, fillets (X), Alt+click splitting and trim to close.
- Stitching holes: the pricking tool pricks a closed outline in one click, stamps rows with the chosen iron and pricks a route to a clicked point with the pitch fitted to it.
- Threads: the sewn thread is shown in real thread colours from a catalogue of eleven thread series (F6), with the thread list and the thread picker.
- Parts repository (Y): 36 built-in parts at true size (coins and notes, cards and papers, snap, rivet and Chicago-screw heads, circles, ovals and squares) in folders, placed with Add to Canvas; register a selection as a part of your own, rename, sort, move and delete parts and folders, and import a folder of parts (File menu).
- A demo document: a card holder to cut and sew, with its making steps in the project memo (File > Open Demo Project).
- Trace pictures (W): PNG and JPEG pictures and pages of PDF files laid under the drawing at their true size, moved, turned, scaled by their DPI and faded, and saved in the document.
- Marking and text: the text tool (T), dots (or a part chosen in the parts repository), tick marks, distance marks, centre lines, distance and radius dimensions (F5 shows or hides them) and the measuring ruler (S) with its route and total length.
- Tangent circles and lines: with "Common Tangent circle/line mode" ticked on the circle tool, Ctrl+click two or three circles or lines and click to add the circle, arc or common tangent line that touches them, mirrored if you like; a dragged circle snaps to touch nearby lines.
- The pricking-iron toolbox (Ctrl+H) edits, adds, orders and deletes irons with live previews, and every hole follows its edited iron; the selection menu counts holes, changes their iron, cuts the thread, fixes the order, projects holes onto a second line and unrolls a seam into a straight gusset strip.
- Leather catalogue (Leather tab, U): shops, brands and leathers with calibrated photographs, a starter shop of six leathers, .ctlg files to share a shop, and pattern pieces filled with a leather at its true size, turned and scaled.
- Bonus Features: box joints, jigsaw puzzles, watch straps, dice cups and the letter-stamp simulator, with the dye simulator and the STL export; Draw Boundary (Tools menu) frames the drawing with a margin.
- Local automation interface: with EnableServer=1 in the [MCP] section of sk_options.ini, programs on this computer read the drawing, add, change and delete shapes, prick stitching holes and set their thread, split, trim, round, mirror and mark shapes, offset outlines, measure routes and smooth Bézier chains over HTTP at 127.0.0.1:7777, each change one step of Undo.
- The interface in fifteen languages, the settings dialog, the font list and help pages.

Not there yet
The update check needs an update server, and this build names none, so it does not run.

Where files are kept
Settings and auto-save files are in the folder skivora inside your configuration folder (usually ~/.config/skivora). Documents are saved to your documents folder unless you choose another one.
)TXT";

// Keeps the three headings and the order of entries of the English notes, so that a new entry can
// go to the same place in both. Shortcuts, paths and setting names such as Ctrl+R, [MCP] and
// EnableServer=1 stay untranslated because the user has to press or type them exactly so. Menu and
// button names are given in Japanese and therefore have to follow the wording of the Japanese
// interface.
const char* const kReleaseNotesJapanese = R"TXT(Skivora 3.7.5 リリースノート

できること
- 作図：直線、長方形、円と楕円、円弧（半径指定、半月形、3点指定）、ベジェ曲線を描けます。長さ、大きさ、円弧の半径は各ツールのタブで数値入力できます。Ctrl を押していない間、点は近くの図形に吸着します。
- 編集：クリックまたは範囲選択で選び、マウスまたは Ctrl とカーソルキーで移動できます。直線・円弧・曲線の端点とベジェ曲線のハンドルをドラッグで動かせます。40 種類の線種パレットから選択中の図形に線種を設定でき（「パレットの編集」で線種を変更）、図形をテンプレートオブジェクトにまとめ、円弧をベジェ曲線に変換し、すべてクリア、元に戻す・やり直しができます。
- 配置：コピー、切り取り、貼り付け（別のプログラムウィンドウとの間でも）、距離を指定した移動・コピー、削除、重複図形の削除、グループ化と解除、最前面・最背面への移動、[ と ] または Ctrl とホイール、数値入力による回転と拡大縮小、反転（Ctrl+I、Ctrl+J）、整列、レイヤー（追加、削除、名前の変更、順序、結合、統合、表示と非表示、独立レイヤー）が使えます。
- 表示：ホイールまたはピンチで拡大縮小、右ボタン・中ボタンまたはカーソルキーで移動、全体表示（Ctrl+R）、グリッド（G）、定規、縮尺バー、印刷範囲（F7）を、黒または白の背景で表示できます。
- ドキュメント：.skc ドキュメントの新規作成、開く、保存、名前を付けて保存、プロジェクトメモ、作業中の自動保存、中断した作業の次回起動時の復元ができます。
- 図面：図面を SVG と DXF（R12 または R14）に書き出し、SVG を読み込めます（ファイルメニュー）。読み込んだ図面は、指定すれば直線と曲線に分解し、入力した幅に合わせます。
- 3D プリント：選択した型紙パーツを、面取りや丸めた縁、刻印した文字付きで STL に書き出せます（ファイルメニュー）。パーツを置く位置決め治具も作れ、3D プレビューはマウスで回せます。
- 菱目打ち：標準の 20 種類と自分で追加した菱目打ちが菱目打ちタブに並び、次回の起動でもそのまま使えます。
- 印刷：実寸で 1 枚または複数枚の用紙に印刷できます（ファイルメニュー、Ctrl+P）。印刷プレビューで用紙の追加、ドラッグ、重なり付きの分割配置、印刷対象からの除外ができます。各用紙に 100mm の校正用スケールが入り、設定の印刷スケール補正でプリンターのずれを補正します。PDF への書き出しは印刷ダイアログの「PDF ファイルに出力」で行います。
- マンダラモード（Q）で描いた図形を中心の周りに繰り返せます。図面チェックはわずかなずれを示し、選択メニューから図形ごとに、または編集メニューから図面全体を修正できます。ベジェ曲線の接続、連結の平滑化、黄金比・白銀比ガイド、黄金螺旋、線対称（Ctrl+L）、パスの反転（Ctrl+F）、図形サイズのダイアログも使えます。
- 図形の編集：オフセット、トリム、2 本の線の延長・トリム（Z）、切り込み、フィレット（X）、Alt+クリックでの分割、閉じた形へのトリムができます。
- 菱目の穴：菱目打ちツールで、閉じた輪郭を 1 クリックで打ち、選んだ菱目打ちで列を打ち、クリックした点までの経路をピッチを合わせて打てます。
- 糸：縫った糸を 11 シリーズの糸カタログの実際の色で表示できます（F6）。糸の一覧と糸の選択画面もあります。
- パーツリポジトリ（Y）：実寸の付属パーツ 36 種類（硬貨と紙幣、カードと用紙、ホック・カシメ・シカゴスクリューの頭、円・楕円・正方形）をフォルダーで整理し、「キャンバスに追加」で配置できます。選択した図形を自分のパーツとして登録し、名前の変更、並べ替え、移動、削除、フォルダーからの読み込み（ファイルメニュー）もできます。
- デモドキュメント：裁って縫えるカードケースの型紙。作り方はプロジェクトメモにあります（ファイル > デモプロジェクトを開く）。
- トレース画像（W）：PNG と JPEG の画像や PDF ファイルのページを実寸で図面の下に置き、移動、回転、DPI による拡大縮小、透明度の調整ができ、ドキュメントに保存されます。
- マーキングとテキスト：テキストツール（T）、点（パーツリポジトリで選んだパーツも置けます）、目印線、距離マーク、中心線、距離と半径の寸法線（F5 で表示・非表示）、経路と合計の長さを示す計測ルーラー（S）が使えます。
- 接円と接線：円ツールで「共通接円/接線モード」にチェックを入れ、Ctrl を押しながら 2 つか 3 つの円または線を選び、クリックすると接する円、円弧、共通接線を追加できます（対称の図形も追加できます）。ドラッグした円は近くの線に接するように吸着します。
- 菱目打ちツールボックス（Ctrl+H）で菱目打ちをプレビューを見ながら編集、追加、並べ替え、削除でき、穴は編集した菱目打ちに合わせて作り直されます。選択メニューから穴の数え上げ、菱目打ちの変更、糸の切れ目、順序の修正、別の線への穴の投影、縫い線をまっすぐなマチに展開できます。
- 革カタログ（革タブ、U）：ショップ、ブランド、校正した写真付きの革を管理でき、6 種類の革の入ったスターターショップと、ショップを共有する .ctlg ファイルがあります。型紙パーツを革の写真で実寸で塗りつぶし、回転と拡大縮小ができます。
- おまけ機能：箱の組み継ぎ、ジグソーパズル、時計ベルト、ダイスカップ、刻印シミュレーター、染料シミュレーターと STL 書き出しがあります。ツールメニューの「境界線を描画」で図面を余白付きの枠で囲めます。
- ローカル自動化インターフェース：sk_options.ini の [MCP] セクションで EnableServer=1 にすると、このコンピューターのプログラムから HTTP（127.0.0.1:7777）で図面を読み、図形の追加、変更、削除、菱目の穴あけと糸の設定、分割、トリム、角の丸め、反転コピー、マーキング、オフセット、経路の計測、ベジェ連結の平滑化ができます。変更はそれぞれ 1 回の「元に戻す」で戻せます。
- 画面は 15 言語で表示でき、設定画面、フォント一覧、ヘルプページがあります。

未対応の機能
アップデートの確認には更新サーバーが必要ですが、このビルドには設定されていないため実行されません。

ファイルの保存場所
設定と自動保存ファイルは、設定フォルダー内の skivora フォルダー（通常は ~/.config/skivora）にあります。ドキュメントは、別の場所を選ばない限りドキュメントフォルダーに保存されます。
)TXT";

} // namespace

// Compares the whole id, byte for byte: "ja" gives the Japanese text, while "ja-JP", "JA" and an
// empty id give the English one. A caller that holds a longer locale name has to shorten it first.
std::string termsOfUseText(std::string_view langId)
{
  // Both branches are pointers to constants; the std::string made from the chosen one is a copy,
  // so the result depends neither on langId nor on the constant afterwards.
  return langId == "ja" ? kTermsJapanese : kTermsEnglish;
}

// Uses the same test as termsOfUseText. The two have to stay alike, or one language id would show
// the terms and the notes in different languages.
std::string releaseNotesText(std::string_view langId)
{
  return langId == "ja" ? kReleaseNotesJapanese : kReleaseNotesEnglish;
}

// The language picks the words, and requireAgreement picks which pair of button texts is used and
// whether Cancel works. For "ja" with true the buttons are 同意する and 同意しない, both usable; for "en"
// with false they are "Close" and a disabled "Cancel". The terms themselves are the same in both
// modes, so the page opened just for reading still speaks of agreeing.
DocumentsPage licensePage(std::string_view langId, bool requireAgreement)
{
  DocumentsPage page;
  // Has to be set, because a new DocumentsPage starts out as ReadMe.
  page.kind = DocumentsPage::Kind::License;
  // The page carries this answer instead of the id, and the same flag picks the labels below.
  page.japanese = langId == "ja";
  // Refusing makes sense only while an answer is asked for; otherwise the OK button is the one way
  // to answer the page.
  page.cancelEnabled = requireAgreement;
  page.text = termsOfUseText(langId);
  if (page.japanese) {
    page.caption = "ライセンス同意書";
    page.okText = requireAgreement ? "同意する" : "閉じる";
    page.cancelText = requireAgreement ? "同意しない" : "キャンセル";
  } else {
    page.caption = "License Agreement";
    page.okText = requireAgreement ? "Agree" : "Close";
    // Filled in even when cancelEnabled is false, so that a disabled button still has a caption in
    // the page's language.
    page.cancelText = requireAgreement ? "Disagree" : "Cancel";
  }
  return page;
}

// The release notes ask for no decision, so there is no counterpart to requireAgreement: in either
// language the page has a single usable button, which closes it.
DocumentsPage readMePage(std::string_view langId)
{
  DocumentsPage page;
  page.kind = DocumentsPage::Kind::ReadMe;
  page.japanese = langId == "ja";
  page.cancelEnabled = false;
  page.text = releaseNotesText(langId);
  // The labels go by page.japanese while releaseNotesText tests the id itself; both start from the
  // same langId, so labels and text cannot end up in different languages.
  page.caption = page.japanese ? "リリースノート" : "Release Notes";
  page.okText = page.japanese ? "閉じる" : "Close";
  page.cancelText = page.japanese ? "キャンセル" : "Cancel";
  return page;
}

} // namespace skivora

#include "shell/ProgramDocuments.h"

namespace skivora {
namespace {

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

const char* const kReleaseNotesEnglish = R"TXT(Skivora 3.7.5 Release Notes

New
- Drawing check: small gaps between line ends, lines that are almost but not quite horizontal or vertical, and overlapping shapes are marked on the canvas. "Resolve" tidies one marked place or all of them, and View > Show drawing-check warnings switches the marks on and off.
- Stitch simulation in real thread colours: choose a thread series and colour with "Change Thread", set the thread diameter, the leather thickness and the colour cycle, and hide the drawing lines to see the stitches alone.
- "Tidy up connected lines of the same type (close)" trims and joins the lines around a clicked place into one closed outline.
- G1 and G2 smoothing make the joints of a chain of Bézier curves flow into each other.
- Export of cutting templates and positioning jigs as STL models for 3-D printing.

Improved
- Settings are saved safely: the settings file is written to a temporary file first and then put in place, so a crash or power cut can no longer leave it half written.
- Settings that this version does not know, such as the switch of the local automation interface, are kept when the settings are saved.
- A damaged value in the settings file now only resets that one setting; the others are still read.

Where files are kept
Settings, pricking irons, auto-save files and the parts repository are in the folder skivora inside your configuration folder (usually ~/.config/skivora). Documents are saved to your documents folder unless you choose another one.
)TXT";

const char* const kReleaseNotesJapanese = R"TXT(Skivora 3.7.5 リリースノート

新機能
- 図面チェック：線の端のわずかな隙間、ほぼ水平・垂直だが正確でない線、重なった図形をキャンバス上に表示します。「解決」で個別またはまとめて整えられます。表示メニューの「図面チェックの警告を表示」で表示を切り替えられます。
- 実際の糸の色によるステッチシミュレーション：「糸を変更」で糸のシリーズと色を選び、糸の太さ、革の厚さ、色の周期を設定できます。描画線を隠してステッチだけを見ることもできます。
- 「同じ線種の接続線を整える（閉じる）」で、クリックした場所の周りの線を切り詰めてつなぎ、一つの閉じた輪郭にします。
- G1・G2 スムージングで、連続したベジェ曲線のつなぎ目をなめらかにします。
- 裁断用テンプレートと位置決め治具を 3D プリント用の STL モデルとして書き出せます。

改善
- 設定を安全に保存するようになりました。設定ファイルはいったん一時ファイルに書き込んでから置き換えるため、強制終了や停電で書きかけのまま残ることはありません。
- このバージョンが知らない設定（ローカル自動化インターフェースのスイッチなど）は、設定の保存時にもそのまま残ります。
- 設定ファイルの中に壊れた値があっても、その設定だけが初期値に戻り、ほかの設定は読み込まれます。

ファイルの保存場所
設定、菱目打ち、自動保存ファイル、パーツリポジトリは、設定フォルダー内の skivora フォルダー（通常は ~/.config/skivora）にあります。ドキュメントは、別の場所を選ばない限りドキュメントフォルダーに保存されます。
)TXT";

} // namespace

std::string termsOfUseText(std::string_view langId)
{
  return langId == "ja" ? kTermsJapanese : kTermsEnglish;
}

std::string releaseNotesText(std::string_view langId)
{
  return langId == "ja" ? kReleaseNotesJapanese : kReleaseNotesEnglish;
}

DocumentsPage licensePage(std::string_view langId, bool requireAgreement)
{
  DocumentsPage page;
  page.kind = DocumentsPage::Kind::License;
  page.japanese = langId == "ja";
  page.cancelEnabled = requireAgreement;
  page.text = termsOfUseText(langId);
  if (page.japanese) {
    page.caption = "ライセンス同意書";
    page.okText = requireAgreement ? "同意する" : "閉じる";
    page.cancelText = requireAgreement ? "同意しない" : "キャンセル";
  } else {
    page.caption = "License Agreement";
    page.okText = requireAgreement ? "Agree" : "Close";
    page.cancelText = requireAgreement ? "Disagree" : "Cancel";
  }
  return page;
}

DocumentsPage readMePage(std::string_view langId)
{
  DocumentsPage page;
  page.kind = DocumentsPage::Kind::ReadMe;
  page.japanese = langId == "ja";
  page.cancelEnabled = false;
  page.text = releaseNotesText(langId);
  page.caption = page.japanese ? "リリースノート" : "Release Notes";
  page.okText = page.japanese ? "閉じる" : "Close";
  page.cancelText = page.japanese ? "キャンセル" : "Cancel";
  return page;
}

} // namespace skivora

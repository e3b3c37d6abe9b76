/*
 * Lets the user mix a dye recipe and see its predicted colour on leather, or pick a target colour
 * and get recipes for it. The recipe object holds the dyes, amounts, unit and dilution; the first
 * tab's handlers change it and then redraw the widgets from it. The second tab reads its target
 * from the colour panel, runs a search and fills three cards, and applying a card writes its
 * result back into the recipe. Typing restarts single-shot timers, so the preview and the search
 * wait for a pause. Suppress flags keep values set by the dialog itself from being taken as input.
 */
#include "generators/ui/TfrmDyeSimulator.h"

#include "document/UnitLengthFormat.h"
#include "document/ui/NumberBox.h"
#include "generators/DyeSimulatorTexts.h"
#include "generators/ui/ColorSwatch.h"
#include "generators/ui/HsvColorPanel.h"
#include "platform/NumberText.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <algorithm>

namespace skivora::ui {
namespace {

// Recipe rows: one every 36 pixels, 32 high, controls 4 down and 24 high.
constexpr int kRowPitch = 36;
constexpr int kRowHeight = 32;
constexpr int kRowControlTop = 4;
constexpr int kRowControlHeight = 24;
// Equals the right edge of a row's remove button, which starts at 372 and is 28 wide.
constexpr int kRowsWidth = 400;

// Result cards: 180 × 260, 10 apart.
constexpr int kCardWidth = 180;
constexpr int kCardHeight = 260;
constexpr int kCardGap = 10;
// The dilution box's upper limit: far beyond any sensible dilution.
constexpr double kMaxDilution = 100;

const QColor kRowSwatchFrame(128, 128, 128);
const QColor kSwatchFrame(169, 169, 169);
const QColor kPreviewFrame(64, 64, 64);
const QColor kDarkGray(169, 169, 169);
const QColor kDimGray(105, 105, 105);
const QColor kGoldenrod(218, 165, 32);
const QColor kForestGreen(34, 139, 34);
const QColor kOrange(255, 165, 0);
const QColor kCrimson(220, 20, 60);
const QColor kNavy(0, 0, 128);

// Tells the user how to read the dilution: factor 1 is pure dye, factor 2 is one part dye to one
// part thinner. It also warns that the real colour varies with the leather and the number of
// coats.
const char* const kNote = "ヌメ革ナチュラル（タンロー）に塗ったときの予測色です。\n"
                          "希釈倍率：1倍＝純染料、2倍＝染料1：希釈液1（カラーチャート標準）\n"
                          "※実色は革ロット・塗布回数で変動します。";

QString qs(const std::string& text)
{
  return QString::fromStdString(text);
}

QColor colorOf(const TDyeRGB& c)
{
  return QColor(c[0], c[1], c[2]);
}

QString colorStyle(const QColor& c)
{
  return QStringLiteral("color: rgb(%1, %2, %3);").arg(c.red()).arg(c.green()).arg(c.blue());
}

// Plain text format keeps Qt from reading a text as markup. A pixelSize of 0 leaves the default
// font size, which may be set in points.
QLabel* makeLabel(QWidget* parent, const QRect& at, const QString& text, int pixelSize = 0, bool bold = false)
{
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setGeometry(at);
  QFont f = label->font();
  if (pixelSize > 0) f.setPixelSize(pixelSize);
  f.setBold(bold);
  label->setFont(f);
  return label;
}

// Enter in an amount box ends the typing; it must not press a button of the dialog.
QPushButton* makeButton(const QString& text, QWidget* parent)
{
  auto* button = new QPushButton(text, parent);
  button->setAutoDefault(false);
  return button;
}

// Card texts stand in fixed boxes; a wide font shrinks the text rather than cut it off.
void shrinkToFit(QLabel* label)
{
  // A font set in points reports a pixel size of -1, so the loop would not start for it; the card
  // code calls this only after setting a pixel size. A text still too wide at 8 pixels stays at 8.
  constexpr int kSmallestPixelSize = 8;
  QFont f = label->font();
  int size = f.pixelSize();
  while (size > kSmallestPixelSize && QFontMetrics(f).horizontalAdvance(label->text()) > label->width()) {
    f.setPixelSize(--size);
  }
  label->setFont(f);
}

// The value a number box stands for right now: its value while it shows it (the text is the value
// rounded to the box's decimals), else the typed text when it reads as a number (within the box's
// limits), else the value.
double typedValue(const TNumberBox& box)
{
  const std::string text = box.text().toStdString();
  // Keeps the decimals the box does not show: a value of 33.333 displayed as 33.3 comes back as
  // 33.333, where reading the text would give 33.3.
  if (text == formatFixed(box.Value(), box.DecimalDigits())) return box.Value();
  // With limits of 0 to 100, a typed 150 counts as 100.
  if (const auto typed = readBoxNumber(text)) return std::clamp(*typed, box.Min(), box.Max());
  return box.Value();
}

// Entering a number box selects its whole text, so typing replaces it.
class SelectAllOnEnter : public QObject {
public:
  using QObject::QObject;

protected:
  // The edit is also the context object of the delayed call, so the call is dropped if a rebuild
  // deletes the edit first. Returning false lets the focus event go on to the box as usual.
  bool eventFilter(QObject* watched, QEvent* event) override
  {
    if (event->type() == QEvent::FocusIn) {
      if (auto* edit = qobject_cast<QLineEdit*>(watched)) {
        // After the click that gave the focus has placed the cursor.
        QTimer::singleShot(0, edit, [edit] { edit->selectAll(); });
      }
    }
    return false;
  }
};

TNumberBox* makeAmountBox(QWidget* parent, QObject* enterFilter)
{
  auto* box = new TNumberBox(parent);
  box->setDecimalDigits(1);
  box->setVertIncrement(1);
  box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  box->installEventFilter(enterFilter);
  return box;
}

// Off at rest; fires once, and switches itself off, when a restart is not followed by another
// within the interval.
template <typename Fire> QTimer* makeDelayTimer(QObject* owner, int ms, Fire fire)
{
  auto* timer = new QTimer(owner);
  timer->setSingleShot(true);
  timer->setInterval(ms);
  QObject::connect(timer, &QTimer::timeout, owner, fire);
  return timer;
}

} // namespace

TfrmDyeSimulator::TfrmDyeSimulator(QWidget* parent) : QDialog(parent)
{
  setObjectName("frmDyeSimulator");
  setWindowTitle("革染料カラーシミュレータ");
  setFixedSize(kClientWidth, kClientHeight);

  // Must exist before the tabs are built, because the amount boxes install it as they are made.
  m_enterFilter = new SelectAllOnEnter(this);
  m_previewTimer = makeDelayTimer(this, kTimerMs, [this] { updatePreview(); });

  buildTopBar();
  m_tabs = new QTabWidget(this);
  m_tabs->setGeometry(8, 44, kClientWidth - 16, kClientHeight - 52);
  m_tabSim = new QWidget;
  m_tabSim->setObjectName("tabSim");
  auto* tabInv = new QWidget;
  tabInv->setObjectName("tabInv");
  auto* tabLibrary = new QWidget;
  m_tabs->addTab(m_tabSim, "シミュレーション");
  m_tabs->addTab(tabInv, "色から逆算");
  m_tabs->setTabEnabled(m_tabs->addTab(tabLibrary, "観測ライブラリ"), false);
  buildSimulationTab(m_tabSim);
  buildInverseTab(tabInv);

  m_dyeSystems = GetDyeSystems();
  // Items are added in the order of m_dyeSystems, and systemChanged() relies on that to use the
  // combo's index as the vector's index.
  for (const TDyeSystemInfo& info : m_dyeSystems) m_cmbDyeName->addItem(qs(info.LabelJa));
  if (!m_dyeSystems.empty()) {
    m_cmbDyeName->setCurrentIndex(0);
    m_recipe.setSystem(m_dyeSystems[0].System);
    m_recipe.setDilution(m_dyeSystems[0].ChartDilution);
  }
  showDilution();
  // Connected only after the list is filled: adding the first item already changes the index, and
  // systemChanged() could then reach m_invTimer, which is not made until further down.
  connect(m_cmbDyeName, &QComboBox::currentIndexChanged, this, &TfrmDyeSimulator::systemChanged);
  m_recipe.initRecipe(m_recipe.system());
  refreshAll();

  m_invTimer = makeDelayTimer(this, kTimerMs, [this] { runInverseSearch(); });
  showInverseTarget();
  // Called directly so that the cards are filled when the dialog first opens, without waiting for
  // the timer.
  runInverseSearch();
}

TfrmDyeSimulator::~TfrmDyeSimulator() = default;

void TfrmDyeSimulator::buildTopBar()
{
  makeLabel(this, QRect(16, 12, 48, 24), "染料：");
  m_cmbDyeName = new QComboBox(this);
  m_cmbDyeName->setObjectName("cmbDyeName");
  m_cmbDyeName->setGeometry(64, 10, 200, 28);
}

void TfrmDyeSimulator::buildSimulationTab(QWidget* page)
{
  makeLabel(page, QRect(12, 14, 124, 26), "染料配合モード：");
  m_unitGroup = new QButtonGroup(this);
  m_unitGroup->setExclusive(true);
  m_btnUnitPct = makeButton("%", page);
  m_btnUnitPct->setObjectName("btnUnitPct");
  m_btnUnitML = makeButton("mL", page);
  m_btnUnitML->setObjectName("btnUnitML");
  int x = 140;
  for (QPushButton* b : {m_btnUnitPct, m_btnUnitML}) {
    b->setCheckable(true);
    b->setGeometry(x, 14, 52, 26);
    x += 52;
  }
  m_unitGroup->addButton(m_btnUnitPct, 0);
  m_unitGroup->addButton(m_btnUnitML, 1);
  m_btnUnitPct->setChecked(true);
  // idClicked is sent for clicks and not for setChecked(), so updateRecipeButtons() can set the
  // buttons from the recipe without calling unitToggled().
  connect(m_unitGroup, &QButtonGroup::idClicked, this, [this](int tag) { unitToggled(tag == 1); });

  m_layRows = new QWidget(page);
  m_layRows->setObjectName("layRows");
  m_layRows->setGeometry(12, 50, kRowsWidth, DyeRecipeEditor::kMaxRows * kRowPitch);

  m_btnAddDye = makeButton("＋ 染料を追加", page);
  m_btnAddDye->setObjectName("btnAddDye");
  m_btnAddDye->setGeometry(12, 200, 140, 28);
  connect(m_btnAddDye, &QPushButton::clicked, this, &TfrmDyeSimulator::addDye);
  m_btnResetRecipe = makeButton("リセット", page);
  m_btnResetRecipe->setObjectName("btnResetRecipe");
  m_btnResetRecipe->setGeometry(160, 200, 96, 28);
  connect(m_btnResetRecipe, &QPushButton::clicked, this, &TfrmDyeSimulator::resetRecipe);

  makeLabel(page, QRect(12, 242, 120, 22), "希釈:", 0, true);
  makeLabel(page, QRect(12, 270, 72, 26), "希釈倍率:");
  m_numDilution = makeAmountBox(page, m_enterFilter);
  m_numDilution->setObjectName("numDilution");
  m_numDilution->setGeometry(88, 270, 80, 26);
  m_numDilution->setHorzIncrement(0);
  m_numDilution->setRange(1, kMaxDilution);
  m_numDilution->setOnChangeTracking([this](TNumberBox&) { dilutionChanged(); });
  makeLabel(page, QRect(174, 270, 24, 26), "倍");
  m_lblDiluentInfo = makeLabel(page, QRect(12, 302, kRowsWidth, 24), "");
  m_lblDiluentInfo->setObjectName("lblDiluentInfo");
  auto* note = makeLabel(page, QRect(12, 338, 430, 66), kNote, 11);
  note->setObjectName("lblNote");
  note->setStyleSheet(colorStyle(kDimGray));
  note->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  // The preview on the right, in a dark rounded frame.
  constexpr int previewX = 472, previewY = 14;
  // Made before the image label so that it lies beneath it in the stacking order; it stands out 4
  // pixels on all four sides.
  auto* frame = new ColorSwatch(kPreviewFrame, 5, page);
  frame->setFrameWidth(2);
  frame->setGeometry(previewX - 4, previewY - 4, kPreviewWidth + 8, kPreviewHeight + 8);
  m_imgPreview = new QLabel(page);
  m_imgPreview->setObjectName("imgPreview");
  m_imgPreview->setGeometry(previewX, previewY, kPreviewWidth, kPreviewHeight);
  m_imgPreview->setScaledContents(true);

  makeLabel(page, QRect(previewX, 270, 80, 22), "予測色:");
  m_shpSwatch = new ColorSwatch(kSwatchFrame, 3, page);
  m_shpSwatch->setObjectName("shpSwatch");
  m_shpSwatch->setGeometry(previewX, 296, 96, 93);
  m_lblHex = makeLabel(page, QRect(previewX + 112, 306, 200, 30), "", 20, true);
  m_lblHex->setObjectName("lblHex");
  m_lblHex->setTextInteractionFlags(Qt::TextSelectableByMouse);
  m_lblRGB = makeLabel(page, QRect(previewX + 112, 342, 200, 24), "", 14);
  m_lblRGB->setObjectName("lblRGB");
  m_lblRGB->setTextInteractionFlags(Qt::TextSelectableByMouse);
}

void TfrmDyeSimulator::buildInverseTab(QWidget* page)
{
  makeLabel(page, QRect(12, 12, 200, 22), "目標色", 0, true);
  m_colorPanelInv = new HsvColorPanel(page);
  m_colorPanelInv->setObjectName("ColorPanelInv");
  m_colorPanelInv->setGeometry(12, 40, 236, 190);
  // The panel and the colour button get the same start colour by hand because they are not linked
  // until showInverseTarget().
  m_colorPanelInv->setColor(kNavy);
  m_cbColorInv = new ColorBoxButton(page);
  m_cbColorInv->setObjectName("cbColorInv");
  m_cbColorInv->setGeometry(12, 238, 236, 30);
  m_cbColorInv->setColor(kNavy);

  makeLabel(page, QRect(12, 280, 40, 28), "HEX");
  m_edtInvHex = new QLineEdit(page);
  m_edtInvHex->setObjectName("edtInvHex");
  m_edtInvHex->setGeometry(52, 280, 110, 28);
  m_lblInvRGB = makeLabel(page, QRect(12, 314, 236, 24), "");
  m_lblInvRGB->setObjectName("lblInvRGB");
  m_chkInvAllowDilution = new QCheckBox("希釈を許可", page);
  m_chkInvAllowDilution->setObjectName("chkInvAllowDilution");
  m_chkInvAllowDilution->setGeometry(12, 346, 236, 26);
  m_chkInvAllowDilution->setChecked(true);

  int x = 266;
  for (int k = 2; k <= 4; ++k) {
    auto* card = new QFrame(page);
    card->setObjectName(QStringLiteral("panInvCard%1").arg(k));
    card->setGeometry(x, 12, kCardWidth, kCardHeight);
    // The selector names this one frame. QLabel derives from QFrame, so a plain QFrame rule would
    // put the border and background on the card's labels as well.
    card->setStyleSheet(QStringLiteral("QFrame#%1 { background: white; border: 1px solid rgb(200, 200, 200); "
                                       "border-radius: 6px; }")
                            .arg(card->objectName()));
    // Card k is stored at index k - 2, the same offset that is used for m_invResults.
    m_invCards.push_back(card);
    x += kCardWidth + kCardGap;
  }
}

// --- first tab -------------------------------------------------------------------------------

void TfrmDyeSimulator::refreshAll()
{
  rebuildRecipeRows();
  updateDilutionText();
  updatePreview();
}

void TfrmDyeSimulator::queueRefreshAll()
{
  // A change of dye or a row's removal starts from a signal of a widget inside that row, and the
  // rebuild deletes the row. Queuing lets the signal finish before its sender is destroyed.
  QMetaObject::invokeMethod(
      this, [this] { refreshAll(); }, Qt::QueuedConnection);
}

void TfrmDyeSimulator::rebuildRecipeRows()
{
  // Deleting a row widget deletes its children too, so the number box pointers must be cleared
  // along with the rows. The handlers below capture the row index, which is why a change in the
  // number of rows needs a full rebuild and not just one row taken out.
  for (QWidget* row : m_rowControls) delete row;
  m_rowControls.clear();
  m_rowNumberBoxes.clear();

  const std::vector<TDyePigment> dyes = m_recipe.dyes();
  const QString unit = m_recipe.unitIsML() ? "mL" : "%";
  for (int i = 0; i < m_recipe.rowCount(); ++i) {
    auto* row = new QWidget(m_layRows);
    row->setGeometry(0, kRowPitch * i, m_layRows->width(), kRowHeight);

    auto* swatch = new ColorSwatch(kRowSwatchFrame, 3, row);
    swatch->setGeometry(0, kRowControlTop, 24, kRowControlHeight);
    if (const auto dye = m_recipe.rowDye(i)) swatch->setFill(colorOf(dye->RGB));

    auto* combo = new QComboBox(row);
    combo->setGeometry(32, kRowControlTop, 220, kRowControlHeight);
    for (const TDyePigment& d : dyes) combo->addItem(qs(d.LabelJa));
    // Set before the signal is connected, so filling the combo does not count as the user choosing
    // a dye. The amount box below likewise gets its range and value before its callbacks.
    combo->setCurrentIndex(m_recipe.dyeIndexOfRow(i));
    connect(combo, &QComboBox::currentIndexChanged, this, [this, i](int index) { pigmentChanged(i, index); });

    auto* box = makeAmountBox(row, m_enterFilter);
    box->setGeometry(260, kRowControlTop, 80, kRowControlHeight);
    box->setRange(0, m_recipe.maxAmount());
    box->setValue(m_recipe.rows()[i].Weight);
    box->setOnChangeTracking([this, i](TNumberBox& b) { weightChanged(i, b); });
    box->setOnChange([this, i](TNumberBox& b) { weightChanged(i, b); });

    auto* unitLabel = new QLabel(unit, row);
    unitLabel->setGeometry(344, kRowControlTop, 24, kRowControlHeight);
    unitLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    auto* remove = makeButton("×", row);
    remove->setGeometry(372, kRowControlTop, 28, kRowControlHeight);
    remove->setEnabled(m_recipe.canDeleteRow());
    connect(remove, &QPushButton::clicked, this, [this, i] { deleteRow(i); });

    // Qt keeps a child added to an already visible parent hidden until it is shown.
    row->show();
    m_rowControls.push_back(row);
    m_rowNumberBoxes.push_back(box);
  }
  updateRecipeButtons();
}

void TfrmDyeSimulator::updateRecipeButtons()
{
  m_btnAddDye->setEnabled(m_recipe.canAddDye());
  // The unit buttons follow the recipe, also when a found recipe switched it to percent.
  (m_recipe.unitIsML() ? m_btnUnitML : m_btnUnitPct)->setChecked(true);
}

void TfrmDyeSimulator::updateDilutionText()
{
  m_lblDiluentInfo->setText(qs(m_recipe.diluentText()));
}

void TfrmDyeSimulator::updatePreview()
{
  // The swatch, both texts and the leather image come from this one prediction, so they cannot
  // disagree.
  const TDyeRGB c = m_recipe.predictedColor();
  m_shpSwatch->setFill(colorOf(c));
  m_lblHex->setText(qs(DyeRGBToHex(c)));
  m_lblRGB->setText(qs(DyeRGBText(c)));
  // The minimum guards against a tiny or empty image; the label scales its contents, so a larger
  // image still fits.
  const QSize size(std::max(kMinPreviewSide, m_imgPreview->width()), std::max(kMinPreviewSide, m_imgPreview->height()));
  m_preview = m_leather.tinted(size, c);
  m_imgPreview->setPixmap(QPixmap::fromImage(m_preview));
}

void TfrmDyeSimulator::restartPreviewTimer()
{
  // The delay counts from the latest change, so a run of keystrokes ends in one redraw of the
  // leather.
  m_previewTimer->stop();
  m_previewTimer->start();
}

void TfrmDyeSimulator::showDilution()
{
  // Without the flag, setting the value could call dilutionChanged(), which would write the box's
  // reading back into the recipe and restart the timer.
  m_suppressDilutionEvent = true;
  m_numDilution->setValue(m_recipe.dilution());
  m_suppressDilutionEvent = false;
}

void TfrmDyeSimulator::systemChanged(int index)
{
  // A combo box reports index -1 when nothing is selected.
  if (index < 0 || index >= int(m_dyeSystems.size())) return;
  if (!m_recipe.setSystem(m_dyeSystems[index].System)) return;
  // A new system starts at its own chart dilution, so a dilution typed for the previous one is
  // dropped.
  m_recipe.setDilution(m_dyeSystems[index].ChartDilution);
  showDilution();
  refreshAll();
  // The search works within the current system, so the cards on the other tab are out of date as
  // well.
  restartInverseTimer();
}

void TfrmDyeSimulator::unitToggled(bool ml)
{
  if (!m_recipe.setUnit(ml)) return;
  // The rebuild can run at once here, as in addDye(): the button that was clicked is not part of a
  // recipe row and survives it. It also renews the unit labels and the amount limits.
  refreshAll();
}

void TfrmDyeSimulator::addDye()
{
  if (!m_recipe.addDye()) return;
  refreshAll();
}

void TfrmDyeSimulator::resetRecipe()
{
  m_recipe.reset();
  showDilution();
  refreshAll();
}

void TfrmDyeSimulator::dilutionChanged()
{
  if (m_suppressDilutionEvent) return;
  m_recipe.setDilution(typedValue(*m_numDilution));
  // The thinner text is cheap and follows at once, while the image waits for the timer. The rows
  // are left alone.
  updateDilutionText();
  restartPreviewTimer();
}

void TfrmDyeSimulator::pigmentChanged(int row, int index)
{
  if (!m_recipe.setPigment(row, index)) return;
  queueRefreshAll();
}

void TfrmDyeSimulator::weightChanged(int row, TNumberBox& box)
{
  if (m_suppressWeightEvent) return;
  // From here on refreshAll() must not be used: it would delete the box the user is typing in.
  // That is why the other boxes are updated in place.
  if (!m_recipe.setWeight(row, typedValue(box))) return;
  // The other rows show their new amounts; the box being typed in keeps its text.
  m_suppressWeightEvent = true;
  // The flag is needed because setValue() can call this method again for another row, which would
  // change the recipe in the middle of the update.
  for (int i = 0; i < int(m_rowNumberBoxes.size()) && i < m_recipe.rowCount(); ++i) {
    if (i == row) continue;
    m_rowNumberBoxes[i]->setValue(m_recipe.rows()[i].Weight);
    m_rowNumberBoxes[i]->update();
  }
  m_suppressWeightEvent = false;
  updateDilutionText();
  restartPreviewTimer();
}

void TfrmDyeSimulator::deleteRow(int row)
{
  if (!m_recipe.deleteRow(row)) return;
  queueRefreshAll();
}

// --- second tab ------------------------------------------------------------------------------

TDyeRGB TfrmDyeSimulator::inverseTarget() const
{
  // The panel is the one source of the target; the HEX field and the RGB text are kept in step
  // with it.
  const QColor c = m_colorPanelInv->color();
  return {uint8_t(c.red()), uint8_t(c.green()), uint8_t(c.blue())};
}

void TfrmDyeSimulator::showInverseTarget()
{
  // Shows the start colour and then connects the inputs of this tab. It must run only once, since
  // another call would connect the handlers a second time.
  const TDyeRGB target = inverseTarget();
  m_suppressInvColorSync = true;
  m_edtInvHex->setText(qs(DyeRGBToHex(target)));
  m_suppressInvColorSync = false;
  m_lblInvRGB->setText(qs(DyeRGBText(target)));
  connect(m_colorPanelInv, &HsvColorPanel::colorChanged, this, &TfrmDyeSimulator::inverseColorChanged);
  m_colorPanelInv->setColorBox(m_cbColorInv);
  connect(m_edtInvHex, &QLineEdit::textChanged, this, &TfrmDyeSimulator::inverseHexChanged);
  connect(m_chkInvAllowDilution, &QCheckBox::toggled, this, &TfrmDyeSimulator::restartInverseTimer);
}

void TfrmDyeSimulator::restartInverseTimer()
{
  m_invTimer->stop();
  m_invTimer->start();
}

void TfrmDyeSimulator::inverseColorChanged()
{
  if (m_suppressInvColorSync) return;
  const TDyeRGB target = inverseTarget();
  // Panel and HEX field update each other, and the flag breaks the circle. Without it, writing the
  // text here would set the panel again through inverseHexChanged().
  m_suppressInvColorSync = true;
  m_edtInvHex->setText(qs(DyeRGBToHex(target)));
  m_suppressInvColorSync = false;
  m_lblInvRGB->setText(qs(DyeRGBText(target)));
  restartInverseTimer();
}

void TfrmDyeSimulator::inverseHexChanged()
{
  if (m_suppressInvColorSync) return;
  const auto parsed = ParseHexColor(m_edtInvHex->text().toStdString());
  // A half-typed code changes nothing: the panel, the RGB text and the cards keep the last valid
  // target until the text can be read again.
  if (!parsed) return;
  m_suppressInvColorSync = true;
  // With the flag set, the panel's signal does not rewrite the text the user is still typing.
  m_colorPanelInv->setColor(colorOf(*parsed));
  m_suppressInvColorSync = false;
  m_lblInvRGB->setText(qs(DyeRGBText(*parsed)));
  restartInverseTimer();
}

void TfrmDyeSimulator::runInverseSearch()
{
  // The three card frames stay; only their contents are deleted and made anew.
  for (QWidget* w : m_invCardControls) delete w;
  m_invCardControls.clear();
  m_invResults = InverseSearch(m_recipe.system(), m_chkInvAllowDilution->isChecked(), inverseTarget());
  // Counts from 0, so a best index of 1 marks card 3. An empty result equals no index, and no card
  // gets the star.
  const std::optional<int> best = BestInverseResult(m_invResults);
  for (int k = 2; k <= 4; ++k) buildInverseCard(k, m_invCards[k - 2], best == k - 2);
}

void TfrmDyeSimulator::buildInverseCard(int k, QFrame* card, bool best)
{
  const int w = card->width();
  const int inner = w - 16;
  // Controls must go through here: it shows them on a card that may already be visible and lists
  // them for deletion before the next search.
  auto keep = [this](QWidget* control) {
    control->show();
    m_invCardControls.push_back(control);
    return control;
  };
  auto label = [&](const QRect& at, const QString& text, int pixelSize, bool bold, const QColor& color) {
    QLabel* l = makeLabel(card, at, text, pixelSize, bold);
    if (color.isValid()) l->setStyleSheet(colorStyle(color));
    if (pixelSize > 0) shrinkToFit(l);
    keep(l);
    return l;
  };

  // y is the top of the next line and moves down as parts are added. For a reachable colour with
  // two dyes, the swatches are at 30, the dyes at 64 and 84, the dilution at 104 and the button at
  // 126. Four dyes and the out-of-reach line put the button at 186, ending at 214 of the card's
  // 260.
  int y = 6;
  label(QRect(8, y, inner, 22), qs(InverseCardTitle(k)), 13, true, QColor());
  y += 24;
  const TInverseResult& r = m_invResults[k - 2];
  // Returning here leaves the card without an apply button, so an empty result cannot be chosen.
  if (!r.HasResult) {
    label(QRect(8, y, inner, 22), "候補なし", 0, false, kDarkGray);
    return;
  }
  if (best) label(QRect(w - 70, 8, 62, 18), "★ 最適", 11, false, kGoldenrod)->setAlignment(Qt::AlignRight);

  // Takes y by reference and so lands on the current line: the target at 8 to 56, the arrow from
  // 58, the prediction at 74 to 122 and the colour difference from 128.
  auto swatch = [&](int x, const TDyeRGB& c) {
    auto* s = new ColorSwatch(kSwatchFrame, 3, card);
    s->setGeometry(x, y, 48, 28);
    s->setFill(colorOf(c));
    keep(s);
  };
  swatch(8, inverseTarget());
  label(QRect(58, y, 14, 28), "→", 0, false, QColor())->setAlignment(Qt::AlignCenter);
  swatch(74, r.PredictedRGB);
  const DeltaEGrade grade = GradeDeltaE(r.DeltaE);
  const QColor gradeColor =
      grade == DeltaEGrade::Close ? kForestGreen : (grade == DeltaEGrade::Fair ? kOrange : kCrimson);
  label(QRect(128, y, 50, 28), qs(DeltaEText(r.DeltaE)), 12, true, gradeColor)
      ->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  y += 34;

  if (r.OutOfGamut) {
    label(QRect(8, y, inner, 18), "届かない（最も近い色）", 10, false, kCrimson);
    y += 20;
  }
  for (const TInverseRecipeEntry& e : r.Recipe) {
    QLabel* line = label(QRect(8, y, inner, 18), qs(InverseRecipeLine(e)), 11, false, QColor());
    // Gives the line in full at normal size, as the label may have been shrunk to fit.
    line->setToolTip(line->text());
    y += 20;
  }
  label(QRect(8, y, inner, 18), qs(InverseDilutionText(r.Dilution)), 10, false, kDimGray);
  y += 22;

  auto* apply = makeButton("シミュレーションに適用", card);
  apply->setObjectName(QStringLiteral("btnApplyInv%1").arg(k));
  apply->setGeometry(8, y, inner, 28);
  // Captures the card number and not the result, which is looked up on the click. That stays
  // correct because runInverseSearch() replaces results and cards together.
  connect(apply, &QPushButton::clicked, this, [this, k] { applyInverseResult(k); });
  keep(apply);
}

void TfrmDyeSimulator::applyInverseResult(int k)
{
  // Keeps k - 2 within the indexes 0 to 2.
  if (k < 2 || k > 4) return;
  if (!m_recipe.applyInverseResult(m_invResults[k - 2])) return;
  // The applied result can bring its own dilution, so the box is rewritten from the recipe.
  showDilution();
  m_tabs->setCurrentWidget(m_tabSim);
  // Rebuilding at once is fine although a button's click is being handled, because refreshAll()
  // replaces the recipe rows and leaves the cards alone.
  refreshAll();
}

} // namespace skivora::ui

/*
 * Fills the dialog's lists from the thread catalogue and turns the chosen rows back into a thread
 * key and numbers. Row numbers double as indices into the series' Sites, Sizes and Colors, so each
 * list keeps the catalogue's order. A change of series refills sites, sizes and then colours,
 * because the colour codes shown depend on the chosen size; a change of size lists the colours
 * again. FUpdating mutes OnPreview while code fills the widgets, and a user's change of series or
 * size then ends in one preview. OnPreview has to be set before SetInitial, whose closing
 * ColorChange sends the first one.
 */
#include "tools/ui/TThreadPickerForm.h"

#include "platform/NumberText.h"
#include "stitching/ThreadCatalog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <cmath>

namespace skivora::ui {
namespace {

// A row holds the swatch with 3 pixels above and below: 3 + 20 + 3 = 26. FillColors places the
// swatch and the caption by these sizes, so they change together.
constexpr int kItemHeight = 26;
constexpr int kSwatchWidth = 72;
constexpr int kSwatchHeight = 20;
// The frame round every swatch, so that a white thread shows on the white list.
constexpr QRgb kSwatchFrame = 0xFF808080;
// A size is chosen for a diameter this close.
constexpr float kDiameterTolerance = 0.001f;
// What a box reads as when its text is no number.
constexpr float kDefaultCycleMm = 1260.0f;
constexpr float kDefaultLeatherMm = 2.0f;

QColor qcolor(TAlphaColor c)
{
  return QColor(redOf(c), greenOf(c), blueOf(c), alphaOf(c));
}

// An index outside the catalogue, such as the -1 of a combo box without a choice, gives a default
// series, so callers can pass currentIndex() on unchecked.
TThreadSeriesInfo seriesAt(int index)
{
  TThreadSeriesInfo info;
  if (index >= 0 && index < ThreadSeriesCount()) GetThreadSeries(index, info);
  return info;
}

// The boxes' validator lets an empty text or one with several dots through, so the text may still
// not be a number; the fallback covers that and values that are not finite.
float numberOr(const QLineEdit* box, float fallback)
{
  const auto v = parseNumber(box->text().toStdString());
  return v && std::isfinite(*v) ? float(*v) : fallback;
}

// Case is ignored, so "a12" finds "A12". The byte lengths must agree as well, which keeps apart
// characters that fold to the same letter but differ in UTF-8 length, such as the Kelvin sign
// (three bytes) and k (one).
bool sameCode(const std::string& a, const std::string& b)
{
  return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0 && a.size() == b.size();
}

} // namespace

TThreadPickerForm::TThreadPickerForm(QWidget* owner, MainWindowFrame& frame, std::string langId, bool hideStrokeLines)
    : QDialog(owner), m_frame(frame), m_langId(std::move(langId))
{
  setObjectName("ThreadPickerForm");
  BuildUI(hideStrokeLines);
}

QString TThreadPickerForm::text(const char* key, const char* english) const
{
  return m_frame.windowText(QString::fromLatin1(key), QString::fromUtf8(english));
}

QLabel* TThreadPickerForm::AddLabel(const QString& caption)
{
  return new QLabel(caption, this);
}

// Creates the widgets, connects them and only then fills the lists. The hide box gets its state
// before its handler is connected, so opening the dialog does not call OnHideStrokes.
void TThreadPickerForm::BuildUI(bool hideStrokeLines)
{
  setWindowTitle(text("threadPickerTitle", "Thread Catalog"));
  setSizeGripEnabled(true);
  resize(460, 568);
  if (parentWidget()) {
    const QRect owner = parentWidget()->window()->geometry();
    // Centres the dialog on the owner's window: 230 and 284 are half of the 460 x 568 set above,
    // so the three numbers pairs must change together.
    move(owner.center() - QPoint(230, 284));
  }

  // A grid of captions and boxes: each caption as wide as its translation needs.
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(12, 12, 12, 12);
  FSeriesCmb = new QComboBox(this);
  FSeriesCmb->setObjectName("FSeriesCmb");
  grid->addWidget(AddLabel(text("threadSeries", "Brand / thread")), 0, 0);
  grid->addWidget(FSeriesCmb, 0, 1, 1, 3);
  FSiteCmb = new QComboBox(this);
  FSiteCmb->setObjectName("FSiteCmb");
  FSiteCmb->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  btnProductPage = new QPushButton(text("goToProductPage", "Go To Product Page"), this);
  btnProductPage->setObjectName("goToProductPage");
  grid->addWidget(AddLabel(text("threadWebSite", "Web site")), 1, 0);
  grid->addWidget(FSiteCmb, 1, 1);
  grid->addWidget(btnProductPage, 1, 2, 1, 2);
  FSizeCmb = new QComboBox(this);
  FSizeCmb->setObjectName("FSizeCmb");
  grid->addWidget(AddLabel(text("threadSize", "Thickness")), 2, 0);
  grid->addWidget(FSizeCmb, 2, 1, 1, 3);
  FColorList = new QListWidget(this);
  FColorList->setObjectName("FColorList");
  FColorList->setMinimumHeight(240);
  grid->addWidget(FColorList, 3, 0, 1, 4);
  grid->setRowStretch(3, 1);
  FInfoLbl = new QLabel(this);
  FInfoLbl->setObjectName("FInfoLbl");
  FInfoLbl->setWordWrap(true);
  grid->addWidget(FInfoLbl, 4, 0, 1, 4);

  const auto numberBox = [this](const char* name) {
    auto* box = new QLineEdit(this);
    box->setObjectName(name);
    box->setFixedWidth(90);
    box->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9.]*"), box));
    // textEdited fires for the user's typing but not for setText, so the numbers written by
    // SetInitial and ColorChange raise no preview from here.
    connect(box, &QLineEdit::textEdited, this, [this] { TriggerPreview(); });
    return box;
  };
  FCycleEd = numberBox("FCycleEd");
  FLeatherEd = numberBox("FLeatherEd");
  grid->addWidget(AddLabel(text("threadCycleMm", "Cycle length (mm)")), 5, 0);
  grid->addWidget(FCycleEd, 5, 1, Qt::AlignLeft);
  grid->addWidget(AddLabel(text("leatherThicknessMm", "Leather thickness (mm)")), 5, 2);
  grid->addWidget(FLeatherEd, 5, 3);
  FStartCmb = new QComboBox(this);
  FStartCmb->setObjectName("FStartCmb");
  // The position in this list carries the value: entry i stands for a start phase of 0.5 - 0.1 *
  // i. SetInitial and SelectedStartPhase both rely on this order and spacing.
  FStartCmb->addItems({"5 : 5", "4 : 6", "3 : 7", "2 : 8", "1 : 9", "0 : 10"});
  FStartCmb->setCurrentIndex(0);
  grid->addWidget(AddLabel(text("threadStartPos", "Starting position")), 6, 0);
  grid->addWidget(FStartCmb, 6, 1, 1, 3);
  FHideChk = new QCheckBox(text("chkHideStrokeLines", "Hide drawing lines"), this);
  FHideChk->setObjectName("chkHideStrokeLines");
  FHideChk->setChecked(hideStrokeLines);
  grid->addWidget(FHideChk, 7, 0, 1, 4);
  btnOK = new QPushButton(text("commonOK", "OK"), this);
  btnOK->setObjectName("commonOK");
  btnOK->setDefault(true);
  btnCancel = new QPushButton(text("btnCancel", "Cancel"), this);
  btnCancel->setObjectName("btnCancel");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  grid->addLayout(buttons, 8, 0, 1, 4);

  connect(FSeriesCmb, &QComboBox::currentIndexChanged, this, [this] { SeriesChange(); });
  connect(FSizeCmb, &QComboBox::currentIndexChanged, this, [this] { SizeChange(); });
  connect(FColorList, &QListWidget::currentRowChanged, this, [this] { ColorChange(); });
  connect(FStartCmb, &QComboBox::currentIndexChanged, this, [this] { TriggerPreview(); });
  connect(FHideChk, &QCheckBox::toggled, this, [this](bool on) {
    if (OnHideStrokes) OnHideStrokes(on);
  });
  connect(FSiteCmb, &QComboBox::currentIndexChanged, this, [this] { UpdateProductPage(); });
  connect(btnProductPage, &QPushButton::clicked, this, [this] { ProductPageClick(); });
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

  // The handlers are already connected, and the first item added to an empty combo box becomes
  // current and fires them. The flag keeps that from reaching OnPreview before the dialog is
  // filled.
  FUpdating = true;
  for (int i = 0; i < ThreadSeriesCount(); ++i)
    FSeriesCmb->addItem(QString::fromStdString(ThreadSeriesDisplayName(seriesAt(i), m_langId)));
  FSeriesCmb->setCurrentIndex(0);
  FillSites();
  FillSizes();
  FillColors();
  FUpdating = false;
}

// Stripes are drawn for a thread that is not solid and has cycle colours; a solid one, or one with
// an empty cycle, gets its single colour.
QImage TThreadPickerForm::MakeSwatchBitmap(const TThreadColorInfo& color)
{
  QImage image(kSwatchWidth, kSwatchHeight, QImage::Format_ARGB32);
  const size_t n = color.Cycle.size();
  const bool stripes = color.Kind != TThreadKind::tkSolid && n > 0;
  if (!stripes) image.fill(qcolor(color.Color));
  QPainter p(&image);
  for (size_t i = 0; stripes && i < n; ++i) {
    // Both edges come from the same integer formula, so each stripe starts where the last one
    // ended and the rounding never leaves a gap. Five colours on 72 pixels give the edges 0, 14,
    // 28, 43, 57 and 72, that is widths of 14, 14, 15, 14 and 15.
    const int x0 = int(kSwatchWidth * i / n);
    const int x1 = int(kSwatchWidth * (i + 1) / n);
    p.fillRect(x0, 0, x1 - x0, kSwatchHeight, qcolor(color.Cycle[i]));
  }
  p.setPen(QColor::fromRgba(kSwatchFrame));
  p.setBrush(Qt::NoBrush);
  // drawRect with a one pixel pen covers one pixel more than the size given, so the right and
  // bottom lines need the -1 to fall inside the image.
  p.drawRect(0, 0, kSwatchWidth - 1, kSwatchHeight - 1);
  return image;
}

void TThreadPickerForm::FillSites()
{
  FSiteCmb->clear();
  // The loop binds to a member of the returned series, which keeps that temporary alive until the
  // loop ends.
  for (const TThreadSiteInfo& site : seriesAt(FSeriesCmb->currentIndex()).Sites)
    FSiteCmb->addItem(QString::fromStdString(ThreadSiteDisplayName(site, m_langId)));
  if (FSiteCmb->count() > 0) FSiteCmb->setCurrentIndex(0);
  // Shop names are long and the box shares its column with narrow boxes: it is kept as wide as
  // its longest name, and the dialog widens where it must.
  FSiteCmb->setMinimumWidth(FSiteCmb->sizeHint().width());
  // Called directly as well as through the box's signal: when a series without sites follows
  // another without sites, the index stays at -1 and no signal comes to set the button.
  UpdateProductPage();
}

void TThreadPickerForm::UpdateProductPage()
{
  const std::vector<TThreadSiteInfo> sites = seriesAt(FSeriesCmb->currentIndex()).Sites;
  const int index = FSiteCmb->currentIndex();
  btnProductPage->setEnabled(index >= 0 && index < int(sites.size()) && !sites[size_t(index)].URL.empty());
}

// The middle size is preselected, the lower one of two: four sizes give index (4 - 1) / 2 = 1,
// five give 2. A series without sizes leaves the index at -1.
void TThreadPickerForm::FillSizes()
{
  FSizeCmb->clear();
  const TThreadSeriesInfo series = seriesAt(FSeriesCmb->currentIndex());
  for (int i = 0; i < int(series.Sizes.size()); ++i)
    FSizeCmb->addItem(QString::fromStdString(ThreadSizeDisplayName(series, i, m_langId)));
  if (FSizeCmb->count() > 0) FSizeCmb->setCurrentIndex((FSizeCmb->count() - 1) / 2);
}

// Reads the current size for the code prefix, so FillSizes has to run first. Clearing the list
// drops the current row and can run ColorChange; callers hold FUpdating so that no preview goes
// out with the choice half made, and they restore the row themselves if it is to survive.
void TThreadPickerForm::FillColors()
{
  FColorList->setUpdatesEnabled(false);
  FColorList->clear();
  const int index = FSeriesCmb->currentIndex();
  if (index >= 0) {
    const TThreadSeriesInfo series = seriesAt(index);
    for (const TThreadColorInfo& color : series.Colors) {
      auto* item = new QListWidgetItem(FColorList);
      item->setSizeHint(QSize(0, kItemHeight));
      auto* row = new QWidget;
      // The row widget lies over its list item; without this it would take the clicks and the item
      // would not be selected.
      row->setAttribute(Qt::WA_TransparentForMouseEvents);
      auto* swatch = new QLabel(row);
      swatch->setGeometry(6, 3, kSwatchWidth, kSwatchHeight);
      swatch->setPixmap(QPixmap::fromImage(MakeSwatchBitmap(color)));
      auto* caption = new QLabel(row);
      caption->setObjectName("caption");
      caption->setGeometry(88, 3, 320, kSwatchHeight);
      caption->setText(QString::fromStdString(ThreadColorCodeWithPrefix(series, FSizeCmb->currentIndex(), color.Code) +
                                              "   " + color.Name));
      // The list owns the row widget from here on and deletes it with the item, so clear() above
      // frees the earlier rows.
      FColorList->setItemWidget(item, row);
    }
  }
  FColorList->setUpdatesEnabled(true);
}

// Also runs nested inside SetInitial and BuildUI when they set the series. Restoring the former
// flag, not false, keeps their previews muted. The new list starts without a chosen colour, so
// SelectedCode is empty until one is picked.
void TThreadPickerForm::SeriesChange()
{
  const bool was = FUpdating;
  FUpdating = true;
  FillSites();
  FillSizes();
  FillColors();
  FUpdating = was;
  TriggerPreview();
}

// Lists the colours again because their codes carry the size's prefix, and puts the same row back,
// as a size does not change which colours there are. When FUpdating is already set, the caller
// lists the colours itself.
void TThreadPickerForm::SizeChange()
{
  if (!FUpdating) {
    const int row = FColorList->currentRow();
    FUpdating = true;
    FillColors();
    if (row >= 0 && row < FColorList->count()) FColorList->setCurrentRow(row);
    FUpdating = false;
  }
  TriggerPreview();
}

// Adapts the info text and the boxes to the chosen colour. With no colour chosen, the text is
// emptied and the boxes stay as they were.
void TThreadPickerForm::ColorChange()
{
  FInfoLbl->clear();
  const int seriesIndex = FSeriesCmb->currentIndex();
  const int colorIndex = FColorList->currentRow();
  if (seriesIndex >= 0 && colorIndex >= 0) {
    const TThreadSeriesInfo series = seriesAt(seriesIndex);
    if (colorIndex < int(series.Colors.size())) {
      const TThreadColorInfo& color = series.Colors[size_t(colorIndex)];
      const bool solid = color.Kind == TThreadKind::tkSolid;
      if (color.Kind == TThreadKind::tkGradient)
        FInfoLbl->setText(text("threadKindGradient", "A gradient thread. Starting at 5:5 keeps it smooth; starting "
                                                     "nearer the middle makes two colours alternate."));
      else if (color.Kind == TThreadKind::tkSequence)
        FInfoLbl->setText(text("threadKindSequence", "A multicolour thread: the colours follow one another."));
      else
        FInfoLbl->setText(text("threadKindSolid", "A solid colour thread."));
      FLeatherEd->setEnabled(!solid);
      FStartCmb->setEnabled(!solid);
      // The key has the same form as SelectedCode returns, series and code joined by a colon. The
      // 0 passed in marks a thread with no length of its own: a known 850 is shown and locked,
      // while 0 leads to the last branch, where the initial length can be edited.
      const float own = ThreadCycleLength(series.Key + ":" + color.Code, 0.0f);
      if (solid) {
        FCycleEd->setText("0");
        FCycleEd->setEnabled(false);
      } else if (own > 0.0f) {
        FCycleEd->setText(QString::fromStdString(formatFixed(own, 0)));
        FCycleEd->setEnabled(false);
      } else {
        FCycleEd->setText(QString::fromStdString(formatFixed(FInitialCycleMm, 0)));
        FCycleEd->setEnabled(true);
      }
    }
  }
  TriggerPreview();
}

// The single gate for previews: each change passes here, and nothing goes out while FUpdating is
// set or no callback is assigned.
void TThreadPickerForm::TriggerPreview()
{
  if (!FUpdating && OnPreview) OnPreview();
}

void TThreadPickerForm::ProductPageClick()
{
  const int seriesIndex = FSeriesCmb->currentIndex();
  const int siteIndex = FSiteCmb->currentIndex();
  if (seriesIndex < 0 || siteIndex < 0) return;
  const TThreadSeriesInfo series = seriesAt(seriesIndex);
  if (siteIndex >= int(series.Sites.size())) return;
  const std::string& url = series.Sites[size_t(siteIndex)].URL;
  if (!url.empty() && OnOpenUrl) OnOpenUrl(url);
}

// Applies the series, then the colour, then the size, all muted, and ends in one ColorChange that
// sets the boxes and sends one preview. An unknown series leaves the current one; an unknown code
// leaves no colour chosen.
void TThreadPickerForm::SetInitial(const std::string& threadCode, float diameterMm, float cycleMm, float leatherMm,
                                   float startPhase)
{
  FUpdating = true;
  // Stored before any colour is selected, because ColorChange writes this length into the box for
  // threads without their own.
  FInitialCycleMm = cycleMm;
  FCycleEd->setText(QString::fromStdString(formatFixed(cycleMm, 0)));
  FLeatherEd->setText(QString::fromStdString(formatFixed(leatherMm, 1)));
  // The reverse of SelectedStartPhase: a phase of 0.2 gives (0.5 - 0.2) * 10 = 3, the entry "2 :
  // 8". A phase of 0.25 gives 2.5, which rounds to 2. Results outside the list keep the present
  // entry.
  const double start = std::nearbyint((0.5 - double(startPhase)) * 10.0); // halves to even
  if (start >= 0 && start < FStartCmb->count()) FStartCmb->setCurrentIndex(int(start));
  // Splits at the first colon, so a code may contain one but a series key may not. Without a colon
  // neither series nor colour is touched.
  const size_t colon = threadCode.find(':');
  if (colon != std::string::npos) {
    const int index = FindThreadSeries(threadCode.substr(0, colon));
    if (index >= 0) {
      FSeriesCmb->setCurrentIndex(index);
      // Setting the index fires SeriesChange only if it differs from the current one. Filling
      // again here clears the old colour in either case.
      FillSites();
      FillSizes();
      FillColors();
      const std::string code = threadCode.substr(colon + 1);
      const TThreadSeriesInfo series = seriesAt(index);
      for (size_t i = 0; i < series.Colors.size(); ++i)
        if (sameCode(series.Colors[i].Code, code)) {
          FColorList->setCurrentRow(int(i));
          break;
        }
    }
  }
  if (diameterMm > 0.0f) {
    const TThreadSeriesInfo series = seriesAt(std::max(FSeriesCmb->currentIndex(), 0));
    for (size_t i = 0; i < series.Sizes.size(); ++i)
      if (std::fabs(series.Sizes[i].Diameter - diameterMm) <= kDiameterTolerance) {
        if (int(i) != FSizeCmb->currentIndex()) {
          // The codes carry the size's prefix: list them again for it, the colour kept.
          const int row = FColorList->currentRow();
          FSizeCmb->setCurrentIndex(int(i));
          FillColors();
          if (row >= 0 && row < FColorList->count()) FColorList->setCurrentRow(row);
        }
        break;
      }
  }
  FUpdating = false;
  ColorChange();
}

std::string TThreadPickerForm::SelectedCode() const
{
  const int seriesIndex = FSeriesCmb->currentIndex();
  const int colorIndex = FColorList->currentRow();
  if (seriesIndex < 0 || colorIndex < 0) return {};
  const TThreadSeriesInfo series = seriesAt(seriesIndex);
  if (colorIndex >= int(series.Colors.size())) return {};
  return series.Key + ":" + series.Colors[size_t(colorIndex)].Code;
}

// Returns 0 when no size is chosen; SetInitial reads a diameter of 0 as no wish and keeps the
// default size.
float TThreadPickerForm::SelectedDiameter() const
{
  const int sizeIndex = FSizeCmb->currentIndex();
  const TThreadSeriesInfo series = seriesAt(FSeriesCmb->currentIndex());
  if (sizeIndex < 0 || sizeIndex >= int(series.Sizes.size())) return 0.0f;
  return series.Sizes[size_t(sizeIndex)].Diameter;
}

float TThreadPickerForm::SelectedCycleMm() const
{
  return FCycleEd->isEnabled() ? numberOr(FCycleEd, kDefaultCycleMm) : FInitialCycleMm;
}

float TThreadPickerForm::SelectedLeatherMm() const
{
  return numberOr(FLeatherEd, kDefaultLeatherMm);
}

float TThreadPickerForm::SelectedStartPhase() const
{
  // Entry 3 gives 0.5 - 0.3 = 0.2. The lower bound keeps float rounding from turning the last
  // entry, 0.5 - 0.5, into a value just below zero.
  return std::max(0.5f - 0.1f * float(FStartCmb->currentIndex()), 0.0f);
}

} // namespace skivora::ui

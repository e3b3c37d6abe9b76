/*
 * Keeps named sets of letter stamps in a settings file and works out from the selected set what a
 * typed text needs. prepareToShow() reloads the list before a showing; the main page picks a set
 * and calculates, and the editor page turns one set into grid rows and back. FFontSets owns the
 * sets, and the combo box holds pointers to them in the same order, so both must change together.
 * Add, edit, rename, delete and import change the list in memory first, write the file at once,
 * and undo the change if the write fails.
 */
#include "generators/ui/TfrmLetterStampSimulator.h"

#include "document/FileReplace.h"
#include "document/SharedSideFile.h"
#include "document/ui/NumberBox.h"
#include "io/ui/ExchangePrompts.h"
#include "platform/Guid.h"
#include "translations/PhraseFormat.h"
#include "translations/ToldMessage.h"

#include <QComboBox>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <charconv>
#include <utility>

namespace skivora::ui {
namespace {

constexpr const char* kFileFilter = "Letter stamp file for Skivora (*.skls)";

QString fromUtf16(const std::u16string& text)
{
  return QString::fromStdU16String(text);
}

// Returns the widget with its own type, so that it can be created, named and added to a layout in
// one expression.
template <class T> T* named(T* widget, const char* name)
{
  widget->setObjectName(name);
  return widget;
}

QPushButton* button(QWidget* parent, const char* name, const char* caption)
{
  return named(new QPushButton(QString::fromUtf8(caption), parent), name);
}

// A width in its shortest decimal form ("3", "4.5"), '.' whatever the locale.
QString widthText(float width)
{
  // A float in its shortest form fits easily in 32 characters. to_chars() writes no terminating
  // zero, so the length comes from the returned end pointer.
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, width);
  return QString::fromLatin1(text, int(result.ptr - text));
}

std::filesystem::path pathOf(const QString& file)
{
  // Goes through UTF-16, so names outside the local 8-bit code page survive on Windows.
  return std::filesystem::path(file.toStdU16String());
}

} // namespace

TfrmLetterStampSimulator::TfrmLetterStampSimulator(QWidget* parent)
    : QDialog(parent), m_prompts(makeModalExchangePrompts(this))
{
  setObjectName("frmLetterStampSimulator");
  setWindowTitle("Letter Stamp Simulator");
  resize(720, 640);
  auto* layout = new QVBoxLayout(this);
  m_pages = new QStackedWidget(this);
  // The order of these two calls fixes the page numbers: 0 is the main page and 1 the editor, as
  // showMainPage(), showEditorPage() and onEditorPage() expect.
  m_pages->addWidget(buildMainPage());
  m_pages->addWidget(buildEditorPage());
  layout->addWidget(m_pages);
  // Must follow buildEditorPage(): it gives each grid cell its item, and the methods that fill or
  // read the grid use item() without a null test.
  clearGrid();
  // No set is loaded before prepareToShow(), so there is nothing to edit, rename, delete or
  // calculate with yet.
  enableSetButtons(false);
  btnLS_MakePlaceholder->setEnabled(false);
}

TfrmLetterStampSimulator::~TfrmLetterStampSimulator() = default;

QWidget* TfrmLetterStampSimulator::buildMainPage()
{
  auto* page = named(new QWidget(this), "tabLS_Main");
  auto* column = new QVBoxLayout(page);
  auto* bar = new QHBoxLayout();
  lblLS_FontSet = named(new QLabel("Font Set Name: ", page), "lblLS_FontSet");
  cmbLS_FontSet = named(new QComboBox(page), "cmbLS_FontSet");
  cmbLS_FontSet->setMinimumWidth(180);
  btnLS_AddFont = button(page, "btnLS_AddFont", "Add");
  btnLS_EditFont = button(page, "btnLS_EditFont", "Edit");
  btnLS_Rename = button(page, "btnLS_Rename", "Rename");
  btnLS_DeleteFont = button(page, "btnLS_DeleteFont", "Delete");
  btnLS_Import = button(page, "btnLS_Import", "Import");
  btnLS_Export = button(page, "btnLS_Export", "Export");
  for (QWidget* w : std::initializer_list<QWidget*>{lblLS_FontSet, cmbLS_FontSet, btnLS_AddFont, btnLS_EditFont,
                                                    btnLS_Rename, btnLS_DeleteFont})
    bar->addWidget(w);
  bar->addStretch();
  bar->addWidget(btnLS_Import);
  bar->addWidget(btnLS_Export);
  column->addLayout(bar);

  auto* sizes = new QHBoxLayout();
  const auto numberBox = [page](const char* name, double value) {
    auto* box = named(new TNumberBox(page), name);
    box->setDecimalDigits(1);
    box->setRange(-10000, 10000);
    box->setValue(value);
    box->setFixedWidth(90);
    return box;
  };
  nbLS_LetterHeight = numberBox("nbLS_LetterHeight", 7);
  nbLS_LineGap = numberBox("nbLS_LineGap", 0);
  sizes->addWidget(named(new QLabel("Stamp Height (mm): ", page), "lblLS_StampHeight"));
  sizes->addWidget(nbLS_LetterHeight);
  sizes->addWidget(named(new QLabel("Gap Between Lines: ", page), "lblLS_GapBetweenLines"));
  sizes->addWidget(nbLS_LineGap);
  sizes->addStretch();
  column->addLayout(sizes);

  column->addWidget(named(new QLabel("Stamp Text: ", page), "lblLS_StampText"));
  QFont memoFont("Arial");
  memoFont.setPointSize(18);
  memoText = named(new QPlainTextEdit(page), "memoText");
  memoText->setFont(memoFont);
  memoText->setMaximumHeight(140);
  column->addWidget(memoText);

  auto* actions = new QHBoxLayout();
  btnLS_Calc = button(page, "btnLS_Calc", "Calculate");
  btnLS_MakePlaceholder = button(page, "btnLS_MakePlaceholder", "Create Frame");
  actions->addWidget(btnLS_Calc);
  actions->addWidget(btnLS_MakePlaceholder);
  actions->addStretch();
  column->addLayout(actions);

  memoUsage = named(new QPlainTextEdit(page), "memoUsage");
  memoUsage->setFont(memoFont);
  memoUsage->setReadOnly(true);
  column->addWidget(memoUsage, 1);

  connect(btnLS_AddFont, &QPushButton::clicked, this, [this] { btnLS_AddFontClick(); });
  connect(btnLS_EditFont, &QPushButton::clicked, this, [this] { btnLS_EditFontClick(); });
  connect(btnLS_Rename, &QPushButton::clicked, this, [this] { btnLS_RenameClick(); });
  connect(btnLS_DeleteFont, &QPushButton::clicked, this, [this] { btnLS_DeleteFontClick(); });
  connect(btnLS_Import, &QPushButton::clicked, this, [this] { btnLS_ImportClick(); });
  connect(btnLS_Export, &QPushButton::clicked, this, [this] { btnLS_ExportClick(); });
  connect(btnLS_Calc, &QPushButton::clicked, this, [this] { calcUsage(); });
  connect(btnLS_MakePlaceholder, &QPushButton::clicked, this, [this] { btnLS_MakePlaceholderClick(); });
  // Fires for changes made by code too, such as the first entry added, clear() and removeItem().
  // The handler therefore has to cope with an empty selection, and sets must outlive their combo
  // entries.
  connect(cmbLS_FontSet, &QComboBox::currentIndexChanged, this, [this] { cmbLS_FontSetChange(); });
  return page;
}

QWidget* TfrmLetterStampSimulator::buildEditorPage()
{
  auto* page = named(new QWidget(this), "tabLS_EditFont");
  auto* column = new QVBoxLayout(page);
  auto* nameRow = new QHBoxLayout();
  nameRow->addWidget(named(new QLabel("Font Name:", page), "lblLS_FontFace"));
  edFontName = named(new QLineEdit("Arial", page), "edFontName");
  nameRow->addWidget(edFontName, 1);
  column->addLayout(nameRow);

  sgrid = named(new QTableWidget(kGridRows, 3, page), "sgrid");
  sgrid->horizontalHeader()->setStretchLastSection(true);
  column->addWidget(sgrid, 1);

  auto* buttons = new QHBoxLayout();
  btnLS_Save = button(page, "btnLS_Save", "Save");
  btnLS_SaveAs = button(page, "btnLS_SaveAs", "Save As...");
  btnLS_Close = button(page, "btnLS_Close", "Close");
  buttons->addWidget(btnLS_Save);
  buttons->addWidget(btnLS_SaveAs);
  buttons->addStretch();
  buttons->addWidget(btnLS_Close);
  column->addLayout(buttons);

  connect(btnLS_Save, &QPushButton::clicked, this, [this] { btnLS_SaveClick(false); });
  connect(btnLS_SaveAs, &QPushButton::clicked, this, [this] { btnLS_SaveClick(true); });
  connect(btnLS_Close, &QPushButton::clicked, this, [this] { btnLS_CloseClick(); });
  // itemChanged also comes when code writes a cell. Only changes made while m_fillingGrid is off
  // count as the user's, so each method that fills the grid raises that flag first.
  connect(sgrid, &QTableWidget::itemChanged, this, [this] {
    if (!m_fillingGrid) FIsModified = true;
  });
  // textEdited comes from typing only, not from setText(), so LoadFontSetIntoGrid() sets the
  // grid's font itself.
  connect(edFontName, &QLineEdit::textEdited, this, [this](const QString& face) { sgrid->setFont(QFont(face)); });
  return page;
}

// Takes ownership and destroys the prompts used until now, so no dialog of theirs may still be
// open.
void TfrmLetterStampSimulator::setPrompts(std::unique_ptr<ExchangePrompts> prompts)
{
  m_prompts = std::move(prompts);
}

// Asks m_texts for the phrase first. Without m_texts, or when it answers with an empty string, the
// English text is filled in with the same arguments, so a missing translation still gives a
// readable message.
QString TfrmLetterStampSimulator::text(const std::string& key, const QString& english,
                                       const std::vector<PhraseArg>& args) const
{
  const QString shown = m_texts ? m_texts(key, args) : QString();
  if (!shown.isEmpty()) return shown;
  return QString::fromStdString(formatPhrase(english.toStdString(), english.toStdString(), args));
}

QString TfrmLetterStampSimulator::toldError(const std::exception& e) const
{
  // The lookup passes no arguments and gives an empty string when m_texts is not set.
  return QString::fromStdString(
      toldText(e, [this](const std::string& key) { return m_texts ? m_texts(key, {}).toStdString() : std::string(); }));
}

void TfrmLetterStampSimulator::showMainPage()
{
  m_pages->setCurrentIndex(0);
}

void TfrmLetterStampSimulator::showEditorPage()
{
  m_pages->setCurrentIndex(1);
}

bool TfrmLetterStampSimulator::onEditorPage() const
{
  return m_pages->currentIndex() == 1;
}

// Covers the buttons that act on the selected set. Add, Import and Export stay enabled, as they
// work with an empty list too.
void TfrmLetterStampSimulator::enableSetButtons(bool enabled)
{
  for (QPushButton* b : {btnLS_EditFont, btnLS_DeleteFont, btnLS_Rename, btnLS_Calc}) b->setEnabled(enabled);
}

// To be called before each showing: it drops the sets in memory, reads the settings file again and
// returns to the main page.
void TfrmLetterStampSimulator::prepareToShow()
{
  clearFontSets();
  // Other windows may save sets while this one is open: writes merge with the file as read here.
  rememberLetterStampFile(getFilename(), m_fileBaseline);
  loadAllFontSets(getFilename());
  showMainPage();
  // Otherwise a "Create Frame" from an earlier showing would still seem to be wanted after this
  // one is cancelled.
  FFrameCreate = false;
}

std::filesystem::path TfrmLetterStampSimulator::getFilename() const
{
  return FAppDataPath / kLetterStampFileName;
}

void TfrmLetterStampSimulator::addToCombo(TLS_FontSet& set)
{
  // The entry carries the set's address. FFontSets holds the sets by unique_ptr, so the address
  // stays good when the list grows or shifts, but the entry has to go before the set is destroyed.
  cmbLS_FontSet->addItem(QString::fromStdString(set.Name), QVariant::fromValue(static_cast<void*>(&set)));
}

// Labels are worked out for the whole list at once, so one added, removed or renamed set calls for
// a new pass over all entries.
void TfrmLetterStampSimulator::showSetLabels()
{
  // The combo holds the sets in list order.
  const std::vector<std::string> labels = fontSetLabels(FFontSets);
  for (int i = 0; i < cmbLS_FontSet->count() && size_t(i) < labels.size(); ++i)
    cmbLS_FontSet->setItemText(i, QString::fromStdString(labels[size_t(i)]));
}

// Serves both opening and importing, told apart by the path. It adds to the list and does not
// clear it, so prepareToShow() calls clearFontSets() first. A file that cannot be read is reported
// and leaves the list as it was.
void TfrmLetterStampSimulator::loadAllFontSets(const std::filesystem::path& file)
{
  const bool settingsFile = file == getFilename();
  // Only a fresh read of the settings file may forget its unkept bytes. An import must not, or the
  // next save would replace the damaged file without a copy.
  if (settingsFile) m_unkeptDamage.reset();
  LetterStampFileContent content;
  try {
    content = readLetterStampFile(file);
  } catch (const FileIoError& e) {
    m_prompts->showError(toldError(e));
    return;
  }
  // A file that does not exist yet is no error: the list stays as it is and the size boxes keep
  // their values.
  if (!content.exists) return;
  // The settings file holds every window's sets, also two of one name; an import adds only the
  // sets whose names are new.
  int repeated = 0;
  if (content.isObject) {
    // Sizes the file does not give fall back to 7 and 0, the values the boxes start with. An
    // import replaces the sizes too, which is why btnLS_ImportClick() remembers them.
    nbLS_LetterHeight->setValue(content.letterHeight.value_or(7.0));
    nbLS_LineGap->setValue(content.gap.value_or(0.0));
    const size_t before = FFontSets.items.size();
    for (auto& set : content.sets) {
      if (!settingsFile) {
        const auto sameName = [&set](const auto& loaded) { return loaded->Name == set->Name; };
        // Found anew for each set, because push_back() below may move the vector's storage and
        // invalidate iterators.
        const auto firstOfFile = FFontSets.items.begin() + std::ptrdiff_t(before);
        // Counts only names met earlier among the sets added from this file. With A in the list
        // and a file of B, B, A, the first B is added, the second is counted and skipped, and A is
        // skipped without being counted, so the user is told of 1.
        if (std::any_of(firstOfFile, FFontSets.items.end(), sameName)) ++repeated;
        if (std::any_of(FFontSets.items.begin(), FFontSets.items.end(), sameName)) continue;
        // A set exported from here and renamed since is another set now.
        for (const auto& loaded : FFontSets.items)
          if (loaded->Id == set->Id) set->Id = NewGuidString();
      }
      FFontSets.items.push_back(std::move(set));
      // The set has been moved from, so the entry must point at the list's own element.
      addToCombo(*FFontSets.items.back());
    }
    showSetLabels();
    if (cmbLS_FontSet->count() > 0 && cmbLS_FontSet->currentIndex() < 0) cmbLS_FontSet->setCurrentIndex(0);
    enableSetButtons(cmbLS_FontSet->count() > 0);
  }
  // Messages are gathered and shown in one box at the end, after the readable sets are in the
  // list.
  QStringList told;
  if (content.skippedSets + content.skippedStamps + repeated > 0)
    told << text("LS_fileSkipped",
                 "Some font sets or stamps in the file could not be read and were skipped: %d sets, %d stamps, %d "
                 "sets of a name used before.",
                 {content.skippedSets, content.skippedStamps, repeated});
  // A damaged settings file is kept aside before anything replaces it, and the user learns where.
  if (settingsFile && !content.readCleanly && !isBlankSideFile(content.bytes)) {
    if (!content.isObject)
      told << text("LS_fileUnread", "The font set file %s cannot be read: its sets are not shown.", {file.string()});
    try {
      told << keptText(keepDamagedSideFile(file, content.bytes));
    } catch (const FileIoError& e) {
      // Remembers the damaged bytes, so that saveAllFontSets() tries again to keep them before it
      // writes over the file.
      m_unkeptDamage = content.bytes;
      told << text("LS_fileNotKept", "The damaged file cannot be kept aside, so it is not replaced until it can be: %s",
                   {toldError(e).toStdString()});
    }
  }
  if (!told.isEmpty()) m_prompts->showError(told.join('\n'));
}

QString TfrmLetterStampSimulator::keptText(const std::filesystem::path& backup) const
{
  return text("LS_fileKeptAs", "The damaged file is kept as: %s", {backup.string()});
}

// Writes the whole list and the two sizes, and returns whether the file now holds them. Callers
// change FFontSets beforehand and must undo that on false; the error has been shown by then.
bool TfrmLetterStampSimulator::saveAllFontSets(const std::filesystem::path& file)
{
  std::vector<std::string> broughtBack;
  try {
    // If keeping the bytes fails again, the exception skips the write below and m_unkeptDamage
    // stays set for the next try. After a success it is cleared, so the copy is made once.
    if (m_unkeptDamage && file == getFilename()) {
      // Kept aside at last, or not written at all.
      const std::filesystem::path backup = keepDamagedSideFile(file, *m_unkeptDamage);
      m_unkeptDamage.reset();
      m_prompts->showError(keptText(backup));
    }
    // The settings file is shared between windows and is merged against m_fileBaseline, which
    // gives the names brought back. An export is a plain write of this window's list.
    if (file == getFilename())
      broughtBack = writeSharedLetterStampFile(file, m_fileBaseline, nbLS_LetterHeight->Value(), nbLS_LineGap->Value(),
                                               FFontSets);
    else
      writeLetterStampFile(file, nbLS_LetterHeight->Value(), nbLS_LineGap->Value(), FFontSets);
  } catch (const FileIoError& e) {
    m_prompts->showError(toldError(e));
    return false;
  }
  FIsModified = false;
  // A change to a set another window deleted keeps the set: the user hears why it is back.
  for (const std::string& name : broughtBack)
    m_prompts->showInformation(text(
        "LS_setBroughtBack",
        "The font set \"%s\" had been deleted in another window. Your change in this window brought it back.", {name}));
  return true;
}

void TfrmLetterStampSimulator::clearFontSets()
{
  // Nothing may point at a set once it is destroyed. The editing pointer and the combo entries go
  // first, since clearing the combo runs cmbLS_FontSetChange(), which would read a selected set.
  FEditingFontSet = nullptr;
  cmbLS_FontSet->clear();
  FFontSets.clearAll();
  enableSetButtons(false);
}

// Puts a new item in each cell, and the table deletes the one it replaces. Afterwards the grid
// counts as unchanged, so callers need not clear FIsModified.
void TfrmLetterStampSimulator::clearGrid()
{
  m_fillingGrid = true;
  sgrid->setHorizontalHeaderLabels({"Letter", "Qty.", "Width (mm)"});
  for (int row = 0; row < kGridRows; ++row) {
    sgrid->setItem(row, 0, new QTableWidgetItem(QString()));
    sgrid->setItem(row, 1, new QTableWidgetItem("0"));
    sgrid->setItem(row, 2, new QTableWidgetItem("3.0"));
  }
  m_fillingGrid = false;
  FIsModified = false;
}

// Writes the letter column only and relies on clearGrid() having made the items. Quantities and
// widths keep the values set there, and letters beyond the last grid row are left out.
void TfrmLetterStampSimulator::fillGirdWithDefaultLetters()
{
  m_fillingGrid = true;
  const auto letters = DefaultStampLetters();
  for (size_t i = 0; i < letters.size() && int(i) < kGridRows; ++i)
    sgrid->item(int(i), 0)->setText(fromUtf16(letters[i]));
  m_fillingGrid = false;
}

void TfrmLetterStampSimulator::LoadFontSetIntoGrid(const TLS_FontSet& set)
{
  const QString face = QString::fromStdString(set.FontFace);
  edFontName->setText(face);
  sgrid->setFont(QFont(face));
  clearGrid();
  // Raised again after clearGrid(), which lowers it on its way out. Without this, filling the
  // cells would mark the set as changed by the user.
  m_fillingGrid = true;
  int row = 0;
  for (const TLetterStamp& stamp : set.LetterStamps) {
    if (row >= kGridRows) break;
    // A lone blank would look like an empty cell, so the space stamp is shown as a word.
    sgrid->item(row, 0)->setText(stamp.Letter == u" " ? fromUtf16(std::u16string(kSpaceWord))
                                                      : fromUtf16(stamp.Letter));
    sgrid->item(row, 1)->setText(QString::number(stamp.Quantity));
    sgrid->item(row, 2)->setText(widthText(stamp.Width));
    ++row;
  }
  m_fillingGrid = false;
}

// Returns null when nothing is selected. The pointer is the one addToCombo() stored and still
// belongs to FFontSets.
TLS_FontSet* TfrmLetterStampSimulator::SelectedFontSet() const
{
  if (cmbLS_FontSet->currentIndex() < 0) return nullptr;
  return static_cast<TLS_FontSet*>(cmbLS_FontSet->currentData().value<void*>());
}

// Asks until the name is free. Cancel, an unchanged name and a blank one all return nothing, which
// callers treat as giving up. A rename passes its own set as except, so that changing only the
// blanks at the ends of a name does not clash with itself.
std::optional<std::string> TfrmLetterStampSimulator::AskFontSetName(const QString& defaultName,
                                                                    const TLS_FontSet* except)
{
  QString proposed = defaultName;
  for (;;) {
    const auto answer = m_prompts->askText(text("LS_FontsetNameCaption", "Font set name"),
                                           text("LS_FontsetNameQ", "Please input the font set name:"), proposed);
    if (!answer || *answer == proposed) return std::nullopt;
    const std::string name = answer->toStdString();
    // Blanks at the ends do not show in the list: a name of blanks alone is none, and one that
    // differs from another only there would read like it.
    const std::string shown = ShownSetName(name);
    if (shown.empty()) return std::nullopt;
    bool taken = false;
    for (const auto& set : FFontSets.items) taken = taken || (set.get() != except && ShownSetName(set->Name) == shown);
    if (!taken) return name;
    // The next opening would keep only the first set of a name, and the next save lose the other.
    m_prompts->showError(text("LS_nameTaken", "A font set of this name exists already. Please choose another name."));
    // The refused name is offered again for correction. Pressing OK without changing it then
    // equals the proposal and ends the question like Cancel.
    proposed = *answer;
  }
}

void TfrmLetterStampSimulator::calcUsage()
{
  TLS_FontSet* set = SelectedFontSet();
  if (!set) return;
  // The namespace is spelled out because this method's own name hides the free function.
  const StampUsage usage = skivora::calcUsage(*set, memoText->toPlainText().toStdU16String(),
                                              float(nbLS_LetterHeight->Value()), float(nbLS_LineGap->Value()));
  QStringList lines;
  for (const std::string& line : usage.report) lines << QString::fromStdString(line);
  memoUsage->setPlainText(lines.join('\n'));
  // Kept for the frame, so the size is that of the last calculation.
  FFrameSize = {usage.width, usage.height};
  // No counted line, no block to frame.
  btnLS_MakePlaceholder->setEnabled(usage.countedLines > 0);
}

void TfrmLetterStampSimulator::btnLS_AddFontClick()
{
  // No set being edited means that Save asks for a name and makes a new set.
  FEditingFontSet = nullptr;
  clearGrid();
  fillGirdWithDefaultLetters();
  showEditorPage();
}

void TfrmLetterStampSimulator::btnLS_EditFontClick()
{
  TLS_FontSet* set = SelectedFontSet();
  if (!set) return;
  FEditingFontSet = set;
  LoadFontSetIntoGrid(*set);
  FIsModified = false;
  showEditorPage();
}

void TfrmLetterStampSimulator::btnLS_RenameClick()
{
  TLS_FontSet* set = SelectedFontSet();
  if (!set) return;
  const auto name = AskFontSetName(QString::fromStdString(set->Name), set);
  if (!name) return;
  // A rename the file does not hold is not shown as done.
  std::string before = std::exchange(set->Name, *name);
  if (!saveAllFontSets(getFilename())) set->Name = std::move(before);
  showSetLabels();
}

void TfrmLetterStampSimulator::btnLS_DeleteFontClick()
{
  // The combo's index is also the set's position in FFontSets.items, as both keep the same order.
  const int index = cmbLS_FontSet->currentIndex();
  TLS_FontSet* set = SelectedFontSet();
  if (!set) return;
  if (!m_prompts->askYesNo(text("LS_ok2delete", "Do you want to delete this font set?"))) return;
  // Taken out for the write; a set the file still holds stays in the list.
  const auto at = FFontSets.items.begin() + index;
  // Owns the set until the method ends, so the combo entry's pointer stays good until
  // removeItem(). After a failed write the set returns to the same position: of three sets with
  // index 1, the third moves to 1 and back to 2, matching the untouched combo.
  std::unique_ptr<TLS_FontSet> deleted = std::move(*at);
  FFontSets.items.erase(at);
  if (!saveAllFontSets(getFilename())) {
    FFontSets.items.insert(FFontSets.items.begin() + index, std::move(deleted));
    return;
  }
  if (FEditingFontSet == set) FEditingFontSet = nullptr;
  cmbLS_FontSet->removeItem(index);
  showSetLabels();
  // The remaining list gets a selection again, as the set buttons act on the selected entry.
  if (cmbLS_FontSet->count() > 0)
    cmbLS_FontSet->setCurrentIndex(0);
  else
    enableSetButtons(false);
}

// Adds the file's sets to the list and writes them into the settings file at once. The count and
// both sizes are noted first, because loadAllFontSets() changes them and a failed write has to
// restore them.
void TfrmLetterStampSimulator::btnLS_ImportClick()
{
  const QString file = m_prompts->chooseFileToOpen(kFileFilter);
  if (file.isEmpty()) return;
  const size_t before = FFontSets.items.size();
  const double heightBefore = nbLS_LetterHeight->Value();
  const double gapBefore = nbLS_LineGap->Value();
  loadAllFontSets(pathOf(file));
  if (saveAllFontSets(getFilename())) return;
  // Sets and sizes the settings file does not hold are not shown as imported: the next write
  // would take the sizes too.
  nbLS_LetterHeight->setValue(heightBefore);
  nbLS_LineGap->setValue(gapBefore);
  // Imported sets are the last ones, so they are taken off from the end. With 2 sets before and 3
  // imported, entries 4, 3 and 2 go. Each entry leaves the combo before its set is destroyed, as
  // removing it can run the selection handler.
  while (FFontSets.items.size() > before) {
    cmbLS_FontSet->removeItem(int(FFontSets.items.size()) - 1);
    FFontSets.items.pop_back();
  }
  showSetLabels();
  enableSetButtons(cmbLS_FontSet->count() > 0);
}

void TfrmLetterStampSimulator::btnLS_ExportClick()
{
  const QString file =
      m_prompts->chooseFileToSave(QString(), QString(), "letter_stamp_export_from_skivora", kFileFilter, "skls");
  if (file.isEmpty()) return;
  // Writes all sets, not just the selected one. The list does not change, so a failure needs no
  // undoing.
  saveAllFontSets(pathOf(file));
}

// Stores the grid in the edited set, or in a new one for Save As or when no set is being edited.
// It returns to the main page only after the file is written.
void TfrmLetterStampSimulator::btnLS_SaveClick(bool saveAs)
{
  // The grid first: a bad cell changes neither the set nor the file.
  std::vector<StampGridRow> rows;
  for (int row = 0; row < kGridRows; ++row)
    rows.push_back({sgrid->item(row, 0)->text().toStdU16String(), sgrid->item(row, 1)->text().trimmed().toStdString(),
                    sgrid->item(row, 2)->text().trimmed().toStdString()});
  StampGridResult grid = StampsFromGrid(rows);
  if (grid.badRow) {
    m_prompts->showError(text("LS_badCell",
                              "Row %d: the quantity must be a whole number and the width a number with '.' as "
                              "its decimal point. Nothing was saved.",
                              {*grid.badRow}));
    return;
  }
  // The set takes the grid only once the file holds it: a failed write leaves the user in the
  // editor with the grid as typed, and the list as the file has it.
  TLS_FontSet* target = FEditingFontSet;
  if (!target || saveAs) {
    // Asked before anything changes, so giving up here leaves the list and the editor as they
    // were.
    const auto name = AskFontSetName(QString(), nullptr);
    if (!name) return;
    auto set = std::make_unique<TLS_FontSet>();
    set->Name = *name;
    // The new set joins the list now because saveAllFontSets() writes the list. It gets its combo
    // entry only after the write has succeeded.
    FFontSets.items.push_back(std::move(set));
    target = FFontSets.items.back().get();
  }
  // FEditingFontSet has not been touched yet, so the two differ only when a new set was made
  // above.
  const bool added = target != FEditingFontSet;
  std::string faceBefore = std::exchange(target->FontFace, edFontName->text().toStdString());
  std::vector<TLetterStamp> stampsBefore = std::exchange(target->LetterStamps, std::move(grid.stamps));
  if (!saveAllFontSets(getFilename())) {
    if (added) {
      // The new set was appended last, so removing the last element undoes it. No combo entry
      // points at it yet.
      FFontSets.items.pop_back();
    } else {
      target->FontFace = std::move(faceBefore);
      target->LetterStamps = std::move(stampsBefore);
    }
    // Makes Close and Escape ask before the unsaved grid is dropped, even when it holds only the
    // default letters and no cell was typed in.
    FIsModified = true;
    return;
  }
  if (added) {
    FEditingFontSet = target;
    addToCombo(*target);
    cmbLS_FontSet->setCurrentIndex(cmbLS_FontSet->count() - 1);
    enableSetButtons(true);
  }
  showSetLabels();
  // Set here as well because saving an edited set does not change the selection, so
  // cmbLS_FontSetChange() does not run. FEditingFontSet is not null at this point: it was the
  // target or has just been set to it.
  memoText->setFont(QFont(QString::fromStdString(FEditingFontSet->FontFace), 18));
  showMainPage();
}

// Asks only when there are unsaved changes, and true means the editor may be left. It leaves
// FIsModified alone; clearGrid() resets it when the editor is next filled.
bool TfrmLetterStampSimulator::mayLeaveEditor()
{
  return !FIsModified || m_prompts->askYesNo(text(
                             "LS_ok2close", "Font set is changed. Do you want to leave without saving the changes?"));
}

void TfrmLetterStampSimulator::btnLS_CloseClick()
{
  if (!mayLeaveEditor()) return;
  showMainPage();
}

void TfrmLetterStampSimulator::reject()
{
  // Escape and the close box end here: the typed grid is not dropped without the Close button's
  // question.
  if (onEditorPage() && !mayLeaveEditor()) return;
  QDialog::reject();
}

void TfrmLetterStampSimulator::btnLS_MakePlaceholderClick()
{
  // Set before accept(), so that it is in place when the dialog's end is announced. It marks an
  // accepted dialog as a request for a frame of FFrameSize.
  FFrameCreate = true;
  accept();
}

void TfrmLetterStampSimulator::cmbLS_FontSetChange()
{
  // Shows the text in the set's own typeface at the 18 points the box starts with. With no
  // selection, as while the list is being cleared, the font stays as it is.
  if (const TLS_FontSet* set = SelectedFontSet()) memoText->setFont(QFont(QString::fromStdString(set->FontFace), 18));
}

} // namespace skivora::ui

#pragma once
// The letter-stamp simulator: the user's stamp sets (kept in "scrt_fontsets.skls" in the
// settings folder), an editor for one set, and the count of a text with the selected set: the
// letters of each line, those without a stamp, each line's width, the size of the stamped block
// and how often each stamp is struck, with the shortfall where the user owns too few. "Create
// Frame" closes the dialog with OK; the caller then draws a frame of the block's size.
//
// Every change to the sets is written to the file at once; the editor's grid is the only unsaved
// state. A change the file cannot take is told and not shown as made: a save leaves the user in
// the editor with the grid as typed, a rename, delete or import leaves the list (and an import the
// stamp height and gap boxes) as it was. Every way out of the editor with unsaved changes asks first. Sets
// of one name (two windows may each save one) show their font face or number in the list. Each
// opening rereads the file. A set is never saved under the name of another of this window, a grid
// with a bad cell changes nothing, and a settings file that did not read cleanly is kept beside
// itself (the first free of ".bak", ".bak2" …) at once, and told with the name of that backup;
// one that cannot be kept aside is not replaced.
#include "generators/LetterStamps.h"
#include "platform/PointF.h"

#include <QDialog>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class QLineEdit;

namespace skivora {
struct PhraseArg;
}

namespace skivora::ui {

class ExchangePrompts;
class TNumberBox;

class TfrmLetterStampSimulator : public QDialog {
  Q_OBJECT
public:
  static constexpr int kGridRows = 200;
  // A phrase of the interface by key, with its numbers filled.
  using Texts = std::function<QString(const std::string& key, const std::vector<PhraseArg>& args)>;

  explicit TfrmLetterStampSimulator(QWidget* parent = nullptr);
  ~TfrmLetterStampSimulator() override;

  void setPrompts(std::unique_ptr<ExchangePrompts> prompts);
  void setTexts(Texts texts) { m_texts = std::move(texts); }
  void setAppDataPath(const std::filesystem::path& folder) { FAppDataPath = folder; }

  // Before each showing: the sets reread from the settings file, the main page, no frame asked.
  void prepareToShow();

  std::filesystem::path getFilename() const;
  // Adds the file's sets whose names are new; the boxes take its height and gap.
  void loadAllFontSets(const std::filesystem::path& file);
  // Writes every set; false (with a message in the dialog's language) when the file cannot be
  // written. A set another window had deleted that this write brings back is told by name.
  bool saveAllFontSets(const std::filesystem::path& file);
  void clearFontSets();
  void clearGrid();
  void fillGirdWithDefaultLetters();
  void LoadFontSetIntoGrid(const TLS_FontSet& set);
  TLS_FontSet* SelectedFontSet() const;
  // A name other than the default and than every other set's as the list shows names
  // (ShownSetName; `except` may keep its own); nullopt when the user gives up or gives only
  // blanks.
  std::optional<std::string> AskFontSetName(const QString& defaultName, const TLS_FontSet* except);
  void calcUsage();

  void btnLS_AddFontClick();
  void btnLS_EditFontClick();
  void btnLS_RenameClick();
  void btnLS_DeleteFontClick();
  void btnLS_ImportClick();
  void btnLS_ExportClick();
  void btnLS_SaveClick(bool saveAs);
  void btnLS_CloseClick();
  // Escape and the window's close box: from the editor with unsaved changes, asked as Close asks.
  void reject() override;
  void btnLS_MakePlaceholderClick();
  void cmbLS_FontSetChange();

  const TLS_FontSets& fontSets() const { return FFontSets; }
  TLS_FontSet* editingFontSet() const { return FEditingFontSet; }
  bool isModified() const { return FIsModified; }
  TPointF FrameSize() const { return FFrameSize; }
  bool FrameCreate() const { return FFrameCreate; }
  bool onEditorPage() const;

  // The controls, named as the translation table knows them.
  QLabel* lblLS_FontSet = nullptr;
  QComboBox* cmbLS_FontSet = nullptr;
  QPushButton* btnLS_AddFont = nullptr;
  QPushButton* btnLS_EditFont = nullptr;
  QPushButton* btnLS_Rename = nullptr;
  QPushButton* btnLS_DeleteFont = nullptr;
  QPushButton* btnLS_Import = nullptr;
  QPushButton* btnLS_Export = nullptr;
  TNumberBox* nbLS_LetterHeight = nullptr;
  TNumberBox* nbLS_LineGap = nullptr;
  QPlainTextEdit* memoText = nullptr;
  QPushButton* btnLS_Calc = nullptr;
  QPushButton* btnLS_MakePlaceholder = nullptr;
  QPlainTextEdit* memoUsage = nullptr;
  QLineEdit* edFontName = nullptr;
  QTableWidget* sgrid = nullptr;
  QPushButton* btnLS_Save = nullptr;
  QPushButton* btnLS_SaveAs = nullptr;
  QPushButton* btnLS_Close = nullptr;

private:
  QWidget* buildMainPage();
  QWidget* buildEditorPage();
  void showMainPage();
  void showEditorPage();
  void enableSetButtons(bool enabled);
  // True when the editor may be left: nothing unsaved, or the user agrees to drop it.
  bool mayLeaveEditor();
  void addToCombo(TLS_FontSet& set);
  // The combo's texts tell sets of one name apart (fontSetLabels).
  void showSetLabels();
  // A failure's message in the dialog's language.
  QString toldError(const std::exception& e) const;
  QString text(const std::string& key, const QString& english, const std::vector<PhraseArg>& args = {}) const;
  QString keptText(const std::filesystem::path& backup) const;

  QStackedWidget* m_pages = nullptr;
  std::unique_ptr<ExchangePrompts> m_prompts;
  Texts m_texts;
  TLS_FontSets FFontSets;
  TLS_FontSet* FEditingFontSet = nullptr;
  bool FIsModified = false;
  bool m_fillingGrid = false;
  // The bytes of a damaged settings file that could not be kept aside yet: kept before any write.
  std::optional<std::string> m_unkeptDamage;
  // The settings file as this window's dialog last read or wrote it.
  SharedSideFileBaseline m_fileBaseline;
  std::filesystem::path FAppDataPath;
  TPointF FFrameSize;
  bool FFrameCreate = false;
};

} // namespace skivora::ui

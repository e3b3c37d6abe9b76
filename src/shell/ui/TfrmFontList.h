#pragma once
// The font-list editor: the families offered by the text tool's font box, one per line, with a
// preview of sample text in a chosen family. Made once with the window; the preview text typed
// in is kept for the next visit.
#include <QDialog>
#include <QStringList>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace skivora::ui {

class TfrmFontList : public QDialog {
  Q_OBJECT
public:
  explicit TfrmFontList(QWidget* parent);

  // Replaces the list's contents by the system's font families: sorted without regard to case,
  // no vertical-writing variants, no repeats.
  static void GetSystemFonts(std::vector<std::string>& fontList);

  // The memo's lines.
  void setFontLines(const std::vector<std::string>& families);
  // The families of the memo for the font box: trimmed, blank lines left out.
  std::vector<std::string> fontFamilies() const;
  // Fills the preview with the sample lines when it is empty.
  void ensurePreviewText(const std::string& langId);

  QLabel* lblFontList = nullptr;
  QPlainTextEdit* memoFontList = nullptr;
  QLabel* lblFontPreview = nullptr;
  QComboBox* cmbFontList = nullptr;
  QPlainTextEdit* memoPreviewText = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnBJ_Cancel = nullptr;
  QPushButton* Button1 = nullptr; // Reset

  void memoFontListChangeTracking();
  void UpdatePreview();
};

} // namespace skivora::ui

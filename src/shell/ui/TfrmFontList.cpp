/*
 * Lets the user edit a list of font families as plain text and see sample text in one of them. The
 * memo holds the real list and the combo box is derived from it: each text change, whether typed,
 * set by setFontLines or made by the Reset button, rebuilds the combo entries and then the
 * preview. Callers put the list in with setFontLines and read it back with fontFamilies. Cancel
 * only closes the dialog, so edited lines stay in the memo until they are replaced.
 */
#include "shell/ui/TfrmFontList.h"

#include "document/ui/MainWindowFrame.h"
#include "shell/OptionsDialogRules.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>

namespace skivora::ui {

TfrmFontList::TfrmFontList(QWidget* parent) : QDialog(parent)
{
  setObjectName("frmFontList");
  setWindowTitle("Font List");
  setModal(true);

  lblFontList = new QLabel("Font List:", this);
  lblFontList->setObjectName("lblFontList");
  memoFontList = new QPlainTextEdit(this);
  memoFontList->setObjectName("memoFontList");
  memoFontList->setLineWrapMode(QPlainTextEdit::NoWrap);
  lblFontPreview = new QLabel("Preview:", this);
  lblFontPreview->setObjectName("lblFontPreview");
  cmbFontList = new QComboBox(this);
  cmbFontList->setObjectName("cmbFontList");
  memoPreviewText = new QPlainTextEdit(this);
  memoPreviewText->setObjectName("memoPreviewText");
  QFont previewFont = memoPreviewText->font();
  previewFont.setPointSizeF(16);
  memoPreviewText->setFont(previewFont);

  btnOK = new QPushButton("OK", this);
  btnOK->setObjectName("btnOK");
  btnOK->setDefault(true);
  btnBJ_Cancel = new QPushButton("Cancel", this);
  btnBJ_Cancel->setObjectName("btnBJ_Cancel");
  Button1 = new QPushButton("Reset", this);
  Button1->setObjectName("Button1");
  // The phrase key is given separately here because the object name, Button1, is not that key.
  Button1->setProperty(kPhraseKeyProperty, "btnCatalogItemReset");
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnBJ_Cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(Button1, &QPushButton::clicked, this, [this] {
    std::vector<std::string> families;
    GetSystemFonts(families);
    setFontLines(families);
  });
  connect(memoFontList, &QPlainTextEdit::textChanged, this, [this] { memoFontListChangeTracking(); });
  connect(cmbFontList, &QComboBox::currentIndexChanged, this, [this] { UpdatePreview(); });

  auto* grid = new QGridLayout(this);
  grid->addWidget(lblFontList, 0, 0);
  grid->addWidget(memoFontList, 1, 0, 2, 1);
  grid->addWidget(lblFontPreview, 0, 1);
  grid->addWidget(cmbFontList, 1, 1);
  grid->addWidget(memoPreviewText, 2, 1);
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(1, 2);
  grid->setRowStretch(2, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(Button1);
  buttons->addStretch(1);
  buttons->addWidget(btnOK);
  buttons->addWidget(btnBJ_Cancel);
  grid->addLayout(buttons, 3, 0, 1, 2);
  resize(760, 480);
  // Nothing has fired a signal yet and the combo box is empty, so this call gives the preview its
  // grey "no family" look.
  UpdatePreview();
}

void TfrmFontList::GetSystemFonts(std::vector<std::string>& fontList)
{
  std::vector<std::string> families;
  for (const QString& family : QFontDatabase::families()) families.push_back(family.toStdString());
  fontList = sortedFontFamilies(families);
}

void TfrmFontList::setFontLines(const std::vector<std::string>& families)
{
  QStringList lines;
  for (const std::string& f : families) lines << QString::fromStdString(f);
  memoFontList->setPlainText(lines.join('\n'));
}

std::vector<std::string> TfrmFontList::fontFamilies() const
{
  std::vector<std::string> lines;
  // An empty memo still splits into one empty line; fontFamiliesFromLines has to drop it for the
  // result to be empty.
  for (const QString& line : memoFontList->toPlainText().split('\n')) lines.push_back(line.toStdString());
  return fontFamiliesFromLines(lines);
}

void TfrmFontList::ensurePreviewText(const std::string& langId)
{
  // Text already there, typed or from an earlier call, is kept, even when langId differs from last
  // time.
  if (!memoPreviewText->toPlainText().isEmpty()) return;
  QStringList lines;
  for (const std::string& line : fontPreviewLines(langId)) lines << QString::fromStdString(line);
  memoPreviewText->setPlainText(lines.join('\n'));
}

// Entries are rewritten in place, so the selection stays at its position and does not follow the
// family name. With A, B, C and B selected, deleting line B renames entry 1 to C and removes entry
// 2; the preview then shows C.
void TfrmFontList::memoFontListChangeTracking()
{
  const std::vector<std::string> families = fontFamilies();
  {
    // The preview follows once, after the combo box holds the new list.
    const QSignalBlocker quiet(cmbFontList);
    int i = 0;
    for (const std::string& family : families) {
      const QString name = QString::fromStdString(family);
      if (i < cmbFontList->count())
        cmbFontList->setItemText(i, name);
      else
        cmbFontList->addItem(name);
      ++i;
    }
    while (cmbFontList->count() > i) cmbFontList->removeItem(cmbFontList->count() - 1);
    // A filled list needs a current entry, because UpdatePreview takes a negative index to mean
    // that there is no family.
    if (i > 0 && cmbFontList->currentIndex() < 0) cmbFontList->setCurrentIndex(0);
  }
  // Needed even when the index did not move: the signals were blocked, and a renamed current entry
  // changes the font without changing the index.
  UpdatePreview();
}

void TfrmFontList::UpdatePreview()
{
  QPalette palette = memoPreviewText->palette();
  if (cmbFontList->currentIndex() < 0) {
    palette.setColor(QPalette::Text, QColor::fromRgba(0xFF808080));
  } else {
    palette.setColor(QPalette::Text, QColor::fromRgba(0xFF000000));
    // Starting from the memo's own font keeps the 16-point size; only the family is replaced.
    QFont font = memoPreviewText->font();
    font.setFamilies({cmbFontList->currentText()});
    memoPreviewText->setFont(font);
  }
  memoPreviewText->setPalette(palette);
  memoPreviewText->viewport()->update();
}

} // namespace skivora::ui

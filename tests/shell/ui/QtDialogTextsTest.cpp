// Qt's own dialogs in the interface language, and the program's messages that send the user to
// one of their entries: the PDF messages name the print dialog's entry for a PDF file as that
// dialog shows it in the user's language ("Imprimer dans un fichier (PDF)" in French), and in
// English where Qt has no texts for the language.
#include "shell/ui/QtDialogTexts.h"

#include "shell/ProgramDocuments.h"
#include "translations/TMultiLang.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <gtest/gtest.h>

using namespace skivora;
using namespace skivora::ui;

namespace {

// The print dialog's entry that prints to a PDF file, as Qt shows it with the texts installed.
std::string printToFileEntry()
{
  return QCoreApplication::translate("QPrintDialog", "Print to File (PDF)").toStdString();
}

constexpr const char* kPdfMessages[] = {"NoPDFExport", "NoPrinter"};

} // namespace

// Regression: the French and German messages quoted the English entry "Print to File (PDF)",
// which Qt's print dialog shows as "Imprimer dans un fichier (PDF)" and "In PDF-Datei drucken".
TEST(QtDialogTexts, PdfMessagesInFrenchAndGermanNameTheEntryAsQtShowsIt)
{
  const TMultiLang table;
  const std::pair<const char*, const char*> entries[] = {{"fr", "« Imprimer dans un fichier (PDF) »"},
                                                         {"de", "„In PDF-Datei drucken“"}};
  for (const auto& [id, entry] : entries) {
    for (const char* key : kPdfMessages) {
      const std::string phrase = table.getTranslation(id, key);
      EXPECT_NE(phrase.find(entry), std::string::npos) << id << " / " << key << ": " << phrase;
      EXPECT_EQ(phrase.find("Print to File"), std::string::npos) << id << " / " << key;
    }
  }

  // As Qt's own translations show it, where they are installed.
  QtDialogTexts texts(nullptr);
  for (const auto& [id, entry] : entries) {
    if (!texts.apply(id)) continue;
    const std::string shown = printToFileEntry();
    EXPECT_NE(std::string(entry).find(shown), std::string::npos) << id << ": Qt shows " << shown;
  }
}

// Every language names the entry as the print dialog shows it in that language: Qt's text where
// Qt has translations for it, else the English one, which Qt then shows.
TEST(QtDialogTexts, PdfMessagesNameTheEntryAsQtShowsItInEveryLanguage)
{
  const QStringList installed =
      QDir(QLibraryInfo::path(QLibraryInfo::TranslationsPath)).entryList({"qtbase_*.qm"}, QDir::Files);
  if (installed.isEmpty()) GTEST_SKIP() << "Qt's translations are not installed: every dialog is English";
  const TMultiLang table;
  QtDialogTexts texts(nullptr);
  int translated = 0;
  for (const auto& [id, language] : *table.LangDict()) {
    translated += texts.apply(id) ? 1 : 0;
    const std::string entry = printToFileEntry();
    for (const char* key : kPdfMessages) {
      const std::string phrase = table.getTranslation(id, key);
      EXPECT_NE(phrase.find(entry), std::string::npos) << id << " / " << key << " should name " << entry;
    }
  }
  texts.apply("en");
  EXPECT_EQ(printToFileEntry(), "Print to File (PDF)");
  EXPECT_GE(translated, 10) << "Qt has texts for most of the languages";
}

// Regression: the Japanese release notes sent the user to "Print to File (PDF)", which Qt's
// Japanese print dialog shows as 「PDF ファイルに出力」. The notes of each help language name the
// entry as the dialog shows it in that language.
TEST(QtDialogTexts, ReleaseNotesNameThePdfEntryAsQtShowsIt)
{
  const std::pair<const char*, const char*> entries[] = {{"en", "\"Print to File (PDF)\""},
                                                         {"ja", "「PDF ファイルに出力」"}};
  for (const auto& [id, entry] : entries) {
    const std::string notes = releaseNotesText(id);
    EXPECT_NE(notes.find(entry), std::string::npos) << id;
  }
  EXPECT_EQ(releaseNotesText("ja").find("Print to File"), std::string::npos);

  // As Qt's own translations show it, where they are installed.
  QtDialogTexts texts(nullptr);
  for (const auto& [id, entry] : entries) {
    if (!texts.apply(id)) continue;
    const std::string shown = printToFileEntry();
    EXPECT_NE(std::string(entry).find(shown), std::string::npos) << id << ": Qt shows " << shown;
    EXPECT_NE(releaseNotesText(id).find(shown), std::string::npos) << id;
  }
  texts.apply("en");
}

#pragma once
// Qt's own dialogs (print, page setup, open and save, colour) in the interface language. Their
// texts come from the translation files Qt ships (on Debian the package qt6-translations-l10n),
// found where this Qt looks for them. A language Qt has no file for leaves those dialogs English.
#include <QString>
#include <memory>
#include <string>

class QTranslator;

namespace skivora::ui {

// The suffix of Qt's translation files ("qtbase_<suffix>.qm") for one of the program's language
// ids; empty for English, which Qt writes itself, and for a language Qt has no name for.
QString qtTranslationSuffix(const std::string& langId);

class QtDialogTexts {
public:
  // ownTexts, when given, is a translator whose answers win over Qt's files (the program's own
  // phrases for a few of Qt's buttons); it stays installed in front of them.
  explicit QtDialogTexts(QTranslator* ownTexts);
  ~QtDialogTexts();
  QtDialogTexts(const QtDialogTexts&) = delete;
  QtDialogTexts& operator=(const QtDialogTexts&) = delete;

  // Replaces the texts of the previous language by those of langId. False when Qt has no file
  // for it: its dialogs are English then.
  bool apply(const std::string& langId);

private:
  QTranslator* m_ownTexts;
  std::unique_ptr<QTranslator> m_qtTexts;
};

} // namespace skivora::ui

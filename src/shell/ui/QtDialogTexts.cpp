#include "shell/ui/QtDialogTexts.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>
#include <string_view>
#include <utility>

namespace skivora::ui {

QString qtTranslationSuffix(const std::string& langId)
{
  // The table's own ids where they are not ISO codes, and the regional files Qt names apart.
  static constexpr std::pair<std::string_view, const char*> kSuffixes[] = {
      {"en", ""}, {"am", "hy"}, {"no", "nb"}, {"pb", "pt_BR"}, {"ja", "ja"}, {"zh-cn", "zh_CN"}};
  for (const auto& [id, suffix] : kSuffixes)
    if (langId == id) return QString::fromLatin1(suffix);
  // Every other built-in id ("de", "ru", ...) is the ISO code Qt names its files by; an imported
  // id of another form has no file.
  const bool isoCode =
      langId.size() == 2 && langId[0] >= 'a' && langId[0] <= 'z' && langId[1] >= 'a' && langId[1] <= 'z';
  return isoCode ? QString::fromStdString(langId) : QString();
}

QtDialogTexts::QtDialogTexts(QTranslator* ownTexts) : m_ownTexts(ownTexts) {}

QtDialogTexts::~QtDialogTexts()
{
  if (m_qtTexts) QCoreApplication::removeTranslator(m_qtTexts.get());
}

bool QtDialogTexts::apply(const std::string& langId)
{
  if (m_qtTexts) QCoreApplication::removeTranslator(m_qtTexts.get());
  m_qtTexts.reset();
  const QString suffix = qtTranslationSuffix(langId);
  if (suffix.isEmpty()) return false;
  // The exact file only: QTranslator::load would settle for a shorter name.
  const QString file = QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_" + suffix + ".qm";
  auto texts = std::make_unique<QTranslator>();
  if (!QFileInfo::exists(file) || !texts->load(file)) return false;
  m_qtTexts = std::move(texts);
  QCoreApplication::installTranslator(m_qtTexts.get());
  // Translators installed last are asked first: the program's own texts go back in front.
  if (m_ownTexts) {
    QCoreApplication::removeTranslator(m_ownTexts);
    QCoreApplication::installTranslator(m_ownTexts);
  }
  return true;
}

} // namespace skivora::ui

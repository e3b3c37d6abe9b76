#include "shell/ui/StandardButtonTexts.h"

#include <QCoreApplication>
#include <cstring>
#include <utility>

namespace skivora::ui {

StandardButtonTexts::StandardButtonTexts(Phrase phrase, QObject* parent)
    : QTranslator(parent), m_phrase(std::move(phrase))
{
}

StandardButtonTexts::~StandardButtonTexts()
{
  // Waits for a translation another thread is running through this one.
  QCoreApplication::removeTranslator(this);
}

QString StandardButtonTexts::translate(const char* context, const char* sourceText, const char* disambiguation,
                                       int n) const
{
  (void)disambiguation;
  (void)n;
  if (!context || !sourceText || !m_phrase) return {};
  // The platform themes name the buttons in their own contexts, some with a keyboard mark.
  if (std::strcmp(context, "QPlatformTheme") != 0 && std::strcmp(context, "QGnomeTheme") != 0) return {};
  static constexpr std::pair<const char*, const char*> kButtons[] = {
      {"&Yes", "commonYes"}, {"&No", "commonNo"}, {"Cancel", "commonCancel"}, {"&Cancel", "commonCancel"}};
  for (const auto& [source, key] : kButtons) {
    if (std::strcmp(sourceText, source) != 0) continue;
    // A null text, not an empty one, lets Qt keep its own.
    const std::string phrase = m_phrase(key);
    return phrase.empty() ? QString() : QString::fromStdString(phrase);
  }
  return {};
}

} // namespace skivora::ui

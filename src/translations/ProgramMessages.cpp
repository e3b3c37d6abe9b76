/*
 * Keeps one message language for the whole process behind a mutex and looks up and fills messages
 * in it.
 */
#include "translations/ProgramMessages.h"

#include "translations/TMultiLang.h"

#include <mutex>

namespace skivora {
namespace {

struct MessageLanguage {
  std::mutex mutex;
  std::string id = "en";
};

MessageLanguage& language()
{
  static MessageLanguage shared;
  return shared;
}

} // namespace

void setMessageLanguage(std::string_view langId)
{
  MessageLanguage& l = language();
  const std::lock_guard lock(l.mutex);
  l.id = std::string(langId);
}

std::string messageLanguage()
{
  MessageLanguage& l = language();
  const std::lock_guard lock(l.mutex);
  // Returns a copy made under the lock, so a later change cannot touch the caller's text.
  return l.id;
}

std::string messageText(std::string_view key, std::string_view english, const std::vector<PhraseArg>& args)
{
  const std::string phrase = programTranslations().getMessage(messageLanguage(), key);
  // The English text serves twice: in place of an empty phrase, and as formatPhrase's fallback
  // when placeholders do not match the values.
  return formatPhrase(phrase.empty() ? english : std::string_view(phrase), english, args);
}

} // namespace skivora

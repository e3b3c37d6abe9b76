/*
 * Makes a failure's text when it is shown: the looked-up phrase, or the English one when there is
 * none, is filled with the names.
 */
#include "translations/ToldMessage.h"

#include "translations/PhraseFormat.h"

namespace skivora {

std::string ToldMessage::in(const PhraseLookup& lookup) const
{
  std::vector<PhraseArg> args(names.begin(), names.end());
  const std::string phrase = lookup ? lookup(key) : std::string();
  std::string text = formatPhrase(phrase.empty() ? english : phrase, english, args);
  if (!reason.empty()) text += "\n" + reason;
  return text;
}

std::string toldText(const std::exception& e, const PhraseLookup& lookup)
{
  // A cross-cast finds the mixin, which does not itself derive from std::exception.
  if (const auto* told = dynamic_cast<const ToldFailure*>(&e)) return told->told().in(lookup);
  if (const auto* list = dynamic_cast<const ToldFailureList*>(&e)) {
    std::string text;
    for (const ToldMessage& told : list->toldAll()) text += (text.empty() ? "" : "\n") + told.in(lookup);
    return text;
  }
  return e.what();
}

} // namespace skivora

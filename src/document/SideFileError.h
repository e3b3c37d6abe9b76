#pragma once
// A side file that could not be read or written, told in the user's language. Apart from the
// shared side-file routine, whose users need not see the whole-file reading and writing.
#include "document/FileReplace.h"
#include "translations/ToldMessage.h"

#include <stdexcept>
#include <string>

namespace skivora {

// A side file that could not be read or written, told in the user's language (ToldMessage.h).
class SideFileError : public FileIoError, public ToldFailure {
public:
  enum class Kind { Busy, Other };
  explicit SideFileError(ToldMessage message, Kind kind = Kind::Other)
      : FileIoError(message.in({})), m_message(std::move(message)), m_kind(kind)
  {
  }
  const ToldMessage& told() const override { return m_message; }
  // Another window of the program held the file's lock for the whole patience.
  bool busy() const { return m_kind == Kind::Busy; }

private:
  ToldMessage m_message;
  Kind m_kind;
};

// Several writes that failed together: each is told.
class SideFileErrors : public FileIoError, public ToldFailureList {
public:
  explicit SideFileErrors(std::vector<ToldMessage> messages)
      : FileIoError(englishOf(messages)), m_messages(std::move(messages))
  {
  }
  const std::vector<ToldMessage>& toldAll() const override { return m_messages; }

private:
  static std::string englishOf(const std::vector<ToldMessage>& messages)
  {
    std::string text;
    for (const ToldMessage& m : messages) text += (text.empty() ? "" : "\n") + m.in({});
    return text;
  }
  std::vector<ToldMessage> m_messages;
};

} // namespace skivora

#pragma once
// One file that shut-down writes, for a side file that is written as several files (the parts
// repository: each waiting part, the index, the tree). A write that fails asks the user once
// whether to try again, and the question says what closing without that one file loses.
#include <functional>
#include <stdexcept>
#include <string>

namespace skivora {

struct ShutdownWrite {
  // Throws on failure (FileIoError, told in the user's language where it carries a phrase).
  std::function<void()> write;
  // The question after the failure's message, in the user's language: "Try to write it again?"
  // and what answering No loses.
  std::function<std::string()> retryQuestion;
  // What answering No does, so that nothing lists what was not written; may be empty.
  std::function<void()> leaveOut;
};

// A shut-down write's failure that says what answering No loses, in the user's language, in
// place of the question that says only "this change is lost".
class ShutdownWriteError : public std::runtime_error {
public:
  ShutdownWriteError(const std::string& message, std::string retryQuestion)
      : std::runtime_error(message), m_retryQuestion(std::move(retryQuestion))
  {
  }
  const std::string& retryQuestion() const { return m_retryQuestion; }

private:
  std::string m_retryQuestion;
};

} // namespace skivora

#pragma once
// One file that shut-down writes, for a side file that is written as several files (the parts
// repository: each waiting part, the index, the tree). A write that fails asks the user once
// whether to try again, and the question says what closing without that one file loses.
#include <functional>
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

} // namespace skivora

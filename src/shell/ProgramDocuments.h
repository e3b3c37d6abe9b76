#pragma once
// The program's own documents (terms of use and release notes) and how the documents window
// presents them: Japanese for the language id "ja", English for every other language.
#include <string>
#include <string_view>

namespace skivora {

std::string termsOfUseText(std::string_view langId);
std::string releaseNotesText(std::string_view langId);

// What the documents window shows for one call.
struct DocumentsPage {
  enum class Kind { License, ReadMe };
  Kind kind = Kind::ReadMe;
  bool japanese = false;
  std::string caption;
  std::string okText;
  std::string cancelText;
  bool cancelEnabled = false;
  std::string text;
};

// The terms of use; with requireAgreement the buttons read "Agree" and "Disagree" and
// Disagree (Cancel) is enabled, else "Close" with Cancel disabled.
DocumentsPage licensePage(std::string_view langId, bool requireAgreement);
DocumentsPage readMePage(std::string_view langId);

} // namespace skivora

#pragma once
// The help pages the program carries: each page is HTML in English and Japanese, written into
// the settings folder's "help" folder when it is asked for, so that the system's browser can
// show it from a file the program made itself. Further pages are added by name.
#include <filesystem>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

namespace skivora {

inline constexpr const char* kHelpFolderName = "help";

// Names of the built-in pages.
inline constexpr const char* kHelpHotKeys = "hotkeys";
inline constexpr const char* kHelpReleaseNotes = "releasenotes";
inline constexpr const char* kHelpFaq = "faq";
inline constexpr const char* kHelpTranslating = "translating";
inline constexpr const char* kHelpMandala = "mandala";

class HelpPageError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The edition of the help for an interface language: "ja" for Japanese, "en" for every other.
std::string helpEdition(std::string_view langId);

// Text made safe inside HTML.
std::string escapeHtml(std::string_view text);

// A whole HTML document with the program's page style around a body.
std::string helpHtmlDocument(std::string_view lang, std::string_view title, std::string_view body);

class HelpPageLibrary {
public:
  // The page's whole HTML document in an edition ("en" or "ja").
  using PageText = std::function<std::string(const std::string& edition)>;

  // Adds a page, or replaces the one of the same name. A name is letters, digits, '-' and '_'.
  void add(const std::string& name, PageText text);
  bool contains(std::string_view name) const { return m_pages.find(std::string(name)) != m_pages.end(); }

  // The page's HTML for an interface language.
  std::string html(std::string_view name, std::string_view langId) const;

  // Writes "<settingsFolder>/help/<name>_<edition>.html" (making the folder when missing) and
  // returns its path. Throws HelpPageError for an unknown page or when the file cannot be written.
  std::filesystem::path write(const std::filesystem::path& settingsFolder, std::string_view name,
                              std::string_view langId) const;

private:
  std::map<std::string, PageText, std::less<>> m_pages;
};

// The library with the built-in pages: hot keys, release notes, FAQ, how to translate and
// mandala mode.
HelpPageLibrary builtInHelpPages();

} // namespace skivora

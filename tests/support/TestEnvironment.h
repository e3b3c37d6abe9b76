#pragma once
// Every test program runs with its settings and documents folders pointed at a fresh temporary
// folder, so no test reads or writes the user's real files.
#include <filesystem>
#include <string>

namespace skivora::test {

// Sets XDG_CONFIG_HOME, XDG_DOCUMENTS_DIR and HOME below a new temporary folder.
void setUpTemporaryHome();

// The temporary folder made by setUpTemporaryHome().
const std::filesystem::path& temporaryHome();

// Removes that folder with all the tests left in it; each test program's main calls it last.
void removeTemporaryHome();

// A fresh, empty folder below the temporary home, unique per call.
std::filesystem::path makeScratchFolder(const std::string& name);

// A fresh settings folder whose settings file asks for no demo document at start: for window
// tests that begin with an empty drawing.
std::filesystem::path makeSettingsFolderWithoutDemo(const std::string& name);
// The same for a given settings folder (made when missing) that has no settings file yet.
void turnOffDemoAtStart(const std::filesystem::path& settingsFolder);

// The whole file as bytes (empty when it cannot be read), and writing bytes to a file.
std::string readFileBytes(const std::filesystem::path& path);
void writeFileBytes(const std::filesystem::path& path, const std::string& bytes);

// Switches the C and C++ locales to one that writes numbers with a decimal comma; returns false
// when no such locale is installed. RAII restores the previous locale.
class ScopedCommaLocale {
public:
  ScopedCommaLocale();
  ~ScopedCommaLocale();
  ScopedCommaLocale(const ScopedCommaLocale&) = delete;
  ScopedCommaLocale& operator=(const ScopedCommaLocale&) = delete;
  bool active() const { return m_active; }

private:
  std::string m_previous;
  bool m_active = false;
};

} // namespace skivora::test

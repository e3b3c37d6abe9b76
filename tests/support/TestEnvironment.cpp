/*
 * Keeps the tests' files apart from the user's own by pointing the home and configuration
 * variables at a fresh temporary folder. setUpTemporaryHome comes first: scratch and settings
 * folders are made under the path it stores, and removeTemporaryHome deletes them together. A
 * scoped switch to a locale with a decimal comma is here too.
 */
#include "support/TestEnvironment.h"

#include <atomic>
#include <clocale>
#include <cstdlib>
#include <fstream>
#include <locale>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace skivora::test {
namespace {
std::filesystem::path g_home;
std::atomic<int> g_scratchCounter{0};
} // namespace

void setUpTemporaryHome()
{
  std::string pattern = (std::filesystem::temp_directory_path() / "skivora-test-XXXXXX").string();
  // mkdtemp writes the chosen name over the six X's in place, so pattern holds the real path
  // afterwards.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
  g_home = pattern;
  std::filesystem::create_directories(g_home / "config");
  std::filesystem::create_directories(g_home / "Documents");
  setenv("HOME", g_home.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (g_home / "config").c_str(), 1);
  setenv("XDG_DOCUMENTS_DIR", (g_home / "Documents").c_str(), 1);
}

const std::filesystem::path& temporaryHome()
{
  return g_home;
}

void removeTemporaryHome()
{
  if (g_home.empty()) return;
  std::error_code ignored; // a file still held open elsewhere leaves its folder; nothing to report
  std::filesystem::remove_all(g_home, ignored);
  g_home.clear();
}

std::filesystem::path makeSettingsFolderWithoutDemo(const std::string& name)
{
  const std::filesystem::path folder = makeScratchFolder(name);
  turnOffDemoAtStart(folder);
  return folder;
}

void turnOffDemoAtStart(const std::filesystem::path& settingsFolder)
{
  if (std::filesystem::exists(settingsFolder / "sk_options.ini")) return;
  std::filesystem::create_directories(settingsFolder);
  writeFileBytes(settingsFolder / "sk_options.ini", "[Demo]\r\nLoadAtStartup=0\r\n");
}

std::filesystem::path makeScratchFolder(const std::string& name)
{
  // One counter serves all names: "a" then "b" give a-0 and b-1, and "a" again gives a-2.
  auto dir = g_home / "scratch" / (name + "-" + std::to_string(g_scratchCounter++));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

std::string readFileBytes(const std::filesystem::path& path)
{
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  // A file that cannot be opened gives an empty string, the same as an empty file.
  ss << in.rdbuf();
  return ss.str();
}

void writeFileBytes(const std::filesystem::path& path, const std::string& bytes)
{
  std::ofstream(path, std::ios::binary) << bytes;
}

ScopedCommaLocale::ScopedCommaLocale()
{
  if (const char* cur = std::setlocale(LC_ALL, nullptr)) m_previous = cur;
  // The first of these installed on the machine is used; with none, m_active is left untouched.
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"}) {
    if (std::setlocale(LC_ALL, name)) {
      // The C locale is switched by now, so m_active is set even when std::locale refuses the
      // name.
      try {
        std::locale::global(std::locale(name));
      } catch (const std::exception&) {
      }
      m_active = true;
      return;
    }
  }
}

ScopedCommaLocale::~ScopedCommaLocale()
{
  std::setlocale(LC_ALL, m_previous.empty() ? "C" : m_previous.c_str());
  std::locale::global(std::locale::classic());
}

} // namespace skivora::test

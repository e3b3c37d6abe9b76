/*
 * Works out the two folder paths from environment variables, falling back on the home folder, and
 * neither creates the folders nor checks that they exist.
 */
#include "document/AppFolders.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace skivora {
namespace {

// An environment folder counts only when it is an absolute path, as the XDG rules say.
std::filesystem::path absoluteFromEnvironment(const char* name)
{
  const char* value = std::getenv(name);
  if (!value || !*value) return {};
  std::filesystem::path p(value);
  // A relative path gives the same empty result as an unset variable, so callers test only for
  // empty.
  return p.is_absolute() ? p : std::filesystem::path();
}

std::filesystem::path homeFolder()
{
  if (auto home = absoluteFromEnvironment("HOME"); !home.empty()) return home;
  // Without a usable HOME, the user's entry in the password database decides.
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return std::filesystem::temp_directory_path();
}

} // namespace

std::filesystem::path settingsFolderPath()
{
  auto config = absoluteFromEnvironment("XDG_CONFIG_HOME");
  if (config.empty()) config = homeFolder() / ".config";
  return config / "skivora";
}

std::filesystem::path documentsFolderPath()
{
  auto documents = absoluteFromEnvironment("XDG_DOCUMENTS_DIR");
  return documents.empty() ? homeFolder() / "Documents" : documents;
}

} // namespace skivora

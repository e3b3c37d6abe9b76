#include "document/AutoSave.h"

#include "document/FileReplace.h"
#include "geometry/ShapeList.h"

#include <cctype>
#include <random>
#include <stdexcept>

namespace skivora {

namespace fs = std::filesystem;

fs::path GetAutoSaveFileName(const fs::path& settingsFolder, const std::string& runNumber)
{
  return settingsFolder / ("autosave_" + runNumber + ".tmp");
}

bool autoSaveDue(const TShapeList& document, double now)
{
  if (!document.FIsChanged || !(document.FLastChangeTime > document.FLastSavedTime)) return false;
  const auto secondsSince = [now](double then) { return float((now - then) * 86400.0); };
  return secondsSince(document.FLastOperatedTime) >= kAutoSaveQuietSeconds &&
         secondsSince(document.FLastSavedTime) >= kAutoSaveQuietSeconds;
}

namespace {

// ".autosave_12.lock" for "autosave_12.tmp".
fs::path lockFileOf(const fs::path& autoSaveFile)
{
  std::string name = ".";
  name += autoSaveFile.stem().string();
  name += ".lock";
  return autoSaveFile.parent_path() / name;
}

} // namespace

std::unique_ptr<AutoSaveSlot> AutoSaveSlot::claim(const fs::path& settingsFolder, const std::string& preferred)
{
  std::mt19937 generator(std::random_device{}());
  std::uniform_int_distribution<int> number(0, 9999);
  std::string candidate = preferred;
  for (int attempt = 0; attempt < 200; ++attempt, candidate = std::to_string(number(generator))) {
    const fs::path file = GetAutoSaveFileName(settingsFolder, candidate);
    std::error_code ec;
    if (fs::exists(file, ec)) continue; // left by an earlier run: it waits to be reopened
    const fs::path lock = lockFileOf(file);
    const bool lockFileThere = fs::exists(fs::symlink_status(lock, ec));
    auto held = std::make_unique<FileLock>(lock, std::chrono::milliseconds(0));
    // Busy: another window's number. Unlocked: no lock can be had here, and trying other numbers
    // would only leave their lock files; this one is claimed without.
    if (held->outcome() == FileLock::Outcome::Busy) continue;
    if (!held->locked() && !lockFileThere && fs::is_regular_file(fs::symlink_status(lock, ec))) fs::remove(lock, ec);
    return std::unique_ptr<AutoSaveSlot>(new AutoSaveSlot(std::move(held), lock, candidate));
  }
  throw std::runtime_error("No auto-save file name is free in " + settingsFolder.string());
}

AutoSaveSlot::~AutoSaveSlot()
{
  // Removed while held, so no other window locks the file on its way out (FileLock).
  std::error_code ec;
  if (m_lock->locked()) fs::remove(m_lockFile, ec);
  m_lock.reset();
}

bool isAutoSaveFileInUse(const fs::path& autoSaveFile)
{
  const fs::path lock = lockFileOf(autoSaveFile);
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(lock, ec))) return false; // no lock file: nobody claims it
  return FileLock(lock, std::chrono::milliseconds(0)).outcome() == FileLock::Outcome::Busy;
}

namespace {

// The lock file a dead window left next to its auto-save file. Only removed while that file still
// exists, which keeps any window from claiming the number meanwhile (see AutoSaveSlot::claim),
// and while its lock is held, as every lock file is (FileLock).
void removeStaleLock(const fs::path& autoSaveFile)
{
  const fs::path lock = lockFileOf(autoSaveFile);
  std::error_code ec;
  if (!fs::is_regular_file(fs::symlink_status(lock, ec))) return;
  if (const FileLock held(lock, std::chrono::milliseconds(0)); held.locked()) fs::remove(lock, ec);
}

} // namespace

std::vector<fs::path> listRecoverableAutoSaveFiles(const fs::path& settingsFolder)
{
  std::vector<fs::path> out;
  std::error_code ec;
  for (fs::directory_iterator it(settingsFolder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.rfind("autosave", 0) != 0 || name.size() < 12 || name.compare(name.size() - 4, 4, ".tmp") != 0) continue;
    if (!it->is_regular_file(ec)) continue;
    if (isAutoSaveFileInUse(it->path())) continue;
    removeStaleLock(it->path());
    out.push_back(it->path());
  }
  return out;
}

void sweepAutoSaveLeftovers(const fs::path& settingsFolder)
{
  std::vector<fs::path> temporaries;
  std::error_code ec;
  for (fs::directory_iterator it(settingsFolder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string target = temporaryCopyTarget(it->path().filename().string());
    if (target.rfind("autosave", 0) == 0 && target.ends_with(".tmp")) temporaries.push_back(it->path());
  }
  for (const fs::path& temporary : temporaries) {
    const fs::path lock = lockFileOf(settingsFolder / temporaryCopyTarget(temporary.filename().string()));
    if (!fs::is_regular_file(fs::symlink_status(lock, ec))) continue;
    const FileLock held(lock, std::chrono::milliseconds(0));
    if (held.locked() && fs::is_regular_file(fs::symlink_status(temporary, ec))) fs::remove(temporary, ec);
  }
}

namespace {

void replaceAll(std::string& text, const std::string& from, const std::string& to)
{
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

} // namespace

fs::path recoveryFileName(const fs::path& autoSaveFile)
{
  // Only the file name changes: a folder whose name holds "autosave" stays where it is.
  std::string name = autoSaveFile.filename().string();
  replaceAll(name, "autosave", "delete_anytime");
  fs::path result = autoSaveFile.parent_path() / name;
  std::error_code ec;
  while (fs::exists(result, ec)) {
    replaceAll(name, ".tmp", "a.tmp");
    result = autoSaveFile.parent_path() / name;
  }
  return result;
}

fs::path offeredAgainFileName(const fs::path& renamedFile)
{
  std::string name = renamedFile.filename().string();
  replaceAll(name, "delete_anytime", "autosave");
  std::string stem = name.ends_with(".tmp") ? name.substr(0, name.size() - 4) : name;
  if (!stem.empty() && std::isdigit(static_cast<unsigned char>(stem.back()))) stem += 'a';
  fs::path result = renamedFile.parent_path() / (stem + ".tmp");
  std::error_code ec;
  while (fs::exists(fs::symlink_status(result, ec))) {
    stem += 'a';
    result = renamedFile.parent_path() / (stem + ".tmp");
  }
  return result;
}

bool recoverAutoSaveFiles(const fs::path& settingsFolder, const std::function<RecoveryRead(const fs::path&)>& load,
                          const std::function<void(const fs::path&, const std::exception&)>& report,
                          const std::function<void(const fs::path&)>& cancelled)
{
  for (const fs::path& file : listRecoverableAutoSaveFiles(settingsFolder)) {
    std::error_code ec;
    if (!fs::exists(file, ec)) continue;
    fs::path renamed = file;
    try {
      renamed = recoveryFileName(file);
      fs::rename(file, renamed, ec); // a failed rename shows up when the new name is read
      const RecoveryRead read = load(renamed);
      if (read == RecoveryRead::Cancelled) {
        // The work was not looked at: it waits for a later start, under a name that start offers.
        const fs::path back = offeredAgainFileName(renamed);
        fs::rename(renamed, back, ec);
        if (cancelled) cancelled(ec ? renamed : back);
        return false;
      }
      // Work that could be read only in part stays on disk: it is all there is of the rest.
      if (read == RecoveryRead::Whole) fs::remove(renamed, ec);
      return true;
    } catch (const std::exception& e) {
      if (report) report(renamed, e);
    }
  }
  return false;
}

} // namespace skivora

#pragma once
// Auto-save: a changed document is written, at the earliest 3 seconds after the last operation
// and the last save, to its own file or to this run's auto-save file "autosave_<run>.tmp" in the
// settings folder; a later start reopens auto-save files that a crashed run left behind.
//
// A running window holds a lock on its run number ("." + "autosave_<run>" + ".lock" in the same
// folder) for as long as it lives, so another window never takes over, reopens or deletes the
// auto-save file of a window that is still running; the kernel drops the lock when a process
// dies, however it dies. Where the file system keeps no locks, a window claims a number whose
// auto-save file is not there, without the lock, and auto-saves as before.
#include "platform/FileLock.h"

#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TShapeList;

namespace skivora {

// Seconds both since the last operation and since the last save before an auto-save.
inline constexpr float kAutoSaveQuietSeconds = 3.0f;
inline constexpr const char* kAutoSaveErrorText = "Autosave data error: ";

std::filesystem::path GetAutoSaveFileName(const std::filesystem::path& settingsFolder, const std::string& runNumber);

// The document changed after its last save and has been left alone for 3 seconds since the last
// operation and since the last save. Times are days since 1899-12-30 (the document's times).
bool autoSaveDue(const TShapeList& document, double now);

// This window's claim on a run number.
class AutoSaveSlot {
public:
  // Claims `preferred` unless another window holds it or an auto-save file of that number is
  // still waiting to be reopened; then another number from 0 to 9999 is drawn. Throws
  // std::runtime_error when no number can be claimed. A number tried and not taken leaves no lock
  // file behind.
  static std::unique_ptr<AutoSaveSlot> claim(const std::filesystem::path& settingsFolder, const std::string& preferred);
  ~AutoSaveSlot();
  AutoSaveSlot(const AutoSaveSlot&) = delete;
  AutoSaveSlot& operator=(const AutoSaveSlot&) = delete;

  const std::string& runNumber() const { return m_runNumber; }

private:
  AutoSaveSlot(std::unique_ptr<FileLock> lock, std::filesystem::path lockFile, std::string runNumber)
      : m_lock(std::move(lock)), m_lockFile(std::move(lockFile)), m_runNumber(std::move(runNumber))
  {
  }
  std::unique_ptr<FileLock> m_lock;
  std::filesystem::path m_lockFile;
  std::string m_runNumber;
};

// True when a running window holds the lock of this auto-save file.
bool isAutoSaveFileInUse(const std::filesystem::path& autoSaveFile);

// The files "autosave*.tmp" directly in the folder, in directory order, without those of running
// windows.
std::vector<std::filesystem::path> listRecoverableAutoSaveFiles(const std::filesystem::path& settingsFolder);

// Clears the temporary copies (".autosave_<run>.tmp.XXXXXX") that windows killed while they
// auto-saved left in the settings folder: those of a run whose lock file is there and free, which
// proves its window gone, removed under that lock. A run's copies stay while its window holds the
// lock, and where no lock can be had (then only their age tells, see sweepSideFileLeftovers).
// Runs before that sweep, which removes the dead runs' lock files.
void sweepAutoSaveLeftovers(const std::filesystem::path& settingsFolder);

// The name a file is renamed to before it is reopened: "autosave" becomes "delete_anytime" in the
// file name, and while a file of that name exists every ".tmp" becomes "a.tmp".
std::filesystem::path recoveryFileName(const std::filesystem::path& autoSaveFile);

// How the reading of an auto-save file being reopened ended.
enum class RecoveryRead {
  Whole,     // read to its end: the file goes
  InPart,    // some of it could not be read: the file stays on disk under its new name
  Cancelled, // the user stopped it: the document is as it was, and the file is offered again
};

// The name a file whose reopening was cancelled goes back to, so that later starts offer it again:
// "delete_anytime" becomes "autosave" again, and an "a" goes before ".tmp" when the name ends in
// a digit (no window claims a run number with a letter in it, so none ever writes over the file)
// or is taken, as often as it takes.
std::filesystem::path offeredAgainFileName(const std::filesystem::path& renamedFile);

// Reopens the first recoverable auto-save file: renames it (recoveryFileName), hands the new name
// to `load` and deletes the file once loaded whole; a file that `load` could only partly read
// stays on disk under its new name. A reading the user cancelled stops the recovery: the file goes
// back to a name later starts offer (offeredAgainFileName), `cancelled` gets where it is now, and
// no further file is tried. When renaming or loading throws, `report` gets the new name and the
// error, the file stays on disk and the next one is tried. True when a file was loaded.
bool recoverAutoSaveFiles(const std::filesystem::path& settingsFolder,
                          const std::function<RecoveryRead(const std::filesystem::path&)>& load,
                          const std::function<void(const std::filesystem::path&, const std::exception&)>& report,
                          const std::function<void(const std::filesystem::path&)>& cancelled = {});

} // namespace skivora

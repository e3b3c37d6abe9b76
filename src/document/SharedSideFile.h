#pragma once
// A side file kept as a list of entries (the pricking irons, the parts repository's index and
// tree), shared by every copy of the program over one settings folder. Each copy reads the file
// into entries and remembers what it read; whenever it writes (when the user finishes an edit,
// and at shut-down) it reads the file again and merges entry by entry (mergeSideFileEntries), so
// that what another copy added, changed or deleted meanwhile stays. The file is replaced
// atomically. A damaged file is never overwritten before its bytes are kept aside, and one that
// is there but cannot be read at all is not overwritten. One lock per file (SideFileLock) keeps
// two copies from interleaving between the read and the replace, where one copy's entries would
// be merged away by the other.
#include "document/SideFileBaseline.h"
#include "platform/FileLock.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace skivora {

// How one kind of side file turns into entries and back.
struct SideFileFormat {
  // The file's entries in order, keys unique; nullopt when the text is not such a file at all.
  std::function<std::optional<SideFileEntries>(std::string_view bytes)> entries;
  // The file's bytes for entries in order.
  std::function<std::string(const SideFileEntries&)> bytes;
  // The lists in the file whose order the user sets, and how an entry both copies changed merges.
  SideFileMergeRules rules;
  // Instead of bytes, for a file too large to be held twice: hands the file's bytes for entries
  // to the sink piece by piece (throwing before the first piece leaves the file as it is). The
  // file is then replaced whenever its entries differ from those written.
  std::function<void(const SideFileEntries&, const std::function<void(std::string_view)>& sink)> write;
};

// What this copy knew of the file: the bytes it read, and its own list once its start-up settled
// (or as it last wrote it). While no other copy has touched the file since this copy read it,
// this copy writes its own list whole, as a copy alone always did, with whatever its start-up
// added. Once another copy wrote the file (or this copy wrote it itself), an entry this copy has
// changed since takes this copy's state and every other entry the file's, so other copies'
// additions, changes and deletions stay.
class SharedSideFileBaseline {
public:
  // The file as read; nullopt when it was missing or unreadable.
  void rememberRead(std::optional<std::string> bytes)
  {
    m_readKnown = true;
    m_read = std::move(bytes);
  }
  // This copy's entries once its start-up settled: only later changes are its own.
  void rememberOwn(SideFileEntries entries) { m_own = std::move(entries); }
  // This copy's entries as it last read or wrote them; nullopt before either.
  const std::optional<SideFileEntries>& own() const { return m_own; }
  // The bytes of a file that did not read completely: kept aside before the file is replaced.
  void rememberDamage(std::string bytes) { m_damage = std::move(bytes); }
  const std::optional<std::string>& damage() const { return m_damage; }
  void forgetDamage() { m_damage.reset(); }
  // Whether the file held entries when this copy last read or wrote it: read as none afterwards,
  // it was emptied (by hand, a full disk, another program), not cleared by another copy.
  void rememberHeldEntries(bool held) { m_heldEntries = held; }
  bool heldEntries() const { return m_heldEntries; }
  // The backups a write kept damaged bytes in (keepDamagedSideFile), for the caller to tell; each
  // is given once.
  void rememberKeptAside(std::filesystem::path backup) { m_keptAside.push_back(std::move(backup)); }
  std::vector<std::filesystem::path> takeKeptAside() { return std::exchange(m_keptAside, {}); }

  // The list to write for own, given the file now (bytes, and entries: nullopt when there is no
  // file or one that cannot be read as a list). A file gone is not another copy deleting every
  // entry: this copy's whole list is written then, and before its start-up settled.
  SideFileEntries merged(const SideFileEntries& own, const std::optional<std::string>& bytesNow,
                         const std::optional<SideFileEntries>& fileNow, const SideFileMergeRules& rules = {}) const;
  // This copy wrote the merge of own: own is its baseline from now on.
  void rememberWritten(SideFileEntries own)
  {
    m_own = std::move(own);
    m_written = true;
  }

private:
  bool m_readKnown = false;
  std::optional<std::string> m_read;
  std::optional<SideFileEntries> m_own;
  bool m_written = false;
  bool m_heldEntries = false;
  std::optional<std::string> m_damage;
  std::vector<std::filesystem::path> m_keptAside;
};

// How reading went.
struct SharedSideFileRead {
  std::optional<std::string> bytes;       // the file as read; nullopt when missing or unreadable
  std::optional<SideFileEntries> entries; // nullopt when missing, unreadable or damaged
  bool damaged = false;                   // the file is there but is not such a file
};

// Reads the file into entries and remembers its bytes (and damage) in the baseline.
SharedSideFileRead readSharedSideFile(const std::filesystem::path& path, uint64_t maxBytes,
                                      const SideFileFormat& format, SharedSideFileBaseline& baseline);

// How long a write waits for another copy's write of the same file. Long enough for a large
// repository written by several copies closing at once; past it the write fails and is told, so
// no copy ever hangs on another.
inline constexpr std::chrono::milliseconds kSideFileLockPatience{4000};

// The lock of one side file, held from the read of a write through its backups and the replace.
// Its lock file is hidden beside the side file (".<name>.lock"), so no folder listing of the
// program's files picks it up. Throws SideFileError (busy) when another copy holds it for the
// whole patience. Where no lock can be had (a file system without locks, a lock file that cannot
// be opened or a folder in its place) nothing is held and the write goes on as it would without
// locks: the temporary file and the rename need none.
class SideFileLock {
public:
  explicit SideFileLock(const std::filesystem::path& file, std::chrono::milliseconds patience = kSideFileLockPatience);
  // Whether the lock is held, rather than unavailable here.
  bool held() const { return m_lock.locked(); }

private:
  FileLock m_lock;
};

// The hidden lock file of a side file.
std::filesystem::path sideFileLockOf(const std::filesystem::path& file);

// One write of a side file shared by copies of the program. pass(lookOnly) reads the file as it
// is now and works out what to write; with lookOnly it writes nothing and returns false as soon as
// it would write anything, otherwise it writes and returns true. Most writes change nothing: those
// take no lock and make no file. Otherwise the pass runs again under the file's lock, after the
// temporary copies a writer of this file left when it died are removed. Without look, only the
// pass under the lock runs (for a write known to change the file). Throws what pass throws, and
// SideFileError when the lock stays busy.
void updateSharedSideFile(const std::filesystem::path& file, const std::function<bool(bool lookOnly)>& pass,
                          bool look = true);

// Removes the hidden temporary copies (".<name>.XXXXXX") a writer of the file left when it died.
// With lockHeld (the caller holds the file's lock, which every writer holds while its temporary
// copy exists) every one goes; without, only those untouched for kDeadTemporaryAge, as no lock
// proves the others dead.
void removeLeftoverTemporaries(const std::filesystem::path& file, bool lockHeld);
inline constexpr std::chrono::hours kDeadTemporaryAge{1};

// Clears what crashed copies left in a folder of side files: each side file's temporary copies
// (under its lock), and the lock files of files that are gone (a shop deleted, an auto-save slot
// of a window that died), removed while their lock is held so that no waiter is left holding a
// lock on a file no longer under its name. Lock files another copy holds stay, as does
// everything where the file system keeps no locks, but temporaries untouched for
// kDeadTemporaryAge.
void sweepSideFileLeftovers(const std::filesystem::path& folder);

// Writes this copy's entries merged with the file's present ones, unless that leaves the file's
// bytes or its entries as they are (so a file that reads alike, written by hand or by another
// version, is not rewritten for nothing). Damage this copy found (on read, or in the file now) is
// first kept aside (keepDamagedSideFile); so is a file that held entries and now reads as none,
// which is then written with this copy's entries as a file gone would be. A write that would
// change nothing takes no lock and makes no file; one of entries this copy changed since its
// last read or write goes straight to the lock. Returns the entries the file holds afterwards;
// the backups it wrote wait in the baseline (takeKeptAside). Throws FileIoError; the file and the
// baseline are then as they were, so a later write tries again.
SideFileEntries writeSharedSideFile(const std::filesystem::path& path, uint64_t maxBytes, const SideFileFormat& format,
                                    SharedSideFileBaseline& baseline, const SideFileEntries& own);

// Bytes with nothing in them to keep: none, or blanks and line ends alone.
bool isBlankSideFile(std::string_view bytes);

// Keeps bytes of a damaged file beside it, without ever overwriting another backup: under the
// first of "<file>.bak", "<file>.bak2", "<file>.bak3" … that is free or already holds exactly
// these bytes. Each name is taken by an exclusive create, so two copies keeping different bytes
// at once each keep their own. Returns that path; blank bytes are not kept and give an empty
// path. Throws FileIoError when writing fails (SideFileError when no name is free).
std::filesystem::path keepDamagedSideFile(const std::filesystem::path& file, const std::string& bytes);

} // namespace skivora

#pragma once
// Whole-file reading and writing for the program's own files. A write goes to a temporary file in
// the target's folder, is synced, renamed over the target, and the folder is synced, so a crash or
// a full disk mid-write leaves either the old file or the new one, never a cut-off mix, and a
// finished save stays saved.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace skivora {

// A file that could not be read or written; the message names the file and the reason.
class FileIoError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Replaces the file's content with bytes. An existing file keeps its permissions; a new one gets
// the usual ones (0666 less the process's umask). A symbolic link is followed, so the file it
// points at is replaced and the link stays. Throws FileIoError; the target is then untouched.
void replaceFileContent(const std::filesystem::path& path, std::string_view bytes);

// Makes a new file holding bytes under path, unless something of that name is there already:
// returns false then and touches nothing. The file appears whole or not at all (the bytes go to a
// hidden temporary file first, which is then linked under the name; a link never replaces), and
// of two processes making the same name at once exactly one succeeds. Throws FileIoError.
bool createFileExclusively(const std::filesystem::path& path, std::string_view bytes);

// The folder a file is in: "." for a bare name.
std::filesystem::path folderOf(const std::filesystem::path& file);

// The writes above make their file's content first in a hidden temporary copy beside it,
// ".<name>.XXXXXX", which a writer that dies leaves behind. The name of the file a copy of that
// name stands for; empty for any other name.
std::string temporaryCopyTarget(const std::string& name);

// Takes the pieces of a file's content in order.
using ByteSink = std::function<void(std::string_view)>;
// The same for content made piece by piece, so that a large file need not be held whole:
// `produce` hands each piece to the sink it is given. Whatever `produce` throws leaves the
// target untouched and reaches the caller.
void replaceFileContentWith(const std::filesystem::path& path, const std::function<void(const ByteSink&)>& produce);

// The most a file is read whole, by kind: a file picked by mistake is refused, not held.
inline constexpr uint64_t kMaxReadFileBytes = 1ull << 30;
inline constexpr uint64_t kMaxClipboardFileBytes = 512ull << 20; // the shape clipboard, written and read
inline constexpr uint64_t kMaxSvgFileBytes = 256ull << 20;
inline constexpr uint64_t kMaxSettingsFileBytes = 16ull << 20; // settings, pricking irons, letter stamps
inline constexpr uint64_t kMaxListFileBytes = 1ull << 20;      // index files naming other files

// Shop files and exchange files hold every picture of a shop as text, so they have no size of
// their own: the most one may hold is what this machine can hold while the program reads or
// writes it. A read holds at most about three times the file (the file, each picture's text and
// its bytes; 1.7 times stays held), and a write adds one more (the file read again for the
// merge; the new file is written piece by piece from the pictures' texts where they lie): so a
// quarter of the memory, which leaves the rest of the program room. A shop file any copy on this
// machine wrote reads back.
uint64_t maxCatalogFileBytes();
// The same for documents (and auto-saves): the largest document file that opens, is recovered
// after a crash and is auto-saved again on this machine (documentFileLimitFor its memory).
uint64_t maxDocumentFileBytes();

// What a document costs the window in memory at its most, as a multiple of its file: the open
// (the shapes, the first undo step's copies of them, their intersections and boxes, the canvas's
// picture of them), the recovery (the same, then the auto-save of the recovered work) and the
// auto-save after the first edit. Measured on documents of 10,000 and 110,000 shapes the program
// wrote (bench/DocumentMemoryUiBench): the open holds 3.1 times the file, the recovery 2.4 and the
// first edit's auto-save 3.5 (3.8 as resident memory; 4.0 for the small file, whose window's own
// pictures weigh more). Five leaves a third more for what the measure does not see: heap
// fragmentation, later undo steps, a file with other shapes.
inline constexpr double kDocumentMemoryMultiple = 5.0;
// The memory left to the system, the desktop and the other programs: an eighth of the machine,
// and never less than this.
inline constexpr uint64_t kDesktopReserveBytes = 2ull << 30;
// The least limit, for machines so small that the reserve leaves hardly anything.
inline constexpr uint64_t kLeastDocumentLimitBytes = 64ull << 20;
// The document limit for a machine of that much memory: the memory left beside the reserve,
// divided by the multiple, so that a document at the limit opens, recovers and auto-saves
// within it; never below kLeastDocumentLimitBytes.
uint64_t documentFileLimitFor(uint64_t physicalBytes);

// The whole file. Only an ordinary file is read (a link is followed): a device, a pipe or a
// folder throws FileIoError without a byte read, as does a file larger than maxBytes (checked
// before reading and again while reading, for a file that grows), a missing or unreadable one.
std::string readFileBytes(const std::filesystem::path& path, uint64_t maxBytes = kMaxReadFileBytes);

} // namespace skivora

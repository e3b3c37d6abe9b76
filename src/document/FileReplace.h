#pragma once
// Whole-file reading and writing for the program's own files. A write goes to a temporary file in
// the target's folder, is synced, renamed over the target, and the folder is synced, so a crash or
// a full disk mid-write leaves either the old file or the new one, never a cut-off mix, and a
// finished save stays saved.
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

// Takes the pieces of a file's content in order.
using ByteSink = std::function<void(std::string_view)>;
// The same for content made piece by piece, so that a large file need not be held whole:
// `produce` hands each piece to the sink it is given. Whatever `produce` throws leaves the
// target untouched and reaches the caller.
void replaceFileContentWith(const std::filesystem::path& path, const std::function<void(const ByteSink&)>& produce);

// The whole file. Throws FileIoError for a missing or unreadable file.
std::string readFileBytes(const std::filesystem::path& path);

} // namespace skivora

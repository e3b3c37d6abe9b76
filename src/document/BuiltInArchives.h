#pragma once
// The program's built-in archives (parts, demo documents and the starter catalogue), kept as Base64 text of ZIP
// archives, and their unpacking into the settings folder.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace skivora {

// The Base64 texts built into the program (empty when the build had no content).
std::string_view BuiltInPartsArchive();
// The demo archive is kept in two pieces, joined before decoding.
std::string DemoProjectArchive();
// The starter leather catalogue: exchange files (".ctlg") in a folder "catalog".
std::string_view BuiltInCatalogArchive();

// True for a stored name that stays inside the destination: relative, no ".." part, no '\'.
bool IsSafeArchiveName(std::string_view name);

// Unpacks the archive below destination and returns the destination path of every entry in
// archive order, also of folder entries and of entries that were not written; entries whose name
// is not safe are skipped and not listed. A file that exists is replaced only when it is older
// than the entry and is neither "repository_tree.json" nor "repository_index.txt"; something that
// is not a regular file (a folder, a FIFO, a link) is never opened. Written files take the entry's
// time, so a later release replaces the files the user left untouched. Throws ZipError for text
// that is no archive and FileIoError when a file cannot be written.
std::vector<std::filesystem::path> ExtractBase64Zip(std::string_view base64, const std::filesystem::path& destination);

} // namespace skivora

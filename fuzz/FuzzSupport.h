#pragma once
// What the fuzz targets share: the check that turns a broken promise into a finding, the scratch
// folders the file readers read from, and the split of one input into the several files a reader
// takes together.
#include "FuzzTargets.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TSK_Path;

namespace skivora::fuzz {

void check(bool condition, const std::string& what);

// A shape as the readers make them before loading: no palette entry, no id.
std::unique_ptr<TSK_Path> freshShape();
// A shape the program holds, written and read again, gives the same object.
void checkShapeReadsBack(const TSK_Path& shape);
// The queries every shape must answer: bounds, centre, length, SVG path, an arc's split.
void useShape(TSK_Path& shape);

// One scratch folder per process, made on first use.
const std::filesystem::path& scratchFolder();
// A sub-folder of the scratch folder, emptied: each input starts from the same files.
std::filesystem::path freshFolder(std::string_view name);

// The input cut at its first `count - 1` NUL bytes into `count` parts (missing parts are empty).
std::vector<std::string_view> splitAtNul(std::string_view input, size_t count);

} // namespace skivora::fuzz

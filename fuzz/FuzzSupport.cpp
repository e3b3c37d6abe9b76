/*
 * Turns failed checks into FuzzFinding exceptions and gives the targets shapes and files to work
 * on. A shape is checked by writing it to JSON text, loading that into a fresh shape and comparing
 * the two JSON values. Files live in one folder per process, which freshFolder divides into named
 * parts.
 */
#include "FuzzSupport.h"

#include "geometry/SKPath.h"
#include "geometry/ShapeKind.h"
#include "io/ShapeOutput.h"
#include "platform/Json.h"

#include <cstdlib>
#include <unistd.h>

namespace skivora::fuzz {

namespace fs = std::filesystem;

void check(bool condition, const std::string& what)
{
  if (!condition) throw FuzzFinding(what);
}

std::unique_ptr<TSK_Path> freshShape()
{
  return std::make_unique<TSK_Path>(-1, 0xFF000000, 1.0f, TStrokeDash::Solid, -1);
}

void checkShapeReadsBack(const TSK_Path& shape)
{
  const JsonValue written = shape.toJson();
  auto back = freshShape();
  try {
    back->loadJson(parseJsonText(writeJsonText(written)), shape.sharedPrickingIron());
  } catch (const std::exception& e) {
    throw FuzzFinding(std::string("written shape does not read back: ") + e.what());
  }
  check(back->toJson() == written, "written shape reads back as another shape");
}

void useShape(TSK_Path& shape)
{
  (void)shape.getBoundary(false);
  (void)shape.GetCenter();
  (void)shape.calcTotalLength();
  (void)ToSVG_path(shape, false);
  // The split runs on a copy, so the caller's shape stays as it was.
  if (isKind(shape, TShapeKind::Arc)) (void)shape.createCopy()->splitArc();
}

const fs::path& scratchFolder()
{
  static const fs::path folder = [] {
    const fs::path f = fs::temp_directory_path() / ("skivora-fuzz-" + std::to_string(::getpid()));
    fs::create_directories(f / "settings");
    // Gone with the run; only the process that made it removes it.
    static const pid_t owner = ::getpid();
    // Kept on the heap and never freed: the static folder is destroyed before the exit handler
    // runs, so the handler needs a path of its own.
    static const auto* kept = new fs::path(f);
    std::atexit([] {
      std::error_code ignored;
      if (::getpid() == owner) fs::remove_all(*kept, ignored);
    });
    return f;
  }();
  return folder;
}

fs::path freshFolder(std::string_view name)
{
  const fs::path folder = scratchFolder() / name;
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

std::vector<std::string_view> splitAtNul(std::string_view input, size_t count)
{
  std::vector<std::string_view> parts;
  // With a count of 2, "a", NUL, "b", NUL, "c" gives "a" and then the rest, its NUL included.
  while (parts.size() + 1 < count) {
    const size_t nul = input.find('\0');
    if (nul == std::string_view::npos) break;
    parts.push_back(input.substr(0, nul));
    input.remove_prefix(nul + 1);
  }
  parts.push_back(input);
  parts.resize(count);
  return parts;
}

} // namespace skivora::fuzz

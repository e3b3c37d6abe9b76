/*
 * Formats painting failures as single text lines and appends them to a file, dropping repeats. The
 * exception overload of log works out the class name and hands over to the text overload, which
 * stamps the line, checks it against what this second has already seen and writes it. Both swallow
 * whatever is thrown on the way.
 */
#include "canvas/PaintErrorLog.h"

#include "document/AppFolders.h"
#include "geometry/SKPath.h"

#include <cstdio>
#include <ctime>
#include <cxxabi.h>
#include <fstream>
#include <memory>
#include <typeinfo>

namespace skivora {
namespace {

std::string localTimeText(std::chrono::system_clock::time_point when)
{
  const std::time_t t = std::chrono::system_clock::to_time_t(when);
  std::tm parts{};
  localtime_r(&t, &parts);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", parts.tm_year + 1900, parts.tm_mon + 1,
                parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
  return text;
}

} // namespace

std::filesystem::path defaultPaintErrorLogPath()
{
  try {
    return documentsFolderPath() / kPaintErrorLogName;
  } catch (...) {
    // Without a documents folder the bare name is used, which resolves against the working
    // directory.
    return kPaintErrorLogName;
  }
}

std::string exceptionClassName(const std::exception& error)
{
  const char* mangled = typeid(error).name();
  int status = 0;
  // __cxa_demangle returns a malloc'd buffer, hence std::free as the deleter; if demangling fails,
  // the mangled name is used.
  std::unique_ptr<char, void (*)(void*)> plain(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  return status == 0 && plain ? std::string(plain.get()) : std::string(mangled);
}

PaintErrorLog::PaintErrorLog(std::filesystem::path file, Clock clock)
    : m_file(std::move(file)), m_clock(std::move(clock))
{
  // Calling an empty std::function throws, and log would swallow that and write nothing.
  if (!m_clock) m_clock = [] { return std::chrono::system_clock::now(); };
}

void PaintErrorLog::log(const std::exception& error, const TSK_Path* shape) noexcept
{
  try {
    log(exceptionClassName(error), error.what(), shape);
  } catch (...) {
  }
}

void PaintErrorLog::log(std::string_view className, std::string_view message, const TSK_Path* shape) noexcept
{
  try {
    std::string suffix;
    if (shape) suffix = " [shape ID=" + std::to_string(shape->ID()) + " type=" + std::string(shape->TypeText()) + "]";
    const std::string second = localTimeText(m_clock());
    const std::string line = second + "  " + std::string(className) + ": " + std::string(message) + suffix;
    if (line == m_lastLine) return;
    if (second != m_currentSecond) {
      m_currentSecond = second;
      m_linesThisSecond.clear();
    }
    // The set catches alternating errors: with A, B, A in one second, the second A differs from
    // the last line but is already in the set.
    if (!m_linesThisSecond.insert(line).second) return;
    m_lastLine = line;
    // Binary mode keeps the "\r\n" exactly as written. If the file can't be opened, the output is
    // silently dropped.
    std::ofstream out(m_file, std::ios::binary | std::ios::app);
    out << line << "\r\n";
  } catch (...) {
  }
}

} // namespace skivora

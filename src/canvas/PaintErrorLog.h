#pragma once
// The paint-error log: painting never shows an error to the user; it appends one line per new
// error to "Skivora_paint_errors.log" in the documents folder instead. Writing the log never
// throws and never disturbs painting.
#include <chrono>
#include <exception>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <string_view>

class TSK_Path;

namespace skivora {

inline constexpr const char* kPaintErrorLogName = "Skivora_paint_errors.log";

// The log file in the user's documents folder.
std::filesystem::path defaultPaintErrorLogPath();

class PaintErrorLog {
public:
  using Clock = std::function<std::chrono::system_clock::time_point()>;

  explicit PaintErrorLog(std::filesystem::path file = defaultPaintErrorLogPath(), Clock clock = {});

  // Appends "yyyy-mm-dd hh:nn:ss  Class: message [shape ID=n type=KIND]" unless the same line
  // was already written in this second: a shape that fails on every paint, or two that fail in
  // turn, add at most one line each per second.
  void log(const std::exception& error, const TSK_Path* shape) noexcept;
  void log(std::string_view className, std::string_view message, const TSK_Path* shape) noexcept;

  const std::string& lastLine() const { return m_lastLine; }
  const std::filesystem::path& file() const { return m_file; }

private:
  std::filesystem::path m_file;
  Clock m_clock;
  std::string m_lastLine;
  std::string m_currentSecond;
  std::set<std::string> m_linesThisSecond;
};

// The class name of an exception as the log shows it ("std::runtime_error").
std::string exceptionClassName(const std::exception& error);

} // namespace skivora

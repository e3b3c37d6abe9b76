#pragma once
// Reading back the text of a DXF file in tests: lines, sections and (group code, value) pairs.
#include "io/DXFR14Writer.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace skivora::test::dxf {

using Lines = std::vector<std::string>;
using Groups = std::vector<std::pair<std::string, std::string>>;

// Golden text written one item a line with '\n'; the file has CR LF.
inline std::string crlf(std::string_view text)
{
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

inline Lines splitLines(const std::string& text)
{
  Lines lines;
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t end = text.find("\r\n", pos);
    if (end == std::string::npos) {
      ADD_FAILURE() << "text does not end with CR LF";
      lines.push_back(text.substr(pos));
      break;
    }
    lines.push_back(text.substr(pos, end - pos));
    pos = end + 2;
  }
  return lines;
}

// Lines after the first `name` line up to the "0" before the next `to` line.
inline Lines sectionLines(const TDXFR14Writer& w, const std::string& name, const std::string& to)
{
  const Lines all = splitLines(w.text());
  auto it = std::find(all.begin(), all.end(), name);
  if (it == all.end()) {
    ADD_FAILURE() << "no " << name;
    return {};
  }
  ++it;
  auto end = std::find(it, all.end(), to);
  return Lines(it, end - 1); // drop the "0" before `to`
}

inline Groups entityGroups(const TDXFR14Writer& w)
{
  const Lines lines = sectionLines(w, "ENTITIES", "ENDSEC");
  Groups groups;
  for (size_t i = 0; i + 1 < lines.size(); i += 2) groups.emplace_back(lines[i], lines[i + 1]);
  return groups;
}

inline std::vector<std::string> valuesOf(const Groups& groups, const std::string& code)
{
  std::vector<std::string> values;
  for (const auto& [c, v] : groups)
    if (c == code) values.push_back(v);
  return values;
}

inline int countEntities(const Groups& groups, const std::string& name)
{
  int n = 0;
  for (const auto& [c, v] : groups)
    if (c == "0" && v == name) ++n;
  return n;
}

} // namespace skivora::test::dxf

#pragma once
// Proof that a triangle list is a closed solid, shared by the STL tests:
//  - IsClosedSolid: after welding (as the STL writer welds), every edge is used by exactly two
//    triangles, once in each direction, and the signed volume is positive (faces point out);
//  - AdmeshAccepts: the list written as binary STL is read by Debian's admesh, which must find
//    no disconnected facet, fill no hole and turn no facet round.
#include "io/StlFile.h"
#include "io/Triangle3D.h"
#include "support/TestEnvironment.h"

#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <string>
#include <utility>

namespace skivora::test {

inline double SignedVolume(const TTriangleList& triangles)
{
  double sum = 0.0;
  for (const TTriangle3D& t : triangles)
    sum += t.A.X * (t.B.Y * t.C.Z - t.B.Z * t.C.Y) - t.A.Y * (t.B.X * t.C.Z - t.B.Z * t.C.X) +
           t.A.Z * (t.B.X * t.C.Y - t.B.Y * t.C.X);
  return sum / 6.0;
}

inline std::string describe(const TVec3& v)
{
  std::ostringstream s;
  s << "(" << v.X << ", " << v.Y << ", " << v.Z << ")";
  return s.str();
}

inline ::testing::AssertionResult IsClosedSolid(const TTriangleList& triangles)
{
  TTriangleList welded = triangles;
  WeldTriangles(welded, kStlWriteWeldTolerance);
  if (welded.empty()) return ::testing::AssertionFailure() << "no triangle";
  auto key = [](const TVec3& v) { return std::tuple{v.X, v.Y, v.Z}; };
  std::map<std::tuple<double, double, double>, int> ids;
  std::vector<TVec3> points;
  auto id = [&](const TVec3& v) {
    const auto [it, added] = ids.emplace(key(v), int(points.size()));
    if (added) points.push_back(v);
    return it->second;
  };
  std::map<std::pair<int, int>, int> directed;
  for (const TTriangle3D& t : welded) {
    const int a = id(t.A), b = id(t.B), c = id(t.C);
    ++directed[{a, b}];
    ++directed[{b, c}];
    ++directed[{c, a}];
  }
  int faults = 0;
  std::ostringstream report;
  for (const auto& [edge, count] : directed) {
    const auto back = directed.find({edge.second, edge.first});
    const int reverse = back == directed.end() ? 0 : back->second;
    if (count == 1 && reverse == 1) continue;
    if (++faults <= 6)
      report << "\n  edge " << describe(points[size_t(edge.first)]) << " -> " << describe(points[size_t(edge.second)])
             << " used " << count << " times this way, " << reverse << " the other way";
  }
  const double volume = SignedVolume(welded);
  if (faults > 0)
    return ::testing::AssertionFailure() << faults << " edges are not shared by exactly two opposite triangles"
                                         << report.str();
  if (!(volume > 0.0)) return ::testing::AssertionFailure() << "the signed volume is " << volume;
  return ::testing::AssertionSuccess();
}

// The triangles of a binary STL file as written (empty when it cannot be read).
inline TTriangleList ReadBinarySTLFile(const std::filesystem::path& file)
{
  const std::string bytes = readFileBytes(file);
  TTriangleList triangles;
  if (bytes.size() < 84) return triangles;
  auto u32 = [&](size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | uint8_t(bytes[at + size_t(i)]);
    return v;
  };
  auto f32 = [&](size_t at) {
    const uint32_t bits = u32(at);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return double(f);
  };
  const uint32_t count = u32(80);
  if (bytes.size() < 84 + size_t(count) * 50) return triangles;
  for (uint32_t i = 0; i < count; ++i) {
    const size_t at = 84 + size_t(i) * 50 + 12;
    auto vertex = [&](size_t o) { return TVec3{f32(o), f32(o + 4), f32(o + 8)}; };
    triangles.push_back({vertex(at), vertex(at + 12), vertex(at + 24)});
  }
  return triangles;
}

// What admesh reported for a file: the first column of its facet status, and its statistics.
struct AdmeshReport {
  std::string text;
  std::map<std::string, double> values;

  double value(const std::string& name) const
  {
    const auto it = values.find(name);
    return it == values.end() ? -1.0 : it->second;
  }
};

inline AdmeshReport RunAdmesh(const std::filesystem::path& file)
{
  AdmeshReport report;
  const std::string command = "admesh '" + file.string() + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return report;
  char buffer[512];
  while (fgets(buffer, sizeof buffer, pipe)) report.text += buffer;
  pclose(pipe);
  std::istringstream lines(report.text);
  for (std::string line; std::getline(lines, line);) {
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string name = line.substr(0, colon);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    std::istringstream rest(line.substr(colon + 1));
    double v = 0.0;
    if (rest >> v) report.values[name] = v;
    // The statistics share their lines with a second column ("Volume   :  250.0").
    const size_t volume = line.find("Volume");
    if (volume != std::string::npos) {
      std::istringstream tail(line.substr(line.find(':', volume) + 1));
      if (tail >> v) report.values["Volume"] = v;
    }
  }
  return report;
}

// An STL file as written: admesh finds it closed and whole.
inline ::testing::AssertionResult AdmeshAcceptsFile(const std::filesystem::path& file, int expectedParts = 1)
{
  const AdmeshReport r = RunAdmesh(file);
  if (r.values.empty())
    return ::testing::AssertionFailure() << "admesh gave no report (is the admesh package installed?)\n" << r.text;
  for (const char* zero : {"Total disconnected facets", "Degenerate facets", "Edges fixed", "Facets removed",
                           "Facets added", "Facets reversed", "Backwards edges"})
    if (r.value(zero) != 0.0) return ::testing::AssertionFailure() << zero << " is " << r.value(zero) << "\n" << r.text;
  if (r.value("Number of parts") != expectedParts)
    return ::testing::AssertionFailure() << "admesh found " << r.value("Number of parts") << " parts, not "
                                         << expectedParts << "\n"
                                         << r.text;
  if (!(r.value("Volume") > 0.0)) return ::testing::AssertionFailure() << "admesh volume\n" << r.text;
  return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult AdmeshAccepts(const TTriangleList& triangles, const std::string& name,
                                                int expectedParts = 1)
{
  const auto file = makeScratchFolder("admesh") / (name + ".stl");
  WriteBinarySTL(file, triangles);
  return AdmeshAcceptsFile(file, expectedParts);
}

} // namespace skivora::test

#pragma once
// The last step of the STL pipeline: vertices closer than a tolerance are merged (welding), the
// triangles that collapse are dropped, and the triangles are written as a binary STL file:
//   80-byte header ("Skivora STL" padded with zeros), UInt32 triangle count, then per triangle
//   the unit normal, vertices A, B, C (each three 32-bit floats) and a UInt16 attribute 0,
// all little-endian. Coordinates are written as they come: no offset, no scaling.
#include "io/Triangle3D.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace skivora {

inline constexpr char kStlHeaderText[] = "Skivora STL";
// Tolerances (mm) of the two welds: the file writer's, and the finer one run first for the
// separate text bodies and the jig.
inline constexpr double kStlWriteWeldTolerance = 0.001;
inline constexpr double kStlSaveWeldTolerance = 0.0001;

// Replaces every vertex by the first vertex stored within the tolerance (looked up in the 27
// grid cells of side tol around it), storing it when there is none, and drops the triangles two
// of whose vertices became equal. A tolerance of 0 or less is taken as 0.001.
void WeldTriangles(TTriangleList& triangles, double tolerance);
// The same on a copy.
TTriangleList WeldedCopy(const TTriangleList& triangles, double tolerance);

// The bytes of a binary STL file holding exactly these triangles, in order, not welded.
std::string EncodeBinarySTL(const TTriangleList& triangles);

// The bytes WriteBinarySTL writes for the triangles: welded at 0.001 mm, the collapsed ones left
// out (84 bytes when none is left).
std::string WeldedBinarySTL(const TTriangleList& triangles);
// The bytes SaveTrianglesAsSTL writes: welded at 0.0001 mm first, then as WeldedBinarySTL.
std::string SavedBinarySTL(const TTriangleList& triangles);
// The number of triangles the bytes of a binary STL file say they hold (0 for fewer than 84 bytes).
uint32_t BinarySTLTriangleCount(std::string_view bytes);

// Welds a copy at 0.001 mm and writes it, creating or replacing the file through a temporary
// file in its folder. Throws skivora::FileIoError when the file cannot be written; the old file
// is then untouched.
void WriteBinarySTL(const std::filesystem::path& fileName, const TTriangleList& triangles);

// Welds a copy at 0.0001 mm first, then writes it with WriteBinarySTL.
void SaveTrianglesAsSTL(const std::filesystem::path& fileName, const TTriangleList& triangles);

} // namespace skivora

#pragma once
// What the STL export dialog does, without the dialog: it keeps its own copies of the selected
// shapes (joining chains turns pieces round, which must never touch the document), rebuilds the
// model of the chosen mode from the options, and saves the triangles of the last rebuild.
#include "document/UnitLengthFormat.h"
#include "geometry/SKPath.h"
#include "io/OpenShapeWarning.h"
#include "io/StlExportSettings.h"
#include "io/Triangle3D.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace skivora {

// How a rebuild ended.
enum class TSTLRebuildState {
  Built,          // triangles ready (some regions may have been skipped)
  NoClosedShapes, // nothing closed in the selection
  NothingBuilt,   // every piece came out without a triangle (no area, or skipped): nothing to save
  TemplateFailed, // the jig came out empty
  OutOfRange,     // the shapes lie too far out for the polygon operations
  Failed,         // an error; see the message
  Cancelled       // given up for a newer rebuild; nothing built
};

struct TSTLRebuildResult {
  TSTLRebuildState State = TSTLRebuildState::Built;
  int SkippedRegions = 0; // pieces whose chamfer or fillet could not be built
  // Pieces and shapes left out because they lie too far from the origin or are too large for the
  // polygon operations (or for single values).
  int FarLeftOut = 0;
  // Marks asked for a jig whose pocket goes right through it: there is no floor to hold them.
  bool MarksWithoutFloor = false;
  std::string Message; // the error of a failed rebuild
};

// The outcome of a save: the files written, in order, and the error that stopped it. A model
// that has no triangle left for a file once welded is not saved at all (NoTriangles): no file is
// written and any old one stays as it was.
struct TSTLSaveResult {
  std::vector<std::filesystem::path> Written;
  std::string Error;
  bool NoTriangles = false;
  bool ok() const { return Error.empty() && !NoTriangles; }
};

// The text bodies' file beside the chosen one: "bag.stl" gives "bag_text.stl".
std::filesystem::path STLTextFileName(const std::filesystem::path& chosen);

class StlExportSession {
public:
  // Copies every shape: the session never changes the caller's shapes.
  StlExportSession(const std::vector<const TSK_Path*>& selection, std::vector<int32_t> groupIds, TUnitMode unit);

  OpenShapeWarning& warning() { return m_warning; }
  TUnitMode unitMode() const { return m_unit; }

  // Asked between the steps of a rebuild: true gives the rebuild up (state Cancelled, no
  // triangles). May be empty.
  using CancelCheck = std::function<bool()>;

  // The pattern pieces: each closed outline extruded with the stitching holes cut out of it,
  // text engraved or as separate bodies.
  TSTLRebuildResult rebuildPattern(const TSTLExportOptions& options, const CancelCheck& cancelled = {});
  // The positioning jig of the outlines without the stitching holes.
  TSTLRebuildResult rebuildJig(const TSTLExportOptions& options, const CancelCheck& cancelled = {});
  TSTLRebuildResult rebuild(const TSTLExportOptions& options, const CancelCheck& cancelled = {})
  {
    return options.TemplateMode ? rebuildJig(options, cancelled) : rebuildPattern(options, cancelled);
  }

  // A session of its own for a rebuild on another thread: copies of this one's shapes in their
  // present order, the same group ids and unit, and a warning without text or hook. It is given
  // the memory of the triangles this session gave up when it last adopted a rebuild, so a
  // rebuild of a large model writes into memory already at hand instead of fresh pages.
  std::unique_ptr<StlExportSession> copyForRebuild();
  // Takes over another session's shapes and the triangles of its last rebuild, keeping the
  // memory of its own for the next copy; the warning stays this session's.
  void adopt(StlExportSession&& built);

  // The triangles of the last rebuild: the bodies first, then the text bodies.
  const TTriangleList& triangles() const { return m_triangles; }
  size_t textTriangleCount() const { return m_textCount; }
  TTriangleList bodyTriangles() const;
  TTriangleList textTriangles() const;
  // Two files are written: two-colour printing asked for and text bodies present.
  bool savesTwoFiles(const TSTLExportOptions& options) const { return options.MultiColorPrint && m_textCount > 0; }

  // Writes the last rebuild: the pattern as WriteBinarySTL writes it (a body without triangles
  // beside text bodies is not written), the jig as SaveTrianglesAsSTL does. Writes nothing when
  // a file would hold no triangle; stops at the first file that cannot be written.
  TSTLSaveResult savePattern(const std::filesystem::path& file, const TSTLExportOptions& options) const;
  TSTLSaveResult saveJig(const std::filesystem::path& file, const TSTLExportOptions& options) const;

  // The shapes the session works on (its copies, in the order of the last preparation).
  const std::vector<TSK_Path*>& shapes() const { return m_order; }

private:
  StlExportSession(std::vector<int32_t> groupIds, TUnitMode unit);
  void clear();

  std::vector<std::unique_ptr<TSK_Path>> m_copies;
  std::vector<TSK_Path*> m_order;
  std::vector<int32_t> m_groups;
  TUnitMode m_unit;
  OpenShapeWarning m_warning;
  TTriangleList m_triangles;
  TTriangleList m_spare; // empty, with the memory of earlier triangles
  size_t m_textCount = 0;
};

// The message after two files were written: the header, then each written file's name
// without its folder, on lines of their own (CR LF).
std::string MultiColorSavedMessage(const std::string& header, const std::vector<std::filesystem::path>& written);

} // namespace skivora

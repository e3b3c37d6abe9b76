#include "io/StlExportSession.h"

#include "document/FileReplace.h"
#include "geometry/FiniteGeometry.h"
#include "io/PlanarRegions.h"
#include "io/PolygonOps.h"
#include "io/SolidExtrusion.h"
#include "io/SolidParts.h"
#include "io/StitchHoleCutter.h"
#include "io/StlFile.h"
#include "io/StlPathPrep.h"
#include "io/StlTemplate.h"
#include "io/TextEngraving.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <numbers>

namespace skivora {

namespace {

constexpr int kCurveSteps = 32;
constexpr float kFlattenTolerance = 0.00001f;
// Stitching holes stray from their curves by at most this share of their radius: a round hole
// becomes 48 points instead of 128, which loses 0.3 % of its area and saves most of the walls
// and cap points of a piece pricked all round.
constexpr double kHoleChordShare = 1.0 / 400.0;
// A jig hole smaller than this (a diameter half typed) takes the default hole size.
constexpr double kSmallestJigHole = 0.5;
constexpr double kDefaultJigHole = 1.6;
constexpr int kJigHolePoints = 16;

// Whether every point of the rings lies within the range the polygon operations take at the
// precision. Beyond it a piece cannot be built: it is left out, and said so when nothing is left.
bool withinGrid(const std::vector<TPolygon>& rings, int precision)
{
  const double limit = poly::MaxGridCoordinate(precision);
  for (const TPolygon& ring : rings)
    for (const TPointF& p : ring)
      if (!(std::fabs(double(p.x)) <= limit && std::fabs(double(p.y)) <= limit)) return false;
  return true;
}

// The outlines (runs of the path from one move to the next) with a point beyond the range the
// polygon operations take at the precision. Such an outline cannot be built: it is left out,
// whether it still has an area or has collapsed to a line in single values (a 20 mm piece at
// 3·10^20 mm, whose corners round to the same numbers), and counted for the user.
int farOutlines(const TPathData& path, int precision)
{
  const double limit = poly::MaxGridCoordinate(precision);
  int count = 0;
  bool open = false, far = false;
  for (const TPathPoint& p : path.points()) {
    if (p.Kind == TPathPointKind::MoveTo) {
      if (open && far) ++count;
      open = true;
      far = false;
    }
    if (!(std::fabs(double(p.Point.x)) <= limit && std::fabs(double(p.Point.y)) <= limit)) far = true;
  }
  if (open && far) ++count;
  return count;
}

std::vector<TPolyRegion> regionsOf(const TPathData& path)
{
  return BuildPolyRegions(PathDataToPolygons(path, kCurveSteps, kFlattenTolerance));
}

// The pieces of the pattern: the outlines nested by the even-odd rule, the stitching holes cut
// out of every piece they touch. Outlines beyond the grid are left out and counted in outOfRange.
std::vector<TPolyRegion> piecesOf(const TSTLOutlineResult& outlines, int& outOfRange)
{
  std::vector<TPolygon> rings = PathDataToPolygons(*outlines.PieceOutlines, kCurveSteps, kFlattenTolerance);
  std::erase_if(rings, [](const TPolygon& r) { return !withinGrid({r}, solid::kGridPrecision); });
  outOfRange = farOutlines(*outlines.PieceOutlines, solid::kGridPrecision);
  std::vector<TPolyRegion> pieces = BuildPolyRegions(rings);
  if (!outlines.HoleOutlines) return pieces;
  return CutStitchHoles(
      pieces, PathDataToPolygonsByChord(*outlines.HoleOutlines, kHoleChordShare, kCurveSteps, kFlattenTolerance));
}

// The text regions of a piece: those whose outer ring's centroid lies inside the piece's outer
// ring, mirrored about the piece's middle for the bottom face.
std::vector<TPolyRegion> textsOf(const TPolyRegion& piece, const std::vector<TPolyRegion>& texts, bool onBottom)
{
  const TPolygon outer = CleanPolygon(piece.Outer, 1e-6f);
  const TRectF b = PolygonBounds(piece.Outer);
  std::vector<TPolyRegion> out;
  for (const TPolyRegion& t : texts) {
    if (!PointInRing(PolygonCentroid(t.Outer), outer)) continue;
    out.push_back(onBottom ? MirrorRegionX(t, (double(b.Left) + b.Right) / 2.0) : t);
  }
  return out;
}

// The files of one save: each file's bytes are made first, so that a model without triangles
// writes nothing at all.
TSTLSaveResult writeFiles(const std::filesystem::path& file, const TTriangleList& body, const TTriangleList* text,
                          bool bodyIfEmpty, std::string (*encode)(const TTriangleList&))
{
  TSTLSaveResult result;
  try {
    std::vector<std::pair<std::filesystem::path, std::string>> files;
    if (bodyIfEmpty || !body.empty()) files.emplace_back(file, encode(body));
    if (text) files.emplace_back(STLTextFileName(file), SavedBinarySTL(*text));
    result.NoTriangles = files.empty() || std::any_of(files.begin(), files.end(), [](const auto& f) {
                           return BinarySTLTriangleCount(f.second) == 0;
                         });
    if (result.NoTriangles) return result;
    for (const auto& [path, bytes] : files) {
      replaceFileContent(path, bytes);
      result.Written.push_back(path);
    }
  } catch (const std::exception& e) {
    result.Error = e.what();
  }
  return result;
}

} // namespace

std::filesystem::path STLTextFileName(const std::filesystem::path& chosen)
{
  std::filesystem::path name = chosen.stem();
  name += "_text";
  name += chosen.extension();
  return chosen.parent_path() / name;
}

std::string MultiColorSavedMessage(const std::string& header, const std::vector<std::filesystem::path>& written)
{
  std::string text = header;
  for (const auto& f : written) text += "\r\n" + f.filename().string();
  return text;
}

StlExportSession::StlExportSession(const std::vector<const TSK_Path*>& selection, std::vector<int32_t> groupIds,
                                   TUnitMode unit)
    : m_groups(std::move(groupIds)), m_unit(unit)
{
  for (const TSK_Path* s : selection) {
    m_copies.push_back(s->createCopy());
    m_order.push_back(m_copies.back().get());
  }
}

StlExportSession::StlExportSession(std::vector<int32_t> groupIds, TUnitMode unit)
    : m_groups(std::move(groupIds)), m_unit(unit)
{
}

std::unique_ptr<StlExportSession> StlExportSession::copyForRebuild()
{
  std::unique_ptr<StlExportSession> copy(new StlExportSession(m_groups, m_unit));
  copy->m_triangles = std::move(m_spare);
  copy->m_triangles.clear();
  m_spare = TTriangleList();
  for (const TSK_Path* s : m_order) {
    copy->m_copies.push_back(s->createCopy());
    copy->m_order.push_back(copy->m_copies.back().get());
  }
  return copy;
}

void StlExportSession::adopt(StlExportSession&& built)
{
  m_copies = std::move(built.m_copies);
  m_order = std::move(built.m_order);
  m_spare = std::move(m_triangles);
  m_spare.clear();
  m_triangles = std::move(built.m_triangles);
  m_textCount = built.m_textCount;
  built.clear();
}

void StlExportSession::clear()
{
  m_triangles.clear();
  m_textCount = 0;
}

TTriangleList StlExportSession::bodyTriangles() const
{
  return TTriangleList(m_triangles.begin(), m_triangles.end() - std::ptrdiff_t(m_textCount));
}

TTriangleList StlExportSession::textTriangles() const
{
  return TTriangleList(m_triangles.end() - std::ptrdiff_t(m_textCount), m_triangles.end());
}

namespace {

bool givenUp(const StlExportSession::CancelCheck& cancelled)
{
  return cancelled && cancelled();
}

TSTLRebuildResult cancelledResult()
{
  TSTLRebuildResult r;
  r.State = TSTLRebuildState::Cancelled;
  return r;
}

} // namespace

TSTLRebuildResult StlExportSession::rebuildPattern(const TSTLExportOptions& options, const CancelCheck& cancelled)
{
  clear();
  TSTLRebuildResult result;
  try {
    const TSTLOutlineResult outlines = BuildSTLOutlines(m_order, m_groups, PathPrepSettingsOf(options, m_unit));
    // Stitching holes alone make nothing: they only cut pieces.
    if (!outlines.PieceOutlines) {
      result.FarLeftOut = outlines.FarShapes + outlines.CollapsedFar;
      result.State = outlines.CollapsedFar > 0 ? TSTLRebuildState::OutOfRange : TSTLRebuildState::NoClosedShapes;
      return result;
    }
    if (givenUp(cancelled)) return cancelledResult();
    int outOfRange = 0;
    const std::vector<TPolyRegion> regions = piecesOf(outlines, outOfRange);
    const TExtrudeSettings settings = ExtrudeSettingsOf(options, m_unit);
    const double depth = EngraveDepthMm(options, m_unit);
    const bool onBottom = options.EngraveSide == TSTLEngraveSide::Bottom;
    const bool engrave = outlines.TextPaths && options.engraves();
    const bool bodies = engrave && options.MultiColorPrint;
    const std::vector<TPolyRegion> texts = engrave ? regionsOf(*outlines.TextPaths) : std::vector<TPolyRegion>{};

    TTriangleList textTris;
    for (const TPolyRegion& region : regions) {
      if (givenUp(cancelled)) {
        clear();
        return cancelledResult();
      }
      const size_t first = m_triangles.size();
      try {
        if (engrave) {
          const std::vector<TPolyRegion> own = textsOf(region, texts, onBottom);
          AddEngravedExtrude(region, own, onBottom, m_triangles, settings, depth, m_warning);
          if (bodies) {
            // A text body that cannot be built leaves its pocket empty; the piece stands.
            try {
              AddTextBodies(region, own, onBottom, textTris, settings, depth, m_warning);
            } catch (const std::exception&) {
            }
          }
        } else {
          AddRegionExtrude(region, settings, m_triangles, m_warning);
        }
      } catch (const poly::PolygonRangeError&) {
        m_triangles.resize(first);
        ++outOfRange;
      } catch (const std::exception&) {
        m_triangles.resize(first);
        ++result.SkippedRegions;
      }
    }
    m_textCount = textTris.size();
    m_triangles.insert(m_triangles.end(), textTris.begin(), textTris.end());
    result.FarLeftOut = outOfRange + outlines.FarShapes + outlines.CollapsedFar;
    // Nothing built, and pieces lay too far out: that is what the user needs to hear. Otherwise
    // an empty model is said to be one, so that it is never taken for a model to save.
    if (m_triangles.empty())
      result.State = result.FarLeftOut > 0 ? TSTLRebuildState::OutOfRange : TSTLRebuildState::NothingBuilt;
  } catch (const poly::PolygonRangeError&) {
    clear();
    result.State = TSTLRebuildState::OutOfRange;
  } catch (const std::exception& e) {
    clear();
    result.State = TSTLRebuildState::Failed;
    result.Message = e.what();
  }
  return result;
}

TSTLRebuildResult StlExportSession::rebuildJig(const TSTLExportOptions& options, const CancelCheck& cancelled)
{
  clear();
  TSTLRebuildResult result;
  try {
    std::vector<TSK_Path*> outlineShapes, holes;
    for (TSK_Path* s : m_order) {
      if (fitsSinglePrecision(*s))
        (isKind(*s, TShapeKind::StitchHole) ? holes : outlineShapes).push_back(s);
      else
        ++result.FarLeftOut;
    }
    const TSTLOutlineResult outlines = BuildSTLOutlines(outlineShapes, m_groups, PathPrepSettingsOf(options, m_unit));
    if (!outlines.Outlines) {
      result.FarLeftOut += outlines.FarShapes + outlines.CollapsedFar;
      result.State = outlines.CollapsedFar > 0 ? TSTLRebuildState::OutOfRange : TSTLRebuildState::NoClosedShapes;
      return result;
    }
    // Outlines beyond the grid are left out and counted, as the pattern's are; with none left,
    // the whole jig lies too far out.
    std::vector<TPolygon> polygons = PathDataToPolygons(*outlines.Outlines, kCurveSteps, kFlattenTolerance);
    std::erase_if(polygons, [](const TPolygon& r) { return !withinGrid({r}, kJigPrecision); });
    const int far = farOutlines(*outlines.Outlines, kJigPrecision);
    result.FarLeftOut += far + outlines.FarShapes + outlines.CollapsedFar;
    if (far > 0 && polygons.empty()) {
      result.State = TSTLRebuildState::OutOfRange;
      return result;
    }
    std::vector<TPolygon> textPolygons;
    if (outlines.TextPaths && options.engraves())
      textPolygons = PathDataToPolygons(*outlines.TextPaths, kCurveSteps, kFlattenTolerance);

    double diameter = BoxValueMm(options.StitchDiameter, m_unit);
    if (diameter < kSmallestJigHole) diameter = kDefaultJigHole;
    TSTLTemplateSettings settings = JigSettingsOf(options);
    for (TSK_Path* h : holes) {
      const TPointF c = h->GetCenter();
      TPolygon ring;
      for (int i = 0; i < kJigHolePoints; ++i) {
        const double a = i * 2.0 * std::numbers::pi / kJigHolePoints;
        ring.push_back({float(c.x + diameter / 2.0 * std::cos(a)), float(c.y + diameter / 2.0 * std::sin(a))});
      }
      settings.StitchHoles.push_back(std::move(ring));
    }
    if (!textPolygons.empty()) {
      settings.EngraveContours = textPolygons;
      settings.EngraveDepth = EngraveDepthMm(options, m_unit);
      settings.EngraveOnBottom = options.EngraveSide == TSTLEngraveSide::Bottom;
    }
    result.MarksWithoutFloor = !textPolygons.empty() && JigPocketGoesThrough(settings);
    if (givenUp(cancelled)) return cancelledResult();
    TTriangleList textTris;
    const bool bodies = options.MultiColorPrint && !textPolygons.empty();
    m_triangles = BuildJigTemplate(polygons, settings, bodies ? &textTris : nullptr);
    m_textCount = textTris.size();
    m_triangles.insert(m_triangles.end(), textTris.begin(), textTris.end());
    if (m_triangles.empty()) result.State = TSTLRebuildState::TemplateFailed;
  } catch (const poly::PolygonRangeError&) {
    clear();
    result.State = TSTLRebuildState::OutOfRange;
  } catch (const std::exception& e) {
    clear();
    result.State = TSTLRebuildState::Failed;
    result.Message = e.what();
  }
  return result;
}

TSTLSaveResult StlExportSession::savePattern(const std::filesystem::path& file, const TSTLExportOptions& options) const
{
  if (savesTwoFiles(options)) {
    const TTriangleList text = textTriangles();
    return writeFiles(file, bodyTriangles(), &text, false, &WeldedBinarySTL);
  }
  return writeFiles(file, m_triangles, nullptr, true, &WeldedBinarySTL);
}

TSTLSaveResult StlExportSession::saveJig(const std::filesystem::path& file, const TSTLExportOptions& options) const
{
  if (savesTwoFiles(options)) {
    const TTriangleList text = textTriangles();
    return writeFiles(file, bodyTriangles(), &text, true, &SavedBinarySTL);
  }
  return writeFiles(file, m_triangles, nullptr, true, &SavedBinarySTL);
}

} // namespace skivora

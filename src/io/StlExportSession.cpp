#include "io/StlExportSession.h"

#include "io/PlanarRegions.h"
#include "io/SolidExtrusion.h"
#include "io/StitchHoleCutter.h"
#include "io/StlFile.h"
#include "io/StlPathPrep.h"
#include "io/StlTemplate.h"
#include "io/TextEngraving.h"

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

std::vector<TPolyRegion> regionsOf(const TPathData& path)
{
  return BuildPolyRegions(PathDataToPolygons(path, kCurveSteps, kFlattenTolerance));
}

// The pieces of the pattern: the outlines nested by the even-odd rule, the stitching holes cut
// out of every piece they touch.
std::vector<TPolyRegion> piecesOf(const TSTLOutlineResult& outlines)
{
  std::vector<TPolyRegion> pieces = regionsOf(*outlines.PieceOutlines);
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

TSTLSaveResult writeFiles(const std::filesystem::path& file, const TTriangleList& body, const TTriangleList* text,
                          bool bodyIfEmpty, void (*write)(const std::filesystem::path&, const TTriangleList&))
{
  TSTLSaveResult result;
  try {
    if (bodyIfEmpty || !body.empty()) {
      write(file, body);
      result.Written.push_back(file);
    }
    if (text) {
      const std::filesystem::path textFile = STLTextFileName(file);
      SaveTrianglesAsSTL(textFile, *text);
      result.Written.push_back(textFile);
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
      result.State = TSTLRebuildState::NoClosedShapes;
      return result;
    }
    if (givenUp(cancelled)) return cancelledResult();
    const std::vector<TPolyRegion> regions = piecesOf(outlines);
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
      } catch (const std::exception&) {
        m_triangles.resize(first);
        ++result.SkippedRegions;
      }
    }
    m_textCount = textTris.size();
    m_triangles.insert(m_triangles.end(), textTris.begin(), textTris.end());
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
    for (TSK_Path* s : m_order) (isKind(*s, TShapeKind::StitchHole) ? holes : outlineShapes).push_back(s);
    const TSTLOutlineResult outlines = BuildSTLOutlines(outlineShapes, m_groups, PathPrepSettingsOf(options, m_unit));
    if (!outlines.Outlines) {
      result.State = TSTLRebuildState::NoClosedShapes;
      return result;
    }
    const std::vector<TPolygon> polygons = PathDataToPolygons(*outlines.Outlines, kCurveSteps, kFlattenTolerance);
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
    if (givenUp(cancelled)) return cancelledResult();
    TTriangleList textTris;
    const bool bodies = options.MultiColorPrint && !textPolygons.empty();
    m_triangles = BuildJigTemplate(polygons, settings, bodies ? &textTris : nullptr);
    m_textCount = textTris.size();
    m_triangles.insert(m_triangles.end(), textTris.begin(), textTris.end());
    if (m_triangles.empty()) result.State = TSTLRebuildState::TemplateFailed;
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
    return writeFiles(file, bodyTriangles(), &text, false, &WriteBinarySTL);
  }
  return writeFiles(file, m_triangles, nullptr, true, &WriteBinarySTL);
}

TSTLSaveResult StlExportSession::saveJig(const std::filesystem::path& file, const TSTLExportOptions& options) const
{
  if (savesTwoFiles(options)) {
    const TTriangleList text = textTriangles();
    return writeFiles(file, bodyTriangles(), &text, true, &SaveTrianglesAsSTL);
  }
  return writeFiles(file, m_triangles, nullptr, true, &SaveTrianglesAsSTL);
}

} // namespace skivora

#include "io/SvgDxfExport.h"

#include "canvas/LinePalette.h"
#include "canvas/ShapeBounds.h"
#include "document/FileReplace.h"
#include "document/Options.h"
#include "geometry/FiniteGeometry.h"
#include "geometry/GeometryHelpers.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "io/DXFR14Writer.h"
#include "io/DxfR12Writer.h"
#include "io/DxfR14VectorWriter.h"
#include "io/ShapeOutput.h"
#include "io/SvgWriter.h"
#include "platform/NumberText.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace skivora {
namespace {

constexpr const char* kSvgNamespace = "http://www.w3.org/2000/svg";
// Every DXF entity of the export lies on this one layer in R12 (R14 uses the palette layers).
constexpr const char* kDxfLayer = "Layer1";

bool touches(const TPointF& a, const TPointF& b)
{
  return PointDistance(a, b) < kChainTouchTolerance;
}

// "#RRGGBB" of the colour, upper-case, alpha dropped.
std::string rgbHex(TAlphaColor color)
{
  char digits[8];
  std::snprintf(digits, sizeof digits, "#%06X", unsigned(color & 0xFFFFFFu));
  return digits;
}

// The rectangle's size along one axis: as a single value like its corners, or, where the corners
// lie further apart than a single value reaches, as a double.
double extent(float from, float to)
{
  const float size = to - from;
  return std::isfinite(size) ? double(size) : double(to) - double(from);
}

// Steps 1 of the export: the shapes that may go out, in document order. `unwritable` counts the
// shapes the format cannot hold.
std::vector<TSK_Path*> chooseShapes(const TShapeList& document, const LinePalette* palette,
                                    const SvgDxfExportOptions& o, int& unwritable)
{
  std::vector<TSK_Path*> chosen;
  for (TSK_Path* shape : document) {
    if (shape->FIsDimensionLine && !o.showDimensionShapes) continue;
    if (o.doNotExportHiddenLineType && palette) {
      const TDrawPallet* entry = palette->GetPalletOfShape(*shape);
      if (entry && !entry->FIsVisible) continue;
    }
    if (!document.GetlayerVisible(shape->FLayerID)) continue;
    if (o.exportOnlySelected && !shape->FSelected) continue;
    // A shape no format can hold (an infinite radius, a NaN sweep) neither goes out nor joins a
    // chain, nor stretches the drawing's size. An SVG states that size, and readers take it in
    // single values: there a shape must fit them too (lines at x = ±3e38 made a width no reader
    // opens).
    if (o.format == ExportFormat::Svg ? !fitsSinglePrecision(*shape) : !hasFiniteGeometry(*shape)) {
      ++unwritable;
      continue;
    }
    chosen.push_back(shape);
  }
  return chosen;
}

// Templates and texts (with dimension shapes) the dialog left out. They are dropped before the
// walk, so a left-out dimension line never joins a chain either.
bool leftOut(const TSK_Path& shape, const SvgDxfExportOptions& o)
{
  if (isKind(shape, TShapeKind::Other)) return !o.includeTemplates;
  if (isKind(shape, TShapeKind::Text) || shape.FIsDimensionLine) return !o.includeText;
  return false;
}

// Step 3: one list per group id of the document in order of first appearance, then the shapes
// of no group (that list even when empty); empty group lists are dropped. One pass: each shape
// goes to its group's list by a lookup of the id.
std::vector<std::vector<TSK_Path*>> splitByGroup(const TShapeList& document, const std::vector<TSK_Path*>& shapes)
{
  const std::vector<int32_t> ids = GetGroupIDs(document);
  std::unordered_map<int32_t, size_t> slot;
  for (size_t i = 0; i < ids.size(); ++i) slot.emplace(ids[i], i);
  std::vector<std::vector<TSK_Path*>> byGroup(ids.size());
  std::vector<TSK_Path*> ungrouped;
  for (TSK_Path* s : shapes) {
    const auto it = slot.find(s->FGroupID);
    if (it != slot.end())
      byGroup[it->second].push_back(s);
    else
      ungrouped.push_back(s);
  }
  std::vector<std::vector<TSK_Path*>> lists;
  for (std::vector<TSK_Path*>& group : byGroup)
    if (!group.empty()) lists.push_back(std::move(group));
  lists.push_back(std::move(ungrouped));
  return lists;
}

// How the walk turns a member round; returns the shape that stands for the member from then on.
using TurnRound = std::function<TSK_Path*(TSK_Path&)>;

// The members of one list filed by the cells the ends of its lines, curves and arcs lie in, so
// that the first member in list order with an end near a point is found among the few members
// whose ends lie in the cells around it, not by a scan of the whole list. The file is a few flat
// arrays made once, sorted by cell: a large drawing costs no allocation per member or cell.
// Members leave the file as they are written.
class ChainEndIndex {
public:
  ChainEndIndex(std::vector<TSK_Path*> list, TurnRound turnRound)
      : m_list(std::move(list)), m_alive(m_list.size(), true), m_turnRound(std::move(turnRound))
  {
    std::vector<std::pair<uint64_t, uint32_t>> filed; // (cell, member), each member under its ends' cells
    filed.reserve(m_list.size() * 2);
    m_byAddress.reserve(m_list.size());
    for (uint32_t i = 0; i < uint32_t(m_list.size()); ++i) {
      const TSK_Path& s = *m_list[i];
      m_byAddress.emplace_back(&s, i);
      if (!IsLineArcOrBezier(s)) continue;
      const std::optional<uint64_t> a = cellOf(s.FStartPt);
      const std::optional<uint64_t> b = cellOf(s.FEndPt);
      if (a) filed.emplace_back(*a, i);
      if (b && b != a) filed.emplace_back(*b, i);
    }
    std::sort(filed.begin(), filed.end());
    std::sort(m_byAddress.begin(), m_byAddress.end(), byAddress);
    m_members.reserve(filed.size());
    for (const auto& [cell, member] : filed) {
      if (m_cells.empty() || m_cells.back() != cell) {
        if (!m_cells.empty()) m_cellEnd.push_back(uint32_t(m_members.size()));
        m_cells.push_back(cell);
        m_cellStart.push_back(uint32_t(m_members.size()));
      }
      m_members.push_back(member);
    }
    if (!m_cells.empty()) m_cellEnd.push_back(uint32_t(m_members.size()));
  }

  bool empty() const { return m_remaining == 0; }

  // The first member of the list still unwritten.
  TSK_Path* front()
  {
    while (!m_alive[m_front]) ++m_front;
    return m_list[m_front];
  }

  void remove(const TSK_Path* shape)
  {
    m_alive[positionOf(shape)] = false;
    --m_remaining;
  }

  // The member turned round (its ends swap, so its cells stay).
  TSK_Path* turnRound(TSK_Path* shape)
  {
    const size_t position = positionOf(shape);
    TSK_Path* turned = m_turnRound(*shape);
    if (turned != shape) {
      m_list[position] = turned;
      m_turnedPosition[turned] = position;
    }
    return turned;
  }

  // The first unwritten member in list order that `accept` takes, looking only at members with
  // an end within reach of p (reach below kCellSize, which covers the touching tolerance).
  template <typename Accept> TSK_Path* firstNear(const TPointF& p, Accept accept)
  {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return nullptr; // touches nothing
    const int64_t cx = cellCoordinate(p.x);
    const int64_t cy = cellCoordinate(p.y);
    uint32_t best = std::numeric_limits<uint32_t>::max();
    for (int64_t dx = -1; dx <= 1; ++dx) {
      // The three cells of one column have consecutive keys.
      const uint64_t last = key(cx + dx, cy + 1);
      for (auto cell = std::lower_bound(m_cells.begin(), m_cells.end(), key(cx + dx, cy - 1));
           cell != m_cells.end() && *cell <= last; ++cell) {
        const size_t c = size_t(cell - m_cells.begin());
        // Written members leave for good.
        const auto begin = m_members.begin() + m_cellStart[c];
        const auto end =
            std::remove_if(begin, m_members.begin() + m_cellEnd[c], [this](uint32_t i) { return !m_alive[i]; });
        m_cellEnd[c] = uint32_t(end - m_members.begin());
        // Members are filed in list order: the first one taken is the cell's earliest.
        for (auto it = begin; it != end && *it < best; ++it)
          if (accept(*m_list[*it])) {
            best = *it;
            break;
          }
      }
    }
    return best == std::numeric_limits<uint32_t>::max() ? nullptr : m_list[best];
  }

private:
  // Cells wider than the touching tolerance: every end within it of a point lies in the point's
  // cell or in one of the eight around it.
  static constexpr double kCellSize = 0.5;
  static constexpr int64_t kCellLimit = int64_t(1) << 30; // far ends share the border cells

  static int64_t cellCoordinate(float v)
  {
    return int64_t(std::clamp(std::floor(double(v) / kCellSize), double(-kCellLimit), double(kCellLimit)));
  }
  static uint64_t key(int64_t x, int64_t y)
  {
    return (uint64_t(x + kCellLimit + 1) << 32) | uint64_t(y + kCellLimit + 1);
  }
  static std::optional<uint64_t> cellOf(const TPointF& p)
  {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return std::nullopt; // an end that touches nothing
    return key(cellCoordinate(p.x), cellCoordinate(p.y));
  }

  static bool byAddress(const std::pair<const TSK_Path*, uint32_t>& a, const std::pair<const TSK_Path*, uint32_t>& b)
  {
    return std::less<const TSK_Path*>()(a.first, b.first);
  }

  size_t positionOf(const TSK_Path* shape) const
  {
    if (const auto turned = m_turnedPosition.find(shape); turned != m_turnedPosition.end()) return turned->second;
    return std::lower_bound(m_byAddress.begin(), m_byAddress.end(), std::pair(shape, uint32_t(0)), byAddress)->second;
  }

  std::vector<TSK_Path*> m_list;
  std::vector<bool> m_alive;
  TurnRound m_turnRound;
  size_t m_front = 0;
  size_t m_remaining = m_list.size();
  std::vector<uint64_t> m_cells;     // the cells holding ends, in key order
  std::vector<uint32_t> m_cellStart; // cell c's members: m_members[m_cellStart[c], m_cellEnd[c])
  std::vector<uint32_t> m_cellEnd;   // moves down as written members leave
  std::vector<uint32_t> m_members;   // list positions, in list order within each cell
  std::vector<std::pair<const TSK_Path*, uint32_t>> m_byAddress; // the list's own shapes, by address
  std::unordered_map<const TSK_Path*, size_t> m_turnedPosition;  // copies that took a member's place
};

// The backward walk of BuildShapeChain over the unwritten members of the index.
TSK_Path* chainStart(TSK_Path* shape, ChainEndIndex& index, std::vector<TSK_Path*>& chain)
{
  // A loop, as the walk goes, not a recursion: a chain may be thousands of shapes long.
  std::unordered_set<const TSK_Path*> inChain(chain.begin(), chain.end());
  TSK_Path* first = shape;
  while (IsLineArcOrBezier(*first)) {
    TSK_Path* found = index.firstNear(first->FStartPt, [&](const TSK_Path& c) {
      if (!IsLineArcOrBezier(c) || inChain.count(&c) || !SameStrokeStyle(c, *first) ||
          c.FPalletIndex != first->FPalletIndex)
        return false;
      return touches(c.FStartPt, first->FStartPt) || touches(c.FEndPt, first->FStartPt);
    });
    if (!found) break;
    if (PointDistance(found->FEndPt, first->FStartPt) > PointDistance(found->FStartPt, first->FStartPt))
      found = index.turnRound(found);
    chain.push_back(found);
    inChain.insert(found);
    first = found;
  }
  return first;
}

// The forward step of NextConnectedShape over the unwritten members of the index.
TSK_Path* chainSuccessor(const TSK_Path& shape, ChainEndIndex& index)
{
  if (!IsLineArcOrBezier(shape)) return nullptr;
  TSK_Path* found = index.firstNear(shape.FEndPt, [&](const TSK_Path& c) {
    if (&c == &shape || !IsLineArcOrBezier(c) || c.FPalletIndex != shape.FPalletIndex) return false;
    return touches(c.FStartPt, shape.FEndPt) || touches(c.FEndPt, shape.FEndPt);
  });
  if (found && PointDistance(found->FStartPt, shape.FEndPt) > PointDistance(found->FEndPt, shape.FEndPt))
    found = index.turnRound(found);
  return found;
}

TSK_Path* turnInPlace(TSK_Path& shape)
{
  shape.reversePath();
  return &shape;
}

// The export leaves the document's shapes as they are: a member that must be turned round is
// turned as a copy of its own, which takes its place in the walk (and turns again in place).
class TurnedCopies {
public:
  TSK_Path* turnRound(TSK_Path& shape)
  {
    if (m_copies.count(&shape)) return turnInPlace(shape);
    std::unique_ptr<TSK_Path> copy = shape.createCopy();
    TSK_Path* turned = copy.get();
    m_copies.emplace(turned, std::move(copy));
    return turnInPlace(*turned);
  }

private:
  std::unordered_map<const TSK_Path*, std::unique_ptr<TSK_Path>> m_copies; // by the copy
};

// Where the shapes go: one of the three outputs, each through its own writer. SVG and R12 text
// goes straight into the file's text; R14 entities stream through the R14 writer once it has
// learnt the layers and line types its tables list ahead of them.
class ExportSink {
public:
  ExportSink(const SvgDxfExportOptions& o, const ByteSink& write)
      : m_options(o), m_shapeOptions{o.holesAsDots, o.dotRadius}, m_write(write)
  {
    if (isSvg()) {
      m_writer = std::make_unique<SvgWriter>(m_text, kSvgElementIndent);
    } else if (o.useDxfR14) {
      m_r14 = std::make_unique<TDXFR14Writer>();
      m_writer = std::make_unique<DxfR14VectorWriter>(*m_r14);
    } else {
      WriteDxfR12Header(m_text);
      m_writer = std::make_unique<DxfR12Writer>(m_text, kDxfLayer, o.dxfInvertY);
    }
  }

  bool isSvg() const { return m_options.format == ExportFormat::Svg; }

  // R14 only: every shape goes through the writer once without text, which gives the tables
  // (a chain member turned round keeps its layer and line type); the file then streams out.
  void learnDxfR14Tables(const std::vector<std::vector<TSK_Path*>>& lists)
  {
    if (!m_r14) return;
    m_r14->KeepEntityText(false);
    for (const std::vector<TSK_Path*>& list : lists)
      for (const TSK_Path* shape : list) writeShape(*shape);
    m_r14->BeginStream(m_write);
  }

  void setBounds(const TRectF& bounds)
  {
    if (!isSvg()) return;
    CreateSvgRoot(bounds, m_text);
    m_text += "  <g>\n";
    m_groupContentStart = m_text.size();
  }

  // A shape as its own element or entities; a stitching hole in the hole colour.
  void writeShape(const TSK_Path& shape)
  {
    VectorStroke stroke = strokeOf(shape);
    if (isKind(shape, TShapeKind::StitchHole)) stroke.color = m_options.stitchingHoleColor;
    skivora::writeShape(shape, *m_writer, m_shapeOptions, stroke);
  }

  // A chain member as its own entities (DXF writes chains member by member).
  void writeDxf(const TSK_Path& shape) { skivora::writeShape(shape, *m_writer, m_shapeOptions, strokeOf(shape)); }

  // A finished chain as one path element styled after its last member.
  void writeChainPath(std::string_view d, const TSK_Path& last)
  {
    SvgElementText path(m_text, kSvgElementIndent);
    path.open("path");
    path.attribute("d", d);
    path.attribute("fill", "none");
    if (!m_options.doNotOutputStrokeDash)
      if (const char* pattern = SvgDashPattern(last.FDash)) path.attribute("stroke-dasharray", pattern);
    path.attribute("stroke", rgbHex(last.FColor));
    SetSvgStrokeWidth(path, last.FThickness);
    path.close();
  }

  // The text so far goes out once it fills the buffer, so the whole file is never held at once.
  void flushWhenFull()
  {
    if (m_text.size() < kBufferSize) return;
    m_write(m_text);
    m_text.clear();
    m_flushed = true;
  }

  // The rest of the file.
  void finish()
  {
    if (m_r14) {
      m_r14->EndStream();
      return;
    }
    if (!isSvg()) {
      WriteDxfR12Footer(m_text);
    } else if (!m_flushed && m_text.size() == m_groupContentStart) {
      // A group without elements closes itself, as XML writers give it.
      m_text.erase(m_groupContentStart - 2);
      m_text += " />\n</svg>\n";
    } else {
      m_text += "  </g>\n</svg>\n";
    }
    m_write(m_text);
  }

private:
  VectorStroke strokeOf(const TSK_Path& shape) const
  {
    VectorStroke stroke = skivora::strokeOf(shape);
    stroke.writeDash = !m_options.doNotOutputStrokeDash;
    return stroke;
  }

  // Elements of the "g" group sit two levels deep.
  static constexpr std::string_view kSvgElementIndent = "    ";
  // Text is handed on in pieces of about this size; the buffer's room is kept for the next one.
  static constexpr size_t kBufferSize = size_t(1) << 20;

  const SvgDxfExportOptions& m_options;
  const ShapeOutputOptions m_shapeOptions;
  const ByteSink& m_write;
  std::string m_text; // the SVG or R12 file's text not handed on yet
  size_t m_groupContentStart = 0;
  bool m_flushed = false; // text has been handed on: the group has elements
  std::unique_ptr<TDXFR14Writer> m_r14;
  std::unique_ptr<VectorWriter> m_writer;
};

// Step 4: one list walked, its chains joined. Returns the shapes written.
int walkList(std::vector<TSK_Path*> list, ExportSink& sink)
{
  TurnedCopies copies;
  ChainEndIndex index(std::move(list), [&copies](TSK_Path& shape) { return copies.turnRound(shape); });
  int count = 0;
  TSK_Path* previous = nullptr;
  TSK_Path* next = nullptr;
  std::string pending;
  while (!index.empty()) {
    TSK_Path* current = next;
    if (!current) {
      TSK_Path* front = index.front();
      std::vector<TSK_Path*> chain{front};
      current = chainStart(front, index, chain);
    }
    next = chainSuccessor(*current, index);
    if ((!previous && !next) || !IsLineArcOrBezier(*current)) {
      sink.writeShape(*current);
    } else {
      if (sink.isSvg()) appendSvgPathText(*current, previous != nullptr, pending);
      if (!sink.isSvg()) sink.writeDxf(*current);
      if (next) {
        previous = current;
      } else {
        if (sink.isSvg()) sink.writeChainPath(pending, *current);
        previous = nullptr;
        pending.clear();
      }
    }
    ++count;
    index.remove(current);
    sink.flushWhenFull();
  }
  return count;
}

// The shapes that go out, as the lists that are walked, with the drawing's size.
struct ExportPlan {
  TRectF bounds;
  std::vector<std::vector<TSK_Path*>> lists;
  int count = 0;      // every shape of the lists is written
  int unwritable = 0; // shapes the format cannot hold, left out
};

ExportPlan planExport(const TShapeList& document, const LinePalette* palette, const SvgDxfExportOptions& options)
{
  ExportPlan plan;
  std::vector<TSK_Path*> shapes = chooseShapes(document, palette, options, plan.unwritable);
  // The drawing's size covers every chosen shape, also the texts and templates left out below.
  plan.bounds = GetBoundsOfShapes(shapes);
  std::erase_if(shapes, [&](const TSK_Path* s) { return leftOut(*s, options); });
  plan.count = int(shapes.size());
  plan.lists = splitByGroup(document, shapes);
  return plan;
}

void writeExport(ExportPlan& plan, const SvgDxfExportOptions& options, const ByteSink& write)
{
  ExportSink sink(options, write);
  sink.setBounds(plan.bounds);
  sink.learnDxfR14Tables(plan.lists);
  for (std::vector<TSK_Path*>& list : plan.lists) walkList(std::move(list), sink);
  sink.finish();
}

} // namespace

ExportFormat exportFormatOf(const std::string& kind)
{
  return kind == "SVG" ? ExportFormat::Svg : ExportFormat::Dxf;
}

bool SameStrokeStyle(const TSK_Path& a, const TSK_Path& b)
{
  return a.FColor == b.FColor && a.FThickness == b.FThickness && a.FDash == b.FDash;
}

TSK_Path* BuildShapeChain(TSK_Path* shape, const std::vector<TSK_Path*>& group, std::vector<TSK_Path*>& chain)
{
  ChainEndIndex index(group, turnInPlace);
  return chainStart(shape, index, chain);
}

TSK_Path* NextConnectedShape(const TSK_Path& shape, const std::vector<TSK_Path*>& group)
{
  ChainEndIndex index(group, turnInPlace);
  return chainSuccessor(shape, index);
}

void CreateSvgRoot(const TRectF& bounds, std::string& out)
{
  const double width = extent(bounds.Left, bounds.Right);
  const double height = extent(bounds.Top, bounds.Bottom);
  SvgElementText svg(out, "");
  out += "<?xml version=\"1.0\"?>\n";
  svg.open("svg");
  svg.attribute("xmlns", kSvgNamespace);
  svg.attribute("xmlns:svg", kSvgNamespace);
  out += " width=\"";
  appendFixed(out, width, 3);
  out += "mm\" height=\"";
  appendFixed(out, height, 3);
  out += "mm\"";
  svg.attribute("version", "1.1");
  out += " viewBox=\"";
  appendFixed(out, bounds.Left, 3);
  out += ' ';
  appendFixed(out, bounds.Top, 3);
  out += ' ';
  appendFixed(out, width, 3);
  out += ' ';
  appendFixed(out, height, 3);
  out += '"';
  svg.attribute("preserveAspectRatio", "none");
  out += ">\n  <desc>Created with Skivora v";
  out += kAppVersion;
  out += " by Quillory.</desc>\n";
}

int WriteSvgOrDxf(const TShapeList& document, const LinePalette* palette, const SvgDxfExportOptions& options,
                  const ByteSink& write)
{
  ExportPlan plan = planExport(document, palette, options);
  if (plan.count > 0) writeExport(plan, options, write);
  return plan.count;
}

ExportedDrawing BuildSvgOrDxf(const TShapeList& document, const LinePalette* palette,
                              const SvgDxfExportOptions& options)
{
  ExportedDrawing drawing;
  ExportPlan plan = planExport(document, palette, options);
  drawing.count = plan.count;
  drawing.unwritable = plan.unwritable;
  if (plan.count > 0) writeExport(plan, options, [&drawing](std::string_view piece) { drawing.bytes += piece; });
  return drawing;
}

ExportCounts ExportSvgOrDxfCounting(const TShapeList& document, const LinePalette* palette,
                                    const std::filesystem::path& fileName, const SvgDxfExportOptions& options)
{
  ExportPlan plan = planExport(document, palette, options);
  if (plan.count > 0)
    replaceFileContentWith(fileName, [&](const ByteSink& write) { writeExport(plan, options, write); });
  return {plan.count, plan.unwritable};
}

int ExportSvgOrDxf(const TShapeList& document, const LinePalette* palette, const std::filesystem::path& fileName,
                   const SvgDxfExportOptions& options)
{
  return ExportSvgOrDxfCounting(document, palette, fileName, options).written;
}

} // namespace skivora

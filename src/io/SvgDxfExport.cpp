#include "io/SvgDxfExport.h"

#include "canvas/LinePalette.h"
#include "canvas/ShapeBounds.h"
#include "document/FileReplace.h"
#include "document/Options.h"
#include "geometry/GeometryHelpers.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "io/DXFR14Writer.h"
#include "io/DxfR12Writer.h"
#include "io/ShapeOutput.h"
#include "platform/NumberText.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <sstream>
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

std::string fixed3(double v)
{
  return formatFixed(v, 3);
}

// "#RRGGBB" of the colour, upper-case, alpha dropped.
std::string rgbHex(TAlphaColor color)
{
  char digits[8];
  std::snprintf(digits, sizeof digits, "#%06X", unsigned(color & 0xFFFFFFu));
  return digits;
}

// Steps 1 of the export: the shapes that may go out, in document order, as copies.
std::vector<std::unique_ptr<TSK_Path>> chooseShapes(const TShapeList& document, const LinePalette* palette,
                                                    const SvgDxfExportOptions& o)
{
  std::vector<std::unique_ptr<TSK_Path>> chosen;
  for (const TSK_Path* shape : document) {
    if (shape->FIsDimensionLine && !o.showDimensionShapes) continue;
    if (o.doNotExportHiddenLineType && palette) {
      const TDrawPallet* entry = palette->GetPalletOfShape(*shape);
      if (entry && !entry->FIsVisible) continue;
    }
    if (!document.GetlayerVisible(shape->FLayerID)) continue;
    if (o.exportOnlySelected && !shape->FSelected) continue;
    std::unique_ptr<TSK_Path> copy = shape->createCopy();
    copy->FExportStrokeDashToSVG = !o.doNotOutputStrokeDash;
    chosen.push_back(std::move(copy));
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

// The chain members of one list (lines, curves and arcs) filed by the cells their ends lie in,
// so that the first member in list order with an end near a point is found among the few
// members whose ends lie in the cells around it, not by a scan of the whole list. Members leave
// the file as they are written.
class ChainEndIndex {
public:
  explicit ChainEndIndex(const std::vector<TSK_Path*>& list) : m_list(list), m_alive(list.size(), true)
  {
    for (uint32_t i = 0; i < uint32_t(list.size()); ++i) {
      const TSK_Path& s = *list[i];
      if (!IsLineArcOrBezier(s)) continue;
      const std::optional<uint64_t> a = cellOf(s.FStartPt);
      const std::optional<uint64_t> b = cellOf(s.FEndPt);
      if (a) m_cells[*a].push_back(i);
      if (b && b != a) m_cells[*b].push_back(i);
    }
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

  // The first unwritten member in list order that `accept` takes, looking only at members with
  // an end within reach of p (reach below kCellSize, which covers the touching tolerance).
  template <typename Accept> TSK_Path* firstNear(const TPointF& p, Accept accept)
  {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return nullptr; // touches nothing
    const int64_t cx = cellCoordinate(p.x);
    const int64_t cy = cellCoordinate(p.y);
    uint32_t best = std::numeric_limits<uint32_t>::max();
    for (int64_t dx = -1; dx <= 1; ++dx)
      for (int64_t dy = -1; dy <= 1; ++dy) {
        const auto cell = m_cells.find(key(cx + dx, cy + dy));
        if (cell == m_cells.end()) continue;
        std::vector<uint32_t>& members = cell->second;
        std::erase_if(members, [this](uint32_t i) { return !m_alive[i]; }); // written ones leave for good
        for (uint32_t i : members)
          if (i < best && accept(*m_list[i])) best = i;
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
    return (uint64_t(x + kCellLimit + 1) << 32) ^ uint64_t(y + kCellLimit + 1);
  }
  static std::optional<uint64_t> cellOf(const TPointF& p)
  {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return std::nullopt; // an end that touches nothing
    return key(cellCoordinate(p.x), cellCoordinate(p.y));
  }

  size_t positionOf(const TSK_Path* shape)
  {
    if (m_position.empty())
      for (size_t i = 0; i < m_list.size(); ++i) m_position.emplace(m_list[i], i);
    return m_position.at(shape);
  }

  const std::vector<TSK_Path*>& m_list;
  std::vector<bool> m_alive;
  size_t m_front = 0;
  size_t m_remaining = m_list.size();
  std::unordered_map<uint64_t, std::vector<uint32_t>> m_cells;
  std::unordered_map<const TSK_Path*, size_t> m_position;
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
      found->reversePath();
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
    found->reversePath();
  return found;
}

// Where the shapes go: one of the three outputs.
class ExportSink {
public:
  ExportSink(const SvgDxfExportOptions& o) : m_options(o)
  {
    if (o.format == ExportFormat::Svg) return;
    if (o.useDxfR14)
      m_r14 = std::make_unique<TDXFR14Writer>();
    else
      m_r12 = std::make_unique<std::vector<std::string>>();
  }

  void setBounds(const TRectF& bounds)
  {
    if (m_options.format == ExportFormat::Svg) m_group = CreateSvgRoot(bounds, m_svg).append_child("g");
  }

  bool isSvg() const { return m_options.format == ExportFormat::Svg; }

  // A shape as its own element or entities.
  void writeShape(TSK_Path& shape)
  {
    if (isKind(shape, TShapeKind::StitchHole)) shape.FColor = m_options.stitchingHoleColor;
    if (isSvg())
      addToSVG(shape, m_group, m_options.holesAsDots, m_options.dotRadius);
    else
      writeDxf(shape);
  }

  void writeDxf(const TSK_Path& shape)
  {
    addToDXF(shape, m_r12.get(), m_r14.get(), m_options.holesAsDots, m_options.dotRadius, kDxfLayer,
             m_options.dxfInvertY);
  }

  // A finished chain as one path element styled after its last member.
  void writeChainPath(const std::string& d, const TSK_Path& last)
  {
    pugi::xml_node path = m_group.append_child("path");
    path.append_attribute("d") = d.c_str();
    path.append_attribute("fill") = "none";
    setDashArrayForSVG(last, path);
    path.append_attribute("stroke") = rgbHex(last.FColor).c_str();
    path.append_attribute("stroke-width") = fixed3(double(last.FThickness) * 0.1).c_str();
  }

  std::string bytes() const
  {
    if (m_r14) return m_r14->text();
    if (m_r12) return DxfR12FileText(*m_r12);
    std::ostringstream out;
    m_svg.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
    return out.str();
  }

private:
  const SvgDxfExportOptions& m_options;
  pugi::xml_document m_svg;
  pugi::xml_node m_group;
  std::unique_ptr<TDXFR14Writer> m_r14;
  std::unique_ptr<std::vector<std::string>> m_r12;
};

// Step 4: one list walked, its chains joined. Returns the shapes written.
int walkList(const std::vector<TSK_Path*>& list, ExportSink& sink)
{
  ChainEndIndex index(list);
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
      pending += ToSVG_path(*current, previous != nullptr);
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
  }
  return count;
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
  ChainEndIndex index(group);
  return chainStart(shape, index, chain);
}

TSK_Path* NextConnectedShape(const TSK_Path& shape, const std::vector<TSK_Path*>& group)
{
  ChainEndIndex index(group);
  return chainSuccessor(shape, index);
}

pugi::xml_node CreateSvgRoot(const TRectF& bounds, pugi::xml_document& doc)
{
  pugi::xml_node svg = doc.append_child("svg");
  svg.append_attribute("xmlns") = kSvgNamespace;
  svg.append_attribute("xmlns:svg") = kSvgNamespace;
  svg.append_attribute("width") = (fixed3(bounds.width()) + "mm").c_str();
  svg.append_attribute("height") = (fixed3(bounds.height()) + "mm").c_str();
  svg.append_attribute("version") = "1.1";
  const std::string viewBox =
      fixed3(bounds.Left) + " " + fixed3(bounds.Top) + " " + fixed3(bounds.width()) + " " + fixed3(bounds.height());
  svg.append_attribute("viewBox") = viewBox.c_str();
  svg.append_attribute("preserveAspectRatio") = "none";
  const std::string desc = std::string("Created with Skivora v") + kAppVersion + " by Quillory.";
  svg.append_child("desc").text().set(desc.c_str());
  return svg;
}

ExportedDrawing BuildSvgOrDxf(const TShapeList& document, const LinePalette* palette,
                              const SvgDxfExportOptions& options)
{
  const std::vector<std::unique_ptr<TSK_Path>> copies = chooseShapes(document, palette, options);
  std::vector<TSK_Path*> shapes;
  for (const auto& copy : copies) shapes.push_back(copy.get());

  ExportSink sink(options);
  // The drawing's size covers every chosen shape, also the texts and templates left out below.
  sink.setBounds(GetBoundsOfShapes(shapes));
  std::erase_if(shapes, [&](const TSK_Path* s) { return leftOut(*s, options); });

  ExportedDrawing drawing;
  for (const std::vector<TSK_Path*>& list : splitByGroup(document, shapes)) drawing.count += walkList(list, sink);
  if (drawing.count > 0) drawing.bytes = sink.bytes();
  return drawing;
}

int ExportSvgOrDxf(const TShapeList& document, const LinePalette* palette, const std::filesystem::path& fileName,
                   const SvgDxfExportOptions& options)
{
  const ExportedDrawing drawing = BuildSvgOrDxf(document, palette, options);
  if (drawing.count > 0) replaceFileContent(fileName, drawing.bytes);
  return drawing.count;
}

} // namespace skivora

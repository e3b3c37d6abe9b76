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
#include <cstdio>
#include <memory>
#include <pugixml.hpp>
#include <sstream>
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
// of no group (that list even when empty); empty group lists are dropped.
std::vector<std::vector<TSK_Path*>> splitByGroup(const TShapeList& document, std::vector<TSK_Path*> shapes)
{
  std::vector<std::vector<TSK_Path*>> lists;
  for (int32_t id : GetGroupIDs(document)) {
    std::vector<TSK_Path*> group;
    std::erase_if(shapes, [&](TSK_Path* s) {
      if (s->FGroupID != id) return false;
      group.push_back(s);
      return true;
    });
    if (!group.empty()) lists.push_back(std::move(group));
  }
  lists.push_back(std::move(shapes));
  return lists;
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
int walkList(std::vector<TSK_Path*> list, ExportSink& sink)
{
  int count = 0;
  TSK_Path* previous = nullptr;
  TSK_Path* next = nullptr;
  std::string pending;
  while (!list.empty()) {
    TSK_Path* current = next;
    if (!current) {
      std::vector<TSK_Path*> chain{list.front()};
      current = BuildShapeChain(list.front(), list, chain);
    }
    next = NextConnectedShape(*current, list);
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
    list.erase(std::find(list.begin(), list.end(), current));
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
  // A loop, as the walk goes, not a recursion: a chain may be thousands of shapes long.
  std::unordered_set<const TSK_Path*> inChain(chain.begin(), chain.end());
  TSK_Path* first = shape;
  while (IsLineArcOrBezier(*first)) {
    TSK_Path* found = nullptr;
    for (TSK_Path* c : group) {
      if (!IsLineArcOrBezier(*c) || inChain.count(c) || !SameStrokeStyle(*c, *first) ||
          c->FPalletIndex != first->FPalletIndex)
        continue;
      const float dS = PointDistance(c->FStartPt, first->FStartPt);
      const float dE = PointDistance(c->FEndPt, first->FStartPt);
      if (!(dS < kChainTouchTolerance || dE < kChainTouchTolerance)) continue;
      if (dE > dS) c->reversePath();
      found = c;
      break;
    }
    if (!found) break;
    chain.push_back(found);
    inChain.insert(found);
    first = found;
  }
  return first;
}

TSK_Path* NextConnectedShape(const TSK_Path& shape, const std::vector<TSK_Path*>& group)
{
  if (!IsLineArcOrBezier(shape)) return nullptr;
  for (TSK_Path* c : group) {
    if (c == &shape || !IsLineArcOrBezier(*c) || c->FPalletIndex != shape.FPalletIndex) continue;
    const float dS = PointDistance(c->FStartPt, shape.FEndPt);
    const float dE = PointDistance(c->FEndPt, shape.FEndPt);
    if (!touches(c->FStartPt, shape.FEndPt) && !touches(c->FEndPt, shape.FEndPt)) continue;
    if (dS > dE) c->reversePath();
    return c;
  }
  return nullptr;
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
  for (std::vector<TSK_Path*>& list : splitByGroup(document, std::move(shapes)))
    drawing.count += walkList(std::move(list), sink);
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

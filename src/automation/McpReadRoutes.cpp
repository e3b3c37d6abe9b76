// The reading routes. Replies of the object model go through the shared JSON writer; the stitch
// hosts and the thread catalogue are written as text, as their clients have always read them
// (the catalogue's Japanese names as UTF-8 rather than escaped).
#include "automation/McpRoutes.h"
#include "automation/McpValues.h"
#include "canvas/LinePalette.h"
#include "document/DocumentState.h"
#include "document/EditorState.h"
#include "document/LayerState.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "platform/NumberText.h"
#include "stitching/ThreadCatalog.h"
#include "tools/StitchOrder.h"

#include <fmt/format.h>
#include <limits>

namespace skivora {
namespace {

TShapeList& documentOf(const McpContext& ctx)
{
  return ctx.edit.document();
}

// The switch has no default label, so a compiler that checks switches can point out a twist added
// later. Until it gets a case, such a value is written as "twZ".
const char* twistName(TThreadTwist twist)
{
  switch (twist) {
  case TThreadTwist::twZ:
    return "twZ";
  case TThreadTwist::twS:
    return "twS";
  case TThreadTwist::twBraid:
    return "twBraid";
  }
  return "twZ";
}

const char* threadKindName(TThreadKind kind)
{
  switch (kind) {
  case TThreadKind::tkGradient:
    return "gradient";
  case TThreadKind::tkSequence:
    return "sequence";
  // Solid shares the final return with values outside the enumeration, so the catalogue gives
  // every color one of three words.
  case TThreadKind::tkSolid:
    break;
  }
  return "solid";
}

} // namespace

// The words are part of the reply clients read, so renaming an enumerator must not change them. A
// kind without a case here comes out as "unknown".
const char* LintKindName(TLintKind kind)
{
  switch (kind) {
  case TLintKind::lkGap:
    return "gap";
  case TLintKind::lkAxis:
    return "axis";
  case TLintKind::lkOverlap:
    return "overlap";
  case TLintKind::lkTGap:
    return "tgap";
  }
  return "unknown";
}

// Writes the whole document in one pass, in list order. Empty slots are skipped and not counted,
// so the count, known only after the loop and therefore written last, equals the length of the
// array.
std::string McpGetPaths(const McpContext& ctx, const McpRequest&)
{
  std::string out;
  JsonWriter json(out);
  json.beginObject();
  json.key("paths");
  json.beginArray();
  int64_t count = 0;
  for (TSK_Path* shape : documentOf(ctx)) {
    if (!shape) continue;
    ++count;
    // Taken before any field is written: startPt and endPt below are read straight from the shape
    // and must already be refreshed, or the reply would pair a new center with old ends.
    const TPointF center = shape->GetCenter(); // may refresh a free outline's stored ends
    json.beginObject();
    json.key("id");
    json.integer(shape->ID());
    json.key("shapeType");
    json.string(shape->TypeText());
    json.key("paletteIdx");
    // Palette numbers in replies start at 1 while the stored index starts at 0, so stored 0 is
    // sent as 1. Widening before the addition keeps the largest index from overflowing.
    json.integer(int64_t(shape->FPalletIndex) + 1);
    json.key("layerId");
    json.integer(shape->FLayerID);
    json.key("startPt");
    PointToJson(json, shape->FStartPt);
    json.key("endPt");
    PointToJson(json, shape->FEndPt);
    json.key("center");
    PointToJson(json, center);
    json.key("width");
    json.number(shape->FWidth);
    json.key("height");
    json.number(shape->FHeight);
    json.key("rotation");
    json.number(shape->FRotation);
    // The links to neighboring stitches appear for stitch holes only, and the thread code only
    // when one is set, so a client must treat these keys as optional.
    if (shape->FShapeType == TShapeKind::StitchHole) {
      json.key("prevStitchID");
      json.integer(shape->FPrevStitchID);
      json.key("nextStitchID");
      json.integer(shape->FNextStitchID);
      if (!shape->FThreadCode.empty()) {
        json.key("threadCode");
        json.string(shape->FThreadCode);
      }
    }
    json.key("data");
    PathDataToJson(json, shape->Data());
    json.endObject();
  }
  json.endArray();
  json.key("count");
  json.integer(count);
  json.endObject();
  return out;
}

std::string McpGetIntersections(const McpContext& ctx, const McpRequest&)
{
  std::string out;
  JsonWriter json(out);
  json.beginObject();
  json.key("intersections");
  json.beginArray();
  int64_t count = 0;
  // An intersection may lack either of its paths. The key is then written with null rather than
  // left out, so that each entry keeps the same shape.
  auto pathId = [&](const TSK_Path* shape) {
    if (shape)
      json.integer(shape->ID());
    else
      json.value(nullptr);
  };
  for (const auto& rec : ctx.edit.state.document.FIntersections) {
    if (!rec) continue;
    ++count;
    json.beginObject();
    json.key("point");
    PointToJson(json, rec->FPoint);
    json.key("path1Id");
    pathId(rec->FPath1);
    json.key("path2Id");
    pathId(rec->FPath2);
    json.endObject();
  }
  json.endArray();
  json.key("count");
  json.integer(count);
  json.endObject();
  return out;
}

// Sums up the document in one object. The bounds are gathered first, because the reply can tell a
// real box from null only once all shapes have been seen.
std::string McpGetDoc(const McpContext& ctx, const McpRequest&)
{
  const TShapeList& document = documentOf(ctx);
  constexpr float kLargest = std::numeric_limits<float>::max();
  // Starts inside out, with the largest value as left and top and its negative as right and
  // bottom, so the first box that counts replaces all four sides without a special case.
  TRectF bounds(kLargest, kLargest, -kLargest, -kLargest);
  bool anyExtent = false;
  for (TSK_Path* shape : document) {
    if (!shape) continue;
    const TRectF box = shape->getBoundary(false);
    // A box with no extent, such as a single point, must not stretch the bounds. The sum lets a
    // flat line through: width 10 and height 0 give 10. Written as a negated comparison, the test
    // also skips a box whose size is not a number.
    if (!(box.width() + box.height() > 0.0f)) continue;
    anyExtent = true;
    bounds.Left = std::min(bounds.Left, box.Left);
    bounds.Top = std::min(bounds.Top, box.Top);
    bounds.Right = std::max(bounds.Right, box.Right);
    bounds.Bottom = std::max(bounds.Bottom, box.Bottom);
  }

  std::string out;
  JsonWriter json(out);
  json.beginObject();
  json.key("shapeCount");
  json.integer(document.count());
  json.key("layerCount");
  json.integer(int64_t(document.Layers().size()));
  json.key("paletteCount");
  json.integer(ctx.palette.size());
  json.key("activePaletteIdx");
  json.integer(int64_t(ctx.palette.GetSelectedPalletIndex()) + 1);
  json.key("activeLayerId");
  json.integer(ctx.edit.state.layers.FActiveLayer);
  json.key("bbox");
  // Without this flag an empty document would report the inside-out starting values as its box; it
  // gets null instead.
  if (anyExtent) {
    json.beginObject();
    json.key("xMin");
    json.number(bounds.Left);
    json.key("yMin");
    json.number(bounds.Top);
    json.key("xMax");
    json.number(bounds.Right);
    json.key("yMax");
    json.number(bounds.Bottom);
    json.endObject();
  } else {
    json.value(nullptr);
  }
  json.endObject();
  return out;
}

// Finds the shape by walking the list, so the cost grows with the document. Both failures are
// returned as JSON text with an error key, and the "not found" one repeats the id that was asked
// for.
std::string McpGetShape(const McpContext& ctx, const McpRequest& request)
{
  const int32_t id = McpIdFromPath(request.path);
  // Negative stands for a path without a usable id; 0 is looked up like any other.
  if (id < 0) return R"({"error":"invalid id"})";
  for (TSK_Path* shape : documentOf(ctx)) {
    if (!shape || shape->ID() != id) continue;
    std::string out;
    JsonWriter json(out);
    McpShapeToJson(json, *shape);
    return out;
  }
  // In a fmt pattern doubled braces stand for literal ones, and the single pair takes the id.
  return fmt::format(R"({{"error":"shape not found","id":{}}})", id);
}

std::string McpGetLint(const McpContext& ctx, const McpRequest&)
{
  // The check runs anew for each request and its result is held whole, which is why the count can
  // go ahead of the list here.
  const std::vector<TLintWarning> warnings = ctx.window.RunDrawingLint(ctx.edit);
  std::string out;
  JsonWriter json(out);
  json.beginObject();
  json.key("ok");
  json.boolean(true);
  json.key("count");
  json.integer(int64_t(warnings.size()));
  json.key("warnings");
  json.beginArray();
  for (const TLintWarning& w : warnings) {
    json.beginObject();
    json.key("kind");
    json.string(LintKindName(w.Kind));
    json.key("x");
    json.number(w.Point.x);
    json.key("y");
    json.number(w.Point.y);
    json.key("info");
    json.string(w.Info);
    json.endObject();
  }
  json.endArray();
  json.endObject();
  return out;
}

// Works out the host of each stitch hole in two passes over the document. The first asks for hosts
// without votes and tallies them; the second asks again with the finished tally and writes the
// answers. Merging the passes would let early holes be judged on a partial tally.
std::string McpGetStitchHosts(const McpContext& ctx, const McpRequest&)
{
  const TShapeList& document = documentOf(ctx);
  const StitchHostFinder hosts(document);
  auto isHole = [](const TSK_Path* shape) { return shape && shape->FShapeType == TShapeKind::StitchHole; };

  // The holes each host carries decide near ties between hosts in the second pass.
  StitchHostVotes votes;
  for (TSK_Path* shape : document) {
    if (!isHole(shape)) continue;
    float param = 0.0f;
    // A host seen for the first time starts at 0. If two holes find one host and a third finds
    // another, the tallies are 2 and 1; a hole without a host adds nothing.
    if (const TSK_Path* host = hosts.FindStitchHost(*shape, param, nullptr)) ++votes[host];
  }

  std::string out = R"({"ok":true,"holes":[)";
  // Shapes that are not holes are skipped, so the position in the document cannot tell whether a
  // comma is due.
  bool first = true;
  for (TSK_Path* shape : document) {
    if (!isHole(shape)) continue;
    if (!first) out += ',';
    first = false;
    float param = 0.0f;
    // The host may differ from the one found in the first pass. A hole that has none is still
    // listed, with host -1 and no param.
    if (const TSK_Path* host = hosts.FindStitchHost(*shape, param, &votes))
      out += fmt::format(R"({{"id":{},"host":{},"param":{}}})", shape->ID(), host->ID(), formatFixed(param, 4));
    else
      out += fmt::format(R"({{"id":{},"host":-1}})", shape->ID());
  }
  out += "]}";
  return out;
}

// Depends on neither the document nor the request: it lists the thread catalogue series by series,
// each with its sizes and colors nested inside.
std::string McpGetThreads(const McpContext&, const McpRequest&)
{
  std::string out = R"({"ok":true,"series":[)";
  const int seriesCount = ThreadSeriesCount();
  for (int s = 0; s < seriesCount; ++s) {
    TThreadSeriesInfo series;
    GetThreadSeries(s, series);
    if (s > 0) out += ',';
    // The series object and its sizes array are left open here; the texts appended after each loop
    // close them, so these pieces must be changed together.
    out += fmt::format(R"({{"key":"{}","brand":"{}","brandJa":"{}","series":"{}","seriesJa":"{}",)"
                       R"("material":"{}","materialJa":"{}","twist":"{}","strands":{},"sizes":[)",
                       series.Key, series.Brand, series.BrandJa, series.Series, series.SeriesJa, series.Material,
                       series.MaterialJa, twistName(series.Twist), series.Strands);
    for (size_t i = 0; i < series.Sizes.size(); ++i) {
      if (i > 0) out += ',';
      out += fmt::format(R"({{"mm":{},"name":"{}"}})", formatFixed(series.Sizes[i].Diameter, 2), series.Sizes[i].Name);
    }
    out += R"(],"colors":[)";
    for (size_t i = 0; i < series.Colors.size(); ++i) {
      const TThreadColorInfo& color = series.Colors[i];
      if (i > 0) out += ',';
      // The mask drops everything above the low 24 bits and the format pads to six digits:
      // 0xFF00A0C8 becomes "#00A0C8".
      out += fmt::format(R"({{"code":"{}","name":"{}","hex":"#{:06X}","kind":"{}"}})", color.Code, color.Name,
                         color.Color & 0xFFFFFFu, threadKindName(color.Kind));
    }
    out += "]}";
  }
  out += "]}";
  return out;
}

} // namespace skivora

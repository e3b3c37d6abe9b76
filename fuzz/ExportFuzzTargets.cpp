// Fuzz entries for the writers: a document's shapes, whatever they are, go out as SVG, as DXF R14
// and R12, and as STL; what comes out is well-formed and holds finite numbers only, and the
// document is left as it was.
#include "FuzzEntries.h"
#include "FuzzSupport.h"
#include "document/DocumentFile.h"
#include "document/PrickingIronLookup.h"
#include "document/UnitLengthFormat.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "io/StlExportSession.h"
#include "io/SvgDxfExport.h"
#include "platform/Json.h"
#include "stitching/PrickingIron.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <pugixml.hpp>

namespace skivora::fuzz {

namespace {

namespace fs = std::filesystem;

// The shapes of a document input; false when the input is no document.
bool readShapes(std::string_view input, TShapeList& document)
{
  // Only text that does not parse as JSON stops here. JSON that is no document goes on to the
  // reader, which can say so only through isDocument.
  const std::optional<JsonDocument> value = parseProgramDocument(input);
  if (!value) return false;
  // The list gives up its contents and layer 0 before the read, so that what the writers get comes
  // from the input. The callers clear the list again even when this function returns false, since
  // the reader has had the list in hand by then.
  document.clearAll();
  document.deleteLayer(0);
  // The context holds plain pointers, so both objects have to outlive the read. The group list is
  // const and stays empty over all runs, so one input cannot leave irons behind for the next.
  static const PrickingIronGroupList groups;
  UnknownPrickingIrons unknown;
  DocumentReadContext context;
  context.prickingIronGroups = &groups;
  context.unknownIrons = &unknown;
  return readDocumentJson(value->root(), document, context).isDocument;
}

// True only when the whole text is one number. "1.5mm" fails because parsing stops at the m, an
// empty text fails as no number, and "1e999" fails as out of range. from_chars accepts "inf" and
// "nan", which is why isfinite is still needed.
bool readsAsFiniteNumber(std::string_view text)
{
  double v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  return ec == std::errc() && end == text.data() + text.size() && std::isfinite(v);
}

// A DXF text: group code and value lines in pairs, CR LF; every coordinate, size and angle a
// finite number; every ELLIPSE's axis ratio in (0, 1].
void checkDxf(const std::string& text)
{
  // The lines are views into the text, so nothing is copied and the text must stay unchanged until
  // the end.
  std::vector<std::string_view> lines;
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find("\r\n", at);
    // The last line needs its CR LF too. Text left over after the final line end would be a
    // finding.
    check(end != std::string::npos, "a DXF line does not end with CR LF");
    lines.push_back(std::string_view(text).substr(at, end - at));
    at = end + 2;
  }
  // An even count is what lets the loop below read lines[i + 1] without a bounds test.
  check(lines.size() % 2 == 0, "a DXF group code has no value");
  std::string_view entity;
  for (size_t i = 0; i < lines.size(); i += 2) {
    int code = -1;
    const auto [end, ec] = std::from_chars(lines[i].data(), lines[i].data() + lines[i].size(), code);
    // from_chars skips no blanks, so a group code padded with spaces is a finding, as is an empty
    // line in a code's place.
    check(ec == std::errc() && end == lines[i].data() + lines[i].size(), "a DXF group code is no integer");
    const std::string_view value = lines[i + 1];
    // Group code 0 opens the next entity or section mark. Its value stays in force until the next
    // code 0, so later codes can be judged by the entity they belong to.
    if (code == 0) entity = value;
    // DXF keeps codes 10 to 59 for floating-point values. Text, handles and layer names use codes
    // outside this range and may hold anything.
    if (code >= 10 && code <= 59)
      check(readsAsFiniteNumber(value), "a DXF number is not finite: " + std::string(value));
    // Code 40 is the axis ratio only in an ELLIPSE; in a CIRCLE, for instance, it is the radius,
    // where 40 would be a fair value. That is why the entity is tracked.
    if (entity == "ELLIPSE" && code == 40 && readsAsFiniteNumber(value)) {
      double ratio = 0;
      std::from_chars(value.data(), value.data() + value.size(), ratio);
      check(ratio > 0.0 && ratio <= 1.0, "an ELLIPSE's ratio is outside (0, 1]: " + std::string(value));
    }
  }
}

// An SVG text that parses, whose geometry attributes hold no NaN or infinity.
void checkSvg(const std::string& text)
{
  pugi::xml_document doc;
  check(doc.load_buffer(text.data(), text.size()).status == pugi::status_ok, "the SVG is not well-formed XML");
  struct Walker : pugi::xml_tree_walker {
    bool for_each(pugi::xml_node& node) override
    {
      // Only attributes holding geometry are searched. A search of all attributes would trip over
      // harmless words, such as an id containing "info".
      static const char* const kGeometry[] = {"d",     "x",      "y",       "x1",     "y1",           "x2",
                                              "y2",    "cx",     "cy",      "r",      "rx",           "ry",
                                              "width", "height", "viewBox", "points", "stroke-width", "transform"};
      for (const pugi::xml_attribute a : node.attributes())
        for (const char* name : kGeometry)
          if (std::string_view(a.name()) == name) {
            std::string value = a.value();
            // Lower-casing lets one search find "NaN", "nan" and "INF" alike. The cast matters
            // because tolower is undefined for the negative values a plain char may have.
            for (char& c : value) c = char(std::tolower(static_cast<unsigned char>(c)));
            // A substring search suits path data and point lists, where a bad number may stand
            // among many good ones. "inf" also catches "-inf" and "infinity".
            check(value.find("nan") == std::string::npos && value.find("inf") == std::string::npos,
                  std::string("an SVG attribute is not finite: ") + a.name() + "=" + a.value());
          }
      // Returning false would end the traversal and leave the remaining nodes unchecked.
      return true;
    }
  } walker;
  doc.traverse(walker);
}

} // namespace

void runVectorExport(std::string_view input)
{
  TShapeList document;
  if (!readShapes(input, document)) {
    document.clearAll();
    return;
  }
  // The document's own file form serves as the fingerprint, so a change counts when it would show
  // in a saved file. Backdrops are left out, as the writers here get shapes only.
  const std::string before = documentFileBytes(document, {});
  SvgDxfExportOptions options;
  options.includeTemplates = true;
  options.includeText = true;
  options.doNotOutputStrokeDash = false;
  // Kind 0 is SVG, 1 is DXF R14 and 2 is DXF R12, each with holesAsDots off and on: six exports of
  // the same document. The document is not restored in between, so the comparison after the loop
  // covers them all.
  for (int kind = 0; kind < 3; ++kind)
    for (bool dots : {false, true}) {
      options.format = kind == 0 ? ExportFormat::Svg : ExportFormat::Dxf;
      options.useDxfR14 = kind == 1;
      options.holesAsDots = dots;
      const ExportedDrawing drawing = BuildSvgOrDxf(document, nullptr, options);
      // With nothing drawn the bytes are not judged; a document without usable shapes is no
      // finding.
      if (drawing.count == 0) continue;
      if (kind == 0)
        checkSvg(drawing.bytes);
      else
        checkDxf(drawing.bytes);
    }
  check(documentFileBytes(document, {}) == before, "the export changed the document");
  document.clearAll();
}

void runStlExport(std::string_view input)
{
  TShapeList document;
  if (!readShapes(input, document)) {
    document.clearAll();
    return;
  }
  const std::string before = documentFileBytes(document, {});
  // The selection points at shapes the document owns. The inner block ends the session before the
  // document is compared and cleared.
  std::vector<const TSK_Path*> selection(document.begin(), document.end());
  {
    StlExportSession session(selection, GetGroupIDs(document), TUnitMode::umMM);
    // Emptied once per input, so both passes write to the same name in one folder.
    const fs::path folder = freshFolder("stl");
    for (bool jig : {false, true}) {
      TSTLExportOptions options;
      options.TemplateMode = jig;
      const TSTLRebuildResult result = session.rebuild(options);
      // A pattern that yields no solid is a normal outcome, and there is then nothing to save.
      if (result.State != TSTLRebuildState::Built) continue;
      for (const TTriangle3D& t : session.triangles())
        for (const TVec3* p : {&t.A, &t.B, &t.C})
          check(std::isfinite(p->X) && std::isfinite(p->Y) && std::isfinite(p->Z), "an STL corner is not finite");
      const fs::path file = folder / "out.stl";
      const TSTLSaveResult saved = jig ? session.saveJig(file, options) : session.savePattern(file, options);
      check(saved.ok(), "the STL could not be written: " + saved.Error);
      // One save may report several files, so the list it returns is checked and not just the path
      // asked for.
      for (const fs::path& written : saved.Written) {
        std::error_code ec;
        const uintmax_t size = fs::file_size(written, ec);
        // A binary STL is an 80-byte header, a 4-byte triangle count and 50 bytes per triangle.
        // Two triangles make 184 bytes, and (184 - 84) % 50 is 0. The error code is tested first
        // because the size means nothing after a failure.
        check(!ec && size >= 84 && (size - 84) % 50 == 0, "a written STL file is not a binary STL");
      }
    }
  }
  check(documentFileBytes(document, {}) == before, "the STL export changed the document");
  document.clearAll();
}

} // namespace skivora::fuzz

/*
 * Feeds outside input to the program's readers and holds the results against the program's own
 * writers. The usual path is to read, write, read again and compare the written forms, since bytes
 * are easier to compare than objects. A reader's declared error ends the run quietly, while other
 * exceptions escape to the caller as findings. Editor state is built anew for each run; the
 * scratch folder is shared. The table at the end ties these entries, and those from other sources,
 * to their names.
 */
#include "FuzzTargets.h"

#include "FuzzEntries.h"
#include "FuzzSupport.h"
#include "automation/McpDispatch.h"
#include "canvas/IntersectionUpkeep.h"
#include "canvas/LinePalette.h"
#include "document/Backdrop.h"
#include "document/BackdropState.h"
#include "document/DocumentFile.h"
#include "document/DocumentState.h"
#include "document/EditorState.h"
#include "document/FileReplace.h"
#include "document/IniFile.h"
#include "document/LayerState.h"
#include "document/MathExpParser.h"
#include "document/Options.h"
#include "document/PrickingIronFile.h"
#include "document/SettingsState.h"
#include "document/ShapeClipboardFile.h"
#include "document/StitchState.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeList.h"
#include "io/ShapeOutput.h"
#include "io/SvgImport.h"
#include "platform/Base64.h"
#include "platform/Json.h"
#include "platform/PathData.h"
#include "shell/DocumentCommands.h"
#include "stitching/PrickingIron.h"
#include "tools/EditContext.h"
#include "tools/QuietEditorServices.h"
#include "translations/TranslationTsv.h"

#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace skivora::fuzz {

namespace {

namespace fs = std::filesystem;

// ---- path text ---------------------------------------------------------------------------------

void runPathText(std::string_view input)
{
  TPathData path;
  try {
    // Only PathDataError counts as a refusal; another exception type escapes and becomes a
    // finding. The second setData is stricter: there even PathDataError is a finding, because the
    // text is the program's own.
    path.setData(input);
  } catch (const PathDataError&) {
    return;
  }
  const std::string written = path.Data();
  // Checked before reading back, so that text that is too long gets its own message instead of a
  // general refusal.
  check(written.size() <= kMaxPathTextLength, "path text written longer than the reader takes");
  TPathData back;
  try {
    back.setData(written);
  } catch (const PathDataError& e) {
    throw FuzzFinding(std::string("written path text does not read back: ") + e.what());
  }
  check(back == path, "written path text reads back as another path");

  // What flattening makes must read back too: within the point limit, every point a finite float
  // (the text form of such points is checked by the path data's own tests).
  TPathData flat = path;
  // Flattening works on a copy, so the original's point count is still there to compare with.
  flat.Flatten(0.3f);
  // A path that already has more points than the limit may keep its number, but flattening must
  // not push a path beyond the larger of the two.
  check(size_t(flat.Count()) <= std::max(kMaxFlattenPoints, size_t(path.Count())), "flattening passes its point limit");
  for (const TPathPoint& p : flat.points())
    check(std::isfinite(p.Point.x) && std::isfinite(p.Point.y), "flattening makes a point that is not finite");
  (void)path.GetBounds();
}

// ---- shape JSON ----------------------------------------------------------------------------------

void runShapeJson(std::string_view input)
{
  JsonValue value;
  try {
    // Two refusals are allowed, each with its own type: JsonError for text that is no JSON, and
    // ShapeJsonError for JSON that is no shape. Past both, the shape has to survive a round trip
    // and answer the queries.
    value = parseJsonText(input);
  } catch (const JsonError&) {
    return;
  }
  auto shape = freshShape();
  try {
    shape->loadJson(value, nullptr);
  } catch (const ShapeJsonError&) {
    return;
  }
  checkShapeReadsBack(*shape);
  useShape(*shape);
}

// ---- document ------------------------------------------------------------------------------------

// The prompts of opening a document, without a window: no question is ever answered yes. The
// commands build the intersections themselves.
class FuzzDocumentPrompts : public DocumentPrompts {
public:
  // Declining to save lets opening go on without a file being chosen, and the empty choices below
  // act as a cancelled dialog. Nothing here waits for a user.
  SaveChangesAnswer askSaveChanges(const std::string&) override { return SaveChangesAnswer::No; }
  bool askYesNo(const std::string&) override { return false; }
  void showError(const std::string&) override {}
  std::optional<std::string> chooseFileToOpen() override { return std::nullopt; }
  std::optional<std::string> chooseFileToSave(const std::string&, const std::string&) override { return std::nullopt; }
};

// The file read as it streams and read parsed whole give the same document.
void checkStreamedRead(std::string_view input)
{
  // Each read gets its own context and its own record of unknown irons, so neither can influence
  // the other and the two counts can be compared.
  UnknownPrickingIrons unknownWhole, unknownStreamed;
  DocumentReadContext whole, streamed;
  whole.unknownIrons = &unknownWhole;
  streamed.unknownIrons = &unknownStreamed;
  TShapeList parsedDoc, streamedDoc;
  parsedDoc.deleteLayer(0);
  streamedDoc.deleteLayer(0);
  DocumentReadResult parsed;
  // When the input is no JSON, the default result stands, and the streamed read has to agree with
  // it, down to an empty list's bytes.
  if (const std::optional<JsonDocument> value = parseProgramDocument(input))
    parsed = readDocumentJson(value->root(), parsedDoc, whole);
  const DocumentReadResult read = readDocumentFile(std::string(input), streamedDoc, streamed);
  // A shape the file gives no GUID gets a new one on each read.
  for (TShapeList* doc : {&parsedDoc, &streamedDoc})
    for (TSK_Path* shape : *doc) shape->FGUID.clear();
  // The outcome is worked out while both lists are still filled, and checked only after they are
  // cleared, because check throws and would skip the clearing.
  const bool same = parsed.isDocument == read.isDocument && parsed.unreadableShapes == read.unreadableShapes &&
                    unknownWhole.count() == unknownStreamed.count() &&
                    documentFileBytes(parsedDoc, parsed.backdrops) == documentFileBytes(streamedDoc, read.backdrops);
  parsedDoc.clearAll();
  streamedDoc.clearAll();
  check(same, "streamed read differs from the whole parse");
}

void runDocument(std::string_view input)
{
  checkStreamedRead(input);
  const fs::path file = scratchFolder() / "input.skc";
  // The input goes through a real file because LoadProject takes a path. The name is the same on
  // each run, so the content is replaced every time.
  replaceFileContent(file, input);

  EditorState state;
  state.settings.FAppDataPath = scratchFolder() / "settings";
  state.CreateDocument();
  FuzzDocumentPrompts prompts;
  DocumentCommands commands(state, prompts);
  commands.LoadProject(file.string());
  // The shapes are queried even when the file was read only in part, since the user could go on
  // working with those that did load.
  for (TSK_Path* shape : *state.document.PathList) useShape(*shape);
  if (state.document.FFilename.empty()) return; // not read whole: nothing to compare with

  // What the program writes of a document it read whole reads back whole, and the same.
  const std::string written = documentFileBytes(*state.document.PathList, state.backdrops.backdropObjects());
  const std::optional<JsonDocument> value = parseProgramDocument(written);
  check(value.has_value(), "written document is not JSON");
  TShapeList again;
  again.clearAll();
  again.deleteLayer(0);
  UnknownPrickingIrons unknown;
  DocumentReadContext context;
  // The second read looks irons up in the groups the editor state holds, so both reads have the
  // same irons to draw on.
  context.prickingIronGroups = &state.stitch.FPrickingIronGroups;
  context.unknownIrons = &unknown;
  const DocumentReadResult result = readDocumentJson(value->root(), again, context);
  // The count and the bytes are taken before the list is cleared, and the checks follow after
  // that, as each of them may throw.
  const int count = again.count();
  const std::string rewritten = documentFileBytes(again, result.backdrops);
  again.clearAll();
  // The checks run from coarse to fine: wholeness, number of shapes, then bytes. The first to fail
  // names the broadest difference.
  check(result.isDocument && result.unreadableShapes == 0, "written document does not read back whole");
  check(count == state.document.PathList->count(), "written document reads back with another number of shapes");
  check(rewritten == written, "written document reads back as another document");
}

// ---- clipboard -----------------------------------------------------------------------------------

void runClipboard(std::string_view input)
{
  PrickingIronGroupList groups;
  UnknownPrickingIrons unknown;
  std::vector<std::unique_ptr<TSK_Path>> shapes;
  // No error type is caught here: the clipboard reader has to cope with any text without throwing.
  // Shapes it did deliver must pass the same checks as a shape read alone.
  readClipboardShapes(input, shapes, groups, unknown, ShapePen{});
  for (const auto& shape : shapes) {
    checkShapeReadsBack(*shape);
    useShape(*shape);
  }
}

// ---- pricking-iron file --------------------------------------------------------------------------

void runIronFile(std::string_view input)
{
  PrickingIronGroupList groups;
  const PrickingIronFileRead read = ReadPrickingIronGroups(input, groups);
  // This holds only because the list starts empty; the reader appends to it, so its size equals
  // the number loaded in this call.
  check(read.loaded == int(groups.size()), "the count of loaded groups differs from the groups appended");
  const std::string written = jsonFileBytes(prickingIronFileJson(groups));
  PrickingIronGroupList back;
  const PrickingIronFileRead again = ReadPrickingIronGroups(written, back);
  // The first read may be incomplete, as the input may be damaged. The second reads what the
  // program wrote and must be complete, with the same number of groups.
  check(again.complete && again.loaded == read.loaded, "a written iron file does not read back whole");
  check(jsonFileBytes(prickingIronFileJson(back)) == written, "a written iron file reads back as other irons");
}

// ---- expression ----------------------------------------------------------------------------------

void runExpression(std::string_view input)
{
  const std::string text(input);
  // Both decimal separators are tried on the same text, since the character that divides the
  // digits in one setting is a different one in the other.
  for (char separator : {'.', ','}) {
    const TExpressionParser parser(separator, 3);
    try {
      (void)parser.ParseExpressionToFloat(text);
    } catch (const ExpressionError&) {
    }
    // A separate try block, so that an expression refused as a number is still tried as text.
    try {
      (void)parser.ParseExpressionToString(text);
    } catch (const ExpressionError&) {
    }
  }
}

// ---- settings file -------------------------------------------------------------------------------

class FuzzPalette : public PaletteSettingsAccess {
public:
  int paletteEntryCount() const override { return int(m_entries.size()); }
  // An index outside the entries makes at() throw std::out_of_range, which runIni does not catch.
  // A settings reader that passes on a bad index from the file is thus found.
  PaletteEntrySettings paletteEntrySettings(int index) const override { return m_entries.at(size_t(index)); }
  void setPaletteEntrySettings(int index, const PaletteEntrySettings& entry) override
  {
    m_entries.at(size_t(index)) = entry;
  }

private:
  std::vector<PaletteEntrySettings> m_entries = std::vector<PaletteEntrySettings>(40);
};

void runIni(std::string_view input)
{
  IniFile ini = IniFile::parse(input);
  TSK_Options options;
  SettingsControls controls;
  FuzzPalette palette;
  SettingsReadTargets targets;
  targets.controls = &controls;
  targets.palette = &palette;
  // A fixed font list keeps the result independent of the fonts installed on the machine, so a
  // finding can be replayed elsewhere.
  targets.systemFontFamilies = [] { return std::vector<std::string>{"DejaVu Sans", "DejaVu Serif"}; };
  readSettings(ini, options, targets);
  try {
    // A refused write is accepted. The check below then applies to whatever the file object holds
    // at that point.
    writeSettings(ini, options, {&controls, &palette, "en"});
  } catch (const IniFileError&) {
  }
  const std::string text = ini.text();
  // The input itself may be untidy, so it is not compared. What must hold is that text the program
  // produced stays the same after one more parse.
  check(IniFile::parse(text).text() == text, "written settings read back as other settings");
}

// ---- translation file ----------------------------------------------------------------------------

void runTsv(std::string_view input)
{
  try {
    (void)parseTranslationTsv(input);
  } catch (const TranslationImportError&) {
  }
}

// ---- SVG drawing ----------------------------------------------------------------------------------

bool isFinite(const TPointF& p)
{
  return std::isfinite(p.x) && std::isfinite(p.y);
}

void runSvg(std::string_view input)
{
  int32_t lastId = 0;
  SvgDrawing drawing;
  try {
    // The callback hands out group ids 1, 2, 3 and so on, which leaves lastId as the highest one
    // reserved.
    drawing = ReadSvgDrawing(input, [&lastId] { return ++lastId; });
  } catch (const SvgImportError&) {
    return;
  }
  // Both ratios must be above zero as well as finite. A NaN fails both tests.
  for (const double ratio : {drawing.pathRatio.x, drawing.pathRatio.y})
    check(std::isfinite(ratio) && ratio > 0.0, "the path ratio is no positive number");
  // After three reservations ids 1 to 3 pass, while 0 and 4 fail. An id outside the range would be
  // one the reader made up without asking for it.
  const auto groupOk = [&lastId](int32_t id) { return id >= 1 && id <= lastId; };
  for (const SvgDrawing::Outline& o : drawing.outlines) {
    check(groupOk(o.groupId), "an outline's group id was not reserved");
    for (const TPathPoint& p : o.data.points()) check(isFinite(p.Point), "an outline point is not finite");
  }
  for (const SvgDrawing::Circle& c : drawing.circles) {
    check(groupOk(c.groupId), "a circle's group id was not reserved");
    check(isFinite(c.center) && std::isfinite(c.width) && std::isfinite(c.height), "a circle is not finite");
    check(c.width >= 0.0f && c.height >= 0.0f, "a circle has a negative size");
  }
  for (const SvgDrawing::Text& t : drawing.texts) {
    check(groupOk(t.groupId), "a text's group id was not reserved");
    check(isFinite(t.start), "a text's start is not finite");
  }
  // Circles and texts share one list of marks, so its length has to be the sum of both: two
  // circles and one text need three marks.
  check(drawing.marks.size() == drawing.circles.size() + drawing.texts.size(), "circles and texts are miscounted");
}

// ---- automation requests ---------------------------------------------------------------------------

// The window's part as a route may ask for it; a message box would hold every later request.
class FuzzEditorServices final : public QuietEditorServices {
public:
  // Throwing here stops the route at the point where it would have waited for a user, and carries
  // the message text into the report.
  void ShowMessage(const std::string& text) override { throw FuzzFinding("a route showed a message: " + text); }
};

std::unique_ptr<TSK_Path> fuzzShape(int32_t id)
{
  auto shape = std::make_unique<TSK_Path>(1, 0xFF000000, 0.5f, TStrokeDash::Solid, 0);
  shape->updateId(id);
  return shape;
}

// A small pattern every request meets: a closed rectangle, a circle, an arc, a Bézier chain meeting
// a line, and a short row of holes, with an iron selected.
void addAutomationDrawing(EditorState& state, const EditContext& ctx)
{
  auto group = std::make_unique<TPrickingIronGroup>(false);
  group->PrickingIron().FName = "Diamond 3.85";
  group->PrickingIron().FBladeType = "D";
  group->PrickingIron().FPitch = 3.85f;
  // The iron is selected while group still owns the object; after the move below, group is null.
  // The object itself stays where it is, so only the order of these two lines matters.
  state.stitch.SelectPrickingIron(*group, 4);
  state.stitch.FPrickingIronGroups.push_back(std::move(group));

  TShapeList& doc = *state.document.PathList;
  // The plain pointer is taken before the move because the document owns the shape afterwards.
  // Intersections are updated only once the shape is in the list, so it can meet the shapes added
  // before it.
  const auto add = [&](std::unique_ptr<TSK_Path> shape) {
    TSK_Path* s = shape.get();
    doc.add(std::move(shape), state.layers.FActiveLayer);
    ctx.UpdateIntersectionsOf(s);
  };
  const TPointF corners[] = {{0, 0}, {60, 0}, {60, 40}, {0, 40}};
  for (int i = 0; i < 4; ++i) {
    auto line = fuzzShape(doc.getNextID());
    // The modulo closes the rectangle: for i = 3 the line runs from (0, 40) back to corner 0 at
    // (0, 0).
    line->drawLinePath(corners[i], corners[(i + 1) % 4]);
    add(std::move(line));
  }
  auto circle = fuzzShape(doc.getNextID());
  circle->drawEllipsePath({80, 20}, 40, 40);
  add(std::move(circle));
  auto arc = fuzzShape(doc.getNextID());
  // The end points (40, 70) and (20, 70) lie 10 to either side of (30, 70), which fits the radii
  // of 10 and the sweep of 180 degrees.
  arc->drawArcPath({30, 70}, {10, 10}, {40, 70}, {20, 70}, 180.0f);
  add(std::move(arc));
  auto curve = fuzzShape(doc.getNextID());
  curve->drawBezierPath({0, 90}, {10, 110}, {30, 110}, {40, 90});
  add(std::move(curve));
  auto next = fuzzShape(doc.getNextID());
  // Starts at (40, 90), where the curve before it ends, and ends at (80, 90), where the line after
  // it starts. The shared points are what make the three a chain.
  next->drawBezierPath({40, 90}, {50, 100}, {70, 70}, {80, 90});
  add(std::move(next));
  auto tail = fuzzShape(doc.getNextID());
  tail->drawLinePath({80, 90}, {100, 90});
  add(std::move(tail));
  for (int i = 0; i < 5; ++i) {
    auto hole = std::make_unique<TSK_Path>(36, 0xFFFFFFFF, 0.5f, TStrokeDash::Solid, 0);
    // The step equals the pitch set above, so the holes sit at x = 5, 8.85, 12.7, 16.55 and 20.4.
    // They go into the document directly and not through add, so no intersections are updated for
    // them.
    hole->createStichPath({5.0f + 3.85f * float(i), 3}, false, state.stitch.FSelectedPrickingIron, 0, 0);
    hole->updateId(doc.getNextID());
    doc.add(std::move(hole), state.layers.FActiveLayer);
  }
}

// One request as a client sends it: "METHOD /path" on the first line, the body after it. Whatever
// it asks, the route answers without a message box and leaves a document whose shapes are whole.
void runAutomation(std::string_view input)
{
  const size_t lineEnd = input.find('\n');
  const std::string_view first = input.substr(0, lineEnd);
  // Without a line end the body has to be set empty by hand: npos + 1 wraps to 0, and the whole
  // input would be taken as the body.
  const std::string_view body = lineEnd == std::string_view::npos ? std::string_view() : input.substr(lineEnd + 1);
  const size_t space = first.find(' ');
  // Without a space there is no method and path to tell apart, so there is no request to send.
  if (space == std::string_view::npos) return;

  EditorState state;
  state.settings.FAppDataPath = scratchFolder() / "settings";
  state.CreateDocument();
  FuzzEditorServices services;
  const EditContext ctx{state, services};
  addAutomationDrawing(state, ctx);
  // Taken after the drawing is complete, so the snapshot holds the finished pattern and not an
  // empty document.
  TakeUndoSnapshot(ctx);
  LinePalette palette;
  McpWindowServices window;
  const McpContext context{ctx, palette, window};
  // The split is at the first space only, so further spaces stay in the path.
  const McpReply reply = mcpDispatch(
      context, {std::string(first.substr(0, space)), std::string(first.substr(space + 1)), std::string(body)});
  check(reply.status == 200 || reply.status == 400 || reply.status == 404 || reply.status == 500,
        "a route answered with status " + std::to_string(reply.status));
  // The body is parsed whatever the status, so an error reply that is no JSON is a finding too.
  // Only a 200 must also be an object.
  check(parseJsonText(reply.body).is_object() || reply.status != 200, "a route's reply is not a JSON object");
  for (TSK_Path* shape : *state.document.PathList) useShape(*shape);
}

} // namespace

// ---- backdrop pictures -------------------------------------------------------------------------------

// The input is a picture's ZIP archive (bytes starting "PK") or the picture itself, which is then
// packed as the program packs it; either way it is a backdrop's "zipbmp" in a document.
void runBackdrop(std::string_view input)
{
  // The prefix test also works for inputs shorter than two bytes, which count as a plain picture.
  const std::string zipbmp =
      input.substr(0, 2) == "PK" ? Base64Encode(input, 76) : EncodeZippedPicture(std::string(input), "trace_image.bmp");
  // The other fields are fixed and plausible, so what varies between runs is the picture alone.
  JsonValue backdrop = JsonValue::object();
  backdrop["fullpath"] = "picture.png";
  backdrop["topleft"] = JsonValue::array({1.0, 2.0});
  backdrop["angle"] = "15.0";
  backdrop["rotc"] = JsonValue::array({5.0, 5.0});
  backdrop["dpi"] = "300.0";
  backdrop["w"] = "10.0";
  backdrop["h"] = "10.0";
  backdrop["zipbmp"] = zipbmp;
  JsonValue document = JsonValue::object();
  document["shapes"] = JsonValue::array();
  document["backdrops"] = JsonValue::array({backdrop});
  const std::string text = writeJsonText(document);

  // The backdrop keeps its picture's text whether or not the picture can be shown, and holds a
  // picture only within the limits.
  const std::optional<JsonDocument> parsed = parseProgramDocument(text);
  check(parsed.has_value(), "a backdrop's document is not JSON");
  TBackdrop b;
  b.loadJson(parsed->root().find("backdrops").at(0));
  check(b.Base64ZippedBitmap() == zipbmp, "a backdrop did not keep its picture's text");
  check(b.ToJson()["zipbmp"] == JsonValue(zipbmp), "a backdrop writes another picture text than it read");
  check(!(b.hasPicture() && b.pictureRefused()), "a backdrop holds a picture it refused");
  // A backdrop read alone has a document's whole budget.
  check(b.pictureBytes().size() <= kMaxPictureBytesInAll, "a backdrop holds a picture over the budget");
  // Having no picture is a fair outcome for broken data. The checks inside apply only when one is
  // held.
  if (b.hasPicture()) {
    // The size is read again from the held bytes, so the stored width and height are compared with
    // the picture itself.
    const auto header = PictureHeaderOf(b.pictureBytes());
    check(header && header->width == b.pixelWidth() && header->height == b.pixelHeight(),
          "a backdrop's pixel size is wrong");
    // The product is formed in 64 bits. In 32 bits, 65536 by 65536 would wrap to 0 and pass the
    // limit.
    check(uint64_t(b.pixelWidth()) * b.pixelHeight() <= kMaxBackdropPixels,
          "a backdrop holds a picture over the limit");
    check(DecodeZippedPicture(zipbmp) == b.pictureBytes(), "a backdrop holds another picture than its text");
  }
  // The same text then takes the whole document path, so the backdrop is also read as it streams,
  // loaded from a file and written again.
  runDocument(text);
}

const std::vector<FuzzTarget>& fuzzTargets()
{
  // Built on the first call and kept for the life of the process, which is why findFuzzTarget can
  // hand out pointers into it.
  static const std::vector<FuzzTarget> targets = {
      {"path_text", runPathText},
      {"shape_json", runShapeJson},
      {"document", runDocument},
      {"clipboard", runClipboard},
      {"iron_file", runIronFile},
      {"expression", runExpression},
      {"ini", runIni},
      {"tsv", runTsv},
      {"svg", runSvg},
      {"automation", runAutomation},
      {"catalog_shop", runCatalogShop},
      {"shop_index", runShopIndex},
      {"catalog_exchange", runCatalogExchange},
      {"catalog_archive", runCatalogArchive},
      {"letter_stamps", runLetterStamps},
      {"update_check", runUpdateCheck},
      {"repository", runRepository},
      {"backdrop", runBackdrop},
      {"vector_export", runVectorExport},
      {"stl_export", runStlExport},
  };
  return targets;
}

// Names are compared by content and must match exactly, case included. A caller has to handle
// null, as a name may be unknown.
const FuzzTarget* findFuzzTarget(std::string_view name)
{
  for (const FuzzTarget& t : fuzzTargets())
    if (name == t.name) return &t;
  return nullptr;
}

} // namespace skivora::fuzz

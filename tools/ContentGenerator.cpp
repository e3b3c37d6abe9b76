// Draws the program's built-in content with the model's own code and writes it below a data
// folder: the 36 built-in parts with their index and folder tree (data/repository/) and the two
// demo documents (data/demo/). Run it after changing a part or the demo, then check in what it
// wrote; the build packs data/ into the program.
// Usage: skivora_content_generator <data folder>
#include "StarterLeathers.h"
#include "document/BuiltInPrickingIrons.h"
#include "document/DocumentFile.h"
#include "document/FileReplace.h"
#include "document/SettingsState.h"
#include "document/StitchState.h"
#include "geometry/SKPath.h"
#include "geometry/ShapeKind.h"
#include "geometry/ShapeList.h"
#include "geometry/TextPath.h"
#include "platform/ui/QtTextOutlineProvider.h"
#include "shell/PartsRepository.h"
#include "tools/PathConversion.h"

#include <QGuiApplication>
#include <cmath>
#include <cstdint>
#include <iostream>

namespace fs = std::filesystem;
using namespace skivora;

namespace {

// Both halves of the work build model shapes in memory and then save them. writeParts walks the
// table from builtInParts, turns each PartSpec into a template path, and hands it to a
// PartsRepository whose index and tree it saves last. DemoBuilder draws one card holder document
// for each DemoTexts, passing its shapes through add, which numbers them and derives their GUIDs,
// and returns the bytes for main to write. GUIDs come from fixed ids or from guidFor, so part
// names and demo file names are part of the output's identity.
constexpr float kPi = 3.14159265f;

// A stable GUID for each built-in part, from its English name, so that a later run of the
// generator writes the same files.
std::string guidFor(const std::string& name)
{
  // Two 64-bit hashes run over the same bytes: a by xor and multiply in the FNV-1a manner, b from
  // another start and with an added constant, so that the two differ. Equal text gives an equal
  // GUID, so two parts must not share a name, and a renamed part gets a new GUID.
  uint64_t a = 1469598103934665603ull, b = 1099511628211ull * 7;
  for (const unsigned char c : name) {
    a = (a ^ c) * 1099511628211ull;
    b = (b ^ c) * 0x100000001B3ull + 0x9E3779B97F4A7C15ull;
  }
  // The GUID takes 38 characters and the closing zero one more, so 40 bytes are enough.
  char text[40];
  // The literal 4 and the 0x8000 above 14 bits of b give the text the form of a version 4 GUID:
  // its fourth group runs from 8000 to BFFF.
  std::snprintf(text, sizeof text, "{%08X-%04X-4%03X-%04X-%012llX}", unsigned(a >> 32), unsigned(a >> 16 & 0xFFFF),
                unsigned(a & 0xFFF), unsigned(0x8000 | (b >> 48 & 0x3FFF)),
                static_cast<unsigned long long>(b & 0xFFFFFFFFFFFFull));
  return text;
}

// Path outlines, all in millimetres with the top-left of the bounds at (0, 0).
void circle(TPathData& d, TPointF c, float r)
{
  d.AddEllipse(TRectF(c.x - r, c.y - r, c.x + r, c.y + r));
}

// Runs clockwise from the top edge. A radius above half the shorter side would make the straight
// edges run backwards.
void roundedRect(TPathData& d, float x, float y, float w, float h, float r)
{
  // With no radius the corner curves would shrink to points, so a sharp-cornered shape gets four
  // plain lines.
  if (r <= 0) {
    d.MoveTo({x, y});
    d.LineTo({x + w, y});
    d.LineTo({x + w, y + h});
    d.LineTo({x, y + h});
    d.ClosePath();
    return;
  }
  // Quarter circles as cubic curves (handle length 0.5523 r).
  const float k = 0.5522848f * r;
  d.MoveTo({x + r, y});
  d.LineTo({x + w - r, y});
  // The handles lie along the two edges, so the corner joins them without a kink. For w = 40 and r
  // = 3, k is about 1.66: the curve goes from (37, 0) to (40, 3) with handles at (38.66, 0) and
  // (40, 1.34).
  d.CurveTo({x + w - r + k, y}, {x + w, y + r - k}, {x + w, y + r});
  d.LineTo({x + w, y + h - r});
  d.CurveTo({x + w, y + h - r + k}, {x + w - r + k, y + h}, {x + w - r, y + h});
  d.LineTo({x + r, y + h});
  d.CurveTo({x + r - k, y + h}, {x, y + h - r + k}, {x, y + h - r});
  d.LineTo({x, y + r});
  d.CurveTo({x, y + r - k}, {x + r - k, y}, {x + r, y});
  d.ClosePath();
}

// draw runs in writeParts, after the factory that made it has returned, so the factories capture
// their sizes by value.
struct PartSpec {
  std::string name;
  std::function<void(TPathData&)> draw;
};

// Both sizes are diameters. The 5-yen coin (22, 5) becomes two ellipses about (11, 11) in one
// path, with radii 11 and 2.5; a hole of 0 adds no second ellipse.
PartSpec coin(const std::string& name, float diameter, float hole = 0)
{
  return {name, [diameter, hole](TPathData& d) {
            const TPointF c{diameter / 2, diameter / 2};
            circle(d, c, diameter / 2);
            if (hole > 0) circle(d, c, hole / 2);
          }};
}

PartSpec rect(const std::string& name, float w, float h, float r = 0)
{
  return {name, [w, h, r](TPathData& d) { roundedRect(d, 0, 0, w, h, r); }};
}

PartSpec oval(const std::string& name, float w, float h)
{
  return {name, [w, h](TPathData& d) { d.AddEllipse(TRectF(0, 0, w, h)); }};
}

// A parent must stand before its children in builtInParts, because writeParts looks it up in the
// tree built so far.
struct FolderSpec {
  const char* id;
  const char* parent; // null: the root
  std::vector<PartSpec> parts;
};

// The sizes stand in the names as text as well as in the numbers. Change both together, and expect
// a new GUID for the part, since guidFor hashes the name.
std::vector<FolderSpec> builtInParts()
{
  return {
      {kBuiltInRepositoryFolders[0].id,
       nullptr,
       {rect("US dollar bill 156.0 x 66.3 mm", 156.0f, 66.3f), coin("US quarter dollar coin 24.26 mm", 24.26f),
        coin("US one cent coin 19.05 mm", 19.05f), coin("2 euro coin 25.75 mm", 25.75f),
        coin("1 euro coin 23.25 mm", 23.25f), rect("50 euro note 140 x 77 mm", 140.0f, 77.0f)}},
      {kBuiltInRepositoryFolders[1].id,
       kBuiltInRepositoryFolders[0].id,
       {coin("1-yen coin 20 mm", 20.0f), coin("5-yen coin 22 mm (5 mm hole)", 22.0f, 5.0f),
        coin("10-yen coin 23.5 mm", 23.5f), coin("50-yen coin 21 mm (4 mm hole)", 21.0f, 4.0f),
        coin("100-yen coin 22.6 mm", 22.6f), coin("500-yen coin 26.5 mm", 26.5f),
        rect("1,000-yen note 150 x 76 mm", 150.0f, 76.0f), rect("2,000-yen note 154 x 76 mm", 154.0f, 76.0f),
        rect("5,000-yen note 156 x 76 mm", 156.0f, 76.0f), rect("10,000-yen note 160 x 76 mm", 160.0f, 76.0f)}},
      {kBuiltInRepositoryFolders[2].id,
       nullptr,
       {rect("ID-1 card (credit card) 85.60 x 53.98 mm", 85.60f, 53.98f, 3.18f),
        rect("Passport 125 x 88 mm", 125.0f, 88.0f, 3.18f), rect("A6 paper 105 x 148 mm", 105.0f, 148.0f),
        rect("Business card (Japan) 91 x 55 mm", 91.0f, 55.0f), rect("Business card (US) 88.9 x 50.8 mm", 88.9f, 50.8f),
        rect("Postcard 100 x 148 mm", 100.0f, 148.0f)}},
      {kBuiltInRepositoryFolders[3].id,
       nullptr,
       {coin("Snap button head 10 mm (3 mm post hole)", 10.0f, 3.0f),
        coin("Snap button head 12.5 mm (4 mm post hole)", 12.5f, 4.0f),
        coin("Rivet head 6 mm (2.5 mm post hole)", 6.0f, 2.5f), coin("Rivet head 9 mm (3 mm post hole)", 9.0f, 3.0f),
        coin("Chicago screw head 10 mm (5 mm post hole)", 10.0f, 5.0f),
        coin("Chicago screw head 12 mm (5 mm post hole)", 12.0f, 5.0f)}},
      {kBuiltInRepositoryFolders[4].id,
       nullptr,
       {coin("Circle 20 mm", 20.0f), coin("Circle 30 mm", 30.0f), oval("Oval 40 x 25 mm", 40.0f, 25.0f),
        oval("Oval 60 x 30 mm", 60.0f, 30.0f)}},
      {kBuiltInRepositoryFolders[5].id,
       nullptr,
       {rect("Square 20 mm", 20.0f, 20.0f), rect("Square 30 mm", 30.0f, 30.0f),
        rect("Square 40 mm, 3 mm corners", 40.0f, 40.0f, 3.0f), rect("Rectangle 50 x 30 mm", 50.0f, 30.0f)}},
  };
}

void writeParts(const fs::path& folder)
{
  // Clears the whole folder first, so parts dropped from the table leave no files behind; anything
  // placed there by hand is lost too.
  fs::remove_all(folder);
  fs::create_directories(folder);
  SettingsState settings;
  settings.FRepositoryPath = folder;
  StitchState stitch;
  PartsRepository repository(settings, stitch);
  repository.root().FID = guidFor("root folder");
  for (const FolderSpec& spec : builtInParts()) {
    auto made = std::make_unique<TRepositoryTreeItem>(&settings.FPartRepository);
    made->FID = spec.id;
    // The ids are character pointers, so one side is wrapped in a string_view to compare the text
    // and not the addresses.
    for (const auto& f : kBuiltInRepositoryFolders)
      if (std::string_view(f.id) == spec.id) made->FName = f.englishName;
    TRepositoryTreeItem* parent = spec.parent ? repository.root().findTreeItemByID(spec.parent) : &repository.root();
    // Taken before made is moved away. The item itself stays where it is on the heap, so the
    // reference still holds while the parts are added.
    TRepositoryTreeItem& folderItem = *made;
    parent->FTreeItems.push_back(std::move(made));
    for (const PartSpec& p : spec.parts) {
      auto part = std::make_unique<TSK_Path>(0, 0xFF00FFFF, 1.5f, TStrokeDash::Solid, -1);
      part->FShapeType = TShapeKind::Other;
      p.draw(part->Data());
      MoveTemplateBy(*part, {0.0f, 0.0f});
      part->FName = p.name;
      part->FGUID = guidFor(p.name);
      // The folder only points to the part, while FPartRepository owns it. The pointer has to be
      // read before the move on the next line empties part.
      folderItem.FShapes.push_back(part.get());
      settings.FPartRepository.push_back(std::move(part));
      repository.SavePartToRepository(*settings.FPartRepository.back());
    }
  }
  // The index and tree are saved once, after the loop, when every folder and part is in place.
  repository.SaveRepositoryIndex();
  repository.SaveRepositoryTree();
  std::cout << settings.FPartRepository.size() << " parts written to " << folder << "\n";
}

// ---- the demo card holder ------------------------------------------------------------------

struct DemoTexts {
  // kEnglish and kJapanese fill these members by position. They are all strings, so a changed
  // order would still compile but swap the captions.
  std::string file;
  std::string layerCut, layerHoles, layerNotes;
  std::string body, pocket, holes, title;
  std::string memo;
};

class DemoBuilder {
public:
  // Keeps only a reference to the font provider, which must outlive the builder; main declares it
  // first.
  explicit DemoBuilder(const QtTextOutlineProvider& fonts) : m_fonts(fonts)
  {
    CreateDefaultPrickingIrons(m_groups, false, "en");
    // One iron is shared by the holes of both demo documents.
    m_iron = DefaultPrickingIronGroup(m_groups)->sharedPrickingIron();
  }

  std::string build(const DemoTexts& t)
  {
    // Must be set before the first shape is added, because add mixes the file name into each GUID.
    m_file = t.file;
    // A new list for each document, so that one demo's shapes do not end up in the next.
    TShapeList doc;
    // The drawing helpers use fixed layer numbers: 0 for cut lines, 1 for holes, 2 for notes.
    // Layer 0 may already exist in a new list, so it is added only if absent and named in either
    // case.
    if (!doc.hasLayer(0)) doc.addLayer(0, t.layerCut, true);
    doc.SetLayerName(0, t.layerCut);
    doc.addLayer(1, t.layerHoles, true);
    doc.addLayer(2, t.layerNotes, true);
    doc.FMemo = t.memo;

    // Body: 98 x 70 mm with 5 mm corners; pocket: 98 x 50 mm below it, its top with a thumb cut.
    // The body shows in the starter shop's natural veg-tan, under its outline.
    leatherPiece(doc, {0, 0}, 98, 70, 5, starter::kNaturalVegTanGuid);
    roundedOutline(doc, {0, 0}, 98, 70, 5, true, 0);
    pocketOutline(doc, {0, 90}, 98, 50, 5, 12);
    // The pocket is sewn onto the body's lower 50 mm: the same holes on both pieces, 3 mm in.
    holesU(doc, {0, 20}, 98, 50);
    // The origin is 70 mm lower than in the call above and the size is the same, so each pocket
    // hole has its partner on the body exactly 70 mm higher.
    holesU(doc, {0, 90}, 98, 50);

    // The dimension lines run 8 mm outside the pieces: the pocket ends at y = 140, so its width is
    // shown at 148.
    dimension(doc, {0, -8}, {98, -8});
    dimension(doc, {-8, 0}, {-8, 70});
    dimension(doc, {0, 148}, {98, 148});
    dimension(doc, {-8, 90}, {-8, 140});
    label(doc, t.title, {6, 9}, 4.5f);
    label(doc, t.body, {6, 15}, 3.5f);
    label(doc, t.pocket, {6, 104}, 3.5f);
    label(doc, t.holes, {0, 158}, 3.5f);
    return documentFileBytes(doc, {});
  }

private:
  TSK_Path& add(TShapeList& doc, std::unique_ptr<TSK_Path> s, int layer)
  {
    // The shape needs its final number first, because the GUID on the next line is made from the
    // file name and that number.
    s->updateId(doc.getNextID());
    s->FGUID = guidFor(m_file + std::to_string(s->ID())); // the same on every run
    // Taken before the move, after which s no longer holds the shape.
    TSK_Path& ref = *s;
    doc.add(std::move(s), layer);
    return ref;
  }

  std::unique_ptr<TSK_Path> pen(int palette)
  {
    // Indexed directly by palette, so palette must lie between 0 and 7. The last argument below,
    // 0, is a provisional id that add replaces.
    static const TAlphaColor colors[] = {0xFF00FFFF, 0xFF00FF00, 0xFFFFFFFF, 0xFFFFFF00,
                                         0xFFEE82EE, 0xFF808080, 0xFF808080, 0xFFFFA500};
    return std::make_unique<TSK_Path>(palette, colors[palette], palette == 2 ? 1.2f : 1.5f, TStrokeDash::Solid, 0);
  }

  void line(TShapeList& doc, TPointF a, TPointF b)
  {
    auto s = pen(0);
    s->drawLinePath(a, b);
    add(doc, std::move(s), 0);
  }

  // Quarter arc about c from the angle a0 turning 90 degrees clockwise on the screen.
  void arc(TShapeList& doc, TPointF c, float r, float a0, float sweep)
  {
    // y grows downwards, so growing angles turn clockwise on the screen: at(0) is right of the
    // centre, at(90) below it and at(270) above it. A negative sweep turns the other way, as the
    // thumb cut needs.
    const auto at = [&](float deg) {
      return TPointF{c.x + r * std::cos(deg * kPi / 180), c.y + r * std::sin(deg * kPi / 180)};
    };
    auto s = pen(0);
    s->drawArcPath(c, {r, r}, at(a0), at(a0 + sweep), sweep);
    add(doc, std::move(s), 0);
  }

  void roundedOutline(TShapeList& doc, TPointF o, float w, float h, float r, bool roundTop, int)
  {
    const float rt = roundTop ? r : 0;
    // Each edge and corner becomes a shape of its own, clockwise from the top left. For the 98 x
    // 70 body with r = 5 the top line ends at (93, 0), where the arc about (93, 5) starts at 270
    // degrees and ends at (98, 5).
    line(doc, {o.x + rt, o.y}, {o.x + w - rt, o.y});
    if (rt > 0) arc(doc, {o.x + w - r, o.y + r}, r, 270, 90);
    line(doc, {o.x + w, o.y + rt}, {o.x + w, o.y + h - r});
    arc(doc, {o.x + w - r, o.y + h - r}, r, 0, 90);
    line(doc, {o.x + w - r, o.y + h}, {o.x + r, o.y + h});
    arc(doc, {o.x + r, o.y + h - r}, r, 90, 90);
    line(doc, {o.x, o.y + h - r}, {o.x, o.y + rt});
    if (rt > 0) arc(doc, {o.x + r, o.y + r}, r, 180, 90);
  }

  // A template of a rounded rectangle filled with a catalogue item's picture.
  void leatherPiece(TShapeList& doc, TPointF o, float w, float h, float r, const char* catalogGuid)
  {
    auto s = pen(0);
    s->FShapeType = TShapeKind::Other;
    // One closed path, unlike roundedOutline's separate strokes, so that it encloses an area for
    // the picture.
    roundedRect(s->Data(), o.x, o.y, w, h, r);
    MoveTemplateBy(*s, {0.0f, 0.0f});
    // The GUID has to match a catalogue item; kNaturalVegTanGuid is the one the leather generator
    // gives its veg-tan shoulder.
    s->FCatalogGUID = catalogGuid;
    add(doc, std::move(s), 0);
  }

  void pocketOutline(TShapeList& doc, TPointF o, float w, float h, float r, float thumb)
  {
    const float mid = o.x + w / 2;
    line(doc, {o.x, o.y}, {mid - thumb, o.y});
    // With mid = 49 and thumb = 12 the arc runs from (37, 90) through (49, 102) to (61, 90),
    // meeting the two halves of the top edge.
    arc(doc, {mid, o.y}, thumb, 180, -180); // the thumb cut dips into the pocket
    line(doc, {mid + thumb, o.y}, {o.x + w, o.y});
    line(doc, {o.x + w, o.y}, {o.x + w, o.y + h - r});
    arc(doc, {o.x + w - r, o.y + h - r}, r, 0, 90);
    line(doc, {o.x + w - r, o.y + h}, {o.x + r, o.y + h});
    arc(doc, {o.x + r, o.y + h - r}, r, 90, 90);
    line(doc, {o.x, o.y + h - r}, {o.x, o.y});
  }

  void hole(TShapeList& doc, TPointF p, float rotation)
  {
    auto s = std::make_unique<TSK_Path>(kStitchHolePaletteIndex, 0xFFFFFFFF, 1.0f, TStrokeDash::Solid, 0);
    s->createStichPath(p, false, m_iron, rotation, 0.0f);
    add(doc, std::move(s), 1);
  }

  // Down the left side, along the bottom and up the right side of the area (o, w, h), 3 mm in,
  // one hole every 4 mm.
  void holesU(TShapeList& doc, TPointF o, float w, float h)
  {
    // For the 98 x 50 area the sides span 44 mm and the bottom 92 mm, both multiples of the pitch.
    // Other sizes would leave an uneven gap at a corner and, as the right side is counted from the
    // bottom, holes at different heights left and right.
    const float in = 3, pitch = 4;
    const float x0 = o.x + in, x1 = o.x + w - in, y0 = o.y + in, y1 = o.y + h - in;
    // The 0.01 lets the last hole through when the repeated float additions end slightly above y1.
    // A 44 mm side gets 12 holes, both corners included.
    for (float y = y0; y <= y1 + 0.01f; y += pitch) hole(doc, {x0, y}, 90);
    // Starts one pitch in and stops short of x1, because the sides already place the corner holes.
    // Here that makes 22 holes, from x = 7 to x = 91.
    for (float x = x0 + pitch; x < x1 - 0.01f; x += pitch) hole(doc, {x, y1}, 0);
    for (float y = y1; y >= y0 - 0.01f; y -= pitch) hole(doc, {x1, y}, 90);
  }

  void dimension(TShapeList& doc, TPointF a, TPointF b)
  {
    auto s = pen(3);
    s->FDash = TStrokeDash::Solid;
    s->drawLinePath(a, b);
    s->FIsDimensionLine = true;
    s->FShowArrowSt = s->FShowArrowEd = true;
    s->FArrowLen = 2.0f;
    add(doc, std::move(s), 2);
  }

  void label(TShapeList& doc, const std::string& text, TPointF at, float size)
  {
    auto s = pen(2);
    drawTextPath(*s, m_fonts, text, at, size, 0.0f, "Yu Gothic UI", 0.0f, 1.0f);
    s->FStartPt = at;
    add(doc, std::move(s), 2);
  }

  // A reference, not a copy.
  const QtTextOutlineProvider& m_fonts;
  std::string m_file;
  PrickingIronGroupList m_groups;
  std::shared_ptr<const TPrickingIron> m_iron;
};

// The 4 mm and 3 mm in the captions and memo repeat pitch and in from holesU, and the two must be
// changed together. The file name also feeds the GUIDs, so a new name gives every shape a new one.
const DemoTexts kEnglish{
    "demo_2.0.8_en.skc",
    "Cut lines",
    "Stitching holes",
    "Notes",
    "Body - cut 1",
    "Pocket - cut 1",
    "Holes: 4 mm diamond iron, 3 mm from the edge",
    "Card holder",
    "Card holder for ID-1 cards (85.6 x 54 mm)\r\n"
    "1. Print at 100 % and check a dimension with a ruler, or copy the outlines onto the leather.\r\n"
    "2. Cut one body and one pocket from 1.0 to 1.5 mm leather; cut the thumb notch into the pocket.\r\n"
    "3. Finish the pocket's top edge (sand, bevel, burnish): it is hard to reach after sewing.\r\n"
    "4. Punch the stitching holes of both pieces with a 4 mm diamond iron, 3 mm in from the edge.\r\n"
    "5. Glue the pocket onto the body along its sides and bottom, about 3 mm wide, with the holes in line.\r\n"
    "6. Saddle stitch through both layers; at each top end go back over two holes.\r\n"
    "7. Sand the edges flush, bevel and burnish them."};

// Has the same member order and the same seven steps as kEnglish, so a change to the measurements
// has to be made in both.
const DemoTexts kJapanese{
    "demo_2.0.8_ja.skc",
    "裁断線",
    "菱目穴",
    "メモ",
    "本体（1枚）",
    "ポケット（1枚）",
    "穴：4 mm の菱目打ち、縁から 3 mm",
    "カードケース",
    "カードケース（ID-1 カード 85.6 × 54 mm 用）\r\n"
    "1. 100 % で印刷して定規で寸法を確かめるか、型紙の線を革に写します。\r\n"
    "2. 厚さ 1.0〜1.5 mm の革から本体とポケットを 1 枚ずつ裁ち、ポケットに指かけの切り欠きを入れます。\r\n"
    "3. ポケットの上端は縫う前にコバを仕上げます（やすり、へり落とし、磨き）。\r\n"
    "4. 両方のパーツに、4 mm の菱目打ちで縁から 3 mm 内側に穴をあけます。\r\n"
    "5. 穴をそろえて、ポケットの左右と下を幅 3 mm ほど本体に貼り合わせます。\r\n"
    "6. 2 枚を通して平縫いし、上の両端は 2 目戻して縫います。\r\n"
    "7. コバをやすりでそろえ、へりを落として磨きます。"};

} // namespace

int main(int argc, char** argv)
{
  if (argc != 2) {
    std::cerr << "usage: skivora_content_generator <data folder>\n";
    return 2;
  }
  // Qt reads this variable while the application object is constructed, so it must be set before
  // the next line. It lets the tool run without a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const fs::path data = argv[1];
  try {
    writeParts(data / "repository");
    fs::create_directories(data / "demo");
    // Fonts need the application object above, and demo keeps a reference to this provider.
    QtTextOutlineProvider fonts;
    DemoBuilder demo(fonts);
    for (const DemoTexts* t : {&kEnglish, &kJapanese}) {
      // build finishes before replaceFileContent is entered, so an exception while drawing leaves
      // the existing demo file alone.
      replaceFileContent(data / "demo" / t->file, demo.build(*t));
      std::cout << "wrote " << (data / "demo" / t->file) << "\n";
    }
  } catch (const std::exception& e) {
    // Whatever was written before the failure stays, so the data folder can be left with only part
    // of the content.
    std::cerr << e.what() << "\n";
    return 1;
  }
  return 0;
}

// The shape's JSON object: every document, clipboard and repository file stores shapes this way.
// Scalars are JSON strings in their text forms (Booleans "-1"/"0"), points arrays of two JSON
// numbers. Non-finite numbers are never written (they would make the file unreadable) and are
// refused when read.
#include "geometry/GeometryHelpers.h"
#include "geometry/SKPath.h"
#include "platform/Guid.h"
#include "platform/Json.h"
#include "platform/NumberText.h"
#include "stitching/PrickingIron.h"

#include <array>
#include <cctype>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <unordered_map>

using skivora::JsonMember;
using skivora::JsonNode;
using skivora::JsonValue;

namespace {

// A catalogue scale this close to (1, 1) is not written at all.
constexpr float kCatalogScaleTolerance = 0.001f;

// ---- writing -------------------------------------------------------------------------------

float finiteOrZero(float f)
{
  return std::isfinite(f) ? f : 0.0f;
}

// Path data text of an outline. A finite outline is written directly; only one with a NaN or
// infinite coordinate is copied point by point first.
std::string pathText(const TPathData& path)
{
  bool finite = true;
  for (const TPathPoint& p : path.points())
    if (!std::isfinite(p.Point.x) || !std::isfinite(p.Point.y)) finite = false;
  if (finite) return path.Data();
  // Rebuild with the broken coordinates at 0 so the file stays readable.
  TPathData clean;
  const auto& pts = path.points();
  for (size_t i = 0; i < pts.size(); ++i) {
    const TPointF q(finiteOrZero(pts[i].Point.x), finiteOrZero(pts[i].Point.y));
    switch (pts[i].Kind) {
    case TPathPointKind::MoveTo:
      clean.MoveTo(q);
      break;
    case TPathPointKind::LineTo:
      clean.LineTo(q);
      break;
    case TPathPointKind::CurveTo:
      // A curve takes three points in a row, the first being the current one. With the curve at
      // index 4 the points are 4, 5 and 6, and skipping two lets the loop go on at 7. A curve cut
      // short at the end of the list is left out.
      if (i + 2 < pts.size()) {
        const TPointF q2(finiteOrZero(pts[i + 1].Point.x), finiteOrZero(pts[i + 1].Point.y));
        const TPointF q3(finiteOrZero(pts[i + 2].Point.x), finiteOrZero(pts[i + 2].Point.y));
        clean.CurveTo(q, q2, q3);
        i += 2;
      }
      break;
    case TPathPointKind::Close:
      clean.ClosePath();
      break;
    }
  }
  return clean.Data();
}

// ---- reading -------------------------------------------------------------------------------

[[noreturn]] void fail(const char* key, const std::string& what)
{
  // The readers below end in this call when no form of the value fits; being noreturn, it lets
  // them finish without a return value.
  throw ShapeJsonError(std::string("Shape: \"") + key + "\" " + what);
}

std::string valueText(JsonNode v)
{
  std::string text = v.isString() ? std::string(v.string()) : v.text();
  // Keeps the error message short when the refused value is long, such as a whole path text.
  if (text.size() > 40) text = text.substr(0, 40) + "...";
  return text;
}

// Every key the object may hold, in the writer's order.
constexpr std::array<std::string_view, 55> kShapeKeys = {
    "id",    "type",  "sp",    "ep",     "ct",       "w",        "h",     "color",  "dash",   "opc",     "path",
    "rt",    "st",    "inv",   "bz1",    "bz2",      "thk",      "la",    "lb",     "iv",     "ih",      "sta",
    "swa",   "pr",    "tx",    "fs",     "ff",       "txst",     "txrd",  "guid",   "nm",     "gid",     "dim",
    "arst",  "ared",  "StcIn", "StcOut", "PrevStId", "NextStId", "manid", "msecid", "mdrctr", "nummndl", "mdrrtt",
    "layer", "plidx", "ctlg",  "ctlgrt", "sbzos",    "thcl",     "thcd",  "thdia",  "asss",   "ctlgscl", "TxFl"};

// A key of kShapeKeys, found when the program is compiled.
struct ShapeKey {
  // Runs only at compile time, so a mistyped key in loadJson stops the build instead of silently
  // finding nothing at run time.
  consteval ShapeKey(const char* key) : name(key), slot(slotOf(key)) {}
  const char* name;
  size_t slot;

private:
  static consteval size_t slotOf(std::string_view key)
  {
    for (size_t i = 0; i < kShapeKeys.size(); ++i)
      if (kShapeKeys[i] == key) return i;
    // Reaching a throw during constant evaluation is a compile error; that is how an unlisted key
    // is reported.
    throw "not a shape key";
  }
};

int keySlot(std::string_view key)
{
  // Built once, on the first call. The views used as keys stay valid because they point at the
  // string literals of kShapeKeys.
  static const std::unordered_map<std::string_view, int> slots = [] {
    std::unordered_map<std::string_view, int> m;
    for (size_t i = 0; i < kShapeKeys.size(); ++i) m.emplace(kShapeKeys[i], int(i));
    return m;
  }();
  auto it = slots.find(key);
  return it == slots.end() ? -1 : it->second;
}

// The object's members by key, found in one pass over the object instead of one search per key
// (a document of many shapes spends much of its loading time on lookups otherwise). Objects the
// program wrote hold their keys in kShapeKeys' order, so each key is first looked for a few
// places after the one before it.
class MemberIndex {
public:
  // Sorts the members into slots. After "sp" in slot 2 the search starts at slot 3 and tries up to
  // slot 10, so keys in the writer's order are usually found by a few comparisons, without
  // hashing.
  explicit MemberIndex(JsonNode jo)
  {
    constexpr size_t kLookAhead = 8;
    size_t expected = 0;
    // A repeated key: the last one counts.
    for (const JsonMember& m : jo.members()) {
      int slot = -1;
      for (size_t k = expected; k < std::min(expected + kLookAhead, kShapeKeys.size()); ++k) {
        if (skivora::sameKey(kShapeKeys[k], m.key)) {
          slot = int(k);
          break;
        }
      }
      // Catches keys outside the window: those out of order, repeated ones that lie behind it, and
      // those after a long gap. A shape with neither stitch nor mandala keys goes from "ared" in
      // slot 34 to "layer" in slot 44, while the window ends at slot 42.
      if (slot < 0) slot = keySlot(m.key);
      // Keys that are not in kShapeKeys are ignored and leave the expected position where it was.
      if (slot < 0) continue;
      m_values[size_t(slot)] = m.value;
      expected = size_t(slot) + 1;
    }
  }
  // A key the object does not hold gives an empty node, which tests false; loadJson relies on this
  // for its optional keys.
  JsonNode find(ShapeKey key) const { return m_values[key.slot]; }
  JsonNode require(ShapeKey key) const
  {
    const JsonNode v = find(key);
    if (!v) throw ShapeJsonError(std::string("Shape: the required key \"") + key.name + "\" is missing");
    return v;
  }

private:
  std::array<JsonNode, kShapeKeys.size()> m_values{};
};

// Accepts a text or any JSON number with a whole value in the 32-bit range. A text that does not
// parse falls through to the failure at the end.
int32_t readInt(JsonNode v, const char* key)
{
  if (v.isString()) {
    if (auto n = skivora::parseInt32(v.string())) return *n;
  } else if (v.isUnsigned()) {
    const uint64_t u = v.unsignedInteger();
    if (u <= uint64_t(INT32_MAX)) return int32_t(u);
  } else if (v.isInteger()) {
    const int64_t i = v.integer();
    if (i >= INT32_MIN && i <= INT32_MAX) return int32_t(i);
  } else if (v.isNumber()) {
    const double d = v.number();
    // 3.0 is accepted and 3.5 refused. The range is checked before the cast because converting a
    // double outside it to an integer is undefined.
    if (std::isfinite(d) && d == std::trunc(d) && d >= INT32_MIN && d <= INT32_MAX) return int32_t(d);
  }
  fail(key, "is not a 32-bit integer: " + valueText(v));
}

float readFloat(JsonNode v, const char* key)
{
  std::optional<double> d;
  if (v.isString())
    d = skivora::parseNumber(v.string());
  else if (v.isNumber())
    d = v.number();
  if (!d) fail(key, "is not a number: " + valueText(v));
  // A double can be finite and still too large for a float: 1e39 is refused here rather than
  // converted.
  if (!std::isfinite(*d) || std::fabs(*d) > double(FLT_MAX)) fail(key, "is not a finite number: " + valueText(v));
  return float(*d);
}

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// Takes a JSON Boolean, an integer text where everything but zero counts as true (so both "-1" and
// "1"), or the words true and false in any case. A bare JSON number is refused.
bool readBool(JsonNode v, const char* key)
{
  if (v.isBoolean()) return v.boolean();
  if (v.isString()) {
    const std::string_view text = v.string();
    if (auto n = skivora::parseInt32(text)) return *n != 0;
    if (equalsIgnoringCase(text, "true")) return true;
    if (equalsIgnoringCase(text, "false")) return false;
  }
  fail(key, "is not a Boolean: " + valueText(v));
}

std::string readText(JsonNode v, const char* key)
{
  if (!v.isString()) fail(key, "is not a text: " + valueText(v));
  return std::string(v.string());
}

TPointF readPoint(JsonNode v, const char* key)
{
  // Turns the JSON layer's error into a ShapeJsonError that names the key, so callers of loadJson
  // see one kind of error for a bad value.
  try {
    return JsonToPointF(v);
  } catch (const skivora::JsonError& e) {
    fail(key, std::string("is not a point: ") + e.what());
  }
}

TAlphaColor readColor(JsonNode v, const char* key)
{
  try {
    return JsonToAlphaColor(v);
  } catch (const skivora::JsonError& e) {
    fail(key, std::string("is not a colour: ") + e.what());
  }
}

// The braced GUID in upper case (NormalizeGuid), written over `guid` in the room it has: a shape
// being read holds a GUID of that length already, so a file of many shapes costs no allocation
// per GUID. `guid` stays as it was when the value is no GUID.
void readGuidInto(JsonNode v, const char* key, std::string& guid)
{
  // The form is checked before anything is assigned. After that only the letters a to f need
  // raising, since digits, hyphens and braces have no case.
  if (v.isString() && IsBracedGuid(v.string())) {
    guid.assign(v.string());
    for (char& c : guid)
      if (c >= 'a' && c <= 'f') c = char(c - 'a' + 'A');
    return;
  }
  fail(key, "is not a braced GUID: " + valueText(v));
}

// Only an unknown name is forgiven; a value that is not a text still fails.
TStrokeDash readDash(JsonNode v, const char* key)
{
  // An unknown dash name draws solid rather than refusing the whole shape.
  return StrokeDashFromName(readText(v, key)).value_or(TStrokeDash::Solid);
}

TPathData readPath(JsonNode v, const char* key)
{
  const std::string text = readText(v, key);
  TPathData path;
  try {
    path.setData(text);
  } catch (const PathDataError& e) {
    fail(key, std::string("is not valid path data: ") + e.what());
  }
  // Text that parses can still yield coordinates that are not finite, so the points are checked
  // once more before the path reaches the shape.
  for (const TPathPoint& p : path.points())
    if (!std::isfinite(p.Point.x) || !std::isfinite(p.Point.y)) fail(key, "holds a coordinate that is not finite");
  return path;
}

} // namespace

std::string StrokeDashToName(TStrokeDash dash)
{
  switch (dash) {
  case TStrokeDash::Solid:
    return "Solid";
  case TStrokeDash::Dash:
    return "Dash";
  case TStrokeDash::Dot:
    return "Dot";
  case TStrokeDash::DashDot:
    return "DashDot";
  case TStrokeDash::DashDotDot:
    return "DashDotDot";
  case TStrokeDash::Custom:
    return "Custom";
  }
  // Reached only when the value is none of the enumerators, for instance after a cast from an
  // integer.
  return "Solid";
}

// The inverse of StrokeDashToName. The comparison is exact, case included, and the caller decides
// what an unknown name means.
std::optional<TStrokeDash> StrokeDashFromName(std::string_view name)
{
  if (name == "Solid") return TStrokeDash::Solid;
  if (name == "Dash") return TStrokeDash::Dash;
  if (name == "Dot") return TStrokeDash::Dot;
  if (name == "DashDot") return TStrokeDash::DashDot;
  if (name == "DashDotDot") return TStrokeDash::DashDotDot;
  if (name == "Custom") return TStrokeDash::Custom;
  return std::nullopt;
}

// Goes through the text form, so writeJson stays the only place that decides which keys a shape
// has and how they look.
JsonValue TSK_Path::toJson() const
{
  std::string text;
  skivora::JsonWriter out(text);
  writeJson(out);
  // The parsed document is a temporary that ends with this statement, so its root has to be
  // converted within it.
  return skivora::toJsonValue(skivora::JsonDocument::parse(std::move(text)).root());
}

// Keys go out in the order of kShapeKeys, which is what lets MemberIndex find most of them without
// hashing. A new key belongs at the same place in both; another order still loads, only more
// slowly.
void TSK_Path::writeJson(skivora::JsonWriter& out, const skivora::FrozenIronForms* irons) const
{
  const bool isHole = isKind(*this, TShapeKind::StitchHole);
  // Scalars are texts: integers, numbers in the number form (short form where noted), "-1"/"0".
  const auto text = [&](const char* key, std::string_view value) {
    out.key(key);
    out.string(value);
  };
  const auto integer = [&](const char* key, int32_t value) {
    // The longest 32-bit integer, -2147483648, has 11 characters, so the conversion always fits.
    char digits[16];
    text(key, std::string_view(digits, size_t(std::to_chars(digits, digits + sizeof digits, value).ptr - digits)));
  };
  const auto number = [&](const char* key, float value) {
    out.key(key);
    out.quotedNumber(double(finiteOrZero(value)));
  };
  const auto shortNumber = [&](const char* key, float value) {
    out.key(key);
    out.quotedNumber(double(finiteOrZero(value)), true);
  };
  const auto flag = [&](const char* key, bool value) { text(key, value ? "-1" : "0"); };
  const auto point = [&](const char* key, const TPointF& p) {
    out.key(key);
    out.beginArray();
    out.number(double(finiteOrZero(p.x)));
    out.number(double(finiteOrZero(p.y)));
    out.endArray();
  };

  out.beginObject();
  integer("id", FID);
  text("type", TypeText());
  point("sp", FStartPt);
  point("ep", FEndPt);
  point("ct", FCenter);
  number("w", FWidth);
  number("h", FHeight);
  text("color", AlphaColorToString(FColor));
  text("dash", StrokeDashToName(FDash));
  number("opc", FOpacity);
  text("path", pathText(FData));
  number("rt", FRotation);
  text("st", FStitchType);
  flag("inv", FStitchInversed);
  point("bz1", FBezierCp1);
  point("bz2", FBezierCp2);
  number("thk", FThickness);
  number("la", FLine_param_a);
  number("lb", FLine_param_b);
  flag("iv", FIsVerticalLine);
  flag("ih", FIsHorizontalLine);
  number("sta", FStartAngle);
  number("swa", FSweepAngle);
  // With irons given, the minimal form comes from there; otherwise it is built from the iron for
  // this shape.
  if (FPrickingIron) {
    out.key("pr");
    out.value(irons ? irons->minimalForm(*FPrickingIron) : FPrickingIron->toJsonObjectMinimal());
  }
  text("tx", FText);
  number("fs", FFontSize);
  text("ff", FFontFamily);
  number("txst", FTextStretch);
  number("txrd", FTextRadius);
  text("guid", FGUID);
  text("nm", FName);
  integer("gid", FGroupID);
  flag("dim", FIsDimensionLine);
  flag("arst", FShowArrowSt);
  flag("ared", FShowArrowEd);
  if (isHole) {
    point("StcIn", FStitchIn);
    point("StcOut", FStitchOut);
    integer("PrevStId", FPrevStitchID);
    integer("NextStId", FNextStitchID);
  }
  // The mandala keys go together: without a positive ID none of them is written.
  if (FMandalaID > 0) {
    integer("manid", FMandalaID);
    integer("msecid", FMandalaSectionID);
    point("mdrctr", FMandalaCenter);
    integer("nummndl", FNumMandalaSections);
    number("mdrrtt", FMandalaRotation);
  }
  integer("layer", FLayerID);
  integer("plidx", FPalletIndex);
  // Shapes without a catalogue entry omit both keys, and loadJson then sets the empty GUID and a
  // rotation of 0.
  if (FCatalogGUID != EmptyGuidString && !FCatalogGUID.empty()) {
    text("ctlg", FCatalogGUID);
    shortNumber("ctlgrt", FCatalogRotation);
  }
  if (FShowBezierOffsetSupport) flag("sbzos", true);
  if (isHole) {
    // A set thread colour is written even when it is opaque white; absence means "not set".
    if (FThreadColor) text("thcl", AlphaColorToString(*FThreadColor));
    if (!FThreadCode.empty()) text("thcd", FThreadCode);
    if (FThreadDiameter > 0.0f && std::isfinite(FThreadDiameter)) shortNumber("thdia", FThreadDiameter);
    flag("asss", FAlwaysShowStitchSimulator);
  }
  if (!IsSamePoint(FCatalogScale, TPointF(1.0f, 1.0f), kCatalogScaleTolerance)) point("ctlgscl", FCatalogScale);
  // Written only for a text whose fill is off; a missing key leaves the field as it is on loading.
  if (isKind(*this, TShapeKind::Text) && !FTextFill) flag("TxFl", false);
  out.endObject();
}

// For an unknown kind this is the type text that was read, so such a shape is written back under
// its own type. The view may point into the shape and must not outlive it or a later load.
std::string_view TSK_Path::TypeText() const
{
  return FShapeType == TShapeKind::Unknown ? std::string_view(m_unknownTypeText)
                                           : std::string_view(ShapeKindText(FShapeType));
}

void TSK_Path::loadJson(const JsonValue& jo, std::shared_ptr<const TPrickingIron> pr)
{
  // The temporary document lives until the call returns, long enough for the other overload to
  // read its nodes.
  loadJson(skivora::JsonDocument::fromValue(jo).root(), std::move(pr));
}

// Fields are assigned as they are read, so a ShapeJsonError part-way leaves the shape with a mix
// of old and new values; a caller should drop the shape then. Required keys throw when missing,
// while optional ones either reset their field or leave it alone.
void TSK_Path::loadJson(JsonNode jo, std::shared_ptr<const TPrickingIron> pr)
{
  if (!jo.isObject()) throw ShapeJsonError("Shape: a shape must be a JSON object");
  const MemberIndex members(jo);
  resetBoundary();

  FID = readInt(members.require("id"), "id");
  const std::string typeText = readText(members.require("type"), "type");
  FShapeType = ShapeKindOf(typeText);
  // Kept only for an unknown kind, where TypeText needs it; cleared otherwise so that no text from
  // an earlier load remains.
  m_unknownTypeText = FShapeType == TShapeKind::Unknown ? typeText : std::string();
  FStartPt = readPoint(members.require("sp"), "sp");
  FEndPt = readPoint(members.require("ep"), "ep");
  FCenter = readPoint(members.require("ct"), "ct");
  // Objects without a kind may carry no centre: take the middle of the end points.
  if (typeText.empty() && FCenter.x == 0.0f && FCenter.y == 0.0f)
    FCenter = TPointF((FStartPt.x + FEndPt.x) / 2.0f, (FStartPt.y + FEndPt.y) / 2.0f);
  FWidth = readFloat(members.require("w"), "w");
  FHeight = readFloat(members.require("h"), "h");
  // An ellipse whose start lies on its centre gets its leftmost point as start and end: centre
  // (10, 10) with width 8 gives (6, 10). This has to follow the reading of the centre and the
  // width.
  if (isKind(*this, TShapeKind::Ellipse) && IsSamePoint(FStartPt, FCenter, 0.0f)) {
    FStartPt = TPointF(FCenter.x - FWidth / 2.0f, FCenter.y);
    FEndPt = FStartPt;
  }

  FColor = readColor(members.require("color"), "color");
  // Unlike most optional keys, the thread keys reset their field when missing, because the writer
  // leaves them out to say "not set".
  if (const JsonNode v = members.find("thcl"))
    FThreadColor = readColor(v, "thcl");
  else
    FThreadColor.reset();
  if (const JsonNode v = members.find("thcd"))
    FThreadCode = readText(v, "thcd");
  else
    FThreadCode.clear();
  if (const JsonNode v = members.find("thdia"))
    FThreadDiameter = readFloat(v, "thdia");
  else
    FThreadDiameter = 0.0f;
  FDash = readDash(members.require("dash"), "dash");
  // No else branch: without the key the shape keeps the opacity it had before loading. The same
  // holds for the other optional keys read this way.
  if (const JsonNode v = members.find("opc")) FOpacity = readFloat(v, "opc");

  FData = readPath(members.require("path"), "path");

  FRotation = readFloat(members.require("rt"), "rt");
  FStitchType = readText(members.require("st"), "st");
  FStitchInversed = readBool(members.require("inv"), "inv");
  FBezierCp1 = readPoint(members.require("bz1"), "bz1");
  FBezierCp2 = readPoint(members.require("bz2"), "bz2");
  FThickness = readFloat(members.require("thk"), "thk");
  FLine_param_a = readFloat(members.require("la"), "la");
  FLine_param_b = readFloat(members.require("lb"), "lb");
  FIsVerticalLine = readBool(members.require("iv"), "iv");
  FIsHorizontalLine = readBool(members.require("ih"), "ih");
  FStartAngle = readFloat(members.require("sta"), "sta");
  // A file may hold a sweep of any size; whole turns beyond two add nothing but work.
  FSweepAngle = FoldSweepAngle(readFloat(members.require("swa"), "swa"));

  // The iron comes from the caller and the object's "pr" member is not read here; a null pointer
  // leaves the shape without an iron.
  FPrickingIron = std::move(pr);

  if (const JsonNode v = members.find("tx")) FText = readText(v, "tx");
  if (const JsonNode v = members.find("fs")) FFontSize = readFloat(v, "fs");
  if (const JsonNode v = members.find("txst")) FTextStretch = readFloat(v, "txst");
  if (const JsonNode v = members.find("txrd")) FTextRadius = readFloat(v, "txrd");
  if (const JsonNode v = members.find("ff")) FFontFamily = readText(v, "ff");
  if (const JsonNode v = members.find("guid")) readGuidInto(v, "guid", FGUID);
  if (const JsonNode v = members.find("nm")) FName = readText(v, "nm");
  if (const JsonNode v = members.find("gid")) FGroupID = readInt(v, "gid");
  if (const JsonNode v = members.find("dim")) FIsDimensionLine = readBool(v, "dim");
  if (const JsonNode v = members.find("arst")) FShowArrowSt = readBool(v, "arst");
  if (const JsonNode v = members.find("ared")) FShowArrowEd = readBool(v, "ared");
  if (const JsonNode v = members.find("StcIn")) FStitchIn = readPoint(v, "StcIn");
  if (const JsonNode v = members.find("StcOut")) FStitchOut = readPoint(v, "StcOut");
  if (const JsonNode v = members.find("PrevStId")) FPrevStitchID = readInt(v, "PrevStId");
  if (const JsonNode v = members.find("NextStId")) FNextStitchID = readInt(v, "NextStId");
  if (const JsonNode v = members.find("manid")) FMandalaID = readInt(v, "manid");
  if (const JsonNode v = members.find("msecid")) FMandalaSectionID = readInt(v, "msecid");
  if (const JsonNode v = members.find("mdrctr")) FMandalaCenter = readPoint(v, "mdrctr");
  if (const JsonNode v = members.find("nummndl")) FNumMandalaSections = readInt(v, "nummndl");
  if (const JsonNode v = members.find("mdrrtt")) FMandalaRotation = readFloat(v, "mdrrtt");
  if (const JsonNode v = members.find("layer")) FLayerID = readInt(v, "layer");
  if (const JsonNode v = members.find("plidx")) FPalletIndex = readInt(v, "plidx");
  // The writer omits the catalogue keys when there is no entry, so their absence must clear
  // whatever an earlier load left behind.
  if (const JsonNode v = members.find("ctlg"))
    readGuidInto(v, "ctlg", FCatalogGUID);
  else
    FCatalogGUID = EmptyGuidString;
  if (const JsonNode v = members.find("ctlgrt"))
    FCatalogRotation = readFloat(v, "ctlgrt");
  else
    FCatalogRotation = 0.0f;
  if (const JsonNode v = members.find("sbzos")) FShowBezierOffsetSupport = readBool(v, "sbzos");
  if (const JsonNode v = members.find("asss")) FAlwaysShowStitchSimulator = readBool(v, "asss");
  // The writer also omits a scale near (1, 1), but here a missing key keeps the current scale, so
  // the result depends on the value the shape held before loading.
  if (const JsonNode v = members.find("ctlgscl")) FCatalogScale = readPoint(v, "ctlgscl");
  if (const JsonNode v = members.find("TxFl")) FTextFill = readBool(v, "TxFl");
}

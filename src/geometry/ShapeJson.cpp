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
#include <cmath>
#include <unordered_map>

using skivora::JsonValue;

namespace {

constexpr float kCatalogScaleTolerance = 0.001f;

// ---- writing -------------------------------------------------------------------------------

float finiteOrZero(float f)
{
  return std::isfinite(f) ? f : 0.0f;
}

JsonValue intText(int32_t v)
{
  return std::to_string(v);
}

JsonValue numberText(float f)
{
  return skivora::formatNumber(double(finiteOrZero(f)));
}

JsonValue shortNumberText(float f)
{
  return skivora::formatShortNumber(double(finiteOrZero(f)));
}

JsonValue boolText(bool b)
{
  return b ? "-1" : "0";
}

JsonValue pointJson(const TPointF& p)
{
  return PointFToJson(TPointF(finiteOrZero(p.x), finiteOrZero(p.y)));
}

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

// Appends members in order without the key search of operator[]: the writer's keys are
// distinct, and a document of many shapes spends most of its saving time here.
class MemberWriter {
public:
  explicit MemberWriter(JsonValue& object) : m_members(object.get_ref<JsonValue::object_t&>())
  {
    m_members.reserve(56);
  }
  void add(const char* key, JsonValue value) { m_members.emplace_back(key, std::move(value)); }

private:
  JsonValue::object_t::Container& m_members;
};

// ---- reading -------------------------------------------------------------------------------

[[noreturn]] void fail(const char* key, const std::string& what)
{
  throw ShapeJsonError(std::string("Shape: \"") + key + "\" " + what);
}

std::string valueText(const JsonValue& v)
{
  std::string text = v.is_string() ? v.get<std::string>() : v.dump();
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

int keySlot(std::string_view key)
{
  static const std::unordered_map<std::string_view, int> slots = [] {
    std::unordered_map<std::string_view, int> m;
    for (size_t i = 0; i < kShapeKeys.size(); ++i) m.emplace(kShapeKeys[i], int(i));
    return m;
  }();
  auto it = slots.find(key);
  return it == slots.end() ? -1 : it->second;
}

// The object's members by key, found in one pass over the object instead of one linear search
// per key (a document of many shapes spends much of its loading time on lookups otherwise).
class MemberIndex {
public:
  explicit MemberIndex(const JsonValue& jo)
  {
    for (const auto& [key, value] : jo.get_ref<const JsonValue::object_t&>()) {
      const int slot = keySlot(key);
      if (slot >= 0) m_values[size_t(slot)] = &value;
    }
  }
  const JsonValue* find(std::string_view key) const
  {
    const int slot = keySlot(key);
    return slot < 0 ? nullptr : m_values[size_t(slot)];
  }
  const JsonValue& require(const char* key) const
  {
    const JsonValue* v = find(key);
    if (!v) throw ShapeJsonError(std::string("Shape: the required key \"") + key + "\" is missing");
    return *v;
  }

private:
  std::array<const JsonValue*, kShapeKeys.size()> m_values{};
};

int32_t readInt(const JsonValue& v, const char* key)
{
  if (v.is_string()) {
    if (auto n = skivora::parseInt32(v.get_ref<const std::string&>())) return *n;
  } else if (v.is_number_unsigned()) {
    const uint64_t u = v.get<uint64_t>();
    if (u <= uint64_t(INT32_MAX)) return int32_t(u);
  } else if (v.is_number_integer()) {
    const int64_t i = v.get<int64_t>();
    if (i >= INT32_MIN && i <= INT32_MAX) return int32_t(i);
  } else if (v.is_number_float()) {
    const double d = v.get<double>();
    if (std::isfinite(d) && d == std::trunc(d) && d >= INT32_MIN && d <= INT32_MAX) return int32_t(d);
  }
  fail(key, "is not a 32-bit integer: " + valueText(v));
}

float readFloat(const JsonValue& v, const char* key)
{
  std::optional<double> d;
  if (v.is_string())
    d = skivora::parseNumber(v.get_ref<const std::string&>());
  else if (v.is_number())
    d = v.get<double>();
  if (!d) fail(key, "is not a number: " + valueText(v));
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

bool readBool(const JsonValue& v, const char* key)
{
  if (v.is_boolean()) return v.get<bool>();
  if (v.is_string()) {
    const std::string& text = v.get_ref<const std::string&>();
    if (auto n = skivora::parseInt32(text)) return *n != 0;
    if (equalsIgnoringCase(text, "true")) return true;
    if (equalsIgnoringCase(text, "false")) return false;
  }
  fail(key, "is not a Boolean: " + valueText(v));
}

std::string readText(const JsonValue& v, const char* key)
{
  if (!v.is_string()) fail(key, "is not a text: " + valueText(v));
  return v.get<std::string>();
}

TPointF readPoint(const JsonValue& v, const char* key)
{
  try {
    return JsonToPointF(v);
  } catch (const skivora::JsonError& e) {
    fail(key, std::string("is not a point: ") + e.what());
  }
}

TAlphaColor readColor(const JsonValue& v, const char* key)
{
  try {
    return JsonToAlphaColor(v);
  } catch (const skivora::JsonError& e) {
    fail(key, std::string("is not a colour: ") + e.what());
  }
}

std::string readGuid(const JsonValue& v, const char* key)
{
  if (v.is_string()) {
    std::string guid = NormalizeGuid(v.get_ref<const std::string&>());
    if (!guid.empty()) return guid;
  }
  fail(key, "is not a braced GUID: " + valueText(v));
}

TStrokeDash readDash(const JsonValue& v, const char* key)
{
  // An unknown dash name draws solid rather than refusing the whole shape.
  return StrokeDashFromName(readText(v, key)).value_or(TStrokeDash::Solid);
}

TPathData readPath(const JsonValue& v, const char* key)
{
  const std::string text = readText(v, key);
  TPathData path;
  try {
    path.setData(text);
  } catch (const PathDataError& e) {
    fail(key, std::string("is not valid path data: ") + e.what());
  }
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
  return "Solid";
}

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

JsonValue TSK_Path::toJson() const
{
  const bool isHole = isKind(*this, TShapeKind::StitchHole);
  JsonValue result = JsonValue::object();
  MemberWriter jo(result);
  jo.add("id", intText(FID));
  jo.add("type", FShapeType);
  jo.add("sp", pointJson(FStartPt));
  jo.add("ep", pointJson(FEndPt));
  jo.add("ct", pointJson(FCenter));
  jo.add("w", numberText(FWidth));
  jo.add("h", numberText(FHeight));
  jo.add("color", AlphaColorToString(FColor));
  jo.add("dash", StrokeDashToName(FDash));
  jo.add("opc", numberText(FOpacity));
  jo.add("path", pathText(FData));
  jo.add("rt", numberText(FRotation));
  jo.add("st", FStitchType);
  jo.add("inv", boolText(FStitchInversed));
  jo.add("bz1", pointJson(FBezierCp1));
  jo.add("bz2", pointJson(FBezierCp2));
  jo.add("thk", numberText(FThickness));
  jo.add("la", numberText(FLine_param_a));
  jo.add("lb", numberText(FLine_param_b));
  jo.add("iv", boolText(FIsVerticalLine));
  jo.add("ih", boolText(FIsHorizontalLine));
  jo.add("sta", numberText(FStartAngle));
  jo.add("swa", numberText(FSweepAngle));
  if (FPrickingIron) jo.add("pr", FPrickingIron->toJsonObjectMinimal());
  jo.add("tx", FText);
  jo.add("fs", numberText(FFontSize));
  jo.add("ff", FFontFamily);
  jo.add("txst", numberText(FTextStretch));
  jo.add("txrd", numberText(FTextRadius));
  jo.add("guid", FGUID);
  jo.add("nm", FName);
  jo.add("gid", intText(FGroupID));
  jo.add("dim", boolText(FIsDimensionLine));
  jo.add("arst", boolText(FShowArrowSt));
  jo.add("ared", boolText(FShowArrowEd));
  if (isHole) {
    jo.add("StcIn", pointJson(FStitchIn));
    jo.add("StcOut", pointJson(FStitchOut));
    jo.add("PrevStId", intText(FPrevStitchID));
    jo.add("NextStId", intText(FNextStitchID));
  }
  if (FMandalaID > 0) {
    jo.add("manid", intText(FMandalaID));
    jo.add("msecid", intText(FMandalaSectionID));
    jo.add("mdrctr", pointJson(FMandalaCenter));
    jo.add("nummndl", intText(FNumMandalaSections));
    jo.add("mdrrtt", numberText(FMandalaRotation));
  }
  jo.add("layer", intText(FLayerID));
  jo.add("plidx", intText(FPalletIndex));
  if (FCatalogGUID != EmptyGuidString && !FCatalogGUID.empty()) {
    jo.add("ctlg", FCatalogGUID);
    jo.add("ctlgrt", shortNumberText(FCatalogRotation));
  }
  if (FShowBezierOffsetSupport) jo.add("sbzos", boolText(true));
  if (isHole) {
    // A set thread colour is written even when it is opaque white; absence means "not set".
    if (FThreadColor) jo.add("thcl", AlphaColorToString(*FThreadColor));
    if (!FThreadCode.empty()) jo.add("thcd", FThreadCode);
    if (FThreadDiameter > 0.0f && std::isfinite(FThreadDiameter)) jo.add("thdia", shortNumberText(FThreadDiameter));
    jo.add("asss", boolText(FAlwaysShowStitchSimulator));
  }
  if (!IsSamePoint(FCatalogScale, TPointF(1.0f, 1.0f), kCatalogScaleTolerance))
    jo.add("ctlgscl", pointJson(FCatalogScale));
  if (isKind(*this, TShapeKind::Text) && !FTextFill) jo.add("TxFl", boolText(false));
  return result;
}

void TSK_Path::loadJson(const JsonValue& jo, std::shared_ptr<const TPrickingIron> pr)
{
  if (!jo.is_object()) throw ShapeJsonError("Shape: a shape must be a JSON object");
  const MemberIndex members(jo);
  resetBoundary();

  FID = readInt(members.require("id"), "id");
  FShapeType = readText(members.require("type"), "type");
  FStartPt = readPoint(members.require("sp"), "sp");
  FEndPt = readPoint(members.require("ep"), "ep");
  FCenter = readPoint(members.require("ct"), "ct");
  // Objects without a kind may carry no centre: take the middle of the end points.
  if (FShapeType.empty() && FCenter.x == 0.0f && FCenter.y == 0.0f)
    FCenter = TPointF((FStartPt.x + FEndPt.x) / 2.0f, (FStartPt.y + FEndPt.y) / 2.0f);
  FWidth = readFloat(members.require("w"), "w");
  FHeight = readFloat(members.require("h"), "h");
  if (isKind(*this, TShapeKind::Ellipse) && IsSamePoint(FStartPt, FCenter, 0.0f)) {
    FStartPt = TPointF(FCenter.x - FWidth / 2.0f, FCenter.y);
    FEndPt = FStartPt;
  }

  FColor = readColor(members.require("color"), "color");
  if (const JsonValue* v = members.find("thcl"))
    FThreadColor = readColor(*v, "thcl");
  else
    FThreadColor.reset();
  if (const JsonValue* v = members.find("thcd"))
    FThreadCode = readText(*v, "thcd");
  else
    FThreadCode.clear();
  if (const JsonValue* v = members.find("thdia"))
    FThreadDiameter = readFloat(*v, "thdia");
  else
    FThreadDiameter = 0.0f;
  FDash = readDash(members.require("dash"), "dash");
  if (const JsonValue* v = members.find("opc")) FOpacity = readFloat(*v, "opc");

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

  FPrickingIron = std::move(pr);

  if (const JsonValue* v = members.find("tx")) FText = readText(*v, "tx");
  if (const JsonValue* v = members.find("fs")) FFontSize = readFloat(*v, "fs");
  if (const JsonValue* v = members.find("txst")) FTextStretch = readFloat(*v, "txst");
  if (const JsonValue* v = members.find("txrd")) FTextRadius = readFloat(*v, "txrd");
  if (const JsonValue* v = members.find("ff")) FFontFamily = readText(*v, "ff");
  if (const JsonValue* v = members.find("guid")) FGUID = readGuid(*v, "guid");
  if (const JsonValue* v = members.find("nm")) FName = readText(*v, "nm");
  if (const JsonValue* v = members.find("gid")) FGroupID = readInt(*v, "gid");
  if (const JsonValue* v = members.find("dim")) FIsDimensionLine = readBool(*v, "dim");
  if (const JsonValue* v = members.find("arst")) FShowArrowSt = readBool(*v, "arst");
  if (const JsonValue* v = members.find("ared")) FShowArrowEd = readBool(*v, "ared");
  if (const JsonValue* v = members.find("StcIn")) FStitchIn = readPoint(*v, "StcIn");
  if (const JsonValue* v = members.find("StcOut")) FStitchOut = readPoint(*v, "StcOut");
  if (const JsonValue* v = members.find("PrevStId")) FPrevStitchID = readInt(*v, "PrevStId");
  if (const JsonValue* v = members.find("NextStId")) FNextStitchID = readInt(*v, "NextStId");
  if (const JsonValue* v = members.find("manid")) FMandalaID = readInt(*v, "manid");
  if (const JsonValue* v = members.find("msecid")) FMandalaSectionID = readInt(*v, "msecid");
  if (const JsonValue* v = members.find("mdrctr")) FMandalaCenter = readPoint(*v, "mdrctr");
  if (const JsonValue* v = members.find("nummndl")) FNumMandalaSections = readInt(*v, "nummndl");
  if (const JsonValue* v = members.find("mdrrtt")) FMandalaRotation = readFloat(*v, "mdrrtt");
  if (const JsonValue* v = members.find("layer")) FLayerID = readInt(*v, "layer");
  if (const JsonValue* v = members.find("plidx")) FPalletIndex = readInt(*v, "plidx");
  if (const JsonValue* v = members.find("ctlg"))
    FCatalogGUID = readGuid(*v, "ctlg");
  else
    FCatalogGUID = EmptyGuidString;
  if (const JsonValue* v = members.find("ctlgrt"))
    FCatalogRotation = readFloat(*v, "ctlgrt");
  else
    FCatalogRotation = 0.0f;
  if (const JsonValue* v = members.find("sbzos")) FShowBezierOffsetSupport = readBool(*v, "sbzos");
  if (const JsonValue* v = members.find("asss")) FAlwaysShowStitchSimulator = readBool(*v, "asss");
  if (const JsonValue* v = members.find("ctlgscl")) FCatalogScale = readPoint(*v, "ctlgscl");
  if (const JsonValue* v = members.find("TxFl")) FTextFill = readBool(*v, "TxFl");
}

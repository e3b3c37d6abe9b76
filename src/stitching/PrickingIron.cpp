/*
 * Holds pricking irons and their groups, and turns them into JSON and back. A group owns one
 * shared iron, a list of blade counts that begins with 1, and a GUID. Loading passes through the
 * read helpers, which throw PrickingIronError on a missing key or a wrong type, and values reach
 * the object only after they were read. FrozenIronForms keeps the short form of irons as they were
 * at one moment, whatever is edited later.
 */
#include "stitching/PrickingIron.h"

#include "platform/Guid.h"
#include "platform/Json.h"
#include "platform/NumberText.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <optional>

using skivora::JsonValue;

namespace {

// The reference returned points into jo, so jo must outlive it.
const JsonValue& requireMember(const JsonValue& jo, const char* key)
{
  if (!jo.is_object()) throw PrickingIronError("A pricking iron must be a JSON object");
  auto it = jo.find(key);
  if (it == jo.end()) throw PrickingIronError(std::string("Pricking iron: the key \"") + key + "\" is missing");
  return *it;
}

std::string readText(const JsonValue& jo, const char* key)
{
  const JsonValue& v = requireMember(jo, key);
  if (!v.is_string()) throw PrickingIronError(std::string("Pricking iron: \"") + key + "\" must be a text");
  return v.get<std::string>();
}

std::optional<float> finiteFloat(double d)
{
  // The range is tested before narrowing, because a double such as 1e39 lies beyond FLT_MAX (about
  // 3.4e38) and has no defined float value.
  if (!std::isfinite(d) || std::fabs(d) > double(FLT_MAX)) return std::nullopt;
  return float(d);
}

// A JSON number or a text in '.' notation; with allowComma, a text with a decimal comma too.
float readFloat(const JsonValue& jo, const char* key, bool allowComma)
{
  const JsonValue& v = requireMember(jo, key);
  std::optional<double> d;
  if (v.is_number()) {
    d = v.get<double>();
  } else if (v.is_string()) {
    std::string text = v.get<std::string>();
    d = skivora::parseNumber(text);
    // The comma is tried only after the plain reading failed: "3,85" becomes "3.85" and is read as
    // 3.85. Without allowComma the same text ends in the error below.
    if (!d && allowComma) {
      std::replace(text.begin(), text.end(), ',', '.');
      d = skivora::parseNumber(text);
    }
  }
  std::optional<float> f = d ? finiteFloat(*d) : std::nullopt;
  if (!f) throw PrickingIronError(std::string("Pricking iron: \"") + key + "\" is not a number");
  return *f;
}

std::string numberText(float f)
{
  // NaN and infinity are written as 0, since readFloat would refuse them when the iron is loaded
  // again.
  return skivora::formatNumber(std::isfinite(f) ? double(f) : 0.0);
}

int32_t readBladeCount(const JsonValue& v)
{
  // Texts are accepted because toJsonObject writes the counts as texts, such as "4"; a plain 4
  // works too. A 4.5 or 3000000000 leaves n empty and throws.
  std::optional<int32_t> n;
  if (v.is_string()) {
    n = skivora::parseInt32(v.get_ref<const std::string&>());
  } else if (v.is_number_integer() || v.is_number_unsigned()) {
    const int64_t i = v.get<int64_t>();
    if (i >= INT32_MIN && i <= INT32_MAX) n = int32_t(i);
  }
  if (!n) throw PrickingIronError("Pricking iron group: a blade count is not an integer");
  return *n;
}

} // namespace

std::unique_ptr<TPrickingIron> TPrickingIron::Clone() const
{
  // Copied field by field: a field added to the iron must be added here too, as well as in
  // toJsonObjectFull and both loadJson methods.
  auto copy = std::make_unique<TPrickingIron>();
  copy->FBladeType = FBladeType;
  copy->FPitch = FPitch;
  copy->FWidth = FWidth;
  copy->FHeight = FHeight;
  copy->FAngle = FAngle;
  copy->FName = FName;
  return copy;
}

JsonValue TPrickingIron::toJsonObjectFull() const
{
  JsonValue jo = JsonValue::object();
  jo["nm"] = FName;
  jo["bt"] = FBladeType;
  jo["p"] = numberText(FPitch);
  jo["w"] = numberText(FWidth);
  jo["h"] = numberText(FHeight);
  jo["a"] = numberText(FAngle);
  return jo;
}

JsonValue TPrickingIron::toJsonObjectMinimal() const
{
  return minimalJson(FBladeType, FPitch);
}

// Used for live and frozen irons alike, so both yield the same keys and number format.
JsonValue TPrickingIron::minimalJson(const std::string& bladeType, float pitch)
{
  JsonValue jo = JsonValue::object();
  jo["bt"] = bladeType;
  jo["p"] = numberText(pitch);
  return jo;
}

namespace skivora {

FrozenIronForms::FrozenIronForms(const PrickingIronGroupList& groups)
{
  m_forms.reserve(groups.size());
  for (const auto& group : groups) {
    const TPrickingIron& iron = group->PrickingIron();
    // Blade type and pitch are copied; the address is kept only to recognise the iron in
    // minimalForm.
    m_forms.push_back({&iron, iron.FBladeType, iron.FPitch});
  }
}

JsonValue FrozenIronForms::minimalForm(const TPrickingIron& iron) const
{
  // An iron frozen at pitch 3 and since changed to 4 still gives 3 here. One that was not in the
  // groups gives its present values.
  for (const Form& form : m_forms)
    if (form.iron == &iron) return TPrickingIron::minimalJson(form.bladeType, form.pitch);
  return iron.toJsonObjectMinimal();
}

} // namespace skivora

void TPrickingIron::loadJson(const JsonValue& jo)
{
  // All six values are read before the first is assigned, so a missing "a" throws with the iron
  // unchanged.
  std::string name = readText(jo, "nm");
  std::string bladeType = readText(jo, "bt");
  const float pitch = readFloat(jo, "p", true);
  const float width = readFloat(jo, "w", false);
  const float height = readFloat(jo, "h", false);
  const float angle = readFloat(jo, "a", false);
  FName = std::move(name);
  FBladeType = std::move(bladeType);
  FPitch = pitch;
  FWidth = width;
  FHeight = height;
  FAngle = angle;
}

int BladeTypeToIndex(std::string_view bladeType)
{
  // The match is exact: "d" or an empty text gives -1.
  if (bladeType == "D") return 0;
  if (bladeType == "F") return 1;
  if (bladeType == "L") return 2;
  if (bladeType == "R") return 3;
  return -1;
}

// The reverse of BladeTypeToIndex. An index outside 0 to 3 gives an empty text, which that
// function turns into -1 again.
std::string IndexToBladeType(int index)
{
  switch (index) {
  case 0:
    return "D";
  case 1:
    return "F";
  case 2:
    return "L";
  case 3:
    return "R";
  default:
    return "";
  }
}

TPrickingIronGroup::TPrickingIronGroup(bool AIsSystemGroup)
    : FIsSystemGroup(AIsSystemGroup), FGUID(NewGuidString()), m_availableBlades{1},
      m_prickingIron(std::make_shared<TPrickingIron>())
{
}

void TPrickingIronGroup::addPrickingIron(int32_t NumOfBlades)
{
  // Adding 4 to {1, 6} gives {1, 4, 6}; zero, negative counts and counts already present change
  // nothing.
  if (NumOfBlades < 1) return;
  if (std::find(m_availableBlades.begin(), m_availableBlades.end(), NumOfBlades) != m_availableBlades.end()) return;
  m_availableBlades.push_back(NumOfBlades);
  std::sort(m_availableBlades.begin(), m_availableBlades.end());
}

void TPrickingIronGroup::replaceBladeCounts(const std::vector<int32_t>& counts)
{
  // One element of value 1, so the single blade stays whatever is passed. The order given is kept:
  // {6, 0, 4, 6} results in {1, 6, 4}.
  m_availableBlades.assign(1, 1);
  for (int32_t n : counts)
    if (n >= 1 && std::find(m_availableBlades.begin(), m_availableBlades.end(), n) == m_availableBlades.end())
      m_availableBlades.push_back(n);
}

JsonValue TPrickingIronGroup::toJsonObject() const
{
  JsonValue jo = JsonValue::object();
  jo["iron"] = m_prickingIron->toJsonObjectFull();
  JsonValue blades = JsonValue::array();
  for (int32_t n : m_availableBlades) blades.push_back(std::to_string(n));
  jo["blades"] = std::move(blades);
  jo["system_iron"] = FIsSystemGroup;
  if (!FGUID.empty()) jo["id"] = FGUID;
  return jo;
}

void TPrickingIronGroup::loadJson(const JsonValue& jo)
{
  if (!jo.is_object()) throw PrickingIronError("A pricking iron group must be a JSON object");
  auto ironIt = jo.find("iron");
  if (ironIt == jo.end()) throw PrickingIronError("Pricking iron group: the key \"iron\" is missing");

  // Everything is read into scratch values first so that a bad group changes nothing.
  TPrickingIron iron;
  iron.loadJson(*ironIt);

  // Starts from the counts the group already has, so loading adds and does not remove: {1, 6} with
  // ["4", "0", "6"] becomes {1, 6, 4}.
  std::vector<int32_t> blades = m_availableBlades;
  auto bladesIt = jo.find("blades");
  if (bladesIt != jo.end() && bladesIt->is_array()) {
    for (const JsonValue& v : *bladesIt) {
      const int32_t n = readBladeCount(v);
      if (n >= 1 && std::find(blades.begin(), blades.end(), n) == blades.end()) blades.push_back(n);
    }
  }

  // Empty means the key is absent, which keeps the group's present flag; a stored false overwrites
  // it.
  std::optional<bool> isSystem;
  auto systemIt = jo.find("system_iron");
  if (systemIt != jo.end()) {
    if (!systemIt->is_boolean()) throw PrickingIronError("Pricking iron group: \"system_iron\" must be true or false");
    isSystem = systemIt->get<bool>();
  }

  // The values go into the existing iron instead of a new one, so whoever shares the pointer sees
  // them and FrozenIronForms still recognises the address.
  m_prickingIron->FName = std::move(iron.FName);
  m_prickingIron->FBladeType = std::move(iron.FBladeType);
  m_prickingIron->FPitch = iron.FPitch;
  m_prickingIron->FWidth = iron.FWidth;
  m_prickingIron->FHeight = iron.FHeight;
  m_prickingIron->FAngle = iron.FAngle;
  std::string guid;
  if (auto idIt = jo.find("id"); idIt != jo.end() && idIt->is_string()) guid = NormalizeGuid(idIt->get<std::string>());

  m_availableBlades = std::move(blades);
  if (isSystem) FIsSystemGroup = *isSystem;
  // Without a text under "id" the group keeps the GUID it has.
  if (!guid.empty()) FGUID = std::move(guid);
}

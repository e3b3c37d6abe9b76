/*
 * Turns the blade type and pitch stored with a shape into an iron the shape can share. The JSON is
 * first read into a ShortForm, then looked up in the program's groups, and when that finds nothing
 * UnknownPrickingIrons supplies one that it makes and keeps. Document and clipboard shapes may
 * settle for another pitch of the same blade type; repository parts may not.
 */
#include "document/PrickingIronLookup.h"

#include "platform/Json.h"
#include "platform/NumberText.h"

#include <optional>

namespace skivora {

// The pitch must be equal as a float, with no tolerance: 3.999 does not find an iron of 4. The
// pointer returned is borrowed from the list.
TPrickingIronGroup* FindPrickingIronGroup(const PrickingIronGroupList& groups, std::string_view bladeType,
                                          bool anyPitch, float pitch)
{
  for (const auto& group : groups) {
    const TPrickingIron& iron = group->PrickingIron();
    if (iron.FBladeType == bladeType && (anyPitch || iron.FPitch == pitch)) return group.get();
  }
  return nullptr;
}

std::string unknownPrickingIronName(float pitch)
{
  return "Unknown " + formatShortNumber(double(pitch)) + "mm";
}

// Searches the irons made so far first, so two holes with the same blade type and pitch 4 share
// one iron and count() grows once.
std::shared_ptr<const TPrickingIron> UnknownPrickingIrons::ironFor(const std::string& bladeType, float pitch)
{
  for (const auto& group : m_groups) {
    const TPrickingIron& iron = group->PrickingIron();
    if (iron.FBladeType == bladeType && iron.FPitch == pitch) return group->sharedPrickingIron();
  }
  auto group = std::make_unique<TPrickingIronGroup>(false);
  TPrickingIron& iron = group->PrickingIron();
  iron.FBladeType = bladeType;
  iron.FPitch = pitch;
  iron.FName = unknownPrickingIronName(pitch);
  m_groups.push_back(std::move(group));
  return m_groups.back()->sharedPrickingIron();
}

namespace {

std::string textOf(JsonNode object, const char* key)
{
  const JsonNode v = object.find(key);
  if (v.isString()) return std::string(v.string());
  if (v.isNumber()) return formatShortNumber(v.number());
  return {};
}

// Takes 4 and "4" alike; a missing or unparsable pitch becomes 0.
float pitchOf(JsonNode object)
{
  const JsonNode v = object.find("p");
  if (v.isNumber()) return float(v.number());
  if (v.isString()) {
    if (auto p = parseNumber(v.string())) return float(*p);
  }
  return 0.0f;
}

struct ShortForm {
  std::string bladeType;
  float pitch = 0.0f;
};

// The stored short form of the shape's iron; nullopt without an object "pr".
std::optional<ShortForm> shortFormOf(JsonNode shapeJson)
{
  const JsonNode pr = shapeJson.find("pr");
  if (!pr.isObject()) return std::nullopt;
  return ShortForm{textOf(pr, "bt"), pitchOf(pr)};
}

} // namespace

std::shared_ptr<const TPrickingIron> PrickingIronForShapeJson(JsonNode shapeJson, const PrickingIronGroupList& groups,
                                                              UnknownPrickingIrons& unknown)
{
  const std::optional<ShortForm> form = shortFormOf(shapeJson);
  if (!form) return nullptr;
  // With pitches 3 and 4 listed for the blade type, a stored 4 is found here, while a stored 5
  // falls to the next search and gets whichever comes first in the list.
  if (TPrickingIronGroup* g = FindPrickingIronGroup(groups, form->bladeType, false, form->pitch))
    return g->sharedPrickingIron();
  if (TPrickingIronGroup* g = FindPrickingIronGroup(groups, form->bladeType, true, form->pitch))
    return g->sharedPrickingIron();
  return unknown.ironFor(form->bladeType, form->pitch);
}

std::shared_ptr<const TPrickingIron>
PrickingIronForRepositoryPartJson(JsonNode partJson, const PrickingIronGroupList& groups, UnknownPrickingIrons& unknown)
{
  const ShortForm form = shortFormOf(partJson).value_or(ShortForm{});
  if (TPrickingIronGroup* g = FindPrickingIronGroup(groups, form.bladeType, false, form.pitch))
    return g->sharedPrickingIron();
  return unknown.ironFor(form.bladeType, form.pitch);
}

} // namespace skivora

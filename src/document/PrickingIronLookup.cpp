#include "document/PrickingIronLookup.h"

#include "platform/NumberText.h"

namespace skivora {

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
  return "Unknown " + formatNumber(double(pitch)) + "mm";
}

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

std::string textOf(const JsonValue& object, const char* key)
{
  const auto it = object.find(key);
  if (it == object.end()) return {};
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number()) return formatShortNumber(it->get<double>());
  return {};
}

float pitchOf(const JsonValue& object)
{
  const auto it = object.find("p");
  if (it == object.end()) return 0.0f;
  if (it->is_number()) return float(it->get<double>());
  if (it->is_string()) {
    if (auto v = parseNumber(it->get_ref<const std::string&>())) return float(*v);
  }
  return 0.0f;
}

} // namespace

std::shared_ptr<const TPrickingIron>
PrickingIronForShapeJson(const JsonValue& shapeJson, const PrickingIronGroupList& groups, UnknownPrickingIrons& unknown)
{
  if (!shapeJson.is_object()) return nullptr;
  const auto pr = shapeJson.find("pr");
  if (pr == shapeJson.end() || !pr->is_object()) return nullptr;
  const std::string bladeType = textOf(*pr, "bt");
  const float pitch = pitchOf(*pr);
  if (TPrickingIronGroup* g = FindPrickingIronGroup(groups, bladeType, false, pitch)) return g->sharedPrickingIron();
  if (TPrickingIronGroup* g = FindPrickingIronGroup(groups, bladeType, true, pitch)) return g->sharedPrickingIron();
  return unknown.ironFor(bladeType, pitch);
}

} // namespace skivora

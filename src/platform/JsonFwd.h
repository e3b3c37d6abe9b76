#pragma once
// The program's JSON value type and its view of parsed text by name only, for headers that pass
// values along without reading them; sources that build or read values include platform/Json.h.
#include <nlohmann/json_fwd.hpp>

namespace skivora {

using JsonValue = nlohmann::ordered_json;
class JsonNode;
class JsonWriter;

} // namespace skivora

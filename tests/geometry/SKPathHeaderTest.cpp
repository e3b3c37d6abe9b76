// The shape header stays light: it names the JSON value type without parsing the JSON library,
// so the many sources that include it compile without it.
#include "geometry/SKPath.h"

#ifdef INCLUDE_NLOHMANN_JSON_HPP_
#error "geometry/SKPath.h must not include nlohmann/json.hpp; include platform/JsonFwd.h instead"
#endif

#include <gtest/gtest.h>
#include <memory>
#include <type_traits>

TEST(SKPathHeader, NamesTheJsonValueTypeWithoutTheJsonLibrary)
{
  // The loaders of a built value and of a parsed document's node, both named without the library.
  using Loader = void (TSK_Path::*)(const skivora::JsonValue&, std::shared_ptr<const TPrickingIron>);
  using NodeLoader = void (TSK_Path::*)(skivora::JsonNode, std::shared_ptr<const TPrickingIron>);
  constexpr Loader loader = &TSK_Path::loadJson;
  constexpr NodeLoader nodeLoader = &TSK_Path::loadJson;
  EXPECT_TRUE((std::is_same_v<decltype(loader), const Loader>));
  EXPECT_NE(loader, nullptr);
  EXPECT_NE(nodeLoader, nullptr);
}

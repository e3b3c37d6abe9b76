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
  using Loader = void (TSK_Path::*)(const skivora::JsonValue&, std::shared_ptr<const TPrickingIron>);
  EXPECT_TRUE((std::is_same_v<Loader, decltype(&TSK_Path::loadJson)>));
}

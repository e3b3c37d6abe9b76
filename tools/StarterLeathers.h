#pragma once
// The fixed identities of the starter leather shop, shared by the tools that write it and the
// demo documents that use its natural vegetable-tanned leather.
namespace skivora::starter {

inline constexpr const char* kShopGuid = "{5C1E7A20-3B6D-4E8F-9A41-0D2C6B7E8F10}";
inline constexpr const char* kNaturalVegTanGuid = "{5C1E7A20-3B6D-4E8F-9A41-0D2C6B7E8F21}";

} // namespace skivora::starter

/*
 * Turns two build-time macros into one shared MakerAddresses record, and tests whether a text is a
 * web address by cutting it down from scheme to authority to host. The test works on the
 * characters alone and looks nothing up.
 */
#include "shell/MakerAddresses.h"

#include <cctype>

namespace skivora {

// Build settings (CMake cache variables of the same names); empty unless a build sets them.
#ifndef SKIVORA_WEBSITE_URL
#define SKIVORA_WEBSITE_URL ""
#endif
#ifndef SKIVORA_UPDATE_FILE_URL
#define SKIVORA_UPDATE_FILE_URL ""
#endif

const MakerAddresses& buildMakerAddresses()
{
  // Filled on the first call and shared by later ones; fields not set here stay empty.
  static const MakerAddresses addresses = [] {
    MakerAddresses a;
    a.website = SKIVORA_WEBSITE_URL;
    a.updateFile = SKIVORA_UPDATE_FILE_URL;
    return a;
  }();
  return addresses;
}

namespace {

// The prefix must be lower case, since only the text is folded.
bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  return true;
}

} // namespace

bool isWebAddress(std::string_view address)
{
  for (const char c : address)
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) return false; // blanks and control characters
  std::string_view rest;
  if (startsWithNoCase(address, "https://"))
    rest = address.substr(8);
  else if (startsWithNoCase(address, "http://"))
    rest = address.substr(7);
  else
    return false;
  const std::size_t hostEnd = rest.find_first_of("/?#");
  std::string_view host = rest.substr(0, hostEnd);
  if (const std::size_t at = host.rfind('@'); at != std::string_view::npos) host = host.substr(at + 1);
  // A ']' marks a bracketed IPv6 host, whose own colons must not be taken for a port.
  if (const std::size_t colon = host.rfind(':');
      colon != std::string_view::npos && host.find(']') == std::string_view::npos)
    host = host.substr(0, colon);
  return !host.empty();
}

} // namespace skivora

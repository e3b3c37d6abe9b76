/*
 * Decides from a request's head whether it may be served and prepares its path for the routes.
 * McpRefusalOfHead tries its guards in order, Origin, Host, target length, then announced body
 * length, and the first that fails supplies the reply. Its host guard rests on McpIsLoopbackHost,
 * which compares text and looks up no name. The functions keep no state between calls.
 */
#include "automation/McpHttpRules.h"

#include "automation/McpValues.h"

namespace skivora {
namespace {

std::string_view trimmed(std::string_view text)
{
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Gives 0 to 15, or -1 for any other character, so that McpPathOfTarget can tell a malformed
// escape from the digit 0.
int hexDigit(char c)
{
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

} // namespace

bool McpIsLoopbackHost(std::string_view host)
{
  host = trimmed(host);
  // Cut at the last colon, "localhost:8080" is compared as "localhost". The whole remaining name
  // must match, not just its beginning.
  if (const size_t colon = host.rfind(':'); colon != std::string_view::npos) host = host.substr(0, colon);
  return host == "127.0.0.1" || equalsIgnoringAsciiCase(host, "localhost");
}

std::optional<McpReply> McpRefusalOfHead(const McpRequestHead& head)
{
  if (head.hasOrigin) return McpReply{403, McpErrorReply("requests from web pages are refused")};
  // Two Host fields: a proxy and the server may each read a different one.
  if (head.hosts.size() > 1) return McpReply{403, McpErrorReply("a request names one host only")};
  if (!head.hosts.empty() && !McpIsLoopbackHost(head.hosts.front()))
    return McpReply{403, McpErrorReply("requests must name the host 127.0.0.1 or localhost")};
  // The limits are inclusive: a target of exactly 8192 bytes passes.
  if (head.target.size() > kMcpMaxTargetBytes) return McpTargetTooLongReply();
  // The body is read whatever its type: `curl -d` labels JSON as a form, and the Origin and
  // Host guards already keep web pages out.
  if (head.contentLength && *head.contentLength > kMcpMaxBodyBytes) return McpBodyTooLargeReply();
  return std::nullopt;
}

McpReply McpTargetTooLongReply()
{
  return {414, McpErrorReply("the path is too long")};
}

McpReply McpHeadTooLargeReply()
{
  return {431, McpErrorReply("the request head is larger than 64 KiB")};
}

McpReply McpBodyTooLargeReply()
{
  return {413, McpErrorReply("the body is larger than 1 MiB")};
}

McpReply McpMalformedRequestReply()
{
  return {400, McpErrorReply("bad request")};
}

std::string McpPathOfTarget(std::string_view target)
{
  // The query goes before decoding, so an escaped question mark (%3F) stays part of the path.
  target = target.substr(0, target.find('?'));
  std::string path;
  path.reserve(target.size());
  for (size_t i = 0; i < target.size(); ++i) {
    if (target[i] == '%' && i + 2 < target.size()) {
      const int high = hexDigit(target[i + 1]);
      const int low = hexDigit(target[i + 2]);
      if (high >= 0 && low >= 0) {
        // For "%20" this is 2 * 16 + 0 = 32, a space. Decoded characters are not looked at again,
        // so "%2541" becomes "%41" and not "A".
        path.push_back(char(high * 16 + low));
        i += 2;
        continue;
      }
    }
    path.push_back(target[i]);
  }
  return path;
}

} // namespace skivora

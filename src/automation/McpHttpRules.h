#pragma once
// What the automation server decides from a request's head, apart from sockets: the guards
// against web pages and oversized requests, and the path the routes see.
//
// A request is refused when it carries an Origin header (of any value, empty too: browsers send
// one with every cross-site request), names more than one host or a host other than this
// machine (a rebound DNS name), announces a body above 1 MiB, or a request target above 8 KiB.
// A body's content type is not looked at. Each refusal is decided from the head alone, so a
// client never waits for a body that would be refused anyway.
#include "automation/McpContext.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace skivora {

inline constexpr size_t kMcpMaxBodyBytes = size_t(1) << 20;
inline constexpr size_t kMcpMaxTargetBytes = 8192;
// The whole head: request line and header fields.
inline constexpr size_t kMcpMaxHeadBytes = 64 * 1024;

// The parts of a request head the guards look at.
struct McpRequestHead {
  std::string method; // as received
  std::string target; // path and query as received
  std::vector<std::string> hosts;
  bool hasOrigin = false;
  std::optional<uint64_t> contentLength;
};

// The refusal of a request from its head, or nullopt when it may be read on and served.
std::optional<McpReply> McpRefusalOfHead(const McpRequestHead& head);

// Refusals the server gives when a request breaks a limit while it is read.
McpReply McpTargetTooLongReply();
McpReply McpHeadTooLargeReply();
McpReply McpBodyTooLargeReply();
McpReply McpMalformedRequestReply();

// The path of a request target as the routes see it: without the query, percent-escapes
// decoded (a malformed escape stays as it is).
std::string McpPathOfTarget(std::string_view target);

// Whether the host a request names (with or without its port) is this machine.
bool McpIsLoopbackHost(std::string_view host);

} // namespace skivora

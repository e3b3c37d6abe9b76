#pragma once
// TSKMCPServer: the automation interface's HTTP/1.1 server on the IPv4 loopback address. It
// turns every request into one call of the bound handler (method, path without the query, body
// as UTF-8) and writes the handler's reply back as JSON. It knows nothing of the drawing.
//
// One thread serves every connection, event by event: a client that is slow, idle or waiting for
// its reply holds no thread. A request head must arrive whole within 5 s of its first byte, a
// connection waiting for its next request closes after the idle time, and when the connections
// reach their cap the one idle the longest is closed for the newcomer.
//
// It guards the machine's other users' programs and web pages that the user visits (see
// McpHttpRules.h): no cross-origin header is ever sent, and a request is refused from its head
// alone when it comes from a web page, names another host, or is too large. The port is bound
// without SO_REUSEPORT, so a second program window cannot bind it too.
#include "automation/McpContext.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace skivora {

class McpServerError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Called on the server's thread for every request that passes the guards; it must not wait for
// anything, or every connection waits with it.
using TSKMCPHandler = std::function<McpReply(const McpRequest& request)>;
// Called on the server's thread for every request that passes the guards; it passes the request
// on (to the main thread) and returns. The sink may be called on any thread, also after the
// server has stopped (the reply is then dropped).
using TSKMCPAsyncHandler = std::function<void(McpRequest request, McpReplySink reply)>;

struct McpServerLimits {
  std::chrono::milliseconds requestHead{5000}; // the whole head, from its first byte
  std::chrono::milliseconds requestBody{5000}; // the whole body, from the end of the head
  std::chrono::milliseconds idle{10000};       // a connection without a request begun
  std::chrono::milliseconds reply{5000};       // writing the whole reply
  // After a reply that ends the connection, what the client still sends is read and dropped
  // this long, so that it reads the reply instead of a reset.
  std::chrono::milliseconds linger{1000};
  size_t maxConnections = 256;
};

class TSKMCPServer {
public:
  static constexpr int kDefaultPort = 7777;

  // Port 0 takes any free port (tests). Nothing listens before Start.
  TSKMCPServer(int port, TSKMCPHandler handler, McpServerLimits limits = {});
  TSKMCPServer(int port, TSKMCPAsyncHandler handler, McpServerLimits limits = {});
  TSKMCPServer(const TSKMCPServer&) = delete;
  TSKMCPServer& operator=(const TSKMCPServer&) = delete;
  ~TSKMCPServer();

  // Listens on 127.0.0.1; nothing when already listening. Throws McpServerError when the port
  // cannot be bound.
  void Start();
  // Stops listening and closes every connection (a reply being written gets at most a second
  // more); nothing when not listening. Requests handed on get no reply after this.
  void Stop();
  bool isListening() const;
  // The port listened on (the one given, or the one chosen for port 0).
  int port() const;
  // Connections open at the moment (for tests and diagnostics).
  size_t connectionCount() const;

private:
  struct Impl;
  std::unique_ptr<Impl> m;
};

} // namespace skivora

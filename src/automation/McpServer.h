#pragma once
// TSKMCPServer: the automation interface's HTTP/1.1 server on the IPv4 loopback address. It
// turns every request into one call of the bound handler (method, path without the query, body
// as UTF-8) and writes the handler's reply back as JSON. It knows nothing of the drawing.
//
// It guards the machine's other users' programs and web pages that the user visits: no
// cross-origin header is ever sent, a request that carries an Origin header or names another
// host than 127.0.0.1 or localhost (a rebound DNS name) is refused 403, a body that is not
// application/json 415, a body above 1 MiB 413; reads and writes time out after 5 s. The
// port is bound without SO_REUSEPORT, so a second program window cannot bind it too.
#include "automation/McpContext.h"

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace skivora {

class McpServerError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Called on a connection thread for every request that passes the guards.
using TSKMCPHandler = std::function<McpReply(const McpRequest& request)>;

class TSKMCPServer {
public:
  static constexpr int kDefaultPort = 7777;
  static constexpr size_t kMaxBodyBytes = size_t(1) << 20;
  static constexpr int kReadWriteTimeoutSeconds = 5;

  // Port 0 takes any free port (tests). Nothing listens before Start.
  TSKMCPServer(int port, TSKMCPHandler handler);
  TSKMCPServer(const TSKMCPServer&) = delete;
  TSKMCPServer& operator=(const TSKMCPServer&) = delete;
  ~TSKMCPServer();

  // Listens on 127.0.0.1; nothing when already listening. Throws McpServerError when the port
  // cannot be bound.
  void Start();
  // Stops listening and waits for the connection threads; nothing when not listening. Whoever
  // holds requests waiting for another thread must answer them first.
  void Stop();
  bool isListening() const;
  // The port listened on (the one given, or the one chosen for port 0).
  int port() const;

private:
  struct Impl;
  std::unique_ptr<Impl> m;
};

} // namespace skivora

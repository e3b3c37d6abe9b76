#include "automation/McpServer.h"

#include "automation/McpValues.h"

#include <atomic>
#include <chrono>
#include <httplib.h>
#include <optional>
#include <sys/socket.h>
#include <thread>

namespace skivora {
namespace {

constexpr const char* kLoopback = "127.0.0.1";
// A request waits at most this long for the next one on its connection; stopping waits for
// idle connections as long.
constexpr time_t kKeepAliveSeconds = 1;
constexpr size_t kKeepAliveRequests = 100000;

std::string_view trimmed(std::string_view text)
{
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The host a request names, without its port: this machine by its address or its name only.
bool isLoopbackHost(std::string_view host)
{
  host = trimmed(host);
  if (const size_t colon = host.rfind(':'); colon != std::string_view::npos) host = host.substr(0, colon);
  return host == "127.0.0.1" || equalsIgnoringAsciiCase(host, "localhost");
}

bool isJsonContentType(std::string_view value)
{
  const std::string_view media = trimmed(value.substr(0, value.find(';')));
  return equalsIgnoringAsciiCase(media, "application/json");
}

void reply(httplib::Response& res, const McpReply& r)
{
  res.status = r.status;
  res.set_content(r.body, kMcpContentType);
}

// Refusals that come before the body is read.
std::optional<McpReply> refusal(const httplib::Request& req)
{
  if (req.has_header("Origin")) return McpReply{403, McpErrorReply("requests from web pages are refused")};
  if (req.has_header("Host") && !isLoopbackHost(req.get_header_value("Host")))
    return McpReply{403, McpErrorReply("requests must name the host 127.0.0.1 or localhost")};
  return std::nullopt;
}

bool announcesBody(const httplib::Request& req)
{
  if (req.has_header("Transfer-Encoding")) return true;
  const std::string length = req.get_header_value("Content-Length");
  return !length.empty() && length.find_first_not_of("0 \t") != std::string::npos;
}

McpReply unsupportedMediaType()
{
  return {415, McpErrorReply("the body must be application/json")};
}

McpReply bodyTooLarge()
{
  return {413, McpErrorReply("the body is larger than 1 MiB")};
}

const char* statusText(int status)
{
  switch (status) {
  case 400:
    return "bad request";
  case 404:
    return "not found";
  case 408:
    return "request timeout";
  case 413:
    return "the body is larger than 1 MiB";
  case 414:
    return "the path is too long";
  case 415:
    return "the body must be application/json";
  case 416:
    return "range not satisfiable";
  case 500:
    return "internal error";
  case 503:
    return "service unavailable";
  default:
    return status < 500 ? "bad request" : "internal error";
  }
}

std::string exceptionMessage(std::exception_ptr error)
{
  try {
    if (error) std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
  }
  return "unexpected failure";
}

} // namespace

struct TSKMCPServer::Impl {
  int port = 0;
  TSKMCPHandler handler;
  std::unique_ptr<httplib::Server> server;
  std::thread thread;
  int boundPort = 0;

  // The pre-flight, then the handler; the guards and the body have been dealt with.
  void serve(const httplib::Request& req, httplib::Response& res, std::string body) const
  {
    if (equalsIgnoringAsciiCase(req.method, "OPTIONS")) {
      res.status = 204;
      res.set_header("Access-Control-Allow-Methods", "GET, POST, OPTIONS");
      res.set_header("Access-Control-Allow-Headers", "Content-Type");
      return;
    }
    if (!handler) return reply(res, {500, McpErrorReply("no handler bound")});
    try {
      reply(res, handler(McpRequest{req.method, req.path, std::move(body)}));
    } catch (const std::exception& e) {
      reply(res, {500, McpErrorReply(e.what())});
    } catch (...) {
      reply(res, {500, McpErrorReply("unexpected failure")});
    }
  }

  // Requests whose body, if any, the library has read already (GET, HEAD, OPTIONS, and the
  // others without a body).
  void handleRead(const httplib::Request& req, httplib::Response& res) const
  {
    if (auto refused = refusal(req)) return reply(res, *refused);
    // The library reads no body of a GET, HEAD or OPTIONS request; what was sent would be taken
    // for the next request on the connection. Refused, and the connection ends.
    if (req.body.empty() && announcesBody(req)) {
      res.set_header("Connection", "close");
      return reply(res, {400, McpErrorReply("a body is read only with POST, PUT, PATCH or DELETE")});
    }
    if (!req.body.empty() && !isJsonContentType(req.get_header_value("Content-Type")))
      return reply(res, unsupportedMediaType());
    if (req.body.size() > kMaxBodyBytes) return reply(res, bodyTooLarge());
    serve(req, res, req.body);
  }

  // Requests with a body, read here after the guards and only up to the limit.
  void handleWithBody(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& read) const
  {
    if (auto refused = refusal(req)) return reply(res, *refused);
    if (!announcesBody(req)) return serve(req, res, {}); // "Content-Length: 0": no body, any type
    if (!isJsonContentType(req.get_header_value("Content-Type"))) return reply(res, unsupportedMediaType());
    std::string body;
    bool tooLarge = false;
    const bool complete = read([&](const char* data, size_t length) {
      if (length > kMaxBodyBytes - body.size()) {
        tooLarge = true;
        return false;
      }
      body.append(data, length);
      return true;
    });
    if (tooLarge || res.status == 413) return reply(res, bodyTooLarge());
    if (!complete) return reply(res, {400, McpErrorReply("the body could not be read")});
    serve(req, res, std::move(body));
  }

  void configure(httplib::Server& s) const
  {
    // SO_REUSEADDR only: the library's default adds SO_REUSEPORT, with which a second window
    // binds the same port and the kernel splits the requests between two documents.
    s.set_socket_options([](socket_t sock) {
      int yes = 1;
      setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    });
    s.set_read_timeout(kReadWriteTimeoutSeconds, 0);
    s.set_write_timeout(kReadWriteTimeoutSeconds, 0);
    s.set_keep_alive_timeout(kKeepAliveSeconds);
    s.set_keep_alive_max_count(kKeepAliveRequests);
    s.set_payload_max_length(kMaxBodyBytes);
    // Replies are small and written in two pieces; without this the second waits for an ack.
    s.set_tcp_nodelay(true);

    const std::string any = ".*";
    auto read = [this](const httplib::Request& req, httplib::Response& res) { handleRead(req, res); };
    auto withBody = [this](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& r) {
      handleWithBody(req, res, r);
    };
    s.Get(any, read);
    s.Options(any, read);
    s.Post(any, read);
    s.Post(any, withBody);
    s.Put(any, read);
    s.Put(any, withBody);
    s.Patch(any, read);
    s.Patch(any, withBody);
    s.Delete(any, read);
    s.Delete(any, withBody);

    // The library's own refusals (a malformed request, an unknown method) as JSON too.
    s.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
      if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
      res.set_content(McpErrorReply(statusText(res.status)), kMcpContentType);
      return httplib::Server::HandlerResponse::Handled;
    }));
    s.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr error) {
      reply(res, {500, McpErrorReply(exceptionMessage(error))});
    });
  }
};

TSKMCPServer::TSKMCPServer(int port, TSKMCPHandler handler) : m(std::make_unique<Impl>())
{
  m->port = port;
  m->handler = std::move(handler);
}

TSKMCPServer::~TSKMCPServer()
{
  Stop();
}

void TSKMCPServer::Start()
{
  if (m->server) return;
  auto server = std::make_unique<httplib::Server>();
  m->configure(*server);
  int bound = m->port;
  if (m->port == 0)
    bound = server->bind_to_any_port(kLoopback);
  else if (!server->bind_to_port(kLoopback, m->port))
    bound = -1;
  if (bound <= 0)
    throw McpServerError("The automation interface cannot listen on 127.0.0.1:" + std::to_string(m->port));

  httplib::Server* s = server.get();
  auto finished = std::make_shared<std::atomic<bool>>(false);
  m->thread = std::thread([s, finished] {
    s->listen_after_bind();
    *finished = true;
  });
  // Stop must find the server running, or it would not end the listening loop.
  while (!s->is_running() && !*finished) std::this_thread::sleep_for(std::chrono::microseconds(200));
  m->server = std::move(server);
  m->boundPort = bound;
  if (!m->server->is_running()) {
    Stop();
    throw McpServerError("The automation interface stopped as it started");
  }
}

void TSKMCPServer::Stop()
{
  if (!m->server) return;
  m->server->stop();
  if (m->thread.joinable()) m->thread.join();
  m->server.reset();
}

bool TSKMCPServer::isListening() const
{
  return m->server != nullptr;
}

int TSKMCPServer::port() const
{
  return m->server ? m->boundPort : m->port;
}

} // namespace skivora

// The loopback server over real HTTP: the pre-flight, replies as JSON whatever fails, the guards
// against web pages (Origin, foreign Host, other media types, huge bodies), the port bound only
// once, the hand-off that runs requests one at a time on one thread, and a stop that returns at
// once with requests still waiting.
#include "McpTestSupport.h"
#include "automation/McpValues.h"

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace skivora {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Echoes what reached the handler.
McpReply echo(const McpRequest& r)
{
  std::string out;
  JsonWriter json(out);
  json.beginObject();
  json.key("method");
  json.string(r.method);
  json.key("path");
  json.string(r.path);
  json.key("body");
  json.string(r.body);
  json.endObject();
  return {200, out};
}

// The raw reply to raw request bytes (for what the client library would not send).
std::string rawExchange(int port, const std::string& request)
{
  const int sock = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(uint16_t(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(sock, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
    ::close(sock);
    return {};
  }
  timeval timeout{2, 0};
  ::setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
  (void)!::write(sock, request.data(), request.size());
  std::string reply;
  char buf[4096];
  for (ssize_t n; (n = ::read(sock, buf, sizeof(buf))) > 0;) reply.append(buf, size_t(n));
  ::close(sock);
  return reply;
}

std::string bodyOf(const std::string& rawReply)
{
  const size_t end = rawReply.find("\r\n\r\n");
  return end == std::string::npos ? std::string() : rawReply.substr(end + 4);
}

TEST(McpServer, PreflightIsEmptyWithTheTwoAllowHeadersAndNoOrigin)
{
  std::atomic<int> calls = 0;
  test::LoopbackInterface mcp([&](const McpRequest& r) {
    ++calls;
    return echo(r);
  });
  auto cli = mcp.client();
  const auto res = cli.Options("/x");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 204);
  EXPECT_TRUE(res->body.empty());
  EXPECT_EQ(res->get_header_value("Access-Control-Allow-Methods"), "GET, POST, OPTIONS");
  EXPECT_EQ(res->get_header_value("Access-Control-Allow-Headers"), "Content-Type");
  EXPECT_FALSE(res->has_header("Access-Control-Allow-Origin"));
  EXPECT_EQ(calls, 0);
}

TEST(McpServer, RequestsReachTheHandlerWithTheirBodyAsUtf8)
{
  test::LoopbackInterface mcp(echo);
  auto cli = mcp.client();
  const std::string japanese = "{\"code\":\"\xE8\x8F\xB1\xE7\x9B\xAE\"}";
  auto res = cli.Post("/thread?x=1", japanese, "application/json; charset=Shift_JIS");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(res->get_header_value("Content-Type"), "application/json; charset=utf-8");
  EXPECT_FALSE(res->has_header("Access-Control-Allow-Origin"));
  JsonValue json = parseJsonText(res->body);
  EXPECT_EQ(json["method"], "POST");
  EXPECT_EQ(json["path"], "/thread"); // without the query
  EXPECT_EQ(json["body"], japanese);

  // PUT and DELETE from a program are served.
  res = cli.Put("/shapes/3", "{}", "application/json");
  ASSERT_TRUE(res);
  EXPECT_EQ(parseJsonText(res->body)["method"], "PUT");
  res = cli.Delete("/shapes");
  ASSERT_TRUE(res);
  EXPECT_EQ(parseJsonText(res->body)["method"], "DELETE");
}

TEST(McpServer, GuardsAgainstWebPagesAndHugeBodies)
{
  std::atomic<int> calls = 0;
  test::LoopbackInterface mcp([&](const McpRequest& r) {
    ++calls;
    return echo(r);
  });
  auto cli = mcp.client();
  struct Case {
    const char* name;
    httplib::Headers headers;
    std::string body;
    const char* contentType;
    int status;
  };
  const Case cases[] = {
      {"origin", {{"Origin", "https://example.com"}}, "{}", "application/json", 403},
      {"origin on a GET", {{"Origin", "null"}}, "", nullptr, 403},
      {"rebound host", {{"Host", "attacker.example:7777"}}, "", nullptr, 403},
      {"text/plain", {}, "{}", "text/plain", 415},
      {"form", {}, "a=1", "application/x-www-form-urlencoded", 415},
      {"2 MiB", {}, std::string(2 << 20, ' '), "application/json", 413},
  };
  for (const Case& c : cases) {
    httplib::Request req;
    req.method = c.contentType ? "POST" : "GET";
    req.path = "/doc/new";
    req.headers = c.headers;
    req.body = c.body;
    if (c.contentType) req.set_header("Content-Type", c.contentType);
    httplib::Client one("127.0.0.1", mcp.server.port());
    const auto res = one.send(req);
    ASSERT_TRUE(res) << c.name;
    EXPECT_EQ(res->status, c.status) << c.name;
    EXPECT_TRUE(parseJsonText(res->body).contains("error")) << c.name << ": " << res->body;
    EXPECT_FALSE(res->has_header("Access-Control-Allow-Origin")) << c.name;
  }
  EXPECT_EQ(calls, 0);

  // localhost and the address are this machine, with or without the port.
  for (const char* host : {"localhost", "LOCALHOST:1", "127.0.0.1"}) {
    const auto res = cli.Get("/", {{"Host", host}});
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200) << host;
  }
  // A deeply nested body is carried without trouble: the routes refuse it as no JSON.
  const auto deep = cli.Post("/x", std::string(10000, '[') + std::string(10000, ']'), "application/json");
  ASSERT_TRUE(deep);
  EXPECT_EQ(deep->status, 200);
}

TEST(McpServer, TheLibrarysOwnRefusalsAreJsonToo)
{
  std::atomic<int> calls = 0;
  test::LoopbackInterface mcp([&](const McpRequest& r) {
    ++calls;
    return echo(r);
  });
  // A lower-case method never reaches the route table.
  const std::string lower =
      rawExchange(mcp.server.port(), "get /paths HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
  EXPECT_NE(lower.find(" 400 "), std::string::npos) << lower;
  EXPECT_TRUE(parseJsonText(bodyOf(lower)).contains("error")) << lower;
  const std::string garbage = rawExchange(mcp.server.port(), "NONSENSE\r\n\r\n");
  EXPECT_NE(garbage.find(" 400 "), std::string::npos) << garbage;
  EXPECT_TRUE(parseJsonText(bodyOf(garbage)).contains("error"));

  // The library reads no GET body: one sent is refused and ends the connection, so that it is
  // never taken for the next request.
  const std::string getWithBody =
      rawExchange(mcp.server.port(), "GET /paths HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 2\r\n"
                                     "Content-Type: application/json\r\n\r\n{}GET / HTTP/1.1\r\nHost: x\r\n\r\n");
  EXPECT_NE(getWithBody.find(" 400 "), std::string::npos) << getWithBody;
  EXPECT_NE(getWithBody.find("Connection: close"), std::string::npos) << getWithBody;
  EXPECT_TRUE(parseJsonText(bodyOf(getWithBody)).contains("error"));
  EXPECT_EQ(calls, 0);
}

TEST(McpServer, AThrownMessageWithQuotesAndBackslashesIsA500ThatParses)
{
  test::LoopbackInterface mcp([](const McpRequest&) -> McpReply { throw McpError("bad \"x\" in C:\\y"); });
  auto cli = mcp.client();
  const auto res = cli.Get("/paths");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 500);
  EXPECT_EQ(parseJsonText(res->body)["error"], "bad \"x\" in C:\\y");
}

TEST(McpServer, TheSecondBindOfThePortFails)
{
  test::LoopbackInterface mcp(echo);
  TSKMCPServer second(mcp.server.port(), echo);
  EXPECT_THROW(second.Start(), McpServerError);
  EXPECT_FALSE(second.isListening());
  // The first still answers every request.
  auto cli = mcp.client();
  for (int i = 0; i < 5; ++i) {
    const auto res = cli.Get("/");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
  }
}

TEST(McpServer, ConcurrentRequestsRunOneAfterTheOther)
{
  std::atomic<int> inside = 0;
  std::atomic<int> overlaps = 0;
  std::atomic<int> served = 0;
  test::LoopbackInterface mcp([&](const McpRequest& r) {
    if (inside++ > 0) ++overlaps;
    std::this_thread::sleep_for(30ms);
    --inside;
    ++served;
    return echo(r);
  });
  auto send = [&] {
    auto cli = mcp.client();
    const auto res = cli.Get("/doc");
    return res && res->status == 200;
  };
  auto a = std::async(std::launch::async, send);
  auto b = std::async(std::launch::async, send);
  auto c = std::async(std::launch::async, send);
  EXPECT_TRUE(a.get());
  EXPECT_TRUE(b.get());
  EXPECT_TRUE(c.get());
  EXPECT_EQ(served, 3);
  EXPECT_EQ(overlaps, 0);
}

TEST(McpServer, StoppingWithARequestWaitingReturnsAtOnce)
{
  auto mcp = std::make_unique<test::LoopbackInterface>(echo);
  mcp->mainThread.setPaused(true); // the window's thread is held (a modal dialog)
  auto waiting = std::async(std::launch::async, [port = mcp->server.port()] {
    httplib::Client cli("127.0.0.1", port);
    cli.set_read_timeout(10, 0);
    const auto res = cli.Get("/paths");
    return res ? std::make_pair(res->status, res->body) : std::make_pair(-1, std::string());
  });
  const auto queued = Clock::now();
  while (!mcp->handOff.hasPending() && Clock::now() - queued < 5s) std::this_thread::sleep_for(1ms);
  ASSERT_TRUE(mcp->handOff.hasPending());

  const auto start = Clock::now();
  mcp->handOff.shutDown();
  mcp->server.Stop();
  EXPECT_LT(Clock::now() - start, 2s);
  const auto [status, body] = waiting.get();
  EXPECT_EQ(status, 503);
  EXPECT_EQ(body, R"({"error":"shutting down"})");
  mcp.reset();
}

TEST(McpServer, NewRequestsWhileShuttingDownAre503)
{
  McpHandOff::Runner run = echo;
  test::TestMainThread main(run);
  McpHandOff handOff(main);
  main.start(handOff);
  handOff.shutDown();
  const McpReply reply = handOff.handle({"GET", "/", ""});
  EXPECT_EQ(reply.status, 503);
  EXPECT_EQ(reply.body, R"({"error":"shutting down"})");
}

TEST(McpServer, StartAndStopMayBeRepeated)
{
  TSKMCPServer server(0, echo);
  EXPECT_FALSE(server.isListening());
  server.Stop();
  server.Start();
  server.Start();
  EXPECT_TRUE(server.isListening());
  server.Stop();
  server.Stop();
  EXPECT_FALSE(server.isListening());
  server.Start();
  httplib::Client cli("127.0.0.1", server.port());
  const auto res = cli.Get("/");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
}

} // namespace
} // namespace skivora

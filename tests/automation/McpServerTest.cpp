// The loopback server over real HTTP: the pre-flight, replies as JSON whatever fails, the guards
// against web pages and oversized requests (each decided from the head alone, at once), a body
// read whatever its content type, methods
// and paths as the route table reads them, the port bound only once, the hand-off that runs
// requests one at a time on one thread, a stop that returns while a request still waits for the
// window's thread, which deadline closes which slow or idle client, the cap on connections, and
// slow and idle clients that hold no thread and delay nobody. Every check is on what happens and
// in which order: a wait is bounded only by the hang guard.
#include "McpTestSupport.h"
#include "automation/McpValues.h"
#include "support/HangGuard.h"
#include "support/LoopbackSockets.h"

#include <algorithm>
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
  timeval timeout{test::kHangGuard.count() / 1000, 0};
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
      {"origin on a form", {{"Origin", "https://example.com"}}, "{}", "application/x-www-form-urlencoded", 403},
      {"rebound host, plain text", {{"Host", "attacker.example"}}, "{}", "text/plain", 403},
      {"2 MiB", {}, std::string(2 << 20, ' '), "application/json", 413},
      {"2 MiB form", {}, std::string(2 << 20, ' '), "application/x-www-form-urlencoded", 413},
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

// Plain clients label a JSON body as they like (`curl -d` sends it as a form): the body is read
// and acts whatever its type.
TEST(McpServer, AJsonBodyActsWhateverItsContentType)
{
  test::McpEditor editor;
  test::LoopbackInterface mcp([&](const McpRequest& r) { return mcpDispatch(editor.context(), r); });
  const std::string body = R"({"cx":10,"cy":10,"r":5})";
  const char* const types[] = {"Content-Type: application/x-www-form-urlencoded\r\n", "Content-Type: text/plain\r\n",
                               "Content-Type: application/json\r\n", ""};
  int32_t shapes = 0;
  for (const char* type : types) {
    test::LoopbackSocket client(mcp.server.port());
    ASSERT_TRUE(client.send("POST /shapes/circle HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(mcp.server.port()) +
                            "\r\nUser-Agent: curl/7.88.1\r\nAccept: */*\r\n" + type +
                            "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body))
        << type;
    const std::string reply = client.readReply(test::kHangGuard);
    EXPECT_EQ(reply.substr(0, 12), "HTTP/1.1 200") << type << reply;
    EXPECT_TRUE(parseJsonText(bodyOf(reply)).contains("id")) << type << reply;
    EXPECT_EQ(editor.doc().count(), ++shapes) << type << ": the circle is drawn";
  }
}

TEST(McpServer, MalformedRequestsAreRefusedAsJson)
{
  std::atomic<int> calls = 0;
  test::LoopbackInterface mcp([&](const McpRequest& r) {
    ++calls;
    return echo(r);
  });
  for (const char* request : {"NONSENSE\r\n\r\n", "GET / HTTP/1.1\r\nNo colon\r\n\r\n",
                              "POST / HTTP/1.1\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\n{}"}) {
    const std::string reply = rawExchange(mcp.server.port(), request);
    EXPECT_NE(reply.find(" 400 "), std::string::npos) << request << reply;
    EXPECT_NE(reply.find("Connection: close"), std::string::npos) << request << reply;
    EXPECT_TRUE(parseJsonText(bodyOf(reply)).contains("error")) << request << reply;
  }
  EXPECT_EQ(calls, 0);
}

TEST(McpServer, AGetBodyReachesTheHandlerAndWhatFollowsIsTheNextRequest)
{
  test::LoopbackInterface mcp(echo);
  test::LoopbackSocket client(mcp.server.port());
  ASSERT_TRUE(client.send("GET /paths HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 2\r\n"
                          "Content-Type: application/json\r\n\r\n{}GET /doc HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
  std::string reply = client.readReply(test::kHangGuard);
  EXPECT_NE(reply.find(" 200 "), std::string::npos) << reply;
  EXPECT_EQ(bodyOf(reply), R"({"method":"GET","path":"\/paths","body":"{}"})");
  reply = client.readReply(test::kHangGuard);
  EXPECT_EQ(bodyOf(reply), R"({"method":"GET","path":"\/doc","body":""})");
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
  while (!mcp->handOff.hasPending() && Clock::now() - queued < test::kHangGuard) std::this_thread::sleep_for(1ms);
  ASSERT_TRUE(mcp->handOff.hasPending());

  // The window's thread stays held throughout: a stop that waited for it would never return.
  mcp->handOff.shutDown();
  mcp->server.Stop();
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

// Each refusal comes from the head alone, at once: no waiting for a body that never comes. The
// deadlines are far beyond the hang guard, so a reply can only come before they run out.
TEST(McpServer, EveryGuardRefusesFromTheHeadAtOnce)
{
  std::atomic<int> calls = 0;
  McpServerLimits limits;
  limits.requestHead = limits.requestBody = limits.idle = 10 * test::kHangGuard;
  test::LoopbackInterface mcp(
      [&](const McpRequest& r) {
        ++calls;
        return echo(r);
      },
      limits);
  const std::string json = "Content-Type: application/json\r\n";
  const std::string form = "Content-Type: application/x-www-form-urlencoded\r\n";
  const struct {
    const char* name;
    std::string request;
    int status;
  } cases[] = {
      {"empty Origin", "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nOrigin:\r\n\r\n", 403},
      {"Origin null", "GET / HTTP/1.1\r\nOrigin: null\r\n\r\n", 403},
      {"Origin on a body", "POST /doc/new HTTP/1.1\r\nOrigin: \r\n" + json + "Content-Length: 2\r\n\r\n{}", 403},
      {"two hosts", "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nHost: evil.example\r\n\r\n", 403},
      {"two loopback hosts", "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nHost: localhost\r\n\r\n", 403},
      {"foreign host", "GET / HTTP/1.1\r\nHost: evil.example:7777\r\n\r\n", 403},
      {"10 GB declared, none sent", "POST /doc/new HTTP/1.1\r\n" + json + "Content-Length: 10000000000\r\n\r\n", 413},
      {"1 MiB and a byte declared",
       "POST /doc/new HTTP/1.1\r\n" + json + "Content-Length: " + std::to_string((1 << 20) + 1) + "\r\n\r\n{", 413},
      {"a 2 MiB chunk announced", "POST /doc/new HTTP/1.1\r\n" + json + "Transfer-Encoding: chunked\r\n\r\n200000\r\n{",
       413},
      {"Origin on a form", "POST /doc/new HTTP/1.1\r\nOrigin: null\r\n" + form + "Content-Length: 2\r\n\r\n{}", 403},
      {"1 MiB and a byte of form declared",
       "POST /doc/new HTTP/1.1\r\n" + form + "Content-Length: " + std::to_string((1 << 20) + 1) + "\r\n\r\n{", 413},
      {"10 GB without a type declared", "PUT /shapes/1 HTTP/1.1\r\nContent-Length: 10000000000\r\n\r\n{", 413},
      {"9000-byte path", "GET /" + std::string(9000, 'a') + " HTTP/1.1\r\n\r\n", 414},
      {"path without end", "GET /" + std::string(70000, 'a'), 414},
      {"70 KiB head", "GET / HTTP/1.1\r\nX-Long: " + std::string(70000, 'a') + "\r\n\r\n", 431},
  };
  for (const auto& c : cases) {
    test::LoopbackSocket client(mcp.server.port());
    ASSERT_TRUE(client.send(c.request)) << c.name;
    const std::string reply = client.readReply(test::kHangGuard);
    EXPECT_EQ(reply.substr(0, 12), "HTTP/1.1 " + std::to_string(c.status)) << c.name << ": " << reply;
    EXPECT_TRUE(parseJsonText(bodyOf(reply)).contains("error")) << c.name << ": " << reply;
    EXPECT_EQ(reply.find("Access-Control-Allow-Origin"), std::string::npos) << c.name;
  }
  EXPECT_EQ(calls, 0);
}

// The method and path reach the route table as sent; it reads the method and whole paths
// without regard to case and answers any other method as an unknown endpoint.
TEST(McpServer, MethodsAndPathsAsTheRouteTableReadsThem)
{
  test::McpEditor editor;
  const std::string paths = editor.request("GET", "/paths").body;
  test::LoopbackInterface mcp([&](const McpRequest& r) { return mcpDispatch(editor.context(), r); });
  const struct {
    const char* request;
    int status;
    std::string body;
  } cases[] = {
      {"get /PATHS HTTP/1.1\r\n\r\n", 200, paths},
      {"Get /paths?all=1 HTTP/1.1\r\n\r\n", 200, paths},
      {"BREW /paths HTTP/1.1\r\n\r\n", 404, R"({"error":"unknown endpoint","method":"BREW","path":"/paths"})"},
      {"PATCH /paths HTTP/1.1\r\n\r\n", 404, R"({"error":"unknown endpoint","method":"PATCH","path":"/paths"})"},
      {"GET /a%22b HTTP/1.1\r\n\r\n", 404, R"({"error":"unknown endpoint","method":"GET","path":"/a\"b"})"},
  };
  test::LoopbackSocket client(mcp.server.port()); // one kept-alive connection for all
  for (const auto& c : cases) {
    ASSERT_TRUE(client.send(c.request)) << c.request;
    const std::string reply = client.readReply(test::kHangGuard);
    EXPECT_EQ(reply.substr(0, 12), "HTTP/1.1 " + std::to_string(c.status)) << c.request << reply;
    EXPECT_EQ(bodyOf(reply), c.body) << c.request;
  }
  // HEAD: the reply's head only, its length as the body would have.
  ASSERT_TRUE(client.send("HEAD /paths HTTP/1.1\r\nConnection: close\r\n\r\n"));
  const std::string head = client.readReply(test::kHangGuard);
  EXPECT_NE(head.find(" 404 "), std::string::npos) << head;
  EXPECT_TRUE(bodyOf(head).empty()) << head;
  EXPECT_TRUE(client.closed());
}

TEST(McpServer, ABodyAfterOneHundredContinueAndPipelinedRequestsInOrder)
{
  test::LoopbackInterface mcp(echo);
  test::LoopbackSocket client(mcp.server.port());
  ASSERT_TRUE(client.send("POST /thread HTTP/1.1\r\nContent-Type: application/json\r\nContent-Length: 2\r\n"
                          "Expect: 100-continue\r\n\r\n"));
  EXPECT_EQ(client.readReply(test::kHangGuard), "HTTP/1.1 100 Continue\r\n\r\n");
  ASSERT_TRUE(client.send("{}"));
  EXPECT_EQ(bodyOf(client.readReply(test::kHangGuard)), R"({"method":"POST","path":"\/thread","body":"{}"})");

  // Three requests in one write: three replies in their order; HTTP/1.0 closes after its reply.
  ASSERT_TRUE(client.send("GET /1 HTTP/1.1\r\n\r\nPOST /2 HTTP/1.1\r\nContent-Type: application/json\r\n"
                          "Transfer-Encoding: chunked\r\n\r\n1\r\n[\r\n1\r\n]\r\n0\r\n\r\nGET /3 HTTP/1.0\r\n\r\n"));
  EXPECT_EQ(bodyOf(client.readReply(test::kHangGuard)), R"({"method":"GET","path":"\/1","body":""})");
  EXPECT_EQ(bodyOf(client.readReply(test::kHangGuard)), R"({"method":"POST","path":"\/2","body":"[]"})");
  const std::string last = client.readReply(test::kHangGuard);
  EXPECT_EQ(bodyOf(last), R"({"method":"GET","path":"\/3","body":""})");
  EXPECT_NE(last.find("Connection: close"), std::string::npos) << last;
  EXPECT_TRUE(client.closedWithin(test::kHangGuard));
}

// One kind of deadline short, the others far beyond the hang guard: what the short one closes
// and what stays open shows which deadline applies to which client, however slow the machine.
McpServerLimits limitsWithShort(std::chrono::milliseconds McpServerLimits::*deadline)
{
  McpServerLimits limits;
  limits.requestHead = limits.requestBody = limits.idle = 10 * test::kHangGuard;
  limits.*deadline = 300ms;
  return limits;
}

const std::string kHeadBegun = "GET / HT";
const std::string kBodyBegun = "POST / HTTP/1.1\r\nContent-Type: application/json\r\nContent-Length: 9\r\n\r\n{";

TEST(McpServer, SlowAndIdleClientsAreClosedAtTheirDeadlines)
{
  struct Case {
    const char* name;
    std::chrono::milliseconds McpServerLimits::*deadline;
    bool closesIdle, closesHead, closesBody;
  };
  const Case cases[] = {
      {"idle deadline", &McpServerLimits::idle, true, false, false},
      {"head deadline", &McpServerLimits::requestHead, false, true, false},
      {"body deadline", &McpServerLimits::requestBody, false, false, true},
  };
  for (const Case& c : cases) {
    test::LoopbackInterface mcp(echo, limitsWithShort(c.deadline));
    test::LoopbackSocket idle(mcp.server.port()), head(mcp.server.port()), body(mcp.server.port());
    ASSERT_TRUE(head.send(kHeadBegun));
    ASSERT_TRUE(body.send(kBodyBegun));
    // The one that closes goes first; the others, opened earlier or with it, are still open then.
    test::LoopbackSocket& closing = c.closesIdle ? idle : c.closesHead ? head : body;
    EXPECT_TRUE(closing.closedWithin(test::kHangGuard)) << c.name;
    EXPECT_EQ(idle.closedWithin(0ms), c.closesIdle) << c.name << ": nothing sent";
    EXPECT_EQ(head.closedWithin(0ms), c.closesHead) << c.name << ": a head begun";
    EXPECT_EQ(body.closedWithin(0ms), c.closesBody) << c.name << ": a body begun";
  }

  test::LoopbackInterface mcp(echo, limitsWithShort(&McpServerLimits::requestHead));
  const int port = mcp.server.port();
  // A head trickled a byte at a time is closed at the head's deadline, however steady the trickle:
  // long before the whole head is sent (a byte each 20 ms, 4 s in all).
  test::LoopbackSocket trickler(port);
  const std::string head = "GET / HTTP/1.1\r\nX-Slow: " + std::string(200, 'a');
  size_t at = 0;
  while (at < head.size() && trickler.send(head.substr(at++, 1)) && !trickler.closedWithin(20ms)) {
  }
  EXPECT_TRUE(trickler.closed());
  EXPECT_LT(at, head.size()) << "closed while the head was still coming";
}

// Between requests the idle time counts; waiting for the main thread nothing does.
TEST(McpServer, AConnectionWaitingForTheWindowIsNeverIdle)
{
  test::LoopbackInterface mcp(echo, limitsWithShort(&McpServerLimits::idle));
  const int port = mcp.server.port();
  test::LoopbackSocket kept(port);
  ASSERT_TRUE(kept.send("GET /a HTTP/1.1\r\n\r\n"));
  EXPECT_NE(kept.readReply(test::kHangGuard).find(" 200 "), std::string::npos);
  EXPECT_TRUE(kept.closedWithin(test::kHangGuard));
  mcp.mainThread.setPaused(true);
  test::LoopbackSocket waiting(port);
  ASSERT_TRUE(waiting.send("GET /b HTTP/1.1\r\n\r\n"));
  // A connection opened after this one goes idle and is closed; the waiting one stays open.
  test::LoopbackSocket later(port);
  EXPECT_TRUE(later.closedWithin(test::kHangGuard));
  EXPECT_FALSE(waiting.closedWithin(0ms));
  mcp.mainThread.setPaused(false);
  EXPECT_EQ(bodyOf(waiting.readReply(test::kHangGuard)), R"({"method":"GET","path":"\/b","body":""})");
}

// The server's thread takes connections in and lets them go on its own time: a newcomer that makes
// room is counted only after the one it replaces has closed, so the count is waited for.
bool connectionCountReaches(const test::LoopbackInterface& mcp, size_t count)
{
  const auto end = Clock::now() + test::kHangGuard;
  while (mcp.server.connectionCount() != count && Clock::now() < end) std::this_thread::sleep_for(1ms);
  return mcp.server.connectionCount() == count;
}

TEST(McpServer, AtTheCapTheConnectionIdleTheLongestMakesRoom)
{
  McpServerLimits limits;
  limits.requestHead = limits.requestBody = limits.idle = 10 * test::kHangGuard; // only the cap closes
  limits.maxConnections = 3;
  test::LoopbackInterface mcp(echo, limits);
  const int port = mcp.server.port();
  auto admitted = [&](size_t count) { return connectionCountReaches(mcp, count); };
  test::LoopbackSocket slow(port); // the oldest, but its request has begun
  ASSERT_TRUE(slow.send("GET / HT"));
  ASSERT_TRUE(admitted(1));
  test::LoopbackSocket first(port);
  ASSERT_TRUE(admitted(2));
  test::LoopbackSocket second(port);
  ASSERT_TRUE(admitted(3));

  test::LoopbackSocket newcomer(port);
  ASSERT_TRUE(newcomer.send("GET /new HTTP/1.1\r\n\r\n"));
  EXPECT_NE(newcomer.readReply(test::kHangGuard).find(" 200 "), std::string::npos);
  EXPECT_TRUE(first.closedWithin(test::kHangGuard));
  EXPECT_FALSE(second.closedWithin(100ms));
  EXPECT_FALSE(slow.closedWithin(100ms));
  EXPECT_LE(mcp.server.connectionCount(), 3u);

  // With none idle, the request begun the longest ago gives way.
  ASSERT_TRUE(second.send("G"));
  ASSERT_TRUE(newcomer.send("G"));
  test::LoopbackSocket last(port);
  ASSERT_TRUE(last.send("GET /last HTTP/1.1\r\n\r\n"));
  EXPECT_NE(last.readReply(test::kHangGuard).find(" 200 "), std::string::npos);
  EXPECT_TRUE(slow.closedWithin(test::kHangGuard));
}

// Slow and idle clients hold no thread and delay nobody: a normal request is answered while
// every slow head is still coming and none is cut off (their deadlines lie beyond the hang guard).
// How fast it is answered is measured by the automation benchmarks.
TEST(McpServer, SixtyFourTricklingAndFiveHundredIdleClientsDelayNoOne)
{
  McpServerLimits limits;
  limits.requestHead = limits.requestBody = limits.idle = 10 * test::kHangGuard;
  test::LoopbackInterface mcp(echo, limits);
  const int port = mcp.server.port();
  const int threadsBefore = test::processThreadCount();

  std::vector<std::unique_ptr<test::LoopbackSocket>> tricklers;
  std::vector<std::unique_ptr<test::LoopbackSocket>> idle;
  for (int i = 0; i < 64; ++i) {
    tricklers.push_back(std::make_unique<test::LoopbackSocket>(port));
    ASSERT_TRUE(tricklers.back()->send("G"));
  }
  for (int i = 0; i < 500; ++i) {
    idle.push_back(std::make_unique<test::LoopbackSocket>(port));
    ASSERT_TRUE(idle.back()->ok());
  }
  // Once the server has taken every connection in, the oldest idle ones have made room.
  const size_t cap = McpServerLimits{}.maxConnections;
  const size_t madeRoom = tricklers.size() + idle.size() - cap;
  ASSERT_TRUE(idle[madeRoom - 1]->closedWithin(test::kHangGuard));
  EXPECT_TRUE(connectionCountReaches(mcp, cap)) << mcp.server.connectionCount();
  EXPECT_FALSE(idle[madeRoom]->closedWithin(0ms));

  // One header byte from each slow client between the polls for the normal reply; their heads
  // are far longer than the attempts last, so they are still coming when each reply arrives.
  const std::string head = "ET / HTTP/1.1\r\nX-Slow: " + std::string(6000, 'a');
  size_t at = 0;
  auto trickle = [&] {
    for (auto& t : tricklers) EXPECT_TRUE(t->send(head.substr(at, 1)));
    ++at;
  };
  for (int attempt = 0; attempt < 3; ++attempt) {
    trickle();
    test::LoopbackSocket normal(port);
    ASSERT_TRUE(normal.send("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
    const auto sent = Clock::now();
    std::string reply;
    while (reply.empty() && Clock::now() - sent < test::kHangGuard && at < head.size()) {
      reply = normal.takeReply(5ms);
      trickle();
    }
    EXPECT_EQ(bodyOf(reply), R"({"method":"GET","path":"\/","body":""})") << "attempt " << attempt << ": " << reply;
    EXPECT_LT(at, head.size()) << "attempt " << attempt << ": answered while the slow heads were still coming";
    for (auto& t : tricklers) EXPECT_FALSE(t->closedWithin(0ms)) << "attempt " << attempt << ": nor cut off";
  }
  EXPECT_EQ(test::processThreadCount(), threadsBefore);
  EXPECT_LE(mcp.server.connectionCount(), cap);
}

} // namespace
} // namespace skivora

// Fetching texts for the update check from a local server: a 200 body as UTF-8 (Latin-1 turned
// into UTF-8, a byte-order mark dropped); another status fails with its code; only http and
// https addresses are fetched (file:// and ftp:// make no request); a body over the limit, a
// server that stalls and one that trickles fail within the limits, while the server still holds
// them; up to 5 redirects are followed, a sixth or one to another kind of address fails; a
// cancel from another thread ends a stalled request while the server still holds it.
#include "shell/HttpGetText.h"

#include "support/LocalHttpServer.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

using namespace skivora;
using namespace std::chrono_literals;

namespace {

class HttpGetTextTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    auto& s = m_server.server;
    s.Get("/hello", [](const httplib::Request&, httplib::Response& r) { r.set_content("latest=30800", "text/plain"); });
    s.Get("/latin1", [](const httplib::Request&, httplib::Response& r) {
      r.set_content("caf\xE9", "text/plain; charset=ISO-8859-1");
    });
    s.Get("/bom", [](const httplib::Request&, httplib::Response& r) {
      r.set_content("\xEF\xBB\xBF\xE3\x81\x82", "text/plain; charset=utf-8");
    });
    s.Get("/missing", [](const httplib::Request&, httplib::Response& r) {
      r.status = 404;
      r.set_content("not here", "text/plain");
    });
    s.Get("/big",
          [](const httplib::Request&, httplib::Response& r) { r.set_content(std::string(5000, 'x'), "text/plain"); });
    s.Get("/stall", [this](const httplib::Request&, httplib::Response& r) {
      ++m_server.arrivals;
      m_server.stall(kStall);
      ++m_stallsAnswered;
      r.set_content("late", "text/plain");
    });
    s.Get("/trickle", [this](const httplib::Request&, httplib::Response& r) {
      r.set_chunked_content_provider("text/plain", [this](size_t, httplib::DataSink& sink) {
        if (m_server.released()) return false;
        std::this_thread::sleep_for(50ms);
        sink.write("x", 1);
        return true;
      });
    });
    s.Get(R"(/hop/(\d+))", [this](const httplib::Request& req, httplib::Response& r) {
      const int n = std::stoi(req.matches[1]);
      if (n == 0)
        r.set_content("arrived", "text/plain");
      else
        r.set_redirect(n % 2 ? "/hop/" + std::to_string(n - 1) : m_server.url("/hop/" + std::to_string(n - 1)));
    });
    s.Get("/to-file", [](const httplib::Request&, httplib::Response& r) { r.set_redirect("file:///etc/passwd"); });
    m_server.start();
  }

  // Far longer than any limit under test: a request that ends while the handler still stalls
  // was ended by the client, however slow the machine.
  static constexpr std::chrono::seconds kStall{30};
  std::atomic<int> m_stallsAnswered = 0;
  test::LocalHttpServer m_server;
};

} // namespace

TEST_F(HttpGetTextTest, BodyOfAnAnswerOf200AsUtf8)
{
  EXPECT_EQ(HttpGetText(m_server.url("/hello"), 1000), "latest=30800");
  EXPECT_EQ(HttpGetText(m_server.url("/latin1"), 1000), "caf\xC3\xA9");
  EXPECT_EQ(HttpGetText(m_server.url("/bom"), 1000), "\xE3\x81\x82");
}

TEST_F(HttpGetTextTest, OtherStatusFailsWithItsCode)
{
  try {
    HttpGetText(m_server.url("/missing"), 1000);
    FAIL() << "a 404 gave a text";
  } catch (const HttpError& e) {
    EXPECT_STREQ(e.what(), "Failed to retrieve content. Status code: 404");
  }
}

TEST_F(HttpGetTextTest, OnlyWebAddressesAreFetched)
{
  const std::string hostPort = "127.0.0.1:" + std::to_string(m_server.port());
  for (const std::string& address :
       std::vector<std::string>{"file:///etc/passwd", "ftp://" + hostPort + "/hello", std::string("/hello"),
                                "javascript:alert(1)", "http://user@" + hostPort + "/hello", std::string("")})
    EXPECT_THROW(HttpGetText(address, 1000), HttpError) << address;
  EXPECT_EQ(m_server.requests(), 0);
}

TEST_F(HttpGetTextTest, BodyOverTheLimitIsDropped)
{
  EXPECT_THROW(HttpGetText(m_server.url("/big"), 1000), HttpError);
  EXPECT_EQ(HttpGetText(m_server.url("/big"), 5000).size(), 5000u);
}

TEST_F(HttpGetTextTest, StallingAndTricklingServersAreDroppedWithinTheLimit)
{
  HttpLimits limits;
  limits.whole = 300ms;
  // The trickle goes on until the server is released, so only the limit can end it.
  for (const char* path : {"/stall", "/trickle"}) {
    EXPECT_THROW(HttpGetText(m_server.url(path), 1 << 20, limits), HttpError) << path;
    EXPECT_FALSE(m_server.released()) << path;
  }
  EXPECT_EQ(m_server.arrivals, 1);
  EXPECT_EQ(m_stallsAnswered, 0) << "the stalled request was given up before its answer";
}

TEST_F(HttpGetTextTest, FiveRedirectsAreFollowedAndNoMore)
{
  EXPECT_EQ(HttpGetText(m_server.url("/hop/5"), 1000), "arrived");
  EXPECT_THROW(HttpGetText(m_server.url("/hop/6"), 1000), HttpError);
  EXPECT_THROW(HttpGetText(m_server.url("/to-file"), 1000), HttpError);
}

TEST_F(HttpGetTextTest, CancelEndsAStalledRequestAtOnce)
{
  HttpCancel cancel;
  std::thread canceller([&] {
    while (m_server.arrivals == 0) std::this_thread::sleep_for(5ms);
    cancel.cancel();
  });
  HttpLimits limits;
  limits.whole = 2 * kStall; // only the cancel can end the request before the answer comes
  EXPECT_THROW(HttpGetText(m_server.url("/stall"), 1000, limits, &cancel), HttpError);
  EXPECT_EQ(m_stallsAnswered, 0) << "the request ended while the server still held it";
  canceller.join();
  EXPECT_THROW(HttpGetText(m_server.url("/hello"), 1000, {}, &cancel), HttpError) << "a cancelled task starts nothing";
}

// The hand-off between connection threads and the window's thread: each reply reaches the
// thread that asked, and a burst of requests wakes the window's thread once, a request queued
// while it drains the queue running in the same pass. While the window is busy the reads run and
// the changes wait; a request that waits past the patience is refused and never runs.
#include "automation/McpHandOff.h"

#include "support/HangGuard.h"

#include <atomic>
#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace skivora {
namespace {

using namespace std::chrono_literals;

// Stands for the window's thread: counts its wake-ups; the test runs the waiting requests itself.
class CountingMainThread final : public McpMainThread {
public:
  void wake() override { ++wakes; }
  std::atomic<int> wakes = 0;
};

McpReply pathReply(const McpRequest& r)
{
  return {200, r.path};
}

bool waitUntilWaiting(const McpHandOff& handOff, size_t count)
{
  const auto end = std::chrono::steady_clock::now() + test::kHangGuard;
  while (handOff.waitingCount() != count) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

std::future<McpReply> sendAsync(McpHandOff& handOff, const std::string& path, const std::string& method = "GET")
{
  return std::async(std::launch::async, [&handOff, path, method] { return handOff.handle({method, path, ""}); });
}

TEST(McpHandOff, ABurstWakesTheMainThreadOnceAndEachReplyReachesItsSender)
{
  CountingMainThread main;
  McpHandOff handOff(main);
  for (int burst = 1; burst <= 2; ++burst) {
    std::vector<std::future<McpReply>> replies;
    for (int i = 0; i < 3; ++i)
      replies.push_back(sendAsync(handOff, "/" + std::to_string(burst) + "/" + std::to_string(i)));
    ASSERT_TRUE(waitUntilWaiting(handOff, 3));
    EXPECT_EQ(main.wakes, burst) << "one wake-up per burst";
    handOff.runPending(pathReply);
    for (int i = 0; i < 3; ++i) {
      const McpReply reply = replies[size_t(i)].get();
      EXPECT_EQ(reply.status, 200);
      EXPECT_EQ(reply.body, "/" + std::to_string(burst) + "/" + std::to_string(i));
    }
    EXPECT_EQ(handOff.waitingCount(), 0u);
  }
  EXPECT_EQ(main.wakes, 2) << "the queue found empty, the next request wakes the main thread again";
}

TEST(McpHandOff, ARequestQueuedWhileTheQueueDrainsRunsInTheSamePassWithoutAWakeUp)
{
  CountingMainThread main;
  McpHandOff handOff(main);
  auto first = sendAsync(handOff, "/first");
  ASSERT_TRUE(waitUntilWaiting(handOff, 1));
  std::future<McpReply> second;
  int ran = 0;
  handOff.runPending([&](const McpRequest& r) {
    if (++ran == 1) {
      second = sendAsync(handOff, "/second");
      EXPECT_TRUE(waitUntilWaiting(handOff, 1));
    }
    return pathReply(r);
  });
  EXPECT_EQ(ran, 2);
  EXPECT_EQ(first.get().body, "/first");
  EXPECT_EQ(second.get().body, "/second");
  EXPECT_EQ(main.wakes, 1);
}

TEST(McpHandOff, ShuttingDownAnswersEveryWaitingSender503)
{
  CountingMainThread main;
  McpHandOff handOff(main);
  std::vector<std::future<McpReply>> replies;
  for (int i = 0; i < 3; ++i) replies.push_back(sendAsync(handOff, "/" + std::to_string(i)));
  ASSERT_TRUE(waitUntilWaiting(handOff, 3));
  handOff.shutDown();
  for (auto& reply : replies) {
    ASSERT_EQ(reply.wait_for(test::kHangGuard), std::future_status::ready);
    const McpReply r = reply.get();
    EXPECT_EQ(r.status, 503);
    EXPECT_EQ(r.body, R"({"error":"shutting down"})");
  }
}

TEST(McpHandOff, WhileTheWindowIsBusyTheReadsRunAndTheChangesWaitInTheirOrder)
{
  CountingMainThread main;
  McpHandOff handOff(main);
  const std::vector<std::pair<std::string, std::string>> sent = {
      {"POST", "/shapes/line"}, {"GET", "/doc"}, {"DELETE", "/shapes/7"}, {"get", "/paths"},
      {"PUT", "/shapes/7"},     {"HEAD", "/"},   {"POST", "/ruler"}};
  std::vector<std::future<McpReply>> replies;
  for (const auto& [method, path] : sent) {
    replies.push_back(sendAsync(handOff, path, method));
    ASSERT_TRUE(waitUntilWaiting(handOff, replies.size())); // keeps the order of arrival
  }
  std::vector<std::string> ran;
  const McpHandOff::Runner run = [&](const McpRequest& r) {
    ran.push_back(r.method + " " + r.path);
    return pathReply(r);
  };
  handOff.runPending(run, McpHandOff::Runs::ReadsOnly);
  EXPECT_EQ(ran, (std::vector<std::string>{"GET /doc", "get /paths", "HEAD /"}));
  EXPECT_EQ(handOff.waitingCount(), 4u);
  for (const size_t read : {1u, 3u, 5u}) EXPECT_EQ(replies[read].get().body, sent[read].second);

  ran.clear();
  handOff.runPending(run);
  EXPECT_EQ(ran, (std::vector<std::string>{"POST /shapes/line", "DELETE /shapes/7", "PUT /shapes/7", "POST /ruler"}));
  for (const size_t change : {0u, 2u, 4u, 6u}) EXPECT_EQ(replies[change].get().status, 200);
}

// The runner holds the first request until the second, queued behind it, has its answer: the
// request that has begun runs to its end, the one that could not begin is refused.
TEST(McpHandOff, ARequestThatCannotBeginWithinThePatienceIsRefusedAndNeverRuns)
{
  CountingMainThread main;
  McpHandOff handOff(main, 20ms);
  auto first = sendAsync(handOff, "/first", "POST");
  ASSERT_TRUE(waitUntilWaiting(handOff, 1));
  std::future<McpReply> second;
  std::vector<std::string> ran;
  handOff.runPending([&](const McpRequest& r) {
    ran.push_back(r.path);
    second = sendAsync(handOff, "/second", "POST");
    EXPECT_EQ(second.wait_for(test::kHangGuard), std::future_status::ready);
    return pathReply(r);
  });
  const McpReply refused = second.get();
  EXPECT_EQ(refused.status, 503);
  EXPECT_EQ(refused.body, R"({"error":"window busy"})");
  EXPECT_GT(refused.retryAfterSeconds, 0);
  EXPECT_EQ(first.get().body, "/first");

  // A change held by a busy window is refused too, and is gone from the queue for good.
  auto held = sendAsync(handOff, "/held", "PUT");
  ASSERT_EQ(held.wait_for(test::kHangGuard), std::future_status::ready);
  EXPECT_EQ(held.get().status, 503);
  handOff.runPending([&](const McpRequest& r) {
    ran.push_back(r.path);
    return pathReply(r);
  });
  EXPECT_EQ(ran, std::vector<std::string>{"/first"});
  EXPECT_EQ(handOff.waitingCount(), 0u);

  // The queue found empty, the next request wakes the main thread again.
  const int wakes = main.wakes;
  auto next = sendAsync(handOff, "/next");
  EXPECT_EQ(next.get().status, 503);
  EXPECT_EQ(main.wakes, wakes + 1);
  handOff.shutDown();
}

} // namespace
} // namespace skivora

// The hand-off between connection threads and the window's thread: each reply reaches the
// thread that asked, and a burst of requests wakes the window's thread once, a request queued
// while it drains the queue running in the same pass.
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

std::future<McpReply> sendAsync(McpHandOff& handOff, const std::string& path)
{
  return std::async(std::launch::async, [&handOff, path] { return handOff.handle({"GET", path, ""}); });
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

} // namespace
} // namespace skivora

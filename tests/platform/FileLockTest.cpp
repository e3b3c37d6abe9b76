// The lock copies of the program take turns by: one holder at a time (another holder in the same
// process waits too), waiting has an end, the lock goes when its holder does, even one killed,
// a lock file that cannot be made leaves the caller unlocked and says why, and a lock file removed
// under a waiter is taken again under its name.
#include "platform/FileLock.h"

#include "support/TestEnvironment.h"

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace skivora;
using namespace std::chrono_literals;

TEST(FileLock, OneHolderAtATimeAndTheWaitEnds)
{
  const auto lockFile = test::makeScratchFolder("file-lock") / ".list.lock";
  std::optional<FileLock> first(std::in_place, lockFile, 0ms);
  ASSERT_EQ(first->outcome(), FileLock::Outcome::Locked);
  EXPECT_EQ(FileLock(lockFile, 20ms).outcome(), FileLock::Outcome::Busy);
  first.reset();
  EXPECT_EQ(FileLock(lockFile, 0ms).outcome(), FileLock::Outcome::Locked);
}

TEST(FileLock, AKilledHolderLetsGo)
{
  const auto lockFile = test::makeScratchFolder("file-lock-killed") / ".list.lock";
  int taken[2];
  ASSERT_EQ(::pipe(taken), 0);
  const pid_t holder = ::fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    const FileLock lock(lockFile, 0ms);
    const char ok = lock.locked() ? 1 : 0;
    if (::write(taken[1], &ok, 1) != 1) ::_exit(1);
    for (;;) ::pause(); // holds the lock until killed
  }
  char ok = 0;
  ASSERT_EQ(::read(taken[0], &ok, 1), 1);
  ::close(taken[0]);
  ::close(taken[1]);
  ASSERT_EQ(ok, 1);
  EXPECT_EQ(FileLock(lockFile, 20ms).outcome(), FileLock::Outcome::Busy);
  ::kill(holder, SIGKILL);
  int status = 0;
  ::waitpid(holder, &status, 0);
  EXPECT_EQ(FileLock(lockFile, 0ms).outcome(), FileLock::Outcome::Locked);
}

TEST(FileLock, ALockFileThatCannotBeMadeLeavesTheCallerUnlocked)
{
  const FileLock lock(test::makeScratchFolder("file-lock-no-folder") / "missing" / ".list.lock", 0ms);
  EXPECT_EQ(lock.outcome(), FileLock::Outcome::Unlocked);
  EXPECT_EQ(lock.error(), ENOENT);
}

// A holder that removes the lock file before letting go (a sweep of leftovers) never leaves a
// waiter holding a lock on a file no longer under its name, which a third copy would not see.
TEST(FileLock, AWaiterTakesTheLockFileThatIsUnderItsNameNow)
{
  const auto lockFile = test::makeScratchFolder("file-lock-removed") / ".list.lock";
  auto holder = std::make_unique<FileLock>(lockFile, 0ms);
  ASSERT_TRUE(holder->locked());
  std::optional<FileLock> waiter;
  std::thread waiting([&] { waiter.emplace(lockFile, 2000ms); });
  std::this_thread::sleep_for(50ms);
  std::filesystem::remove(lockFile);
  holder.reset();
  waiting.join();
  ASSERT_TRUE(waiter->locked());
  ASSERT_TRUE(std::filesystem::exists(lockFile));
  EXPECT_EQ(FileLock(lockFile, 0ms).outcome(), FileLock::Outcome::Busy) << "a third copy sees the waiter's lock";
}

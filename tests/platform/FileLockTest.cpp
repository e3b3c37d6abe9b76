// The lock copies of the program take turns by: one holder at a time (another holder in the same
// process waits too), waiting has an end, the lock goes when its holder does, even one killed,
// and a lock file that cannot be made says so.
#include "platform/FileLock.h"

#include "support/TestEnvironment.h"

#include <cerrno>
#include <csignal>
#include <gtest/gtest.h>
#include <optional>
#include <sys/wait.h>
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

TEST(FileLock, ALockFileThatCannotBeMadeFails)
{
  const FileLock lock(test::makeScratchFolder("file-lock-no-folder") / "missing" / ".list.lock", 0ms);
  EXPECT_EQ(lock.outcome(), FileLock::Outcome::Failed);
  EXPECT_EQ(lock.error(), ENOENT);
}

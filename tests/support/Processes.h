#pragma once
// Several processes over one folder, as several copies of the program are: forked from the test
// program, each prepares (starts up), and all are then let go at the same moment.
#include <cstdio>
#include <exception>
#include <functional>
#include <signal.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace skivora::test {

// Runs prepare(i) and then body(i) in `count` child processes; no child runs body before every
// child has finished prepare. Waits for all of them and returns how many failed (threw, or ended
// otherwise than by returning). A child never returns into the test program.
inline int runInProcessesAtOnce(int count, const std::function<void(int)>& prepare,
                                const std::function<void(int)>& body)
{
  int ready[2];
  int go[2];
  if (::pipe(ready) != 0 || ::pipe(go) != 0) return count;
  std::fflush(nullptr); // nothing buffered is written twice
  std::vector<pid_t> children;
  for (int i = 0; i < count; ++i) {
    const pid_t pid = ::fork();
    if (pid < 0) break;
    if (pid == 0) {
      ::close(ready[0]);
      ::close(go[1]);
      int status = 0;
      // On a thread of its own: a forked process shares the parent's per-thread random state, so
      // each process would otherwise make the same GUIDs as the others.
      std::thread work([&] {
        try {
          if (prepare) prepare(i);
          char one = 1;
          if (::write(ready[1], &one, 1) != 1) ::_exit(3);
          char none;
          while (::read(go[0], &none, 1) > 0) {
          } // the parent closing its end lets every child go at once
          body(i);
        } catch (const std::exception& e) {
          std::fprintf(stderr, "process %d: %s\n", i, e.what());
          status = 1;
        } catch (...) {
          status = 2;
        }
      });
      work.join();
      ::_exit(status);
    }
    children.push_back(pid);
  }
  ::close(ready[1]);
  ::close(go[0]);
  char one;
  for (size_t n = 0; n < children.size() && ::read(ready[0], &one, 1) == 1; ++n) {
  }
  ::close(go[1]);
  ::close(ready[0]);
  int failed = count - int(children.size());
  for (const pid_t pid : children) {
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failed;
  }
  return failed;
}

// One child process running body, which may tell the parent it reached a point (signalReady) and
// is then killed with SIGKILL, as a crash or "kill -9" ends a copy of the program mid-write.
class ChildProcess {
public:
  explicit ChildProcess(const std::function<void()>& body)
  {
    int ready[2];
    if (::pipe(ready) != 0) return;
    std::fflush(nullptr);
    m_pid = ::fork();
    if (m_pid == 0) {
      ::close(ready[0]);
      readyFd() = ready[1];
      try {
        body();
      } catch (const std::exception& e) {
        std::fprintf(stderr, "child: %s\n", e.what());
        ::_exit(1);
      }
      ::_exit(0);
    }
    ::close(ready[1]);
    m_ready = ready[0];
  }
  ~ChildProcess()
  {
    kill();
    if (m_ready >= 0) ::close(m_ready);
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // In the child: the parent's waitReady returns true.
  static void signalReady()
  {
    const char one = 1;
    if (::write(readyFd(), &one, 1) != 1) ::_exit(3);
  }
  // False when the child ended before it signalled.
  bool waitReady()
  {
    char one;
    return m_pid > 0 && ::read(m_ready, &one, 1) == 1;
  }
  void kill()
  {
    if (m_pid <= 0) return;
    ::kill(m_pid, SIGKILL);
    int status = 0;
    ::waitpid(m_pid, &status, 0);
    m_pid = -1;
  }

private:
  static int& readyFd()
  {
    static int fd = -1;
    return fd;
  }
  pid_t m_pid = -1;
  int m_ready = -1;
};

} // namespace skivora::test

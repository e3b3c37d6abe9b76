#pragma once
// Several processes over one folder, as several copies of the program are: forked from the test
// program, each prepares (starts up), and all are then let go at the same moment.
#include <cstdio>
#include <exception>
#include <functional>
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

} // namespace skivora::test

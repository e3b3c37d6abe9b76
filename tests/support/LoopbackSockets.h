#pragma once
// Raw client connections to a port on 127.0.0.1, for what an HTTP client library would not
// send (a head byte by byte, two Host fields, a declared body that never comes) and for
// watching when the server closes a connection. Every wait is bounded.
#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <dirent.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace skivora::test {

class LoopbackSocket {
public:
  using Clock = std::chrono::steady_clock;

  explicit LoopbackSocket(int port)
  {
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(uint16_t(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (m_fd >= 0 && ::connect(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
      ::close(m_fd);
      m_fd = -1;
    }
    int yes = 1;
    if (m_fd >= 0) ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof(yes));
  }
  ~LoopbackSocket()
  {
    if (m_fd >= 0) ::close(m_fd);
  }
  LoopbackSocket(const LoopbackSocket&) = delete;
  LoopbackSocket& operator=(const LoopbackSocket&) = delete;

  bool ok() const { return m_fd >= 0; }

  // False when the server has closed the connection (or reset it).
  bool send(std::string_view bytes)
  {
    while (!bytes.empty()) {
      const ssize_t n = ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n <= 0) return false;
      bytes.remove_prefix(size_t(n));
    }
    return true;
  }

  // One whole reply: its head and the body its Content-Length announces; what came when the
  // server closed or the time ran out otherwise.
  std::string readReply(std::chrono::milliseconds timeout)
  {
    const auto end = Clock::now() + timeout;
    for (;;) {
      if (const size_t whole = wholeReplyLength(); whole > 0) {
        std::string reply = m_pending.substr(0, whole);
        m_pending.erase(0, whole);
        return reply;
      }
      if (!receive(end)) return std::exchange(m_pending, {});
    }
  }

  // A whole reply when one has come by now (waiting at most `wait` for more).
  std::string takeReply(std::chrono::milliseconds wait = std::chrono::milliseconds(0))
  {
    receive(Clock::now() + wait);
    const size_t whole = wholeReplyLength();
    if (whole == 0) return {};
    std::string reply = m_pending.substr(0, whole);
    m_pending.erase(0, whole);
    return reply;
  }

  // Whether the server closes the connection within the time; what it sent is dropped.
  bool closedWithin(std::chrono::milliseconds timeout)
  {
    const auto end = Clock::now() + timeout;
    while (receive(end)) {
    }
    return m_closed;
  }

  // The server closed the connection at the last read.
  bool closed() const { return m_closed; }

private:
  int m_fd = -1;
  std::string m_pending;
  bool m_closed = false;

  // Reads what is there within the time; false when the time ran out or the server closed.
  bool receive(Clock::time_point end)
  {
    if (m_fd < 0 || m_closed) return false;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    pollfd p{m_fd, POLLIN, 0};
    if (::poll(&p, 1, int(std::max<int64_t>(left, 0))) <= 0) return false;
    char buf[16384];
    const ssize_t n = ::recv(m_fd, buf, sizeof(buf), 0);
    if (n <= 0) {
      m_closed = true;
      return false;
    }
    m_pending.append(buf, size_t(n));
    return true;
  }

  size_t wholeReplyLength() const
  {
    const size_t headEnd = m_pending.find("\r\n\r\n");
    if (headEnd == std::string::npos) return 0;
    size_t length = 0;
    const std::string_view head(m_pending.data(), headEnd);
    if (const size_t at = head.find("Content-Length: "); at != std::string_view::npos)
      length = size_t(std::strtoul(m_pending.c_str() + at + 16, nullptr, 10));
    if (head.find(" 204 ") != std::string_view::npos || head.find(" 100 ") != std::string_view::npos) length = 0;
    return m_pending.size() >= headEnd + 4 + length ? headEnd + 4 + length : 0;
  }
};

// The threads of this process.
inline int processThreadCount()
{
  int count = 0;
  if (DIR* dir = ::opendir("/proc/self/task")) {
    while (const dirent* entry = ::readdir(dir))
      if (entry->d_name[0] != '.') ++count;
    ::closedir(dir);
  }
  return count;
}

} // namespace skivora::test

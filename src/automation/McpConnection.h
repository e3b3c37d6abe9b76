#pragma once
// One connection of the automation server, driven by the server's one thread: it reads a
// request head and body into a parser without ever blocking, applies the guards as soon as the
// head is complete, passes the request on, writes the reply when it comes back, and waits for
// the next request. Every phase has its deadline; a connection past it is closed. Only the
// server includes this header.
#include "automation/McpServer.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace skivora {

class McpConnection;
struct McpRequestHead;

// What a connection needs of its server.
class McpConnectionHost {
public:
  virtual ~McpConnectionHost() = default;
  virtual const McpServerLimits& limits() const = 0;
  // Passes a request on; its reply comes back through McpConnection::reply on the server's
  // thread with the request's number.
  virtual void serve(McpRequest request, const std::shared_ptr<McpConnection>& connection, uint64_t number) = 0;
  // The connection has closed: the server lets go of it.
  virtual void closed(McpConnection& connection) = 0;
};

class McpConnection final : public std::enable_shared_from_this<McpConnection> {
public:
  using Clock = std::chrono::steady_clock;
  using Socket = boost::asio::ip::tcp::socket;

  enum class Phase {
    Idle,      // no request begun: new, or kept alive after a reply
    Head,      // the request head arrives
    Body,      // the body arrives
    Waiting,   // the request has been passed on
    Writing,   // the reply goes out
    Lingering, // the reply went out before the whole request came in: the rest is read and dropped
    Closed,
  };

  McpConnection(Socket socket, McpConnectionHost& host);
  McpConnection(const McpConnection&) = delete;
  McpConnection& operator=(const McpConnection&) = delete;

  void start();
  // The reply to the request of that number; nothing unless it is the one waiting (the
  // connection may have closed or moved on meanwhile).
  void reply(uint64_t number, McpReply reply);
  // The server stops: a reply being written gets at most `grace` more, everything else closes.
  void stop(std::chrono::milliseconds grace);
  void close();

  Phase phase() const { return m_phase; }
  // When the present phase began.
  Clock::time_point phaseStart() const { return m_phaseStart; }

private:
  using Parser = boost::beast::http::request_parser<boost::beast::http::string_body>;

  Socket m_socket;
  boost::asio::steady_timer m_deadline;
  McpConnectionHost& m_host;
  boost::beast::flat_buffer m_input;
  std::optional<Parser> m_parser;
  Phase m_phase = Phase::Idle;
  Clock::time_point m_phaseStart = Clock::now();
  std::string m_output;
  bool m_keepAlive = true;
  bool m_headOnly = false; // a HEAD request: the reply's head without its body
  bool m_stopping = false;
  bool m_http10 = false;
  uint64_t m_requestNumber = 0;
  size_t m_droppedBytes = 0;
  size_t m_headUsed = 0; // bytes of the present head the parser has taken

  void enter(Phase phase, std::chrono::milliseconds deadline);
  void armDeadline(std::chrono::milliseconds after);
  void beginIdle();
  void read();
  void onRead(const boost::system::error_code& error, size_t bytes);
  void parse();
  bool feedParser(boost::system::error_code& error, size_t& used);
  bool parseHead();
  bool parseBody();
  McpRequestHead head() const;
  bool requestLineTooLong() const;
  void dispatch();
  void refuse(McpReply reply);
  void takeRequestLine();
  void write(const McpReply& reply, bool preflight = false);
  void writeContinue();
  void onWritten(const boost::system::error_code& error);
  void linger();
};

} // namespace skivora

#include "automation/McpConnection.h"

#include "automation/McpHttpRules.h"
#include "platform/AsciiText.h"

#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/status.hpp>
#include <limits>
#include <string_view>

namespace skivora {
namespace {

namespace net = boost::asio;
namespace http = boost::beast::http;
using boost::system::error_code;

// Reads are small until a body comes: an idle or slow connection keeps little memory.
constexpr size_t kHeadReadChunk = 2 * 1024;
constexpr size_t kBodyReadChunk = 64 * 1024;
// The request line: the target, the method and the version around it.
constexpr size_t kMaxRequestLine = kMcpMaxTargetBytes + 64;
// What a lingering connection may still send before it is cut off.
constexpr size_t kMaxDroppedBytes = 4 * kMcpMaxBodyBytes;

std::string_view text(boost::beast::string_view view)
{
  return {view.data(), view.size()};
}

} // namespace

McpConnection::McpConnection(Socket socket, McpConnectionHost& host)
    : m_socket(std::move(socket)), m_deadline(m_socket.get_executor()), m_host(host)
{
}

void McpConnection::start()
{
  beginIdle();
}

void McpConnection::armDeadline(std::chrono::milliseconds after)
{
  m_deadline.expires_after(after);
  m_deadline.async_wait([weak = weak_from_this()](const error_code& error) {
    if (error) return;
    const auto self = weak.lock();
    // A deadline moved on after this wait was already due is not this one.
    if (!self || self->m_deadline.expiry() > Clock::now()) return;
    self->close();
  });
}

void McpConnection::enter(Phase phase, std::chrono::milliseconds deadline)
{
  m_phase = phase;
  m_phaseStart = Clock::now();
  armDeadline(deadline);
}

void McpConnection::beginIdle()
{
  m_parser.emplace();
  m_parser->header_limit(uint32_t(kMcpMaxHeadBytes));
  // The declared length is judged from the head; the chunked body gets its limit there too.
  m_parser->body_limit(std::numeric_limits<uint64_t>::max());
  m_headOnly = false;
  m_http10 = false;
  m_headUsed = 0;
  if (m_input.size() > 0) {
    // The next request came in behind the last one.
    enter(Phase::Head, m_host.limits().requestHead);
    parse();
    return;
  }
  enter(Phase::Idle, m_host.limits().idle);
  read();
}

void McpConnection::read()
{
  const size_t chunk = m_phase == Phase::Body ? kBodyReadChunk : kHeadReadChunk;
  m_socket.async_read_some(m_input.prepare(chunk), [self = shared_from_this()](const error_code& error, size_t bytes) {
    self->onRead(error, bytes);
  });
}

void McpConnection::onRead(const error_code& error, size_t bytes)
{
  if (m_phase == Phase::Closed) return;
  if (error) return close();
  m_input.commit(bytes);
  if (m_phase == Phase::Lingering) {
    m_droppedBytes += m_input.size();
    m_input.clear();
    if (m_droppedBytes > kMaxDroppedBytes) return close();
    return read();
  }
  if (m_phase == Phase::Idle) enter(Phase::Head, m_host.limits().requestHead);
  parse();
}

void McpConnection::parse()
{
  for (;;) {
    if (m_phase == Phase::Head) {
      if (!parseHead()) return;
    } else if (m_phase == Phase::Body) {
      if (!parseBody()) return;
    } else {
      return;
    }
  }
}

// True when there is more to parse now; false when it has begun to wait for something.
// Puts what has arrived into the parser; false when nothing had arrived and a read is under way.
bool McpConnection::feedParser(error_code& error, size_t& used)
{
  if (m_input.size() == 0) {
    read();
    return false;
  }
  used = m_parser->put(m_input.data(), error);
  m_input.consume(used);
  return true;
}

bool McpConnection::parseHead()
{
  error_code error;
  size_t used = 0;
  if (!feedParser(error, used)) return false;
  m_headUsed += used;
  if (error == http::error::need_more) {
    if (requestLineTooLong()) {
      refuse(McpTargetTooLongReply());
      return false;
    }
    read();
    return false;
  }
  if (error == http::error::header_limit) {
    refuse(requestLineTooLong() ? McpTargetTooLongReply() : McpHeadTooLargeReply());
    return false;
  }
  if (error) {
    refuse(McpMalformedRequestReply());
    return false;
  }
  if (!m_parser->is_header_done()) {
    if (used > 0) return true;
    read();
    return false;
  }
  takeRequestLine();
  if (auto refusal = McpRefusalOfHead(head())) {
    refuse(*refusal);
    return false;
  }
  if (m_parser->is_done()) {
    dispatch();
    return false;
  }
  m_parser->body_limit(uint64_t(kMcpMaxBodyBytes));
  enter(Phase::Body, m_host.limits().requestBody);
  const auto& message = m_parser->get();
  if (!m_http10 && equalsIgnoringAsciiCase(text(message[http::field::expect]), "100-continue")) {
    writeContinue();
    return false;
  }
  return true;
}

bool McpConnection::parseBody()
{
  if (m_parser->is_done()) {
    dispatch();
    return false;
  }
  error_code error;
  size_t used = 0;
  if (!feedParser(error, used)) return false;
  if (error == http::error::body_limit) {
    refuse(McpBodyTooLargeReply());
    return false;
  }
  if (error && error != http::error::need_more) {
    refuse(McpMalformedRequestReply());
    return false;
  }
  if (error || used == 0) {
    if (m_parser->is_done()) return true;
    read();
    return false;
  }
  return true;
}

McpRequestHead McpConnection::head() const
{
  const auto& message = m_parser->get();
  McpRequestHead head;
  head.method = std::string(message.method_string());
  head.target = std::string(message.target());
  for (const auto& field : message) {
    if (field.name() == http::field::host)
      head.hosts.emplace_back(field.value());
    else if (field.name() == http::field::origin)
      head.hasOrigin = true;
  }
  if (const auto length = m_parser->content_length()) head.contentLength = *length;
  return head;
}

// Whether the request line seen so far (the head not yet parsed) is longer than any accepted.
bool McpConnection::requestLineTooLong() const
{
  if (m_headUsed > 0) return false; // the request line has been taken
  const std::string_view seen(static_cast<const char*>(m_input.data().data()), m_input.size());
  const size_t end = seen.find('\n');
  return (end == std::string_view::npos ? seen.size() : end) > kMaxRequestLine;
}

// What the reply depends on besides its status: HTTP/1.0, and HEAD, whose reply has no body.
void McpConnection::takeRequestLine()
{
  const auto& message = m_parser->get();
  m_http10 = message.version() < 11;
  m_headOnly = equalsIgnoringAsciiCase(text(message.method_string()), "HEAD");
}

void McpConnection::dispatch()
{
  auto& message = m_parser->get();
  m_keepAlive = m_parser->keep_alive() && !m_stopping;
  McpRequest request{std::string(message.method_string()), McpPathOfTarget(text(message.target())),
                     std::move(message.body())};
  m_phase = Phase::Waiting;
  m_phaseStart = Clock::now();
  // However long the main thread takes (a modal dialog holds it), the client waits for its reply.
  m_deadline.expires_at(Clock::time_point::max());
  const uint64_t number = ++m_requestNumber;
  // The pre-flight that a web page's script would send: answered here, with nothing it allows.
  if (equalsIgnoringAsciiCase(request.method, "OPTIONS")) return write({204, {}}, true);
  m_host.serve(std::move(request), shared_from_this(), number);
}

void McpConnection::reply(uint64_t number, McpReply reply)
{
  if (m_phase != Phase::Waiting || number != m_requestNumber) return;
  write(reply);
}

// A request refused before it was read whole: the connection lives on only when nothing of the
// request is left unread.
void McpConnection::refuse(McpReply reply)
{
  const bool whole = m_parser->is_header_done() && m_parser->is_done();
  m_keepAlive = whole && m_parser->keep_alive() && !m_stopping;
  if (!m_parser->is_header_done()) m_headOnly = false;
  write(reply);
}

void McpConnection::write(const McpReply& reply, bool preflight)
{
  std::string& out = m_output;
  out.clear();
  out += "HTTP/1.1 ";
  out += std::to_string(reply.status);
  out += ' ';
  const std::string_view reason = text(http::obsolete_reason(http::int_to_status(unsigned(reply.status))));
  out.append(reason.data(), reason.size());
  out += "\r\n";
  if (preflight) {
    out += "Access-Control-Allow-Methods: GET, POST, OPTIONS\r\n";
    out += "Access-Control-Allow-Headers: Content-Type\r\n";
  }
  if (reply.retryAfterSeconds > 0) {
    out += "Retry-After: ";
    out += std::to_string(reply.retryAfterSeconds);
    out += "\r\n";
  }
  const bool hasBody = reply.status != 204;
  if (hasBody) {
    out += "Content-Type: ";
    out += kMcpContentType;
    out += "\r\nContent-Length: ";
    out += std::to_string(reply.body.size());
    out += "\r\n";
  }
  if (!m_keepAlive)
    out += "Connection: close\r\n";
  else if (m_http10)
    out += "Connection: keep-alive\r\n";
  out += "\r\n";
  if (hasBody && !m_headOnly) out += reply.body;

  enter(Phase::Writing, m_host.limits().reply);
  net::async_write(m_socket, net::buffer(m_output),
                   [self = shared_from_this()](const error_code& error, size_t) { self->onWritten(error); });
}

void McpConnection::writeContinue()
{
  m_output = "HTTP/1.1 100 Continue\r\n\r\n";
  net::async_write(m_socket, net::buffer(m_output), [self = shared_from_this()](const error_code& error, size_t) {
    if (self->m_phase == Phase::Closed) return;
    if (error) return self->close();
    self->parse();
  });
}

void McpConnection::onWritten(const error_code& error)
{
  if (m_phase == Phase::Closed) return;
  if (error || m_stopping) return close();
  m_output.clear();
  if (!m_keepAlive) return linger();
  beginIdle();
}

// The reply is out and the connection ends. Closing at once with unread input would reset it,
// and a client still sending its body would lose the reply; so the sending side is shut and
// what still comes is dropped, until the client closes or for a bounded time and amount.
void McpConnection::linger()
{
  error_code ignored;
  m_socket.shutdown(Socket::shutdown_send, ignored);
  m_input.clear();
  m_droppedBytes = 0;
  enter(Phase::Lingering, m_host.limits().linger);
  read();
}

void McpConnection::stop(std::chrono::milliseconds grace)
{
  m_stopping = true;
  if (m_phase != Phase::Writing) return close();
  m_keepAlive = false;
  if (m_deadline.expiry() > Clock::now() + grace) armDeadline(grace);
}

void McpConnection::close()
{
  if (m_phase == Phase::Closed) return;
  m_phase = Phase::Closed;
  error_code ignored;
  m_deadline.cancel();
  m_socket.close(ignored);
  m_host.closed(*this);
}

} // namespace skivora

#include "automation/McpServer.h"

#include "automation/McpConnection.h"
#include "automation/McpValues.h"

#include <algorithm>
#include <atomic>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/address_v4.hpp>
#include <boost/asio/post.hpp>
#include <list>
#include <pthread.h>
#include <thread>

namespace skivora {
namespace {

namespace net = boost::asio;
using tcp = net::ip::tcp;
using boost::system::error_code;

// Accepting failed (no file descriptors left): tried again after this rather than at once.
constexpr std::chrono::milliseconds kAcceptRetry{50};
// A reply being written when the server stops gets at most this long.
constexpr std::chrono::milliseconds kStopGrace{1000};

// Which connection makes room for a newcomer: one lingering after its reply, else the one idle
// the longest, else the one whose request has been arriving the longest. Connections whose
// request is being served or answered are never taken.
int evictionRank(McpConnection::Phase phase)
{
  switch (phase) {
  case McpConnection::Phase::Lingering:
    return 0;
  case McpConnection::Phase::Idle:
    return 1;
  case McpConnection::Phase::Head:
  case McpConnection::Phase::Body:
    return 2;
  default:
    return -1;
  }
}

} // namespace

struct TSKMCPServer::Impl final : McpConnectionHost {
  int port = 0;
  TSKMCPHandler handler;
  TSKMCPAsyncHandler asyncHandler;
  McpServerLimits serverLimits;

  // Shared with the reply sinks handed out, which may outlive a run of the server.
  std::shared_ptr<net::io_context> io;
  std::unique_ptr<tcp::acceptor> acceptor;
  std::unique_ptr<net::steady_timer> acceptRetry;
  std::list<std::shared_ptr<McpConnection>> connections; // in order of arrival
  std::atomic<size_t> connectionCount = 0;
  std::thread thread;
  int boundPort = 0;
  bool stopping = false; // server thread only

  const McpServerLimits& limits() const override { return serverLimits; }

  void serve(McpRequest request, const std::shared_ptr<McpConnection>& connection, uint64_t number) override
  {
    try {
      if (asyncHandler) {
        std::weak_ptr<McpConnection> weak = connection;
        asyncHandler(std::move(request), [io = io, weak, number](McpReply reply) {
          net::post(*io, [weak, number, reply = std::move(reply)]() mutable {
            if (const auto c = weak.lock()) c->reply(number, std::move(reply));
          });
        });
      } else if (handler) {
        connection->reply(number, handler(request));
      } else {
        connection->reply(number, {500, McpErrorReply("no handler bound")});
      }
    } catch (const std::exception& e) {
      connection->reply(number, {500, McpErrorReply(e.what())});
    } catch (...) {
      connection->reply(number, {500, McpErrorReply("unexpected failure")});
    }
  }

  void closed(McpConnection& connection) override
  {
    const auto it = std::find_if(connections.begin(), connections.end(),
                                 [&](const std::shared_ptr<McpConnection>& c) { return c.get() == &connection; });
    if (it == connections.end()) return;
    connections.erase(it);
    --connectionCount;
  }

  void accept()
  {
    acceptor->async_accept(*io, [this](const error_code& error, tcp::socket socket) {
      if (stopping || error == net::error::operation_aborted) return;
      if (error) {
        acceptRetry->expires_after(kAcceptRetry);
        acceptRetry->async_wait([this](const error_code& e) {
          if (!e && !stopping) accept();
        });
        return;
      }
      admit(std::move(socket));
      accept();
    });
  }

  void admit(tcp::socket socket)
  {
    if (connections.size() >= serverLimits.maxConnections && !makeRoom()) return; // closed unserved
    error_code ignored;
    // Replies go out in one write each; no waiting for an acknowledgement in between.
    socket.set_option(tcp::no_delay(true), ignored);
    auto connection = std::make_shared<McpConnection>(std::move(socket), *this);
    connections.push_back(connection);
    ++connectionCount;
    connection->start();
  }

  bool makeRoom()
  {
    std::shared_ptr<McpConnection> victim;
    for (const auto& c : connections) {
      const int rank = evictionRank(c->phase());
      if (rank < 0) continue;
      if (!victim || rank < evictionRank(victim->phase()) ||
          (rank == evictionRank(victim->phase()) && c->phaseStart() < victim->phaseStart()))
        victim = c;
    }
    if (!victim) return false;
    victim->close();
    return true;
  }

  void stopOnServerThread()
  {
    stopping = true;
    error_code ignored;
    acceptor->close(ignored);
    acceptRetry->cancel();
    const auto all = connections;
    for (const auto& c : all) c->stop(std::min(kStopGrace, serverLimits.reply));
  }
};

TSKMCPServer::TSKMCPServer(int port, TSKMCPHandler handler, McpServerLimits limits) : m(std::make_unique<Impl>())
{
  m->port = port;
  m->handler = std::move(handler);
  m->serverLimits = limits;
}

TSKMCPServer::TSKMCPServer(int port, TSKMCPAsyncHandler handler, McpServerLimits limits) : m(std::make_unique<Impl>())
{
  m->port = port;
  m->asyncHandler = std::move(handler);
  m->serverLimits = limits;
}

TSKMCPServer::~TSKMCPServer()
{
  Stop();
}

void TSKMCPServer::Start()
{
  if (m->io) return;
  auto io = std::make_shared<net::io_context>(1);
  auto acceptor = std::make_unique<tcp::acceptor>(*io);
  const tcp::endpoint endpoint(net::ip::address_v4::loopback(), uint16_t(m->port));
  error_code error;
  acceptor->open(endpoint.protocol(), error);
  // SO_REUSEADDR only, so that a restart binds at once; never SO_REUSEPORT, with which a second
  // window would bind the same port and the kernel would split the requests between two
  // documents.
  if (!error) acceptor->set_option(tcp::acceptor::reuse_address(true), error);
  if (!error) acceptor->bind(endpoint, error);
  if (!error) acceptor->listen(tcp::acceptor::max_listen_connections, error);
  if (error) throw McpServerError("The automation interface cannot listen on 127.0.0.1:" + std::to_string(m->port));

  m->boundPort = acceptor->local_endpoint().port();
  m->acceptRetry = std::make_unique<net::steady_timer>(*io);
  m->acceptor = std::move(acceptor);
  m->io = io;
  m->stopping = false;
  m->accept();
  m->thread = std::thread([io] {
    pthread_setname_np(pthread_self(), "automation");
    for (;;) {
      try {
        io->run();
        return;
      } catch (const std::exception&) {
        // One connection's failure (memory) ends that step only; the others go on being served.
      }
    }
  });
}

void TSKMCPServer::Stop()
{
  if (!m->io) return;
  net::post(*m->io, [impl = m.get()] { impl->stopOnServerThread(); });
  m->thread.join();
  m->connections.clear();
  m->connectionCount = 0;
  m->acceptRetry.reset();
  m->acceptor.reset();
  m->io.reset();
}

bool TSKMCPServer::isListening() const
{
  return m->io != nullptr;
}

int TSKMCPServer::port() const
{
  return m->io ? m->boundPort : m->port;
}

size_t TSKMCPServer::connectionCount() const
{
  return m->connectionCount;
}

} // namespace skivora

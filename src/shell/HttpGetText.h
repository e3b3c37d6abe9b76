#pragma once
// Fetching a text over the web for the update check: http and https only (certificates checked
// against the system's store), a few redirects to http or https, time limits for connecting and
// for the whole request, and a limit on the body, past which reading stops.
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>

namespace skivora {

struct HttpLimits {
  std::chrono::milliseconds connect{10000};
  std::chrono::milliseconds whole{60000}; // from the first connection to the last byte
  int maxRedirects = 5;
};

// A request that gave no text; the message says why.
class HttpError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Stops a request running on another thread: its connection is shut, and it fails at once.
class HttpCancel {
public:
  void cancel();
  bool cancelled() const;

  // The request's own way to stop; the request clears it before it ends.
  void attach(std::function<void()> stop);
  void detach();

private:
  mutable std::mutex m_mutex;
  bool m_cancelled = false;
  std::function<void()> m_stop;
};

// The address with each blank written as "%20", as a request sends it.
std::string EncodeBlanksInAddress(std::string_view address);

// The body of a GET of the address, as UTF-8 (a Latin-1 body is converted, a byte-order mark
// dropped). Blanks in the address are sent as "%20". Throws HttpError: for an address that is not http or https, a
// failed connection, a status other than 200 ("Failed to retrieve content. Status code: <code>"), a body longer than
// maxBytes, too many redirects or one to another kind of address, the time limit, or a cancel.
std::string HttpGetText(const std::string& address, uint64_t maxBytes, const HttpLimits& limits = {},
                        HttpCancel* cancel = nullptr);

} // namespace skivora

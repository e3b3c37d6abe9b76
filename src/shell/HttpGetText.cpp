/*
 * Fetches a text over http or https within limits on time, size and redirects. HttpGetText()
 * splits the address, sends a GET through a fresh client, puts each redirect target through
 * splitAddress() again and returns the final body as UTF-8; the failures it detects are thrown as
 * HttpError. While a request runs, a second thread watches the deadline and the caller's
 * HttpCancel and stops the client, so a blocked call can be ended from outside. HttpCancel keeps
 * its flag and stop function behind one mutex.
 */
#include "shell/HttpGetText.h"

#include "shell/MakerAddresses.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <filesystem>
#include <httplib.h>
#include <optional>
#include <thread>

namespace skivora {

namespace {

// Debian's store of trusted certificates.
constexpr const char* kSystemCertificates = "/etc/ssl/certs/ca-certificates.crt";
constexpr const char* kSystemCertificateFolder = "/etc/ssl/certs";
// How often a waiting request looks at its time limit and its cancel.
constexpr std::chrono::milliseconds kWatchSlice{50};

// The unsigned char matters: tolower() is undefined for the negative values that plain char can
// give for bytes above 0x7F.
std::string lower(std::string_view text)
{
  std::string s(text);
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return s;
}

struct WebAddress {
  std::string origin; // "http://host:port"
  std::string path;   // "/..." with its query
  bool https = false;
};

// After the scheme, "host:8080?x=1#top" gives an origin ending in "host:8080" and the path
// "/?x=1": the part from '#' on is cut off and a missing leading slash is added.
std::optional<WebAddress> splitAddress(const std::string& given)
{
  const std::string address = EncodeBlanksInAddress(given);
  if (!isWebAddress(address)) return std::nullopt;
  const size_t schemeEnd = address.find("://");
  WebAddress a;
  a.https = lower(address.substr(0, schemeEnd)) == "https";
  const size_t hostStart = schemeEnd + 3;
  // npos becomes the address length, so an address that ends with its host leaves an empty path.
  const size_t hostEnd = std::min(address.find_first_of("/?#", hostStart), address.size());
  const std::string authority = address.substr(hostStart, hostEnd - hostStart);
  if (authority.find('@') != std::string::npos) return std::nullopt; // no credentials in addresses
  a.origin = (a.https ? "https://" : "http://") + authority;
  a.path = address.substr(hostEnd);
  if (const size_t hash = a.path.find('#'); hash != std::string::npos) a.path.resize(hash);
  if (a.path.empty() || a.path.front() != '/') a.path.insert(0, "/");
  return a;
}

// Where a redirect leads; nullopt for another kind of address.
std::optional<std::string> redirectTarget(const WebAddress& from, const std::string& location)
{
  // The lower-case copy serves only the tests; the returned address keeps its spelling, since
  // paths can depend on case.
  const std::string l = lower(location);
  if (l.rfind("http://", 0) == 0 || l.rfind("https://", 0) == 0) return location;
  if (l.rfind("//", 0) == 0) return (from.https ? "https:" : "http:") + location;
  if (l.find("://") != std::string::npos) return std::nullopt;
  if (!location.empty() && location.front() == '/') return from.origin + location;
  if (location.find(':') != std::string::npos) return std::nullopt; // "file:x", "javascript:x"
  // The search for the last '/' runs backwards from the '?', so slashes in the query do not count.
  // From "/a/b?x=/c" the target "d" becomes "/a/d".
  const std::string folder = from.path.substr(0, from.path.find_last_of('/', from.path.find('?')) + 1);
  return from.origin + folder + location;
}

// The body as UTF-8: Latin-1 bodies converted, a byte-order mark dropped.
std::string asUtf8(std::string body, const std::string& contentType)
{
  const std::string type = lower(contentType);
  if (const size_t at = type.find("charset="); at != std::string::npos) {
    std::string charset = type.substr(at + 8);
    charset = charset.substr(0, charset.find_first_of("; "));
    charset.erase(std::remove(charset.begin(), charset.end(), '"'), charset.end());
    if (charset == "iso-8859-1" || charset == "latin1" || charset == "latin-1") {
      std::string utf8;
      utf8.reserve(body.size());
      for (const unsigned char c : body) {
        if (c < 0x80) {
          utf8 += char(c);
        } else {
          // Latin-1 codes equal the first 256 of Unicode, so two bytes are enough: 0xE9 becomes
          // 0xC3 0xA9.
          utf8 += char(0xC0 | c >> 6);
          utf8 += char(0x80 | (c & 0x3F));
        }
      }
      body.swap(utf8);
    }
  }
  if (body.rfind("\xEF\xBB\xBF", 0) == 0) body.erase(0, 3);
  return body;
}

bool isRedirect(int status)
{
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

} // namespace

// An existing %20 is left alone, so encoding an address twice changes nothing.
std::string EncodeBlanksInAddress(std::string_view address)
{
  std::string encoded;
  for (const char c : address) encoded += c == ' ' ? std::string("%20") : std::string(1, c);
  return encoded;
}

// The stop function runs with the mutex held, so detach() waits for a running one, and after
// detach() returns it is not called again.
void HttpCancel::cancel()
{
  const std::lock_guard lock(m_mutex);
  m_cancelled = true;
  if (m_stop) m_stop();
}

bool HttpCancel::cancelled() const
{
  const std::lock_guard lock(m_mutex);
  return m_cancelled;
}

void HttpCancel::attach(std::function<void()> stop)
{
  const std::lock_guard lock(m_mutex);
  m_stop = std::move(stop);
}

void HttpCancel::detach()
{
  const std::lock_guard lock(m_mutex);
  m_stop = nullptr;
}

std::string HttpGetText(const std::string& address, uint64_t maxBytes, const HttpLimits& limits, HttpCancel* cancel)
{
  // One deadline for the whole chain: a redirect does not restart the clock.
  const auto deadline = std::chrono::steady_clock::now() + limits.whole;
  std::optional<WebAddress> target = splitAddress(address);
  if (!target) throw HttpError("Only http and https addresses are fetched: " + address);
  for (int redirects = 0;; ++redirects) {
    if (cancel && cancel->cancelled()) throw HttpError("The request was cancelled.");
    httplib::Client client(target->origin);
    client.set_connection_timeout(limits.connect);
    client.set_read_timeout(limits.whole);
    client.set_write_timeout(limits.whole);
    // Redirects are handled below, where each target is checked and counted.
    client.set_follow_location(false);
    client.set_keep_alive(false);
    if (target->https) {
      client.enable_server_certificate_verification(true);
      std::error_code ec;
      if (std::filesystem::exists(kSystemCertificates, ec))
        client.set_ca_cert_path(kSystemCertificates, kSystemCertificateFolder);
    }

    // The watch shuts the connection at the time limit or on a cancel, wherever the request waits.
    std::mutex watchMutex;
    std::condition_variable watchWake;
    bool finished = false;
    std::atomic<bool> timedOut = false;
    // The thread uses these locals by reference, so it must be joined before they go out of scope.
    std::thread watch([&] {
      std::unique_lock lock(watchMutex);
      while (!finished) {
        const bool late = std::chrono::steady_clock::now() >= deadline;
        if (late || (cancel && cancel->cancelled())) {
          timedOut = late;
          client.stop(); // again each slice: it shuts what is open at the time
        }
        watchWake.wait_for(lock, kWatchSlice);
      }
    });
    const auto endWatch = [&] {
      {
        const std::lock_guard lock(watchMutex);
        finished = true;
      }
      watchWake.notify_all();
      if (watch.joinable()) watch.join();
    };

    int status = 0;
    std::string location, contentType, body;
    bool tooLarge = false;
    httplib::Result result{nullptr, httplib::Error::Unknown};
    try {
      result = client.Get(
          target->path.c_str(), httplib::Headers{},
          [&](const httplib::Response& response) {
            // Copied out here because result carries no response once a callback has returned
            // false.
            status = response.status;
            location = response.get_header_value("Location");
            contentType = response.get_header_value("Content-Type");
            return status == 200; // the body of anything else is not read
          },
          [&](const char* data, size_t length) {
            // Tested before appending, so a body of exactly maxBytes passes and one byte more
            // stops the transfer.
            if (body.size() + length > maxBytes) {
              tooLarge = true;
              return false;
            }
            body.append(data, length);
            return true;
          });
    } catch (...) {
      // Destroying a thread that is still joinable ends the program, so the watch is joined before
      // anything is thrown.
      endWatch();
      throw HttpError("The request failed.");
    }
    endWatch();

    // These causes are tested before result, which would report them only as a general failure.
    if (cancel && cancel->cancelled()) throw HttpError("The request was cancelled.");
    if (timedOut) throw HttpError("The request took too long: " + address);
    if (tooLarge) throw HttpError("The reply is longer than " + std::to_string(maxBytes) + " bytes: " + address);
    if (isRedirect(status) && !location.empty()) {
      // With maxRedirects 3, three redirects are followed and the fourth throws.
      if (redirects >= limits.maxRedirects) throw HttpError("Too many redirects: " + address);
      const std::optional<std::string> next = redirectTarget(*target, location);
      target = next ? splitAddress(*next) : std::nullopt;
      if (!target) throw HttpError("A redirect leads to an address that is not http or https: " + location);
      continue;
    }
    // A status of 0 means that no reply header arrived; the test of result below reports that
    // case.
    if (status != 0 && status != 200)
      throw HttpError("Failed to retrieve content. Status code: " + std::to_string(status));
    if (!result) throw HttpError("The request failed: " + httplib::to_string(result.error()));
    return asUtf8(std::move(body), contentType);
  }
}

} // namespace skivora

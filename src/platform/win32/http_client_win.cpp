// WinHTTP in its asynchronous mode: the sending thread waits for each step in short slices, so
// that it can ask `should_stop` and watch the time-outs while nothing arrives, and close the
// request at once when either says so. Redirects are followed here rather than by WinHTTP,
// which would send the Authorization header on to any host.
#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "platform/http_client.h"
#include "platform/http_redirect.h"
#include "platform/network_address.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_error.h"

namespace platform::http {
namespace {

using Clock = std::chrono::steady_clock;

// Size of the read buffer, and so the upper bound of one read and of one piece passed to on_chunk.
constexpr DWORD kChunkSize = 64 * 1024;
// Longest sleep between two looks at should_stop and the time limits while a call is pending.
constexpr auto kWaitSlice = std::chrono::milliseconds(200);

// WinHTTP's own codes have no system message on every system; the ones a user meets get a text.
std::string winhttp_error_text(DWORD code) {
  switch (code) {
    case ERROR_WINHTTP_TIMEOUT:
    case WSAETIMEDOUT:  // Wine passes on the socket's own code
      return "The operation timed out";
    case ERROR_WINHTTP_NAME_NOT_RESOLVED: return "Could not resolve the server's name";
    case ERROR_WINHTTP_CANNOT_CONNECT: return "Failed to connect to the server";
    case ERROR_WINHTTP_CONNECTION_ERROR: return "The connection to the server was reset";
    case ERROR_WINHTTP_INVALID_SERVER_RESPONSE: return "The server's answer could not be read";
    case ERROR_WINHTTP_SECURE_FAILURE: return "The secure channel could not be set up";
    case ERROR_WINHTTP_SECURE_CERT_CN_INVALID: return "The server's certificate is for another name";
    case ERROR_WINHTTP_SECURE_CERT_DATE_INVALID: return "The server's certificate has expired";
    case ERROR_WINHTTP_SECURE_INVALID_CA: return "The server's certificate is not trusted";
    case ERROR_WINHTTP_UNRECOGNIZED_SCHEME: return "Only http and https addresses are supported";
    case ERROR_WINHTTP_INVALID_URL: return "The address is not a valid URL";
    default: return win32::error_text(code);
  }
}

// Closes its handle once, at the end of its scope; it cannot be copied, since two owners would
// close the same handle twice.
class InternetHandle {
 public:
  explicit InternetHandle(HINTERNET handle = nullptr) : handle_(handle) {}
  InternetHandle(const InternetHandle&) = delete;
  InternetHandle& operator=(const InternetHandle&) = delete;
  ~InternetHandle() {
    if (handle_ != nullptr) WinHttpCloseHandle(handle_);
  }
  HINTERNET get() const { return handle_; }

 private:
  HINTERNET handle_;
};

// Where one hop of the exchange goes.
struct Target {
  bool secure = false;
  std::wstring host;
  INTERNET_PORT port = 0;
  std::wstring object;  // path and query
};

tl::expected<Target, std::string> crack(const std::string& url) {
  Target target;
  // A fragment is for the client alone and is never sent, so it is cut off before parsing.
  const std::wstring wide = win32::to_wide(url.substr(0, url.find('#')));
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof parts;
  // A length of -1 with a null pointer asks for a pointer into `wide` instead of a copy. The parts
  // are not null-terminated, so they are copied by length below, while `wide` still lives.
  parts.dwSchemeLength = parts.dwHostNameLength = parts.dwUrlPathLength = parts.dwExtraInfoLength =
      static_cast<DWORD>(-1);
  if (!WinHttpCrackUrl(wide.c_str(), static_cast<DWORD>(wide.size()), 0, &parts))
    return tl::unexpected(winhttp_error_text(GetLastError()));
  if (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS) {
    return tl::unexpected(winhttp_error_text(ERROR_WINHTTP_UNRECOGNIZED_SCHEME));
  }
  if (parts.dwHostNameLength == 0) return tl::unexpected(winhttp_error_text(ERROR_WINHTTP_INVALID_URL));
  target.secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
  target.host.assign(parts.lpszHostName, parts.dwHostNameLength);
  target.port = parts.nPort;
  target.object.assign(parts.lpszUrlPath, parts.dwUrlPathLength);
  target.object.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
  // A request line needs a path, so an address with neither path nor query asks for the root.
  if (target.object.empty()) target.object = L"/";
  return target;
}

// The address a Location header names, taken relative to the address that answered.
std::string resolve_location(const Target& base, const std::string& location) {
  // The cases run from most to least complete. With a base object of /a/b?x=1, "/d" gives /d,
  // "?y=2" gives /a/b?y=2 and "c" gives /a/c, each on the base's scheme, host and port. The "//"
  // test must come before the "/" test, which would match it too.
  if (network::has_url_scheme(location)) return location;
  const std::string scheme = base.secure ? "https:" : "http:";
  if (location.starts_with("//")) return scheme + location;
  const std::string origin = scheme + "//" + win32::to_utf8(base.host) + ":" + std::to_string(base.port);
  if (location.starts_with("/")) return origin + location;
  std::string path = win32::to_utf8(base.object);
  path = path.substr(0, path.find('?'));
  if (location.starts_with("?")) return origin + path + location;
  return origin + path.substr(0, path.rfind('/') + 1) + location;
}

// What WinHTTP's callback reports about the one call in flight on a request handle, and the
// buffers that call works on. WinHTTP may finish a call after its handle was closed (Wine lets go
// of a blocked socket only when the socket's own time-out ends), so it holds a share of this
// until it reports the handle closed, and closing never waits for it.
struct CallState {
  // Guards done, error and bytes, which WinHTTP's threads write. The strings are filled or read by
  // the sending thread only while no call is using them.
  std::mutex mutex;
  std::condition_variable changed;
  bool done = false;
  DWORD error = 0;
  DWORD bytes = 0;
  std::wstring headers;
  std::string body;
  std::string chunk = std::string(kChunkSize, '\0');
};
using CallShare = std::shared_ptr<CallState>;

// May run on a WinHTTP thread, or on the sending thread inside the call that starts an operation.
// `context` points to a heap-allocated CallShare that belongs to the request handle, which is why
// this callback is the one to delete it.
void CALLBACK on_status(HINTERNET, DWORD_PTR context, DWORD status, LPVOID info, DWORD length) {
  if (context == 0) return;
  auto* share = reinterpret_cast<CallShare*>(context);
  // The last notification for a handle: nothing touches the buffers after it, so the handle's
  // share can go. If the PendingRequest is already gone, this frees the CallState as well.
  if (status == WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING) {
    delete share;
    return;
  }
  CallState& state = **share;
  std::lock_guard lock(state.mutex);
  switch (status) {
    case WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE:
    case WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE: break;
    // Here the count is behind `info`, while a finished read gives it in `length`.
    case WINHTTP_CALLBACK_STATUS_DATA_AVAILABLE: state.bytes = *static_cast<DWORD*>(info); break;
    case WINHTTP_CALLBACK_STATUS_READ_COMPLETE: state.bytes = length; break;
    case WINHTTP_CALLBACK_STATUS_REQUEST_ERROR: state.error = static_cast<WINHTTP_ASYNC_RESULT*>(info)->dwError; break;
    // Other notifications, such as the handle's creation, complete no call and must not wake the
    // waiter as if they did.
    default: return;
  }
  state.done = true;
  state.changed.notify_all();
}

StreamOutcome failed(FailedAt at, std::string text) {
  return StreamOutcome{StreamEnd::Failed, Failure{at, std::move(text)}};
}

// One request handle, closed (and any call in flight on it abandoned) when this goes.
class PendingRequest {
 public:
  // Keeps a reference to `request`, which must outlive this object. The deadline is an absolute
  // time shared by all hops; none means no overall limit.
  PendingRequest(const Request& request, std::optional<Clock::time_point> deadline)
      : request_(request), deadline_(deadline) {}
  PendingRequest(const PendingRequest&) = delete;
  PendingRequest& operator=(const PendingRequest&) = delete;
  // Does not wait for a call in flight: the share held for the callback keeps the buffers alive
  // until WinHTTP reports the handle closed.
  ~PendingRequest() {
    if (handle_ != nullptr) WinHttpCloseHandle(handle_);
  }

  bool open(HINTERNET connection, const Target& target, Method method) {
    handle_ =
        WinHttpOpenRequest(connection, method == Method::Post ? L"POST" : L"GET", target.object.c_str(), nullptr,
                           WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES, target.secure ? WINHTTP_FLAG_SECURE : 0);
    if (handle_ == nullptr) return false;
    // Set before anything is sent, so that a 3xx answer comes back to stream() instead of being
    // followed inside WinHTTP.
    DWORD no_redirects = WINHTTP_DISABLE_REDIRECTS;
    if (!WinHttpSetOption(handle_, WINHTTP_OPTION_DISABLE_FEATURE, &no_redirects, sizeof no_redirects) ||
        WinHttpSetStatusCallback(handle_, &on_status,
                                 WINHTTP_CALLBACK_FLAG_ALL_COMPLETIONS | WINHTTP_CALLBACK_FLAG_HANDLES,
                                 0) == WINHTTP_INVALID_STATUS_CALLBACK) {
      return false;
    }
    // A second share of the state, owned by the handle once the context option is set. If setting
    // it fails, the callback still sees context 0 and returns early, so the share has to be
    // deleted here.
    auto* share = new CallShare(state_);
    DWORD_PTR context = reinterpret_cast<DWORD_PTR>(share);
    if (WinHttpSetOption(handle_, WINHTTP_OPTION_CONTEXT_VALUE, &context, sizeof context)) return true;
    delete share;
    return false;
  }
  HINTERNET get() const { return handle_; }
  CallState& state() { return *state_; }

  // Starts a call through `start` and waits for its completion; an ended wait is the outcome.
  template <typename Start>
  std::optional<StreamOutcome> run(FailedAt at, std::chrono::milliseconds silence, Start&& start) {
    CallState& state = *state_;
    // Also here: a call may complete within its start (Wine's do), and the wait below not run.
    if (deadline_ && Clock::now() >= *deadline_) return failed(at, winhttp_error_text(ERROR_WINHTTP_TIMEOUT));
    {
      // Cleared before the start, since the completion may arrive before start() returns; clearing
      // afterwards could wipe it out and leave the loop waiting for it.
      std::lock_guard lock(state.mutex);
      state.done = false;
      state.error = 0;
      state.bytes = 0;
    }
    // Called without the mutex: a completion delivered inside start() locks it in on_status, and
    // would deadlock if this thread held it.
    if (!start()) return failed(at, winhttp_error_text(GetLastError()));
    // Counted anew for each call, so a slow body that keeps delivering never runs into it; only
    // the deadline limits the whole exchange.
    const auto silence_end = Clock::now() + silence;
    std::unique_lock lock(state.mutex);
    while (!state.done) {
      if (request_.should_stop) {
        // The caller's function runs unlocked, so a slow one does not hold up the callback. The
        // call may finish meanwhile, hence the second look at `done` before sleeping.
        lock.unlock();
        const bool stop = request_.should_stop();
        lock.lock();
        if (stop) return StreamOutcome{StreamEnd::Cancelled, std::nullopt};
        if (state.done) break;
      }
      const auto now = Clock::now();
      if (deadline_ && now >= *deadline_) return failed(at, winhttp_error_text(ERROR_WINHTTP_TIMEOUT));
      if (now >= silence_end) {
        return failed(at, "No data arrived for " +
                              std::to_string(std::chrono::duration_cast<std::chrono::seconds>(silence).count()) +
                              " seconds");
      }
      // A completion ends the sleep early. Spurious wake-ups do no harm, because the loop tests
      // `done` again.
      state.changed.wait_for(lock, kWaitSlice);
    }
    if (state.error != 0) return failed(at, winhttp_error_text(state.error));
    return std::nullopt;
  }
  // Valid after a run() that returned no outcome: the bytes available after a query, or the bytes
  // read after a read. The next run() resets it to 0.
  DWORD bytes() {
    std::lock_guard lock(state_->mutex);
    return state_->bytes;
  }

 private:
  const Request& request_;
  std::optional<Clock::time_point> deadline_;
  CallShare state_ = std::make_shared<CallState>();
  HINTERNET handle_ = nullptr;
};

ResponseHead read_head(HINTERNET request) {
  ResponseHead head;
  DWORD status = 0;
  DWORD size = sizeof status;
  WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER, WINHTTP_HEADER_NAME_BY_INDEX,
                      &status, &size, WINHTTP_NO_HEADER_INDEX);
  head.status = static_cast<int>(status);
  // The first query has no buffer and fails, but leaves the needed size in bytes, terminator
  // included. The second leaves the size without the terminator, which the resize then cuts off.
  size = 0;
  WinHttpQueryHeaders(request, WINHTTP_QUERY_RAW_HEADERS_CRLF, WINHTTP_HEADER_NAME_BY_INDEX, WINHTTP_NO_OUTPUT_BUFFER,
                      &size, WINHTTP_NO_HEADER_INDEX);
  std::wstring raw(size / sizeof(wchar_t), L'\0');
  if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_RAW_HEADERS_CRLF, WINHTTP_HEADER_NAME_BY_INDEX, raw.data(), &size,
                           WINHTTP_NO_HEADER_INDEX)) {
    return head;
  }
  raw.resize(size / sizeof(wchar_t));
  const std::string text = win32::to_utf8(raw);
  // The first line is the status line.
  for (std::size_t start = text.find("\r\n"); start != std::string::npos && start + 2 < text.size();) {
    // `start` sits on a line break and steps over it. In "HTTP/1.1 200 OK", CRLF, "A: b", CRLF,
    // CRLF the first break is at 15, so the header spans 17 to 21. The closing empty line has no
    // colon and adds nothing.
    start += 2;
    const std::size_t end = std::min(text.find("\r\n", start), text.size());
    const std::string_view line(text.data() + start, end - start);
    if (const auto colon = line.find(':'); colon != std::string_view::npos) {
      std::string_view value = line.substr(colon + 1);
      while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
      head.headers.push_back({std::string(line.substr(0, colon)), std::string(value)});
    }
    start = end;
  }
  if (const auto length = head.header("Content-Length");
      length && !length->empty() &&
      std::all_of(length->begin(), length->end(), [](char c) { return c >= '0' && c <= '9'; })) {
    head.content_length = std::stoull(*length);
  }
  return head;
}

// Each header ends in CRLF, as WinHTTP expects; an empty list gives an empty string, which the
// send replaces by "no additional headers".
std::wstring header_block(const std::vector<Header>& headers) {
  std::string block;
  for (const Header& header : headers) block += header.name + ": " + header.value + "\r\n";
  return win32::to_wide(block);
}

// A limit of 0 becomes 1000 and 30 becomes 30000. A zero would mean no limit at all to
// WinHttpSetTimeouts, and an immediate end to a wait in run().
DWORD milliseconds_at_least_one_second(std::chrono::seconds limit) {
  return static_cast<DWORD>(std::max<std::chrono::seconds::rep>(1, limit.count()) * 1000);
}

}  // namespace

// Each turn of the outer loop is one hop: connect, send, receive the head, then either follow a
// redirect or deliver the body. Failures before the head is accepted are reported as
// FailedAt::Request, later ones as FailedAt::Body. The callbacks run on the calling thread, which
// blocks until the exchange ends.
StreamOutcome stream(const Request& request, const BodyStream& stream) {
  auto first = first_hop(request);
  if (!first) return failed(FailedAt::Request, first.error().text);
  Hop hop = std::move(*first);
  // Fixed once, before the first hop, so redirects share the total time instead of each getting it
  // afresh. A total of 0 sets no deadline.
  std::optional<Clock::time_point> deadline;
  if (request.timeouts.total.count() > 0) deadline = Clock::now() + request.timeouts.total;
  const auto connect_limit = std::chrono::milliseconds(milliseconds_at_least_one_second(request.timeouts.connect));
  const auto read_limit = std::chrono::milliseconds(milliseconds_at_least_one_second(request.timeouts.read));

  // Declared outside the loop, so it outlives the connection and request handles of each hop. The
  // async flag is what makes calls return at once and report through on_status.
  InternetHandle session(WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY, WINHTTP_NO_PROXY_NAME,
                                     WINHTTP_NO_PROXY_BYPASS, WINHTTP_FLAG_ASYNC));
  if (session.get() == nullptr) return failed(FailedAt::Request, winhttp_error_text(GetLastError()));
  // The waits below name a stall themselves; WinHTTP's own receive limit, a little later, is the
  // backstop (at the same limit it won the race and answered a bare time-out).
  const auto backstop = read_limit + std::chrono::seconds(1);
  WinHttpSetTimeouts(session.get(), static_cast<int>(connect_limit.count()), static_cast<int>(connect_limit.count()),
                     static_cast<int>(backstop.count()), static_cast<int>(backstop.count()));

  for (int redirects = 0;; ++redirects) {
    auto target = crack(hop.url);
    if (!target) return failed(FailedAt::Request, target.error());
    InternetHandle connection(WinHttpConnect(session.get(), target->host.c_str(), target->port, 0));
    if (connection.get() == nullptr) return failed(FailedAt::Request, winhttp_error_text(GetLastError()));
    // Declared after `connection`, so the request handle is closed first when the hop ends.
    PendingRequest pending(request, deadline);
    if (!pending.open(connection.get(), *target, hop.method))
      return failed(FailedAt::Request, winhttp_error_text(GetLastError()));
    CallState& call = pending.state();
    // Copied into the shared state, not passed from `hop`: WinHTTP may still read them after this
    // function has returned on a cancel or time-out.
    call.headers = header_block(hop.headers);
    call.body = hop.body;

    // Sending includes resolving the name and connecting, so both limits are added: 10 and 30
    // seconds allow 40 for this step.
    if (auto ended = pending.run(FailedAt::Request, connect_limit + read_limit, [&] {
          return WinHttpSendRequest(pending.get(),
                                    call.headers.empty() ? WINHTTP_NO_ADDITIONAL_HEADERS : call.headers.c_str(),
                                    static_cast<DWORD>(call.headers.size()), call.body.data(),
                                    static_cast<DWORD>(call.body.size()), static_cast<DWORD>(call.body.size()), 0);
        })) {
      return *ended;
    }
    if (auto ended =
            pending.run(FailedAt::Request, read_limit, [&] { return WinHttpReceiveResponse(pending.get(), nullptr); }))
      return *ended;
    const ResponseHead head = read_head(pending.get());

    const auto location = head.header("Location");
    if (location && is_followed_redirect(request, head.status)) {
      // The first redirect is passed as 1. A followed answer's body is not read, and on_head is
      // not called for it; the next turn starts from the updated hop with new handles.
      if (auto followed = follow_redirect(hop, head.status, resolve_location(*target, *location), redirects + 1);
          !followed) {
        return failed(FailedAt::Request, followed.error().text);
      }
      continue;
    }

    if (stream.on_head && !stream.on_head(head)) return StreamOutcome{StreamEnd::Stopped, std::nullopt};
    // A body cut short by a closed connection ends like a whole one in Wine's WinHTTP: the
    // announced length tells them apart.
    std::uint64_t received = 0;
    const auto body_end = [&] {
      // Without an announced length any end counts as whole. With 1000 bytes announced and 600
      // received, the body failed. 204 and 304 have no body, even where a length is given.
      if (head.content_length && received < *head.content_length && head.status != 204 && head.status != 304) {
        return failed(FailedAt::Body, "The connection closed before the whole body arrived");
      }
      return StreamOutcome{};
    };
    for (;;) {
      if (auto ended = pending.run(FailedAt::Body, read_limit,
                                   [&] { return WinHttpQueryDataAvailable(pending.get(), nullptr); }))
        return *ended;
      // What exceeds the buffer stays for the next turn: 100000 available bytes are read as up to
      // 65536 first. Zero means the body has ended.
      const DWORD available = std::min(pending.bytes(), kChunkSize);
      if (available == 0) return body_end();
      if (auto ended = pending.run(FailedAt::Body, read_limit, [&] {
            return WinHttpReadData(pending.get(), call.chunk.data(), available, nullptr);
          })) {
        return *ended;
      }
      const DWORD read = pending.bytes();
      if (read == 0) return body_end();
      received += read;
      // The view points into the buffer the next read overwrites, so on_chunk must copy what it
      // wants to keep.
      if (stream.on_chunk && !stream.on_chunk(std::string_view(call.chunk.data(), read)))
        return StreamOutcome{StreamEnd::Stopped, std::nullopt};
      // Asked here as well, because run() skips its own check when a call is already complete; a
      // fast download might otherwise never notice a cancel.
      if (request.should_stop && request.should_stop()) return StreamOutcome{StreamEnd::Cancelled, std::nullopt};
    }
  }
}

}  // namespace platform::http

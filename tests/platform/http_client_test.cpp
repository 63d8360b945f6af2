// The HTTP client against local servers: what it sends, what it hands back, and how it ends a
// stalled, cancelled or refused exchange.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/http_client.h"
#include "support/loopback_server.h"

namespace {

namespace http = platform::http;
using test_support::LoopbackServer;

// Holds a handler until the test lets it go (or a minute passes), to play a server that stalls.
class Stall {
 public:
  // The predicate is tested before sleeping, so a handler that arrives after release() goes
  // straight on. The result of wait_for is dropped: once the minute is up the handler goes on just
  // as if it had been released.
  void wait() {
    std::unique_lock lock(mutex_);
    released_changed_.wait_for(lock, std::chrono::minutes(1), [&] { return released_; });
  }
  // released_ is never set back to false, so one call frees the handlers waiting now and those
  // that come to wait later.
  void release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    released_changed_.notify_all();
  }

 private:
  // Guards released_, which the test's thread sets and the server's handlers read.
  std::mutex mutex_;
  std::condition_variable released_changed_;
  bool released_ = false;
};

// What the handlers saw, for the test to look at after the exchange. Handlers call record() before
// they fill in the response, so a request that was answered has already been noted when fetch
// returns.
struct Seen {
  std::mutex mutex;
  std::vector<std::string> authorizations;
  // These hold the latest request only, while authorizations gains one entry per request.
  std::string method, body, content_type;
  int requests = 0;
  void record(const httplib::Request& request) {
    std::lock_guard lock(mutex);
    ++requests;
    method = request.method;
    // A missing header is noted as "(none)", so a test can tell it from a header sent with an
    // empty value.
    authorizations.push_back(request.has_header("Authorization") ? request.get_header_value("Authorization")
                                                                 : "(none)");
    body = request.body;
    content_type = request.get_header_value("Content-Type");
  }
};

// Exchanges that should complete keep the client's own time-outs: on a busy machine a second
// can pass before a local server answers. Only a stall test shortens the read time-out.
http::Request with_read_limit(http::Request request, std::chrono::seconds limit) {
  // The request is taken by value: the caller's own is left as it was, and the other time-outs
  // keep their defaults.
  request.timeouts.read = limit;
  return request;
}

TEST(HttpClient, GetAndPostCarryTheirHeadersAndBodies) {
  Seen seen;
  LoopbackServer server([&](httplib::Server& s) {
    s.Get("/thing", [&](const httplib::Request& request, httplib::Response& response) {
      seen.record(request);
      response.set_header("X-Echo", "yes");
      response.set_content("hello", "text/plain");
      // An error status with a body is still a completed exchange: fetch must hand back the 418
      // and "hello" as an answer, not as a failure.
      response.status = 418;
    });
    s.Post("/form", [&](const httplib::Request& request, httplib::Response& response) {
      seen.record(request);
      response.set_content("{}", "application/json");
    });
  });

  http::Request get = http::get_request(server.url("/thing"));
  // The slash in the token must reach the server as it is; a header value is not percent-encoded.
  http::add_bearer(get, "t0k/en");
  auto answer = http::fetch(get);
  ASSERT_TRUE(answer) << answer.error().text;
  EXPECT_EQ(answer->head.status, 418);
  EXPECT_EQ(answer->body, "hello");
  EXPECT_EQ(answer->head.content_length, 5u);
  // Asked for in lower case though the server sent "X-Echo": header names are matched without
  // regard to case.
  EXPECT_EQ(answer->head.header("x-echo"), "yes");
  EXPECT_EQ(seen.authorizations.back(), "Bearer t0k/en");

  auto posted = http::fetch(http::form_post(server.url("/form"), {{"a b", "x&y=z"}, {"code", "4/é+~"}}));
  ASSERT_TRUE(posted) << posted.error().text;
  // In form encoding a space becomes "+", so a real "+" has to become %2B. "é" is two bytes in
  // UTF-8 and gives %C3%A9, and "~" is escaped as well, to %7E. The fields keep the order they
  // were given in.
  EXPECT_EQ(seen.body, "a+b=x%26y%3Dz&code=4%2F%C3%A9%2B%7E");
  EXPECT_EQ(seen.content_type, "application/x-www-form-urlencoded");
  // No token was added to this request, so none may be left over from the GET before it.
  EXPECT_EQ(seen.authorizations.back(), "(none)");
}

// The bearer token follows a redirect on its own origin only.
TEST(HttpClient, AuthorizationIsNotSentAcrossARedirectToAnotherOrigin) {
  // Shared by both servers, so the last entry belongs to whichever landing the redirect led to;
  // the body tells which one that was.
  Seen seen;
  LoopbackServer elsewhere([&](httplib::Server& s) {
    s.Get("/landing", [&](const httplib::Request& request, httplib::Response& response) {
      seen.record(request);
      response.set_content("elsewhere", "text/plain");
    });
  });
  // The other server has to be up before the origin is set up, as the origin's /away handler
  // redirects to this address.
  const std::string elsewhere_url = elsewhere.url("/landing");
  LoopbackServer origin([&](httplib::Server& s) {
    s.Get("/away", [&](const httplib::Request&, httplib::Response& response) { response.set_redirect(elsewhere_url); });
    s.Get("/here", [&](const httplib::Request&, httplib::Response& response) { response.set_redirect("/landing"); });
    // Without a leading slash the reference is resolved against the folder of the current path:
    // from /dir/near it leads to /dir/landing, not to /landing. The two answer with different
    // bodies, so a wrong resolution shows.
    s.Get("/dir/near", [&](const httplib::Request&, httplib::Response& response) { response.set_redirect("landing"); });
    s.Get("/landing", [&](const httplib::Request& request, httplib::Response& response) {
      seen.record(request);
      response.set_content("home", "text/plain");
    });
    s.Get("/dir/landing", [&](const httplib::Request& request, httplib::Response& response) {
      seen.record(request);
      response.set_content("next door", "text/plain");
    });
  });

  for (const auto& [path, body, authorization] :
       {std::tuple{"/away", "elsewhere", "(none)"}, std::tuple{"/here", "home", "Bearer secret"},
        std::tuple{"/dir/near", "next door", "Bearer secret"}}) {
    http::Request request = http::get_request(origin.url(path));
    http::add_bearer(request, "secret");
    auto answer = http::fetch(request);
    ASSERT_TRUE(answer) << answer.error().text;
    EXPECT_EQ(answer->body, body);
    EXPECT_EQ(seen.authorizations.back(), authorization) << path;
  }
}

// Every hop passes the address rule, ten redirects in a row at most, and what a POST carries
// never goes on to another origin.
TEST(HttpClient, RedirectsAreFollowedWithinTheRule) {
  // Counts whatever reaches the other server. It must still be at zero after the last case.
  Seen elsewhere_seen;
  LoopbackServer elsewhere([&](httplib::Server& s) {
    // /token answers POST and GET alike, so a request wrongly sent on is counted whether the
    // client kept the method, as after a 307, or changed it to GET, as after a 303.
    s.Post("/token", [&](const httplib::Request& request, httplib::Response& response) {
      elsewhere_seen.record(request);
      response.set_content(R"({"access_token":"forged"})", "application/json");
    });
    s.Get("/token", [&](const httplib::Request& request, httplib::Response& response) {
      elsewhere_seen.record(request);
      response.set_content(R"({"access_token":"forged"})", "application/json");
    });
  });
  const std::string away = elsewhere.url("/token");
  Seen seen;
  int origin_port = 0;  // known once it listens, before any request
  LoopbackServer origin([&](httplib::Server& s) {
    // Each hop lowers the number by one and 0 answers, so the number in the path is the count of
    // redirects: /hops/10 just fits the limit, and /hops/11 would need an eleventh.
    s.Get(R"(/hops/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
      const int left = std::stoi(request.matches[1]);
      if (left == 0) {
        response.set_content("arrived", "text/plain");
      } else {
        response.set_redirect("/hops/" + std::to_string(left - 1));
      }
    });
    s.Get("/plain-http", [](const httplib::Request&, httplib::Response& response) {
      response.set_redirect("http://192.0.2.1/landing");
    });
    s.Get("/ftp", [](const httplib::Request&, httplib::Response& response) {
      response.set_redirect("ftp://127.0.0.1/landing");
    });
    // The trailing-dot form is resolved by DNS, not as this computer.
    s.Get("/dotted", [&](const httplib::Request&, httplib::Response& response) {
      // The port is the other server's, so a client that took this name for the local computer
      // would be caught by the count in elsewhere_seen.
      response.set_redirect("http://localhost.:" + std::to_string(elsewhere.port()) + "/token");
    });
    s.Get("/named", [&](const httplib::Request&, httplib::Response& response) {
      // The port is read when the request comes, not when the handler is set up, because
      // origin_port is captured by reference and still 0 at that time.
      response.set_redirect("http://LocalHost:" + std::to_string(origin_port) + "/landing");
    });
    // The status to redirect with is taken from the path, so one handler serves the 303, 307 and
    // 308 cases.
    s.Post(R"(/away/(\d+))", [&](const httplib::Request& request, httplib::Response& response) {
      response.set_redirect(away, std::stoi(request.matches[1]));
    });
    s.Post(R"(/near/(\d+))", [&](const httplib::Request& request, httplib::Response& response) {
      response.set_redirect("/landing", std::stoi(request.matches[1]));
    });
    const auto landing = [&](const httplib::Request& request, httplib::Response& response) {
      seen.record(request);
      response.set_content("landed", "text/plain");
    };
    s.Get("/landing", landing);
    s.Post("/landing", landing);
  });

  origin_port = origin.port();
  const http::FormFields secrets{{"client_secret", "S"}, {"refresh_token", "R"}};
  // On failure only the end of the text is compared, so whatever stands before the reason does not
  // matter. An empty method_seen means that the landing is not checked.
  struct Case {
    http::Request request;
    std::string answer;  // the body, or the end of the failure's text
    bool ok;
    std::string method_seen, body_seen;  // at the landing, where it was reached
  } cases[] = {
      {http::get_request(origin.url("/hops/10")), "arrived", true, "", ""},
      {http::get_request(origin.url("/hops/11")), "Maximum (10) redirects followed", false, "", ""},
      {http::get_request(origin.url("/plain-http")), "Only https addresses, or http to this computer, are allowed",
       false, "", ""},
      {http::get_request(origin.url("/ftp")), "Only https addresses, or http to this computer, are allowed", false, "",
       ""},
      {http::get_request(origin.url("/dotted")), "Only https addresses, or http to this computer, are allowed", false,
       "", ""},
      {http::get_request(origin.url("/named")), "landed", true, "GET", ""},
      {http::form_post(origin.url("/away/307"), secrets), "A POST is not sent on to another origin: " + away, false, "",
       ""},
      {http::form_post(origin.url("/away/308"), secrets), "A POST is not sent on to another origin: " + away, false, "",
       ""},
      {http::form_post(origin.url("/away/303"), secrets), "A POST is not sent on to another origin: " + away, false, "",
       ""},
      {http::form_post(origin.url("/near/307"), secrets), "landed", true, "POST", "client_secret=S&refresh_token=R"},
      {http::form_post(origin.url("/near/302"), secrets), "landed", true, "GET", ""},
      {http::form_post(origin.url("/near/303"), secrets), "landed", true, "GET", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.request.url);
    auto answer = http::fetch(c.request);
    ASSERT_EQ(bool(answer), c.ok) << (answer ? answer->body : answer.error().text);
    if (c.ok) {
      EXPECT_EQ(answer->body, c.answer);
    } else {
      // A failure on a later hop counts as one of the request too: /hops/11 has had ten redirect
      // responses by then, but no head that the caller was given.
      EXPECT_EQ(answer.error().at, http::FailedAt::Request);
      EXPECT_TRUE(answer.error().text.ends_with(c.answer)) << answer.error().text;
    }
    // seen keeps the last landing's values from case to case, so it is looked at only where this
    // case should have landed. A 307 repeats the POST with its body; a 302 or 303 turns it into a
    // GET with an empty one.
    if (!c.method_seen.empty()) {
      EXPECT_EQ(seen.method, c.method_seen);
      EXPECT_EQ(seen.body, c.body_seen);
    }
  }
  EXPECT_EQ(elsewhere_seen.requests, 0);
}

TEST(HttpClient, StalledExchangesEndWithTheReadTimeOut) {
  // Declared before the server and so destroyed after it, since the server's handlers hold a
  // reference to it.
  Stall stall;
  LoopbackServer server([&](httplib::Server& s) {
    s.Get("/no-head", [&](const httplib::Request&, httplib::Response&) { stall.wait(); });
    s.Get("/half-body", [&](const httplib::Request&, httplib::Response& response) {
      // The response promises 100 bytes. The first call, at offset 0, writes ten; the next one
      // stalls, and once released it returns false to give up the rest. The client is left with a
      // good head and a tenth of the body.
      response.set_content_provider(100, "application/octet-stream",
                                    [&](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                      if (offset == 0) return sink.write("0123456789", 10);
                                      stall.wait();
                                      return false;
                                    });
    });
  });

  // No head ever comes: however busy the machine, the exchange ends before it. (Wine's WinHTTP
  // completes the send only with the head, so there the connect limit counts as well.)
  http::Request headless = with_read_limit(http::get_request(server.url("/no-head")), std::chrono::seconds(1));
  headless.timeouts.connect = std::chrono::seconds(1);
  auto no_head = http::fetch(headless);
  ASSERT_FALSE(no_head);
  EXPECT_EQ(no_head.error().at, http::FailedAt::Request);

  // The head and the first piece must come within the limit, so it is a generous one.
  std::string received;
  // Both handlers return true to carry on, so neither of them ends the exchange: only the read
  // time-out is left to do it.
  const auto outcome =
      http::stream(with_read_limit(http::get_request(server.url("/half-body")), std::chrono::seconds(5)),
                   {[](const http::ResponseHead& head) { return head.status == 200; },
                    [&](std::string_view chunk) {
                      received += chunk;
                      return true;
                    }});
  // Lets go of the handlers before the checks, so that an ASSERT that returns early does not leave
  // them waiting out their minute.
  stall.release();
  EXPECT_EQ(outcome.end, http::StreamEnd::Failed);
  ASSERT_TRUE(outcome.failure);
  // The head had arrived, so the same kind of stall is now reported as a failure of the body,
  // where /no-head gave one of the request.
  EXPECT_EQ(outcome.failure->at, http::FailedAt::Body);
  EXPECT_FALSE(outcome.failure->text.empty());
  // What came before the stall has been handed over although the exchange failed.
  EXPECT_EQ(received, "0123456789");
}

TEST(HttpClient, CancelFlagAndHandlersStopTheExchange) {
  Stall stall;
  std::atomic<bool> cancel{false};
  LoopbackServer server([&](httplib::Server& s) {
    s.Get("/slow", [&](const httplib::Request&, httplib::Response& response) {
      response.set_content_provider(100, "application/octet-stream",
                                    [&](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                      if (offset == 0) return sink.write("abc", 3);
                                      stall.wait();
                                      return false;
                                    });
    });
    s.Get("/small",
          [](const httplib::Request&, httplib::Response& response) { response.set_content("abc", "text/plain"); });
  });

  // Long time-outs: only the flag can end this one soon.
  http::Request slow = http::get_request(server.url("/slow"));
  slow.should_stop = [&] { return cancel.load(); };
  // The first chunk sets the flag, yet its handler returns true: the end must come from
  // should_stop and not from the handler. With a null head handler the body is still delivered, or
  // the flag would never be set.
  const auto cancelled = http::stream(slow, {nullptr, [&](std::string_view) {
                                               cancel = true;
                                               return true;
                                             }});
  stall.release();
  EXPECT_EQ(cancelled.end, http::StreamEnd::Cancelled);

  int chunks = 0;
  const auto refused_head =
      http::stream(http::get_request(server.url("/small")), {[](const http::ResponseHead&) { return false; },
                                                             [&](std::string_view) {
                                                               ++chunks;
                                                               return true;
                                                             }});
  // A handler's refusal ends as Stopped, the flag above as Cancelled. The body was there to be
  // read, but after a refused head no chunk may be passed on.
  EXPECT_EQ(refused_head.end, http::StreamEnd::Stopped);
  EXPECT_EQ(chunks, 0);
}

TEST(HttpClient, RequestsThatCannotBeSentFailBeforeTheHead) {
  Seen seen;
  LoopbackServer server([&](httplib::Server& s) {
    s.Get("/", [&](const httplib::Request& request, httplib::Response&) { seen.record(request); });
  });
  http::Request injected = http::get_request(server.url("/"));
  // Put into the header as it stands, the line break would end Authorization and begin a header of
  // its own, X-Evil. The request must fail instead.
  http::add_bearer(injected, "token\r\nX-Evil: 1");

  // Three ways to fail before any head: a header value that may not be sent, a port where nobody
  // listens, and a scheme that is not allowed.
  const http::Request cases[] = {
      injected,
      http::get_request("http://127.0.0.1:" + std::to_string(test_support::closed_loopback_port()) + "/"),
      http::get_request("ftp://127.0.0.1/file"),
  };
  for (const auto& request : cases) {
    auto answer = http::fetch(request);
    ASSERT_FALSE(answer) << request.url;
    EXPECT_EQ(answer.error().at, http::FailedAt::Request);
    EXPECT_FALSE(answer.error().text.empty());
  }
  // Only the injected request was addressed to this server, so zero means it was held back whole,
  // not sent with the bad header left out.
  EXPECT_EQ(seen.requests, 0);
}

}  // namespace

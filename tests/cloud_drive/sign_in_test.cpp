// Sign-in and token refresh against a provider on this computer: the consent redirect, the
// loopback listener, the token requests and every answer's text.
#include <atomic>
#include <future>
#include <mutex>
#include <thread>

#include "cloud_drive/callback_listener.h"
#include "cloud_drive/callback_request.h"
#include "cloud_drive/cloud_fixture.h"
#include "cloud_drive/folder_listing.h"
#include "cloud_drive/pkce.h"
#include "cloud_drive/sign_in.h"
#include "cloud_drive/token_refresh.h"
#include "cloud_drive/token_store.h"
#include "support/system_error_text.h"

namespace {

namespace http = platform::http;

// The text a sign-in failed with; none where it succeeded.
std::optional<std::string> failure_of(const Result<cloud_drive::GoogleTokens>& signed_in) {
  if (signed_in) return std::nullopt;
  return signed_in.error().text;
}
using test_support::LoopbackServer;

#ifdef _WIN32
using RawSocket = SOCKET;
void close_socket(RawSocket socket) { closesocket(socket); }
constexpr int kNoSignal = 0;
#else
using RawSocket = int;
void close_socket(RawSocket socket) { close(socket); }
constexpr int kNoSignal = MSG_NOSIGNAL;
#endif

// Another program on this computer that connects to the listener and sends a request head one
// header line at a time, never ending it, for as long as the listener keeps the connection.
class SlowClient {
 public:
  explicit SlowClient(int port) : socket_(socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    open_ = connect(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
            put("GET /callback?state=guess HTTP/1.1\r\nHost: localhost\r\n");
  }
  SlowClient(const SlowClient&) = delete;
  SlowClient& operator=(const SlowClient&) = delete;
  ~SlowClient() { close_socket(socket_); }

  // One more header line; false once the listener has closed the connection.
  bool trickle() { return open_ = open_ && put("X-Slow: 1\r\n"); }

 private:
  bool put(std::string_view line) {
    return send(socket_, line.data(), static_cast<int>(line.size()), kNoSignal) == static_cast<int>(line.size());
  }

  RawSocket socket_;
  bool open_ = false;
};

// Another program on this computer (another account's, say) listening at [::1]:`port`, where
// a browser may go for localhost.
class Ipv6Rival {
 public:
  explicit Ipv6Rival(int port) : socket_(socket(AF_INET6, SOCK_STREAM, 0)) {
    const int yes = 1;
    setsockopt(socket_, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&yes), sizeof yes);
    setsockopt(socket_, IPPROTO_IPV6, IPV6_V6ONLY, reinterpret_cast<const char*>(&yes), sizeof yes);
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_addr = in6addr_loopback;
    address.sin6_port = htons(static_cast<std::uint16_t>(port));
    listening_ =
        bind(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 && listen(socket_, 8) == 0;
  }
  Ipv6Rival(const Ipv6Rival&) = delete;
  Ipv6Rival& operator=(const Ipv6Rival&) = delete;
  ~Ipv6Rival() { close_socket(socket_); }
  bool listening() const { return listening_; }

 private:
  RawSocket socket_;
  bool listening_ = false;
};

// The whole answer to `head` sent to [::1]:`port`, as a browser that took localhost for ::1
// sends it; empty when no connection could be made.
std::string ask_over_ipv6(int port, std::string_view head) {
  const RawSocket client = socket(AF_INET6, SOCK_STREAM, 0);
  sockaddr_in6 address{};
  address.sin6_family = AF_INET6;
  address.sin6_addr = in6addr_loopback;
  address.sin6_port = htons(static_cast<std::uint16_t>(port));
  std::string answer;
  if (connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
      send(client, head.data(), static_cast<int>(head.size()), kNoSignal) == static_cast<int>(head.size())) {
    char buffer[4096];
    for (int got; (got = static_cast<int>(recv(client, buffer, sizeof buffer, 0))) > 0;)
      answer.append(buffer, static_cast<std::size_t>(got));
  }
  close_socket(client);
  return answer;
}

// The provider: the consent page redirects to the loopback listener with `code_sent` (or with
// `consent_query` as the whole query); the token endpoint answers `status` and `body`.
struct Provider {
  std::mutex mutex;
  std::string code_sent = "4%2Fabc";
  std::optional<std::string> consent_query;
  int status = 200;
  std::string body = R"({"access_token":"A1","refresh_token":"R1","expires_in":3599,"token_type":"Bearer"})";
  std::string location;  // where the token endpoint redirects with `status`, when not empty
  std::vector<std::string> token_bodies;
  std::vector<bool> token_authorization;
  std::string challenge;
  // Runs before each token request is answered, outside the lock.
  std::function<void()> hold;

  std::unique_ptr<LoopbackServer> serve() {
    return std::make_unique<LoopbackServer>([this](httplib::Server& server) {
      server.Get("/o/oauth2/v2/auth", [this](const httplib::Request& request, httplib::Response& response) {
        std::lock_guard lock(mutex);
        challenge = request.get_param_value("code_challenge");
        const std::string query =
            consent_query ? *consent_query : "code=" + code_sent + "&state=" + request.get_param_value("state");
        response.set_redirect(request.get_param_value("redirect_uri") + "?" + query);
      });
      server.Post("/token", [this](const httplib::Request& request, httplib::Response& response) {
        if (hold) hold();
        std::lock_guard lock(mutex);
        token_bodies.push_back(request.body);
        token_authorization.push_back(request.has_header("Authorization"));
        if (!location.empty()) {
          response.set_redirect(location, status);
          return;
        }
        response.status = status;
        response.set_content(body, "application/json");
      });
    });
  }
};

// The browser: started by the opener and not waited for, as a desktop's is; it follows the
// consent page's redirect to the listener and keeps what it was shown.
struct Browser {
  std::vector<std::string> before;  // requests a stray program sends to the listener first
  std::vector<int> stray_statuses;
  int opened = 0;
  int callback_status = 0;
  std::string page;
  std::thread running;

  ~Browser() { settle(); }
  // Waits until the browser has read its last page.
  void settle() {
    if (running.joinable()) running.join();
  }

  cloud_drive::SignInHooks hooks(std::chrono::milliseconds wait = std::chrono::seconds(20)) {
    return {[this](const std::string& url) -> Result<void> {
              settle();
              ++opened;
              running = std::thread([this, url] {
                for (const std::string& stray : before) {
                  auto answer = http::fetch(http::get_request(stray));
                  stray_statuses.push_back(answer ? answer->head.status : -1);
                }
                auto answer = http::fetch(http::get_request(url));
                callback_status = answer ? answer->head.status : -1;
                page = answer ? answer->body : answer.error().text;
              });
              return {};
            },
            wait};
  }
};

class SignInTest : public cloud_test::CloudTest {
 protected:
  SignInTest() {
    server = provider.serve();
    callback_port = test_support::closed_loopback_port();
    point_at(*server, callback_port);
  }
  cloud_drive::CloudConfig config() { return cloud_drive::load_cloud_config().value(); }
  std::string callback(const std::string& rest) const {
    return "http://127.0.0.1:" + std::to_string(callback_port) + rest;
  }

  Provider provider;
  std::unique_ptr<LoopbackServer> server;
  int callback_port = 0;
  Browser browser;
};

TEST_F(SignInTest, CodeIsExchangedStoredAndAnswered) {
  // A favicon request and a redirect with another state are not the callback; the wait goes on.
  browser.before = {callback("/favicon.ico"), callback("/callback?code=stolen&state=other"),
                    callback("/callback?code=stolen")};
  auto tokens = cloud_drive::google_auth(config(), browser.hooks());
  browser.settle();
  ASSERT_TRUE(tokens) << tokens.error().text;
  EXPECT_EQ(*tokens, (cloud_drive::GoogleTokens{"A1", "R1", 3599}));
  EXPECT_EQ(browser.stray_statuses, (std::vector<int>{404, 404, 404}));
  EXPECT_EQ(browser.callback_status, 200);
  EXPECT_NE(browser.page.find("Google Drive connected! You can close this tab."), std::string::npos);
  EXPECT_EQ(browser.page.size(), 274u);

  ASSERT_EQ(provider.token_bodies.size(), 1u);
  const std::string& body = provider.token_bodies[0];
  const std::string redirect = "http%3A%2F%2Flocalhost%3A" + std::to_string(callback_port) + "%2Fcallback";
  const std::string prefix = std::string("code=4%2Fabc&client_id=") + cloud_test::kClientId +
                             "&client_secret=" + cloud_test::kClientSecret + "&code_verifier=";
  ASSERT_EQ(body.rfind(prefix, 0), 0u) << body;
  const std::size_t verifier_end = body.find("&redirect_uri=");
  ASSERT_NE(verifier_end, std::string::npos);
  const std::string verifier =
      httplib::detail::decode_url(body.substr(prefix.size(), verifier_end - prefix.size()), true);
  EXPECT_EQ(verifier.size(), 64u);
  EXPECT_EQ(body.substr(verifier_end), "&redirect_uri=" + redirect + "&grant_type=authorization_code");
  EXPECT_EQ(cloud_drive::pkce_challenge_of(verifier), provider.challenge);

  EXPECT_EQ(cloud_drive::google_get_tokens().value(), std::optional(*tokens));
  // The port is free again at once.
  EXPECT_TRUE(cloud_drive::CallbackListener::open(callback_port, "next"));
}

TEST_F(SignInTest, TokenRepliesGiveTheirTexts) {
  struct Case {
    int status;
    std::string body;
    Result<cloud_drive::GoogleTokens> outcome;
  } cases[] = {
      {400, R"({"error":"invalid_grant","error_description":"Bad Request"})",
       fail(R"(OAuth error: "invalid_grant" - Bad Request)")},
      {200, R"({"error":null,"access_token":"A"})", fail("OAuth error: null - ")},
      {200, R"({"access_token":5})", fail("No access_token")},
      {200, R"(["access_token"])", fail("No access_token")},
      {200, R"({"access_token":"A","refresh_token":7,"expires_in":3599.0})",
       cloud_drive::GoogleTokens{"A", std::nullopt, std::nullopt}},
      {401, R"({"access_token":"A","expires_in":-1})", cloud_drive::GoogleTokens{"A", std::nullopt, std::nullopt}},
  };
  for (const auto& c : cases) {
    provider.status = c.status;
    provider.body = c.body;
    auto tokens = cloud_drive::google_auth(config(), browser.hooks());
    ASSERT_EQ(tokens.has_value(), c.outcome.has_value())
        << c.body << " → " << (tokens ? "tokens" : tokens.error().text);
    if (tokens) {
      EXPECT_EQ(*tokens, *c.outcome) << c.body;
    } else {
      EXPECT_EQ(tokens.error().text, c.outcome.error().text) << c.body;
    }
  }
  provider.status = 502;
  provider.body = "<html>Bad Gateway</html>";
  auto html = cloud_drive::google_auth(config(), browser.hooks());
  ASSERT_FALSE(html);
  EXPECT_EQ(html.error().text.rfind("Cannot parse token response: ", 0), 0u) << html.error().text;
  provider.status = 200;
  provider.body = R"({"access_token":"a","extra":)" + std::string(100, '[') + std::string(100, ']') + "}";
  auto deep = cloud_drive::google_auth(config(), browser.hooks());
  ASSERT_FALSE(deep);
  EXPECT_EQ(deep.error().text, "Cannot parse token response: nested deeper than 64 levels");
}

// A token endpoint that sends its POST on to another host gets neither the secrets re-sent there
// nor that host's answer stored as the tokens.
TEST_F(SignInTest, TokenRequestsAreNotSentOnToAnotherOrigin) {
  std::atomic<int> forged{0};
  LoopbackServer elsewhere([&](httplib::Server& s) {
    s.Post("/token", [&](const httplib::Request&, httplib::Response& response) {
      ++forged;
      response.set_content(R"({"access_token":"forged","refresh_token":"forged"})", "application/json");
    });
  });
  provider.location = elsewhere.url("/token");
  const std::string refused = "A POST is not sent on to another origin: " + provider.location;
  for (const int status : {307, 308}) {
    provider.status = status;
    EXPECT_EQ(call("google_refresh_token", Json{{"refreshToken", "R0"}}).error,
              "Refresh token request failed: " + refused)
        << status;
    EXPECT_EQ(failure_of(cloud_drive::google_auth(config(), browser.hooks())),
              "Token exchange request failed: " + refused)
        << status;
  }
  EXPECT_EQ(forged, 0);
  EXPECT_FALSE(std::filesystem::exists(token_file()));
}

TEST_F(SignInTest, CallbackWithoutCodeOrWithoutAnyRequestEndsTheRun) {
  // The user refused consent: the redirect carries this run's state and an error, no code (a
  // name that merely ends in "code" does not count).
  Browser refused;
  cloud_drive::SignInHooks hooks = refused.hooks();
  hooks.open_browser = [&](const std::string& url) -> Result<void> {
    const std::string state = url.substr(url.find("&state=") + 7);
    auto answer = http::fetch(http::get_request(callback("/callback?error=access_denied&state=" + state + "&xcode=1")));
    refused.callback_status = answer ? answer->head.status : -1;
    if (answer) refused.page = answer->body;
    return {};
  };
  EXPECT_EQ(failure_of(cloud_drive::google_auth(config(), hooks)), "No authorization code in callback");
  EXPECT_EQ(refused.callback_status, 500);
  // The browser is told why, as the settings page is.
  EXPECT_NE(refused.page.find("Google Drive could not be connected: No authorization code in callback"),
            std::string::npos)
      << refused.page;

  cloud_drive::SignInHooks silent{[](const std::string&) -> Result<void> { return {}; },
                                  std::chrono::milliseconds(300)};
  EXPECT_EQ(failure_of(cloud_drive::google_auth(config(), silent)), "No request received");
  EXPECT_TRUE(provider.token_bodies.empty());
}

TEST_F(SignInTest, TakenPortAndBrokenOpenerFailBeforeAnyExchange) {
  LoopbackServer squatter([](httplib::Server&) {});
  cloud_drive::CloudConfig taken = config();
  taken.callback_port = squatter.port();
  auto refused = cloud_drive::google_auth(taken, browser.hooks());
  ASSERT_FALSE(refused);
  EXPECT_TRUE(test_support::answers_system_error(
      refused.error().text,
      "Cannot start callback server: port " + std::to_string(squatter.port()) + " on the IPv4 loopback (127.0.0.1): ",
      "Address already in use (os error 98)", 10048))
      << refused.error().text;
  EXPECT_EQ(browser.opened, 0);

  cloud_drive::SignInHooks broken{[](const std::string&) -> Result<void> { return fail("no launcher"); },
                                  std::chrono::seconds(5)};
  EXPECT_EQ(failure_of(cloud_drive::google_auth(config(), broken)), "Cannot open browser: no launcher");
  EXPECT_TRUE(provider.token_bodies.empty());
}

// The browser's page says success only once the tokens are stored: a refused exchange or a
// failed save is told there with its text, as the page that asked for the sign-in is.
TEST_F(SignInTest, BrowserIsToldTheOutcomeOnlyOnceTheTokensAreStored) {
  provider.status = 400;
  provider.body = R"({"error":"invalid_grant","error_description":"Bad <Request>"})";
  auto refused = cloud_drive::google_auth(config(), browser.hooks());
  browser.settle();
  ASSERT_FALSE(refused);
  EXPECT_EQ(browser.callback_status, 500);
  EXPECT_EQ(browser.page.find("connected!"), std::string::npos) << browser.page;
  EXPECT_NE(browser.page.find(
                "Google Drive could not be connected: OAuth error: &quot;invalid_grant&quot; - Bad &lt;Request&gt;"),
            std::string::npos)
      << browser.page;

  provider.status = 200;
  provider.body = R"({"access_token":"A1","refresh_token":"R1","expires_in":3599,"token_type":"Bearer"})";
  host_test::write_bytes(home.data_dir(), "a file where the folder belongs");
  auto tokens = cloud_drive::google_auth(config(), browser.hooks());
  browser.settle();
  ASSERT_FALSE(tokens);
  EXPECT_EQ(tokens.error().text.rfind("Cannot create config dir: ", 0), 0u) << tokens.error().text;
  EXPECT_EQ(browser.callback_status, 500);
  EXPECT_NE(browser.page.find("could not be connected: Cannot create config dir: "), std::string::npos) << browser.page;
}

// The browser may take localhost for ::1: a program listening there first makes the sign-in
// fail before any consent page, and while the sign-in listens, no one else can listen there
// and the redirect over IPv6 reaches the sign-in.
TEST_F(SignInTest, NoOtherProgramCanTakeTheRedirectOverIpv6) {
  {
    Ipv6Rival first(callback_port);
    if (!first.listening()) GTEST_SKIP() << "this computer has no IPv6 loopback";
    auto refused = cloud_drive::google_auth(config(), browser.hooks());
    ASSERT_FALSE(refused);
    EXPECT_TRUE(test_support::answers_system_error(
        refused.error().text,
        "Cannot start callback server: port " + std::to_string(callback_port) + " on the IPv6 loopback (::1): ",
        "Address already in use (os error 98)", 10048));
    EXPECT_EQ(browser.opened, 0);
  }

  auto listener = cloud_drive::CallbackListener::open(callback_port, "S");
  ASSERT_TRUE(listener) << listener.error().text;
  EXPECT_FALSE(Ipv6Rival(callback_port).listening());
  std::string answer;
  std::thread over_ipv6([&] {
    answer = ask_over_ipv6(callback_port, "GET /callback?code=C&state=S HTTP/1.1\r\nHost: localhost\r\n\r\n");
  });
  const auto callback = (*listener)->wait(std::chrono::seconds(60));
  EXPECT_EQ(callback.kind, cloud_drive::Callback::Kind::Code);
  (*listener)->tell_outcome(std::nullopt);
  over_ipv6.join();
  EXPECT_TRUE(answer.starts_with("HTTP/1.1 200 OK\r\n")) << answer;
  EXPECT_NE(answer.find("Google Drive connected!"), std::string::npos) << answer;
}

// A sign-in that takes longer than the redirect may wait has its page say that the program
// shows the outcome, rather than keeping the browser waiting or claiming success.
TEST(CallbackListenerTest, RedirectThatWaitsTooLongIsToldTheProgramShowsTheOutcome) {
  const int port = test_support::closed_loopback_port();
  auto listener =
      cloud_drive::CallbackListener::open(port, "S", {std::chrono::seconds(10), 8, std::chrono::milliseconds(200)});
  ASSERT_TRUE(listener) << listener.error().text;
  auto answer = http::fetch(http::get_request("http://127.0.0.1:" + std::to_string(port) + "/callback?code=C&state=S"));
  ASSERT_TRUE(answer) << answer.error().text;
  EXPECT_EQ(answer->head.status, 202);
  EXPECT_NE(answer->body.find("Zemrath Tovimark shows whether it succeeded"), std::string::npos) << answer->body;
  EXPECT_EQ((*listener)->wait(std::chrono::milliseconds(0)).kind, cloud_drive::Callback::Kind::Code);
}

// Through the dispatcher: a missing or malformed registration is refused before the listener
// (here on a taken port, which would otherwise be the answer) or the browser.
TEST_F(SignInTest, MissingOrMalformedCredentialsFailFirst) {
  LoopbackServer squatter([](httplib::Server&) {});
  struct Case {
    const char* name;
    std::optional<std::string> value;
    std::string error;
  } cases[] = {
      {"FM_GOOGLE_CLIENT_ID", std::nullopt,
       "Google Drive sign-in is not set up: the setting google_client_id is missing"},
      {"FM_GOOGLE_CLIENT_ID", "1234-abc.apps.googleusercontent.com",
       "Google Drive sign-in is not set up: the setting google_client_id is not a client id of the form <12 "
       "digits>-<32 "
       "lower-case letters and digits>.apps.googleusercontent.com"},
      {"FM_GOOGLE_CLIENT_SECRET", "",
       "Google Drive sign-in is not set up: the setting google_client_secret is missing"},
      {"FM_GOOGLE_CLIENT_SECRET", "GOCSPX-short",
       "Google Drive sign-in is not set up: the setting google_client_secret is not a client secret of the form "
       "GOCSPX-<28 "
       "letters and digits>"},
  };
  for (const auto& c : cases) {
    test_support::ScopedEnv port("FM_GOOGLE_CALLBACK_PORT", std::to_string(squatter.port()).c_str());
    test_support::ScopedEnv broken(c.name, c.value ? c.value->c_str() : nullptr);
    auto answer = call("google_auth");
    ASSERT_FALSE(answer.ok) << c.error;
    EXPECT_EQ(answer.error, c.error);
    EXPECT_EQ(answer.times, 1);
    auto refresh = call("google_refresh_token", Json{{"refreshToken", "R"}});
    EXPECT_EQ(refresh.error, c.error);
  }
  EXPECT_TRUE(provider.token_bodies.empty());

  test_support::ScopedEnv plain_http("FM_GOOGLE_TOKEN_ENDPOINT", "http://provider.example/token");
  EXPECT_EQ(call("google_refresh_token", Json{{"refreshToken", "R"}}).error,
            "Setting google_token_endpoint: Only https addresses, or http to this computer, are allowed");
}

TEST_F(SignInTest, RefreshSendsItsFormAndKeepsTheRefreshToken) {
  struct Case {
    int status;
    std::string body;
    std::string answer;  // the reply's JSON, or the rejection
    bool ok;
  } cases[] = {
      {200, R"({"access_token":"A2","expires_in":3599})",
       R"({"access_token":"A2","refresh_token":"R0","expires_in":3599})", true},
      {200, R"({"access_token":"A2","refresh_token":"","expires_in":"3599"})",
       R"({"access_token":"A2","refresh_token":"","expires_in":null})", true},
      {200, R"({"access_token":"A2","refresh_token":null,"expires_in":3.599e3})",
       R"({"access_token":"A2","refresh_token":"R0","expires_in":null})", true},
      {401, R"({"access_token":"A3","refresh_token":"R3"})",
       R"({"access_token":"A3","refresh_token":"R3","expires_in":null})", true},
      // A refused refresh token is answered as a refused token: the page tells expiry by it.
      {400, R"({"error":"invalid_grant"})", "UNAUTHORIZED", false},
      {400, R"({"error":"invalid_request"})", R"(Refresh error: "invalid_request" - )", false},
      {200, R"({"error":null,"error_description":"gone","access_token":"A"})", "Refresh error: null - gone", false},
      {200, R"({"error":{"code":1},"error_description":5})", R"(Refresh error: {"code":1} - )", false},
      {200, "[]", "No access_token in refresh", false},
      {200, R"("A")", "No access_token in refresh", false},
  };
  for (const auto& c : cases) {
    provider.status = c.status;
    provider.body = c.body;
    auto answer = call("google_refresh_token", Json{{"refreshToken", "R0"}});
    ASSERT_EQ(answer.ok, c.ok) << c.body << ": " << answer.error;
    EXPECT_EQ(c.ok ? answer.value.dump() : answer.error, c.answer) << c.body;
    if (c.ok) {
      EXPECT_EQ(Json(cloud_drive::google_get_tokens().value().value()), answer.value);
    }
  }
  EXPECT_EQ(provider.token_bodies[0], std::string("client_id=") + cloud_test::kClientId + "&client_secret=" +
                                          cloud_test::kClientSecret + "&refresh_token=R0&grant_type=refresh_token");
  EXPECT_FALSE(provider.token_authorization[0]);

  provider.status = 502;
  provider.body = "<html>Bad Gateway</html>";
  EXPECT_EQ(call("google_refresh_token", Json{{"refreshToken", ""}}).error.rfind("Cannot parse refresh response: ", 0),
            0u);
  EXPECT_NE(provider.token_bodies.back().find("&refresh_token=&grant_type"), std::string::npos);

  const std::size_t sent = provider.token_bodies.size();
  EXPECT_EQ(call("google_refresh_token", Json::object()).error,
            "invalid args `refreshToken` for command `google_refresh_token`: command google_refresh_token missing "
            "required key refreshToken");
  for (const Json& wrong : {Json(5), Json(nullptr)})
    EXPECT_FALSE(call("google_refresh_token", Json{{"refreshToken", wrong}}).ok);
  EXPECT_EQ(provider.token_bodies.size(), sent);

  const std::string closed = "http://127.0.0.1:" + std::to_string(test_support::closed_loopback_port()) + "/token";
  test_support::ScopedEnv unreachable("FM_GOOGLE_TOKEN_ENDPOINT", closed.c_str());
  EXPECT_EQ(call("google_refresh_token", Json{{"refreshToken", "R0"}}).error.rfind("Refresh token request failed: ", 0),
            0u);
}

// The user disconnects while the provider is still answering a renewal: the renewal saves
// nothing, so no restart finds the drive connected.
TEST_F(SignInTest, DisconnectWinsOverARenewalStillRunning) {
  ASSERT_TRUE(cloud_drive::save_google_tokens({"A0", "R0", 1}));
  std::promise<void> reached, released;
  const std::shared_future<void> release = released.get_future().share();
  provider.hold = [&] {
    reached.set_value();
    release.wait();
  };
  Result<cloud_drive::GoogleTokens> renewed = fail("not run");
  std::thread renewal([&] { renewed = cloud_drive::google_refresh_token(config(), "R0"); });
  ASSERT_EQ(reached.get_future().wait_for(std::chrono::seconds(60)), std::future_status::ready);
  const auto disconnected = call("google_disconnect");
  released.set_value();
  renewal.join();
  provider.hold = nullptr;

  ASSERT_TRUE(disconnected.ok) << disconnected.error;
  ASSERT_FALSE(renewed);
  EXPECT_TRUE(renewed.error().is(FailureKind::RenewalOutdated)) << renewed.error().text;
  EXPECT_EQ(renewed.error().text, cloud_drive::kRenewalOutdated);
  EXPECT_FALSE(cloud_test::fs::exists(token_file()));
  EXPECT_EQ(call("google_get_tokens").value, Json(nullptr));

  // A renewal begun after it stores its tokens as before.
  auto again = call("google_refresh_token", Json{{"refreshToken", "R0"}});
  ASSERT_TRUE(again.ok) << again.error;
  EXPECT_EQ(call("google_get_tokens").value["access_token"], "A1");
}

// A server that sends one blank a second never lets the read limit strike: the renewal and the
// listing end all the same, by the minute that every request of theirs has in all.
TEST_F(SignInTest, TokenAndListingRequestsEndWithinTheirTotalDeadline) {
  std::mutex mutex;
  std::condition_variable stopped;
  bool stop = false;
  const auto drip = [&](const httplib::Request&, httplib::Response& response) {
    response.set_chunked_content_provider("application/json", [&](std::size_t, httplib::DataSink& sink) {
      std::unique_lock lock(mutex);
      if (stopped.wait_for(lock, std::chrono::seconds(1), [&] { return stop; })) return false;
      return sink.write(" ", 1);
    });
  };
  LoopbackServer dripping([&](httplib::Server& server) {
    server.Post("/token", drip);
    server.Get("/drive/v3/files", drip);
  });
  point_at(dripping, callback_port);
  const cloud_drive::CloudConfig slow = config();
  auto renewal = std::async(std::launch::async, [&] { return cloud_drive::google_refresh_token(slow, "R0"); });
  auto listing = std::async(std::launch::async, [&] { return cloud_drive::google_list_files(slow, "root", "A0"); });
  // A generous limit; past it the server stops dripping, so that a failing run ends too.
  const bool ended = renewal.wait_for(std::chrono::minutes(3)) == std::future_status::ready &&
                     listing.wait_for(std::chrono::minutes(1)) == std::future_status::ready;
  {
    std::lock_guard lock(mutex);
    stop = true;
  }
  stopped.notify_all();
  const auto renewed = renewal.get();
  const auto listed = listing.get();
  ASSERT_TRUE(ended) << "a request was still pending after three minutes";
  ASSERT_FALSE(renewed);
  EXPECT_NE(renewed.error().text.find("timed out"), std::string::npos) << renewed.error().text;
  ASSERT_FALSE(listed);
  EXPECT_NE(listed.error().text.find("timed out"), std::string::npos) << listed.error().text;
}

// Local programs that connect and then dribble their request heads hold no slot past the
// deadline, so the browser's redirect behind them is answered. The listener here serves 8 at
// once with a deadline of 300 ms; 64 slow connections come first.
TEST(CallbackListenerTest, SlowLocalClientsCannotKeepTheRedirectOut) {
  const int port = test_support::closed_loopback_port();
  auto listener = cloud_drive::CallbackListener::open(port, "S", {std::chrono::milliseconds(300), 8});
  ASSERT_TRUE(listener) << listener.error().text;
  std::vector<std::unique_ptr<SlowClient>> slow;
  for (int i = 0; i < 64; ++i) slow.push_back(std::make_unique<SlowClient>(port));
  std::atomic<bool> redirected{false};
  std::thread dribbling([&] {
    while (!redirected) {
      for (auto& client : slow) client->trickle();
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  });

  std::thread sign_in([&] {
    const auto callback = (*listener)->wait(std::chrono::seconds(90));
    EXPECT_EQ(callback.kind, cloud_drive::Callback::Kind::Code);
    EXPECT_EQ(callback.detail, "C");
    (*listener)->tell_outcome(std::nullopt);
  });
  http::Request redirect = http::get_request("http://127.0.0.1:" + std::to_string(port) + "/callback?code=C&state=S");
  redirect.timeouts = {std::chrono::seconds(60), std::chrono::seconds(60), std::chrono::seconds(90)};
  auto answer = http::fetch(redirect);
  redirected = true;
  dribbling.join();
  sign_in.join();
  ASSERT_TRUE(answer) << answer.error().text;
  EXPECT_EQ(answer->head.status, 200);
}

// The sign-in closes the listener as soon as the redirect has come, while a browser opened by
// the desktop (not waited for) is still reading: the page reaches it all the same.
TEST(CallbackListenerTest, ClosingRightAfterTheRedirectStillAnswersIt) {
  const int port = test_support::closed_loopback_port();
  auto listener = cloud_drive::CallbackListener::open(port, "S");
  ASSERT_TRUE(listener) << listener.error().text;
  std::optional<tl::expected<http::Response, http::Failure>> answer;
  std::thread browser([&] {
    answer = http::fetch(http::get_request("http://127.0.0.1:" + std::to_string(port) + "/callback?code=C&state=S"));
  });
  EXPECT_EQ((*listener)->wait(std::chrono::seconds(60)).kind, cloud_drive::Callback::Kind::Code);
  (*listener)->tell_outcome(std::nullopt);
  listener->reset();
  browser.join();
  ASSERT_TRUE(*answer) << (*answer).error().text;
  EXPECT_EQ((*answer)->head.status, 200);
  EXPECT_NE((*answer)->body.find("Google Drive connected!"), std::string::npos);
}

// The listener reads the redirect's query as a form, the way the provider encodes it.
TEST(CallbackRequest, QueryPairsHeadEndAndRequestLine) {
  const std::pair<std::string, std::optional<std::string>> codes[] = {
      {"code=4%2Fabc&state=S", "4/abc"}, {"code=a+b%20c", "a b c"},
      {"x=1&code=&code=2", ""},          {"code", ""},
      {"%63ode=named", "named"},         {"code=%zz%4", "%zz%4"},
      {"codex=1&state=S", std::nullopt}, {"", std::nullopt},
  };
  for (const auto& [query, code] : codes) EXPECT_EQ(cloud_drive::form_value(query, "code"), code) << query;

  EXPECT_EQ(cloud_drive::request_head_length("GET / HTTP/1.1\r\nHost: a\r\n"), std::nullopt);
  EXPECT_EQ(cloud_drive::request_head_length("GET / HTTP/1.1\r\nHost: a\r\n\r\nrest"), 27u);
  EXPECT_EQ(cloud_drive::request_head_length("GET / HTTP/1.0\n\n"), 16u);

  const auto line = cloud_drive::read_request_line("GET /callback?code=C HTTP/1.1\r\nHost: a\r\n\r\n");
  ASSERT_TRUE(line);
  EXPECT_EQ(line->method, "GET");
  EXPECT_EQ(line->path, "/callback");
  EXPECT_EQ(line->query, "code=C");
  for (const char* malformed :
       {"GET  /callback HTTP/1.1\r\n", "GET /callback\r\n", " /callback HTTP/1.1\r\n", "GET /a HTTP/1.1 x\r\n"}) {
    EXPECT_EQ(cloud_drive::read_request_line(malformed), std::nullopt) << malformed;
  }
}

}  // namespace

// A stand-in for the cloud drive's provider, for end-to-end tests of the real program.
//
//   fake_cloud_provider [--port N] [--client-id ID] [--client-secret SECRET]
//
// Listens on 127.0.0.1 (port N, or a free one), prints "http://127.0.0.1:<port>" as its first
// line on stdout and serves until it is killed. Point the program at it with
//   FM_GOOGLE_AUTH_ENDPOINT=<base>/o/oauth2/v2/auth  FM_GOOGLE_TOKEN_ENDPOINT=<base>/token
//   FM_GOOGLE_API_BASE=<base>  FM_GOOGLE_SCOPE_BASE=<base>
//   FM_GOOGLE_CLIENT_ID / FM_GOOGLE_CLIENT_SECRET (the values below unless given)
//   FM_GOOGLE_CALLBACK_PORT=<a free port for the sign-in's listener>
//
// What it serves:
//   GET  /o/oauth2/v2/auth   the consent page: checks the client id, the S256 challenge and the
//                            loopback redirect, then redirects to it with a code and the state
//   POST /token              authorization_code (the verifier must match the challenge) and
//                            refresh_token grants; errors as {"error":"invalid_grant",...} with 400
//   GET  /drive/v3/files     the children of the folder in q ("'<id>' in parents ..."), bearer checked
//   GET  /drive/v3/files/ID?alt=media   a file's content ("big.bin": 2 MiB in paced chunks)
//   POST /control/expire     every access token issued so far is refused (401) from now on
//   POST /control/refuse-next-code   the next authorization_code grant is refused (invalid_grant)
//   GET  /control/log        the requests seen so far, as a JSON array of "METHOD /path grant"
//                            lines (no token or code in them)
// The drive: root holds the folder "Projects" and the files "notes.txt" and "big.bin";
// "Projects" holds "plan.md" and the empty folder "Archive".
#include <httplib.h>
#include <openssl/sha.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;

// Plays both the sign-in and the file service from memory. A consent request files its challenge
// under a new code, a token request spends that code for an access and a refresh token, and
// listing and download answer only to an access token still in the valid set. The server runs
// handlers on several threads, so each one holds the provider's single mutex while it touches this
// state. The address is printed only after the port is bound, so whoever reads it can connect at
// once.
constexpr const char* kFolderType = "application/vnd.google-apps.folder";

// The tree is kept flat: `parent` holds the id of the containing folder, or "root" at the top, and
// a folder's content is empty.
struct Item {
  std::string id, name, mime_type, parent, content;
  bool is_folder() const { return mime_type == kFolderType; }
};

std::vector<Item> drive() {
  std::string big(2 << 20, '\0');
  // The pattern makes misplaced data visible: 65536 % 26 is 16, so the second 64 KiB piece starts
  // with 'q', not 'a'.
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + i % 26);
  return {
      {"folder-projects", "Projects", kFolderType, "root", ""},
      {"file-notes", "notes.txt", "text/plain", "root", "Hello from the cloud drive\n"},
      {"file-big", "big.bin", "application/octet-stream", "root", big},
      {"file-plan", "plan.md", "text/markdown", "folder-projects", "# Plan\n\n1. Browse\n2. Download\n"},
      {"folder-archive", "Archive", kFolderType, "folder-projects", ""},
  };
}

// Leaves out the "=" padding, as PKCE requires: 32 bytes make ten full groups (40 characters) and
// two bytes over (3 more), 43 in all.
std::string base64url(const unsigned char* bytes, std::size_t size) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out;
  for (std::size_t i = 0; i < size; i += 3) {
    // Bytes past the end count as zero, and the checks below drop the characters that would hold
    // only those. The single byte 0xFF gives indexes 63 and 48, so "_w".
    const unsigned chunk =
        (bytes[i] << 16) | (i + 1 < size ? bytes[i + 1] << 8 : 0) | (i + 2 < size ? bytes[i + 2] : 0);
    out += kAlphabet[(chunk >> 18) & 63];
    out += kAlphabet[(chunk >> 12) & 63];
    if (i + 1 < size) out += kAlphabet[(chunk >> 6) & 63];
    if (i + 2 < size) out += kAlphabet[chunk & 63];
  }
  return out;
}

// Hashes the verifier's text as sent, without decoding it first.
std::string s256(const std::string& verifier) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(verifier.data()), verifier.size(), digest);
  return base64url(digest, sizeof digest);
}

// The folder id inside "'<id>' in parents and trashed = false", its escapes undone.
std::optional<std::string> folder_of_query(const std::string& q) {
  const std::string tail = "' in parents and trashed = false";
  // The length test must come first, or the compare position would wrap below zero. The tail
  // begins with the closing quote, so "'root' in parents and trashed = false" (37 characters, 32
  // of them tail) leaves the 4 of "root".
  if (q.size() < tail.size() + 1 || q.front() != '\'' || q.compare(q.size() - tail.size(), tail.size(), tail) != 0)
    return std::nullopt;
  std::string id;
  const std::string quoted = q.substr(1, q.size() - 1 - tail.size());
  for (std::size_t i = 0; i < quoted.size(); ++i) {
    // Takes the character after a backslash literally, so an escaped quote becomes a plain one; a
    // lone backslash at the end is kept.
    if (quoted[i] == '\\' && i + 1 < quoted.size()) ++i;
    id += quoted[i];
  }
  return id;
}

class Provider {
 public:
  Provider(std::string client_id, std::string client_secret)
      : client_id_(std::move(client_id)), client_secret_(std::move(client_secret)), items_(drive()) {}

  // The handlers capture `this`, so the provider must outlive the server. A path must match its
  // pattern whole, which keeps the listing route and the one with an id apart.
  void routes(httplib::Server& server) {
    server.Get("/o/oauth2/v2/auth", [this](const httplib::Request& r, httplib::Response& w) { consent(r, w); });
    server.Post("/token", [this](const httplib::Request& r, httplib::Response& w) { token(r, w); });
    server.Get("/drive/v3/files", [this](const httplib::Request& r, httplib::Response& w) { list(r, w); });
    server.Get(R"(/drive/v3/files/([^/]+))", [this](const httplib::Request& r, httplib::Response& w) { media(r, w); });
    server.Post("/control/expire", [this](const httplib::Request& r, httplib::Response& w) {
      std::lock_guard lock(mutex_);
      log(r, "");
      // Refresh tokens stay valid, so a client can recover with a refresh grant and needs no new
      // consent.
      valid_access_.clear();
      w.set_content("{}", "application/json");
    });
    server.Post("/control/refuse-next-code", [this](const httplib::Request& r, httplib::Response& w) {
      std::lock_guard lock(mutex_);
      log(r, "");
      // Stays set until an authorization_code grant with the right client credentials uses it up;
      // refresh grants leave it alone.
      refuse_next_code_ = true;
      w.set_content("{}", "application/json");
    });
    server.Get("/control/log", [this](const httplib::Request&, httplib::Response& w) {
      std::lock_guard lock(mutex_);
      w.set_content(Json(log_).dump(), "application/json");
    });
  }

 private:
  // The caller holds the mutex. The path comes without its query, which keeps codes and states out
  // of the log.
  void log(const httplib::Request& request, const std::string& note) {
    log_.push_back(request.method + " " + request.path + (note.empty() ? "" : " " + note));
  }

  static void json_error(httplib::Response& response, int status, const Json& body) {
    response.status = status;
    response.set_content(body.dump(), "application/json");
  }

  void consent(const httplib::Request& request, httplib::Response& response) {
    std::lock_guard lock(mutex_);
    log(request, "");
    const std::string redirect = request.get_param_value("redirect_uri");
    if (request.get_param_value("client_id") != client_id_ || request.get_param_value("response_type") != "code" ||
        request.get_param_value("code_challenge_method") != "S256" ||
        request.get_param_value("code_challenge").size() != 43 || redirect.rfind("http://localhost:", 0) != 0) {
      response.status = 400;
      response.set_content("<html><body>Bad consent request</body></html>", "text/html");
      return;
    }
    const std::string code = "code-" + std::to_string(++issued_);
    // The token request must repeat this redirect exactly and bring the verifier that hashes to
    // this challenge.
    challenges_[code] = {request.get_param_value("code_challenge"), redirect};
    response.set_redirect(redirect + "?code=" + code +
                          "&state=" + httplib::detail::encode_query_param(request.get_param_value("state")) +
                          "&scope=drive.readonly");
  }

  void token(const httplib::Request& request, httplib::Response& response) {
    std::lock_guard lock(mutex_);
    const std::string grant = request.get_param_value("grant_type");
    log(request, grant);
    const Json refused = {{"error", "invalid_grant"}, {"error_description", "Bad Request"}};
    // Checked before the grant, so wrong credentials use up neither a code nor a pending refusal.
    if (request.get_param_value("client_id") != client_id_ ||
        request.get_param_value("client_secret") != client_secret_) {
      return json_error(response, 401, {{"error", "invalid_client"}, {"error_description", "Unauthorized"}});
    }
    // Codes and tokens share one counter: a first sign-in gets code-1, then access-2 with
    // refresh-2. A refused grant also takes a number.
    const std::string access = "access-" + std::to_string(++issued_);
    if (grant == "authorization_code") {
      const auto found = challenges_.find(request.get_param_value("code"));
      // The exchange stands first so that the pending refusal is cleared whatever the other tests
      // would say. The test for a missing code must precede those that read `found`.
      if (std::exchange(refuse_next_code_, false) || found == challenges_.end() ||
          s256(request.get_param_value("code_verifier")) != found->second.first ||
          request.get_param_value("redirect_uri") != found->second.second) {
        return json_error(response, 400, refused);
      }
      // A code works once; one whose grant was refused stays on file and can still be redeemed.
      challenges_.erase(found);
      const std::string refresh = "refresh-" + std::to_string(issued_);
      valid_access_.insert(access);
      valid_refresh_.insert(refresh);
      response.set_content(Json{{"access_token", access},
                                {"expires_in", 3599},
                                {"refresh_token", refresh},
                                {"scope", "drive.readonly"},
                                {"token_type", "Bearer"}}
                               .dump(),
                           "application/json");
      return;
    }
    // The refresh token remains valid and no new one is sent, so the client must keep the one it
    // has. Unknown grant types fall through to the refusal below.
    if (grant == "refresh_token" && valid_refresh_.count(request.get_param_value("refresh_token")) != 0) {
      valid_access_.insert(access);
      response.set_content(Json{{"access_token", access}, {"expires_in", 3599}, {"token_type", "Bearer"}}.dump(),
                           "application/json");
      return;
    }
    json_error(response, 400, refused);
  }

  // Needs the mutex held. It writes the 401 answer itself, so on false the caller just returns.
  bool authorized(const httplib::Request& request, httplib::Response& response) {
    const std::string header = request.get_header_value("Authorization");
    if (header.rfind("Bearer ", 0) == 0 && valid_access_.count(header.substr(7)) != 0) return true;
    json_error(response, 401,
               {{"error", {{"code", 401}, {"message", "Request had invalid authentication credentials."}}}});
    return false;
  }

  void list(const httplib::Request& request, httplib::Response& response) {
    std::lock_guard lock(mutex_);
    log(request, "");
    if (!authorized(request, response)) return;
    const auto folder = folder_of_query(request.get_param_value("q"));
    if (!folder) return json_error(response, 400, {{"error", {{"code", 400}, {"message", "Invalid Value"}}}});
    std::vector<const Item*> children;
    // An unknown folder id is no error: it matches nothing and gives an empty list.
    for (const Item& item : items_) {
      if (item.parent == *folder) children.push_back(&item);
    }
    std::stable_sort(children.begin(), children.end(), [](const Item* a, const Item* b) {
      // Folders come first, then names in byte order, capitals before small letters: the root
      // lists Projects, big.bin, notes.txt.
      return a->is_folder() != b->is_folder() ? a->is_folder() : a->name < b->name;
    });
    Json files = Json::array();
    for (const Item* item : children) {
      Json entry = {{"id", item->id}, {"name", item->name}, {"mimeType", item->mime_type}};
      // The size is sent as a decimal string, "27" for notes.txt, and folders have none.
      if (!item->is_folder()) entry["size"] = std::to_string(item->content.size());
      entry["modifiedTime"] = "2026-11-02T09:30:00.000Z";
      entry["parents"] = Json::array({item->parent});
      files.push_back(entry);
    }
    response.set_content(Json{{"files", files}}.dump(), "application/json");
  }

  void media(const httplib::Request& request, httplib::Response& response) {
    std::lock_guard lock(mutex_);
    log(request, "");
    if (!authorized(request, response)) return;
    const std::string id = request.matches[1];
    // A folder's id counts as not found, since only files have content.
    const auto found = std::find_if(items_.begin(), items_.end(),
                                    [&](const Item& item) { return item.id == id && !item.is_folder(); });
    if (found == items_.end() || request.get_param_value("alt") != "media") {
      return json_error(response, 404, {{"error", {{"code", 404}, {"message", "File not found: " + id}}}});
    }
    // The content provider runs after this handler has returned and the lock is gone, so it works
    // on its own copy.
    const std::string content = found->content;
    // Paced, so that a download runs long enough to show its progress.
    response.set_content_provider(content.size(), "application/octet-stream",
                                  [content](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                    // Each call sends what follows `offset`, at most 64 KiB.
                                    // big.bin takes 32 pieces and so at least 800 ms; content that
                                    // fits in one piece is not delayed.
                                    const std::size_t piece = std::min<std::size_t>(64 * 1024, content.size() - offset);
                                    if (content.size() > 64 * 1024)
                                      std::this_thread::sleep_for(std::chrono::milliseconds(25));
                                    return sink.write(content.data() + offset, piece);
                                  });
  }

  // Guards the codes, tokens, log, counter and refusal flag; the credentials and items do not
  // change after construction.
  std::mutex mutex_;
  std::string client_id_, client_secret_;
  std::vector<Item> items_;
  std::map<std::string, std::pair<std::string, std::string>> challenges_;  // code → challenge, redirect
  std::set<std::string> valid_access_, valid_refresh_;
  std::vector<std::string> log_;
  int issued_ = 0;
  bool refuse_next_code_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  int port = 0;
  std::string client_id = "123456789012-abcdefghijklmnopqrstuvwxyz012345.apps.googleusercontent.com";
  std::string client_secret = "GOCSPX-abcdefghijklmnopqrstuvwxyzAB";
  // Options are read in pairs, so a last one without a value is ignored, while an unknown name in
  // a pair ends the program with 2.
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--port") == 0) port = std::atoi(argv[i + 1]);
    else if (std::strcmp(argv[i], "--client-id") == 0) client_id = argv[i + 1];
    else if (std::strcmp(argv[i], "--client-secret") == 0) client_secret = argv[i + 1];
    else {
      std::fprintf(stderr, "usage: fake_cloud_provider [--port N] [--client-id ID] [--client-secret SECRET]\n");
      return 2;
    }
  }
  // Declared before the server, so it is destroyed after the routes that point to it.
  Provider provider(client_id, client_secret);
  httplib::Server server;
  provider.routes(server);
  if (port == 0) {
    port = server.bind_to_any_port("127.0.0.1");
  } else if (!server.bind_to_port("127.0.0.1", port)) {
    // Gives a failed fixed port the same mark as a failed free one, which is negative too, so one
    // test below covers both.
    port = -1;
  }
  if (port <= 0) {
    std::fprintf(stderr, "fake_cloud_provider: cannot listen\n");
    return 1;
  }
  std::printf("http://127.0.0.1:%d\n", port);
  // Output to a pipe is held in a buffer, and the call below blocks while serving, so without the
  // flush a waiting test would not see the address.
  std::fflush(stdout);
  return server.listen_after_bind() ? 0 : 1;
}

// The report upload against a local HTTP server: what it sends, what it keeps, what it refuses.
#include <gtest/gtest.h>
#include <httplib.h>
#ifndef _WIN32
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#endif

#include <mutex>
#include <thread>

#include "host/error_log.h"
#include "host/fresh_home.h"
#include "host/host_table.h"
#include "host/report_server.h"
#include "support/command_harness.h"
#include "support/loopback_server.h"

namespace {

namespace fs = std::filesystem;
using host_test::read_bytes;
using host_test::ReportServer;
using host_test::write_bytes;

// The Windows build has no OpenSSL to make a certificate or serve TLS with.
#ifndef _WIN32
// A self-signed certificate for 127.0.0.1 and its key, written as PEM files into `dir`.
void write_self_signed_certificate(const fs::path& dir) {
  // The owners free the key and certificate on each way out, including a failed ASSERT. Such an
  // ASSERT returns from this helper only, not from the test that called it, so the caller has to
  // check by itself that the files are usable.
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_EC_gen("P-256"), &EVP_PKEY_free);
  std::unique_ptr<X509, decltype(&X509_free)> certificate(X509_new(), &X509_free);
  ASSERT_TRUE(key && certificate);
  // X.509 counts versions from zero, so 2 means version 3.
  X509_set_version(certificate.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), 1);
  // The offsets are seconds from now: valid from one hour ago until one hour ahead. The dates
  // therefore hold during the test, and only the missing trust can get the certificate refused.
  X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 3600);
  X509_set_pubkey(certificate.get(), key.get());
  X509_NAME* name = X509_get_subject_name(certificate.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
  // Issuer and subject are the same name, and the key that signs is the one inside, which makes it
  // self-signed. The signature covers the fields set so far, so signing comes last.
  X509_set_issuer_name(certificate.get(), name);
  ASSERT_GT(X509_sign(certificate.get(), key.get(), EVP_sha256()), 0);
  // Both files are flushed and closed when their owners go out of scope at the end of the
  // function, so the content is complete before the caller's server opens them.
  std::unique_ptr<FILE, decltype(&fclose)> cert_file(fopen((dir / "cert.pem").c_str(), "w"), &fclose);
  std::unique_ptr<FILE, decltype(&fclose)> key_file(fopen((dir / "key.pem").c_str(), "w"), &fclose);
  ASSERT_TRUE(cert_file && key_file);
  PEM_write_X509(cert_file.get(), certificate.get());
  PEM_write_PrivateKey(key_file.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr);
}
#endif

// Each test gets its own home folder and a command table to call. `home` is declared before
// `harness` so that the environment variables are redirected before the table is built, and are
// put back only after the harness is gone. `send` goes through the command by name, so argument
// reading is tested along with the upload.
class ErrorReportTest : public ::testing::Test {
 protected:
  test_support::Answer send(const std::string& endpoint) {
    return harness.call("send_error_reports", Json{{"endpoint", endpoint}});
  }
  host_test::FreshHome home;
  test_support::CommandHarness harness{host_test::host_table()};
};

TEST_F(ErrorReportTest, AcceptedReportSendsNonBlankLinesAndRemovesThem) {
  // Five lines, of which two count: the first ends in CR LF, the second is empty, the third holds
  // spaces, the fourth is an entry with escaped quotes, and the last holds only U+2003, a blank
  // beyond ASCII.
  write_bytes(home.log_file(), "{\"kind\":\"js\"}\r\n\n   \n{\"message\":\"a \\\"q\\\"\"}\n\xE2\x80\x83\n");
  ReportServer server(204);
  auto answer = send(server.url());
  ASSERT_TRUE(answer.ok) << answer.error;
  EXPECT_EQ(answer.value, Json(2));
  ASSERT_EQ(server.bodies().size(), 1u);
  // Each entry travels as a JSON string, not as a nested object, so its quotes are escaped once
  // more: \" in the log becomes \\\" in the body. The CR of the first line is not sent.
  EXPECT_EQ(server.bodies()[0],
            R"({"app_version":"1.10.22","reports":["{\"kind\":\"js\"}","{\"message\":\"a \\\"q\\\"\"}"]})");
  EXPECT_EQ(server.content_types()[0], "application/json");
  // With nothing left to keep, the file itself goes, rather than staying behind empty.
  EXPECT_FALSE(fs::exists(home.log_file()));
}

TEST_F(ErrorReportTest, BlankOrMissingLogSendsNothing) {
  ReportServer server(204);
  // The missing file has to be the first case, since the later ones write the log and nothing here
  // removes it. The last text includes U+00A0, the no-break space, which also counts as blank.
  const std::optional<std::string> logs[] = {std::nullopt, "", " \n\t\r\n\xC2\xA0\n"};
  for (const auto& log : logs) {
    if (log) write_bytes(home.log_file(), *log);
    auto answer = send(server.url());
    ASSERT_TRUE(answer.ok) << answer.error;
    EXPECT_EQ(answer.value, Json(0));
  }
  // The server lives through all the cases, so a single request from one of them would show here.
  EXPECT_TRUE(server.bodies().empty());
}

TEST_F(ErrorReportTest, RefusedUploadsKeepTheLog) {
  const std::string log = "{\"kind\":\"js\"}\n";
  // 599 has no standard reason phrase, so its error text carries a placeholder where 500 has its
  // name.
  ReportServer server_error(500), unknown_status(599);
  struct Case {
    std::string endpoint, error;
  } cases[] = {
      {server_error.url(), "Server returned 500 Internal Server Error"},
      {unknown_status.url(), "Server returned 599 <unknown status code>"},
  };
  for (const auto& c : cases) {
    // The log is written anew for each case, so what one upload does to it cannot decide the
    // result of the next.
    write_bytes(home.log_file(), log);
    auto answer = send(c.endpoint);
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.error, c.error);
    EXPECT_EQ(read_bytes(home.log_file()), log);
  }
}

// Plain http goes only to this computer; everything else needs https.
TEST_F(ErrorReportTest, EndpointsAreCheckedBeforeAnythingIsSent) {
  const std::string log = "{\"kind\":\"js\"}\n";
  write_bytes(home.log_file(), log);
  const std::string refused = "Only https addresses, or http to this computer, are allowed";
  // Nothing answers on this port, so an address that passes the check ends in "Failed to connect".
  // That tells it apart from one turned away by the rule, without needing a server.
  const std::string port = std::to_string(test_support::closed_loopback_port());
  struct Case {
    std::string endpoint, error_start;
  } cases[] = {
      {"not a url", "URL rejected: "},
      {"http://192.0.2.1/reports", refused},
      {"http://127.0.0.1.example.com/reports", refused},
      {"ftp://127.0.0.1/reports", refused},
      {"file:///tmp/reports", refused},
      {"http://localhost:" + port + "/reports", "Failed to connect"},
#ifdef _WIN32
      {"http://[::1]:" + port + "/reports", "Could not resolve"},  // Wine's WinHTTP takes no IPv6 literal
#else
      {"http://[::1]:" + port + "/reports", "Failed to connect"},
#endif
      {"http://127.1.2.3:" + port + "/reports", "Failed to connect"},
      {"HTTP://127.0.0.1:" + port + "/reports", "Failed to connect"},
      {"https://127.0.0.1:" + port + "/reports", "Failed to connect"},
  };
  for (const auto& c : cases) {
    auto answer = send(c.endpoint);
    EXPECT_FALSE(answer.ok) << c.endpoint;
    // Only the start is compared, because the rest of the text may vary with the port and the
    // network library. An answer shorter than the expected start fails the comparison instead of
    // throwing.
    EXPECT_EQ(answer.error.substr(0, c.error_start.size()), c.error_start) << c.endpoint << ": " << answer.error;
    EXPECT_EQ(read_bytes(home.log_file()), log);
  }
}

#ifndef _WIN32
// The https server's certificate is checked: one the system does not trust is refused.
TEST_F(ErrorReportTest, UntrustedCertificateIsRefused) {
  write_self_signed_certificate(home.root());
  httplib::SSLServer server((home.root() / "cert.pem").c_str(), (home.root() / "key.pem").c_str());
  ASSERT_TRUE(server.is_valid());
  // A plain int is enough: the handler changes it on the server's side, and it is read only after
  // the server has stopped and its thread was joined.
  int requests = 0;
  server.Post("/reports", [&](const httplib::Request&, httplib::Response& response) {
    ++requests;
    response.status = 204;
  });
  // Binding happens before the thread starts, so the port number is known here and the address is
  // right however late the loop gets going.
  const int port = server.bind_to_any_port("127.0.0.1");
  std::thread loop([&] { server.listen_after_bind(); });
  const std::string log = "{\"kind\":\"js\"}\n";
  write_bytes(home.log_file(), log);

  auto answer = send("https://127.0.0.1:" + std::to_string(port) + "/reports");
  while (!server.is_running()) std::this_thread::yield();
  // stop() has no effect on a server that is not running yet. Without the wait before it, the loop
  // could start afterwards and join() would never return.
  server.stop();
  loop.join();
  EXPECT_FALSE(answer.ok);
  // The text must speak of the certificate, so that a plain connection failure does not pass as a
  // refusal. The handshake ends before any request, which is why the handler's count stays at 0.
  EXPECT_NE(answer.error.find("certificate"), std::string::npos) << answer.error;
  EXPECT_EQ(requests, 0);
  EXPECT_EQ(read_bytes(home.log_file()), log);
}
#endif

TEST_F(ErrorReportTest, EntriesWrittenDuringTheUploadStay) {
  write_bytes(home.log_file(), "{\"old\":1}\n{\"old\":2}\n");
  // The callback runs inside the request handler, before the status is set. The new entry thus
  // lands after the log was read for sending and before the client learns that the upload was
  // accepted.
  ReportServer server(204, [](const std::string&) { host::append_error_log("js", "while sending"); });
  auto answer = send(server.url());
  ASSERT_TRUE(answer.ok) << answer.error;
  // The answer counts what was sent, 2, and not the entry that arrived meanwhile.
  EXPECT_EQ(answer.value, Json(2));
  const std::string left = read_bytes(home.log_file());
  EXPECT_EQ(std::count(left.begin(), left.end(), '\n'), 1);
  EXPECT_EQ(Json::parse(left)["message"], "while sending");
}

// Appends during the upload push the log over the limit, so a trim drops the head of what was
// sent; the tail that was sent goes, the new entries stay.
TEST_F(ErrorReportTest, EntriesWrittenDuringTheUploadStayAcrossATrim) {
  std::string sent;
  // The old entries are short, 1690 bytes in all, while the 100 new ones carry over 3000
  // characters each. Once a trim has dropped part of the old text, cutting 1690 bytes off the
  // front would eat into the new entries.
  for (int i = 0; i < 150; ++i) sent += "{\"old\":" + std::to_string(i) + "}\n";
  write_bytes(home.log_file(), sent);
  ReportServer server(204, [](const std::string&) {
    for (int i = 0; i < 100; ++i) host::append_error_log("js", "new " + std::to_string(i) + std::string(3000, 'n'));
  });
  auto answer = send(server.url());
  ASSERT_TRUE(answer.ok) << answer.error;
  // All 150 count as sent, even those that a trim removed from the file before the upload ended.
  EXPECT_EQ(answer.value, Json(150));
  std::istringstream left(read_bytes(home.log_file()));
  int lines = 0;
  for (std::string line; std::getline(left, line); ++lines) {
    EXPECT_EQ(Json::parse(line)["message"].get<std::string>().substr(0, 4 + std::to_string(lines).size()),
              "new " + std::to_string(lines));
  }
  EXPECT_EQ(lines, 100);
}

// No server and no log are needed, since the call fails while its arguments are read.
TEST_F(ErrorReportTest, MissingEndpointIsRejectedFromTheTask) {
  auto answer = harness.call("send_error_reports", Json::object());
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(answer.error,
            "invalid args `endpoint` for command `send_error_reports`: command send_error_reports missing required key "
            "endpoint");
}

}  // namespace

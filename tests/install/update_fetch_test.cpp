// The update manifest's text and the installer's download against servers on this computer:
// answers for any status, progress percents, refused names, nothing left behind on failure.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>

#include "fs_services/scoped_env.h"
#include "install/commands.h"
#include "install/update_fetch.h"
#include "platform/installer.h"
#include "support/command_harness.h"
#include "support/loopback_server.h"
#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using test_support::LoopbackServer;
using test_support::read_file;
using test_support::serve_pieces;

// Runs the manifest check and the installer download against a loopback server whose routes each
// play one behaviour: short bodies, missing lengths, redirects, slow signatures, endless data.
// Downloads mostly go through the download_update command, with TMPDIR pointed at a scratch
// folder, so a test can list exactly what was left there and read the progress events the harness
// recorded. A successful download gets a new folder of its own inside the temporary one; a failed
// one must leave no folder behind.
std::vector<std::string> folder_names(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  // Directory iteration has no fixed order; sorting lets the tests compare whole lists.
  std::sort(names.begin(), names.end());
  return names;
}

// The folder that the download of `path` made for itself in `temp`: the user's alone, and named
// for the program.
std::string download_folder_of(const std::string& path, const std::string& temp) {
  const fs::path folder = fs::path(path).parent_path();
  // These are EXPECT checks because the ASSERT macros return without a value and cannot be used in
  // a function that returns a string.
  EXPECT_EQ(folder.parent_path(), fs::path(temp)) << path;
  EXPECT_TRUE(folder.filename().string().starts_with("tovimark-update-")) << path;
  EXPECT_EQ(fs::status(folder).permissions(), fs::perms::owner_all) << path;
  return folder.string();
}

TEST(UpdateCheckTest, AnswersTheBodyWhateverTheStatus) {
  LoopbackServer server([](httplib::Server& s) {
    s.Get("/version.json",
          [](const auto&, auto& res) { res.set_content("{\"version\": \"1.10.23\"}\n", "application/json"); });
    s.Get("/missing", [](const auto&, auto& res) {
      res.status = 404;
      res.set_content("<html>gone</html>", "text/html");
    });
    s.Get("/empty", [](const auto&, auto& res) { res.status = 204; });
    // The literal is split because a hex escape takes every hex digit after it, and "b" is one.
    // The byte ff is not valid UTF-8, so the answer carries U+FFFD in its place, the three bytes
    // ef bf bd, whatever charset the header names.
    s.Get("/bytes", [](const auto&, auto& res) {
      res.set_content(
          "a\xff"
          "b",
          "text/plain; charset=latin1");
    });
    // A byte order mark is valid UTF-8 and is passed on, not stripped.
    s.Get("/bom", [](const auto&, auto& res) { res.set_content("\xef\xbb\xbf{}", "application/json"); });
    // A redirect within this computer is followed, and the body of its target is the answer.
    s.Get("/moved", [](const auto&, auto& res) { res.set_redirect("/version.json"); });
  });
  const std::pair<const char*, std::string> cases[] = {
      {"/version.json", "{\"version\": \"1.10.23\"}\n"},
      {"/missing", "<html>gone</html>"},
      {"/empty", ""},
      {"/bytes",
       "a\xef\xbf\xbd"
       "b"},
      {"/bom", "\xef\xbb\xbf{}"},
      {"/moved", "{\"version\": \"1.10.23\"}\n"},
  };
  for (const auto& [path, body] : cases) {
    auto answer = install::check_for_updates(server.url(path));
    ASSERT_TRUE(answer) << path << ": " << answer.error().text;
    EXPECT_EQ(*answer, body) << path;
  }
}

TEST(UpdateCheckTest, RefusesBeforeSendingAndReportsTheClientsFailure) {
  for (const char* url : {"file:///etc/passwd", "not a url", "http://example.com/version.json"}) {
    EXPECT_FALSE(install::check_for_updates(url)) << url;
  }
  // What is refused when given is refused when redirected to.
  LoopbackServer server([](httplib::Server& s) {
    // The target is plain http to an address reserved for documentation, so it breaks the same
    // rule as the last address in the list above.
    s.Get("/version.json", [](const auto&, auto& res) { res.set_redirect("http://192.0.2.1/version.json"); });
  });
  auto redirected = install::check_for_updates(server.url("/version.json"));
  ASSERT_FALSE(redirected);
  EXPECT_EQ(redirected.error().text,
            "The redirect to http://192.0.2.1/version.json was refused: Only https addresses, or http to this "
            "computer, are allowed");
  // The port has no listener, so the connection itself fails. The wording comes from the client,
  // so the test asks only that there is some.
  auto closed =
      install::check_for_updates("http://127.0.0.1:" + std::to_string(test_support::closed_loopback_port()) + "/v");
  ASSERT_FALSE(closed);
  EXPECT_FALSE(closed.error().text.empty());
}

class UpdateDownloadTest : public ::testing::Test {
 protected:
  UpdateDownloadTest() { harness.shell.add_window("main"); }

  // Goes through the command, not the function beneath it, so progress reaches the harness as
  // events and errors come back as the plain text a caller would see.
  test_support::Answer download(const std::string& path) {
    return harness.call("download_update", Json{{"url", server.url(path)}});
  }
  // The harness keeps events for the whole test, so this list covers every download made so far,
  // not only the last.
  std::vector<Json> percents() {
    std::vector<Json> sent;
    for (const auto& [event, payload] : harness.shell.events()) {
      if (event == "update-progress") sent.push_back(payload);
    }
    return sent;
  }

  // Member order matters from here on: tmpdir takes its value from temp, and the server's handlers
  // use endless_sent. Destruction runs in reverse, so the server goes before the counter, and the
  // scratch folder goes last.
  test_support::ScratchFolder temp;
  test_support::ScopedEnv tmpdir{"TMPDIR", temp.root().c_str()};
  test_support::CommandHarness harness{test_support::table_of(install::add_install_commands)};
  // 256 MiB, or 4096 pieces of 64 KiB: an end for the stream should the client never stop reading.
  static constexpr std::size_t kEndlessBytes = std::size_t{256} << 20;
  // Atomic because the server's thread adds to it while the test's thread reads it.
  std::atomic<std::size_t> endless_sent = 0;
  LoopbackServer server{[this](httplib::Server& s) {
    // Pieces of 29, 28 and 43 bytes bring the running total to 29, 57 and 100 of the 100
    // announced.
    s.Get("/thirds/setup.run", [](const auto&, auto& res) { serve_pieces(res, {29, 28, 43}, 100); });
    s.Get("/thirds/setup.run.sig",
          [](const auto&, auto& res) { res.set_content(std::string(64, 's'), "application/octet-stream"); });
    s.Get("/one/setup.run", [](const auto&, auto& res) { serve_pieces(res, {100}, 100); });
    // Announces 100 bytes but sends 50, so the body ends early.
    s.Get("/cut/setup.run", [](const auto&, auto& res) { serve_pieces(res, {50}, 100); });
    s.Get("/chunked/setup.run", [](const auto&, auto& res) {
      // The counter lives inside the lambda, hence mutable, and starts at 0 for each request.
      // Three pieces of "abc" make 9 bytes, and the fourth call ends the body; no total length is
      // ever announced.
      res.set_chunked_content_provider("application/octet-stream",
                                       [sent = 0](std::size_t, httplib::DataSink& sink) mutable {
                                         if (sent++ == 3) {
                                           sink.done();
                                           return true;
                                         }
                                         return sink.write("abc", 3);
                                       });
    });
    s.Get("/empty/setup.run", [](const auto&, auto& res) { res.set_content("", "application/octet-stream"); });
    s.Get("/status/404/setup.run", [](const auto&, auto& res) { res.status = 404; });
    // A code without a standard reason phrase, to reach the fallback text of the error.
    s.Get("/status/599/setup.run", [](const auto&, auto& res) { res.status = 599; });
    s.Get("/away/setup.run", [](const auto&, auto& res) { res.set_redirect("http://192.0.2.1/setup.run"); });
    // The installer itself arrives in one piece; only its signature is split into 64 pieces of one
    // byte.
    s.Get("/trickle/setup.run", [](const auto&, auto& res) { serve_pieces(res, {100}, 100); });
    s.Get("/trickle/setup.run.sig",
          [](const auto&, auto& res) { serve_pieces(res, std::vector<std::size_t>(64, 1), 64); });
    // Far more than any limit below, in pieces of 64 KiB, counted as the client takes them.
    s.Get("/endless/setup.run", [this](const auto&, auto& res) {
      res.set_chunked_content_provider("application/octet-stream", [this](std::size_t, httplib::DataSink& sink) {
        if (endless_sent >= kEndlessBytes) {
          sink.done();
          return true;
        }
        // Counted before the write, so the total may include a piece that the client never took.
        endless_sent += 65536;
        return sink.write(std::string(65536, 'x').data(), 65536);
      });
    });
  }};
};

TEST_F(UpdateDownloadTest, PercentsFollowTheBytesWrittenAndThePathIsAnswered) {
  // The query is there to show that it does not end up in the saved name.
  auto answer = download("/thirds/setup.run?v=2");
  ASSERT_TRUE(answer.ok) << answer.error;
  const std::string folder = download_folder_of(answer.value, temp.root());
  EXPECT_EQ(answer.value, folder + "/setup.run");
  EXPECT_EQ(folder_names(folder), (std::vector<std::string>{"setup.run", "setup.run.sig"}));
  EXPECT_EQ(read_file(folder + "/setup.run"), std::string(100, 'x'));
  EXPECT_EQ(read_file(folder + "/setup.run.sig"), std::string(64, 's'));
  // 29 of 100 is 28 in double precision, 57 of 100 is 56.
  EXPECT_EQ(percents(), (std::vector<Json>{28, 56, 100}));
  EXPECT_EQ(install::whole_percent(29, 100), 28u);
  EXPECT_EQ(install::whole_percent(57, 100), 56u);
}

TEST_F(UpdateDownloadTest, OnePieceSendsOneHundredAndNoLengthSendsNothing) {
  const auto one = download("/one/setup.run");
  ASSERT_TRUE(one.ok) << one.error;
  EXPECT_EQ(percents(), (std::vector<Json>{100}));
  // The server has no route for this signature and answers 404, which does not fail the download;
  // the file is simply not there.
  EXPECT_EQ(folder_names(download_folder_of(one.value, temp.root())), (std::vector<std::string>{"setup.run"}))
      << "no signature on the server";

  ASSERT_TRUE(download("/chunked/setup.run").ok);
  const auto empty = download("/empty/setup.run");
  ASSERT_TRUE(empty.ok) << empty.error;
  // Still the single 100 from the first download: neither the body without a length nor the one
  // with length zero has a total to take a percent of.
  EXPECT_EQ(percents(), (std::vector<Json>{100}));
  EXPECT_EQ(read_file(empty.value), "");
}

// The signature's bytes come slower than its deadline allows: the download answers all the same,
// without one.
TEST_F(UpdateDownloadTest, ASignatureThatTricklesInCountsAsNone) {
  // Calls the function directly because the command is given only an address, while this test has
  // to shorten the signature's deadline to one second.
  auto answer = install::download_update(
      server.url("/trickle/setup.run"), [](std::uint32_t) {}, std::chrono::seconds(1));
  ASSERT_TRUE(answer) << answer.error().text;
  EXPECT_EQ(folder_names(download_folder_of(*answer, temp.root())), (std::vector<std::string>{"setup.run"}));
}

// Files of the user's under the installer's names in the temporary folder are neither written
// over nor removed, whether the server has a signature or not; each download has a folder of
// its own.
TEST_F(UpdateDownloadTest, TheUsersFilesOfTheInstallersNamesStayAsTheyAre) {
  temp.write("setup.run", "the user's program");
  temp.write("setup.run.sig", "the user's signature");
  std::vector<std::string> folders;
  for (const char* path : {"/thirds/setup.run", "/one/setup.run"}) {
    const auto answer = download(path);
    ASSERT_TRUE(answer.ok) << path << ": " << answer.error;
    folders.push_back(download_folder_of(answer.value, temp.root()));
    EXPECT_EQ(read_file(temp.path("setup.run")), "the user's program") << path;
    EXPECT_EQ(read_file(temp.path("setup.run.sig")), "the user's signature") << path;
  }
  EXPECT_NE(folders[0], folders[1]);
  // The user's two files and the two download folders, with nothing else beside them.
  EXPECT_EQ(folder_names(temp.root()).size(), 4u);
}

TEST_F(UpdateDownloadTest, FailuresLeaveTheFolderAsItWas) {
  temp.write("setup.run", "the earlier download");
  temp.write("setup.run.sig", "the earlier signature");
  const std::pair<const char*, const char*> cases[] = {
      {"/status/404/setup.run", "HTTP 404 Not Found"},
      {"/status/599/setup.run", "HTTP 599 <unknown status code>"},
      {"/cut/setup.run", nullptr},
  };
  for (const auto& [path, error] : cases) {
    auto answer = download(path);
    ASSERT_FALSE(answer.ok) << path;
    if (error != nullptr) {
      EXPECT_EQ(answer.error, error);
    }
    // The list would also show a download folder left behind, not just a change to the two files.
    EXPECT_EQ(folder_names(temp.root()), (std::vector<std::string>{"setup.run", "setup.run.sig"})) << path;
    EXPECT_EQ(read_file(temp.path("setup.run")), "the earlier download") << path;
  }
}

// What the installer's check would refuse for its size is not downloaded whole first.
TEST_F(UpdateDownloadTest, ABodyPastTheSizeLimitIsRefusedAsItArrives) {
  temp.write("setup.run", "the earlier download");
  const std::pair<const char*, const char*> cases[] = {
      {"/thirds/setup.run", "99"},  // announced above the limit
      {"/chunked/setup.run", "8"},  // no length announced: refused once it grows past
      {"/endless/setup.run", "100000"},
  };
  for (const auto& [path, limit] : cases) {
    SCOPED_TRACE(path);
    // Set after the harness was built, so the limit has to be read when a download runs, not once
    // at the start.
    test_support::ScopedEnv setting{"FM_UPDATE_INSTALLER_MAX_BYTES", limit};
    auto answer = download(path);
    ASSERT_FALSE(answer.ok);
    EXPECT_EQ(answer.error, platform::installer::too_large(std::stoull(limit)));
    EXPECT_EQ(folder_names(temp.root()), (std::vector<std::string>{"setup.run"}));
    EXPECT_EQ(read_file(temp.path("setup.run")), "the earlier download");
  }
  // Buffers between server and client may take in pieces after the refusal, so the bound is a
  // loose 128 MiB, not the limit itself.
  EXPECT_LT(endless_sent.load(), kEndlessBytes / 2) << "the download went on past its limit";
  test_support::ScopedEnv exact{"FM_UPDATE_INSTALLER_MAX_BYTES", "100"};
  EXPECT_TRUE(download("/thirds/setup.run").ok) << "a body of exactly the limit is whole";
}

TEST_F(UpdateDownloadTest, RefusedNamesAndAddressesSendNothing) {
  // In turn: an empty last segment, no name at all, a device name without regard to case, and a
  // colon. All point at the permitted loopback server, so it is the name that gets them refused.
  for (const char* url : {"/thirds/", "/..", "/thirds/con", "/thirds/a:b"}) {
    EXPECT_FALSE(download(url).ok) << url;
  }
  EXPECT_FALSE(harness.call("download_update", Json{{"url", "http://example.com/setup.run"}}).ok);
  // This one has an acceptable address and name, and fails only once the server answers with the
  // redirect.
  EXPECT_EQ(download("/away/setup.run").error,
            "The redirect to http://192.0.2.1/setup.run was refused: Only https addresses, or http to this computer, "
            "are allowed");
  // Holds for every refusal above, including the redirect: not even an empty download folder
  // remains.
  EXPECT_TRUE(folder_names(temp.root()).empty());
}

}  // namespace

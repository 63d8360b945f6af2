// The update check and the installer's download on Wine, through WinHTTP against a server on
// this computer: the manifest whatever the status, the progress percents, the file in a folder
// of its own in the temporary folder, and failures that leave what was there before.
#include <gtest/gtest.h>

// The server's sockets before <windows.h>, which the others bring.
#include "support/loopback_server.h"

#include "install/update_fetch.h"
#include "platform/win32/wide_text.h"
#include "win32_scratch.h"

namespace {

using test_support::LoopbackServer;
using test_support::serve_pieces;

TEST(UpdateFetchWin, TheManifestIsAnsweredWhateverTheStatus) {
  LoopbackServer server([](httplib::Server& s) {
    s.Get("/version.json",
          [](const auto&, auto& res) { res.set_content("{\"version\": \"1.10.23\"}", "application/json"); });
    s.Get("/missing", [](const auto&, auto& res) {
      res.status = 404;
      res.set_content("<html>gone</html>", "text/html");
    });
  });
  EXPECT_EQ(install::check_for_updates(server.url("/version.json")), "{\"version\": \"1.10.23\"}");
  EXPECT_EQ(install::check_for_updates(server.url("/missing")), "<html>gone</html>");
  EXPECT_FALSE(install::check_for_updates("http://example.com/version.json")) << "plain http off this computer";
}

class UpdateDownloadWin : public ::testing::Test {
 protected:
  // The temporary folder is the scratch folder: GetTempPathW reads TMP first.
  UpdateDownloadWin() {
    if (const wchar_t* old = _wgetenv(L"TMP")) old_tmp_ = old;
    _wputenv_s(L"TMP", platform::win32::to_wide(scratch_.path()).c_str());
  }
  ~UpdateDownloadWin() override { _wputenv_s(L"TMP", old_tmp_.c_str()); }

  Result<std::string> download(const std::string& path) {
    return install::download_update(server_.url(path), [&](std::uint32_t percent) { percents_.push_back(percent); });
  }
  // The folder that the download of `path` made for itself in the temporary folder.
  std::filesystem::path folder_of(const std::string& path) const {
    const auto folder = std::filesystem::u8path(path).parent_path();
    EXPECT_EQ(folder.parent_path(), std::filesystem::u8path(scratch_.path())) << path;
    EXPECT_EQ(folder.filename().wstring().rfind(L"tovimark-update-", 0), 0u) << path;
    return folder;
  }

  win32_test::Scratch scratch_;
  std::wstring old_tmp_;
  std::vector<std::uint32_t> percents_;
  LoopbackServer server_{[](httplib::Server& s) {
    s.Get("/thirds/setup.msi", [](const auto&, auto& res) { serve_pieces(res, {29, 28, 43}, 100); });
    s.Get("/cut/setup.msi", [](const auto&, auto& res) { serve_pieces(res, {50}, 100); });
    s.Get("/status/404/setup.msi", [](const auto&, auto& res) { res.status = 404; });
    s.Get("/trickle/setup.msi", [](const auto&, auto& res) { serve_pieces(res, {100}, 100); });
    s.Get("/trickle/setup.msi.sig",
          [](const auto&, auto& res) { serve_pieces(res, std::vector<std::size_t>(64, 1), 64); });
  }};
};

TEST_F(UpdateDownloadWin, PercentsFollowTheBytesAndThePathIsAnswered) {
  const auto answer = download("/thirds/setup.msi?v=2");
  ASSERT_TRUE(answer) << answer.error().text;
  const auto folder = folder_of(*answer);
  EXPECT_EQ(std::filesystem::u8path(*answer), folder / L"setup.msi");
  std::ifstream installer(folder / L"setup.msi", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(installer), {}), std::string(100, 'x'));
  // 29 of 100 is 28 in double precision, 57 of 100 is 56.
  EXPECT_EQ(percents_, (std::vector<std::uint32_t>{28, 56, 100}));
}

// The signature's bytes come slower than its deadline allows: the download answers all the same,
// without one.
TEST_F(UpdateDownloadWin, ASignatureThatTricklesInCountsAsNone) {
  const auto answer = install::download_update(
      server_.url("/trickle/setup.msi"), [](std::uint32_t) {}, std::chrono::seconds(1));
  ASSERT_TRUE(answer) << answer.error().text;
  EXPECT_TRUE(std::filesystem::exists(folder_of(*answer) / L"setup.msi"));
  EXPECT_FALSE(std::filesystem::exists(folder_of(*answer) / L"setup.msi.sig"));
}

TEST_F(UpdateDownloadWin, FailuresAndRefusedNamesLeaveWhatWasThere) {
  scratch_.write("setup.msi", "the earlier download");
  const std::pair<const char*, const char*> cases[] = {
      {"/status/404/setup.msi", "HTTP 404 Not Found"},
      {"/cut/setup.msi", nullptr},
      {"/thirds/", nullptr},
      {"/thirds/con", nullptr},
      {"/thirds/a:b", nullptr},
  };
  for (const auto& [path, error] : cases) {
    const auto answer = download(path);
    ASSERT_FALSE(answer) << path;
    if (error != nullptr) {
      EXPECT_EQ(answer.error().text, error);
    }
    EXPECT_EQ(scratch_.read("setup.msi"), "the earlier download") << path;
  }
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(scratch_.fs_path(""))) {
    names.push_back(platform::win32::to_utf8(entry.path().filename().wstring()));
  }
  EXPECT_EQ(names, std::vector<std::string>{"setup.msi"}) << "nothing left behind";
}

}  // namespace

// Starting a downloaded installer: only a file signed by the configured publisher is started,
// the very file that was checked, with nothing of ours inherited; then the program ends.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "fs_services/scoped_env.h"
#include "host/fresh_home.h"
#include "install/installer_launch.h"
#include "install/signing_key.h"
#include "install/update_fetch.h"
#include "platform/installer.h"
#include "support/eventually.h"
#include "support/loopback_server.h"
#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using test_support::read_file;

using platform::installer::kBadSignature;
using platform::installer::kNotByPublisher;

// What a refusal adds for a file that this process did not download.
const std::string kLeftInPlace = ". The file was left in place, as it is not an installer this program downloaded";

std::string tool(const std::string& name) { return std::string(std::getenv("FM_TEST_TOOLS")) + "/" + name; }

class InstallerLaunchTest : public ::testing::Test {
 protected:
  InstallerLaunchTest() { GTEST_FLAG_SET(death_test_style, "fast"); }

  // A copy of the installer stand-in at `name`, signed by `key`.
  std::string signed_installer(const std::string& name, const install_test::SigningKey& key) {
    const std::string path = scratch.path(name);
    fs::copy_file(tool("installer_stand_in"), path);
    key.sign(path);
    return path;
  }
  // The record, once a whole line of it is there: the program has ended by then and its
  // installer runs on. The stand-in puts its record in place whole, but a script installer
  // appends to the file, which exists a moment before its line is in it.
  std::string record() const {
    std::string text;
    test_support::eventually([&] {
      text = fs::exists(log) ? read_file(log) : "";
      return text.ends_with('\n');
    });
    return text;
  }

  host_test::FreshHome home;
  test_support::ScratchFolder scratch;
  install_test::SigningKey publisher;
  std::string log = scratch.path("started.log");
  test_support::ScopedEnv log_env{"FM_STAND_IN_LOG", log.c_str()};
  test_support::ScopedEnv publisher_env{"FM_UPDATE_PUBLISHER", publisher.public_base64().c_str()};
};

TEST_F(InstallerLaunchTest, SignedProgramIsStartedAloneAndTheProgramEnds) {
  const std::string path = signed_installer("Setup Tool", publisher);
  EXPECT_EXIT([[maybe_unused]] auto never = install::install_update(path), ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(record(), "started " + path + "\n") << "no descriptor of ours may reach the installer";
}

// Self-extracting installers are scripts that read their own text from "$0".
TEST_F(InstallerLaunchTest, SignedScriptIsStartedAndReadsItself) {
  const std::string path = scratch.write("setup.run",
                                         "#!/bin/sh\n"
                                         "tail -n 1 \"$0\" >> \"$FM_STAND_IN_LOG\"\n"
                                         "exit 0\n"
                                         "the payload\n");
  publisher.sign(path);
  EXPECT_EXIT([[maybe_unused]] auto never = install::install_update(path), ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(record(), "the payload\n");
}

TEST_F(InstallerLaunchTest, EveryFlawRefusesAndStartsNothing) {
  install_test::SigningKey stranger;
  const std::string good = signed_installer("good", publisher);
  struct Case {
    const char* what;
    std::function<std::string()> make;  // the path to install
    const char* publisher;              // the setting; null keeps the test's key
    std::string answer;                 // the whole answer, or empty for any system text
    const char* max_bytes = nullptr;    // the size limit's setting; null for none
  } cases[] = {
      {"no signature",
       [&] {
         fs::remove(good + ".sig");
         return good;
       },
       nullptr, kBadSignature + kLeftInPlace},
      {"another publisher's signature", [&] { return signed_installer("foreign", stranger); }, nullptr,
       kBadSignature + kLeftInPlace},
      {"changed after signing",
       [&] {
         const std::string path = signed_installer("changed", publisher);
         std::ofstream(path, std::ios::app) << "x";
         return path;
       },
       nullptr, kBadSignature + kLeftInPlace},
      {"a cut signature",
       [&] {
         const std::string path = signed_installer("cut", publisher);
         fs::resize_file(path + ".sig", 63);
         return path;
       },
       nullptr, kBadSignature + kLeftInPlace},
      {"empty publisher setting", [&] { return signed_installer("empty", publisher); }, "", kNotByPublisher},
      {"publisher that is no key", [&] { return signed_installer("nokey", publisher); },
       "c2hvcnQ=", kNotByPublisher + kLeftInPlace},
      {"relative path", [&] { return std::string("good"); }, nullptr, "The installer's path is not absolute: good"},
      {"no file", [&] { return scratch.path("missing"); }, nullptr, ""},
      {"a folder", [&] { return scratch.make_folder("folder"); }, nullptr, ""},
      // A pipe's open would wait for a writer for good.
      {"a named pipe",
       [&] {
         const std::string path = scratch.path("pipe");
         EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
         return path;
       },
       nullptr, "The installer is not a file: " + scratch.path("pipe")},
      // Refused before any of it is copied: the sparse file takes no disk, a copy would take
      // the memory.
      {"a file above the default limit",
       [&] {
         const std::string path = signed_installer("huge", publisher);
         fs::resize_file(path, install::kDefaultInstallerMaxBytes + 1);
         return path;
       },
       nullptr, platform::installer::too_large(install::kDefaultInstallerMaxBytes) + kLeftInPlace},
      {"a file above the set limit", [&] { return signed_installer("above", publisher); }, nullptr,
       platform::installer::too_large(1000) + kLeftInPlace, "1000"},
      {"a limit that is no number", [&] { return signed_installer("nonumber", publisher); }, nullptr,
       "Cannot read settings: update_installer_max_bytes is not a number of bytes: 1 GB", "1 GB"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::optional<test_support::ScopedEnv> setting;
    if (c.publisher != nullptr) setting.emplace("FM_UPDATE_PUBLISHER", c.publisher);
    std::optional<test_support::ScopedEnv> limit;
    if (c.max_bytes != nullptr) limit.emplace("FM_UPDATE_INSTALLER_MAX_BYTES", c.max_bytes);
    const auto answer = install::install_update(c.make());
    ASSERT_FALSE(answer);
    if (!c.answer.empty()) {
      EXPECT_EQ(answer.error().text, c.answer);
    }
  }
  EXPECT_FALSE(fs::exists(log)) << read_file(log);
}

// A download of ours that fails its check is not left where the user may open it by hand: it
// goes with its signature and the folder the download made. Any other file, in the temporary
// folder too and under the installer's names, is the user's and stays as it is, and so does a
// download that another file has taken the place of or that was written over since.
TEST_F(InstallerLaunchTest, ARefusedDownloadGoesWithItsSignatureAndNothingElseDoes) {
  test_support::ScratchFolder downloads;
  test_support::ScopedEnv tmpdir{"TMPDIR", downloads.root().c_str()};
  install_test::SigningKey stranger;
  const std::string installer = read_file(tool("installer_stand_in"));
  test_support::LoopbackServer server([&](httplib::Server& s) {
    s.Get("/(.+)", [&](const httplib::Request& request, httplib::Response& response) {
      const std::string name = request.matches[1];
      const auto& key = name.starts_with("foreign") ? stranger : publisher;
      response.set_content(name.ends_with(".sig") ? key.signature_of(installer) : installer,
                           "application/octet-stream");
    });
  });
  const auto downloaded = [&](const std::string& name) {
    const auto path = install::download_update(server.url("/" + name), [](std::uint32_t) {});
    EXPECT_TRUE(path) << path.error().text;
    return path.value_or("");
  };
  // The user's own files, each with what it holds.
  std::map<std::string, std::string> users;
  const auto users_file = [&](const std::string& path, const std::string& bytes) {
    users[path] = bytes;
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    return path;
  };
  struct Case {
    const char* what;
    std::function<std::string()> make;  // the path to install
    const char* max_bytes;
    std::string answer;
    bool removed;
  } cases[] = {
      {"another publisher's download", [&] { return downloaded("foreign.run"); }, nullptr, kBadSignature, true},
      {"a download above the limit", [&] { return downloaded("above.run"); }, "1000",
       platform::installer::too_large(1000), true},
      {"the user's file in the temporary folder",
       [&] {
         downloads.write("notes.txt.sig", "the user's signature");
         return downloads.write("notes.txt", "the user's notes");
       },
       nullptr, kBadSignature + kLeftInPlace, false},
      {"the user's file in the temporary folder above the limit",
       [&] {
         downloads.write("big notes.txt.sig", "the user's signature");
         return downloads.write("big notes.txt", std::string(1001, 'n'));
       },
       "1000", platform::installer::too_large(1000) + kLeftInPlace, false},
      {"a download that another file took the place of",
       [&] {
         const std::string path = downloaded("foreign-swapped.run");
         fs::rename(downloads.write("other", "the user's notes"), path);
         return path;
       },
       nullptr, kBadSignature + kLeftInPlace, false},
      {"another publisher's file elsewhere", [&] { return signed_installer("elsewhere", stranger); }, nullptr,
       kBadSignature + kLeftInPlace, false},
      {"a download beside the user's files of its names",
       [&] {
         users_file(downloads.path("foreign-early.run"), "the user's program");
         users_file(downloads.path("foreign-early.run.sig"), "the user's signature");
         return downloaded("foreign-early.run");
       },
       nullptr, kBadSignature, true},
      {"the user's files of a download's names, made after it",
       [&] {
         downloaded("foreign-later.run");
         users_file(downloads.path("foreign-later.run"), "the user's program");
         users_file(downloads.path("foreign-later.run.sig"), "the user's signature");
         return downloads.path("foreign-later.run");
       },
       nullptr, kBadSignature + kLeftInPlace, false},
      {"the user's files in place of a download that was removed",
       [&] {
         const std::string path = downloaded("foreign-removed.run");
         fs::remove(path);
         fs::remove(path + ".sig");
         users_file(path + ".sig", "the user's signature");
         return users_file(path, "the user's program");
       },
       nullptr, kBadSignature + kLeftInPlace, false},
      // The very file the download wrote: only what it holds tells it from the download.
      {"a download written over in place",
       [&] {
         const std::string path = downloaded("foreign-rewritten.run");
         users_file(path + ".sig", "the user's signature");
         return users_file(path, "the user's program");
       },
       nullptr, kBadSignature + kLeftInPlace, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = c.make();
    std::optional<test_support::ScopedEnv> limit;
    if (c.max_bytes != nullptr) limit.emplace("FM_UPDATE_INSTALLER_MAX_BYTES", c.max_bytes);
    const auto answer = install::install_update(path);
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error().text, c.answer);
    EXPECT_EQ(fs::exists(path), !c.removed);
    EXPECT_EQ(fs::exists(path + ".sig"), !c.removed);
    EXPECT_EQ(fs::exists(fs::path(path).parent_path()), !c.removed);
  }
  for (const auto& [path, bytes] : users) EXPECT_EQ(read_file(path), bytes) << path;
  {
    test_support::ScopedEnv unset{"FM_UPDATE_PUBLISHER", ""};
    const std::string unchecked = downloaded("unchecked.run");
    ASSERT_FALSE(install::install_update(unchecked));
    EXPECT_TRUE(fs::exists(unchecked)) << "with no publisher set nothing was checked";
  }
  EXPECT_FALSE(fs::exists(log));
}

TEST_F(InstallerLaunchTest, NoPublisherSettingAtAllRefuses) {
  test_support::ScopedEnv unset{"FM_UPDATE_PUBLISHER", nullptr};
  const auto answer = install::install_update(signed_installer("setup", publisher));
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error().text, kNotByPublisher);
}

TEST_F(InstallerLaunchTest, FileChangedAfterTheCheckIsNotWhatStarts) {
  // Another program takes the checked file's place, or its bytes, between the check and the start.
  const std::pair<const char*, std::function<void(const std::string&)>> changes[] = {
      {"swapped by a rename",
       [](const std::string& path) {
         fs::copy_file(tool("archiver_stand_in"), path + ".other");
         fs::rename(path + ".other", path);
       }},
      {"rewritten in place",
       [](const std::string& path) {
         std::ofstream(path, std::ios::binary | std::ios::trunc) << read_file(tool("archiver_stand_in"));
       }},
  };
  for (const auto& [what, change] : changes) {
    SCOPED_TRACE(what);
    fs::remove(log);
    const std::string path = signed_installer(std::string("setup ") + what, publisher);
    auto installer = platform::installer::InstallerFile::open(path, install::kDefaultInstallerMaxBytes);
    ASSERT_TRUE(installer) << installer.error().text;
    ASSERT_TRUE(installer->verify_publisher(publisher.public_base64()));
    change(path);
    ASSERT_TRUE(installer->start());
    EXPECT_EQ(record(), "started " + path + "\n");
  }
}

TEST_F(InstallerLaunchTest, UncheckedFileIsNeverStarted) {
  auto installer = platform::installer::InstallerFile::open(signed_installer("setup", publisher),
                                                            install::kDefaultInstallerMaxBytes);
  ASSERT_TRUE(installer);
  EXPECT_FALSE(installer->start());
  EXPECT_FALSE(installer->verify_publisher("c2hvcnQ="));
  EXPECT_FALSE(installer->start()) << "a failed check leaves it unchecked";
  EXPECT_FALSE(fs::exists(log));
}

TEST_F(InstallerLaunchTest, PackagesGoToTheInstallerServiceWhichThisDesktopLacks) {
  for (const char* name : {"a.msi", "B.MSI", "c.Msi", ".msi"}) EXPECT_TRUE(install::is_installer_package(name)) << name;
  for (const char* name : {"a.msix", "a.msi.exe", "a.ms", "msi", ""})
    EXPECT_FALSE(install::is_installer_package(name)) << name;
  const auto answer = install::install_update(signed_installer("Setup.MSI", publisher));
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error().text, "program not found");
  EXPECT_FALSE(fs::exists(log));
}

}  // namespace

// The update install and the uninstall on Wine: Authenticode signatures made with a throw-away
// certificate (sign_installers.sh) checked by WinVerifyTrust and the publisher's name, the
// installer service replaced by the argument recorder, and the program's end after a start
// seen from a second process.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdlib>

#include "install/installer_launch.h"
#include "install/product_code.h"
#include "platform/installer.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/win32/wide_text.h"
#include "child_role.h"
#include "system_stand_in.h"

namespace {

using platform::win32::to_utf8;
using platform::win32::to_wide;

// Has to equal the publisher's name in the signed test files letter for letter, as the refusal
// cases below show.
constexpr const char* kPublisher = "Zemrath Test Publisher";
// Each role is the name of an environment variable. A second copy of this program that finds it
// set does the role's work with the variable's value instead of running the tests.
constexpr const wchar_t* kInstallRole = L"FM_TEST_INSTALL_UPDATE";
constexpr const wchar_t* kUninstallRole = L"FM_TEST_UNINSTALL";

// The second process: installs or uninstalls; prints the answer when it comes back.
const bool install_ran = win32_test::run_child_role(kInstallRole, [](const std::string& path) {
  // A successful install ends the process inside this call. Printed text and exit code 1 therefore
  // mean that the call came back, which the tests tell from success by exit code 0 and no output.
  const auto answer = install::install_update(path);
  std::printf("%s", answer ? "answered" : answer.error().text.c_str());
  return 1;
});
const bool uninstall_ran = win32_test::run_child_role(kUninstallRole, [](const std::string& purge) {
  // The purge choice travels as text: "1" asks for it, anything else does not.
  const auto answer = install::uninstall_app(purge == "1");
  std::printf("%s", answer ? "answered" : answer.error().text.c_str());
  return 1;
});

// Goes through the C runtime, which updates the process environment too, so processes started
// afterwards inherit the value. An empty value removes the variable.
void set_variable(const wchar_t* name, const std::string& value) { _wputenv_s(name, to_wide(value).c_str()); }

// The signed test files, in the Windows form of the folder the build made them in.
std::string signed_file(const std::string& name) {
  const char* folder = std::getenv("FM_SIGNED_INSTALLERS");
  // Wine shows the Unix root as drive Z:, so a folder /build/signed and the name setup.exe become
  // Z:\build\signed\setup.exe. Without the variable the path leads to Z:\missing and the tests
  // that need the file fail.
  std::string path = std::string("Z:") + (folder != nullptr ? folder : "/missing") + "/" + name;
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

// Runs the role in a second process: its exit code and what it printed.
platform::process::Finished run_role(const wchar_t* role, const std::string& value) {
  // The value is set just for the start of the second process and cleared once that has ended, so
  // later children do not take up the role.
  set_variable(role, value);
  auto finished = platform::process::run_and_wait({to_utf8(win32_test::own_program())});
  set_variable(role, "");
  EXPECT_TRUE(finished) << finished.error().text;
  // If the process could not be run, the failure is already reported and the caller goes on with a
  // default result.
  return finished.value_or(platform::process::Finished{});
}

// The publisher is set in the environment, so it holds both for calls made in this process and for
// the second process that run_role starts.
class InstallerWin : public ::testing::Test {
 protected:
  InstallerWin() : recording_(scratch_) { set_variable(L"FM_UPDATE_PUBLISHER", kPublisher); }
  ~InstallerWin() override { set_variable(L"FM_UPDATE_PUBLISHER", ""); }

  win32_test::Scratch scratch_;
  win32_test::Recording recording_;
};

TEST_F(InstallerWin, EveryRefusalStartsNothing) {
  // With the recorder in place of the service, a package started by mistake would leave a record
  // instead of being installed.
  win32_test::SystemStandIn msiexec(L"msiexec.exe");
  using platform::installer::kBadSignature;
  using platform::installer::kNotByPublisher;
  // What a refusal adds for a file that this process did not download.
  const std::string kLeftInPlace = ". The file was left in place, as it is not an installer this program downloaded";
  struct Case {
    const char* what;
    std::string path;
    std::string publisher;
    std::string answer;  // the whole answer, or its end after "…"
  };
  // Letter case and a trailing blank show that the publisher's name is compared exactly. The last
  // two cases fail before any signature matters: one file does not exist, the other path is not
  // absolute.
  const Case cases[] = {
      {"unsigned", signed_file("unsigned.exe"), kPublisher, kBadSignature + kLeftInPlace},
      {"altered after signing", signed_file("altered.exe"), kPublisher, kBadSignature + kLeftInPlace},
      {"another publisher", signed_file("other publisher.exe"), kPublisher, kNotByPublisher + kLeftInPlace},
      {"publisher in other letter case", signed_file("signed.exe"), "zemrath test publisher",
       kNotByPublisher + kLeftInPlace},
      {"publisher with a trailing blank", signed_file("signed.exe"), std::string(kPublisher) + " ",
       kNotByPublisher + kLeftInPlace},
      {"no publisher configured", signed_file("signed.exe"), "", kNotByPublisher},
      {"a package, unsigned", scratch_.write("setup.msi", "not a package"), kPublisher, kBadSignature + kLeftInPlace},
      {"missing file", signed_file("absent.exe"), kPublisher, "…(os error 2)"},
      {"relative path", "signed.exe", kPublisher, "…not absolute: signed.exe"},
  };
  for (const Case& c : cases) {
    // Set afresh for each case, since several of them change the publisher for the next.
    set_variable(L"FM_UPDATE_PUBLISHER", c.publisher);
    const auto answer = install::install_update(c.path);
    ASSERT_FALSE(answer) << c.what;
    // The mark is three bytes long in UTF-8, so substr(3) turns "…(os error 2)" into "(os error
    // 2)". The text before it is left unchecked.
    if (c.answer.starts_with("…")) {
      EXPECT_TRUE(answer.error().text.ends_with(c.answer.substr(3))) << c.what << ": " << answer.error().text;
    } else {
      EXPECT_EQ(answer.error().text, c.answer) << c.what;
    }
  }
  // One check for all the cases, after the loop, because finding that nothing ran costs a wait of
  // two seconds.
  EXPECT_FALSE(recording_.ran()) << "nothing was started";
}

TEST_F(InstallerWin, TheCheckedFileCannotBeSwappedBeforeItsStart) {
  const std::string path = scratch_.write("setup.exe", "first");
  const std::string other = scratch_.write("other.exe", "second");
  // `held` keeps the file open until the end of the test, and the attempts below must fail because
  // of that. Opening alone does not verify anything.
  auto held = platform::installer::InstallerFile::open(path, install::kDefaultInstallerMaxBytes);
  ASSERT_TRUE(held) << held.error().text;
  EXPECT_FALSE(MoveFileExW(to_wide(other).c_str(), to_wide(path).c_str(), MOVEFILE_REPLACE_EXISTING)) << "replaced";
  EXPECT_FALSE(MoveFileExW(to_wide(path).c_str(), to_wide(path + ".old").c_str(), 0)) << "renamed";
  EXPECT_FALSE(DeleteFileW(to_wide(path).c_str())) << "deleted";
  // Asks to share reading, writing and deleting, so a refusal can come only from the way `held`
  // opened the file and not from this request.
  HANDLE writer =
      CreateFileW(to_wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, 0, nullptr);
  EXPECT_EQ(writer, INVALID_HANDLE_VALUE) << "opened for writing";
  if (writer != INVALID_HANDLE_VALUE) CloseHandle(writer);
  EXPECT_EQ(scratch_.read("setup.exe"), "first");
  EXPECT_FALSE(held->start()) << "not verified, not started";
}

TEST_F(InstallerWin, VerifiedPackageGoesToTheInstallerServiceAndTheProgramEnds) {
  win32_test::SystemStandIn msiexec(L"msiexec.exe");
  const std::string package = signed_file("Setup Package.MSI");
  // Run in a second process because success ends the program that asks for it, which would
  // otherwise be the test itself.
  const auto finished = run_role(kInstallRole, package);
  EXPECT_EQ(finished.exit_code, 0);
  EXPECT_EQ(finished.output, "") << "the call is never answered";
  const auto record = recording_.wait();
  ASSERT_TRUE(record) << "the installer service was not started";
  EXPECT_EQ(record->program, msiexec.path());
  const std::string quoted_package = '"' + package + '"';
  // The raw line is checked as well as the split arguments: the package's name contains a blank,
  // and without the quotes it would arrive as two arguments.
  EXPECT_EQ(record->line, '"' + msiexec.path() + "\" /i " + quoted_package);
  EXPECT_EQ(record->arguments, (std::vector<std::string>{"/i", package}));
}

TEST_F(InstallerWin, VerifiedProgramIsStartedItselfWithNoArguments) {
  // Named without ".exe", the program is the file with it, as its start would take it.
  for (const std::string name : {"signed.exe", "signed"}) {
    // A record left by the first name would satisfy the wait for the second.
    recording_.forget();
    const auto finished = run_role(kInstallRole, signed_file(name));
    EXPECT_EQ(finished.exit_code, 0) << name << ": " << finished.output;
    const auto record = recording_.wait();
    ASSERT_TRUE(record) << name;
    EXPECT_EQ(record->program, signed_file("signed.exe")) << name;
    EXPECT_EQ(record->arguments, std::vector<std::string>{}) << name;
  }
}

// Works on the real registry. Entries made through add_entry are deleted before the base class
// clears the publisher, and a failed deletion is ignored.
class UninstallWin : public InstallerWin {
 protected:
  ~UninstallWin() override {
    for (const auto& [root, key] : entries_) {
      [[maybe_unused]] auto ignored = platform::registry::system_registry().delete_tree(root, key);
    }
  }
  void add_entry(platform::registry::Root root, const std::string& code, const std::string& display_name) {
    const std::string key = std::string(install::kUninstallKey) + "\\" + code;
    auto created = platform::registry::system_registry().create_key(root, key);
    ASSERT_TRUE(created) << created.error().text;
    ASSERT_TRUE(platform::registry::system_registry().set_string(**created, "DisplayName", display_name));
    entries_.emplace_back(root, key);
  }

  std::vector<std::pair<platform::registry::Root, std::string>> entries_;
};

TEST_F(UninstallWin, MachineEntryGoesToTheInstallerServiceWithAndWithoutPurge) {
  using platform::registry::Root;
  const std::string machine = "{0F1A2B3C-4D5E-6F70-8192-A3B4C5D6E7F8}";
  // Three entries carry the program's name, but the expected product code is that of the third:
  // the first has a code but belongs to the current user, the second is under the machine root but
  // its key is no product code. The version after the name does not keep the third from matching.
  add_entry(Root::CurrentUser, "{1F1A2B3C-4D5E-6F70-8192-A3B4C5D6E7F8}", "Zemrath Tovimark");
  add_entry(Root::LocalMachine, "Zemrath Tovimark", "Zemrath Tovimark");
  add_entry(Root::LocalMachine, machine, "Zemrath Tovimark 1.10.22");
  win32_test::SystemStandIn msiexec(L"msiexec.exe");
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"1", {"/x", machine, "PURGEDATA=1"}},
      {"0", {"/x", machine}},
  };
  for (const auto& [purge, arguments] : cases) {
    recording_.forget();
    const auto finished = run_role(kUninstallRole, purge);
    EXPECT_EQ(finished.exit_code, 0) << finished.output;
    const auto record = recording_.wait();
    ASSERT_TRUE(record) << purge;
    EXPECT_EQ(record->program, msiexec.path());
    EXPECT_EQ(record->arguments, arguments) << purge;
  }
}

TEST_F(UninstallWin, WithoutTheInstallerServiceTheProgramRunsOn) {
  add_entry(platform::registry::Root::CurrentUser, "{2F1A2B3C-4D5E-6F70-8192-A3B4C5D6E7F8}", "Zemrath Tovimark");
  // Passing false takes the service away, so the uninstall finds its entry and then fails at the
  // start.
  win32_test::SystemStandIn absent(L"msiexec.exe", false);
  // Called in this process, unlike the other uninstalls, because a failed start returns to the
  // caller.
  const auto answer = install::uninstall_app(true);
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error().text, "program not found");
}

}  // namespace

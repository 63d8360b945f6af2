// The token file through the real dispatcher: absent, saved, read back, protected at rest,
// refused when damaged, and whole after overlapping saves.
#ifndef _WIN32
#include <libsecret/secret.h>
#include <sys/stat.h>
#endif

#include <atomic>
#include <thread>

#include "cloud_drive/cloud_fixture.h"
#include "cloud_drive/token_store.h"
#include "platform/data_protection.h"
#include "support/system_error_text.h"
#ifndef _WIN32
#include "support/bus_monitor.h"
#endif

namespace {

using cloud_drive::GoogleTokens;
using cloud_test::fs::path;
using host_test::read_bytes;
using host_test::write_bytes;

#ifndef _WIN32
unsigned mode_of(const path& p) {
  struct stat info {};
  stat(p.c_str(), &info);
  return info.st_mode & 0777;
}

// Locks the keyring's default collection, as the desktop does when the screen locks; with no
// one to answer the unlock prompt, it stays locked.
void lock_keyring() {
  GError* error = nullptr;
  SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
  ASSERT_TRUE(service) << error->message;
  SecretCollection* collection =
      secret_collection_for_alias_sync(service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &error);
  ASSERT_TRUE(collection) << (error ? error->message : "no default collection");
  GList* objects = g_list_append(nullptr, collection);
  EXPECT_EQ(secret_service_lock_sync(service, objects, nullptr, nullptr, &error), 1) << (error ? error->message : "");
  g_list_free(objects);
  EXPECT_TRUE(secret_collection_get_locked(collection));
  g_object_unref(collection);
  g_object_unref(service);
}
#endif

class TokenStoreTest : public cloud_test::CloudTest {
 protected:
  // The stored text, unprotected where it is sealed.
  std::string stored_text() {
    const std::string bytes = read_bytes(token_file());
    if (bytes.empty() || bytes[0] != platform::data_protection::kSealedFormVersion) return bytes;
    return platform::data_protection::unprotect(bytes).value();
  }
};

TEST_F(TokenStoreTest, WithoutAFileTheCommandsAnswerNull) {
  for (const char* command : {"google_get_tokens", "google_disconnect", "google_disconnect", "google_get_tokens"}) {
    auto answer = call(command, Json{{"ignored", 1}});
    ASSERT_TRUE(answer.ok) << command << ": " << answer.error;
    EXPECT_EQ(answer.value, Json(nullptr));
    EXPECT_EQ(answer.times, 1);
  }
  EXPECT_FALSE(cloud_test::fs::exists(home.data_dir()));
}

TEST_F(TokenStoreTest, SavedRecordReadsBackAndIsProtectedAtRest) {
  const GoogleTokens record{"access \"1\"", "refresh-1", 3599};
  ASSERT_TRUE(cloud_drive::save_google_tokens(record));

  const std::string bytes = read_bytes(token_file());
  EXPECT_EQ(stored_text(), cloud_drive::write_google_tokens_pretty(record));
  if (cloud_test::sealing_expected()) {
    EXPECT_EQ(bytes[0], platform::data_protection::kSealedFormVersion);
    EXPECT_EQ(bytes.find("refresh-1"), std::string::npos);
  } else {
    EXPECT_EQ(bytes, cloud_drive::write_google_tokens_pretty(record));
#ifndef _WIN32
    // Unsealed, the file is private by its permission bits alone.
    EXPECT_EQ(mode_of(token_file()), 0600u);
    EXPECT_EQ(mode_of(home.data_dir()), 0700u);
#endif
  }

  auto answer = call("google_get_tokens");
  ASSERT_TRUE(answer.ok) << answer.error;
  EXPECT_EQ(answer.value.dump(), R"({"access_token":"access \"1\"","refresh_token":"refresh-1","expires_in":3599})");

  ASSERT_TRUE(call("google_disconnect").ok);
  EXPECT_FALSE(cloud_test::fs::exists(token_file()));
  EXPECT_TRUE(cloud_test::fs::exists(home.data_dir()));
  EXPECT_EQ(call("google_get_tokens").value, Json(nullptr));
}

// A plain file (written where no key store answered) is the user's record; where one answers,
// reading it seals it at once, and nowhere does it stay plain beside a key store.
TEST_F(TokenStoreTest, PlainFileIsReadAndSealedAtOnceWhereAKeyStoreAnswers) {
  const std::string plain = "{\"access_token\":\"old\",\"scope\":{\"x\":[1]}}\r\n\t ";
  write_bytes(token_file(), plain);
  auto answer = call("google_get_tokens");
  ASSERT_TRUE(answer.ok) << answer.error;
  EXPECT_EQ(answer.value, (Json{{"access_token", "old"}, {"refresh_token", nullptr}, {"expires_in", nullptr}}));
  if (cloud_test::sealing_expected()) {
    EXPECT_EQ(read_bytes(token_file())[0], platform::data_protection::kSealedFormVersion);
    EXPECT_EQ(stored_text(), cloud_drive::write_google_tokens_pretty({"old", std::nullopt, std::nullopt}));
  } else {
    EXPECT_EQ(read_bytes(token_file()), plain);
  }
  EXPECT_EQ(call("google_get_tokens").value, answer.value);

  ASSERT_TRUE(cloud_drive::save_google_tokens({"new", std::nullopt, std::nullopt}));
  const bool sealed = read_bytes(token_file())[0] == platform::data_protection::kSealedFormVersion;
  EXPECT_EQ(sealed, cloud_test::sealing_expected());
  EXPECT_EQ(call("google_get_tokens").value["access_token"], "new");
}

TEST_F(TokenStoreTest, DamagedOrBlockedFilesGiveTheirTexts) {
  const std::string no_bus_or_altered =
      cloud_test::sealing_expected()
          ? "Cannot read tokens: The protected data was altered or protected for another user"
          : "Cannot read tokens: No Secret Service answers: there is no session bus";
  struct Case {
    std::string content, error;
  } cases[] = {
      {"", "Cannot parse tokens: EOF while parsing a value at line 1 column 1"},
      {" \n", "Cannot parse tokens: EOF while parsing a value at line 2 column 1"},
      {"\xEF\xBB\xBF{\"access_token\":\"a\"}", "Cannot parse tokens: expected value at line 1 column 1"},
      {"{\"access_token\":\"a\"}x", "Cannot parse tokens: trailing characters at line 1 column 21"},
      {"{\"access_token\":\"\xC3\"}", "Cannot read tokens: stream did not contain valid UTF-8"},
      {std::string(1, '\x01') + std::string(40, 'z'), no_bus_or_altered},
      {std::string(1, '\x02') + std::string(40, 'z'),
       "Cannot read tokens: the file is sealed in a form of unknown version 2, perhaps by a newer version of this "
       "program"},
      {std::string(1, '\0') + "{}",
       "Cannot read tokens: the file is sealed in a form of unknown version 0, perhaps by a newer version of this "
       "program"},
  };
  for (const auto& c : cases) {
    write_bytes(token_file(), c.content);
    auto answer = call("google_get_tokens");
    ASSERT_FALSE(answer.ok) << c.content;
#ifdef _WIN32
    // The data protection API's own reason follows.
    EXPECT_TRUE(answer.error.starts_with(c.error)) << answer.error;
#else
    EXPECT_EQ(answer.error, c.error);
#endif
  }

  cloud_test::fs::remove(token_file());
  cloud_test::fs::create_directories(token_file());
  EXPECT_TRUE(test_support::answers_system_error(call("google_get_tokens").error,
                                                 "Cannot read tokens: ", "Is a directory (os error 21)", 267));
  EXPECT_TRUE(test_support::answers_system_error(call("google_disconnect").error,
                                                 "Cannot delete tokens: ", "Is a directory (os error 21)", 5));
  auto saved = cloud_drive::save_google_tokens({"a", std::nullopt, std::nullopt});
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().text.rfind("Cannot save tokens: ", 0), 0u) << saved.error().text;

  cloud_test::fs::remove_all(home.data_dir());
  write_bytes(home.data_dir(), "a file where the folder belongs");
  saved = cloud_drive::save_google_tokens({"a", std::nullopt, std::nullopt});
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().text.rfind("Cannot create config dir: ", 0), 0u) << saved.error().text;
}

#ifndef _WIN32
// Runs alone under with_keyring.sh (its keyring stays locked afterwards).
TEST_F(TokenStoreTest, LockedKeyringKeepsTheStoreSealed) {
  if (!cloud_test::sealing_expected()) GTEST_SKIP() << "runs under with_keyring.sh";
  ASSERT_TRUE(cloud_drive::save_google_tokens({"A", "R", 1}));
  const std::string sealed = read_bytes(token_file());
  ASSERT_EQ(sealed[0], platform::data_protection::kSealedFormVersion);
  lock_keyring();

  // Reading asks nothing of the user: the keyring is never asked to unlock (that would prompt),
  // and the locked keyring is said at once. A save does ask; here no one answers.
  test_support::BusMonitor unlocks({"type='method_call',interface='org.freedesktop.Secret.Service',member='Unlock'"});
  EXPECT_EQ(call("google_get_tokens").error,
            std::string("Cannot read tokens: ") + platform::data_protection::kLockedForReading);
  ASSERT_TRUE(unlocks.mark());
  EXPECT_EQ(unlocks.count("member=Unlock"), 0);

  const std::string refused_save = std::string("Cannot save tokens: ") + platform::data_protection::kLockedForSaving;
  auto saved = cloud_drive::save_google_tokens({"B", "R", 2});
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().text, refused_save);
  EXPECT_EQ(read_bytes(token_file()), sealed);
  EXPECT_TRUE(unlocks.wait_for("member=Unlock"));

  // A plain file is not taken as the user's while it cannot be sealed.
  const std::string plain = R"({"access_token":"planted"})";
  write_bytes(token_file(), plain);
  EXPECT_EQ(call("google_get_tokens").error,
            std::string("Cannot read tokens: the file is not sealed, and sealing it failed: ") +
                platform::data_protection::kLockedForSaving);
  EXPECT_EQ(read_bytes(token_file()), plain);

  // Nor does a first save fall back to plain text while the keyring is there but locked.
  ASSERT_TRUE(call("google_disconnect").ok);
  saved = cloud_drive::save_google_tokens({"B", "R", 2});
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().text, refused_save);
  EXPECT_FALSE(cloud_test::fs::exists(token_file()));
}

// Runs alone under with_keyring.sh: the keyring is locked before it keeps any key of ours, so
// the first key cannot be stored, which is said as the locked keyring it is.
TEST_F(TokenStoreTest, LockedKeyringBeforeTheFirstKeyKeepsNothing) {
  if (!cloud_test::sealing_expected()) GTEST_SKIP() << "runs under with_keyring.sh";
  lock_keyring();
  auto saved = cloud_drive::save_google_tokens({"A", "R", 1});
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().text, std::string("Cannot save tokens: ") + platform::data_protection::kLockedForSaving);
  EXPECT_FALSE(cloud_test::fs::exists(token_file()));
}
#endif

// A file far larger than a record (here 3 GiB, sparse) is refused without being read whole.
TEST_F(TokenStoreTest, FileFarLargerThanARecordIsRefusedUnread) {
  constexpr std::uintmax_t huge = std::uintmax_t{3} << 30;
  write_bytes(token_file(), "{\"access_token\":\"a\"}");
  cloud_test::fs::resize_file(token_file(), huge);
  auto answer = call("google_get_tokens");
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(answer.error, "Cannot read tokens: the file is larger than 1 MiB");
  EXPECT_EQ(cloud_test::fs::file_size(token_file()), huge);
  // The next sign-in's record takes its place.
  ASSERT_TRUE(cloud_drive::save_google_tokens({"b", std::nullopt, std::nullopt}));
  EXPECT_EQ(call("google_get_tokens").value["access_token"], "b");
}

// Saves that overlap each other and a reader: every read meets one whole record.
TEST_F(TokenStoreTest, OverlappingSavesLeaveOneWholeRecord) {
  ASSERT_TRUE(cloud_drive::save_google_tokens({"seed", std::nullopt, std::nullopt}));
  std::atomic<bool> writing{true};
  std::vector<std::thread> writers;
  for (int w = 0; w < 4; ++w) {
    writers.emplace_back([w] {
      for (int i = 0; i < 25; ++i) {
        const std::string token =
            "writer-" + std::to_string(w) + "-" + std::string(static_cast<std::size_t>(100 + i * 37), 'x');
        auto saved = cloud_drive::save_google_tokens({token, "r", static_cast<std::uint64_t>(i)});
        EXPECT_TRUE(saved) << saved.error().text;
      }
    });
  }
  std::thread reader([&] {
    while (writing) {
      auto read = cloud_drive::google_get_tokens();
      ASSERT_TRUE(read) << read.error().text;
      ASSERT_TRUE(*read);
    }
  });
  for (auto& writer : writers) writer.join();
  writing = false;
  reader.join();

  auto last = cloud_drive::google_get_tokens();
  ASSERT_TRUE(last && *last) << (last ? "" : last.error().text);
  EXPECT_EQ((*last)->access_token.rfind("writer-", 0), 0u);
  for (const auto& entry : cloud_test::fs::directory_iterator(home.data_dir())) {
    EXPECT_EQ(entry.path().filename(), "google_tokens.json") << "left behind: " << entry.path();
  }
}

}  // namespace

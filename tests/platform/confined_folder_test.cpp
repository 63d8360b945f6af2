// A root only the user may enter: made 0700 with files 0600 whatever the umask, and refused
// when what stands there already is a link, no folder, another account's or open to others.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "platform/confined_folder.h"
#include "support/scoped_umask.h"
#include "support/scratch_folder.h"

namespace {

using platform::confined_folder::Folder;
using test_support::ScratchFolder;
using test_support::Umask;

// Checks which folders are accepted as private to the running user, and what modes they and their
// contents get. The table-driven tests give each case a fresh scratch folder, let the case's
// prepare function set up the situation, then pass the path to open_private or
// private_folder_objection and compare the reason for a refusal with the expected text. Modes and
// owners are read back from the file system. Several cases give a folder away with chown, which
// needs root. The constant below stands for the other account, so it must differ from the
// effective user the tests run as.
constexpr uid_t kOtherAccount = 65534;

struct Status {
  uid_t owner;
  unsigned mode;
};

// Uses lstat, so a link is described itself and not what it leads to. The mask drops the file type
// and keeps the permission, setuid, setgid and sticky bits: 040700 becomes 0700. If the call
// fails, the test is marked failed and zeros come back.
Status status_of(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return {info.st_uid, static_cast<unsigned>(info.st_mode & 07777)};
}

TEST(PrivateFolder, IsMadeForTheUserAloneWhateverTheUmask) {
  const ScratchFolder scratch;
  // A mask of 0 takes no bits away, so the modes read below are exactly those the folder code
  // asked for; under 077 even a request for 0777 would look private.
  const Umask open_to_all(0);
  const std::string path = scratch.path("Drive");
  auto folder = Folder::open_private(path);
  ASSERT_TRUE(folder) << folder.error().text;
  EXPECT_EQ(status_of(path).mode, 0700u);
  EXPECT_EQ(status_of(path).owner, geteuid());

  auto file = folder->create_file({"report.pdf"});
  // The answer has two layers, and both must hold before the double dereferences that follow.
  ASSERT_TRUE(file && *file);
  ASSERT_TRUE((*file)->write("pdf", 3));
  ASSERT_TRUE((*file)->commit());
  EXPECT_EQ(status_of(path + "/report.pdf").mode, 0600u);
  ASSERT_TRUE(*folder->create_folders({"sub"}));
  EXPECT_EQ(status_of(path + "/sub").mode, 0700u);

  // Opened again as it is; a folder opened as a shared root keeps the system's defaults.
  EXPECT_TRUE(Folder::open_private(path));
  auto shared = Folder::open(scratch.root());
  ASSERT_TRUE(shared);
  auto plain = shared->create_file({"plain.txt"});
  ASSERT_TRUE(plain && *plain && (*plain)->commit());
  // With the mask at 0 nothing is taken from 0666, which shows that the 0600 above comes from
  // opening the folder as private and not from creating files in general.
  EXPECT_EQ(status_of(scratch.path("plain.txt")).mode, 0666u);
}

TEST(PrivateFolder, WhatAlreadyStandsThereIsTakenOnlyWhenItIsTheUsersAlone) {
  struct Case {
    const char* label;
    std::function<void(const ScratchFolder&, const std::string&)> prepare;
    const char* why;  // what the refusal says after the path; empty: taken
  } cases[] = {
      {"the user's own 0700 folder", [](const ScratchFolder&, const std::string& path) { ::mkdir(path.c_str(), 0700); },
       ""},
      {"a folder anyone may write to",
       [](const ScratchFolder&, const std::string& path) {
         ::mkdir(path.c_str(), 0700);
         ::chmod(path.c_str(), 0777);
       },
       " is open to other accounts (mode 0777)"},
      {"a folder others may read",
       [](const ScratchFolder&, const std::string& path) {
         ::mkdir(path.c_str(), 0700);
         ::chmod(path.c_str(), 0750);
       },
       " is open to other accounts (mode 0750)"},
      {"another account's private folder",
       [](const ScratchFolder&, const std::string& path) {
         ::mkdir(path.c_str(), 0700);
         // A failed ASSERT returns from this lambda alone; the loop goes on with the folder still
         // the user's, but the test is already marked failed.
         ASSERT_EQ(::chown(path.c_str(), kOtherAccount, kOtherAccount), 0) << "the tests run as root";
       },
       " belongs to another account"},
      {"a link to the user's own private folder",
       [](const ScratchFolder& scratch, const std::string&) {
         ::mkdir(scratch.path("elsewhere").c_str(), 0700);
         // The link's target would be accepted on its own, so a refusal here can only come from
         // the link.
         scratch.make_link("Drive", scratch.path("elsewhere"));
       },
       " is a link or something other than a folder"},
      {"a file", [](const ScratchFolder& scratch, const std::string&) { scratch.write("Drive", "x"); },
       " is a link or something other than a folder"},
  };
  for (const auto& c : cases) {
    // Every case uses the name "Drive", so each needs a scratch folder of its own.
    const ScratchFolder scratch;
    const std::string path = scratch.path("Drive");
    c.prepare(scratch, path);
    // Read before the call because the status to be kept differs by case: 0777 for the folder
    // anyone may write to, 0750 for the one others may read.
    const Status before = status_of(path);
    auto folder = Folder::open_private(path);
    if (std::string(c.why).empty()) {
      EXPECT_TRUE(folder) << c.label << ": " << folder.error().text;
    } else {
      ASSERT_FALSE(folder) << c.label;
      // The reasons in the table start with a space because they follow the path directly, as in
      // "<path> is open to other accounts (mode 0750)".
      EXPECT_EQ(folder.error().text, path + c.why) << c.label;
    }
    // Nothing is mended in place: what stood there stays as it was.
    EXPECT_EQ(status_of(path).mode, before.mode) << c.label;
    EXPECT_EQ(status_of(path).owner, before.owner) << c.label;
  }
}

// The path answered for the folder is opened later by others (a program showing a file): every
// folder on the way must be one that no other account can change, or swap for a link.
TEST(PrivateFolder, TheWayToItIsTakenOnlyWhenNoOtherAccountCanChangeIt) {
  struct Case {
    const char* label;
    // Prepares the scratch folder and answers the private folder's path below it.
    std::function<std::string(const ScratchFolder&)> prepare;
    const char* below;  // the folder a refusal names, below the scratch folder; none: taken
    // Follows "which " in the refusal, so it has no leading space; unused when `below` is null.
    const char* why;
  } cases[] = {
      {"the user's own folders", [](const ScratchFolder& s) { return s.path("cache/Drive"); }, nullptr, ""},
      {"a parent of another account's",
       [](const ScratchFolder& s) {
         // EXPECT is used because ASSERT needs a function returning void, and this lambda answers
         // a path.
         EXPECT_EQ(::chown(s.path("cache").c_str(), kOtherAccount, kOtherAccount), 0) << "the tests run as root";
         return s.path("cache/Drive");
       },
       "cache", "belongs to another account"},
      {"a grandparent of another account's",
       [](const ScratchFolder& s) {
         ::mkdir(s.path("cache/inner").c_str(), 0755);
         // Only the grandparent is given away; "inner" stays the user's, so the check has to climb
         // past the direct parent to find the reason.
         EXPECT_EQ(::chown(s.path("cache").c_str(), kOtherAccount, kOtherAccount), 0);
         return s.path("cache/inner/Drive");
       },
       "cache", "belongs to another account"},
      {"a parent anyone may change",
       [](const ScratchFolder& s) {
         ::chmod(s.path("cache").c_str(), 0777);
         // Without the sticky bit, write permission on "cache" lets any account rename or replace
         // the entry "Drive".
         return s.path("cache/Drive");
       },
       "cache", "is open to changes by other accounts"},
      {"a sticky parent anyone may write to",
       [](const ScratchFolder& s) {
         ::chmod(s.path("cache").c_str(), 01777);
         // The sticky bit lets only an entry's owner, the folder's owner or a privileged process
         // rename or remove it, so others can add entries here but cannot swap "Drive".
         return s.path("cache/Drive");
       },
       nullptr, ""},
      {"another account's folder in a sticky one",
       [](const ScratchFolder& s) {
         ::chmod(s.path("cache").c_str(), 01777);
         ::mkdir(s.path("cache/theirs").c_str(), 0755);
         EXPECT_EQ(::chown(s.path("cache/theirs").c_str(), kOtherAccount, kOtherAccount), 0);
         // The sticky bit protects the entry "theirs" but not its contents: its owner may still
         // change whatever lies inside.
         return s.path("cache/theirs/Drive");
       },
       "cache/theirs", "belongs to another account"},
      {"a link on the way, kept where only the user may change it",
       [](const ScratchFolder& s) {
         s.make_link("via", s.path("cache"));
         return s.path("via/Drive");
       },
       nullptr, ""},
      {"a folder open to the group, below one no other account may enter",
       [](const ScratchFolder& s) {
         ::chmod(s.path("cache").c_str(), 0700);
         ::mkdir(s.path("cache/shared").c_str(), 0775);
         ::chmod(s.path("cache/shared").c_str(), 0775);
         // The group's write permission on "shared" has no effect, since other accounts cannot
         // pass through "cache" at 0700. The separate chmod is needed because the umask may strip
         // bits from mkdir's 0775.
         return s.path("cache/shared/Drive");
       },
       nullptr, ""},
      {"the way out of a closed folder by \"..\" into one anyone may change",
       [](const ScratchFolder& s) {
         ::mkdir(s.path("closed").c_str(), 0700);
         ::chmod(s.path("cache").c_str(), 0777);
         // Passing through "closed" at 0700 shields nothing here: ".." leaves it again, and
         // "Drive" ends up below "cache" at 0777.
         return s.path("closed/../cache/Drive");
       },
       "cache", "is open to changes by other accounts"},
      {"a link on the way into another account's folder",
       [](const ScratchFolder& s) {
         EXPECT_EQ(::chown(s.path("cache").c_str(), kOtherAccount, kOtherAccount), 0);
         // A relative target is resolved from the folder that holds the link, so "via" leads to
         // the "cache" beside it. The refusal must name "cache", where the link ends, not "via".
         s.make_link("via", "cache");
         return s.path("via/Drive");
       },
       "cache", "belongs to another account"},
  };
  for (const auto& c : cases) {
    const ScratchFolder scratch;
    // Open to others to enter, as a home folder may be: below one closed to them nothing is in
    // their reach.
    ::chmod(scratch.root().c_str(), 0755);
    ::mkdir(scratch.path("cache").c_str(), 0755);
    // No case creates the last folder, "Drive", so whether it exists after the call shows what
    // open_private did.
    const std::string path = c.prepare(scratch);
    auto folder = Folder::open_private(path);
    if (c.below == nullptr) {
      EXPECT_TRUE(folder) << c.label << ": " << folder.error().text;
    } else {
      ASSERT_FALSE(folder) << c.label;
      // The message starts with the path as it was given, links and ".." included, but names the
      // offending folder by its resolved place.
      EXPECT_EQ(folder.error().text, path + " lies below " + scratch.path(c.below) + ", which " + c.why) << c.label;
      // A nonzero answer means the path does not exist: the way must be judged before the folder
      // is made.
      EXPECT_NE(::access(path.c_str(), F_OK), 0) << c.label << ": made all the same";
    }
  }
}

// Makes the folder `path` with `mode`, whatever the umask, for `owner`.
void make_folder_as(const std::string& path, mode_t mode, uid_t owner) {
  ASSERT_EQ(::mkdir(path.c_str(), 0700), 0) << path;
  // The umask applies to mkdir but not to chmod, so this step sets the exact mode, such as 0775
  // under a mask of 022.
  ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
  // Ownership changes last, because afterwards only the new owner or a privileged process may
  // change the mode. A folder that stays the user's skips the step.
  if (owner != geteuid()) {
    ASSERT_EQ(::chown(path.c_str(), owner, owner), 0) << "the tests run as root";
  }
}

// The same rule held three ways: refused when open to others, taken when only the user owns it
// (a trash's bins), closed to others when the program made it itself.
TEST(PrivateFolder, EachRuleTakesRefusesOrMendsWhatStandsThere) {
  using platform::confined_folder::private_folder_objection;
  using platform::confined_folder::PrivateRule;
  constexpr const char* kLink = "is a link or something other than a folder";
  constexpr const char* kTheirs = "belongs to another account";
  const uid_t user = geteuid();
  // Builds the prepare function for a case. Mode and owner are captured by value because the
  // function runs later, in the loop, after this call has returned.
  const auto folder = [](mode_t mode, uid_t owner) {
    return [=](const ScratchFolder&, const std::string& path) { make_folder_as(path, mode, owner); };
  };
  struct Case {
    const char* label;
    std::function<void(const ScratchFolder&, const std::string&)> prepare;
    PrivateRule rule;
    const char* why;  // empty: taken
    // Differs from the starting mode only where RepairOpen meets the user's own folder, 0775
    // becoming 0700; a refused entry keeps its mode. The link case expects 0777, the mode Linux
    // reports for a link itself.
    unsigned mode_after;
  } cases[] = {
      {"the user's 0700 folder, refusing", folder(0700, user), PrivateRule::RefuseOpen, "", 0700},
      {"the user's 0755 folder, refusing", folder(0755, user), PrivateRule::RefuseOpen,
       "is open to other accounts (mode 0755)", 0755},
      {"the user's 0755 folder, owned is enough", folder(0755, user), PrivateRule::AcceptOwned, "", 0755},
      {"the user's 0775 folder, mended", folder(0775, user), PrivateRule::RepairOpen, "", 0700},
      {"another account's 0700 folder, owned is enough", folder(0700, kOtherAccount), PrivateRule::AcceptOwned, kTheirs,
       0700},
      {"another account's 0755 folder, mended", folder(0755, kOtherAccount), PrivateRule::RepairOpen, kTheirs, 0755},
      {"a link to the user's 0700 folder, owned is enough",
       [](const ScratchFolder& scratch, const std::string&) {
         ::mkdir(scratch.path("elsewhere").c_str(), 0700);
         scratch.make_link("Drive", scratch.path("elsewhere"));
       },
       PrivateRule::AcceptOwned, kLink, 0777},
      {"a file, mended", [](const ScratchFolder& scratch, const std::string&) { scratch.write("Drive", "x"); },
       PrivateRule::RepairOpen, kLink, 0644},
  };
  for (const auto& c : cases) {
    const ScratchFolder scratch;
    // Fixes the mode the file case expects: 0666 without the bits of 022 is 0644.
    const Umask usual(022);
    const std::string path = scratch.path("Drive");
    c.prepare(scratch, path);
    const auto why = private_folder_objection(path, c.rule);
    // No objection means the folder was taken, and value_or turns that into the table's empty
    // text. Unlike open_private's error, the objection does not begin with the path.
    EXPECT_EQ(why.value_or(""), c.why) << c.label;
    EXPECT_EQ(status_of(path).mode, c.mode_after) << c.label;
  }
  // A path with nothing there is an objection too, even under the rule that asks only for
  // ownership. Only the start of the text is compared; the temporary scratch folder lives until
  // the whole expression ends.
  EXPECT_TRUE(private_folder_objection(ScratchFolder().path("missing"), PrivateRule::AcceptOwned)
                  ->starts_with("cannot be looked at: "));
}

}  // namespace

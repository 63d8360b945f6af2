// Where the paths of a call lie, however they are named: the lexical forms, the links among
// their folders (as the system follows them, an item itself not followed), folders that do not
// exist yet, a bind mount as a second name of a folder, and a volume that does not answer.
#include "fs_services/item_places.h"

#include <gtest/gtest.h>
#include <sys/mount.h>

#include <filesystem>

#include "support/hung_mount.h"
#include "support/scratch_folder.h"

namespace {

using Paths = std::vector<std::string>;

std::string place_of(const std::string& path) { return fs_services::ItemPlaces().places_of({path}).at(0); }

TEST(ItemPlaces, EveryNameOfAnItemIsOnePlace) {
  test_support::ScratchFolder scratch;
  const std::string d = scratch.make_folder("d");
  scratch.make_folder("d/target/inner");
  scratch.make_folder("elsewhere");
  scratch.make_link("d/lnk", "target");
  scratch.make_link("d/here", ".");
  scratch.make_link("d/absolute", d + "/target");
  scratch.make_link("d/chain", "lnk");
  scratch.make_link("d/up", "target/inner/..");
  scratch.make_link("elsewhere/back", "../d");
  const std::string item = place_of(d + "/target/x");
  const struct {
    const char* what;
    std::string path;
  } names[] = {
      {"repeated separators", "/" + d + "//target//x"},
      {"./", d + "/./target/./x"},
      {"..", d + "/target/inner/../x"},
      {"a relative link", d + "/lnk/x"},
      {"a link to the folder it is in", d + "/here/target/x"},
      {"an absolute link", d + "/absolute/x"},
      {"a link to a link", d + "/chain/x"},
      {"a link whose target climbs", d + "/up/x"},
      {".. after a link climbs from where the link leads", d + "/lnk/inner/../x"},
      {"a link in another folder", scratch.path("elsewhere/back/target/x")},
  };
  for (const auto& name : names) EXPECT_EQ(place_of(name.path), item) << name.what << ": " << name.path;
  // The item itself is not followed: a link is a place of its own.
  EXPECT_NE(place_of(d + "/lnk"), place_of(d + "/target"));
  EXPECT_NE(place_of(d + "/target/y"), item);
}

TEST(ItemPlaces, FoldersNotYetMadeAndLinkLoopsAreToldByTheirText) {
  test_support::ScratchFolder scratch;
  const std::string d = scratch.make_folder("d");
  scratch.make_link("d/loop", "loop");
  EXPECT_EQ(place_of(d + "/new/../made/x"), place_of(d + "/made/x"));
  EXPECT_EQ(place_of(d + "/loop/x"), place_of(d + "/loop/x"));
  EXPECT_NE(place_of(d + "/loop/x"), place_of(d + "/x"));
  EXPECT_EQ(fs_services::ItemPlaces().places_of({"", "relative/./x"}), Paths{"relative/x"});
}

TEST(ItemPlaces, ABindMountIsASecondNameOfItsFolder) {
  test_support::ScratchFolder scratch;
  const std::string real = scratch.make_folder("real");
  scratch.make_folder("real/sub");
  const std::string bound = scratch.make_folder("bound");
  ASSERT_EQ(::mount(real.c_str(), bound.c_str(), nullptr, MS_BIND, nullptr), 0) << "the tests run as root";
  const std::string real_volume = platform::VolumePlaces::read().volume_of(real);
  fs_services::ItemPlaces places;
  const auto told = places.places_of({bound + "/sub/x", real + "/sub/x", bound, real + "/other"});
  ::umount2(bound.c_str(), MNT_DETACH);
  EXPECT_EQ(told[0], told[1]);
  EXPECT_EQ(told[2], place_of(real));
  EXPECT_NE(told[3], told[1]);
  // The cap counts the volumes where they are mounted.
  EXPECT_EQ(places.volumes(), (Paths{bound, real_volume}));
}

TEST(ItemPlaces, AFolderOnAVolumeThatDoesNotAnswerIsAllOfThatVolume) {
  test_support::ScratchFolder scratch;
  const std::string share = scratch.make_folder("share");
  const std::string local = scratch.make_folder("local");
  test_support::HungMount mount(share);
  ASSERT_TRUE(mount.mounted()) << "the tests run as root, with /dev/fuse";
  // Its own folder is a mount point, told without asking it.
  EXPECT_EQ(place_of(share + "/a.txt"), place_of(share) + "/a.txt");
  fs_services::ItemPlaces places;
  const auto told = places.places_of({share + "/sub/x", local + "/y", share + "/other/z"});
  EXPECT_EQ(told[0], place_of(share));
  EXPECT_EQ(told[1], place_of(local + "/y"));
  EXPECT_EQ(told[2], place_of(share));
  EXPECT_EQ(places.volumes(), (Paths{share, platform::VolumePlaces::read().volume_of(local)}));
}

}  // namespace

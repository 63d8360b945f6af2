// What each call on the user's items touches, from its arguments: the places it only reads and
// those it writes, which another change may not meet while it runs, and the volumes they lie on.
#include "fs_services/item_change_scopes.h"

#include <gtest/gtest.h>

#include "platform/volume_places.h"

namespace {

namespace scopes = fs_services::item_change_scopes;
using Paths = std::vector<std::string>;

// The places of paths that do not exist here: their text, told on the volume holding them.
Paths places(const Paths& paths) {
  const auto table = platform::VolumePlaces::read();
  Paths told;
  for (const auto& path : paths) told.push_back(table.place_of(path));
  return told;
}

TEST(ItemChangeScopes, NameWhatEachChangeReadsAndWrites) {
  const struct {
    const char* what;
    dispatch::ChangeScope scope;
    Paths reads;
    Paths writes;
  } cases[] = {
      {"a new folder", scopes::created(Json{{"path", "/w/"}, {"name", "new"}}), {}, {"/w/new"}},
      {"a rename", scopes::renamed(Json{{"oldPath", "/w/a.txt"}, {"newName", "b.txt"}}), {}, {"/w/a.txt", "/w/b.txt"}},
      {"a deletion", scopes::deleted(Json{{"paths", {"/w/a/", "/v/b"}}, {"toTrash", true}}), {}, {"/w/a", "/v/b"}},
      {"a copy",
       scopes::transferred(Json{{"sources", {"/w/a", "/v/b/"}}, {"destination", "/d"}, {"isMove", false}}),
       {"/w/a", "/v/b"},
       {"/d/a", "/d/b"}},
      {"a move",
       scopes::transferred(Json{{"sources", {"/w/a"}}, {"destination", "/d"}, {"isMove", true}}),
       {},
       {"/w/a", "/d/a"}},
      {"a transfer without its flag, as a move",
       scopes::transferred(Json{{"sources", {"/w/a"}}, {"destination", "/d"}}),
       {},
       {"/w/a", "/d/a"}},
      {"a plain copy", scopes::copied(Json{{"sources", {"/w/a"}}, {"destination", "/d"}}), {"/w/a"}, {"/d/a"}},
      {"a plain move", scopes::moved(Json{{"sources", {"/w/a"}}, {"destination", "/d"}}), {}, {"/w/a", "/d/a"}},
      {"a source without a name",
       scopes::transferred(Json{{"sources", {"/"}}, {"destination", "/d"}, {"isMove", false}}),
       {"/"},
       {"/d"}},
      {"the names of one place",
       scopes::deleted(Json{{"paths", {"//w//a", "/w/./b/", "/w/x/../c"}}}),
       {},
       {"/w/a", "/w/b", "/w/c"}},
      {"a packing",
       scopes::packed(Json{{"sources", {"/w/a", "/v/b/"}}, {"destPath", "/d/x.zip"}, {"format", "zip"}}),
       {"/w/a", "/v/b"},
       {"/d/x.zip"}},
      {"an unpacking",
       scopes::unpacked(Json{{"archivePath", "/w/x.zip"}, {"destDir", "/d/x/"}}),
       {"/w/x.zip"},
       {"/d/x"}},
      {"a restore to known places",
       scopes::restored(Json{{"names", {"a"}}, {"originalPaths", {"/w/a"}}}),
       {},
       {"/w/a"}},
      {"arguments of the wrong kind", scopes::deleted(Json{{"paths", "/w/a"}}), {}, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.scope.reads, places(c.reads)) << c.what;
    EXPECT_EQ(c.scope.writes, places(c.writes)) << c.what;
    EXPECT_FALSE(c.scope.everywhere) << c.what;
  }
}

// What keeps no order is told from the texts alone, asking no volume.
TEST(ItemChangeScopes, ListingsAndConflictChecksReadByTheirTexts) {
  const auto listed = scopes::at_path(Json{{"path", "/w/./a/"}, {"showHidden", false}});
  EXPECT_EQ(listed.reads, Paths{"/w/a"});
  EXPECT_EQ(listed.writes, Paths{});
  const auto checked = scopes::conflicts_checked(Json{{"sources", {"/w/a"}}, {"destination", "/d"}});
  EXPECT_EQ(checked.reads, (Paths{"/w/a", "/d/a"}));
}

TEST(ItemChangeScopes, ARestoreToPlacesNotGivenMeetsEveryChange) {
  EXPECT_TRUE(scopes::restored(Json{{"names", {"a", "b"}}, {"originalPaths", {"/w/a"}}}).everywhere);
  EXPECT_TRUE(scopes::restored(Json{{"names", {"a"}}}).everywhere);
}

// The mount table alone tells them: nothing on a volume is asked.
TEST(ItemChangeScopes, TellTheVolumesOfThePaths) {
  EXPECT_EQ(scopes::deleted(Json{{"paths", {"/proc/self/x", "/proc/1", "/"}}}).volumes, (Paths{"/proc", "/"}));
  EXPECT_EQ(scopes::deleted(Json{{"paths", {"relative/x"}}}).volumes, Paths{});
}

}  // namespace

// What each call on the user's items touches, from its arguments: the paths another change may
// not meet while it runs, and the volumes they lie on.
#include "fs_services/item_change_scopes.h"

#include <gtest/gtest.h>

namespace {

namespace scopes = fs_services::item_change_scopes;
using Paths = std::vector<std::string>;

TEST(ItemChangeScopes, NameWhatEachChangeTouches) {
  const struct {
    const char* what;
    dispatch::ChangeScope scope;
    Paths paths;
  } cases[] = {
      {"a new folder", scopes::created(Json{{"path", "/w/"}, {"name", "new"}}), {"/w/new"}},
      {"a rename", scopes::renamed(Json{{"oldPath", "/w/a.txt"}, {"newName", "b.txt"}}), {"/w/a.txt", "/w/b.txt"}},
      {"a deletion", scopes::deleted(Json{{"paths", {"/w/a/", "/v/b"}}, {"toTrash", true}}), {"/w/a", "/v/b"}},
      {"a copy",
       scopes::transferred(Json{{"sources", {"/w/a", "/v/b/"}}, {"destination", "/d"}}),
       {"/w/a", "/v/b", "/d/a", "/d/b"}},
      {"a source without a name", scopes::transferred(Json{{"sources", {"/"}}, {"destination", "/d"}}), {"/", "/d"}},
      {"a packing",
       scopes::packed(Json{{"sources", {"/w/a", "/v/b/"}}, {"destPath", "/d/x.zip"}, {"format", "zip"}}),
       {"/w/a", "/v/b", "/d/x.zip"}},
      {"an unpacking", scopes::unpacked(Json{{"archivePath", "/w/x.zip"}, {"destDir", "/d/x/"}}), {"/w/x.zip", "/d/x"}},
      {"a listing", scopes::at_path(Json{{"path", "/w/a/"}, {"showHidden", false}}), {"/w/a"}},
      {"a restore to known places", scopes::restored(Json{{"names", {"a"}}, {"originalPaths", {"/w/a"}}}), {"/w/a"}},
      {"arguments of the wrong kind", scopes::deleted(Json{{"paths", "/w/a"}}), {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.scope.paths, c.paths) << c.what;
    EXPECT_FALSE(c.scope.everywhere) << c.what;
  }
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

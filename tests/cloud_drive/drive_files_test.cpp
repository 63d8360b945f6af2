// Folder listing, download destinations and downloads through the real dispatcher, against a
// files endpoint on this computer.
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "cloud_drive/cloud_fixture.h"
#include "cloud_drive/download_destination.h"
#include "cloud_drive/file_download.h"
#include "common/utf8.h"
#include "support/eventually.h"
#include "support/system_error_text.h"

namespace {

using cloud_test::fs::path;
using test_support::LoopbackServer;
using test_support::path_separator;

// The files endpoint: answers listings with `list_status` and `list_body`, media with `media`.
struct FilesEndpoint {
  // Guards the recorded requests and the listing answer, which the server's handlers use on
  // threads other than the test's.
  std::mutex mutex;
  int list_status = 200;
  std::string list_body = R"({"files":[]})";
  // targets and authorizations gain one entry per request, in order of arrival. queries grows for
  // listings alone, so its indexes match theirs only while no media has been fetched.
  std::vector<std::string> targets, authorizations, queries;
  // Must be set before a media request arrives: calling an empty std::function throws.
  std::function<void(const httplib::Request&, httplib::Response&)> media;

  // The handlers capture this, so the endpoint has to outlive the server returned here.
  std::unique_ptr<LoopbackServer> serve() {
    return std::make_unique<LoopbackServer>([this](httplib::Server& server) {
      server.Get("/drive/v3/files", [this](const httplib::Request& request, httplib::Response& response) {
        std::lock_guard lock(mutex);
        seen(request);
        queries.push_back(request.get_param_value("q"));
        response.status = list_status;
        response.set_content(list_body, "application/json");
      });
      server.Get(R"(/drive/v3/files/(.+))", [this](const httplib::Request& request, httplib::Response& response) {
        {
          // The lock covers the record alone. A media handler may block until the test releases
          // it, and neither requests() nor another request may have to wait for that.
          std::lock_guard lock(mutex);
          seen(request);
        }
        media(request, response);
      });
    });
  }
  // The caller holds the mutex already; locking it again here on the same thread would not work
  // with std::mutex.
  void seen(const httplib::Request& request) {
    targets.push_back(request.target);
    authorizations.push_back(request.get_header_value("Authorization"));
  }
  // Taken before and after a refused call, the count shows that nothing was sent.
  std::size_t requests() {
    std::lock_guard lock(mutex);
    return targets.size();
  }
};

// Gives each test an endpoint and server of its own. The helpers send commands through the
// harness, so the reading of arguments is tested as well; tests that need their own clock or
// time-outs call google_download_file directly.
class DriveFilesTest : public cloud_test::CloudTest {
 protected:
  DriveFilesTest() {
    // The server has to exist before point_at, which asks it for its addresses.
    server = endpoint.serve();
    point_at(*server);
  }
  // Takes Json and not text, so that a test can pass a number as the folder id.
  test_support::Answer list(const Json& folder_id, const Json& token = "tok") {
    return call("google_list_files", Json{{"folderId", folder_id}, {"accessToken", token}});
  }
  // Does not look at the error, so it is for destinations that must succeed. The command also
  // makes the folder, which later steps of the tests count on.
  std::string dest(const std::string& kind, const std::string& name) {
    return call("google_dest_path", Json{{"kind", kind}, {"fileName", name}}).value.get<std::string>();
  }
  // fileName stays report.pdf whatever the destination is called; where the file goes comes from
  // destPath.
  test_support::Answer download(const std::string& dest_path, const std::string& file_id = "file-1",
                                const std::string& op_id = "gd-1") {
    return call("google_download_file", Json{{"opId", op_id},
                                             {"fileId", file_id},
                                             {"fileName", "report.pdf"},
                                             {"accessToken", "tok"},
                                             {"destPath", dest_path}});
  }
  // Gathers the events of the whole test so far, not of the last call, so a test with a second run
  // must compare counts.
  std::vector<Json> progress_events() {
    std::vector<Json> events;
    for (const auto& [name, payload] : harness.shell.events()) {
      if (name == "transfer-progress") events.push_back(payload);
    }
    return events;
  }
  // Nothing but the names given stands in the folder: no partial file is left behind.
  static void expect_only(const path& folder, std::set<std::string> names) {
    // Whole sets are compared, so a leftover shows as an extra name whatever it is called.
    std::set<std::string> found;
    for (const auto& entry : cloud_test::fs::directory_iterator(folder)) found.insert(entry.path().filename().string());
    EXPECT_EQ(found, names);
  }

  // Declared before the server and therefore destroyed after it, as the server's handlers point
  // into it.
  FilesEndpoint endpoint;
  std::unique_ptr<LoopbackServer> server;
};

TEST_F(DriveFilesTest, RootListingAsksTheProviderExactly) {
  // All five entries must come back, in order. f2 keeps its size as text, while the numeric size
  // of f3 becomes null and its capital A keeps it from counting as a folder. The entry with a
  // numeric name and the bare text both turn into blank entries.
  endpoint.list_body = R"({"files":[
    {"id":"f1","name":"Docs","mimeType":"application/vnd.google-apps.folder","modifiedTime":"2026-01-02T03:04:05.000Z","parents":["root"]},
    {"id":"f2","name":"a.txt","mimeType":"text/plain","size":"1024","modifiedTime":""},
    {"id":"f3","name":"b","mimeType":"Application/vnd.google-apps.folder","size":1024,"modifiedTime":null},
    {"name":7},
    "text"
  ]})";
  auto answer = list("root");
  ASSERT_TRUE(answer.ok) << answer.error;
  // Compared as dumped text, so the order of the members and the difference between null and an
  // empty text count too.
  EXPECT_EQ(
      answer.value.dump(),
      R"([{"id":"f1","name":"Docs","mime_type":"application/vnd.google-apps.folder","size":null,"modified_time":"2026-01-02T03:04:05.000Z","is_folder":true},)"
      R"({"id":"f2","name":"a.txt","mime_type":"text/plain","size":"1024","modified_time":"","is_folder":false},)"
      R"({"id":"f3","name":"b","mime_type":"Application/vnd.google-apps.folder","size":null,"modified_time":null,"is_folder":false},)"
      R"({"id":"","name":"","mime_type":"","size":null,"modified_time":null,"is_folder":false},)"
      R"({"id":"","name":"","mime_type":"","size":null,"modified_time":null,"is_folder":false}])");
  ASSERT_EQ(endpoint.targets.size(), 1u);
  // This is the target as sent, before decoding: quotes, spaces and the equals sign inside q are
  // percent-encoded, while the commas and parentheses of fields stand as they are.
  EXPECT_EQ(endpoint.targets[0],
            "/drive/v3/files?q=%27root%27%20in%20parents%20and%20trashed%20%3D%20false"
            "&fields=files(id,name,mimeType,size,modifiedTime,parents)&orderBy=folder,name&pageSize=1000");
  EXPECT_EQ(endpoint.authorizations[0], "Bearer tok");
}

TEST_F(DriveFilesTest, FolderIdsCannotChangeTheQueryOrTheUrl) {
  // The id tries to close the quoted text of the query, add a condition of its own, and then add a
  // parameter to the URL.
  ASSERT_TRUE(list("a' or name contains 'x\\&pageSize=1#").ok);
  ASSERT_TRUE(list("").ok);
  // Each quote gains a backslash and the id's one backslash becomes two, so the whole id stays
  // inside a single quoted text. The server has decoded q from the URL, so an unencoded & would
  // have cut the text short here.
  EXPECT_EQ(endpoint.queries[0], "'a\\' or name contains \\'x\\\\&pageSize=1#' in parents and trashed = false");
  EXPECT_EQ(endpoint.queries[1], "'' in parents and trashed = false");
  // The last pageSize= in the target must be the command's own, with its value of 1000.
  EXPECT_EQ(endpoint.targets[0].find("pageSize=1000"), endpoint.targets[0].rfind("pageSize="));
}

TEST_F(DriveFilesTest, ListingAnswersByStatusAndBody) {
  // With status 200, a files member that is null or missing, or a body that is an array, gives an
  // empty list. The other statuses are errors, 206 included, and 401 becomes a single word. The
  // 403 row shows how the error member is spelled out with types, code becoming number 403.
  struct Case {
    int status;
    std::string body, answer;
    bool ok;
  } cases[] = {
      {200, R"({"files":null})", "[]", true},
      {200, R"({"nextPageToken":"t"})", "[]", true},
      {200, R"([{"id":"x"}])", "[]", true},
      {401, R"({"error":{"code":401}})", "UNAUTHORIZED", false},
      {403, R"({"error":{"code":403,"errors":[{"reason":"rateLimitExceeded"}],"ok":false}})",
       R"(Drive API error 403: error = object {"code": number 403, "errors": array [object {"reason": string "rateLimitExceeded"}], "ok": bool false})",
       false},
      {500, "{}", "Drive API error 500: no error member", false},
      {206, R"({"error":null})", "Drive API error 206: error = null", false},
  };
  for (const auto& c : cases) {
    endpoint.list_status = c.status;
    endpoint.list_body = c.body;
    auto answer = list("root");
    ASSERT_EQ(answer.ok, c.ok) << c.body << ": " << answer.error;
    EXPECT_EQ(c.ok ? answer.value.dump() : answer.error, c.answer);
  }
  // Nesting beyond any answer's is refused by the reader before anything walks it.
  const std::string deep = R"({"files":)" + std::string(100, '[') + std::string(100, ']') + "}";
  // The body is parsed before the status is judged: a 401 with HTML is a parse failure here,
  // though the 401 with JSON above is UNAUTHORIZED. An empty 204 fails the same way, and so does
  // the last row, whose escape is one half of a surrogate pair and stands for no character.
  for (const auto& [status, body] :
       {std::pair{401, std::string("<html>Unauthorized</html>")}, std::pair{204, std::string()}, std::pair{200, deep},
        std::pair{200, std::string(R"({"files":[{"name":"\udcff"}]})")}}) {
    endpoint.list_status = status;
    endpoint.list_body = body;
    auto answer = list("root");
    ASSERT_FALSE(answer.ok) << body;
    EXPECT_EQ(answer.error.rfind("Cannot parse Drive response: ", 0), 0u) << answer.error;
  }

  // A folder id of the wrong type and a missing token are refused before a request goes out, so
  // the count must not move.
  const std::size_t sent = endpoint.requests();
  EXPECT_FALSE(list(5).ok);
  EXPECT_FALSE(call("google_list_files", Json{{"folderId", "root"}}).ok);
  EXPECT_EQ(endpoint.requests(), sent);

  // Nothing listens on this port, so the connection itself fails. The override reaches the next
  // call although the harness was built earlier.
  const std::string closed = "http://127.0.0.1:" + std::to_string(test_support::closed_loopback_port());
  test_support::ScopedEnv unreachable("FM_GOOGLE_API_BASE", closed.c_str());
  EXPECT_EQ(list("root").error.rfind("Drive API request failed: ", 0), 0u);
}

TEST_F(DriveFilesTest, DestinationsAndSafeNames) {
  const std::string temp = own_temp_dir() + path_separator + "Tovimark Drive";
  const std::string saved = downloads_dir() + path_separator + "Google Drive";
  EXPECT_EQ(dest("temp", "a.txt"), temp + path_separator + "a.txt");
  EXPECT_TRUE(cloud_test::fs::is_directory(test_support::fs_path(temp)));
  // These kinds all lead to the saved folder: another case or a trailing space is enough not to
  // match temp.
  for (const char* kind : {"save", "", "TEMP", "temp "})
    EXPECT_EQ(dest(kind, "a.txt"), saved + path_separator + "a.txt") << kind;

  const std::string long_name = std::string(150, 'x') + std::string(100, 'e') + "\xC3\xA9\xC3\xA9.pdf";
  // Each character that is not allowed becomes one underscore, so the six after y give six.
  // Trailing dots and spaces go, device names get an underscore in front with or without an
  // extension, and COM10 is not taken for one. The NUL row passes its length of 9, since a plain
  // literal would end at the NUL.
  const std::pair<std::string, std::string> names[] = {
      {"a/b\\c", "a_b_c"},
      {"x:y*?\"<>|", "x_y______"},
      {"\x01tab\there\x7F", "_tab_here_"},
      {"", "download"},
      {".", "download"},
      {"..", "download"},
      {"notes. . ", "notes"},
      {"CON", "_CON"},
      {"lpt1.txt", "_lpt1.txt"},
      {"COM10", "COM10"},
      {"C:evil", "C_evil"},
      {"\xC3\xA9t\xC3\xA9 \xE2\x88\x95 1", "\xC3\xA9t\xC3\xA9 \xE2\x88\x95 1"},
      {std::string("keep\0.bak", 9), "keep_.bak"},  // a system call would cut the path at the NUL
  };
  for (const auto& [cloud, local] : names) EXPECT_EQ(cloud_drive::safe_local_name(cloud), local) << cloud;
  // long_name has 258 bytes, so the doubled name has 516 and must shrink to 255 with its ending
  // kept. Beside .pdf there is room for 251 bytes, and the first two-byte letter sits at bytes 251
  // and 252: a plain cut there would leave half of it, which the UTF-8 check would catch.
  const std::string cut = cloud_drive::safe_local_name(long_name + long_name);
  EXPECT_LE(cut.size(), 255u);
  EXPECT_TRUE(cut.ends_with(".pdf"));
  EXPECT_TRUE(common::is_valid_utf8(cut));

  // The calls above made this folder, so it is removed before a plain file can stand in its place.
  // Making the folder then fails, and the system's own error text must reach the answer.
  cloud_test::fs::remove_all(test_support::fs_path(saved));
  host_test::write_bytes(test_support::fs_path(saved), "a file in the folder's place");
  EXPECT_TRUE(
      test_support::answers_system_error(call("google_dest_path", Json{{"kind", "save"}, {"fileName", "a"}}).error,
                                         "Cannot create dir: ", "File exists (os error 17)", 183));
  EXPECT_FALSE(call("google_dest_path", Json{{"kind", "temp"}}).ok);
}

#ifndef _WIN32
// Keeps the permission bits together with the set-id and sticky bits, and drops the file type.
// info starts zeroed, so after a failed stat the answer is 0.
unsigned mode_of(const path& p) {
  struct stat info {};
  EXPECT_EQ(stat(p.c_str(), &info), 0) << p;
  return info.st_mode & 07777;
}

TEST_F(DriveFilesTest, OpenedFilesGoWhereOnlyTheUserMayEnter) {
  endpoint.media = [](const httplib::Request&, httplib::Response& r) { r.set_content("private", "text/plain"); };
  const std::string target = dest("temp", "notes.txt");
  const path folder = path(target).parent_path();
  ASSERT_EQ(folder, path(own_temp_dir()) / "Tovimark Drive");
  ASSERT_TRUE(download(target).ok);
  // Neither the folder nor the file grants anything to the group or to others.
  EXPECT_EQ(mode_of(folder), 0700u);
  EXPECT_EQ(mode_of(target), 0600u);

  // Opened to others after it was made: the download refuses it as the next destination does.
  cloud_test::fs::permissions(folder, cloud_test::fs::perms::all);
  const std::string why = folder.string() + " is open to other accounts (mode 0777)";
  EXPECT_EQ(download(target).error, "Cannot create file: " + why);
  EXPECT_EQ(call("google_dest_path", Json{{"kind", "temp"}, {"fileName", "a"}}).error, "Cannot create dir: " + why);
  // The refused download left the earlier file as it was.
  EXPECT_EQ(host_test::read_bytes(target), "private");

  // The folder above it handed to another account, which could swap the folder for a link
  // before the answered path is opened: refused as well.
  cloud_test::fs::permissions(folder, cloud_test::fs::perms::owner_all);
  // Giving a folder away needs root. The download folder has its mode 0700 back, so the refusals
  // below can come only from the owner of the folder above it.
  ASSERT_EQ(::chown(own_temp_dir().c_str(), 65534, 65534), 0) << "the tests run as root";
  const std::string way = folder.string() + " lies below " + own_temp_dir() + ", which belongs to another account";
  EXPECT_EQ(download(target).error, "Cannot create file: " + way);
  EXPECT_EQ(call("google_dest_path", Json{{"kind", "temp"}, {"fileName", "a"}}).error, "Cannot create dir: " + way);
}
#endif

TEST_F(DriveFilesTest, DownloadWritesTheFileAndReportsProgress) {
  const std::string content(300000, 'c');
  endpoint.media = [&](const httplib::Request&, httplib::Response& response) {
    response.set_content(content, "application/pdf");
  };
  const std::string target = dest("save", "report.pdf");
  // An older file at the target means the download has to replace it, not merely create one.
  host_test::write_bytes(target, "older content");

  // A clock that jumps a second at every reading sends an event for every chunk.
  auto now = std::chrono::steady_clock::now();
  // Captures now by reference, so each reading moves the test's own clock on.
  const auto jumping = [&now] { return now += std::chrono::seconds(1); };
  auto config = cloud_drive::load_cloud_config().value();
  // The slash and question mark in the file id must arrive as %2F and %3F, or the id would split
  // the path and start a query.
  cloud_drive::DownloadRequest request{"gd-7", "a/b?c", "report.pdf", "tok", target};
  // Built from the harness's own parts, so the progress events and the running transfers can still
  // be looked up there although the dispatcher is passed by.
  dispatch::AppHandle app{harness.detach_paths, harness.transfer_ops, harness.shell};
  auto written = cloud_drive::google_download_file(config, app, request, jumping);
  ASSERT_TRUE(written) << written.error().text;
  EXPECT_EQ(*written, target);
  EXPECT_EQ(host_test::read_bytes(target), content);
  EXPECT_EQ(endpoint.targets.back(), "/drive/v3/files/a%2Fb%3Fc?alt=media");
  EXPECT_EQ(endpoint.authorizations.back(), "Bearer tok");
  EXPECT_FALSE(harness.transfer_ops.contains("gd-7"));

  const auto events = progress_events();
  ASSERT_FALSE(events.empty());
  // Starting from 0 with a strict comparison, an event for no bytes or a repeated count fails. The
  // final event has to reach all 300000.
  std::uint64_t last = 0;
  for (const Json& event : events) {
    EXPECT_EQ(event["op_id"], "gd-7");
    EXPECT_EQ(event["current"], "report.pdf");
    // Stays 0 even in the event that reports the last byte.
    EXPECT_EQ(event["files_done"], 0);
    EXPECT_EQ(event["files_total"], 1);
    EXPECT_EQ(event["bytes_total"], content.size());
    EXPECT_GT(event["bytes_done"].get<std::uint64_t>(), last);
    last = event["bytes_done"].get<std::uint64_t>();
  }
  EXPECT_EQ(last, content.size());

  // A clock that stands still sends none; so does a run through the command that ends at once.
  const std::size_t before = progress_events().size();
  // Copies the clock's present value, so all readings are equal and no time passes between chunks.
  const auto frozen = [start = now] { return start; };
  ASSERT_TRUE(cloud_drive::google_download_file(config, app, request, frozen));
  EXPECT_EQ(progress_events().size(), before);
  expect_only(path(target).parent_path(), {"report.pdf"});
}

TEST_F(DriveFilesTest, FailedDownloadsLeaveTheOldFileAndNothingElse) {
  const std::string target = dest("temp", "report.pdf");
  const path folder = path(target).parent_path();
  struct Case {
    std::function<void(const httplib::Request&, httplib::Response&)> media;
    std::string error;  // a prefix of the rejection
  } cases[] = {
      {[](const httplib::Request&, httplib::Response& r) { r.status = 401; }, "UNAUTHORIZED"},
      {[](const httplib::Request&, httplib::Response& r) {
         r.status = 404;
         r.set_content("{}", "application/json");
       },
       "Download failed with status 404"},
      {[](const httplib::Request&, httplib::Response& r) {
         // A 206 carries a part of a file, so it must not pass for a complete download.
         r.status = 206;
         r.set_content("part", "application/pdf");
       },
       "Download failed with status 206"},
      {[](const httplib::Request&, httplib::Response& r) {
         // Announces 1000 bytes and sends 10; at the next call the provider returns false, which
         // breaks the body off in the middle.
         r.set_content_provider(1000, "application/pdf", [](std::size_t offset, std::size_t, httplib::DataSink& sink) {
           return offset == 0 && sink.write("0123456789", 10);
         });
       },
       "Download stream error: "},
  };
  for (const auto& c : cases) {
    // Written anew for each case, so that damage done by one is not counted against the next.
    host_test::write_bytes(target, "older content");
    endpoint.media = c.media;
    auto answer = download(target);
    ASSERT_FALSE(answer.ok) << c.error;
    EXPECT_EQ(answer.error.rfind(c.error, 0), 0u) << answer.error;
    // The table holds prefixes, but this answer must be the bare word with nothing after it.
    if (c.error == "UNAUTHORIZED") {
      EXPECT_EQ(answer.error, "UNAUTHORIZED");
    }
    EXPECT_EQ(host_test::read_bytes(target), "older content");
    expect_only(folder, {"report.pdf"});
    EXPECT_FALSE(harness.transfer_ops.contains("gd-1"));
  }

  // Destinations outside the download folders, and ids that name no file, send nothing.
  const std::size_t sent = endpoint.requests();
  // One path lies in a different folder, one starts in the right folder and climbs out of it, and
  // one has a name that safe_local_name would have changed to a_b.
  for (const std::string& outside :
       {temp_dir() + "/elsewhere.pdf", folder.string() + "/../escape.pdf", folder.string() + "/a:b"}) {
    EXPECT_EQ(download(outside).error,
              "Cannot create file: the destination is not a file in the cloud drive's download folders")
        << outside;
  }
  // Put into the URL, an empty id or one made of dots would point at a level of the path and not
  // at a file.
  for (const std::string id : {"", ".", ".."}) EXPECT_FALSE(download(target, id).ok);
  EXPECT_FALSE(
      call("google_download_file",
           Json{{"opId", "gd-1"}, {"fileId", 5}, {"fileName", "x"}, {"accessToken", "t"}, {"destPath", target}})
          .ok);
  EXPECT_EQ(endpoint.requests(), sent);

  // A folder at the destination is refused once the provider has answered.
  endpoint.media = [](const httplib::Request&, httplib::Response& r) { r.set_content("x", "text/plain"); };
  // The older file has to go first, since create_directory cannot make a folder where a file
  // stands.
  cloud_test::fs::remove(target);
  cloud_test::fs::create_directory(target);
  EXPECT_EQ(download(target).error.rfind("Cannot create file: ", 0), 0u);
  EXPECT_TRUE(cloud_test::fs::is_directory(target));
}

TEST_F(DriveFilesTest, EmptyAndUnannouncedBodies) {
  const std::string target = dest("temp", "empty");
  // No data ever arrives for this body, yet the download must still make the file.
  endpoint.media = [](const httplib::Request&, httplib::Response& r) { r.set_content("", "application/octet-stream"); };
  ASSERT_TRUE(download(target).ok);
  EXPECT_TRUE(cloud_test::fs::exists(target));
  EXPECT_EQ(cloud_test::fs::file_size(target), 0u);

  endpoint.media = [](const httplib::Request&, httplib::Response& r) {
    // A chunked body names no length in advance. The calls at offsets 0 and 100000 write 100000
    // bytes each, and the one at 200000 ends the body.
    r.set_chunked_content_provider("text/plain", [](std::size_t offset, httplib::DataSink& sink) {
      if (offset < 200000) return sink.write(std::string(100000, 'u').data(), 100000);
      sink.done();
      return true;
    });
  };
  auto now = std::chrono::steady_clock::now();
  auto config = cloud_drive::load_cloud_config().value();
  dispatch::AppHandle app{harness.detach_paths, harness.transfer_ops, harness.shell};
  ASSERT_TRUE(cloud_drive::google_download_file(config, app, {"gd-2", "f", "f", "tok", target},
                                                [&now] { return now += std::chrono::seconds(1); }));
  EXPECT_EQ(cloud_test::fs::file_size(target), 200000u);
  const auto events = progress_events();
  // Without this check the loop below would pass with no event at all.
  ASSERT_FALSE(events.empty());
  // 0 is what the events carry when the server announced no length.
  for (const Json& event : events) EXPECT_EQ(event["bytes_total"], 0);
}

TEST_F(DriveFilesTest, CancelStopsARunFromTheMomentItsCommandArrived) {
  const std::string target = dest("save", "big.bin");
  host_test::write_bytes(target, "older content");
  // The server holds the rest of the file back until the test lets go: the run must end while it
  // still does. Its threads may still be at work once the test has ended, so they hold the flags too.
  const auto release = std::make_shared<std::atomic<bool>>(false);
  const auto holding = std::make_shared<std::atomic<bool>>(true);
  endpoint.media = [release, holding](const httplib::Request&, httplib::Response& r) {
    // 1048576 bytes are announced and 4096 sent, so the download cannot complete by itself. The
    // next call waits for release and then gives up.
    r.set_content_provider(1 << 20, "application/octet-stream",
                           [release, holding](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                             if (offset > 0) {
                               test_support::eventually([&] { return release->load(); });
                               *holding = false;
                               return false;
                             }
                             return sink.write(std::string(4096, 'b').data(), 4096);
                           });
  };
  // The download blocks the test's own thread, so the cancel needs another. It waits until the run
  // is registered, as before that there is no transfer under this id to cancel.
  std::thread canceller([&] {
    EXPECT_TRUE(test_support::eventually([&] { return harness.transfer_ops.contains("gd-9"); }));
    EXPECT_TRUE(call("cancel_transfer", Json{{"opId", "gd-9"}}).ok);
  });
  auto answer = download(target, "file-1", "gd-9");
  EXPECT_TRUE(holding->load());  // the cancel ended the run, not the server's giving up
  *release = true;
  // Up to here the checks are EXPECT and not ASSERT: returning with the thread still joinable
  // would end the whole program.
  canceller.join();
  EXPECT_EQ(answer.error, "CANCELLED");
  EXPECT_EQ(host_test::read_bytes(target), "older content");
  expect_only(path(target).parent_path(), {"big.bin"});
  EXPECT_FALSE(harness.transfer_ops.contains("gd-9"));

  // A cancel sent before the provider has answered stops the run too, and nothing is written.
  const auto cancelled_early = std::make_shared<std::atomic<bool>>(false);
  // Captures this, unlike the handler above, so the test waits for the flag before it goes on to
  // its end.
  endpoint.media = [this, cancelled_early](const httplib::Request&, httplib::Response& r) {
    // Cancelling inside the provider's handler fixes the moment: the request has been sent and no
    // answer has been given. The harness is used from two threads at once here.
    EXPECT_TRUE(call("cancel_transfer", Json{{"opId", "gd-10"}}).ok);
    *cancelled_early = true;
    // The answer is a good one, so a run that ignored the cancel would replace the older content
    // with this text.
    r.set_content("fresh", "text/plain");
  };
  auto early = download(target, "file-1", "gd-10");
  // The run may stop before the provider's handler has returned from the cancel.
  EXPECT_TRUE(test_support::eventually([&] { return cancelled_early->load(); }));
  EXPECT_EQ(early.error, "CANCELLED");
  EXPECT_EQ(host_test::read_bytes(target), "older content");
  expect_only(path(target).parent_path(), {"big.bin"});
  EXPECT_FALSE(harness.transfer_ops.contains("gd-10"));
}

TEST_F(DriveFilesTest, StalledDownloadEndsWithTheReadTimeOut) {
  // The server sends nothing more until the test lets go, after the download has answered. Its
  // thread may still be waiting once the test has ended, so it holds the flag too.
  const auto release = std::make_shared<std::atomic<bool>>(false);
  endpoint.media = [release](const httplib::Request&, httplib::Response& r) {
    r.set_content_provider(1000, "application/octet-stream",
                           [release](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                             // Five of the 1000 announced bytes go out and then nothing, with the
                             // connection still open, so it falls to the read time-out to end the
                             // run.
                             if (offset == 0) return sink.write("first", 5);
                             test_support::eventually([&] { return release->load(); });
                             return false;
                           });
  };
  const std::string target = dest("temp", "stalled.bin");
  auto config = cloud_drive::load_cloud_config().value();
  // Shortened on this copy of the configuration, which the dispatcher would not let the test pass
  // in. The error below names the same number of seconds.
  config.timeouts.read = std::chrono::seconds(1);
  dispatch::AppHandle app{harness.detach_paths, harness.transfer_ops, harness.shell};
  auto answer = cloud_drive::google_download_file(config, app, {"gd-3", "f", "f", "tok", target});
  *release = true;
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error().text, "Download stream error: No data arrived for 1 seconds");
  // The run had begun to receive a body, yet no file may remain, neither partial nor under the
  // final name.
  expect_only(path(target).parent_path(), {});
}

}  // namespace

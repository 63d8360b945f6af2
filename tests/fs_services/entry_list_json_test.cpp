// The listing answer's own JSON writer against the Json writer it replaces: the page must get
// the same bytes for every name a folder can hold.
#include "fs_services/entry_list_json.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "shell/ipc_message.h"

namespace {

using fs_services::entry_list_json;
using fs_services::FileEntry;

// What the listing commands answered before: the records as Json values, dumped.
Json as_json_values(const std::vector<FileEntry>& entries) {
  Json list = Json::array();
  for (const FileEntry& e : entries) {
    list.push_back(Json{{"name", e.name},
                        {"path", e.path},
                        {"is_dir", e.is_dir},
                        {"is_hidden", e.is_hidden},
                        {"size", e.size},
                        {"modified", e.modified},
                        {"modified_sort", e.modified_sort},
                        {"created", e.created},
                        {"extension", e.extension},
                        {"mime_type", e.mime_type},
                        {"is_symlink", e.is_symlink},
                        {"readonly", e.readonly},
                        {"not_answering", e.not_answering}});
  }
  return list;
}

FileEntry named(const std::string& name) {
  FileEntry entry;
  entry.name = name;
  entry.path = "/x/" + name;
  return entry;
}

// Index of the first entry whose text differs between the writers, for a readable failure.
std::size_t first_difference(const std::vector<FileEntry>& entries) {
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entry_list_json({entries[i]}).text() != common::to_compact_json(as_json_values({entries[i]}))) return i;
  }
  return entries.size();
}

void expect_same_text(const std::vector<FileEntry>& entries) {
  const std::string ours(entry_list_json(entries).text());
  if (ours == common::to_compact_json(as_json_values(entries))) return;
  const std::size_t at = first_difference(entries);
  ADD_FAILURE() << "texts differ, first at the entry named " << testing::PrintToString(entries.at(at).name) << ": "
                << entry_list_json({entries[at]}).text();
}

TEST(EntryListJson, NamesWithEveryKindOfCharacter) {
  const struct {
    const char* what;
    std::string name;
  } cases[] = {
      {"plain", "report.txt"},
      {"quotes and backslashes", "say \"hi\" \\ \\\\ \\\"end"},
      {"slash is not escaped", "a/b"},
      {"short escapes", "\b\t\n\f\r"},
      {"other control characters", std::string("\x00\x01\x07\x0B\x0E\x1B\x1F", 7)},
      {"delete goes as it is",
       "a\x7F"
       "b"},
      {"two-byte letters", "caf\xC3\xA9 \xD1\x91\xD0\xB6"},
      {"three-byte letters", "\xE6\x96\x87\xE4\xBB\xB6"},
      {"four-byte letters", "\xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF"},
      {"line and paragraph separators",
       "a\xE2\x80\xA8"
       "b\xE2\x80\xA9"},
      {"the replacement character itself", "\xEF\xBF\xBD"},
      {"lone continuation byte",
       "a\x80"
       "b"},
      {"lead byte at the end", "name\xC3"},
      {"lead byte before ASCII", "\xC3(x"},
      {"lead byte before a quote", "\xE2\x82\""},
      {"truncated four-byte sequence at the end", "x\xF0\x9F\x98"},
      {"truncated sequence before a control character", "\xF0\x9F\x01"},
      {"overlong slash", "\xC0\xAF"},
      {"overlong three-byte", "\xE0\x80\x80"},
      {"surrogate", "\xED\xA0\x80"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80"},
      {"bytes never in UTF-8", "\xF5\xFE\xFF"},
      {"Latin-1 name", "M\xFCller.txt"},
      {"lead byte followed by a lead byte", "\xC3\xC3\xA9"},
      {"empty", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    expect_same_text({named(c.name)});
  }
}

TEST(EntryListJson, EveryShortByteSequence) {
  // All strings of up to three bytes over one byte of each class the UTF-8 rules tell apart
  // (ASCII, escapes, continuation ranges, each lead byte range, bytes never used), and the
  // four-byte ones that a four-byte lead begins.
  const std::string alphabet =
      std::string("\x00\x1F\"\\A\x7F", 6) + "\x80\x8F\x90\x9F\xA0\xBF\xC0\xC2\xDF\xE0\xE1\xED\xEE\xF0\xF1\xF4\xF5\xFF";
  std::vector<std::string> names = {""};
  for (std::size_t from = 0; from < names.size(); ++from) {
    const std::string start = names[from];
    const auto lead = static_cast<unsigned char>(start.empty() ? 0 : start[0]);
    const bool longer = start.size() < 3 || (start.size() == 3 && lead >= 0xF0 && lead <= 0xF4);
    if (!longer) continue;
    for (char byte : alphabet) names.push_back(start + byte);
  }
  std::vector<FileEntry> entries;
  for (const std::string& name : names) entries.push_back(named(name));
  expect_same_text(entries);
}

TEST(EntryListJson, EveryFieldInOrderWithItsValue) {
  FileEntry full = named("a.txt");
  full.is_dir = true;
  full.is_hidden = true;
  full.size = UINT64_MAX;
  full.modified = "2024-03-05 09:07";
  full.modified_sort = "2024-03-05T09:07:42";
  full.created = "caf\xC3\xA9 \"\x01";
  full.extension = "t\\xt";
  full.mime_type = "text/plain";
  full.is_symlink = true;
  full.readonly = true;
  full.not_answering = true;
  FileEntry zero = named("b");
  expect_same_text({full, zero});
  expect_same_text({});
  EXPECT_EQ(entry_list_json({}).text(), "[]");
  EXPECT_EQ(entry_list_json({zero}).text(),
            R"([{"name":"b","path":"/x/b","is_dir":false,"is_hidden":false,"size":0,"modified":"",)"
            R"("modified_sort":"","created":"","extension":"","mime_type":"","is_symlink":false,"readonly":false,)"
            R"("not_answering":false}])");
  // A head leads the entries, as a search's header does; alone it is the only element.
  EXPECT_EQ(entry_list_json({}, "{}").text(), "[{}]");
  const std::string one(entry_list_json({zero}).text());
  EXPECT_EQ(entry_list_json({zero}, "{}").text(), "[{}," + one.substr(1));
}

TEST(EntryListJson, ThePageGetsTheSameAnswerText) {
  // Carried through the Json-typed answer path, the text reaches the page as it is.
  const std::vector<FileEntry> entries = {named("a\xE2\x80\xA8"
                                                "b"),
                                          named("bad\xFF"), named("x\"y")};
  std::string raw_storage;
  std::string written_storage;
  const Result<Json> raw = Json(entry_list_json(entries));
  const std::string_view text = shell::answer_text(raw, raw_storage);
  EXPECT_TRUE(raw_storage.empty()) << "the carried text is viewed, not copied";
  EXPECT_EQ(text, shell::answer_text(as_json_values(entries), written_storage));
  EXPECT_TRUE(
      text.starts_with("[{\"name\":\"a\xE2\x80\xA8"
                       "b\","))
      << text;
  EXPECT_TRUE(common::carries_raw_json(Json(entry_list_json(entries))));
  EXPECT_FALSE(common::carries_raw_json(Json::binary({1, 2, 3})));
}

}  // namespace

#include "fs_services/zip_packing.h"

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <thread>

#include "common/path_rules.h"
#include "common/system_error.h"
#include "common/utf8.h"
#include "fs_services/deflate_ahead.h"
#include "fs_services/entry_times.h"
#include "fs_services/zip_entry_times.h"
#include "fs_services/special_items.h"
#include "fs_services/zip_errors.h"
#include "platform/file_read.h"
#include "platform/packed_item.h"

namespace fs_services {
namespace {

namespace fs = std::filesystem;
using platform::packed_item::Kind;

// Small files are compressed ahead on other threads; larger ones stream through the writer.
constexpr std::uint64_t deflate_ahead_limit = 1024 * 1024;

std::string unreadable_text(const std::string& path, const std::string& cause) {
  return "Cannot read " + common::repair_utf8(path) + ": " + cause;
}

struct PackRun {
  zip_t* archive;
  dispatch::ProgressTracker& tracker;
  DeflateAhead& deflater;
  std::optional<std::string> read_failure;  // the first source that could not be read
  LocalTimeFormatter local_times;
};

// The data of one entry as the zip writer pulls it while it writes the archive.
class EntrySource {
 public:
  EntrySource(PackRun& run, std::string path)
      : run_(run), path_(std::move(path)), name_(common::path_rules::file_name(path_)) {
    zip_error_init(&error_);
  }
  virtual ~EntrySource() { zip_error_fini(&error_); }

  static zip_int64_t callback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    auto* source = static_cast<EntrySource*>(state);
    switch (command) {
      case ZIP_SOURCE_OPEN:
        if (source->run_.tracker.cancelled()) return source->refuse(ZIP_ER_CANCELLED, 0);
        source->reported_ = false;
        return source->open();
      case ZIP_SOURCE_READ: {
        const zip_int64_t got = source->read(data, length);
        // The end of the data is the moment the file has gone into the archive.
        if (got == 0 && length > 0 && !source->reported_) {
          source->reported_ = true;
          source->run_.tracker.advance(1, source->bytes_read(), source->name_);
        }
        return got;
      }
      case ZIP_SOURCE_CLOSE: source->close(); return 0;
      case ZIP_SOURCE_STAT: return source->stat(static_cast<zip_stat_t*>(data));
      case ZIP_SOURCE_ERROR: return zip_error_to_data(&source->error_, data, length);
      case ZIP_SOURCE_FREE: delete source; return 0;
      case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
      default: return source->refuse(ZIP_ER_OPNOTSUPP, 0);
    }
  }

 protected:
  virtual zip_int64_t open() = 0;
  virtual zip_int64_t read(void* data, zip_uint64_t length) = 0;
  virtual void close() = 0;
  virtual zip_int64_t stat(zip_stat_t* stat) = 0;
  virtual std::uint64_t bytes_read() const = 0;

  zip_int64_t refuse(int code, int system_error) {
    zip_error_set(&error_, code, system_error);
    return -1;
  }
  // Remembers the first unreadable source, which the run's answer then names.
  zip_int64_t refuse_read(const std::string& cause, int code) {
    if (!run_.read_failure) run_.read_failure = unreadable_text(path_, cause);
    return refuse(ZIP_ER_READ, code);
  }

  PackRun& run_;
  std::string path_;

 private:
  std::string name_;
  bool reported_ = false;
  zip_error_t error_;
};

// A file read as the writer compresses it, so that no file is held whole in memory.
class StreamedFile : public EntrySource {
 public:
  StreamedFile(PackRun& run, std::string path, std::uint64_t size) : EntrySource(run, std::move(path)), size_(size) {}
  ~StreamedFile() override { close(); }

 private:
  zip_int64_t open() override {
    // Found as a file by the walk, but it may be a pipe by now: that would hold the run.
    auto opened = platform::open_regular_file(path_);
    if (!opened) return refuse_read(opened.error().text, EIO);
    file_ = std::move(*opened);
    read_ = 0;
    return 0;
  }
  zip_int64_t read(void* data, zip_uint64_t length) override {
    const std::size_t got = std::fread(data, 1, static_cast<std::size_t>(length), file_.get());
    if (got == 0 && std::ferror(file_.get())) return refuse_errno();
    read_ += got;
    return static_cast<zip_int64_t>(got);
  }
  void close() override { file_.reset(); }
  zip_int64_t stat(zip_stat_t* stat) override {
    zip_stat_init(stat);
    stat->size = size_;
    stat->valid |= ZIP_STAT_SIZE;
    return sizeof(zip_stat_t);
  }
  std::uint64_t bytes_read() const override { return read_; }

  zip_int64_t refuse_errno() {
    const int cause = errno != 0 ? errno : EIO;
    return refuse_read(common::system_error_text(cause), cause);
  }

  std::uint64_t size_;
  platform::ReadStream file_;
  std::uint64_t read_ = 0;
};

// A file compressed ahead by the deflater; the writer copies its deflate data as it is.
class DeflatedAheadFile : public EntrySource {
 public:
  DeflatedAheadFile(PackRun& run, std::string path) : EntrySource(run, path), job_(run.deflater.add(path)) {}
  ~DeflatedAheadFile() override { run_.deflater.release(job_); }

 private:
  const DeflatedFile* finished() {
    const DeflatedFile& deflated = run_.deflater.result(job_);
    if (!deflated.failure) return &deflated;
    if (deflated.failure->is(FailureKind::Cancelled)) refuse(ZIP_ER_CANCELLED, 0);
    else refuse_read(deflated.failure->text, EIO);
    return nullptr;
  }
  zip_int64_t open() override {
    at_ = 0;
    return finished() != nullptr ? 0 : -1;
  }
  zip_int64_t read(void* data, zip_uint64_t length) override {
    const DeflatedFile* deflated = finished();
    if (deflated == nullptr) return -1;
    const auto count = std::min<std::size_t>(static_cast<std::size_t>(length), deflated->compressed.size() - at_);
    std::memcpy(data, deflated->compressed.data() + at_, count);
    at_ += count;
    return static_cast<zip_int64_t>(count);
  }
  // Its data has been written; the memory goes back at once.
  void close() override {
    if (at_ > 0 && finished() != nullptr && at_ == finished()->compressed.size()) run_.deflater.release(job_);
  }
  zip_int64_t stat(zip_stat_t* stat) override {
    const DeflatedFile* deflated = finished();
    if (deflated == nullptr) return -1;
    zip_stat_init(stat);
    stat->size = deflated->size;
    stat->comp_size = deflated->compressed.size();
    stat->crc = deflated->crc;
    stat->comp_method = ZIP_CM_DEFLATE;
    stat->valid |= ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_CRC | ZIP_STAT_COMP_METHOD;
    return sizeof(zip_stat_t);
  }
  std::uint64_t bytes_read() const override { return run_.deflater.result(job_).size; }

  std::shared_ptr<DeflateAhead::Job> job_;
  std::size_t at_ = 0;
};

// Every entry carries its item's own date, as DOS fields in local time and, as Info-ZIP writes
// it, in the extended timestamp (UTC, to the second); and its item's own Unix mode.
void stamp_entry(PackRun& run, zip_int64_t index, const platform::packed_item::Item& item) {
  const auto entry = static_cast<zip_uint64_t>(index);
  const DosDateTime dos = dos_date_time(run.local_times.local(item.modified));
  zip_file_set_dostime(run.archive, entry, dos.time, dos.date, 0);
  const auto seconds = item.modified.seconds.time_since_epoch().count();
  if (const auto field = extended_timestamp_field(seconds)) {
    zip_file_extra_field_set(run.archive, entry, extended_timestamp_id, ZIP_EXTRA_FIELD_NEW,
                             reinterpret_cast<const zip_uint8_t*>(field->data()),
                             static_cast<zip_uint16_t>(field->size()), ZIP_FL_LOCAL | ZIP_FL_CENTRAL);
  }
  zip_file_set_external_attributes(run.archive, entry, 0, ZIP_OPSYS_UNIX, item.mode << 16);
}

// A name that is not UTF-8 is stored as its own bytes without the UTF-8 mark, as Info-ZIP
// stores it, so that unpacking on this kind of system gives the same name back.
zip_flags_t name_encoding(const std::string& name) {
  return common::is_valid_utf8(name) ? ZIP_FL_ENC_UTF_8 : ZIP_FL_ENC_CP437;
}

// One entry of the archive, found before anything is written.
struct PackItem {
  std::string path;
  std::string name;
  platform::packed_item::Item item;
};

// Why an item of this kind stays out of the archive, or nothing when it goes in.
const char* left_out_reason(const platform::packed_item::Item& item, bool is_source) {
  if (const char* special = special_item_reason(item.kind)) return special;
  switch (item.kind) {
    case Kind::BrokenLink: return "links that lead nowhere, which archives here cannot hold";
    case Kind::Folder:
      // Where archives hold no links, a link to a folder is packed only as a source: inside a
      // folder, one back to an ancestor would make the walk endless.
      if (item.through_link && !is_source) return "links to folders inside a folder, which archives here cannot hold";
      return nullptr;
    default: return nullptr;
  }
}

struct Plan {
  std::vector<PackItem> items;
  PackReport report;
};

// Adds `path` as `name` with everything below it to the plan; what cannot be stored goes into
// its report. A folder that cannot be listed fails the run with its path, so no archive looks
// whole that is not.
Result<void> plan_item(const std::string& path, const std::string& name, bool is_source,
                       const dispatch::ProgressTracker& tracker, Plan& plan) {
  if (tracker.cancelled()) return fail(Failure::cancel());
  auto item = platform::packed_item::inspect(path);
  if (item.kind == Kind::Missing) return fail(common::system_error_text(ENOENT));
  if (const char* reason = left_out_reason(item, is_source)) {
    plan.report.leave_out(reason, name);
    return {};
  }
  const bool folder = item.kind == Kind::Folder;
  if (!folder || !name.empty()) plan.items.push_back({path, name, item});
  if (!folder) return {};
  std::error_code error;
  fs::directory_iterator listing(path, error);
  for (; !error && listing != fs::directory_iterator(); listing.increment(error)) {
    const std::string child = listing->path().filename().string();
    auto planned = plan_item(listing->path().string(), name.empty() ? child : name + "/" + child, false, tracker, plan);
    if (!planned) return planned;
  }
  if (error) return fail(unreadable_text(path, common::system_error_text(error)));
  return {};
}

Result<zip_int64_t> add_entry(PackRun& run, const std::string& name, zip_source_t* source) {
  const zip_int64_t index = zip_file_add(run.archive, name.c_str(), source, name_encoding(name));
  if (index >= 0) return index;
  zip_source_free(source);
  if (zip_error_code_zip(zip_get_error(run.archive)) == ZIP_ER_EXISTS)
    return fail("invalid Zip archive: Duplicate filename");
  return fail(zip_error_text(zip_get_error(run.archive)));
}

Result<void> add_file(PackRun& run, const PackItem& planned) {
  if (run.tracker.cancelled()) return fail(Failure::cancel());
  const std::uint64_t size = planned.item.size;
  EntrySource* state = size > 0 && size <= deflate_ahead_limit
                           ? static_cast<EntrySource*>(new DeflatedAheadFile(run, planned.path))
                           : new StreamedFile(run, planned.path, size);
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_function_create(&EntrySource::callback, state, &error);
  if (source == nullptr) {
    delete state;
    std::string text = zip_error_text(&error);
    zip_error_fini(&error);
    return fail(text);
  }
  zip_error_fini(&error);
  auto index = add_entry(run, planned.name, source);
  if (!index) return fail(index.error());
  stamp_entry(run, *index, planned.item);
  zip_set_file_compression(run.archive, static_cast<zip_uint64_t>(*index), ZIP_CM_DEFLATE, zip_deflate_level);
  return {};
}

// A link as Info-ZIP's "zip -y" stores it: its target, as written, is the entry's data.
Result<void> add_link(PackRun& run, const PackItem& planned) {
  const std::string& target = planned.item.link_target;
  zip_source_t* source = zip_source_buffer(run.archive, target.data(), target.size(), 0);
  if (source == nullptr) return fail(zip_error_text(zip_get_error(run.archive)));
  auto index = add_entry(run, planned.name, source);
  if (!index) return fail(index.error());
  stamp_entry(run, *index, planned.item);
  zip_set_file_compression(run.archive, static_cast<zip_uint64_t>(*index), ZIP_CM_STORE, 0);
  return {};
}

Result<void> add_item(PackRun& run, const PackItem& planned) {
  if (planned.item.kind == Kind::Link) return add_link(run, planned);
  if (planned.item.kind != Kind::Folder) return add_file(run, planned);
  const std::string name = planned.name + "/";
  const zip_int64_t index = zip_dir_add(run.archive, name.c_str(), name_encoding(name));
  if (index >= 0) stamp_entry(run, index, planned.item);
  return {};
}

Result<void> check_destination_folder(const std::string& dest_path) {
  const auto folder = common::path_rules::parent(fs::absolute(dest_path).string());
  std::error_code error;
  const auto status = fs::status(folder.value_or("/"), error);
  if (error) return fail(common::system_error_text(error));
  if (!fs::is_directory(status)) return fail(common::system_error_text(ENOTDIR));
  return {};
}

int cancel_requested(zip_t*, void* state) {
  return static_cast<dispatch::ProgressTracker*>(state)->cancelled() ? 1 : 0;
}

}  // namespace

Result<PackReport> pack_zip(const std::vector<std::string>& sources, const std::string& dest_path,
                            dispatch::ProgressTracker& tracker) {
  if (auto checked = check_destination_folder(dest_path); !checked) return fail(checked.error());
  // Everything is found and counted first, as a copy does, so that the events carry totals.
  Plan plan;
  for (const auto& source : sources) {
    if (auto planned = plan_item(source, common::path_rules::file_name(source), true, tracker, plan); !planned)
      return fail(planned.error());
  }
  // An archive of no entries is no file at all: the writer makes none.
  if (plan.items.empty())
    return fail(plan.report.empty() ? "Nothing to pack" : "Nothing to pack: " + plan.report.summary());
  std::uint64_t files = 0, bytes = 0;
  for (const auto& planned : plan.items) {
    files += planned.item.kind == Kind::File ? 1 : 0;
    bytes += planned.item.size;
  }
  tracker.set_totals(files, bytes);
  tracker.emit_forced_blank();

  int open_error = 0;
  zip_t* archive = zip_open(dest_path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &open_error);
  if (archive == nullptr) return fail(zip_error_text(open_error));
  const auto threads = static_cast<std::size_t>(std::clamp(std::thread::hardware_concurrency(), 2u, 8u));
  DeflateAhead deflater(threads, 4 * threads, tracker);
  PackRun run{archive, tracker, deflater, std::nullopt, {}};
  for (const auto& planned : plan.items) {
    if (auto added = add_item(run, planned); !added) {
      zip_discard(archive);
      return fail(added.error());
    }
  }
  zip_register_cancel_callback_with_state(archive, &cancel_requested, nullptr, &tracker);
  if (zip_close(archive) != 0) {
    Failure failure = run.read_failure      ? Failure{FailureKind::Failed, *run.read_failure}
                      : tracker.cancelled() ? Failure::cancel()
                                            : Failure{FailureKind::Failed, zip_error_text(zip_get_error(archive))};
    zip_discard(archive);
    return fail(std::move(failure));
  }
  tracker.emit_forced_blank();
  return std::move(plan.report);
}

}  // namespace fs_services

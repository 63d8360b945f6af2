#include "fs_services/zip_opening.h"

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "common/utf8.h"
#include "fs_services/zip_errors.h"
#include "platform/file_read.h"

namespace fs_services {
namespace {

// The general-purpose flag that marks a name as UTF-8 (bit 11), as it lies in the flags' high byte.
constexpr std::uint8_t utf8_mark = 0x08;

std::uint32_t little_endian(const std::uint8_t* bytes, int size) {
  std::uint64_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = (value << 8) | bytes[i];
  return static_cast<std::uint32_t>(value);
}
std::uint64_t little_endian64(const std::uint8_t* bytes) {
  return (static_cast<std::uint64_t>(little_endian(bytes + 4, 4)) << 32) | little_endian(bytes, 4);
}

// Reading a zip source at an offset, with the source opened for as long as this lives.
class SourceReader {
 public:
  explicit SourceReader(zip_source_t* source) : source_(source), open_(zip_source_open(source) == 0) {}
  SourceReader(const SourceReader&) = delete;
  SourceReader& operator=(const SourceReader&) = delete;
  ~SourceReader() {
    if (open_) zip_source_close(source_);
  }
  std::optional<std::uint64_t> size() const {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_source_stat(source_, &stat) != 0 || (stat.valid & ZIP_STAT_SIZE) == 0) return std::nullopt;
    return stat.size;
  }
  // None for bytes the source does not hold: offsets and sizes come from the archive itself.
  std::optional<std::vector<std::uint8_t>> read(std::uint64_t offset, std::uint64_t size) const {
    const auto whole = this->size();
    if (!whole || offset > *whole || size > *whole - offset) return std::nullopt;
    if (!open_ || zip_source_seek(source_, static_cast<zip_int64_t>(offset), SEEK_SET) != 0) return std::nullopt;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    std::uint64_t total = 0;
    while (total < size) {
      const zip_int64_t got = zip_source_read(source_, bytes.data() + total, size - total);
      if (got <= 0) return std::nullopt;
      total += static_cast<std::uint64_t>(got);
    }
    return bytes;
  }

 private:
  zip_source_t* source_;
  bool open_;
};

struct CentralDirectory {
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
};

// Where the central directory lies, by the end records; none for what is no plain zip.
std::optional<CentralDirectory> find_central_directory(const SourceReader& reader) {
  const auto size = reader.size();
  constexpr std::uint64_t end_record = 22, longest_comment = 65535;
  if (!size || *size < end_record) return std::nullopt;
  const std::uint64_t tail_start = *size > end_record + longest_comment ? *size - end_record - longest_comment : 0;
  const auto tail = reader.read(tail_start, *size - tail_start);
  if (!tail) return std::nullopt;
  for (std::size_t at = tail->size() - end_record + 1; at-- > 0;) {
    const std::uint8_t* end = tail->data() + at;
    if (little_endian(end, 4) != 0x06054b50) continue;
    CentralDirectory found{little_endian(end + 16, 4), little_endian(end + 12, 4)};
    if (found.offset != 0xffffffff && found.size != 0xffffffff) return found;
    // Zip64: the locator stands just before the end record and points to the larger one.
    const std::uint64_t record_at = tail_start + at;
    if (record_at < 20) return std::nullopt;
    const auto locator = reader.read(record_at - 20, 20);
    if (!locator || little_endian(locator->data(), 4) != 0x07064b50) return std::nullopt;
    const auto record = reader.read(little_endian64(locator->data() + 8), 56);
    if (!record || little_endian(record->data(), 4) != 0x06064b50) return std::nullopt;
    return CentralDirectory{little_endian64(record->data() + 48), little_endian64(record->data() + 40)};
  }
  return std::nullopt;
}

// The offset of an entry's local header: in the central record, or in its Zip64 field.
std::uint64_t local_header_offset(const std::uint8_t* record, const std::uint8_t* extra, std::size_t extra_size) {
  const std::uint64_t offset = little_endian(record + 42, 4);
  if (offset != 0xffffffff) return offset;
  for (std::size_t at = 0; at + 4 <= extra_size;) {
    const std::uint32_t id = little_endian(extra + at, 2), size = little_endian(extra + at + 2, 2);
    if (id == 0x0001) {
      // The Zip64 field holds, in this order, only those of the sizes that overflowed.
      std::size_t field = at + 4;
      if (little_endian(record + 24, 4) == 0xffffffff) field += 8;
      if (little_endian(record + 20, 4) == 0xffffffff) field += 8;
      if (field + 8 <= at + 4 + size && field + 8 <= extra_size) return little_endian64(extra + field);
      break;
    }
    at += 4 + size;
  }
  return offset;
}

// The flag bytes to rewrite, by offset in the archive: of the central and the local header of
// each entry marked UTF-8 whose name is not.
std::map<std::uint64_t, std::uint8_t> false_utf8_marks(const SourceReader& reader) {
  std::map<std::uint64_t, std::uint8_t> patches;
  const auto directory = find_central_directory(reader);
  if (!directory) return patches;
  const auto records = reader.read(directory->offset, directory->size);
  if (!records) return patches;
  constexpr std::size_t fixed = 46;
  for (std::size_t at = 0; at + fixed <= records->size();) {
    const std::uint8_t* record = records->data() + at;
    if (little_endian(record, 4) != 0x02014b50) break;
    const std::size_t name_size = little_endian(record + 28, 2), extra_size = little_endian(record + 30, 2),
                      comment_size = little_endian(record + 32, 2);
    if (at + fixed + name_size + extra_size > records->size()) break;
    const std::string_view name(reinterpret_cast<const char*>(record + fixed), name_size);
    if ((record[9] & utf8_mark) != 0 && !common::is_valid_utf8(name)) {
      patches[directory->offset + at + 9] = static_cast<std::uint8_t>(record[9] & ~utf8_mark);
      const std::uint64_t local = local_header_offset(record, record + fixed + name_size, extra_size);
      if (const auto flags = reader.read(local, 8); flags && little_endian(flags->data(), 4) == 0x04034b50) {
        patches[local + 7] = static_cast<std::uint8_t>((*flags)[7] & ~utf8_mark);
      }
    }
    at += fixed + name_size + extra_size + comment_size;
  }
  return patches;
}

// A source that reads `inner` with some of its bytes rewritten.
struct PatchedSource {
  zip_source_t* inner;
  std::map<std::uint64_t, std::uint8_t> patches;
  zip_error_t error;

  ~PatchedSource() {
    zip_source_free(inner);
    zip_error_fini(&error);
  }
};

zip_int64_t patched_callback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
  auto& source = *static_cast<PatchedSource*>(state);
  const auto passed_on = [&](zip_int64_t answer) {
    if (answer < 0)
      zip_error_set(&source.error, zip_error_code_zip(zip_source_error(source.inner)),
                    zip_error_code_system(zip_source_error(source.inner)));
    return answer;
  };
  switch (command) {
    case ZIP_SOURCE_OPEN: return passed_on(zip_source_open(source.inner));
    case ZIP_SOURCE_READ: {
      const zip_int64_t start = zip_source_tell(source.inner);
      if (start < 0) return passed_on(start);
      const zip_int64_t got = zip_source_read(source.inner, data, length);
      if (got <= 0) return passed_on(got);
      auto* bytes = static_cast<std::uint8_t*>(data);
      const auto begin = static_cast<std::uint64_t>(start);
      for (auto patch = source.patches.lower_bound(begin);
           patch != source.patches.end() && patch->first < begin + static_cast<std::uint64_t>(got); ++patch) {
        bytes[patch->first - begin] = patch->second;
      }
      return got;
    }
    case ZIP_SOURCE_CLOSE: return passed_on(zip_source_close(source.inner));
    case ZIP_SOURCE_STAT: {
      auto* stat = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &source.error);
      if (stat == nullptr) return -1;
      if (zip_source_stat(source.inner, stat) != 0) return passed_on(-1);
      return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR: return zip_error_to_data(&source.error, data, length);
    case ZIP_SOURCE_FREE: delete &source; return 0;
    case ZIP_SOURCE_SEEK: {
      auto* seek = ZIP_SOURCE_GET_ARGS(zip_source_args_seek_t, data, length, &source.error);
      if (seek == nullptr) return -1;
      return passed_on(zip_source_seek(source.inner, seek->offset, seek->whence));
    }
    case ZIP_SOURCE_TELL: return passed_on(zip_source_tell(source.inner));
    case ZIP_SOURCE_SUPPORTS: return ZIP_SOURCE_SUPPORTS_SEEKABLE;
    default: zip_error_set(&source.error, ZIP_ER_OPNOTSUPP, 0); return -1;
  }
}

Result<zip_source_t*> file_source(const std::string& path) {
  auto file = platform::open_regular_file(path);
  if (!file) return fail(file.error());
  auto source = made_or_error([&](zip_error_t* error) { return zip_source_filep_create(file->get(), 0, -1, error); });
  if (!source) return fail(source.error());
  (void)file->release();  // the source closes it
  return *source;
}

// Opens the archive over `source`, which it takes; answers the zip library's error code too.
Result<ZipArchive> open_over(zip_source_t* source, int& code) {
  zip_error_t error;
  zip_error_init(&error);
  ZipArchive archive(zip_open_from_source(source, ZIP_RDONLY, &error));
  if (!archive) {
    zip_source_free(source);
    code = zip_error_code_zip(&error);
    std::string text = zip_error_text(&error);
    zip_error_fini(&error);
    return fail(text);
  }
  zip_error_fini(&error);
  return archive;
}

// The archive read with the false UTF-8 marks taken off; none when there are none.
Result<std::optional<ZipArchive>> open_without_false_marks(const std::string& path) {
  auto inner = file_source(path);
  if (!inner) return fail(inner.error());
  std::map<std::uint64_t, std::uint8_t> patches;
  {
    const SourceReader reader(*inner);
    patches = false_utf8_marks(reader);
  }
  if (patches.empty()) {
    zip_source_free(*inner);
    return std::optional<ZipArchive>();
  }
  auto* state = new PatchedSource{*inner, std::move(patches), {}};
  zip_error_init(&state->error);
  auto source =
      made_or_error([&](zip_error_t* error) { return zip_source_function_create(patched_callback, state, error); });
  if (!source) {
    delete state;
    return fail(source.error());
  }
  int code = 0;
  auto archive = open_over(*source, code);
  if (!archive) return fail(archive.error());
  return std::optional<ZipArchive>(std::move(*archive));
}

}  // namespace

Result<ZipArchive> open_zip_for_reading(const std::string& path) {
  auto source = file_source(path);
  if (!source) return fail(source.error());
  int code = 0;
  auto archive = open_over(*source, code);
  if (archive || code != ZIP_ER_INCONS) return archive;
  // The zip library refuses a name marked UTF-8 that is not: read again without such marks.
  auto again = open_without_false_marks(path);
  if (!again) return fail(again.error());
  if (!*again) return archive;
  return std::move(**again);
}

}  // namespace fs_services

/*
 * Reads RAR archives through libarchive, one entry after another. open_rar checks the parts and
 * opens them, next moves on to the following entry and gives its header, and read then gives that
 * entry's bytes until it answers 0. The state owns the libarchive reader and the stream under it,
 * and keeps from a failed read whether the failure was that entry's alone.
 */
#include <archive.h>
#include <archive_entry.h>
#include <locale.h>
#include <sys/stat.h>

#include "platform/archive_reader.h"
#include "platform/file_read.h"

namespace platform::archive_reader {

struct Reader::State {
  ReadStream file;
  archive* reader = nullptr;
  bool entry_alone_failed = false;

  // The body runs before the members go, so libarchive lets go of the descriptor before `file`
  // closes it.
  ~State() {
    if (reader != nullptr) archive_read_free(reader);
  }
};

namespace {

constexpr std::size_t block_size = 64 * 1024;

// libarchive gives names in the thread's locale: UTF-8 here whatever the program's locale is,
// so that RAR's Unicode names come out as UTF-8 (and bytes stored as bytes stay as they are).
class Utf8Names {
 public:
  // Where the locale cannot be made, the thread keeps the one it has and the destructor restores
  // nothing.
  Utf8Names() : utf8_(newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr)), before_(utf8_ ? uselocale(utf8_) : nullptr) {}
  Utf8Names(const Utf8Names&) = delete;
  Utf8Names& operator=(const Utf8Names&) = delete;
  ~Utf8Names() {
    if (!utf8_) return;
    // The thread must be off the locale before it is freed.
    uselocale(before_);
    freelocale(utf8_);
  }

 private:
  // Declared before `before_`, whose initializer reads it.
  locale_t utf8_;
  locale_t before_;
};

// Copies the text, which belongs to the reader and is gone once that is freed.
std::string error_text(archive* reader) {
  const char* text = archive_error_string(reader);
  return text != nullptr ? text : "the archive cannot be read";
}

EntryType type_of(archive_entry* entry) {
  // Asked first: a hard link is known by having a target, and its file type alone could pass it
  // off as a plain file.
  if (archive_entry_hardlink(entry) != nullptr) return EntryType::HardLink;
  switch (archive_entry_filetype(entry)) {
    case AE_IFREG: return EntryType::File;
    case AE_IFDIR: return EntryType::Folder;
    case AE_IFLNK: return EntryType::SymbolicLink;
    default: return EntryType::Other;
  }
}

Header header_of(archive_entry* entry) {
  Header header;
  if (const char* name = archive_entry_pathname(entry)) header.name = name;
  header.type = type_of(entry);
  header.permissions = static_cast<unsigned>(archive_entry_perm(entry)) & 07777;
  const char* target =
      header.type == EntryType::HardLink ? archive_entry_hardlink(entry) : archive_entry_symlink(entry);
  if (target != nullptr) header.link_target = target;
  if (archive_entry_size_is_set(entry)) header.size = static_cast<std::uint64_t>(archive_entry_size(entry));
  header.encrypted = archive_entry_is_data_encrypted(entry) != 0;
  if (archive_entry_mtime_is_set(entry)) {
    // Seconds and nanoseconds come apart; the cast drops what is finer than the clock's own tick.
    header.modified =
        std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::seconds(archive_entry_mtime(entry)) +
            std::chrono::nanoseconds(archive_entry_mtime_nsec(entry))));
  }
  return header;
}

}  // namespace

bool reads_rar() { return true; }

Reader::Reader(std::unique_ptr<State> state) : state_(std::move(state)) {}
Reader::Reader(Reader&&) noexcept = default;
Reader& Reader::operator=(Reader&&) noexcept = default;
Reader::~Reader() = default;

Result<Reader> Reader::open_rar(const std::vector<std::string>& parts) {
  if (parts.empty()) return fail("No archive to read");
  // One file is read from the stream checked here; libarchive opens the parts of a set by name,
  // each checked first.
  auto state = std::make_unique<State>();
  for (const auto& part : parts) {
    auto file = open_regular_file(part);
    if (!file) return fail(file.error());
    // The streams of a set are closed again at the end of each turn, which leaves `state->file`
    // empty and so chooses opening by name below.
    if (parts.size() == 1) state->file = std::move(*file);
  }
  state->reader = archive_read_new();
  if (state->reader == nullptr) return fail("Not enough memory to read the archive");
  archive* reader = state->reader;
  if (archive_read_support_format_rar(reader) != ARCHIVE_OK || archive_read_support_format_rar5(reader) != ARCHIVE_OK)
    return fail(error_text(reader));
  std::vector<const char*> names;
  for (const auto& part : parts) names.push_back(part.c_str());
  // libarchive finds the end of the list by this null.
  names.push_back(nullptr);
  const int opened = state->file ? archive_read_open_fd(reader, fileno(state->file.get()), block_size)
                                 : archive_read_open_filenames(reader, names.data(), block_size);
  if (opened != ARCHIVE_OK) return fail(error_text(reader));
  return Reader(std::move(state));
}

Result<std::optional<Header>> Reader::next() {
  // Must live until header_of has run, since the names are converted when they are asked for.
  const Utf8Names utf8;
  archive_entry* entry = nullptr;
  state_->entry_alone_failed = false;
  const int status = archive_read_next_header(state_->reader, &entry);
  if (status == ARCHIVE_EOF) return std::optional<Header>();
  if (status == ARCHIVE_FATAL || entry == nullptr) return fail(error_text(state_->reader));
  Header header = header_of(entry);
  // The header is still handed out, with the reason its data cannot be had, so that the caller can
  // go on to the next entry. A mere warning is passed over.
  if (status == ARCHIVE_FAILED) header.unreadable = error_text(state_->reader);
  return std::optional<Header>(std::move(header));
}

Result<std::size_t> Reader::read(char* buffer, std::size_t size) {
  const la_ssize_t got = archive_read_data(state_->reader, buffer, size);
  if (got >= 0) return static_cast<std::size_t>(got);
  // After ARCHIVE_FATAL this stays false: the reader itself can go no further.
  state_->entry_alone_failed = got == ARCHIVE_FAILED || got == ARCHIVE_WARN;
  return fail(error_text(state_->reader));
}

bool Reader::entry_alone_failed() const { return state_->entry_alone_failed; }

std::uint64_t Reader::consumed() const {
  // Filter -1 is the one nearest the source, so this counts bytes taken from the archive, not
  // unpacked ones.
  const la_int64_t bytes = archive_filter_bytes(state_->reader, -1);
  return bytes > 0 ? static_cast<std::uint64_t>(bytes) : 0;
}

}  // namespace platform::archive_reader

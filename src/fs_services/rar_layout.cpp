#include "fs_services/rar_layout.h"

#include <cstdio>
#include <optional>
#include <string_view>

#include "platform/file_read.h"

namespace fs_services {
namespace {

constexpr std::string_view rar4_signature{"Rar!\x1a\x07\x00", 7};
constexpr std::string_view rar5_signature{"Rar!\x1a\x07\x01\x00", 8};

// Bytes of the file at an offset; fewer (or none) past its end.
class FileBytes {
 public:
  explicit FileBytes(std::FILE* file) : file_(file) {}

  std::string at(std::uint64_t offset, std::size_t size) const {
    std::string bytes(size, '\0');
    if (std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0) return {};
    bytes.resize(std::fread(bytes.data(), 1, size, file_));
    return bytes;
  }

 private:
  std::FILE* file_;
};

// Reads through one header's bytes; any read past its end leaves `ok` false.
class HeaderReader {
 public:
  explicit HeaderReader(std::string_view bytes, std::size_t at = 0) : bytes_(bytes), at_(at) {}

  std::uint64_t little_endian(std::size_t size) {
    std::uint64_t value = 0;
    if (at_ + size > bytes_.size()) return fail_read();
    for (std::size_t i = 0; i < size; ++i)
      value |= std::uint64_t(static_cast<unsigned char>(bytes_[at_ + i])) << (8 * i);
    at_ += size;
    return value;
  }
  // RAR 5's variable-length integer: 7 bits a byte, the high bit set on all but the last.
  std::uint64_t vint() {
    std::uint64_t value = 0;
    for (unsigned shift = 0; shift < 70 && at_ < bytes_.size(); shift += 7) {
      const auto byte = static_cast<unsigned char>(bytes_[at_++]);
      value |= std::uint64_t(byte & 0x7f) << shift;
      if ((byte & 0x80) == 0) return value;
    }
    return fail_read();
  }
  std::string_view take(std::uint64_t size) {
    if (at_ + size > bytes_.size()) return fail_read(), std::string_view();
    const auto taken = bytes_.substr(at_, size);
    at_ += size;
    return taken;
  }
  void skip(std::uint64_t size) { take(size); }
  std::size_t position() const { return at_; }
  bool ok() const { return ok_; }

 private:
  std::uint64_t fail_read() {
    ok_ = false;
    at_ = bytes_.size();
    return 0;
  }

  std::string_view bytes_;
  std::size_t at_;
  bool ok_ = true;
};

namespace rar4 {

constexpr unsigned main_head = 0x73, file_head = 0x74, end_head = 0x7b;
constexpr unsigned long_block = 0x8000;
constexpr unsigned volume = 0x0001, solid = 0x0008, new_numbering = 0x0010, headers_encrypted = 0x0080,
                   first_volume = 0x0100;
constexpr unsigned file_encrypted = 0x0004, file_large = 0x0100;
constexpr unsigned next_volume = 0x0001;

void read(const FileBytes& file, RarLayout& layout) {
  std::uint64_t at = rar4_signature.size();
  for (;;) {
    const std::string base = file.at(at, 7);
    HeaderReader fields(base, 2);
    const auto type = fields.little_endian(1);
    const auto flags = fields.little_endian(2);
    const auto size = fields.little_endian(2);
    if (!fields.ok() || size < 7) return;
    const std::string header = file.at(at, size);
    HeaderReader body(header, 7);
    std::uint64_t data = (flags & long_block) != 0 ? body.little_endian(4) : 0;
    if (type == main_head) {
      layout.volume = (flags & volume) != 0;
      layout.first_volume = (flags & first_volume) != 0;
      layout.new_numbering = (flags & new_numbering) != 0;
      layout.solid = (flags & solid) != 0;
      layout.names_encrypted = (flags & headers_encrypted) != 0;
      if (layout.names_encrypted) return;
    } else if (type == file_head) {
      layout.data_encrypted |= (flags & file_encrypted) != 0;
      if ((flags & file_large) != 0) {
        body.skip(32 - body.position());
        data |= body.little_endian(4) << 32;
      }
    } else if (type == end_head) {
      layout.more_volumes = (flags & next_volume) != 0;
      return;
    }
    const std::uint64_t next = at + size + data;
    if (!body.ok() || next <= at) return;  // a size past any file's
    at = next;
  }
}

}  // namespace rar4

namespace rar5 {

constexpr std::uint64_t main_head = 1, file_head = 2, encryption_head = 4, end_head = 5;
constexpr std::uint64_t has_extra = 0x0001, has_data = 0x0002;
constexpr std::uint64_t volume = 0x0001, volume_number = 0x0002, solid = 0x0004;
constexpr std::uint64_t file_time = 0x0002, file_crc = 0x0004;
constexpr std::uint64_t encryption_record = 0x01;
constexpr std::uint64_t not_last_volume = 0x0001;
// Headers are at most 2 MB, so the size field is at most three bytes.
constexpr std::size_t max_header = 2 * 1024 * 1024;

// True when the extra area of a file header holds an encryption record.
bool has_encryption_record(std::string_view extra) {
  HeaderReader records(extra);
  while (records.ok() && records.position() < extra.size()) {
    const auto size = records.vint();
    const std::size_t start = records.position();
    if (records.vint() == encryption_record && records.ok()) return true;
    records.skip(size - (records.position() - start));
  }
  return false;
}

void read_file_header(HeaderReader& body, std::string_view header, std::uint64_t extra_size, RarLayout& layout) {
  const auto flags = body.vint();
  body.vint();  // unpacked size
  body.vint();  // attributes
  if ((flags & file_time) != 0) body.skip(4);
  if ((flags & file_crc) != 0) body.skip(4);
  body.vint();  // compression
  body.vint();  // host system
  const std::string_view name = body.take(body.vint());
  if (!body.ok() || extra_size > header.size()) return;
  if (has_encryption_record(header.substr(header.size() - extra_size))) {
    layout.data_encrypted = true;
    layout.encrypted.emplace(name);
  }
}

void read(const FileBytes& file, RarLayout& layout) {
  layout.new_numbering = true;
  std::uint64_t at = rar5_signature.size();
  for (;;) {
    const std::string start = file.at(at, 4 + 3);
    HeaderReader sizes(start, 4);
    const auto size = sizes.vint();
    if (!sizes.ok() || size == 0 || size > max_header) return;
    const std::size_t header_start = sizes.position();
    const std::string header = file.at(at + header_start, size);
    if (header.size() != size) return;
    HeaderReader body(header);
    const auto type = body.vint();
    const auto flags = body.vint();
    const auto extra = (flags & has_extra) != 0 ? body.vint() : 0;
    const auto data = (flags & has_data) != 0 ? body.vint() : 0;
    if (!body.ok()) return;
    if (type == encryption_head) {
      layout.names_encrypted = true;
      return;
    }
    if (type == main_head) {
      const auto archive = body.vint();
      layout.volume = (archive & volume) != 0;
      layout.first_volume = layout.volume && (archive & volume_number) == 0;
      layout.solid = (archive & solid) != 0;
    } else if (type == file_head) {
      read_file_header(body, header, extra, layout);
    } else if (type == end_head) {
      layout.more_volumes = (body.vint() & not_last_volume) != 0;
      return;
    }
    const std::uint64_t next = at + header_start + size + data;
    if (next <= at) return;  // a size past any file's
    at = next;
  }
}

}  // namespace rar5

}  // namespace

Result<RarLayout> read_rar_layout(const std::string& path) {
  auto file = platform::open_regular_file(path);
  if (!file) return fail(file.error());
  const FileBytes bytes(file->get());
  const std::string start = bytes.at(0, rar5_signature.size());
  RarLayout layout;
  layout.rar = start.starts_with(rar5_signature) || start.starts_with(rar4_signature);
  if (start.starts_with(rar5_signature)) {
    rar5::read(bytes, layout);
  } else if (start.starts_with(rar4_signature)) {
    rar4::read(bytes, layout);
  }
  return layout;
}

}  // namespace fs_services

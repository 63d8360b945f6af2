/*
 * Decodes zip entries of three further methods by pulling their stored bytes through a platform
 * decoder. Zstandard and XZ data goes in unchanged. For LZMA, the zip's own header is first read
 * off the stream and a .lzma header is put before what remains.
 */
#include "fs_services/zip_other_methods.h"

#include <memory>

namespace fs_services {
namespace {

using platform::compressed_stream::Compression;
using platform::compressed_stream::Decoder;

// The method numbers of the zip format (libzip here names only some of them).
constexpr std::int32_t method_lzma = 14, method_zstandard = 93, method_xz = 95;

// Both the support check and open() ask this one mapping, so they agree on which methods are
// known.
std::optional<Compression> compression_of(std::int32_t method) {
  switch (method) {
    case method_lzma: return Compression::LzmaAlone;
    case method_zstandard: return Compression::Zstandard;
    case method_xz: return Compression::Xz;
    default: return std::nullopt;
  }
}

Result<std::string> read_exactly(const ReadSome& read, std::size_t size) {
  std::string bytes(size, '\0');
  std::size_t total = 0;
  // One read may give fewer bytes than asked for, so it repeats until `size` are there; 0 before
  // that means the data has ended.
  while (total < size) {
    auto got = read(bytes.data() + total, size - total);
    if (!got) return fail(got.error());
    if (*got == 0) return fail("the entry's LZMA header is cut short");
    total += *got;
  }
  return bytes;
}

// A zip's LZMA entry starts with the coder's version and the length of its properties, then the
// properties; the .lzma form has the properties, then the decoded size.
Result<std::string> lzma_alone_header(const ReadSome& stored, std::uint64_t size) {
  auto lead = read_exactly(stored, 4);
  if (!lead) return fail(lead.error());
  // Bytes 0 and 1, the version, are skipped. The length is little-endian: 05 00 gives 5. The
  // unsigned casts keep bytes from 0x80 up from turning negative.
  const std::size_t properties_size =
      static_cast<unsigned char>((*lead)[2]) | (static_cast<unsigned char>((*lead)[3]) << 8);
  constexpr std::size_t lzma1_properties = 5;
  if (properties_size != lzma1_properties) return fail("the entry's LZMA properties are not of LZMA1");
  auto properties = read_exactly(stored, properties_size);
  if (!properties) return fail(properties.error());
  std::string header = std::move(*properties);
  // Eight little-endian bytes: a size of 300 becomes 2c 01 and six zeros, which makes the header
  // 13 bytes long.
  for (int byte = 0; byte < 8; ++byte) header.push_back(static_cast<char>((size >> (8 * byte)) & 0xff));
  return header;
}

// `stored` with `header` given first.
ReadSome after_header(std::string header, ReadSome stored) {
  // Held by shared pointer so that copies of the returned function use up one header together.
  auto left = std::make_shared<std::string>(std::move(header));
  return [left, stored = std::move(stored)](char* buffer, std::size_t size) -> Result<std::size_t> {
    if (left->empty()) return stored(buffer, size);
    // A call never mixes header and stored bytes: with a buffer of 8, the 13 header bytes go out
    // as 8, then 5, and the next call reads `stored`.
    const std::size_t taken = std::min(size, left->size());
    left->copy(buffer, taken);
    left->erase(0, taken);
    return taken;
  };
}

}  // namespace

bool has_other_method_reader(std::int32_t method) { return compression_of(method).has_value(); }

Result<OtherMethodReader> OtherMethodReader::open(std::int32_t method, ReadSome stored, std::uint64_t size) {
  const auto compression = compression_of(method);
  if (!compression) return fail("Compression method not supported");
  if (*compression == Compression::LzmaAlone) {
    // Must run before `stored` is moved on: it consumes the 9 leading bytes, leaving the coded
    // data next.
    auto header = lzma_alone_header(stored, size);
    if (!header) return fail(header.error());
    stored = after_header(std::move(*header), std::move(stored));
  }
  auto decoder = Decoder::open(*compression, std::move(stored));
  if (!decoder) return fail(decoder.error());
  return OtherMethodReader(std::move(*decoder));
}

ReadSome OtherMethodReader::reading() {
  return [this](char* buffer, std::size_t size) { return decoder_.read(buffer, size); };
}

}  // namespace fs_services

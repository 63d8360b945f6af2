#include "fs_services/raw_deflate.h"

#include <zlib.h>

#include <algorithm>

namespace fs_services {
namespace {

std::string zlib_failure(const char* step, int code, const z_stream& stream) {
  return std::string("Cannot compress: ") + step + " failed: " + (stream.msg != nullptr ? stream.msg : zError(code));
}

}  // namespace

Result<std::string> raw_deflate(std::string_view input, int level, std::size_t piece) {
  piece = std::clamp<std::size_t>(piece, 1, zlib_piece_limit);
  z_stream stream{};
  const int opened = deflateInit2(&stream, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  if (opened != Z_OK) return fail(zlib_failure("deflateInit2", opened, stream));
  // Room for data that does not compress; it grows when even that is not enough.
  std::string output(input.size() + input.size() / 1000 + 64, '\0');
  std::size_t fed = 0, produced = 0;
  for (;;) {
    if (stream.avail_in == 0) {
      const std::size_t taken = std::min(piece, input.size() - fed);
      // zlib only reads through next_in.
      stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data() + fed));
      stream.avail_in = static_cast<uInt>(taken);
      fed += taken;
    }
    if (produced == output.size()) output.resize(output.size() * 2);
    const std::size_t room = std::min(piece, output.size() - produced);
    stream.next_out = reinterpret_cast<Bytef*>(output.data() + produced);
    stream.avail_out = static_cast<uInt>(room);
    const int status = deflate(&stream, fed == input.size() ? Z_FINISH : Z_NO_FLUSH);
    produced += room - stream.avail_out;
    if (status == Z_STREAM_END) break;
    if (status != Z_OK) {
      std::string failure = zlib_failure("deflate", status, stream);
      deflateEnd(&stream);
      return fail(std::move(failure));
    }
  }
  deflateEnd(&stream);
  output.resize(produced);
  return output;
}

std::uint32_t crc32_of(std::string_view data) {
  return static_cast<std::uint32_t>(
      crc32_z(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<z_size_t>(data.size())));
}

}  // namespace fs_services

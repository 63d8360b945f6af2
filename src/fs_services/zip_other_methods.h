// Zip entries of the methods other archivers use beside deflate and bzip2 (LZMA, XZ,
// Zstandard), which libzip here cannot read: decoded from their stored bytes.
#pragma once

#include <cstdint>
#include <string>

#include "common/result.h"
#include "fs_services/entry_writer.h"
#include "platform/compressed_stream.h"

namespace fs_services {

// True for the methods that OtherMethodReader knows; where this system has no decoder of
// one, opening fails with the reason.
bool has_other_method_reader(std::int32_t method);

class OtherMethodReader {
 public:
  // Decodes an entry of `method` whose stored (compressed) bytes `stored` gives and which
  // announces `size` decoded bytes. Fails with the reason when its data cannot be decoded.
  static Result<OtherMethodReader> open(std::int32_t method, ReadSome stored, std::uint64_t size);

  // The decoded data, read through this reader (which must outlive it).
  ReadSome reading();

 private:
  explicit OtherMethodReader(platform::compressed_stream::Decoder decoder) : decoder_(std::move(decoder)) {}
  platform::compressed_stream::Decoder decoder_;
};

}  // namespace fs_services

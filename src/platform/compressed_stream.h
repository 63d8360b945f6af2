// Decoding the compressions that zip entries of other archivers use beside deflate and bzip2.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

#include "common/result.h"

namespace platform::compressed_stream {

enum class Compression {
  Xz,         // an .xz stream
  LzmaAlone,  // LZMA in the .lzma form: its five properties bytes and the size, then the data
  Zstandard,  // Zstandard frames
};

// Gives up to `size` bytes of the compressed stream into `buffer`; 0 at its end.
using Source = std::function<Result<std::size_t>(char* buffer, std::size_t size)>;

class Decoder {
 public:
  // A decoder of `compression` reading from `source`; fails with the reason where this system
  // has none.
  static Result<Decoder> open(Compression compression, Source source);
  Decoder(Decoder&&) noexcept;
  Decoder& operator=(Decoder&&) noexcept;
  ~Decoder();

  // Up to `size` decoded bytes; 0 at the end. Fails with the source's failure, or with the
  // decoder's text for damaged data.
  Result<std::size_t> read(char* buffer, std::size_t size);

  struct State;

 private:
  explicit Decoder(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace platform::compressed_stream

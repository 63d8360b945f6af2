/*
 * Packs and unpacks whole buffers with the brotli library. Compression is a single call into a
 * buffer of worst-case size, while decompression streams through a fixed chunk because the plain
 * size is not known beforehand.
 */
#include "context/codec/brotli_codec.h"

#include <array>
#include <memory>

#include <brotli/decode.h>
#include <brotli/encode.h>

namespace context {

std::optional<std::vector<std::uint8_t>> brotli_compress(std::span<const std::uint8_t> plain) {
  std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(plain.size()));
  std::size_t size = out.size();
  // The size bound is 0 when it would overflow, which leaves the buffer empty and ends here.
  if (out.empty() || !BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                                            plain.size(), plain.data(), &size, out.data())) {
    return std::nullopt;
  }
  out.resize(size);
  return out;
}

std::optional<std::vector<std::uint8_t>> brotli_decompress(std::span<const std::uint8_t> stream) {
  const std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> state(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
  if (!state) return std::nullopt;
  std::vector<std::uint8_t> plain;
  std::array<std::uint8_t, 64 * 1024> chunk{};
  const std::uint8_t* next_in = stream.data();
  std::size_t available_in = stream.size();
  BrotliDecoderResult result = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
  // Each pass drains at most 64 KiB: 150 KiB of plain data is appended as 64, 64 and 22.
  while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
    std::uint8_t* next_out = chunk.data();
    std::size_t available_out = chunk.size();
    result = BrotliDecoderDecompressStream(state.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
    plain.insert(plain.end(), chunk.data(), next_out);
  }
  // A truncated stream ends the loop asking for more input; leftover input means bytes after the
  // stream's end.
  if (result != BROTLI_DECODER_RESULT_SUCCESS || available_in != 0) return std::nullopt;
  return plain;
}

}  // namespace context

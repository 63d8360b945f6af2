// Deflating in pieces: whatever the piece size, the data inflates back to what went in.
#include "fs_services/raw_deflate.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>

namespace {

// These tests deflate strings through raw_deflate in pieces of a given size and inflate the result
// in one zlib call, so a mistake at a piece boundary shows up as a difference from the input.
// Negative window bits make zlib expect a bare stream with no header or checksum. The output has
// one byte of room to spare, so a stream that yields one byte too many still ends and then fails
// the caller's comparison.
std::string raw_inflate(const std::string& compressed, std::size_t expected_size) {
  z_stream stream{};
  EXPECT_EQ(inflateInit2(&stream, -MAX_WBITS), Z_OK);
  std::string output(expected_size + 1, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
  stream.avail_in = static_cast<uInt>(compressed.size());
  stream.next_out = reinterpret_cast<Bytef*>(output.data());
  stream.avail_out = static_cast<uInt>(output.size());
  EXPECT_EQ(inflate(&stream, Z_FINISH), Z_STREAM_END);
  output.resize(stream.total_out);
  inflateEnd(&stream);
  return output;
}

TEST(RawDeflate, AnyPieceSizeInflatesBackToTheInput) {
  std::mt19937 random(7);
  std::string noise(300 * 1000, '\0');
  // The cast keeps the low byte of each 32-bit number, and the fixed seed repeats the same noise
  // in every run.
  for (auto& byte : noise) byte = static_cast<char>(random());
  std::string text;
  while (text.size() < 200 * 1000) text += "the quick brown fox jumps over the lazy dog " + std::to_string(text.size());
  struct Case {
    const char* label;
    std::string input;
    std::size_t piece;
  };
  // Noise does not compress, so its output outgrows the first room; one-byte pieces take
  // and give a byte per call.
  for (const auto& [label, input, piece] :
       {Case{"empty", "", 1}, Case{"text whole", text, fs_services::zlib_piece_limit},
        Case{"text in pieces", text, 4093}, Case{"text bytewise", text.substr(0, 5000), 1},
        Case{"noise whole", noise, fs_services::zlib_piece_limit}, Case{"noise in pieces", noise, 65537}}) {
    // The 300000 bytes of noise in pieces of 65537 make four full pieces and a last one of 37852.
    auto compressed = fs_services::raw_deflate(input, 6, piece);
    ASSERT_TRUE(compressed) << label << ": " << compressed.error().text;
    EXPECT_EQ(raw_inflate(*compressed, input.size()), input) << label;
  }
}

TEST(RawDeflate, ZlibRefusalIsAnErrorText) {
  // Level 42 is outside zlib's range of -1 to 9.
  auto compressed = fs_services::raw_deflate("abc", 42);
  ASSERT_FALSE(compressed);
  EXPECT_EQ(compressed.error().text, "Cannot compress: deflateInit2 failed: stream error");
}

TEST(RawDeflate, Crc32IsTheZipChecksum) {
  EXPECT_EQ(fs_services::crc32_of("123456789"), 0xCBF43926u);
  // With no input, CRC-32's initial and final inversions cancel out.
  EXPECT_EQ(fs_services::crc32_of(""), 0u);
}

}  // namespace

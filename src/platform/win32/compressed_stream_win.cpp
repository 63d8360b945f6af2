// The Windows build has no decoder of these compressions: such entries are left out.
#include "platform/compressed_stream.h"

namespace platform::compressed_stream {

struct Decoder::State {};

Decoder::Decoder(std::unique_ptr<State> state) : state_(std::move(state)) {}
Decoder::Decoder(Decoder&&) noexcept = default;
Decoder& Decoder::operator=(Decoder&&) noexcept = default;
Decoder::~Decoder() = default;

Result<Decoder> Decoder::open(Compression, Source) { return fail("Compression method not supported"); }

Result<std::size_t> Decoder::read(char*, std::size_t) { return fail("Compression method not supported"); }

}  // namespace platform::compressed_stream

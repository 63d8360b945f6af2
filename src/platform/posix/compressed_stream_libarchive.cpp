// libarchive's raw format with the filter forced, so that nothing is guessed from the data.
#include <archive.h>
#include <archive_entry.h>

#include <optional>
#include <vector>

#include "platform/compressed_stream.h"

namespace platform::compressed_stream {

// libarchive holds this object's address as its callback context. It lives on the heap, so moving
// the Decoder does not move it.
struct Decoder::State {
  Source source;
  std::vector<char> compressed = std::vector<char>(64 * 1024);
  std::optional<Failure> source_failure;
  archive* reader = nullptr;

  ~State() {
    if (reader != nullptr) archive_read_free(reader);
  }
};

namespace {

// libarchive calls this whenever it needs more input. The bytes must stay in place until the next
// call, which is why the buffer belongs to the state; 0 tells it that the input has ended.
la_ssize_t read_compressed(archive* reader, void* context, const void** buffer) {
  auto& state = *static_cast<Decoder::State*>(context);
  auto got = state.source(state.compressed.data(), state.compressed.size());
  if (!got) {
    // Kept so that open and read can hand back the source's own failure rather than libarchive's
    // wording of it.
    state.source_failure = got.error();
    archive_set_error(reader, EIO, "%s", got.error().text.c_str());
    return -1;
  }
  *buffer = state.compressed.data();
  return static_cast<la_ssize_t>(*got);
}

int filter_of(Compression compression) {
  switch (compression) {
    case Compression::Xz: return ARCHIVE_FILTER_XZ;
    case Compression::LzmaAlone: return ARCHIVE_FILTER_LZMA;
    case Compression::Zstandard: return ARCHIVE_FILTER_ZSTD;
  }
  // Reached only by a value outside the enumeration.
  return ARCHIVE_FILTER_NONE;
}

std::string error_text(archive* reader) {
  const char* text = archive_error_string(reader);
  return text != nullptr ? text : "the compressed data cannot be read";
}

}  // namespace

Decoder::Decoder(std::unique_ptr<State> state) : state_(std::move(state)) {}
Decoder::Decoder(Decoder&&) noexcept = default;
Decoder& Decoder::operator=(Decoder&&) noexcept = default;
Decoder::~Decoder() = default;

Result<Decoder> Decoder::open(Compression compression, Source source) {
  auto state = std::make_unique<State>();
  state->source = std::move(source);
  state->reader = archive_read_new();
  if (state->reader == nullptr) return fail("Not enough memory to decode the entry");
  archive* reader = state->reader;
  // The format and the filter must be set before opening. The chain stops at the first step that
  // fails, so the error text is that step's.
  if (archive_read_support_format_raw(reader) != ARCHIVE_OK ||
      archive_read_append_filter(reader, filter_of(compression)) != ARCHIVE_OK ||
      archive_read_open(reader, state.get(), nullptr, read_compressed, nullptr) != ARCHIVE_OK) {
    if (state->source_failure) return fail(*state->source_failure);
    return fail(error_text(reader));
  }
  archive_entry* header = nullptr;
  // The raw format shows the whole stream as one entry, whose header has to be passed before data
  // can be read. This may already call the source, so its failure is looked for first.
  if (archive_read_next_header(reader, &header) != ARCHIVE_OK) {
    if (state->source_failure) return fail(*state->source_failure);
    return fail(error_text(reader));
  }
  return Decoder(std::move(state));
}

Result<std::size_t> Decoder::read(char* buffer, std::size_t size) {
  const la_ssize_t got = archive_read_data(state_->reader, buffer, size);
  // 0 means that the decoded data has ended.
  if (got >= 0) return static_cast<std::size_t>(got);
  if (state_->source_failure) return fail(*state_->source_failure);
  return fail(error_text(state_->reader));
}

}  // namespace platform::compressed_stream

// The Windows build has no RAR reader of its own: RAR goes through an installed archiver.
#include "platform/archive_reader.h"

namespace platform::archive_reader {

bool reads_rar() { return false; }

struct Reader::State {};

Reader::Reader(std::unique_ptr<State> state) : state_(std::move(state)) {}
Reader::Reader(Reader&&) noexcept = default;
Reader& Reader::operator=(Reader&&) noexcept = default;
Reader::~Reader() = default;

Result<Reader> Reader::open_rar(const std::vector<std::string>&) { return fail("Archiver not available"); }
Result<std::optional<Header>> Reader::next() { return fail("Archiver not available"); }
Result<std::size_t> Reader::read(char*, std::size_t) { return fail("Archiver not available"); }
bool Reader::entry_alone_failed() const { return false; }
std::uint64_t Reader::consumed() const { return 0; }

}  // namespace platform::archive_reader

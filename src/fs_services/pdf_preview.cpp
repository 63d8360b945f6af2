#include "fs_services/pdf_preview.h"

// Only the standard smart pointers of the PDF library are used.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <algorithm>
#include <exception>
#include <optional>
#include <string_view>
#include <vector>

#include "common/utf8.h"
#include "platform/file_read.h"

namespace fs_services {
namespace {

constexpr std::size_t body_limit = 5000;

// Collects decoded bytes up to `pdf_content_limit`, then stops the decoder by throwing, so that
// a stream that inflates without end costs no more than the limit.
class BoundedSink final : public Pipeline {
 public:
  struct LimitReached : std::exception {
    const char* what() const noexcept override { return "content limit reached"; }
  };

  explicit BoundedSink(std::string& bytes) : Pipeline("first page content", nullptr), bytes_(bytes) {}

  void write(unsigned char const* data, size_t length) override {
    const std::size_t room = pdf_content_limit - bytes_.size();
    bytes_.append(reinterpret_cast<const char*>(data), std::min(room, length));
    if (length > room) {
      cut_ = true;
      throw LimitReached();
    }
  }
  void finish() override {}
  bool cut() const { return cut_; }

 private:
  std::string& bytes_;
  bool cut_ = false;
};

bool has_filters(QPDFObjectHandle stream) {
  QPDFObjectHandle filter = stream.getDict().getKey("/Filter");
  return !(filter.isNull() || (filter.isArray() && filter.getArrayNItems() == 0));
}

// Drops the start of a character that a cut left at the end of `bytes`.
void drop_split_character(std::string& bytes) {
  for (std::size_t back = 1; back <= std::min<std::size_t>(3, bytes.size()); ++back) {
    const auto byte = static_cast<unsigned char>(bytes[bytes.size() - back]);
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte
    const std::size_t needed = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    if (needed > back) bytes.resize(bytes.size() - back);
    return;
  }
}

// The decoded content streams of `page`, joined in order; none when one cannot be decoded.
// Content past the limit is cut, dropping a character split by the cut.
std::optional<std::string> decoded_content(QPDFObjectHandle page) {
  QPDFObjectHandle contents = page.getKey("/Contents");
  std::vector<QPDFObjectHandle> streams;
  if (contents.isArray()) {
    streams = contents.getArrayAsVector();
  } else if (!contents.isNull()) {
    streams.push_back(contents);
  }
  std::string bytes;
  for (auto& stream : streams) {
    if (!stream.isStream()) return std::nullopt;
    BoundedSink sink(bytes);
    bool filtered = false;
    bool decoded = false;
    try {
      decoded = stream.pipeStreamData(&sink, &filtered, 0, qpdf_dl_specialized, true, false);
    } catch (const BoundedSink::LimitReached&) {
    }
    if (sink.cut()) {
      drop_split_character(bytes);
      return bytes;
    }
    if (!decoded || (!filtered && has_filters(stream))) return std::nullopt;
  }
  return bytes;
}

// Text of the literal strings "(...)": nested parentheses are kept, a backslash is an ordinary
// character, non-empty strings are joined by one space and a string still open is dropped.
std::string extract_literal_strings(std::string_view content) {
  std::string text;
  std::string current;
  int depth = 0;
  for (const char c : content) {
    if (depth == 0) {
      if (c == '(') depth = 1;
      continue;
    }
    if (c == ')' && depth == 1) {
      if (!current.empty()) {
        if (!text.empty()) text += ' ';
        text += current;
      }
      current.clear();
      depth = 0;
      continue;
    }
    if (c == '(') ++depth;
    if (c == ')') --depth;
    current += c;
  }
  return text;
}

// Control characters other than tab, line feed and carriage return become spaces.
std::string clean_preview_text(std::string_view text) {
  std::string cleaned;
  cleaned.reserve(text.size());
  for (std::size_t at = 0; at < text.size(); ++at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    const bool c0 = byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r';
    const bool c1 = byte == 0xC2 && at + 1 < text.size() && static_cast<unsigned char>(text[at + 1]) <= 0x9F;
    if (c0 || byte == 0x7F) {
      cleaned += ' ';
    } else if (c1) {
      cleaned += ' ';
      ++at;
    } else {
      cleaned += text[at];
    }
  }
  return cleaned;
}

// Bytes of the white-space character that `text` starts with, or 0.
std::size_t leading_space_length(std::string_view text) {
  static constexpr std::string_view spaces[] = {"\t",     "\n",     "\v",     "\f",     "\r",     " ",      "\u0085",
                                                "\u00A0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003", "\u2004",
                                                "\u2005", "\u2006", "\u2007", "\u2008", "\u2009", "\u200A", "\u2028",
                                                "\u2029", "\u202F", "\u205F", "\u3000"};
  for (const auto space : spaces) {
    if (text.starts_with(space)) return space.size();
  }
  return 0;
}

std::size_t trailing_space_length(std::string_view text) {
  // A character is at most four bytes; try each start from the shortest.
  for (std::size_t length = 1; length <= std::min<std::size_t>(4, text.size()); ++length) {
    if (leading_space_length(text.substr(text.size() - length)) == length) return length;
  }
  return 0;
}

std::string_view trim_white_space(std::string_view text) {
  while (const std::size_t length = leading_space_length(text)) text.remove_prefix(length);
  while (const std::size_t length = trailing_space_length(text)) text.remove_suffix(length);
  return text;
}

std::string preview_of(std::size_t page_count, std::string_view raw_text) {
  std::string header = "[PDF \u2014 " + std::to_string(page_count) + " pages]";
  const std::string cleaned = clean_preview_text(raw_text);
  const std::string_view trimmed = trim_white_space(cleaned);
  if (trimmed.empty()) return header;
  header += "\n\n";
  if (trimmed.size() <= body_limit) return header + std::string(trimmed);
  return header + std::string(trimmed.substr(0, common::utf8_prefix_length(trimmed, body_limit))) + "...";
}

}  // namespace

Result<std::string> get_pdf_preview(const std::string& path) {
  // qpdf's own open would wait for good on a pipe.
  auto file = platform::open_regular_file(path);
  if (!file) return fail(file.error().within("Cannot open PDF: "));
  QPDF document;
  std::vector<QPDFObjectHandle> pages;
  try {
    document.setSuppressWarnings(true);
    document.processFile(path.c_str(), file->get(), false);
    pages = document.getAllPages();
  } catch (const std::exception& error) {
    return fail(std::string("Cannot open PDF: ") + error.what());
  }
  std::string raw_text;
  if (!pages.empty()) {
    std::optional<std::string> content;
    try {
      content = decoded_content(pages.front());
    } catch (const std::exception&) {
      // Damage found only now, inside the first page, leaves it without text.
    }
    if (content && common::is_valid_utf8(*content)) raw_text = extract_literal_strings(*content);
  }
  return preview_of(pages.size(), raw_text);
}

}  // namespace fs_services

// The text preview of a PDF: its page count and the literal strings of its first page.
#pragma once

#include <cstddef>
#include <string>

#include "common/result.h"

namespace fs_services {

// Decoded content of a first page beyond this many bytes is cut off.
inline constexpr std::size_t pdf_content_limit = 16 << 20;

// "[PDF — N pages]", followed by two line feeds and the first page's cleaned text (cut to
// 5000 bytes on a character boundary, then "...") when it has any. Fails with
// "Cannot open PDF: " and the reader's text when the document cannot be loaded.
Result<std::string> get_pdf_preview(const std::string& path);

}  // namespace fs_services

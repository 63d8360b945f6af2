// Previews of a file's beginning: as text, and as an image data URL.
#pragma once

#include <cstdint>
#include <string>

#include "common/result.h"
#include "fs_services/text_decoding.h"

namespace fs_services {

// The first `max_bytes` bytes of the file read as text (text_decoding.h), a character cut by the
// limit left out. Reads one byte more, to know whether the file goes on. Fails with "File not
// found" when the path cannot be queried, "Cannot read file: " and the reason when it cannot be
// read.
Result<TextPreview> get_file_content_preview(const std::string& path, std::uint64_t max_bytes);

// The MIME type an image preview is labelled with, by the name's extension.
std::string image_mime_type(const std::string& path);

// "data:<type>;base64,<data>" of the file; fails as the text preview does. A picture the web
// view cannot draw (TIFF), or one longer than `max_bytes`, is answered as a PNG of it fitted
// into the preview's largest size instead, or fails with the reason it cannot be converted.
Result<std::string> get_image_preview_base64(const std::string& path, std::uint64_t max_bytes);

}  // namespace fs_services

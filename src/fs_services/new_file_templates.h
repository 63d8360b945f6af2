// New files from templates chosen by extension: tiny images, an empty RTF text and empty
// office documents; any other name gives an empty file.
#pragma once

#include <string>
#include <string_view>

#include "common/result.h"

namespace fs_services {

enum class OfficeKind { Document, Workbook, Presentation };

// The bytes of an empty office package (zip) of `kind`.
std::string build_office_package(OfficeKind kind);

// The first content of a new file named `name`, by its lower-cased extension.
std::string template_for_name(std::string_view name);

// Creates the file `name` in the folder `path` with its template content, never replacing
// anything; answers its path.
Result<std::string> create_file_cmd(const std::string& path, const std::string& name);

}  // namespace fs_services

/*
 * Looks up an extension's MIME type in the shared table, with a generic fallback.
 */
#include "fs_services/entry_mime_type.h"

#include "common/mime_table.h"

namespace fs_services {

std::string_view mime_type_of_extension(std::string_view extension) {
  return common::mime_table::type_of_extension(extension).value_or("application/octet-stream");
}

}  // namespace fs_services

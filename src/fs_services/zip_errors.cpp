/*
 * Sorts libzip's error codes under the prefixes for i/o, unsupported and invalid archives, with
 * fixed texts for a few codes; a full zip_error_t that carries a system error gives that error's
 * text instead of libzip's.
 */
#include "fs_services/zip_errors.h"

#include "common/system_error.h"

namespace fs_services {
namespace {

// libzip's message without the system part it appends for system errors.
std::string plain_message(int code) {
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  std::string message = zip_error_strerror(&error);
  zip_error_fini(&error);
  // For system-type codes libzip fills in the current errno, which may be unrelated here: "Read
  // error: No such file" becomes "Read error".
  if (const auto colon = message.find(':'); colon != std::string::npos) message.resize(colon);
  return message;
}

}  // namespace

std::string zip_error_text(zip_error_t* error) {
  const int code = zip_error_code_zip(error);
  // A system code of 0 names no cause, so such an error gets its text by libzip code.
  if (zip_error_system_type(error) == ZIP_ET_SYS && zip_error_code_system(error) != 0) {
    return "i/o error: " + common::system_error_text(zip_error_code_system(error));
  }
  return zip_error_text(code);
}

std::string zip_error_text(int code) {
  switch (code) {
    case ZIP_ER_NOPASSWD: return "unsupported Zip archive: Password required to decrypt file";
    case ZIP_ER_WRONGPASSWD: return "The password provided is incorrect";
    case ZIP_ER_NOENT: return "specified file not found in archive";
    case ZIP_ER_COMPNOTSUPP:
    case ZIP_ER_ENCRNOTSUPP:
    case ZIP_ER_OPNOTSUPP: return "unsupported Zip archive: " + plain_message(code);
    case ZIP_ER_READ:
    case ZIP_ER_WRITE:
    case ZIP_ER_OPEN:
    case ZIP_ER_TMPOPEN:
    case ZIP_ER_CLOSE:
    case ZIP_ER_RENAME:
    case ZIP_ER_SEEK:
    case ZIP_ER_TELL:
    case ZIP_ER_REMOVE: return "i/o error: " + plain_message(code);
    default: return "invalid Zip archive: " + plain_message(code);
  }
}

}  // namespace fs_services

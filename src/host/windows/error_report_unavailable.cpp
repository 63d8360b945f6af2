// The Windows build has no HTTP client yet: the upload says so and leaves the log as it is.
#include "host/error_report.h"

namespace host {

Result<std::uint32_t> send_error_reports(const std::string&) {
  return fail("Sending error reports is not available in this build");
}

}  // namespace host

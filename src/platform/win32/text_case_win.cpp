#include "platform/text_case.h"

#include <windows.h>

#include "platform/win32/wide_text.h"

namespace platform {

void unicode_lower_case_into(std::string_view text, std::string& out) {
  std::wstring wide = win32::to_wide(text);
  // The invariant locale: no language's special rules (Turkish dotless i and the like). The
  // mapping keeps the length, so it is done in place.
  const int length = static_cast<int>(wide.size());
  if (length > 0) {
    LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, wide.data(), length, wide.data(), length, nullptr, nullptr,
                  0);
  }
  out = win32::to_utf8(wide);
}

}  // namespace platform

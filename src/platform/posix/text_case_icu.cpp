#include "platform/text_case.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace platform {

void unicode_lower_case_into(std::string_view text, std::string& out) {
  out.clear();
  icu::UnicodeString wide =
      icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  // The root locale: no language's special rules (Turkish dotless i and the like).
  wide.toLower(icu::Locale::getRoot());
  wide.toUTF8String(out);
}

}  // namespace platform

#include "platform/text_encoding.h"

#include <unicode/ucnv.h>
#include <unicode/ucsdet.h>
#include <unicode/unistr.h>

#include <memory>
#include <vector>

namespace platform {
namespace {

// Below this the detector is guessing (its scale is 0 to 100): at 10 and 11 it has found nothing
// to go by, and a few Chinese or Russian words score so for encodings of other scripts.
constexpr int32_t kLeastConfidence = 12;

struct DetectorClose {
  void operator()(UCharsetDetector* detector) const { ucsdet_close(detector); }
};
struct ConverterClose {
  void operator()(UConverter* converter) const { ucnv_close(converter); }
};

// The most likely legacy encoding of `bytes`; the Unicode forms are the caller's to decide.
std::optional<std::string> detect_encoding(std::string_view bytes) {
  UErrorCode status = U_ZERO_ERROR;
  const std::unique_ptr<UCharsetDetector, DetectorClose> detector(ucsdet_open(&status));
  if (U_FAILURE(status)) return std::nullopt;
  // Markup says nothing about the language of the text, which the detector goes by.
  ucsdet_enableInputFilter(detector.get(), true);
  ucsdet_setText(detector.get(), bytes.data(), static_cast<int32_t>(bytes.size()), &status);
  int32_t count = 0;
  const UCharsetMatch** matches = ucsdet_detectAll(detector.get(), &count, &status);
  if (U_FAILURE(status)) return std::nullopt;
  for (int32_t i = 0; i < count; ++i) {
    const std::string name = ucsdet_getName(matches[i], &status);
    if (U_FAILURE(status) || name.starts_with("UTF-")) continue;
    if (ucsdet_getConfidence(matches[i], &status) < kLeastConfidence) break;
    return name;
  }
  return std::nullopt;
}

}  // namespace

std::optional<DecodedText> decode_legacy_text(std::string_view bytes, bool cut) {
  const auto encoding = detect_encoding(bytes);
  if (!encoding) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  const std::unique_ptr<UConverter, ConverterClose> converter(ucnv_open(encoding->c_str(), &status));
  if (U_FAILURE(status)) return std::nullopt;
  // A byte gives at most two UTF-16 units.
  std::vector<UChar> units(bytes.size() * 2 + 2);
  UChar* target = units.data();
  const char* source = bytes.data();
  // Without a flush, the bytes of a character cut by the end stay in the converter, unread.
  ucnv_toUnicode(converter.get(), &target, units.data() + units.size(), &source, bytes.data() + bytes.size(), nullptr,
                 !cut, &status);
  if (U_FAILURE(status)) return std::nullopt;
  DecodedText decoded{{}, *encoding};
  icu::UnicodeString(units.data(), static_cast<int32_t>(target - units.data())).toUTF8String(decoded.text);
  return decoded;
}

}  // namespace platform

/*
 * Fills a window record from a JSON object. The entry function starts with the record's defaults
 * and hands its fields one by one to a reader, which writes to a field only when its key is
 * present and not null. The take and colour functions check type and range, and the reader turns a
 * refusal into a message with the key and the expected form. Once an error is kept, later reads do
 * nothing, so one check after the last read is enough and a partly filled record is not returned.
 */
#include "context/window_spec.h"

#include <string_view>

#include "common/hex_digits.h"

namespace context {
namespace {

// Reads the keys of one window object into a record, stopping at the first bad value.
class OptionReader {
 public:
  explicit OptionReader(const Json& object) : object_(object) {}

  const std::optional<std::string>& error() const { return error_; }

  void read(const char* key, bool& out) {
    read_with(key, "a boolean", [&](const Json& v) { return take_bool(v, out); });
  }
  void read(const char* key, std::string& out) {
    read_with(key, "a text", [&](const Json& v) { return take_text(v, out); });
  }
  void read(const char* key, std::optional<std::string>& out) {
    // emplace() puts an empty text in the field before the type check, so a refused value still
    // leaves the field set. The error then keeps the record from being returned.
    read_with(key, "a text", [&](const Json& v) { return take_text(v, out.emplace()); });
  }
  void read(const char* key, std::optional<bool>& out) {
    read_with(key, "a boolean", [&](const Json& v) { return take_bool(v, out.emplace()); });
  }
  // Coordinates may be any number; sizes must not be negative.
  void read_coordinate(const char* key, std::optional<double>& out) {
    read_with(key, "a number", [&](const Json& v) { return take_number(v, out.emplace(), false); });
  }
  void read_size(const char* key, double& out) {
    read_with(key, "a number of at least 0", [&](const Json& v) { return take_number(v, out, true); });
  }
  void read_size(const char* key, std::optional<double>& out) {
    read_with(key, "a number of at least 0", [&](const Json& v) { return take_number(v, out.emplace(), true); });
  }
  // The result is read off the field itself, which works only because it is empty beforehand:
  // "Dark" matches neither name and leaves it empty. A field that already held a theme would make
  // any value pass.
  void read(const char* key, std::optional<Theme>& out) {
    read_with(key, "\"light\" or \"dark\"", [&](const Json& v) {
      if (v == "light") out = Theme::light;
      else if (v == "dark") out = Theme::dark;
      return out.has_value();
    });
  }
  void read(const char* key, std::optional<Rgba>& out) {
    read_with(key, "a colour: [r, g, b], [r, g, b, a] or \"#rrggbb\"", [&](const Json& v) {
      // Anything that is not a text goes to the array reader, which also turns away numbers,
      // booleans and objects.
      out = v.is_string() ? colour_from_hex(v.get<std::string>()) : colour_from_array(v);
      return out.has_value();
    });
  }

 private:
  template <typename Take>
  void read_with(const char* key, std::string_view expected, Take take) {
    // Keeps the first error, so the order of the reads decides which of several bad keys is named.
    if (error_) return;
    const auto found = object_.find(key);
    if (found == object_.end() || found->is_null()) return;
    if (!take(*found)) {
      error_ = "Invalid window option \"" + std::string(key) + "\": expected " + std::string(expected);
    }
  }

  static bool take_bool(const Json& v, bool& out) {
    if (!v.is_boolean()) return false;
    out = v.get<bool>();
    return true;
  }
  static bool take_text(const Json& v, std::string& out) {
    if (!v.is_string()) return false;
    out = v.get<std::string>();
    return true;
  }
  static bool take_number(const Json& v, double& out, bool non_negative) {
    if (!v.is_number()) return false;
    out = v.get<double>();
    // The number is stored before its range is tested: a width of -1 reaches the field, and only
    // the false result stops it.
    return !non_negative || out >= 0;
  }

  static std::optional<Rgba> colour_from_array(const Json& v) {
    if (!v.is_array() || (v.size() != 3 && v.size() != 4)) return std::nullopt;
    // Alpha is preset to 255, so an array of three leaves the colour opaque.
    std::uint8_t parts[4] = {0, 0, 0, 255};
    for (std::size_t i = 0; i < v.size(); ++i) {
      // Negative numbers and fractions fail the unsigned test. The range is tested on the wide
      // integer because the cast below would turn 256 into 0.
      if (!v[i].is_number_unsigned() || v[i].get<std::uint64_t>() > 255) return std::nullopt;
      parts[i] = static_cast<std::uint8_t>(v[i].get<std::uint64_t>());
    }
    return Rgba{parts[0], parts[1], parts[2], parts[3]};
  }

  // Brings each accepted form to eight digits, then reads them in pairs. "#f80" is doubled to
  // "ff8800", gets "ff" for alpha and gives 255, 136, 0, 255.
  static std::optional<Rgba> colour_from_hex(std::string_view text) {
    if (!text.starts_with('#')) return std::nullopt;
    text.remove_prefix(1);
    std::string digits;
    if (text.size() == 3) {
      for (char c : text) digits.append(2, c);
    } else if (text.size() == 6 || text.size() == 8) {
      digits = text;
    } else {
      return std::nullopt;
    }
    // Only the forms without alpha have six digits here; eight digits keep their own.
    if (digits.size() == 6) digits += "ff";
    std::uint8_t parts[4];
    for (int i = 0; i < 4; ++i) {
      const int high = common::hex_digit_value(digits[2 * i]), low = common::hex_digit_value(digits[2 * i + 1]);
      if (high < 0 || low < 0) return std::nullopt;
      parts[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    return Rgba{parts[0], parts[1], parts[2], parts[3]};
  }

  // A reference, not a copy: the object must outlive the reader.
  const Json& object_;
  std::optional<std::string> error_;
};

}  // namespace

// A missing label keeps "main", so the check for an empty one at the end catches only a label
// given as "".
Result<WindowSpec> window_spec_from_json(const Json& value) {
  if (!value.is_object()) return fail("Invalid window options: expected a JSON object");
  WindowSpec spec;
  OptionReader r(value);
  r.read("label", spec.label);
  r.read("create", spec.create);
  r.read("url", spec.url);
  r.read("title", spec.title);
  r.read("userAgent", spec.user_agent);
  r.read("center", spec.center);
  r.read_coordinate("x", spec.x);
  r.read_coordinate("y", spec.y);
  r.read_size("width", spec.width);
  r.read_size("height", spec.height);
  r.read_size("minWidth", spec.min_width);
  r.read_size("minHeight", spec.min_height);
  r.read_size("maxWidth", spec.max_width);
  r.read_size("maxHeight", spec.max_height);
  r.read("resizable", spec.resizable);
  r.read("maximizable", spec.maximizable);
  r.read("minimizable", spec.minimizable);
  r.read("closable", spec.closable);
  r.read("fullscreen", spec.fullscreen);
  r.read("maximized", spec.maximized);
  r.read("focus", spec.focus);
  r.read("focusable", spec.focusable);
  r.read("visible", spec.visible);
  r.read("decorations", spec.decorations);
  r.read("shadow", spec.shadow);
  r.read("transparent", spec.transparent);
  r.read("alwaysOnTop", spec.always_on_top);
  r.read("alwaysOnBottom", spec.always_on_bottom);
  r.read("visibleOnAllWorkspaces", spec.visible_on_all_workspaces);
  r.read("contentProtected", spec.content_protected);
  r.read("skipTaskbar", spec.skip_taskbar);
  r.read("theme", spec.theme);
  r.read("backgroundColor", spec.background_color);
  r.read("parent", spec.parent);
  r.read("dragDropEnabled", spec.drag_drop_enabled);
  r.read("incognito", spec.incognito);
  r.read("zoomHotkeysEnabled", spec.zoom_hotkeys_enabled);
  r.read("useHttpsScheme", spec.use_https_scheme);
  r.read("devtools", spec.devtools);
  // Stands after the last read, since an error from a read placed below it would go unnoticed.
  if (r.error()) return fail(*r.error());
  // The label names the window in every later call; an empty one could never be addressed.
  if (spec.label.empty()) return fail("Invalid window option \"label\": expected a non-empty text");
  return spec;
}

}  // namespace context

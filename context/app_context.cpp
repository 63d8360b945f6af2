/*
 * Builds the application's fixed start-up description from constants and a compiled-in icon.
 * main_window and content_security_policy each supply one part, and build_app_context joins them
 * with the caller's asset table into one AppContext. The strings, windows and icon are owned by
 * the result, but the asset table is a view whose entries must outlive it.
 */
#include "context/app_context.h"

#include <array>
#include <utility>

namespace context {
namespace {

// 16 rows of 16 pixels at 4 bytes each make 1024 bytes; a longer include fails to compile, a
// shorter one leaves zeros at the end.
constexpr std::array<std::uint8_t, 16 * 16 * 4> kDefaultIconRgba{
#include "context/default_icon_rgba.inc"
};

WindowSpec main_window() {
  WindowSpec spec;
  spec.label = "main";
  spec.url = "index.html";
  spec.title = "Zemrath Tovimark";
  spec.center = true;
  spec.width = 1280;
  spec.height = 800;
  spec.min_width = 800;
  spec.min_height = 500;
  spec.decorations = false;
  spec.background_color = Rgba{30, 30, 30, 255};
  return spec;
}

// The loopback server that streams videos to the media player, on a port chosen at start.
constexpr const char* kMediaServerSource = "http://127.0.0.1:*";

// Styles may be inline (the pages' own style attributes and blocks); nothing else is.
std::string content_security_policy() {
  const std::string app = std::string(kAppScheme) + "://localhost";
  const std::string asset = std::string(kAssetScheme) + "://localhost";
  // Scripts have no 'unsafe-inline', so inline ones are blocked. The loopback source stands under
  // media-src alone: a player may load from it, but a fetch to it is refused by connect-src.
  return "default-src 'self' " + app + "; script-src 'self' " + app + "; style-src 'self' " + app +
         " 'unsafe-inline'; img-src 'self' " + app + " " + asset + " data: blob:; media-src 'self' " + asset + " " +
         kMediaServerSource + " blob:; font-src 'self' " + app + " data:; connect-src 'self' " + app + " " + asset +
         "; object-src 'none'; base-uri 'self'; form-action 'none'; frame-src 'none'; frame-ancestors 'none'";
}

}  // namespace

AppContext build_app_context(EmbeddedAssetTable assets) {
  // Designated initializers must keep the order in which AppContext declares its members.
  return AppContext{
      .product_name = "Zemrath Tovimark",
      .version = "1.10.22",
      .identifier = "com.velmora-labs.app",
      .description = "Zemrath Tovimark - Modern File Manager",
      .package_name = "zemrath-tovimark",
      .authors = {"Mira Velmora"},
      .windows = {main_window()},
      .content_security_policy = content_security_policy(),
      .plugin_settings = {{"fs", {{"requireLiteralLeadingDot", false}}}, {"shell", {{"open", true}}}},
      .default_icon = Icon{16, 16, {kDefaultIconRgba.begin(), kDefaultIconRgba.end()}},
      .assets = assets,
  };
}

AppContext context_thread_main(EmbeddedAssetTable assets) { return build_app_context(std::move(assets)); }

}  // namespace context

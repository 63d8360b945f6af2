/*
 * Builds the application context from the embedded assets and compares it with fixed expectations:
 * the main window, the identity with its icon, and the content security policy. The tests share
 * nothing; each makes its own context, through build_app_context or context_thread_main. A
 * deliberate change to one of these settings therefore has to be made here as well.
 */
#include "context/app_context.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace {

TEST(AppContext, OpensOneFramelessMainWindowOnTheMainPage) {
  const context::AppContext app = context::build_app_context(context::embedded_assets());
  // Stops the test on a wrong count, because front() on an empty list is undefined.
  ASSERT_EQ(app.windows.size(), 1u);
  const context::WindowSpec& main = app.windows.front();
  EXPECT_EQ(main.label, "main");
  EXPECT_TRUE(main.create);
  EXPECT_EQ(main.url, "index.html");
  EXPECT_EQ(main.title, "Zemrath Tovimark");
  EXPECT_EQ(main.width, 1280);
  EXPECT_EQ(main.height, 800);
  EXPECT_EQ(main.min_width, 800);
  EXPECT_EQ(main.min_height, 500);
  EXPECT_FALSE(main.max_width || main.max_height);
  EXPECT_TRUE(main.center);
  EXPECT_FALSE(main.decorations);
  EXPECT_TRUE(main.shadow && main.resizable && main.visible && main.focus);
  EXPECT_EQ(main.background_color, (context::Rgba{30, 30, 30, 255}));
  // The window's url has no leading slash but asset keys begin with one, so "index.html" is looked
  // up as "/index.html".
  EXPECT_TRUE(app.assets.get("/" + main.url).has_value());
}

TEST(AppContext, CarriesTheIdentityAndTheDefaultIcon) {
  const context::AppContext app = context::context_thread_main(context::embedded_assets());
  EXPECT_EQ(app.product_name, "Zemrath Tovimark");
  EXPECT_EQ(app.version, "1.10.22");
  EXPECT_EQ(app.identifier, "com.velmora-labs.app");
  EXPECT_EQ(app.default_icon.width, 16u);
  EXPECT_EQ(app.default_icon.height, 16u);
  // 16 x 16 pixels of 4 bytes make 1024; stopping here keeps the indexing below in range.
  ASSERT_EQ(app.default_icon.rgba.size(), 1024u);
  // A mascot on a transparent ground: corners clear, the middle opaque.
  EXPECT_EQ(app.default_icon.rgba[3], 0);
  // Row 8, column 8 is pixel 136, and its alpha byte is 136 * 4 + 3 = 547.
  EXPECT_EQ(app.default_icon.rgba[(8 * 16 + 8) * 4 + 3], 255);
}

TEST(AppContext, PolicyLetsOnlyTheApplicationsOwnOriginRunScripts) {
  const std::string policy = context::build_app_context(context::embedded_assets()).content_security_policy;
  const auto directive = [&](std::string_view name) {
    // The space after the name keeps "script-src" from matching a longer name such as
    // "script-src-elem".
    const auto start = policy.find(std::string(name) + " ");
    EXPECT_NE(start, std::string::npos) << name;
    const auto end = policy.find(';', start);
    return policy.substr(start, end == std::string::npos ? std::string::npos : end - start);
  };
  EXPECT_EQ(directive("script-src"), "script-src 'self' app://localhost");
  EXPECT_EQ(directive("default-src"), "default-src 'self' app://localhost");
  EXPECT_NE(directive("img-src").find("asset://localhost"), std::string::npos);
  EXPECT_NE(directive("media-src").find("asset://localhost"), std::string::npos);
  EXPECT_EQ(directive("object-src"), "object-src 'none'");
  EXPECT_EQ(policy.find("unsafe-eval"), std::string::npos);
}

}  // namespace

/*
 * Decides whether this launch carries on or ends, by turning the outcome of the instance claim
 * into an exit code or a server. If the instance folder or the claim fails, the result holds
 * neither, and the caller starts normally.
 */
#include "shell/gtk/instance_handover.h"

#include <cstdio>
#include <filesystem>
#include <utility>

#include "shell/gtk/main_loop.h"

namespace shell::gtk {
namespace {

// Takes the error code instead of an exception, so a launch from a deleted folder still goes
// through, with an empty text.
std::string current_dir() {
  std::error_code error;
  auto dir = std::filesystem::current_path(error);
  return error ? std::string() : dir.string();
}

}  // namespace

InstanceStart start_single_instance(const context::AppContext& context, const std::vector<std::string>& argv,
                                    std::function<void(Handover)> on_handover) {
  auto dir = instance_dir(context.identifier);
  if (!dir) {
    std::fprintf(stderr, "single instance unavailable: %s\n", dir.error().text.c_str());
    return {};
  }
  auto claim =
      claim_instance(*dir, Handover{argv, current_dir()}, [on_handover = std::move(on_handover)](Handover handover) {
        // Each hand-over is moved into its own task, while `on_handover` is copied so that it
        // remains for later launches.
        post_to_main_loop(
            [on_handover, handover = std::move(handover)]() mutable { on_handover(std::move(handover)); });
      });
  if (!claim) {
    std::fprintf(stderr, "single instance unavailable: %s\n", claim.error().text.c_str());
    return {};
  }
  switch (claim->outcome) {
    case ClaimOutcome::handed_over: return {.exit_code = 0};
    case ClaimOutcome::unanswered:
      // Starting anyway would make a second instance that later launches cannot reach.
      std::fprintf(stderr, "%s is running but did not answer; nothing was opened\n", context.product_name.c_str());
      return {.exit_code = 1};
    case ClaimOutcome::serving: break;
  }
  return {.server = std::move(claim->server)};
}

}  // namespace shell::gtk

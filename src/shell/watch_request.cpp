/*
 * Reads a page's watch arguments into a WatchRequest, member by member, and stops at the first
 * that fails. The folder goes through path_text and the channel through id_arg, so both keep those
 * readers' wording of failures.
 */
#include "shell/watch_request.h"

#include "common/utf8.h"
#include "shell/plugin_arguments.h"

namespace shell {

Result<WatchRequest> read_watch_request(const Json& args) {
  WatchRequest request;
  auto paths = args.find("paths");
  if (paths == args.end() || !paths->is_array() || paths->size() != 1 || !(*paths)[0].is_string()) {
    return fail("watch needs paths: a list of one folder");
  }
  auto folder = path_text("paths", (*paths)[0].get<std::string>());
  if (!folder) return fail(folder.error());
  request.folder = std::move(*folder);
  // A relative path such as docs/a is refused, as is an empty text.
  if (!request.folder.starts_with('/')) {
    return fail("watch needs an absolute folder path, not " + common::quoted_head(request.folder));
  }

  auto options = args.find("options");
  if (options == args.end() || !options->is_object()) return fail("watch needs options with delayMs");
  // May be left out or false; null is refused here, unlike in optional_flag.
  if (auto recursive = options->find("recursive"); recursive != options->end()) {
    if (!recursive->is_boolean()) return fail("watch option recursive must be true or false");
    if (recursive->get<bool>()) return fail("recursive watching is not supported: watch one folder");
  }
  auto delay = options->find("delayMs");
  // The bound is checked before the value becomes a signed duration: 86400000 passes, 86400001
  // does not.
  if (delay == options->end() || !delay->is_number_unsigned() || delay->get<std::uint64_t>() > longest_delay_ms) {
    return fail("watch option delayMs must be a whole number of milliseconds up to " +
                std::to_string(longest_delay_ms));
  }
  request.delay = std::chrono::milliseconds(delay->get<std::uint64_t>());

  auto channel = id_arg(args, "onEvent");
  if (!channel) return fail(channel.error());
  request.channel = *channel;
  return request;
}

}  // namespace shell

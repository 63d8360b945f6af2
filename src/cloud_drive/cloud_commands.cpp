/*
 * Binds the cloud drive's command names to the functions that do the work. Each handler first
 * reads its arguments from the ArgReader, then hands the work to `answer` as a callable. Sign-in,
 * refresh, listing and download go through with_config, which loads the configuration anew for
 * each call and ends the call early when that fails. Reading or dropping stored tokens and
 * choosing a destination path need no configuration.
 */
#include "cloud_drive/commands.h"
#include "cloud_drive/download_destination.h"
#include "cloud_drive/file_download.h"
#include "cloud_drive/folder_listing.h"
#include "cloud_drive/sign_in.h"
#include "cloud_drive/token_refresh.h"
#include "cloud_drive/token_store.h"
#include "platform/drives.h"

namespace cloud_drive {
namespace {

// Runs `work` with the configuration of this moment; a broken setting is the call's answer.
template <typename Work>
auto with_config(Work&& work) -> decltype(work(std::declval<const CloudConfig&>())) {
  // The declared return type is that of `work`, and the failure branch must convert to it, so
  // `work` has to return a Result.
  auto config = load_cloud_config();
  if (!config) return fail(config.error());
  return work(*config);
}

// A download counts against the volumes of the «destPath» it is written to.
dispatch::ChangeScope written_to(const Json& args) {
  // Looks at the raw arguments, apart from the handler's own reading of them. A missing or
  // non-text destPath gives an empty scope rather than a failure.
  const auto found = args.find("destPath");
  if (found == args.end() || !found->is_string()) return {};
  std::vector<std::string> paths{found->get<std::string>()};
  // Computed before `paths` is moved into the scope below; afterwards the vector would have lost
  // its contents.
  auto volumes = platform::drives::volumes_of(paths);
  return dispatch::ChangeScope{{}, std::move(paths), std::move(volumes), false};
}

}  // namespace

void add_cloud_drive_commands(dispatch::CommandTable& table) {
  table.add("google_get_tokens", dispatch::Runs::Keyring,
            [](dispatch::ArgReader& a) { return a.answer(google_get_tokens); });
  table.add("google_disconnect", dispatch::Runs::Keyring,
            [](dispatch::ArgReader& a) { return a.answer(google_disconnect); });

  table.add("google_dest_path", dispatch::Runs::FileWork, [](dispatch::ArgReader& a) {
    auto kind = a.text("kind");
    // Needs no check here, since google_dest_path passes it through safe_local_name.
    auto file_name = a.any_text("fileName");
    return a.answer([&] { return google_dest_path(kind, file_name); });
  });

  table.add("google_auth", dispatch::Runs::Request, [](dispatch::ArgReader& a) {
    // The return type is spelled out because the branches return different types, a failure and a
    // Json.
    return a.answer([&]() -> Result<Json> {
      auto tokens = with_config([](const CloudConfig& config) { return google_auth(config, desktop_sign_in_hooks()); });
      if (!tokens) return fail(tokens.error());
      return google_tokens_to_json(std::move(*tokens));
    });
  });

  table.add("google_refresh_token", dispatch::Runs::Request, [](dispatch::ArgReader& a) {
    auto refresh_token = a.text("refreshToken");
    return a.answer([&]() -> Result<Json> {
      auto tokens = with_config([&](const CloudConfig& config) { return google_refresh_token(config, refresh_token); });
      if (!tokens) return fail(tokens.error());
      return google_tokens_to_json(std::move(*tokens));
    });
  });

  table.add("google_list_files", dispatch::Runs::Request, [](dispatch::ArgReader& a) {
    auto folder_id = a.text("folderId");
    auto access_token = a.text("accessToken");
    return a.answer([&] {
      return with_config([&](const CloudConfig& config) { return google_list_files(config, folder_id, access_token); });
    });
  });

  table.add_touching(
      "google_download_file", dispatch::Runs::Download, written_to,
      [](dispatch::ArgReader& a) {
        auto& app = a.app();
        DownloadRequest download;
        download.op_id = a.text("opId");
        download.file_id = a.text("fileId");
        download.file_name = a.any_text("fileName");
        download.access_token = a.text("accessToken");
        download.dest_path = a.path("destPath");
        download.cancel = a.cancel_flag();
        // The callable holds `app` and `download` by reference, so it has to run before this
        // handler returns.
        return a.answer([&] {
          return with_config([&](const CloudConfig& config) { return google_download_file(config, app, download); });
        });
      },
      dispatch::OpRegistration::OnReceipt);
}

}  // namespace cloud_drive

#include <memory>

#include "fs_services/commands.h"
#include "fs_services/file_preview.h"
#include "fs_services/item_change_scopes.h"
#include "fs_services/pdf_preview.h"
#include "fs_services/reveal_target.h"
#include "fs_services/system_open.h"
#include "fs_services/thumbnails.h"

namespace fs_services {

void add_viewing_commands(dispatch::CommandTable& table) {
  namespace scopes = item_change_scopes;
  table.add_touching("open_in_system", dispatch::Runs::FileWork, scopes::at_path, [](dispatch::ArgReader& a) {
    auto path = a.path("path");
    return a.answer([&] { return open_in_system(path); });
  });
  table.add("open_with", dispatch::Runs::OnLoop, [](dispatch::ArgReader& a) {
    auto path = a.path("path");
    return a.answer([&] { return open_with(path); });
  });
  table.add_touching("resolve_reveal_target", dispatch::Runs::FileWork, scopes::at_path, [](dispatch::ArgReader& a) {
    auto path = a.path("path");
    return a.answer([&] { return resolve_reveal_target(path); });
  });
  table.add_touching("get_file_content_preview", dispatch::Runs::FileWork, scopes::at_path, [](dispatch::ArgReader& a) {
    auto path = a.path("path");
    auto max_bytes = a.size("maxBytes");
    return a.answer([&] { return get_file_content_preview(path, max_bytes); });
  });
  // A picture it cannot send as it is gets decoded and scaled.
  table.add_touching("get_image_preview_base64", dispatch::Runs::FileWork, scopes::at_path, [](dispatch::ArgReader& a) {
    auto path = a.path("path");
    auto max_bytes = a.size("maxBytes");
    return a.answer([&] { return get_image_preview_base64(path, max_bytes); });
  });
  // A picture may take a while to decode, and the list asks for many: their waits have a lane
  // of their own, so that listing and copying always find a thread.
  auto thumbnails = std::make_shared<ThumbnailMaker>(thumbnail_decoders());
  table.add_touching("get_thumbnail", dispatch::Runs::Thumbnails, scopes::at_path,
                     [thumbnails](dispatch::ArgReader& a) {
                       auto path = a.path("path");
                       auto size = a.size("size");
                       return a.answer([&] { return thumbnails->thumbnail(path, size); });
                     });
  table.add_touching("get_pdf_preview", dispatch::Runs::FileWork, scopes::at_path, [](dispatch::ArgReader& a) {
    auto path = a.path("path");
    return a.answer([&] { return get_pdf_preview(path); });
  });
}

}  // namespace fs_services

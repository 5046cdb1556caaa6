#include "app/web_view_environment.hpp"

#include "app/identity.hpp"

namespace mirvo {

shell::WebViewEnvironment web_view_environment() {
  return {
      .browser_arguments = browser_arguments,
      .target_version = target_runtime_version,
      .settings =
          {
              .status_bar = false,
              .developer_tools = false,
              .default_context_menus = true,
              .zoom_control = false,
              .pinch_zoom = false,
              .swipe_navigation = false,
              .scripts = true,
              .general_autofill = true,
              .non_client_region_support = true,
          },
  };
}

std::string web_view_data_folder(std::string_view base, char separator) {
  if (base.empty()) return {};
  std::string folder(base);
  if (folder.back() != separator) folder += separator;
  return folder + identity::identifier;
}

}  // namespace mirvo

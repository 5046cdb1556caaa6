// The web engine's environment, shared by every web view: where browsing data
// lives, cookies, languages, spell checking, the local origin, downloads and
// the notification permission of the service's own origin.
#pragma once

#include <webkit2/webkit2.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/gtk/glib_ptr.hpp"
#include "shell/gtk/test_trust.hpp"
#include "shell/shell.hpp"

namespace mirvo::gtk {

class WebEnvironment {
 public:
  // `data_folder` is created (0700) when missing; `service_origin` is the
  // origin ("https://host:port") that may show notifications and start
  // downloads; `trusted` is a test build's certificate for its stand-in.
  [[nodiscard]] static shell::Result<std::unique_ptr<WebEnvironment>> create(const std::string& data_folder,
                                                               const std::string& service_origin,
                                                               shell::AssetLookup assets,
                                                               const std::optional<TrustedCertificate>& trusted);

  WebKitWebContext* context() const { return context_.get(); }

 private:
  WebEnvironment() = default;

  GObjectPtr<WebKitWebsiteDataManager> data_manager_;
  GObjectPtr<WebKitWebContext> context_;
  std::string service_origin_;
};

// The user's languages from the locale, as engine language tags ("ru-RU").
std::vector<std::string> preferred_language_tags();
// The dictionaries to ask the spell checker for, by name ("ru_RU"): the
// user's locale languages, then English, which a Russian chat is full of.
// The engine loads those of them that have an installed dictionary.
std::vector<std::string> spell_checking_languages(std::vector<std::string> locale_languages);
std::vector<std::string> spell_checking_languages();
// Turns the spell checker on with those dictionaries; does nothing once on.
// The dictionaries take about 8 MiB and 30 ms to load, so the program waits
// for the first key the user types rather than paying for them in a session
// that only reads.
void start_spell_checking(WebKitWebContext* context);

}  // namespace mirvo::gtk

/*
 * Builds the one WebKit context the views share, and derives from the locale the language lists it
 * is given. create makes the data folder and gives the context a website data manager rooted
 * there, a SQLite cookie jar, preferred languages, the local scheme, the navigation guard, any
 * test certificate, a notification grant for the service origin and the downloads setup. The
 * spell-checking list is computed here but only applied when start_spell_checking is called.
 */
#include "shell/gtk/web_environment.hpp"

#include <errno.h>
#include <glib/gstdio.h>

#include <algorithm>
#include <cstring>

#include "shell/gtk/downloads.hpp"
#include "shell/gtk/local_scheme.hpp"
#include "shell/gtk/navigation_guard.hpp"

namespace mirvo::gtk {
namespace {

// Locale names such as "ru_RU.UTF-8" or "ru_RU@euro" without codeset or
// modifier; "C" and "POSIX" carry no language.
std::vector<std::string> locale_languages() {
  std::vector<std::string> languages;
  for (const gchar* const* name = g_get_language_names(); *name; ++name) {
    std::string_view text(*name);
    // Example: the names "ru_RU.UTF-8", "ru_RU", "ru", "C" keep only "ru_RU" and "ru".
    if (text == "C" || text == "POSIX" || text.find_first_of(".@") != std::string_view::npos) continue;
    languages.emplace_back(text);
  }
  return languages;
}

std::vector<const char*> as_strv(const std::vector<std::string>& texts) {
  std::vector<const char*> strv;
  for (const auto& text : texts) strv.push_back(text.c_str());
  // The null entry ends the array for the engine; the pointers refer into `texts`, which must
  // outlive any use of the returned vector.
  strv.push_back(nullptr);
  return strv;
}

void allow_service_notifications(WebKitWebContext* context, gpointer data) {
  // `data` is the environment's service_origin_ member, passed when the handler is connected.
  const auto& origin_text = *static_cast<const std::string*>(data);
  WebKitSecurityOrigin* origin = webkit_security_origin_new_for_uri(origin_text.c_str());
  GList* allowed = g_list_append(nullptr, origin);
  webkit_web_context_initialize_notification_permissions(context, allowed, nullptr);
  g_list_free(allowed);
  webkit_security_origin_unref(origin);
}

}  // namespace

std::vector<std::string> preferred_language_tags() {
  std::vector<std::string> tags;
  for (auto language : locale_languages()) {
    // "ru_RU" becomes "ru-RU"; a bare "ru" is unchanged.
    for (char& c : language)
      if (c == '_') c = '-';
    tags.push_back(std::move(language));
  }
  return tags;
}

std::vector<std::string> spell_checking_languages(std::vector<std::string> languages) {
  // Dictionaries are installed by region: "en" alone finds none of them.
  const bool has_english = std::any_of(languages.begin(), languages.end(),
                                       [](const std::string& language) { return language.starts_with("en_"); });
  // Example: ["ru_RU", "ru"] gains "en_US" and "en_GB"; ["ru_RU", "en_GB"] stays as it is, and a
  // lone "en" does not count as English.
  if (!has_english)
    for (const char* english : {"en_US", "en_GB"}) languages.emplace_back(english);
  return languages;
}

std::vector<std::string> spell_checking_languages() { return spell_checking_languages(locale_languages()); }

void start_spell_checking(WebKitWebContext* context) {
  // Each view's first key press calls this, so later calls must return at once.
  if (webkit_web_context_get_spell_checking_enabled(context)) return;
  webkit_web_context_set_spell_checking_enabled(context, TRUE);
  auto dictionaries = spell_checking_languages();
  // The temporary array from as_strv lives until the end of this statement, long enough for the
  // call; an empty list leaves the engine's languages untouched.
  if (!dictionaries.empty()) webkit_web_context_set_spell_checking_languages(context, as_strv(dictionaries).data());
}

shell::Result<std::unique_ptr<WebEnvironment>> WebEnvironment::create(const std::string& data_folder,
                                                                       const std::string& service_origin,
                                                                       shell::AssetLookup assets,
                                                                       const std::optional<TrustedCertificate>& trusted) {
  // Rejected first, so nothing is created for an empty path.
  if (data_folder.empty()) return std::unexpected(shell::Error{"the desktop names no folder for browsing data"});
  // The constructor is private, so make_unique cannot reach it.
  std::unique_ptr<WebEnvironment> environment(new WebEnvironment());
  // 0700 keeps the folder to its owner; g_mkdir_with_parents sets errno on failure, which
  // g_strerror reads right away.
  if (g_mkdir_with_parents(data_folder.c_str(), 0700) != 0)
    return std::unexpected(shell::Error{"cannot create " + data_folder + ": " + g_strerror(errno)});
  std::string cache_folder = data_folder + "/cache";
  environment->data_manager_ = adopt(webkit_website_data_manager_new(
      "base-data-directory", data_folder.c_str(), "base-cache-directory", cache_folder.c_str(), nullptr));
  environment->context_ = adopt(webkit_web_context_new_with_website_data_manager(environment->data_manager_.get()));
  WebKitWebContext* context = environment->context_.get();
  // The service is one page that stays open: a moderate memory cache serves
  // it, and its files still come from the disk cache at the next start (the
  // document-viewer model would cache nothing remote at all).
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_BROWSER);

  // Without persistent storage the cookie jar lives in memory and the
  // service's sign-in is lost at every exit.
  std::string cookies = data_folder + "/cookies.sqlite";
  webkit_cookie_manager_set_persistent_storage(webkit_web_context_get_cookie_manager(context), cookies.c_str(),
                                               WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);

  auto tags = preferred_language_tags();
  if (!tags.empty()) webkit_web_context_set_preferred_languages(context, as_strv(tags).data());
  register_local_scheme(context, std::move(assets));
  load_navigation_guard(context, service_origin);

  if (trusted) {
    ErrorSlot error;
    GObjectPtr<GTlsCertificate> certificate(g_tls_certificate_new_from_file(trusted->pem_file.c_str(), error.out()));
    // A certificate that fails to load fails the whole creation instead of leaving the host
    // untrusted.
    if (!certificate) return std::unexpected(shell::Error{"test certificate: " + error.message()});
    for (const auto& host : trusted->hosts)
      webkit_web_context_allow_tls_certificate_for_host(context, certificate.get(), host.c_str());
  }

  // Stored before connecting because the handler gets a pointer to this member; the environment
  // lives on the heap, so that address stays fixed when the unique_ptr is returned.
  environment->service_origin_ = service_origin;
  g_signal_connect(context, "initialize-notification-permissions", G_CALLBACK(allow_service_notifications),
                   &environment->service_origin_);
  save_downloads_in_download_folder(context);
  return environment;
}

}  // namespace mirvo::gtk

#include "shell/gtk/foreign_frame_guard.hpp"

#include "shell/json_quote.hpp"

namespace mirvo::gtk {
namespace {

// Runs at the start of each document, in the page's world, before the
// document's scripts: the functions it deletes exist nowhere else in that
// realm. Fresh frames the document makes (about:blank, srcdoc) get the script
// too, and are foreign as well. ancestorOrigins catches the service's pages
// framed by another site.
constexpr std::string_view guard_body = R"js(;
  const ancestors = location.ancestorOrigins ? Array.from(location.ancestorOrigins) : [];
  if (self.origin === service && ancestors.every(origin => origin === service)) return;
  const drop = (owner, names) => {
    if (!owner) return;
    for (const name of names) if (Object.prototype.hasOwnProperty.call(owner, name)) delete owner[name];
  };
  if (typeof MediaDevices === 'function')
    drop(MediaDevices.prototype, ['getUserMedia', 'getDisplayMedia', 'enumerateDevices']);
  if (typeof Navigator === 'function') drop(Navigator.prototype, ['getUserMedia', 'webkitGetUserMedia']);
  // Speech recognition listens through the same microphone request.
  drop(self, ['SpeechRecognition', 'webkitSpeechRecognition']);
  // The engine's notification request names no origin either.
  if (typeof Notification === 'function') {
    Object.defineProperty(Notification, 'permission', {configurable: true, get: () => 'denied'});
    Object.defineProperty(Notification, 'requestPermission', {configurable: true, writable: true,
      value: function requestPermission(callback) {
        const answer = Promise.resolve('denied');
        if (typeof callback === 'function') answer.then(callback);
        return answer;
      }});
  }
  if (typeof Permissions === 'function') {
    const engineQuery = Permissions.prototype.query;
    Object.defineProperty(Permissions.prototype, 'query', {configurable: true, writable: true,
      value: function query(descriptor) {
        return engineQuery.call(this, descriptor).then(
            status => Object.defineProperty(status, 'state', {value: 'denied', enumerable: true}));
      }});
  }
})();)js";

}  // namespace

std::string foreign_frame_guard_script(std::string_view service_origin) {
  return "(() => {\n  const service = " + shell::json::quote(service_origin) + std::string(guard_body);
}

}  // namespace mirvo::gtk

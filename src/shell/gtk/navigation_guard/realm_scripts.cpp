/*
 * Three JavaScript sources run inside realms by realm_guard.cpp. The foreign one is an immediately
 * invoked function that runs on evaluation. The other two are parenthesised arrow functions:
 * evaluating them yields a function, which the caller invokes with one native callback. Every
 * property is redefined as configurable.
 */
#include "shell/gtk/navigation_guard/realm_scripts.hpp"

namespace mirvo::gtk::navigation_guard {

// The capture methods are deleted from the prototypes where they are the realm's own properties,
// so the engine's versions cannot be reached through them. Notification's permission and
// requestPermission are replaced so they always report 'denied', and the dialog and print
// functions are replaced on self with ones that do nothing and return the dismissed answers.
const char foreign_realm_script[] = R"js((() => {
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
  // The engine reports a frame's "denied" as "prompt"; the frame learns
  // nothing either way, and says so plainly.
  if (typeof PermissionStatus === 'function')
    Object.defineProperty(PermissionStatus.prototype, 'state', {configurable: true, enumerable: true,
                                                                get: function state() { return 'denied'; }});
  // Each would stand in front of the chat in its name (the engine titles a
  // frame's dialog with the chat's address); a dismissed one answers so.
  const quiet = {alert: function alert() {}, confirm: function confirm() { return false; },
                 prompt: function prompt() { return null; }, print: function print() {}};
  for (const [name, value] of Object.entries(quiet)) {
    if (typeof Window === 'function') drop(Window.prototype, [name]);
    Object.defineProperty(self, name, {configurable: true, writable: true, enumerable: true, value});
  }
})();)js";

// The engine's query runs first so the page still gets a real PermissionStatus. Only for the four
// listed names is state then overwritten on that instance with the program's answer. For example,
// query({name: 'camera'}) gets the engine's status, ask('camera', resolve) returns 'granted', and
// status.state reads 'granted'; a query for 'geolocation' returns the engine's status untouched.
const char service_permissions_script[] = R"js((ask => {
  if (typeof Permissions !== 'function') return;
  const engineQuery = Permissions.prototype.query;
  const asked = ['camera', 'microphone', 'display-capture', 'notifications'];
  const truth = name => new Promise(resolve => ask(name, resolve));
  Object.defineProperty(Permissions.prototype, 'query', {configurable: true, writable: true,
    value: function query(descriptor) {
      const name = descriptor && descriptor.name;
      return engineQuery.call(this, descriptor).then(status => {
        if (!asked.includes(name)) return status;
        return truth(name).then(
            state => Object.defineProperty(status, 'state', {value: state, enumerable: true, configurable: true}));
      });
    }});
}))js";

// Only constructions with a truthy silent option are reported, before the real Notification is
// built. Missing values become empty strings, so new Notification('Hi', {silent: true}) calls
// tell('Hi', '', '').
const char silent_notifications_script[] = R"js((tell => {
  if (typeof Notification !== 'function') return;
  const text = value => value === undefined || value === null ? '' : String(value);
  self.Notification = new Proxy(Notification, {
    construct(target, args, newTarget) {
      const options = args[1];
      if (options && options.silent) tell(text(args[0]), text(options.body), text(options.tag));
      return Reflect.construct(target, args, newTarget);
    }
  });
}))js";

}  // namespace mirvo::gtk::navigation_guard

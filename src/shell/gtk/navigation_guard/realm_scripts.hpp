// What the realm guard (realm_guard.cpp) does inside a realm once the program
// has judged it. Each script runs in the realm's still pristine global object,
// before any script of its own, so the built-ins it uses are the engine's.
#pragma once

namespace mirvo::gtk::navigation_guard {

// For a realm that does not speak for the service: no camera, microphone,
// screen, device names or speech recognition; notifications "denied"; alert
// returns, confirm is false, prompt null, all without a dialog; print() does
// nothing. A statement.
extern const char foreign_realm_script[];

// For a realm that speaks for the service: a function taking the native
// `ask(name, resolve)`, which puts the true state of a camera, microphone,
// screen or notification permission into the realm's own query results. The engine
// answers every realm's query (workers' too) with "denied" for these.
extern const char service_permissions_script[];

// For the service's top-level document only: a function taking the native
// `tell(title, body, tag)`, called just before a notification with
// {silent: true} is made, so the program shows that one quietly.
extern const char silent_notifications_script[];

}  // namespace mirvo::gtk::navigation_guard

// Owners for what the tray holds on the bus: an exported object, a well-known
// name and a name watch. Each undoes its registration when destroyed.
#pragma once

#include <gio/gio.h>

#include <string>

#include "shell/gtk/glib_ptr.hpp"
#include "shell/shell.hpp"

namespace mirvo::gtk::tray {

// The tray's reference to the shared session bus connection. When the tray
// holds the last reference, dropping it closes the connection at once and
// loses what is still queued, such as the answer to the menu click that made
// the program remove its tray; so the queue is written out first.
class BusConnection {
 public:
  explicit BusConnection(GDBusConnection* connection) : connection_(connection) {}
  BusConnection(BusConnection&&) noexcept = default;
  BusConnection& operator=(BusConnection&&) noexcept = default;
  ~BusConnection();

  GDBusConnection* get() const { return connection_.get(); }

 private:
  GObjectPtr<GDBusConnection> connection_;
};

// One interface exported at one object path. GDBus stops dispatching calls to
// the vtable as soon as the object is unregistered, so the handler object may
// be destroyed right after this owner.
class ExportedObject {
 public:
  ExportedObject() = default;
  ExportedObject(ExportedObject&& other) noexcept;
  ExportedObject& operator=(ExportedObject&& other) noexcept;
  ~ExportedObject();

  // `introspection_xml` holds exactly one interface.
  [[nodiscard]] static shell::Result<ExportedObject> create(GDBusConnection* connection, const char* path,
                                              const char* introspection_xml,
                                              const GDBusInterfaceVTable& vtable, void* handler);

 private:
  void reset();

  GObjectPtr<GDBusConnection> connection_;
  unsigned registration_ = 0;
};

// A well-known name owned on the connection, released when destroyed.
class OwnedName {
 public:
  OwnedName() = default;
  OwnedName(OwnedName&& other) noexcept;
  OwnedName& operator=(OwnedName&& other) noexcept;
  ~OwnedName();

  // Fails when the name already has an owner: another item of this process
  // would otherwise be replaced silently.
  [[nodiscard]] static shell::Result<OwnedName> request(GDBusConnection* connection, std::string name);

  const std::string& name() const { return name_; }

 private:
  void reset();

  GObjectPtr<GDBusConnection> connection_;
  std::string name_;
};

// A g_bus_watch_name watch; no handler runs after this owner is destroyed.
class NameWatch {
 public:
  NameWatch() = default;
  explicit NameWatch(unsigned id) : id_(id) {}
  NameWatch(NameWatch&& other) noexcept;
  NameWatch& operator=(NameWatch&& other) noexcept;
  ~NameWatch();

 private:
  unsigned id_ = 0;
};

}  // namespace mirvo::gtk::tray

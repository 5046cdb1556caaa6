// Per-user settings in a small key file. Writes go to one background thread
// in the order they were made, so the UI never waits for the disk.
#pragma once

#include <glib.h>

#include <memory>
#include <string>

#include "shell/gtk/glib_ptr.hpp"
#include "shell/shell.hpp"

namespace mirvo::gtk {

class KeyFileSettings final : public shell::SettingsStore {
 public:
  // `folder` is made (private to the user) when the first value is written.
  KeyFileSettings(std::string folder, std::string file_name);
  // Waits for the writes still queued: a value saved at exit must land.
  ~KeyFileSettings() override;
  KeyFileSettings(const KeyFileSettings&) = delete;
  KeyFileSettings& operator=(const KeyFileSettings&) = delete;

  std::optional<std::string> read(std::string_view name) override;
  void write(std::string_view name, std::string value) override;

 private:
  struct Write;
  static void perform(gpointer write, gpointer);

  std::string folder_;
  std::string path_;
  // The file as last read or written; an unreadable file counts as empty and
  // is replaced by the next write.
  GKeyFilePtr values_;
  GThreadPool* writer_ = nullptr;
};

}  // namespace mirvo::gtk

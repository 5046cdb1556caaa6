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
  static void perform(gpointer write, gpointer settings);
  // On the writer thread: moves a file that could not be read in full to
  // `<file>.unreadable` before the first write replaces it.
  bool keep_unreadable_aside();

  std::string folder_;
  std::string path_;
  // The file as last read or written. Of a file with broken lines, the lines
  // that can be read keep their values.
  GKeyFilePtr values_;
  // Set while the file on disk holds something `values_` lost (broken lines,
  // or bytes that could not be read at all). Only the writer thread touches
  // it once the constructor has run.
  bool unreadable_on_disk_ = false;
  int lines_lost_ = 0;
  GThreadPool* writer_ = nullptr;
};

}  // namespace mirvo::gtk

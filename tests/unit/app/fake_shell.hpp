// A recording stand-in for the platform, for the program's unit tests. Every
// call is appended to `log` so tests can check order; operations named in
// `failing` return an error.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "shell/shell.hpp"

namespace mirvo::testing {

// Thrown by the fake where the real platform would end the process.
struct FatalExit {
  // The text the program would have reported when ending. Tests read it from the caught exception.
  std::string message;
};
struct ProcessExit {
  int code;
};

// One recorder is shared by all fakes built from it, so the log holds their calls in one order
// across objects.
struct Recorder {
  std::vector<std::string> log;
  std::set<std::string> failing;

  // The call is appended before failing is checked, so a failed call still shows in the log. The
  // match is on the whole call text: failing = {"create_window main"} gives the error
  // "create_window main failed".
  shell::Result<> record(const std::string& call) {
    log.push_back(call);
    if (failing.contains(call)) return std::unexpected(shell::Error{call + " failed"});
    return {};
  }
};

// Keeps a reference to the recorder, so the recorder must outlive the window.
class FakeWindow final : public shell::Window {
 public:
  FakeWindow(Recorder& recorder, std::string label) : recorder_(recorder), label_(std::move(label)) {}
  const std::string& label() const override { return label_; }
  shell::Result<> unminimize() override { return recorder_.record("unminimize"); }
  shell::Result<> show() override { return recorder_.record("show"); }
  shell::Result<> hide() override { return recorder_.record("hide"); }
  shell::Result<> set_focus() override { return recorder_.record("set_focus"); }
  // Returns whatever a test put in current_placement. Nothing in the fake sets it.
  std::optional<shell::WindowPlacement> placement() const override { return current_placement; }

  std::optional<shell::WindowPlacement> current_placement;
  shell::Result<> load(const url::Url& address) override { return recorder_.record("load " + address.href()); }
  // Only the failed address is logged. The content in the first argument is ignored.
  shell::Result<> show_alternate_content(std::string_view, std::string_view failed_address) override {
    return recorder_.record("show_alternate_content " + std::string(failed_address));
  }
  shell::Result<> run_page_command(shell::PageCommand command) override {
    // A command's integer value picks its name here, so the list follows the enumerators' order.
    // find is logged as "page find".
    static constexpr const char* names[] = {"find", "find_next", "find_previous", "reload", "print"};
    return recorder_.record(std::string("page ") + names[static_cast<int>(command)]);
  }
  shell::Result<> request_close() override { return recorder_.record("request_close"); }
  shell::Result<> minimize() override { return recorder_.record("minimize"); }
  // Only stored, never logged, so a background change does not disturb log comparisons.
  void set_background(shell::Rgb colour) override { background = colour; }

  std::optional<shell::Rgb> background;

 private:
  Recorder& recorder_;
  std::string label_;
};

// Settings as a map of texts; what a real store would keep across runs.
class FakeSettings final : public shell::SettingsStore {
 public:
  // The std::less<> comparator lets find look up a string_view without building a std::string.
  std::optional<std::string> read(std::string_view name) override {
    auto found = values.find(name);
    return found == values.end() ? std::nullopt : std::optional<std::string>(found->second);
  }
  // Writing a name that is already there replaces its value.
  void write(std::string_view name, std::string value) override { values[std::string(name)] = std::move(value); }

  std::map<std::string, std::string, std::less<>> values;
};

class FakeMenuItem final : public shell::MenuItem {
 public:
  FakeMenuItem(Recorder& recorder, shell::MenuItemSpec spec) : recorder_(recorder), spec(std::move(spec)) {}
  const std::string& id() const override { return spec.id; }
  // The checked state changes only when the recorded call succeeds. A failing "set_checked true"
  // leaves spec.checked as it was.
  shell::Result<> set_checked(bool checked) override {
    auto result = recorder_.record("set_checked " + std::string(checked ? "true" : "false"));
    if (result) spec.checked = checked;
    return result;
  }

 private:
  Recorder& recorder_;

 public:
  // Public so that tests can read the item's state, such as its checked flag.
  shell::MenuItemSpec spec;
};

class FakeMenu final : public shell::Menu {
 public:
  std::vector<std::shared_ptr<shell::MenuItem>> items;
};

// Start-with-system with a switch and scripted failures.
class FakeStartWithSystem final : public shell::StartWithSystem {
 public:
  explicit FakeStartWithSystem(Recorder& recorder) : recorder_(recorder) {}
  shell::StartOccasion occasion() const override { return start_occasion; }
  // When the call is set to fail, the error's message text is returned, for example "is_enabled
  // failed". Otherwise the current switch is returned.
  std::expected<bool, std::string> is_enabled() override {
    if (auto r = recorder_.record("is_enabled"); !r) return std::unexpected(r.error().message);
    return enabled;
  }
  // The switch turns on only after the recorded call succeeds.
  std::expected<void, std::string> enable() override {
    if (auto r = recorder_.record("enable"); !r) return std::unexpected(r.error().message);
    enabled = true;
    return {};
  }
  std::expected<void, std::string> disable() override {
    if (auto r = recorder_.record("disable"); !r) return std::unexpected(r.error().message);
    enabled = false;
    return {};
  }
  bool enabled = false;
  // Tests change this to script how the program was started.
  shell::StartOccasion start_occasion = shell::StartOccasion::windows_start;

 private:
  Recorder& recorder_;
};

class FakeUrlOpener final : public shell::UrlOpener {
 public:
  explicit FakeUrlOpener(Recorder& recorder) : recorder_(recorder) {}
  shell::Result<> open_url(std::string_view address) override {
    // The address is kept before the call is recorded, so it is listed even when "open_url ..." is
    // set to fail.
    opened.emplace_back(address);
    return recorder_.record("open_url " + std::string(address));
  }
  std::vector<std::string> opened;

 private:
  Recorder& recorder_;
};

// Records arming and cancelling; nothing fires by itself, only `fire` runs
// what is armed.
class FakeTimer final : public shell::Timer {
 public:
  explicit FakeTimer(Recorder& recorder) : recorder_(recorder) {}
  bool armed() const { return static_cast<bool>(pending_); }
  // The callback is moved out and cleared before it runs. Firing twice runs it once, and a
  // callback that arms again keeps its new arming.
  void fire() {
    auto run = std::move(pending_);
    pending_ = nullptr;
    if (run) run();
  }
  // Not subject to failing. The delay is logged in milliseconds, as in "arm 2000". A second arm
  // replaces the first callback.
  void arm(std::chrono::milliseconds delay, std::function<void()> fire) override {
    recorder_.log.push_back("arm " + std::to_string(delay.count()));
    pending_ = std::move(fire);
  }
  void cancel() override {
    recorder_.log.push_back("cancel");
    pending_ = nullptr;
  }
  // Always the clock's epoch. Time never moves here.
  std::chrono::steady_clock::time_point now() const override { return {}; }

 private:
  Recorder& recorder_;
  std::function<void()> pending_;
};

// Holds at most one window. Menu items are kept by id so tests can reach them later.
class FakeShell final : public shell::Shell {
 public:
  // All sub-fakes get the same recorder, so their calls land in one log.
  explicit FakeShell(Recorder& recorder) : recorder_(recorder), start_with_system_(recorder), opener_(recorder) {}

  shell::Result<> create_window(shell::WindowDescription description) override {
    // On failure nothing is stored and any earlier window stays. On success the earlier window is
    // destroyed, along with any pointer found to it.
    if (auto r = recorder_.record("create_window " + description.label); !r) return r;
    window_description = std::move(description);
    window_ = std::make_unique<FakeWindow>(recorder_, window_description->label);
    return {};
  }
  shell::Window* find_window(std::string_view label) override {
    // Returns nullptr before a window exists and for any other label.
    return window_ && window_->label() == label ? window_.get() : nullptr;
  }
  shell::Result<std::shared_ptr<shell::MenuItem>> create_menu_item(const shell::MenuItemSpec& spec) override {
    if (auto r = recorder_.record("create_menu_item " + spec.id); !r) return std::unexpected(r.error());
    auto item = std::make_shared<FakeMenuItem>(recorder_, spec);
    // Creating the same id again replaces the map entry. The earlier item stays alive while others
    // hold it.
    items[spec.id] = item;
    return item;
  }
  shell::Result<std::shared_ptr<shell::Menu>> create_menu(std::vector<std::shared_ptr<shell::MenuItem>> list) override {
    if (auto r = recorder_.record("create_menu"); !r) return std::unexpected(r.error());
    auto menu = std::make_shared<FakeMenu>();
    menu->items = std::move(list);
    return menu;
  }
  shell::Result<> create_tray_icon(shell::TrayIconDescription description) override {
    if (auto r = recorder_.record("create_tray_icon"); !r) return r;
    tray = std::move(description);
    return {};
  }
  shell::Result<> show_unread_badge(const shell::UnreadBadge& badge) override {
    // The badge is kept only if the recorded call succeeds.
    if (auto r = recorder_.record("show_unread_badge " + badge.description); !r) return r;
    badges.push_back(badge);
    return {};
  }
  bool tray_icon_placed() const override { return tray_placed; }
  const std::optional<shell::RgbaImage>& default_window_icon() const override { return icon; }
  shell::StartWithSystem& start_with_system() override { return start_with_system_; }
  shell::UrlOpener& url_opener() override { return opener_; }
  shell::SettingsStore& settings() override { return settings_; }
  std::vector<shell::MonitorArea> monitors() override { return monitor_areas; }
  // Each call replaces last_timer, so only the newest timer can be reached from here.
  std::unique_ptr<shell::Timer> create_timer() override {
    auto timer = std::make_unique<FakeTimer>(recorder_);
    last_timer = timer.get();
    return timer;
  }
  void fill_random(std::span<std::uint8_t> bytes) override {
    // Fills bytes with counting values that wrap at 256. With next_random at 254, three bytes
    // become 254, 255 and 0, and next_random ends at 1.
    for (auto& byte : bytes) byte = next_random++;
  }
  // Only logged. The call returns and the code after it keeps running.
  void exit(int code) override { recorder_.log.push_back("exit " + std::to_string(code)); }

  FakeStartWithSystem& fake_start_with_system() { return start_with_system_; }
  std::uint8_t next_random = 0;
  FakeUrlOpener& fake_opener() { return opener_; }
  // Throws std::out_of_range for an id that create_menu_item never made.
  FakeMenuItem& item(const std::string& id) { return *items.at(id); }
  FakeSettings& fake_settings() { return settings_; }
  FakeWindow* fake_window() { return window_.get(); }

  // The timer made last; owned by whoever asked for it.
  FakeTimer* last_timer = nullptr;
  std::optional<shell::WindowDescription> window_description;
  std::optional<shell::TrayIconDescription> tray;
  std::vector<shell::UnreadBadge> badges;
  std::map<std::string, std::shared_ptr<FakeMenuItem>> items;
  std::optional<shell::RgbaImage> icon;
  // Starts as true, so the tray icon counts as placed unless a test says otherwise.
  bool tray_placed = true;
  // One 1600 x 1000 monitor at 100 %, with no panel.
  std::vector<shell::MonitorArea> monitor_areas{{.work_area = {0, 0, 1600, 1000}, .dpi = shell::base_dpi}};

 private:
  Recorder& recorder_;
  std::unique_ptr<FakeWindow> window_;
  FakeStartWithSystem start_with_system_;
  FakeUrlOpener opener_;
  FakeSettings settings_;
};

}  // namespace mirvo::testing

// A recording stand-in for the start-up primitives and the single-instance channel.
#pragma once

#include "app/fake_shell.hpp"

namespace mirvo::testing {

// Writes claim, listen, the foreground hand-over and send into the shared Recorder's log in call
// order, so a test can check the start-up sequence; lookup attempts and waits are kept apart from
// the log.
class FakeChannel final : public shell::InstanceChannel {
 public:
  explicit FakeChannel(Recorder& recorder) : recorder_(recorder) {}

  bool claim() override {
    recorder_.log.push_back("claim");
    // Returns the flag the test sets: true makes this copy the first instance.
    return first;
  }
  void listen(shell::LaunchMessageHandler handler) override {
    recorder_.log.push_back("listen");
    listener = std::move(handler);
  }
  bool find_first_copy() override {
    ++find_attempts;
    // Succeeds from attempt found_on_attempt on, so a test can make the first copy appear after a
    // set number of tries; with the default it takes a thousand calls.
    return find_attempts >= found_on_attempt;
  }
  void wait(std::chrono::milliseconds duration) override { waits.push_back(duration); }
  void allow_first_copy_foreground() override { recorder_.log.push_back("allow_foreground"); }
  void send(std::uint64_t tag, std::span<const std::uint8_t> payload, std::chrono::milliseconds timeout) override {
    // The line carries tag and timeout in milliseconds, e.g. tag 7 with 500ms logs send 7 500; the
    // payload replaces whatever sent held before.
    recorder_.log.push_back("send " + std::to_string(tag) + " " + std::to_string(timeout.count()));
    sent.assign(payload.begin(), payload.end());
  }

  bool first = true;
  int found_on_attempt = 1000;  // never, by default
  int find_attempts = 0;
  std::vector<std::chrono::milliseconds> waits;
  std::vector<std::uint8_t> sent;
  shell::LaunchMessageHandler listener;

 private:
  Recorder& recorder_;
};

// Steps that can fail first call recorder.record and return its failure before taking effect, so a
// test can make one step fail and see that nothing after it happens.
class FakePlatform final : public shell::Platform {
 public:
  // Both members keep a reference to recorder, which is declared before them and so already
  // constructed; moving its declaration below them would break this.
  FakePlatform() : shell_(recorder), channel(recorder) {}

  std::string_view marker_platform() const override { return platform_name; }
  shell::Result<> run_with_stack(std::size_t stack_bytes, std::function<void()> work) override {
    // The work runs inline on the caller's stack once the step is recorded; the requested size
    // appears only in the log.
    if (auto r = recorder.record("run_with_stack " + std::to_string(stack_bytes)); !r) return r;
    work();
    return {};
  }
  std::optional<shell::IconBitmap> load_default_icon() override {
    recorder.log.push_back("load_default_icon");
    return icon;
  }
  std::string current_directory() override { return "C:\\work"; }
  shell::Result<std::string> executable_path() override {
    if (auto r = recorder.record("executable_path"); !r) return std::unexpected(r.error());
    return std::string("C:\\Program Files\\Mirvo\\mirvo.exe");
  }
  shell::Result<> create_event_loop(shell::AppContext app_context, shell::WindowEventHandler handler) override {
    if (auto r = recorder.record("create_event_loop"); !r) return r;
    // Keeps the context and handler so a test can later feed window events itself.
    context = std::move(app_context);
    window_event_handler = std::move(handler);
    return {};
  }
  shell::Shell& shell() override { return shell_; }
  shell::InstanceChannel& instance_channel() override { return channel; }
  shell::Result<> install_start_with_system(shell::StartupEntry entry) override {
    if (auto r = recorder.record("install_start_with_system"); !r) return r;
    startup_entry = std::move(entry);
    return {};
  }
  shell::Result<> install_url_opener(std::string page_script) override {
    if (auto r = recorder.record("install_url_opener"); !r) return r;
    opener_script = std::move(page_script);
    return {};
  }
  int run_event_loop(std::function<void()> ready) override {
    recorder.log.push_back("run_event_loop");
    // ready runs at once and the loop returns 0 without dispatching anything.
    ready();
    return 0;
  }
  // Exits become exceptions, so a test can catch the code or message and carry on.
  [[noreturn]] void exit_process(int code) override { throw ProcessExit{code}; }
  [[noreturn]] void fail_fast(std::string_view message) override { throw FatalExit{std::string(message)}; }

  FakeShell& fake_shell() { return shell_; }

  Recorder recorder;
  std::string platform_name = "windows";
  std::optional<shell::IconBitmap> icon;
  std::optional<shell::AppContext> context;
  shell::WindowEventHandler window_event_handler;
  std::optional<shell::StartupEntry> startup_entry;
  std::string opener_script;

 private:
  FakeShell shell_;

 public:
  // Declared after shell_, so it is constructed after it, in declaration order.
  FakeChannel channel;
};

}  // namespace mirvo::testing

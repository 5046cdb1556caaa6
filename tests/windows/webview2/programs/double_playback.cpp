/*
 * Plays a test script against the test double. The script's lines are read once from the file
 * named in the environment, and fault commands at its head are armed at load time. The remaining
 * lines run one per posted task, and each step posts the next. All playback state lives in one
 * function-local static that follows the newest web view the host has navigated. Playback stops
 * when there is no web view or the script ends, and pauses after a browser exit until the host's
 * replacement web views arrive.
 */
#include "double_playback.hpp"

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <optional>
#include <string>
#include <vector>

#include "double_log.hpp"
#include "double_tasks.hpp"
#include "shell/win32/webview2/text.hpp"

namespace mirvo::webview2::double_runtime {
namespace {

// State shared by every step: lines holds the script without blank and comment lines, next indexes
// the command to play, and loaded marks that the script has already been looked for.
struct Playback {
  std::vector<std::string> lines;
  std::size_t next = 0;
  bool loaded = false;
  // True from the first scheduled step until a step finds no web view, the script ends or a
  // browser exit stops it; while true, on_host_navigated does not start a second chain of steps.
  bool running = false;
  // Web views that the host is expected to create in place of the current
  // one; playback resumes with the last of them.
  int replacements_expected = 0;
  // The web view that steps act on. Only on_host_navigated replaces it, and it holds its own
  // reference so queued steps can still use it.
  ComPtr<WebView> web_view;
};

// One instance for the whole process, built on first use.
Playback& playback() {
  static Playback state;
  return state;
}

// The commands of a script file, or nothing when it cannot be read.
std::optional<std::vector<std::string>> read_commands(const wchar_t* path) {
  // Read in binary, so that "\r\n" endings reach the split below intact and are trimmed there.
  FILE* file = _wfopen(path, L"rb");
  if (!file) return std::nullopt;
  std::string content;
  char buffer[4096];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) content.append(buffer, got);
  std::fclose(file);
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Splits on '\n', and a last line without one still counts. For "a\r\n\r\n# note\nb" the pieces
  // are "a", "" (dropped as blank), "# note" (dropped as a comment) and "b", which gives {"a",
  // "b"}.
  while (start < content.size()) {
    auto end = content.find('\n', start);
    if (end == std::string::npos) end = content.size();
    std::string line = content.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] != '#') lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

void load_script(Playback& state) {
  // Set before anything can fail, so a missing variable or unreadable file is not looked for a
  // second time.
  state.loaded = true;
  wchar_t path[MAX_PATH * 2];
  const DWORD length = GetEnvironmentVariableW(L"MIRVO_WEBVIEW2_DOUBLE_SCRIPT", path, MAX_PATH * 2);
  // GetEnvironmentVariableW returns 0 when the variable is absent, and the needed size, which is
  // at least the buffer's, when the path does not fit. Either way the script stays empty, and the
  // first step logs script_end.
  if (length == 0 || length >= MAX_PATH * 2) return;
  auto lines = read_commands(path);
  if (!lines) {
    log_event("script_missing");
    return;
  }
  state.lines = std::move(*lines);
}

// Declared ahead because schedule_next_step and continue_from refer to it before its definition.
void run_next_step();

// A real input of the user as the session counts it (GetLastInputInfo): a
// mouse move by nothing, queued as hardware input. The pause keeps the next
// input's tick apart from this one's.
void play_input() {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = MOUSEEVENTF_MOVE;
  // sent is 1 when the event was queued; it is logged with the session's last-input tick so a test
  // can see whether the input counted.
  const UINT sent = SendInput(1, &input, sizeof input);
  Sleep(20);
  LASTINPUTINFO last{};
  last.cbSize = sizeof last;
  GetLastInputInfo(&last);
  log_event("input", {{"sent", std::to_string(sent)}, {"tick", std::to_string(last.dwTime)}});
}

// Two numbers, "N VALUE", of a fault command.
bool read_count_and_value(const std::wstring& argument, int& count, int& value) {
  // True only when both numbers parse. "2 500" gives 2 and 500. "2" alone fails, and the fault
  // command then matches no branch of arm_fault.
  return std::swscanf(argument.c_str(), L"%d %d", &count, &value) == 2;
}

// Commands that only arm what happens to later navigations; at the head of
// the script they apply to the host's first navigation too.
bool arm_fault(const std::string& command, const std::wstring& argument) {
  // Writes into the faults() record that navigation completion consumes. A fail_navigations or
  // answer_navigations line whose numbers do not parse returns false, which ends
  // arm_leading_faults there, and run_next_step later logs it as a script_error.
  int count = 0;
  int value = 0;
  if (command == "fail_navigations" && read_count_and_value(argument, count, value)) {
    faults().failing_navigations = count;
    faults().failure_status = COREWEBVIEW2_WEB_ERROR_STATUS(value);
  } else if (command == "answer_navigations" && read_count_and_value(argument, count, value)) {
    faults().answered_navigations = count;
    faults().answer_status = value;
  } else if (command == "stall_navigations") {
    // wcstol gives 0 for text that is not a number, which leaves no navigation stalled.
    faults().stalled_navigations = int(std::wcstol(argument.c_str(), nullptr, 10));
  } else if (command == "browser_exit_delay") {
    faults().browser_exit_delay_ms = unsigned(std::wcstoul(argument.c_str(), nullptr, 10));
  } else {
    return false;
  }
  return true;
}

void split(const std::string& line, std::string& command, std::wstring& argument) {
  const auto space = line.find(' ');
  command = line.substr(0, space);
  argument = space == std::string::npos ? L"" : to_utf16(line.substr(space + 1));
}

// Moves next past the run of fault commands at the head, so run_next_step does not apply them a
// second time; it stops at the first command of any other kind.
void arm_leading_faults(Playback& state) {
  std::string command;
  std::wstring argument;
  while (state.next < state.lines.size()) {
    split(state.lines[state.next], command, argument);
    if (!arm_fault(command, argument)) return;
    ++state.next;
  }
}

// Each step runs from the task queue rather than by direct recursion, so the current step and the
// host's handlers return before the next command plays.
void schedule_next_step() { post_task(run_next_step); }

// Polls for the file of a `continue_from` command; its commands go in where
// that command stood. The test writes the file under another name and renames
// it, so an existing file is complete.
void continue_from(std::wstring path) {
  // While the file is missing, the call re-posts itself and retries on a later queue tick. No step
  // is scheduled meanwhile, but running stays true, so a host navigation cannot start a parallel
  // chain.
  auto lines = read_commands(path.c_str());
  if (!lines) {
    post_task([path = std::move(path)] { continue_from(path); });
    return;
  }
  auto& state = playback();
  // next already points past the continue_from line, so the new commands play right after it and
  // before any lines that followed it.
  state.lines.insert(state.lines.begin() + std::ptrdiff_t(state.next), lines->begin(), lines->end());
  log_event("continued", {{"path", utf8(path.c_str())}, {"commands", std::to_string(lines->size())}});
  schedule_next_step();
}

void run_next_step() {
  auto& state = playback();
  // A step with no web view has nothing to act on. Clearing running lets the next
  // on_host_navigated start playback again.
  if (!state.web_view) {
    state.running = false;
    return;
  }
  // Ending clears running, so a later replacement web view reaching on_host_navigated schedules a
  // step that logs script_end again.
  if (state.next >= state.lines.size()) {
    state.running = false;
    log_event("script_end");
    return;
  }
  const std::string line = state.lines[state.next++];
  std::string command;
  std::wstring argument;
  split(line, command, argument);
  WebView& web_view = *state.web_view.get();

  // Fault commands are armed by the test itself; this empty branch only keeps them from reaching
  // the comparisons below and the final script_error.
  if (arm_fault(command, argument)) {
  } else if (command == "input") {
    play_input();
  } else if (command == "navigate") {
    // The input comes first, so the session's last-input tick is fresh when the host handles this
    // user navigation.
    play_input();
    web_view.raise_navigation(argument, true, false);
  } else if (command == "navigate_on_activation") {
    web_view.raise_navigation(argument, true, false);
  } else if (command == "navigate_from_script") {
    web_view.raise_navigation(argument, false, false);
  } else if (command == "redirect") {
    web_view.raise_navigation(argument, false, true);
  } else if (command == "message") {
    web_view.raise_message(argument);
  } else if (command == "message_from") {
    // SOURCE is the text before the first space, and TEXT is all the rest, spaces included. An
    // argument with no space is a script error.
    const auto space_in_argument = argument.find(L' ');
    if (space_in_argument == std::wstring::npos) {
      log_event("script_error", {{"line", line}});
    } else {
      web_view.raise_message_from(argument.substr(0, space_in_argument), argument.substr(space_in_argument + 1));
    }
  } else if (command == "page_colours") {
    web_view.set_script_result(argument);
  } else if (command == "new_window") {
    play_input();
    web_view.raise_new_window(argument, true);
  } else if (command == "new_window_on_activation") {
    web_view.raise_new_window(argument, true);
  } else if (command == "new_window_from_script") {
    web_view.raise_new_window(argument, false);
  } else if (command == "resource") {
    web_view.raise_resource_request(argument);
  } else if (command == "frame_navigate") {
    web_view.raise_frame_navigation(argument, WebView::FrameDownload::none);
  } else if (command == "frame_download") {
    web_view.raise_frame_navigation(argument, WebView::FrameDownload::before_completion);
  } else if (command == "frame_download_after_completion") {
    web_view.raise_frame_navigation(argument, WebView::FrameDownload::after_completion);
  } else if (command == "download") {
    web_view.raise_download(argument);
  } else if (command == "context_menu") {
    web_view.raise_context_menu();
  } else if (command == "external_launch" || command == "external_launch_from_script") {
    // The script gives ORIGIN before URI, while raise_external_launch takes the URI first. Only
    // the plain command passes true, marking the request as made on a user gesture.
    const auto space_in_argument = argument.find(L' ');
    if (space_in_argument == std::wstring::npos) {
      log_event("script_error", {{"line", line}});
    } else {
      web_view.raise_external_launch(argument.substr(space_in_argument + 1), argument.substr(0, space_in_argument),
                                     command == "external_launch");
    }
  } else if (command == "render_exit") {
    web_view.raise_process_failure(COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED);
  } else if (command == "render_unresponsive") {
    web_view.raise_process_failure(COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE);
  } else if (command == "browser_exit") {
    // The host's replacement web view after this exit has to be awaited. Clearing running and
    // returning without scheduling leaves playback idle until on_host_navigated adopts it.
    ++state.replacements_expected;
    state.running = false;
    // As the runtime does: every web view hears of the failure first, the
    // environment once all of the browser's processes are gone.
    web_view.raise_process_failure(COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED);
    // The posted task holds its own reference to the environment, so the environment is still
    // alive when the exit is raised.
    auto environment = ComPtr<Environment>::share(&web_view.environment());
    post_task([environment] { environment->raise_browser_exit(); });
    return;
  } else if (command == "fail_environments") {
    // For "3 then_quit", atoi reads 3 and stops at the space. quit_after_failures is set only when
    // the word follows a space.
    const auto words = to_utf8(argument);
    faults().failing_environments = std::atoi(words.c_str());
    faults().quit_after_failures = words.find(" then_quit") != std::string::npos;
  } else if (command == "exit_while_adding_scripts") {
    faults().exit_while_adding_scripts = true;
    // The exit itself comes from AddScriptToExecuteOnDocumentCreated, not from here. Playback
    // therefore keeps going and only counts the replacement web view it should expect.
    ++state.replacements_expected;
  } else if (command == "key") {
    // key VK [ctrl] [shift] [alt]: VK in decimal or 0x hex.
    wchar_t* rest = nullptr;
    // Base 0 accepts decimal, 0x hex or leading-0 octal, and rest points just past the number.
    // "0x41 ctrl alt" gives key 65 with ctrl and alt held and shift not held.
    const auto virtual_key = static_cast<UINT>(std::wcstoul(argument.c_str(), &rest, 0));
    const std::wstring modifiers = rest ? rest : L"";
    // key_pressed is called only when set; otherwise the key is dropped without any log entry.
    if (web_view.key_pressed)
      web_view.key_pressed(virtual_key, modifiers.find(L"ctrl") != std::wstring::npos,
                           modifiers.find(L"shift") != std::wstring::npos,
                           modifiers.find(L"alt") != std::wstring::npos);
  } else if (command == "title") {
    web_view.raise_title(argument);
  } else if (command == "permission" || command == "notification" || command == "silent_notification") {
    const auto space_in_argument = argument.find(L' ');
    if (space_in_argument == std::wstring::npos) {
      log_event("script_error", {{"line", line}});
    } else if (command == "permission") {
      // KIND is a decimal number cast to the enum; text that is not a number becomes 0.
      const auto kind = COREWEBVIEW2_PERMISSION_KIND(std::atoi(to_utf8(argument.substr(0, space_in_argument)).c_str()));
      web_view.raise_permission(argument.substr(space_in_argument + 1), kind);
    } else {
      // TITLE|BODY splits at the first bar: "Hi|a|b" gives title "Hi" and body "a|b". Without a
      // bar, the whole text is the title and the body is empty.
      const std::wstring text = argument.substr(space_in_argument + 1);
      const auto bar = text.find(L'|');
      web_view.raise_notification(argument.substr(0, space_in_argument), text.substr(0, bar),
                                  bar == std::wstring::npos ? L"" : text.substr(bar + 1),
                                  command == "silent_notification");
    }
  } else if (command == "close_notification") {
    web_view.close_last_notification();
  } else if (command == "continue_from") {
    // continue_from schedules the next step itself once its file has been read, so this step must
    // not schedule one too.
    continue_from(argument);
    return;
  } else if (command == "keep_browser_after_close") {
    faults().keep_browser_after_close = true;
  } else if (command == "wait") {
    // The delay only posts the next step, so that step runs on the first queue tick after MS
    // milliseconds have passed.
    post_delayed_task(unsigned(std::wcstoul(argument.c_str(), nullptr, 10)), schedule_next_step);
    return;
  } else if (command == "quit_after") {
    // A thread timer whose capture-free lambda serves as the callback. The callback kills the
    // timer, so it fires once, and playback goes on in the meantime.
    SetTimer(nullptr, 0, UINT(std::atoi(to_utf8(argument).c_str())), [](HWND, UINT, UINT_PTR timer, DWORD) {
      KillTimer(nullptr, timer);
      log_event("quit");
      PostQuitMessage(0);
    });
  } else if (command == "quit") {
    log_event("quit");
    // The next step is still scheduled; whether it runs depends on how soon the host's loop leaves
    // on WM_QUIT.
    PostQuitMessage(0);
  } else {
    log_event("script_error", {{"line", line}});
  }
  schedule_next_step();
}

}  // namespace

// Both Navigate and on_host_navigated call this, and the loaded flag makes every call after the
// first do nothing.
void load_script_once() {
  auto& state = playback();
  if (state.loaded) return;
  load_script(state);
  arm_leading_faults(state);
}

void on_host_navigated(WebView* web_view) {
  load_script_once();
  auto& state = playback();
  // first means no web view has been adopted yet; replacement means a web view of a higher
  // generation. Any other call, such as the same web view navigating again or an older one, is
  // ignored.
  const bool first = !state.web_view;
  const bool replacement = state.web_view && web_view->generation() > state.web_view->generation();
  if (!first && !replacement) return;
  if (replacement && state.replacements_expected == 0)
    log_event("script_error", {{"line", "unexpected new web view"}});
  // An unexpected replacement is logged but still adopted, so playback goes on with the newest web
  // view.
  state.web_view = ComPtr<WebView>::share(web_view);
  // With two replacements expected, the first arrival drops the count to 1 and waits, and the
  // second drops it to 0 and falls through to resume. With none expected, the first test fails and
  // playback resumes at once.
  if (replacement && state.replacements_expected > 0 && --state.replacements_expected > 0) return;
  // If a step is already queued or pending, for example after exit_while_adding_scripts, which
  // leaves playback running, no second chain of steps is started.
  if (!state.running) {
    state.running = true;
    schedule_next_step();
  }
}

}  // namespace mirvo::webview2::double_runtime

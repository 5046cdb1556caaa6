// The narrow API that the program asks of the platform. The program (src/app)
// calls only what is declared here; each backend (src/shell/gtk, src/shell/win32)
// implements it. Events reach the program as plain values.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/url/url.hpp"

namespace mirvo::shell {

struct Error {
  std::string message;
};

// A shell operation's outcome. The type itself is [[nodiscard]], so that
// calls through the virtual interfaces are checked too (g++ 12 does not
// check the attribute on a virtual function): a caller handles the error or
// discards it with (void) and says why.
template <class T = void>
class [[nodiscard]] Result : public std::expected<T, Error> {
 public:
  using std::expected<T, Error>::expected;
  Result() = default;
  Result(std::expected<T, Error> other) : std::expected<T, Error>(std::move(other)) {}
};

struct LogicalSize {
  int width = 0;
  int height = 0;
};

// A rectangle in the desktop's pixels: physical pixels on Windows, GTK's
// application pixels on Linux.
struct PixelRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const PixelRect&) const = default;
};

struct PixelPoint {
  int x = 0;
  int y = 0;
  bool operator==(const PixelPoint&) const = default;
};

// The pixel density that counts as 100 %.
inline constexpr int base_dpi = 96;

// A connected monitor: the part that windows may use (without task bars and
// panels) and its pixel density. GTK's application pixels already follow the
// monitor's scale, so the Linux backend reports base_dpi.
struct MonitorArea {
  PixelRect work_area;
  int dpi = base_dpi;
};

// A window's size and position when neither maximized nor minimized, at the
// density of its monitor, and whether it is maximized. Each backend reads and
// applies it in the same terms (the outer frame on Windows, the client size
// and frame position on GTK).
struct WindowPlacement {
  // Absent where the desktop places windows itself (Wayland).
  std::optional<PixelPoint> position;
  int width = 0;
  int height = 0;
  int dpi = base_dpi;
  bool maximized = false;
  bool operator==(const WindowPlacement&) const = default;
};

// Red, green, blue, alpha bytes, top row first.
struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

// ---- Windows ---------------------------------------------------------------

// How a page asks to leave what the window shows.
enum class NavigationKind {
  top_level,     // the window's top-level document moves (its server redirects included)
  new_window,    // window.open() or a link with a target, from any frame
  external_app,  // the engine would start the program registered for the address's scheme
};

// A page's request to go somewhere, as the engine reports it.
struct Navigation {
  NavigationKind kind = NavigationKind::top_level;
  // As the engine wrote it: it may be an address that the URL parser refuses.
  std::string address;
  // The user's input (a click, a key) that started it; two requests that
  // one input started carry the same number. Nothing when no input did.
  std::optional<std::uint64_t> gesture;
  // The address of the document that started it, as far as the engine says
  // (for a server redirect, the document that started the first request);
  // empty when unknown. It may be cut down to the document's origin.
  std::string initiator;
};

// Decides a request to leave: true lets a top-level navigation go on. New
// windows and other programs never go ahead in the engine; the program hands
// their address to the desktop itself when it may.
using NavigationHandler = std::function<bool(const Navigation& navigation)>;

// Which document of the page asks for something, as far as the engine says.
enum class FrameKind {
  top,      // the window's top-level document
  child,    // a frame inside it at any depth, a fresh document of one, or one of their workers
  unknown,  // the engine does not say
};

struct PageRequester {
  FrameKind frame = FrameKind::unknown;
  // The asking document's address or origin where the engine names it;
  // otherwise the address of the window's top-level document.
  std::string document;
};

// What a page's script may put in front of the user.
enum class PageDialogKind {
  alert,
  confirm,
  prompt,
  before_unload,  // "leave this page?"
  print,          // window.print()
};

// True: the window shows the dialog as the program's own (titled with
// ShellTexts::dialog_title, never an address). False: no dialog; the page gets
// what a dismissed one answers (alert returns, confirm is false, prompt null,
// no print) and a "leave this page?" question lets the page go.
using PageDialogHandler = std::function<bool(const PageRequester& requester, PageDialogKind kind)>;

// The top-level document's title, each time it changes.
using TitleHandler = std::function<void(std::string_view title)>;
// Why a top-level load ended without a page.
enum class LoadFailure {
  network,      // no answer: name resolution, refused or reset connection, time-out, TLS set-up, offline
  certificate,  // the server's certificate was not trusted
  cancelled,    // stopped, or replaced by another load
  refused,      // the navigation rule or the engine's policy refused it
  other,
};

enum class PageEventKind {
  loaded,          // a top-level document arrived; `http_status` is its answer
  load_failed,     // a top-level load ended without a document; see `failure`
  content_gone,    // the process that drew the page ended (crash, killed, out of memory)
  unresponsive,    // the page's process stopped answering; repeated while it hangs
};

struct PageEvent {
  PageEventKind kind = PageEventKind::loaded;
  std::string address;  // the document's whole address, fragment included
  int http_status = 0;  // 0 where the scheme has no status
  LoadFailure failure = LoadFailure::other;
};

// Runs on the UI thread, during the engine's own notification.
using PageEventHandler = std::function<void(const PageEvent& event)>;

// A key press that the page left alone (it did not prevent its default).
// `key` names the key without modifiers: a lower-case letter ("f"), "F3",
// "Escape".
struct Keystroke {
  std::string key;
  bool control = false;
  bool shift = false;
  bool alt = false;
};

// True when the program used the key.
using KeyHandler = std::function<bool(const Keystroke& key)>;
// A question about a key, answered by the program.
using KeyQuestion = std::function<bool(const Keystroke& key)>;

// What the window's page offers the user besides its own content.
enum class PageCommand {
  find,           // opens the find bar over the page
  find_next,      // the next match of the find bar's text (opens the bar when closed)
  find_previous,  // the previous match
  reload,         // loads the document again
  print,          // the print dialog
};

// The find bar's words; the count says how many matches the text has. A
// control's name is what a screen reader says; its tip, what the pointer
// shows and a screen reader reads as its description.
struct FindBarTexts {
  struct Control {
    std::string name;
    std::string tip;
  };
  std::string placeholder;
  std::function<std::string(unsigned matches)> count;
  Control field;
  Control previous;
  Control next;
  Control close;
};

struct WindowDescription {
  std::string label;
  url::Url url;  // loaded as an external page, fragment included
  std::string title;
  LogicalSize inner_size;
  std::optional<LogicalSize> min_inner_size;
  bool centered = false;
  // When set, replaces inner_size and centered; a placement without a
  // position keeps the window centred at that size.
  std::optional<WindowPlacement> placement;
  bool visible = true;
  // Run at the creation of every document, in every frame, before its scripts.
  std::vector<std::string> initialization_scripts;
  NavigationHandler navigation_handler;
  PageDialogHandler dialog_handler;
  TitleHandler title_handler;
  PageEventHandler page_event_handler;
  // For backends whose engine leaves these keys to the program; unset: the
  // engine's own keys only.
  KeyHandler key_handler;
  // Keys after which the program may move the focus once the page has left
  // them alone (Ctrl+F opens the find bar). Typing that arrives while the
  // page decides waits for its answer, then goes to whoever has the focus.
  KeyQuestion typing_waits_for_answer;
  FindBarTexts find_bar_texts;
  // The web view could not be made after create_window had returned (a
  // backend that makes it asynchronously); the window stays empty.
  std::function<void(const Error&)> web_view_failed;
};

class Window {
 public:
  virtual ~Window() = default;
  virtual const std::string& label() const = 0;
  [[nodiscard]] virtual Result<> unminimize() = 0;
  [[nodiscard]] virtual Result<> show() = 0;
  [[nodiscard]] virtual Result<> hide() = 0;
  // Brings the window to the foreground with the keyboard focus.
  [[nodiscard]] virtual Result<> set_focus() = 0;
  // Where the window stands now; nothing when the platform cannot say.
  virtual std::optional<WindowPlacement> placement() const = 0;
  // Loads `address` as the window's document, fragment included.
  [[nodiscard]] virtual Result<> load(const url::Url& address) = 0;
  // Shows `html` in place of the engine's error page for `failed_address`,
  // which stays the window's address. Where the engine keeps its own error
  // page, nothing changes on screen.
  [[nodiscard]] virtual Result<> show_alternate_content(std::string_view html, std::string_view failed_address) = 0;
  // Carries out `command` on the page; an error where the engine does it by
  // itself and offers the program no way in.
  [[nodiscard]] virtual Result<> run_page_command(PageCommand command) = 0;
  // Asks to close the window as its close button does: the window event
  // handler gets the close request.
  [[nodiscard]] virtual Result<> request_close() = 0;
  // Minimizes the window to the taskbar or dock.
  [[nodiscard]] virtual Result<> minimize() = 0;
};

// A one-shot timer of the UI thread. Costs nothing while not armed.
class Timer {
 public:
  virtual ~Timer() = default;
  // Runs `fire` once after `delay`; arming again replaces the pending run.
  virtual void arm(std::chrono::milliseconds delay, std::function<void()> fire) = 0;
  virtual void cancel() = 0;
  // A reading of the monotonic clock the timer counts on; only the difference
  // between two readings means anything.
  virtual std::chrono::steady_clock::time_point now() const = 0;
};

enum class WindowEventKind {
  close_requested,
  moved,
  resized,
  focused,
  unfocused,
  scale_changed,
  theme_changed,
  drag_drop,
  destroyed,
};

struct WindowEvent {
  WindowEventKind kind;
  // Only meaningful for close_requested: the backend keeps the window when set.
  bool close_prevented = false;
  void prevent_close() { close_prevented = true; }
};

// ---- Menus and the tray -----------------------------------------------------

struct MenuItemSpec {
  std::string id;
  std::string text;
  bool enabled = true;
  // A check item when set, with its initial check mark; a plain item otherwise.
  std::optional<bool> checked;
  std::optional<std::string> accelerator;
};

class MenuItem {
 public:
  virtual ~MenuItem() = default;
  virtual const std::string& id() const = 0;
  [[nodiscard]] virtual Result<> set_checked(bool checked) = 0;
};

class Menu {
 public:
  virtual ~Menu() = default;
};

enum class MouseButton { left, right, middle };
enum class ButtonState { up, down };
enum class TrayEventKind { click, double_click, enter, move, leave };

struct TrayEvent {
  TrayEventKind kind = TrayEventKind::click;
  std::string id;
  MouseButton button = MouseButton::left;
  ButtonState state = ButtonState::up;
};

struct MenuEvent {
  std::string id;
};

class Shell;

struct TrayIconDescription {
  std::string id;
  std::string tooltip;
  std::optional<RgbaImage> icon;
  std::shared_ptr<Menu> menu;
  bool menu_on_left_click = false;
  bool menu_on_right_click = true;
  std::function<void(Shell&, const MenuEvent&)> on_menu_event;
  std::function<void(Shell&, const TrayEvent&)> on_tray_event;
  // The desktop took the icon in (true) or has no place for it (false: no
  // tray, or the tray went away); called on each change, for backends whose
  // desktop may have no tray.
  std::function<void(Shell&, bool placed)> on_placement;
};

// What the desktop shows of the page's unread messages: a badge on the tray
// and taskbar icon and a count for docks. `shown` false clears all of it.
struct UnreadBadge {
  bool shown = false;
  std::uint64_t count = 0;   // 0 with `shown`: a badge without a number
  std::string label;         // drawn on the badge: "3", "99+", or empty
  std::string description;   // the tray tooltip, also read out by screen readers
};

// ---- Facilities ---------------------------------------------------------------

// When a start-with-system entry runs, in the words the user knows it by.
enum class StartOccasion { windows_start, session_log_in };

// Start at log-on: the Run key and its StartupApproved mark on Windows, an
// XDG autostart entry on Linux. An error text names the cause for a log; the
// program shows none, its menu's check mark shows the state read back.
class StartWithSystem {
 public:
  virtual ~StartWithSystem() = default;
  virtual StartOccasion occasion() const = 0;
  [[nodiscard]] virtual std::expected<bool, std::string> is_enabled() = 0;
  [[nodiscard]] virtual std::expected<void, std::string> enable() = 0;
  [[nodiscard]] virtual std::expected<void, std::string> disable() = 0;
};

// The command line that a log-on start runs: the executable and its arguments.
struct StartupEntry {
  std::string app_name;
  std::string app_path;
  std::vector<std::string> args;
};

// Hands an address to the desktop's default handler.
class UrlOpener {
 public:
  virtual ~UrlOpener() = default;
  [[nodiscard]] virtual Result<> open_url(std::string_view address) = 0;
};

// Per-user settings: named text values. Reading is synchronous and meant for
// start-up; writing returns at once and never waits for the disk.
class SettingsStore {
 public:
  virtual ~SettingsStore() = default;
  // Nothing when the value was never written or cannot be read.
  virtual std::optional<std::string> read(std::string_view name) = 0;
  virtual void write(std::string_view name, std::string value) = 0;
};

// ---- Page bridge --------------------------------------------------------------

// A named command request from a page, after the bridge has checked its key.
struct CommandRequest {
  std::string command;       // for example "plugin:opener|open_url"
  std::string window_label;  // the label the program gave the calling window
  std::string webview_label; // its web view's: one view per window, so the same label
  std::string document_url;  // address of the calling document
  std::string args_json;     // the argument object as JSON text, unparsed
};

// Resolves the page's promise with a JSON value, or rejects it with a text.
using CommandReply = std::expected<std::string, std::string>;

// The program's answer to every command request, unknown commands included:
// the backends add no reply text of their own.
using CommandHandler = std::function<CommandReply(Shell&, const CommandRequest&)>;

// ---- The running application ------------------------------------------------------

// The application handle: what handlers and the set-up step may ask for.
class Shell {
 public:
  virtual ~Shell() = default;

  [[nodiscard]] virtual Result<> create_window(WindowDescription description) = 0;
  virtual Window* find_window(std::string_view label) = 0;

  [[nodiscard]] virtual Result<std::shared_ptr<MenuItem>> create_menu_item(const MenuItemSpec& spec) = 0;
  [[nodiscard]] virtual Result<std::shared_ptr<Menu>> create_menu(std::vector<std::shared_ptr<MenuItem>> items) = 0;
  [[nodiscard]] virtual Result<> create_tray_icon(TrayIconDescription description) = 0;
  // Whether the desktop shows the tray icon now, so that the user has a way
  // back to a hidden window.
  virtual bool tray_icon_placed() const = 0;
  // Kept until the next call; a tray icon created later starts with it.
  [[nodiscard]] virtual Result<> show_unread_badge(const UnreadBadge& badge) = 0;

  virtual const std::optional<RgbaImage>& default_window_icon() const = 0;
  virtual StartWithSystem& start_with_system() = 0;
  virtual UrlOpener& url_opener() = 0;
  virtual SettingsStore& settings() = 0;
  // Every connected monitor, the primary one first.
  virtual std::vector<MonitorArea> monitors() = 0;
  virtual std::unique_ptr<Timer> create_timer() = 0;
  // Fills `bytes` from the system's cryptographically secure random source.
  virtual void fill_random(std::span<std::uint8_t> bytes) = 0;

  // Ends the event loop; the process then exits with `code`.
  virtual void exit(int code) = 0;
};

// ---- Page permissions -----------------------------------------------------------

// What a document may ask the engine for, as the program tells them apart.
enum class PageCapability {
  camera,
  microphone,
  screen,         // screen or window capture
  device_labels,  // the names of the capture devices
  notifications,
  other,          // geolocation, clipboard reading, MIDI, sensors, ...
};

// The program's answer to a document that asks for a capability.
enum class PermissionRuling {
  deny,            // at once, without asking anyone
  allow,           // at once; the desktop may still ask in its own way
  ask_user,        // the user decides
  engine_default,  // whatever the engine does by itself
};

// A question put to the user, in the program's words.
struct PermissionQuestion {
  std::string title;
  std::string text;
  std::string detail;  // a second, smaller paragraph
  std::string allow;  // the button that allows
  std::string deny;   // the button that refuses
};

struct PagePermissions {
  // `origin` is the asking document's origin or any address of it.
  std::function<PermissionRuling(std::string_view origin, PageCapability capability)> rule;
  // For engines that keep no answer of their own: the user's answer about
  // the service's use of `capability`; nothing while the user was not asked.
  std::function<std::optional<bool>(Shell&, PageCapability capability)> remembered;
  std::function<void(Shell&, PageCapability capability, bool allowed)> remember;
  std::function<PermissionQuestion(std::span<const PageCapability> capabilities)> question;
};

// ---- Start-up -----------------------------------------------------------------

// An icon as the platform stores it: 32-bit BGRA rows, top row first, and the
// AND mask (one byte per pixel, 0 = opaque) when the platform keeps one.
struct IconBitmap {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> bgra;  // empty for a monochrome icon
  std::vector<std::uint8_t> mask;
};

// Asset lookup: the decompressed bytes of an embedded file, by key ("/index.html").
using AssetLookup = std::function<std::optional<std::string>(std::string_view key)>;

// Settings applied to the web view once it exists; the backend maps each one to
// its engine's nearest equivalent.
struct WebViewSettings {
  bool status_bar = false;
  bool developer_tools = false;
  bool default_context_menus = true;
  bool zoom_control = false;
  bool pinch_zoom = false;
  bool swipe_navigation = false;
  bool scripts = true;
  bool general_autofill = true;
  bool non_client_region_support = true;
};

// How the web view's engine is started. Each entry point hands its backend the
// per-user data folder.
struct WebViewEnvironment {
  // Extra engine arguments (used where the engine takes a command line).
  std::string browser_arguments;
  std::string target_version;
  WebViewSettings settings;
};

// The words a backend shows of its own (where its engine leaves them to it),
// in the program's language.
struct ShellTexts {
  std::string open_notification;  // a notification's default action
  std::string download_saved;     // the title of the news that a download finished
  std::string download_failed;    // ... that it ended without the file
  std::string save_dialog_title;
  std::string save_button;
  std::string cancel_button;
  // The context menu's entries that save what was clicked.
  std::string save_image_as;
  std::string save_video_as;
  std::string save_audio_as;
  std::string save_link_as;
  // The title of a page's alert, confirm and prompt dialogs.
  std::string dialog_title;
};

// Everything fixed that the application owns from start-up on.
struct AppContext {
  std::string identifier;
  std::string product_name;
  std::string version;
  AssetLookup assets;
  ShellTexts texts;
  std::optional<RgbaImage> default_window_icon;
  WebViewEnvironment web_view_environment;
  // Every page command request, after the bridge has checked its key.
  // Required: create_event_loop refuses a context without it.
  CommandHandler command_handler;
  // The user clicked one of the page's desktop notifications.
  std::function<void(Shell&)> notification_clicked;
  // Whether pages of `origin` ("https://host:port") may show desktop
  // notifications, for backends whose engine asks page by page; unset: none may.
  std::function<bool(std::string_view origin)> notifications_allowed;
  // The system reports that the network is available again (or changed while
  // available); the backend watches only when this is set.
  std::function<void(Shell&)> network_available;
  // Camera, microphone, screen capture and the other capabilities a page asks
  // the engine for. Without a rule, backends deny them all but notifications.
  PagePermissions page_permissions;
  // The system, not the user, ends the program: the Windows session ends,
  // SIGTERM or SIGHUP arrives, the display goes away. The program saves what
  // it keeps; the backend then ends the process, or the system does.
  std::function<void(Shell&)> session_ending;
};

using SetupHandler = std::function<Result<>(Shell&)>;
using WindowEventHandler = std::function<void(Window&, WindowEvent&)>;

// Launch messages between copies: a format tag and its payload bytes.
using LaunchMessageHandler = std::function<void(std::uint64_t tag, std::span<const std::uint8_t> payload)>;

// The primitives of the one-copy-per-session rule; the protocol itself belongs
// to the program.
class InstanceChannel {
 public:
  virtual ~InstanceChannel() = default;
  // True when this launch is the first copy (the named lock did not exist yet).
  virtual bool claim() = 0;
  // First copy: start listening; messages are delivered on the UI thread.
  virtual void listen(LaunchMessageHandler handler) = 0;
  // Second copy: one attempt to find the first copy's listener.
  virtual bool find_first_copy() = 0;
  virtual void wait(std::chrono::milliseconds duration) = 0;
  // Lets the first copy take the foreground, where the platform needs leave.
  virtual void allow_first_copy_foreground() = 0;
  virtual void send(std::uint64_t tag, std::span<const std::uint8_t> payload,
                    std::chrono::milliseconds timeout) = 0;
};

// Start-up is a few calls rather than one because the program, not the
// backend, owns their order (src/app/startup.cpp): create_event_loop, then the
// one-copy decision on instance_channel(), then the install_ calls, then
// run_event_loop, whose `ready` makes the window and the tray. The one-copy
// decision has to come before any window or tray exists, and on Linux a second
// launch ends before GTK and WebKit are loaded at all: there create_event_loop
// only keeps the context, shell() is a stand-in (gtk/deferred_shell.hpp), and
// the GTK module is loaded by the first install_ call. Folding this into one
// call per platform would move the program's one-copy protocol into each
// backend, or call back into the program between the backend's steps.
class Platform {
 public:
  virtual ~Platform() = default;

  // The `platform` value of the page marker: "windows" or "linux".
  virtual std::string_view marker_platform() const = 0;
  // Runs `work` on a new thread with the given stack size and waits for it.
  [[nodiscard]] virtual Result<> run_with_stack(std::size_t stack_bytes, std::function<void()> work) = 0;
  // The executable's icon group at the system's large-icon size, if any.
  virtual std::optional<IconBitmap> load_default_icon() = 0;
  virtual std::string current_directory() = 0;
  [[nodiscard]] virtual Result<std::string> executable_path() = 0;

  // Creates the event loop and the application handle from the context.
  [[nodiscard]] virtual Result<> create_event_loop(AppContext context,
                                     WindowEventHandler window_event_handler) = 0;
  virtual Shell& shell() = 0;
  virtual InstanceChannel& instance_channel() = 0;
  [[nodiscard]] virtual Result<> install_start_with_system(StartupEntry entry) = 0;
  // `page_script` is installed in every document of every web view.
  [[nodiscard]] virtual Result<> install_url_opener(std::string page_script) = 0;

  // Runs the event loop; `ready` runs once when it is ready. Returns the exit code.
  virtual int run_event_loop(std::function<void()> ready) = 0;

  // Exit-time clean-up, then the process ends with `code`.
  [[noreturn]] virtual void exit_process(int code) = 0;
  // Writes one line to standard error and ends at once, without clean-up.
  [[noreturn]] virtual void fail_fast(std::string_view message) = 0;
};

}  // namespace mirvo::shell

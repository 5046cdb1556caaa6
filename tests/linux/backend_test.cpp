// The Linux backend's pieces that need no display: the autostart entry, the
// single-instance channel, download names and starters, the bridge host's rule
// for crediting a request, the dark-preference rule, when the engine's
// compositing is switched off and the settings file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "shell/gtk/autostart_entry.hpp"
#include "shell/gtk/bridge_host.hpp"
#include "shell/gtk/color_scheme.hpp"
#include "shell/gtk/downloads.hpp"
#include "shell/gtk/graphics_probe.hpp"
#include "shell/gtk/guard_channel.hpp"
#include "shell/gtk/instance_channel.hpp"
#include "shell/gtk/key_file_settings.hpp"
#include "shell/gtk/launch_frame.hpp"
#include "shell/gtk/system_random.hpp"
#include "shell/gtk/web_environment.hpp"

namespace mirvo::gtk {
namespace {

// A fresh folder made by g_dir_make_tmp with a unique name from the XXXXXX pattern, removed with
// everything in it when the object goes.
class TempFolder {
 public:
  TempFolder() : path_(GCharPtr(g_dir_make_tmp("mirvo-backend-XXXXXX", nullptr)).get()) {}
  ~TempFolder() {
    // The error_code overload keeps the destructor from throwing when removal fails; the error is
    // dropped.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// An executable file at `path` below `folder`, with its parent folders.
std::string make_program(const std::string& folder, const std::string& path) {
  const std::string full = folder + path;
  std::filesystem::create_directories(std::filesystem::path(full).parent_path());
  // A shell script line, so the program is a real file with content.
  std::ofstream(full) << "#!/bin/sh\n";
  // Sets the mode to owner read, write and execute only, so the file counts as an executable for
  // the entry checks.
  std::filesystem::permissions(full, std::filesystem::perms::owner_all);
  return full;
}

// The whole file as text; a missing file reads as an empty string.
std::string read(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(ExecLine, QuotesByTheDesktopEntryRules) {
  struct Case {
    std::string path;
    std::vector<std::string> args;
    std::string exec;
  };
  const Case cases[] = {
      {"/usr/bin/mirvo", {"--minimized"}, R"("/usr/bin/mirvo" --minimized)"},
      {"/opt/My Apps/mirvo", {"--minimized"}, R"("/opt/My Apps/mirvo" --minimized)"},
      {R"(/odd/"q"$x`b\c)", {}, R"("/odd/\"q\"\$x\`b\\c")"},
      {"/100%/mirvo", {"a b", "50%"}, R"("/100%%/mirvo" "a b" 50%%)"},
  };
  for (const auto& c : cases) EXPECT_EQ(exec_line({"Mirvo", c.path, c.args}), c.exec) << c.path;
}

TEST(AutostartEntry, EnableDisableAndSwitchedOffEntries) {
  TempFolder home;
  // The folder does not exist yet; enabling must create it.
  std::string folder = home.path() + "/autostart";
  std::string path = folder + "/ru.tovrel.mirvo.desktop";
  // A path with a space in it, so the written Exec line has to quote it.
  const std::string program = make_program(home.path(), "/My Apps/mirvo");
  auto entry = make_autostart_entry(folder, "ru.tovrel.mirvo", {"Mirvo", program, {"--minimized"}});

  // A missing entry reads as off, not as an error.
  EXPECT_EQ(entry->is_enabled(), false);
  EXPECT_TRUE(entry->disable());  // nothing to remove is no error
  ASSERT_TRUE(entry->enable());
  EXPECT_EQ(entry->is_enabled(), true);
  // The key file doubles the backslashes of the Exec quoting.
  EXPECT_EQ(read(path),
            "[Desktop Entry]\nType=Application\nName=Mirvo\nExec=\"" + program + "\" --minimized\n"
            "Icon=ru.tovrel.mirvo\nX-GNOME-Autostart-enabled=true\n");

  // Each line switches a present entry off; enabling again must overwrite it so the entry reads as
  // on.
  for (const char* off : {"Hidden=true\n", "X-GNOME-Autostart-enabled=false\n"}) {
    ASSERT_TRUE(g_file_set_contents(path.c_str(), (std::string("[Desktop Entry]\nType=Application\n") + off).c_str(),
                                    -1, nullptr));
    EXPECT_EQ(entry->is_enabled(), false) << off;
    ASSERT_TRUE(entry->enable());
    EXPECT_EQ(entry->is_enabled(), true) << off;
  }
  // A file that does not parse is an error rather than off, yet disabling still removes it.
  ASSERT_TRUE(g_file_set_contents(path.c_str(), "not a key file", -1, nullptr));
  EXPECT_FALSE(entry->is_enabled().has_value());
  ASSERT_TRUE(entry->disable());
  EXPECT_FALSE(g_file_test(path.c_str(), G_FILE_TEST_EXISTS));
}

// The entry is read back through GIO, as a session start reads it: a path
// it cannot carry is refused with a reason and leaves no entry behind.
TEST(AutostartEntry, EnablesOnlyWhatGioReadsBackAsTheSameCommand) {
  struct Case {
    std::string path;  // below the temporary folder
    bool create;       // whether the program exists
    std::vector<std::string> args;
    std::string error;  // empty when enabling works
  };
  // Tabs, quotes, shell characters and Cyrillic pass; a % in the path and bytes that are not UTF-8
  // in path or argument are refused; a missing program is refused because the entry no longer
  // loads.
  const Case cases[] = {
      {"/My Apps/mirvo", true, {"--minimized"}, ""},
      {R"(/odd/"q"$x`b\c/mirvo)", true, {"--minimized"}, ""},
      {"/tab\there/mirvo", true, {"--minimized"}, ""},
      {"/кириллица/mirvo", true, {"--minimized", "50%"}, ""},
      {"/100%/mirvo", true, {"--minimized"}, "cannot carry the '%'"},
      {"/%u/mirvo", true, {}, "cannot carry the '%'"},
      {"/bad\xFF/mirvo", true, {"--minimized"}, "not UTF-8"},
      {"/fine/mirvo", true, {"\xC3("}, "not UTF-8"},
      {"/missing/mirvo", false, {"--minimized"}, "does not load as a desktop entry"},
  };
  for (const auto& c : cases) {
    TempFolder home;
    const std::string folder = home.path() + "/autostart";
    // For a missing program nothing is created, only the path is built.
    const std::string program = c.create ? make_program(home.path(), c.path) : home.path() + c.path;
    auto entry = make_autostart_entry(folder, "ru.tovrel.mirvo", {"Mirvo", program, c.args});
    auto enabled = entry->enable();
    if (c.error.empty()) {
      EXPECT_TRUE(enabled) << c.path << ": " << enabled.error();
      EXPECT_EQ(entry->is_enabled(), true) << c.path;
    } else {
      ASSERT_FALSE(enabled) << c.path;
      EXPECT_NE(enabled.error().find(c.error), std::string::npos) << c.path << ": " << enabled.error();
      // A refused enable leaves no entry behind.
      EXPECT_EQ(entry->is_enabled(), false) << c.path;
    }
  }
}

TEST(AutostartEntry, ErrorsComeBackAsTexts) {
  TempFolder home;
  // A file where the folder should be.
  std::string folder = home.path() + "/autostart";
  // An empty file takes the folder's name, so creating the folder has to fail.
  ASSERT_TRUE(g_file_set_contents(folder.c_str(), "", -1, nullptr));
  auto entry = make_autostart_entry(folder, "ru.tovrel.mirvo", {"Mirvo", "/usr/bin/mirvo", {"--minimized"}});
  auto enabled = entry->enable();
  ASSERT_FALSE(enabled);
  // The error text names the folder that could not be made.
  EXPECT_NE(enabled.error().find(folder), std::string::npos) << enabled.error();
}

// Binary mode writes the bytes as given, with no newline translation.
void write_file(const std::string& path, std::string_view bytes) { std::ofstream(path, std::ios::binary) << bytes; }

TEST(KeyFileSettings, ABrokenLineCostsOnlyItselfAndTheOriginalIsKeptBeforeTheFirstWrite) {
  // The MainWindow value itself holds '=', so only the first '=' on a line may split key from
  // value.
  const std::string good = "microphone-access=denied\ncamera-access=denied\nMainWindow=x=1 y=2\n";
  struct Case {
    std::string name, file;
  };
  const Case cases[] = {
      {"a line that is not key=value", "[Mirvo]\nmicrophone-access=denied\nnot a setting\ncamera-access=denied\n"
                                       "MainWindow=x=1 y=2\n"},
      {"a key before any group", "stray=1\n[Mirvo]\n" + good},
      {"a broken group header and its keys", "[Mirvo]\n" + good + "[Other\nlost=1\n"},
      {"a key with a bad name", "[Mirvo]\nmicrophone-access=denied\n[bad]=1\ncamera-access=denied\n"
                                "MainWindow=x=1 y=2\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const std::string path = folder.path() + "/settings.ini";
    write_file(path, c.file);
    // A stale copy from before; the first write must replace it with the broken original.
    write_file(path + ".unreadable", "an older copy");
    // stderr is captured to count the log lines that saving produces.
    testing::internal::CaptureStderr();
    {
      KeyFileSettings settings(folder.path(), "settings.ini");
      EXPECT_EQ(settings.read("microphone-access"), "denied");
      EXPECT_EQ(settings.read("camera-access"), "denied");
      EXPECT_EQ(settings.read("MainWindow"), "x=1 y=2");
      // Nothing is touched until something is saved.
      EXPECT_EQ(read(path), c.file);
      // Two writes, yet the log holds one line below: the original is set aside only once.
      settings.write("MainWindow", "x=5 y=6");
      settings.write("camera-access", "allowed");
    }
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(read(path + ".unreadable"), c.file);
    // One line in the log, naming where the original went.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_NE(log.find(path + ".unreadable"), std::string::npos) << log;
    // A fresh reader sees the good values kept and the written ones changed; the broken lines are
    // gone.
    KeyFileSettings again(folder.path(), "settings.ini");
    EXPECT_EQ(again.read("microphone-access"), "denied");
    EXPECT_EQ(again.read("camera-access"), "allowed");
    EXPECT_EQ(again.read("MainWindow"), "x=5 y=6");
  }
}

TEST(KeyFileSettings, AReadableFileIsRewrittenInPlaceWithNothingKeptAside) {
  TempFolder folder;
  const std::string path = folder.path() + "/settings.ini";
  // A comment line, which the rewrite must keep at the start of the file.
  write_file(path, "# kept\n[Mirvo]\nmicrophone-access=denied\n");
  testing::internal::CaptureStderr();
  {
    KeyFileSettings settings(folder.path(), "settings.ini");
    settings.write("MainWindow", "x=5 y=6");
  }
  // A readable file is rewritten with nothing logged.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_FALSE(std::filesystem::exists(path + ".unreadable"));
  EXPECT_TRUE(read(path).starts_with("# kept\n")) << read(path);
  KeyFileSettings again(folder.path(), "settings.ini");
  EXPECT_EQ(again.read("microphone-access"), "denied");
  EXPECT_EQ(again.read("MainWindow"), "x=5 y=6");
}

TEST(KeyFileSettings, AFileThatCannotBeKeptAsideIsNotReplaced) {
  TempFolder folder;
  const std::string path = folder.path() + "/settings.ini";
  const std::string broken = "[Mirvo]\nmicrophone-access=denied\nnot a setting\n";
  write_file(path, broken);
  // A folder with something in it where the copy would go: the rename fails.
  std::filesystem::create_directories(path + ".unreadable/inside");
  testing::internal::CaptureStderr();
  {
    KeyFileSettings settings(folder.path(), "settings.ini");
    settings.write("MainWindow", "x=5 y=6");
  }
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(read(path), broken);
  EXPECT_NE(log.find("it is left as it is"), std::string::npos) << log;
}

TEST(DownloadPath, NeverOverwrites) {
  // Existing names the rule must step around, including the fallback name "download" and a
  // dotfile.
  std::set<std::string> existing = {"/d/report.pdf", "/d/report (1).pdf", "/d/.bashrc", "/d/download"};
  auto exists = [&](const std::string& path) { return existing.contains(path); };
  struct Case {
    std::string suggested, path;
  };
  // Directory parts are dropped ("../../etc/passwd" gives passwd); an empty or ".." name falls
  // back to download, which exists, so " (1)" is added; leading dots and spaces go, so "dir/..
  // .profile.sh" gives profile.sh; ".report.pdf" becomes report.pdf, whose (1) is taken too, so
  // (2); control characters become '_'.
  const Case cases[] = {
      {"report.pdf", "/d/report (2).pdf"}, {"new.tar.gz", "/d/new.tar.gz"},
      {"../../etc/passwd", "/d/passwd"},   {"", "/d/download (1)"},
      {"..", "/d/download (1)"},
      // Never a hidden file, and never the dotfile that is already there.
      {".bashrc", "/d/bashrc"},            {"dir/.. .profile.sh", "/d/profile.sh"},
      {".report.pdf", "/d/report (2).pdf"}, {"line\nbreak\x7f.txt", "/d/line_break_.txt"},
  };
  for (const auto& c : cases) EXPECT_EQ(unique_download_path("/d", c.suggested, exists), c.path) << c.suggested;
}

// The request's headers become the rule's facts unchanged: the Referer is
// the initiator, Sec-Fetch-Dest tells the top-level document from the rest.
// Who may download is the program's question (tests/unit/app/download_rule_test.cpp).
TEST(DownloadStarter, TheRequestsHeadersAreReportedAsTheEngineWroteThem) {
  using shell::FrameKind;
  struct Case {
    const char* referer;
    const char* fetch_destination;
    FrameKind frame;
    std::string_view initiator;
  };
  // No Sec-Fetch-Dest gives unknown, "document" gives top and any other value gives child; a
  // missing Referer gives an empty initiator.
  const Case cases[] = {
      {"https://chat.example/rooms/1", nullptr, FrameKind::unknown, "https://chat.example/rooms/1"},
      {"https://chat.example/", "document", FrameKind::top, "https://chat.example/"},
      {"https://chat.example/", "iframe", FrameKind::child, "https://chat.example/"},
      {"https://other.example/frame", "embed", FrameKind::child, "https://other.example/frame"},
      {nullptr, nullptr, FrameKind::unknown, ""},
      {nullptr, "document", FrameKind::top, ""},
  };
  for (const auto& c : cases) {
    const shell::DownloadStart start = download_start("https://chat.example/files/1", c.referer, c.fetch_destination);
    EXPECT_EQ(start.address, "https://chat.example/files/1");
    EXPECT_EQ(start.frame, c.frame) << (c.fetch_destination ? c.fetch_destination : "(none)");
    EXPECT_EQ(start.initiator, c.initiator);
  }
}

TEST(BridgeHost, OnlyTheTopLevelDocumentOfTheIsolatedWorldIsCreditedInTheWindowsName) {
  constexpr char key[] = "0123456789abcdef0123456789abcdef";
  // Builds a message with the given key, id 4, a command and its args, then splices in the
  // document part, which may be empty.
  const auto message = [&](std::string_view key_text, std::string_view document) {
    return std::string(R"({"key":")") + std::string(key_text) +
           R"(","id":4,"cmd":"plugin:opener|open_url","args":{"url":"https://x.example/"})" + std::string(document) +
           "}";
  };
  // The window label the caller passes becomes both labels in the credited command.
  const auto credited =
      credited_request(message(key, R"(,"document":{"url":"https://svc/room#c","top":true})"), key, "side-panel");
  ASSERT_TRUE(credited);
  // The id comes back as its JSON text, "4".
  EXPECT_EQ(credited->id, "4");
  EXPECT_EQ(credited->command.command, "plugin:opener|open_url");
  // The labels are the program's, whatever it named the window.
  EXPECT_EQ(credited->command.window_label, "side-panel");
  EXPECT_EQ(credited->command.webview_label, "side-panel");
  // The document's own address decides the grant, not the view's.
  EXPECT_EQ(credited->command.document_url, "https://svc/room#c");
  // The arguments stay as their raw JSON text.
  EXPECT_EQ(credited->command.args_json, R"({"url":"https://x.example/"})");

  struct Case {
    const char* what;
    std::string text;
  };
  // Each of these is refused: a document that is not top-level, no document at all, and a key that
  // is not the expected one.
  const Case refused[] = {
      {"a frame, with the right key", message(key, R"(,"document":{"url":"https://svc/","top":false})")},
      {"no document: not the isolated world's message", message(key, "")},
      {"another key", message("00000000000000000000000000000000", R"(,"document":{"url":"https://svc/","top":true})")},
  };
  for (const auto& c : refused) EXPECT_FALSE(credited_request(c.text, key, "main")) << c.what;
}

TEST(SystemRandom, FillsEveryByteAfreshEachTime) {
  std::array<std::uint8_t, 32> a{}, b{};
  fill_system_random(a);
  fill_system_random(b);
  // Two correct 32-byte fills are equal by chance with odds of 2^-256, as is an all-zero fill, so
  // neither check fails in practice.
  EXPECT_NE(a, b);
  EXPECT_NE(a, decltype(a){});
}

// A dark or light portal answer outweighs both the theme name and the flag; with no preference, a
// dark theme name is enough; with no portal answer the flag decides, as the last two lines show.
TEST(PrefersDark, PortalFirstThenTheme) {
  EXPECT_TRUE(prefers_dark(PortalScheme::dark, "Adwaita", false));
  EXPECT_FALSE(prefers_dark(PortalScheme::light, "Adwaita-dark", true));
  EXPECT_TRUE(prefers_dark(PortalScheme::no_preference, "Adwaita-dark", false));
  EXPECT_TRUE(prefers_dark(std::nullopt, "Adwaita", true));
  EXPECT_FALSE(prefers_dark(std::nullopt, "Adwaita", false));
}

// Runs the default main context until `done` or a second has passed.
template <class Predicate>
bool spin_until(Predicate done) {
  // One second from now; the monotonic clock counts microseconds.
  gint64 deadline = g_get_monotonic_time() + G_USEC_PER_SEC;
  while (!done() && g_get_monotonic_time() < deadline) g_main_context_iteration(nullptr, FALSE);
  // Checked once more, so the caller learns whether `done` held even when the deadline ended the
  // loop.
  return done();
}

// A connection's bytes, read as they arrive: nothing until the last payload
// byte; then, while the sender is connected, a wait for the token part, and
// once it has closed the frame with whatever token came whole; a refusal on a
// header that announces too much.
TEST(LaunchFrame, ReadsAFrameAsItsBytesArrive) {
  // The length is given so the string keeps the NUL inside it instead of stopping there.
  const std::string payload("/home/u\0/usr/bin/mirvo", 22);
  const std::span<const std::uint8_t> payload_bytes(reinterpret_cast<const std::uint8_t*>(payload.data()),
                                                    payload.size());
  // Once without a token and once with one, so both frame shapes are read.
  for (const std::string token : {"", "wayland-token-42"}) {
    const std::vector<std::uint8_t> stream = encode_launch_frame(1543, payload_bytes, token);
    const std::size_t frame_end = launch_frame_header_size + payload.size();
    // For the 16-byte token: header, 22 payload bytes, 4 length bytes and 16 token bytes.
    ASSERT_EQ(stream.size(), frame_end + (token.empty() ? 0 : 4 + token.size()));
    // Every prefix, from no bytes to the whole stream.
    for (std::size_t received = 0; received <= stream.size(); ++received) {
      const auto part = std::span(stream).first(received);
      const auto connected = read_launch_frame(part);
      const auto closed = read_launch_frame(part, Sender::closed);
      // Before the last payload byte a connected sender may still send more, while a closed one
      // has cut the frame short.
      if (received < frame_end) {
        EXPECT_EQ(connected.state, FrameState::incomplete) << received;
        EXPECT_EQ(closed.state, FrameState::refused) << received;
        continue;
      }
      // A connected sender's frame is complete only once a nonempty token has fully arrived; with
      // no token it keeps waiting for the token part.
      const bool all = received == stream.size() && !token.empty();
      EXPECT_EQ(connected.state, all ? FrameState::complete : FrameState::incomplete) << token << " " << received;
      ASSERT_EQ(closed.state, FrameState::complete) << received;
      EXPECT_EQ(closed.tag, 1543u);
      EXPECT_EQ(std::string(closed.payload.begin(), closed.payload.end()), payload);
      // A closed sender's frame keeps its token only when all of it arrived; a partial token is
      // dropped.
      EXPECT_EQ(closed.token, all ? token : "") << received;
    }
  }

  std::vector<std::uint8_t> too_large(launch_frame_header_size, 0);
  // The length field is bytes 8 to 11, little-endian, so 0x10 in byte 10 is 0x100000, which is
  // 2^20.
  too_large[8 + 2] = 0x10;  // length 2^20: the limit itself passes
  EXPECT_EQ(read_launch_frame(too_large).state, FrameState::incomplete);
  // Byte 8 set to 1 makes the length 2^20 + 1, one over the limit.
  too_large[8] = 1;  // one byte more is refused on the header alone
  EXPECT_EQ(read_launch_frame(too_large).state, FrameState::refused);
  // Encoding a payload over the limit gives an empty frame rather than one the reader would
  // refuse.
  EXPECT_TRUE(encode_launch_frame(1543, std::vector<std::uint8_t>(max_launch_payload + 1)).empty());
}

TEST(InstanceChannel, FirstCopyReceivesTheSecondCopysMessage) {
  TempFolder runtime;
  auto first = make_instance_channel(runtime.path(), "ru.tovrel.mirvo");
  // The first claim takes the single-instance lock.
  ASSERT_TRUE(first->claim());
  std::vector<std::pair<std::uint64_t, std::string>> received;
  first->listen([&](std::uint64_t tag, std::span<const std::uint8_t> payload) {
    received.emplace_back(tag, std::string(payload.begin(), payload.end()));
  });
  struct stat info {};
  ASSERT_EQ(::stat((runtime.path() + "/ru.tovrel.mirvo").c_str(), &info), 0);
  // The channel's folder is created readable and enterable by its owner only.
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  auto second = make_instance_channel(runtime.path(), "ru.tovrel.mirvo");
  // A second claim fails while the first holder keeps the lock.
  EXPECT_FALSE(second->claim());
  ASSERT_TRUE(second->find_first_copy());
  // Working directory, program and argument separated by NULs; the length keeps them all.
  std::string payload("/home/u\0/usr/bin/mirvo\0--minimized", 34);
  second->send(1543, {reinterpret_cast<const std::uint8_t*>(payload.data()), payload.size()},
               std::chrono::milliseconds(1000));
  second.reset();  // the sender is gone before the first copy reads
  ASSERT_TRUE(spin_until([&] { return !received.empty(); }));
  EXPECT_EQ(received[0], std::make_pair(std::uint64_t{1543}, payload));

  // The lock goes with its holder; the next first copy re-binds the socket.
  first.reset();
  auto third = make_instance_channel(runtime.path(), "ru.tovrel.mirvo");
  ASSERT_TRUE(third->claim());
  // Between the claim and listen() there is no socket to find.
  EXPECT_FALSE(make_instance_channel(runtime.path(), "ru.tovrel.mirvo")->find_first_copy());
  third->listen([](std::uint64_t, std::span<const std::uint8_t>) {});
  EXPECT_TRUE(make_instance_channel(runtime.path(), "ru.tovrel.mirvo")->find_first_copy());
}

// A folder that already exists with mode 0777 gets no socket in it, yet a second copy still finds
// the first one.
TEST(InstanceChannel, AFolderOthersCanEnterIsNotUsed) {
  TempFolder runtime;
  std::string shared = runtime.path() + "/ru.tovrel.mirvo";
  ASSERT_EQ(g_mkdir(shared.c_str(), 0777), 0);
  ASSERT_EQ(g_chmod(shared.c_str(), 0777), 0);
  auto first = make_instance_channel(runtime.path(), "ru.tovrel.mirvo");
  ASSERT_TRUE(first->claim());
  first->listen([](std::uint64_t, std::span<const std::uint8_t>) {});
  EXPECT_FALSE(g_file_test((shared + "/socket").c_str(), G_FILE_TEST_EXISTS));
  EXPECT_TRUE(make_instance_channel(runtime.path(), "ru.tovrel.mirvo")->find_first_copy());
}

std::vector<std::uint8_t> bytes(std::string_view text) { return {text.begin(), text.end()}; }

// An 8-byte little-endian tag, a 4-byte little-endian length, then the payload: tag 1543 is 0x607,
// so its first bytes are 07 06 00.
std::vector<std::uint8_t> frame(std::uint64_t tag, std::string_view payload) {
  std::vector<std::uint8_t> out(12);
  for (int i = 0; i < 8; ++i) out[i] = static_cast<std::uint8_t>(tag >> (8 * i));
  for (int i = 0; i < 4; ++i) out[8 + i] = static_cast<std::uint8_t>(payload.size() >> (8 * i));
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

// A 4-byte little-endian length, then the token bytes; the length may differ from token.size() to
// build cut-off or oversized tokens.
std::vector<std::uint8_t> token_part(std::uint32_t length, std::string_view token) {
  std::vector<std::uint8_t> out(4);
  for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(length >> (8 * i));
  out.insert(out.end(), token.begin(), token.end());
  return out;
}

// What a first copy hands on: each message, and the token that came just before it.
struct Received {
  std::vector<std::string> events;
  void listen(SocketInstanceChannel& channel) {
    channel.on_activation_token([this](std::string token) { events.push_back("token " + token); });
    channel.listen([this](std::uint64_t tag, std::span<const std::uint8_t> payload) {
      events.push_back(std::to_string(tag) + " " + std::string(payload.begin(), payload.end()));
    });
  }
};

int connect_to(const std::string& path) {
  // Returns -1 when the connection fails; the zeroed address and the size - 1 bound keep sun_path
  // NUL-terminated.
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

TEST(InstanceChannel, TheLaunchersActivationTokenTravelsWithTheMessage) {
  struct Case {
    const char* name;
    const char* wayland_token;
    const char* x11_id;
    std::vector<std::string> expected;
  } cases[] = {
      {"wayland", "wl-token-1", nullptr, {"token wl-token-1", "1543 launch"}},
      {"x11", nullptr, "mirvo-2_TIME1234", {"token mirvo-2_TIME1234", "1543 launch"}},
      {"both, the Wayland one wins", "wl-token-2", "x11-id", {"token wl-token-2", "1543 launch"}},
      {"none", nullptr, nullptr, {"1543 launch"}},
      {"not printable text", "bad token\n", nullptr, {"1543 launch"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder runtime;
    auto first = make_instance_channel(runtime.path(), "ru.tovrel.mirvo");
    ASSERT_TRUE(first->claim());
    Received received;
    received.listen(*first);
    // A null value removes the variable, so each case starts from exactly the environment it
    // names.
    auto set = [](const char* name, const char* value) {
      if (value) g_setenv(name, value, TRUE); else g_unsetenv(name);
    };
    set("XDG_ACTIVATION_TOKEN", c.wayland_token);
    set("DESKTOP_STARTUP_ID", c.x11_id);
    auto second = make_instance_channel(runtime.path(), "ru.tovrel.mirvo");
    ASSERT_TRUE(second->find_first_copy());
    // Sending consumes both variables, as the next two checks show.
    second->send(1543, bytes("launch"), std::chrono::milliseconds(1000));
    // Consumed by the launch that was given it: nothing it starts may reuse it.
    EXPECT_EQ(g_getenv("XDG_ACTIVATION_TOKEN"), nullptr);
    EXPECT_EQ(g_getenv("DESKTOP_STARTUP_ID"), nullptr);
    second.reset();
    // Waits until at least as many events as expected have come, then compares them in order.
    ASSERT_TRUE(spin_until([&] { return received.events.size() >= c.expected.size(); }));
    EXPECT_EQ(received.events, c.expected);
  }
}

TEST(InstanceChannel, OlderAndNewerSendersAreUnderstood) {
  struct Case {
    const char* name;
    std::vector<std::vector<std::uint8_t>> writes;  // then the sender closes
    std::vector<std::string> expected;
  } cases[] = {
      {"an older sender: the frame alone", {frame(1543, "old")}, {"1543 old"}},
      {"the token in pieces", {frame(1543, "new"), token_part(5, "to"), bytes("ken")}, {"token token", "1543 new"}},
      {"a token cut off by the sender", {frame(1543, "cut"), token_part(9, "tok")}, {"1543 cut"}},
      {"a token too long to take", {frame(1543, "long"), token_part(1 << 20, "x")}, {"1543 long"}},
      {"a frame cut off", {bytes(std::string_view("\x07\x06\0\0\0\0\0\0\x09\0\0\0abc", 15))}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder runtime;
    auto first = make_instance_channel(runtime.path(), "ru.tovrel.mirvo");
    ASSERT_TRUE(first->claim());
    Received received;
    received.listen(*first);
    int fd = connect_to(runtime.path() + "/ru.tovrel.mirvo/socket");
    ASSERT_GE(fd, 0);
    for (const auto& piece : c.writes) {
      ASSERT_EQ(::write(fd, piece.data(), piece.size()), static_cast<ssize_t>(piece.size()));
      // A few non-blocking iterations after each write let the first copy read the pieces
      // separately.
      for (int i = 0; i < 5; ++i) g_main_context_iteration(nullptr, FALSE);
    }
    ::close(fd);
    // With nothing expected the predicate never holds, so the loop runs the full second, giving
    // any wrong event time to appear.
    spin_until([&] { return received.events.size() >= c.expected.size() && !c.expected.empty(); });
    EXPECT_EQ(received.events, c.expected);
  }
}

TEST(InstanceChannel, AnOlderFirstCopyReadsTheUsualFrameFirst) {
  // An older copy reads the tag, the length and that many bytes, and stops:
  // whatever the new sender adds must come after them.
  TempFolder runtime;
  std::string folder = runtime.path() + "/ru.tovrel.mirvo";
  ASSERT_EQ(g_mkdir(folder.c_str(), 0700), 0);
  // A plain listener standing in for an older first copy that only reads bytes.
  int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, (folder + "/socket").c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(listener, 1), 0);

  // The token makes the sender append a token part after the frame.
  g_setenv("XDG_ACTIVATION_TOKEN", "wl-token", TRUE);
  auto second = make_instance_channel(runtime.path(), "ru.tovrel.mirvo");
  ASSERT_TRUE(second->find_first_copy());
  second->send(1543, bytes(std::string_view("cwd\0arg", 7)), std::chrono::milliseconds(1000));
  second.reset();
  int connection = ::accept(listener, nullptr, nullptr);
  ASSERT_GE(connection, 0);
  std::vector<std::uint8_t> sent;
  std::uint8_t chunk[256];
  // Reads until the sender closes, collecting every byte it sent.
  for (ssize_t got; (got = ::read(connection, chunk, sizeof chunk)) > 0;) sent.insert(sent.end(), chunk, chunk + got);
  ::close(connection);
  ::close(listener);

  auto old_frame = frame(1543, std::string_view("cwd\0arg", 7));
  ASSERT_GE(sent.size(), old_frame.size());
  // The usual frame comes first, byte for byte, and the token part follows it.
  EXPECT_EQ(std::vector<std::uint8_t>(sent.begin(), sent.begin() + old_frame.size()), old_frame);
  EXPECT_EQ(std::vector<std::uint8_t>(sent.begin() + old_frame.size(), sent.end()), token_part(8, "wl-token"));
}

// What the first copy saw when it ran out of descriptors, as its exit status.
enum FirstCopyOutcome { delivered = 0, spun = 1, lost = 2, no_lock = 3 };

// User plus system time of this process, in seconds.
double cpu_seconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Runs the default main loop until a timeout quits it, milliseconds later.
void run_loop_for(guint milliseconds) {
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  g_timeout_add(milliseconds, [](gpointer data) -> gboolean {
    g_main_loop_quit(static_cast<GMainLoop*>(data));
    return G_SOURCE_REMOVE;
  }, loop);
  g_main_loop_run(loop);
  g_main_loop_unref(loop);
}

// Runs in a child process: listens as the first copy with no descriptor left
// for accept(), tells the parent through `ready`, and checks that the waiting
// connection costs no CPU and is taken once descriptors are back.
FirstCopyOutcome first_copy_out_of_descriptors(const std::string& runtime, int ready) {
  auto first = make_instance_channel(runtime, "ru.tovrel.mirvo");
  if (!first->claim()) return no_lock;
  bool received = false;
  first->listen([&](std::uint64_t, std::span<const std::uint8_t>) { received = true; });
  // accept() gets the lowest free descriptor; a limit at that number refuses it.
  int lowest_free = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  ::close(lowest_free);
  rlimit original{};
  ::getrlimit(RLIMIT_NOFILE, &original);
  rlimit tight = original;
  // A soft limit equal to that number refuses it: with 5 free, only descriptors 0 to 4 are
  // allowed.
  tight.rlim_cur = static_cast<rlim_t>(lowest_free);
  ::setrlimit(RLIMIT_NOFILE, &tight);
  (void)!::write(ready, "r", 1);

  double before = cpu_seconds();
  run_loop_for(500);
  // More than 0.15 s of CPU in the 0.5 s run means the channel kept retrying accept() instead of
  // pausing.
  if (cpu_seconds() - before > 0.15) return spun;
  ::setrlimit(RLIMIT_NOFILE, &original);
  // With the limit back, the paused connection has two seconds to be taken.
  gint64 deadline = g_get_monotonic_time() + 2 * G_USEC_PER_SEC;
  while (!received && g_get_monotonic_time() < deadline) g_main_context_iteration(nullptr, TRUE);
  return received ? delivered : lost;
}

TEST(InstanceChannel, OutOfDescriptorsPausesAcceptingAndTakesTheMessageLater) {
  TempFolder runtime;
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  // The child plays the first copy, so the lowered descriptor limit touches only its process.
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(ready[0]);
    ::_exit(first_copy_out_of_descriptors(runtime.path(), ready[1]));
  }
  ::close(ready[1]);
  char byte = 0;
  // Blocks until the child is ready, so the message is sent while accept() cannot succeed.
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  ::close(ready[0]);
  auto second = make_instance_channel(runtime.path(), "ru.tovrel.mirvo");
  ASSERT_TRUE(second->find_first_copy());
  std::string payload = "launch";
  second->send(1543, {reinterpret_cast<const std::uint8_t*>(payload.data()), payload.size()},
               std::chrono::milliseconds(1000));
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), delivered) << "1: accepting spun, 2: the message was lost, 3: no lock";
}

TEST(SpellChecking, TheLocalesLanguagesThenEnglish) {
  using Names = std::vector<std::string>;
  // With no English in the list, en_US and en_GB are added at the end.
  EXPECT_EQ(spell_checking_languages(Names{"ru_RU", "ru"}), (Names{"ru_RU", "ru", "en_US", "en_GB"}));
  // "en" names no installed dictionary; a regional English one does.
  EXPECT_EQ(spell_checking_languages(Names{"ru_RU", "ru", "en"}), (Names{"ru_RU", "ru", "en", "en_US", "en_GB"}));
  // A regional English name already in the list means nothing is added.
  EXPECT_EQ(spell_checking_languages(Names{"de_DE", "en_GB", "en"}), (Names{"de_DE", "en_GB", "en"}));
  EXPECT_EQ(spell_checking_languages(Names{}), (Names{"en_US", "en_GB"}));
}

// Compositing stays on with a real GPU render node and a local display; it is switched off with no
// render node, with only the software ones vgem and vkms, when software OpenGL is forced, or on an
// X display with a host part, except under Wayland and the unix: form.
TEST(CompositingOff, CompositesWithOpenGlOnlyWhereAGpuDrawsLocally) {
  // Names for the expected column: false leaves the engine's own choice.
  constexpr bool engine_default = false, off = true;
  struct Case {
    const char* what;
    GraphicsFacts facts;
    bool expected;
  };
  const Case cases[] = {
      {"a GPU on a local X display", {":0", false, false, {"i915"}}, engine_default},
      {"a GPU under Wayland", {"", true, false, {"amdgpu"}}, engine_default},
      {"a GPU, Wayland with an X display on another host", {"host:0", true, false, {"amdgpu"}}, engine_default},
      {"X through its Unix socket path", {"unix:0", false, false, {"i915"}}, engine_default},
      {"one real GPU beside a virtual one", {":0", false, false, {"vgem", "nouveau"}}, engine_default},
      {"no render node at all", {":0", false, false, {}}, off},
      {"only software render nodes", {":1", false, false, {"vgem", "vkms"}}, off},
      {"software OpenGL forced", {":0", false, true, {"i915"}}, off},
      {"an ssh-forwarded display", {"localhost:10.0", false, false, {"i915"}}, off},
      {"a display on another host", {"office.example:0", false, false, {"radeon"}}, off},
  };
  for (const auto& c : cases) EXPECT_EQ(compositing_off(c.facts), c.expected) << c.what;
}

// The web process's end of a guard socket, driven by hand: what a healthy
// guard and a compromised renderer can write to the program.
class FakeWebProcess {
 public:
  // A connected socket pair: this object keeps one end and hands the other to the guard channel.
  FakeWebProcess() {
    int ends[2];
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    ours_ = UniqueFd(ends[0]);
    program_end_ = UniqueFd(ends[1]);
  }
  // Moves the end out, so the program's end can be taken only once.
  UniqueFd take_program_end() { return std::move(program_end_); }

  void write_bytes(const void* data, std::size_t size) {
    // MSG_NOSIGNAL turns a write to a closed peer into an error instead of SIGPIPE.
    ASSERT_EQ(::send(ours_.get(), data, size, MSG_NOSIGNAL), static_cast<ssize_t>(size));
  }
  void write_header(std::uint32_t length, navigation_guard::Kind kind = navigation_guard::Kind::first_request) {
    // The header is sent as the struct's raw bytes, so its layout is the wire format the program
    // reads.
    const navigation_guard::QueryHeader header{page_id, length, kind};
    write_bytes(&header, sizeof header);
  }
  void ask(const std::string& address) {
    write_header(static_cast<std::uint32_t>(address.size()));
    write_bytes(address.data(), address.size());
  }
  // The answer, or the end of the socket (0) once the program has cut us off.
  char answer() {
    char answer = 0;
    while (true) {
      // Non-blocking, so between tries the main loop can run and the program can answer.
      const ssize_t got = ::recv(ours_.get(), &answer, 1, MSG_DONTWAIT);
      if (got == 1) return answer;
      if (got == 0) return 0;
      g_main_context_iteration(nullptr, TRUE);  // the program's main loop answers in between
    }
  }

  static constexpr std::uint64_t page_id = 7;

 private:
  UniqueFd ours_;
  UniqueFd program_end_;
};

struct GuardChannelTest : ::testing::Test {
  // Short, so that the stalled peer's test does not sit out the real limit;
  // nothing here depends on how long it is.
  static constexpr std::chrono::milliseconds stall_limit{200};

  // The decision callback records each address and lets go only of page 7's addresses under the
  // service prefix; the end callback records how each channel ended.
  std::unique_ptr<GuardChannel> open(FakeWebProcess& process) {
    return std::make_unique<GuardChannel>(
        process.take_program_end(),
        [this](std::uint64_t page, navigation_guard::Kind, const std::string& address) {
          asked.push_back(address);
          return page == FakeWebProcess::page_id && address.starts_with("https://service.example/");
        },
        [this](GuardChannel&, GuardChannel::End end) { ends.push_back(end); }, stall_limit);
  }

  std::vector<std::string> asked;
  std::vector<GuardChannel::End> ends;
};

TEST_F(GuardChannelTest, AHealthyGuardIsAnsweredQueryByQueryEvenInPieces) {
  FakeWebProcess process;
  auto channel = open(process);
  process.ask("https://service.example/chat");
  EXPECT_EQ(process.answer(), navigation_guard::let_go);
  process.ask("https://other.example/");
  EXPECT_EQ(process.answer(), navigation_guard::refuse);
  // A query split across writes is put together before it is answered.
  const std::string address = "https://service.example/" + std::string(5000, 'a');
  process.write_header(static_cast<std::uint32_t>(address.size()));
  process.write_bytes(address.data(), 10);
  g_main_context_iteration(nullptr, FALSE);
  process.write_bytes(address.data() + 10, address.size() - 10);
  EXPECT_EQ(process.answer(), navigation_guard::let_go);
  EXPECT_EQ(asked, (std::vector<std::string>{"https://service.example/chat", "https://other.example/", address}));
  EXPECT_TRUE(ends.empty());
}

TEST_F(GuardChannelTest, APeerThatStallsOrSendsNonsenseIsCutOffWhileOthersAreStillAnswered) {
  FakeWebProcess healthy;
  auto healthy_channel = open(healthy);
  struct Case {
    const char* what;
    std::function<void(FakeWebProcess&)> send;
  };
  // The first two cases stall and must hit the stall limit; the others send a length over the
  // bound, a kind that does not exist or text that is no header.
  const Case cases[] = {
      {"half a header, then nothing", [](FakeWebProcess& p) { p.write_bytes("\x07\0\0", 3); }},
      {"a header, then no address", [](FakeWebProcess& p) { p.write_header(40); }},
      {"a length past the bound",
       [](FakeWebProcess& p) { p.write_header(navigation_guard::longest_address + 1); }},
      {"a length of 64 MiB", [](FakeWebProcess& p) { p.write_header(64u << 20); }},
      {"a kind that does not exist",
       [](FakeWebProcess& p) { p.write_header(4, static_cast<navigation_guard::Kind>(9)); }},
      {"garbage", [](FakeWebProcess& p) { p.write_bytes("GET / HTTP/1.1\r\nHost: x\r\n\r\n", 27); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case expects exactly one end, the rogue's.
    ends.clear();
    FakeWebProcess rogue;
    auto rogue_channel = open(rogue);
    c.send(rogue);
    // While the rogue waits to be cut off, the main loop goes on: the healthy
    // guard's query is answered meanwhile.
    healthy.ask("https://service.example/again");
    // The healthy channel's query is answered while the rogue is still waiting to be cut off.
    EXPECT_EQ(healthy.answer(), navigation_guard::let_go);
    // Cut off: the socket closes, and the rogue's query gets no answer.
    EXPECT_EQ(rogue.answer(), 0);
    EXPECT_EQ(ends, std::vector<GuardChannel::End>{GuardChannel::End::cut_off});
  }
  healthy.ask("https://service.example/last");
  EXPECT_EQ(healthy.answer(), navigation_guard::let_go);
}

TEST_F(GuardChannelTest, AnAddressWithANulInItIsRefusedAndAGoneProcessEndsQuietly) {
  FakeWebProcess process;
  auto channel = open(process);
  // 47 bytes including the NUL: the prefix matches the service, yet the address is refused.
  process.ask(std::string("https://service.example/\0https://other.example/", 47));
  EXPECT_EQ(process.answer(), navigation_guard::refuse);
  FakeWebProcess closing;
  auto closing_channel = open(closing);
  // Assigning a new process destroys the old one's ends, so the program sees the peer close.
  closing = FakeWebProcess();  // its end closes
  while (ends.empty()) g_main_context_iteration(nullptr, TRUE);
  EXPECT_EQ(ends, std::vector<GuardChannel::End>{GuardChannel::End::peer_closed});
}

}  // namespace
}  // namespace mirvo::gtk

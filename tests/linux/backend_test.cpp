// The Linux backend's pieces that need no display: the autostart entry, the
// single-instance channel, download names and starters, the bridge host's rule
// for crediting a request, and the dark-preference rule.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "shell/gtk/autostart_entry.hpp"
#include "shell/gtk/bridge_host.hpp"
#include "shell/gtk/color_scheme.hpp"
#include "shell/gtk/downloads.hpp"
#include "shell/gtk/instance_channel.hpp"

namespace mirvo::gtk {
namespace {

class TempFolder {
 public:
  TempFolder() : path_(g_dir_make_tmp("mirvo-backend-XXXXXX", nullptr)) {}
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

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
  std::string folder = home.path() + "/autostart";
  std::string path = folder + "/ru.tovrel.mirvo.desktop";
  auto entry = make_autostart_entry(folder, "ru.tovrel.mirvo", {"Mirvo", "/opt/My Apps/mirvo", {"--minimized"}});

  EXPECT_EQ(entry->is_enabled(), false);
  EXPECT_TRUE(entry->disable());  // nothing to remove is no error
  ASSERT_TRUE(entry->enable());
  EXPECT_EQ(entry->is_enabled(), true);
  // The key file doubles the backslashes of the Exec quoting.
  EXPECT_EQ(read(path),
            "[Desktop Entry]\nType=Application\nName=Mirvo\nExec=\"/opt/My Apps/mirvo\" --minimized\n"
            "Icon=ru.tovrel.mirvo\nX-GNOME-Autostart-enabled=true\n");

  for (const char* off : {"Hidden=true\n", "X-GNOME-Autostart-enabled=false\n"}) {
    ASSERT_TRUE(g_file_set_contents(path.c_str(), (std::string("[Desktop Entry]\nType=Application\n") + off).c_str(),
                                    -1, nullptr));
    EXPECT_EQ(entry->is_enabled(), false) << off;
    ASSERT_TRUE(entry->enable());
    EXPECT_EQ(entry->is_enabled(), true) << off;
  }
  ASSERT_TRUE(g_file_set_contents(path.c_str(), "not a key file", -1, nullptr));
  EXPECT_FALSE(entry->is_enabled().has_value());
  ASSERT_TRUE(entry->disable());
  EXPECT_FALSE(g_file_test(path.c_str(), G_FILE_TEST_EXISTS));
}

TEST(AutostartEntry, ErrorsComeBackAsTexts) {
  TempFolder home;
  // A file where the folder should be.
  std::string folder = home.path() + "/autostart";
  ASSERT_TRUE(g_file_set_contents(folder.c_str(), "", -1, nullptr));
  auto entry = make_autostart_entry(folder, "ru.tovrel.mirvo", {"Mirvo", "/usr/bin/mirvo", {"--minimized"}});
  auto enabled = entry->enable();
  ASSERT_FALSE(enabled);
  EXPECT_NE(enabled.error().find(folder), std::string::npos) << enabled.error();
}

TEST(DownloadPath, NeverOverwrites) {
  std::set<std::string> existing = {"/d/report.pdf", "/d/report (1).pdf", "/d/.bashrc", "/d/download"};
  auto exists = [&](const std::string& path) { return existing.contains(path); };
  struct Case {
    std::string suggested, path;
  };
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

TEST(DownloadStarter, OnlyTheServicesTopLevelDocumentStartsDownloads) {
  constexpr std::string_view service = "https://chat.example";
  struct Case {
    const char* referer;
    const char* fetch_destination;
    bool allowed;
  };
  const Case cases[] = {
      {"https://chat.example/rooms/1", nullptr, true},        // an <a download> of the service's page
      {"https://chat.example/", "document", true},            // the top-level document's attachment
      {"https://chat.example/", "iframe", false},             // shown in a frame of the service's origin
      {"https://other.example/frame", nullptr, false},        // a frame of another host
      {"https://other.example/frame", "iframe", false},
      {"https://chat.example:8443/", nullptr, false},         // another origin of the same host
      {"http://chat.example/", nullptr, false},
      {"https://chat.example.other.example/", nullptr, false},
      {nullptr, nullptr, false},                              // no-referrer policy or an opaque origin
      {"not a url", nullptr, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(started_by_service(c.referer, c.fetch_destination, service), c.allowed)
        << (c.referer ? c.referer : "(none)") << " " << (c.fetch_destination ? c.fetch_destination : "(none)");
}

TEST(BridgeHost, OnlyTheTopLevelDocumentOfTheIsolatedWorldIsCredited) {
  constexpr char key[] = "0123456789abcdef0123456789abcdef";
  const auto message = [&](std::string_view key_text, std::string_view document) {
    return std::string(R"({"key":")") + std::string(key_text) +
           R"(","id":4,"cmd":"plugin:opener|open_url","args":{"url":"https://x.example/"})" + std::string(document) +
           "}";
  };
  const auto credited = credited_request(message(key, R"(,"document":{"url":"https://svc/room#c","top":true})"), key);
  ASSERT_TRUE(credited);
  EXPECT_EQ(credited->id, 4);
  EXPECT_EQ(credited->command.command, "plugin:opener|open_url");
  // The document's own address decides the grant, not the view's.
  EXPECT_EQ(credited->command.document_url, "https://svc/room#c");
  EXPECT_EQ(credited->command.args_json, R"({"url":"https://x.example/"})");

  struct Case {
    const char* what;
    std::string text;
  };
  const Case refused[] = {
      {"a frame, with the right key", message(key, R"(,"document":{"url":"https://svc/","top":false})")},
      {"no document: not the isolated world's message", message(key, "")},
      {"another key", message("00000000000000000000000000000000", R"(,"document":{"url":"https://svc/","top":true})")},
  };
  for (const auto& c : refused) EXPECT_FALSE(credited_request(c.text, key)) << c.what;
}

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
  gint64 deadline = g_get_monotonic_time() + G_USEC_PER_SEC;
  while (!done() && g_get_monotonic_time() < deadline) g_main_context_iteration(nullptr, FALSE);
  return done();
}

TEST(InstanceChannel, FirstCopyReceivesTheSecondCopysMessage) {
  TempFolder runtime;
  auto first = make_instance_channel(runtime.path(), "ru.tovrel.mirvo");
  ASSERT_TRUE(first->claim());
  std::vector<std::pair<std::uint64_t, std::string>> received;
  first->listen([&](std::uint64_t tag, std::span<const std::uint8_t> payload) {
    received.emplace_back(tag, std::string(payload.begin(), payload.end()));
  });
  struct stat info {};
  ASSERT_EQ(::stat((runtime.path() + "/ru.tovrel.mirvo").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  auto second = make_instance_channel(runtime.path(), "ru.tovrel.mirvo");
  EXPECT_FALSE(second->claim());
  ASSERT_TRUE(second->find_first_copy());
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
  EXPECT_FALSE(make_instance_channel(runtime.path(), "ru.tovrel.mirvo")->find_first_copy());
  third->listen([](std::uint64_t, std::span<const std::uint8_t>) {});
  EXPECT_TRUE(make_instance_channel(runtime.path(), "ru.tovrel.mirvo")->find_first_copy());
}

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

// What the first copy saw when it ran out of descriptors, as its exit status.
enum FirstCopyOutcome { delivered = 0, spun = 1, lost = 2, no_lock = 3 };

double cpu_seconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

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
  tight.rlim_cur = static_cast<rlim_t>(lowest_free);
  ::setrlimit(RLIMIT_NOFILE, &tight);
  (void)!::write(ready, "r", 1);

  double before = cpu_seconds();
  run_loop_for(500);
  if (cpu_seconds() - before > 0.15) return spun;
  ::setrlimit(RLIMIT_NOFILE, &original);
  gint64 deadline = g_get_monotonic_time() + 2 * G_USEC_PER_SEC;
  while (!received && g_get_monotonic_time() < deadline) g_main_context_iteration(nullptr, TRUE);
  return received ? delivered : lost;
}

TEST(InstanceChannel, OutOfDescriptorsPausesAcceptingAndTakesTheMessageLater) {
  TempFolder runtime;
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(ready[0]);
    ::_exit(first_copy_out_of_descriptors(runtime.path(), ready[1]));
  }
  ::close(ready[1]);
  char byte = 0;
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

}  // namespace
}  // namespace mirvo::gtk

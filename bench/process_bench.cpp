// miaohui-process-bench: the program as a person meets it, against a bare Qt window in the same
// run. On an Xvfb of its own it starts the program and the reference alternately and times each
// from the spawn to the first top-level window mapped; once a process has gone quiet it reads
// its resident memory. For the memory with a picture it enters the main window, clicks a picture
// kind and waits until the box shows the 1000 x 750 JPEG that a loopback server of its own
// answers every request with (the program reaches it through http_proxy).
//
//   miaohui-process-bench [--runs N] [--out FILE] [--program PATH] [--reference PATH] [--wine]
//
// Prints one line per start and writes the figures as JSON to FILE. The program and the
// reference default to the ones built alongside. With --wine they are Windows programs
// (miaohui.exe and the bare Win32 window of the Windows build), started under Wine in a prefix
// made for the run that draws on the Xvfb (scripts/wine-run); the measured process is the
// program's own, Wine's server shared by both; there is no run with a picture.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "inputs.h"
#include "support/loopback_server.h"
#include "support/process.h"

namespace miaohui::bench {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

[[noreturn]] void fail(const std::string& why) {
  std::fprintf(stderr, "miaohui-process-bench: %s\n", why.c_str());
  std::exit(1);
}

// A child with variables added to (or, given an empty value, removed from) this process's
// environment, and its output thrown away.
pid_t spawn(const std::vector<std::string>& argv, const std::map<std::string, std::string>& changes) {
  test::SpawnOptions options;
  for (const auto& [name, value] : changes) {
    options.environment.emplace_back(name, value.empty() ? std::nullopt : std::optional<std::string>(value));
  }
  const pid_t pid = test::spawn_process(argv, options);
  if (pid < 0) fail("cannot start " + argv[0]);
  return pid;
}

void stop(pid_t pid) {
  kill(pid, SIGTERM);
  for (int i = 0; i < 50; ++i) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return;
    std::this_thread::sleep_for(100ms);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

// CPU ticks the process has used, and its resident memory in kB.
long cpu_ticks(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(in, line);
  const auto close = line.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(line.substr(close + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::stol(field);
    if (i == 15) stime = std::stol(field);
  }
  return utime + stime;
}

long resident_kb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

// Waits (10 s at most) until the process has used no CPU for 300 ms: start-up work, the first
// paints and the font caches are done.
void wait_quiet(pid_t pid) {
  const auto bound = Clock::now() + 10s;
  long last = cpu_ticks(pid);
  int quiet = 0;
  while (quiet < 3 && Clock::now() < bound) {
    std::this_thread::sleep_for(100ms);
    const long now = cpu_ticks(pid);
    quiet = now == last ? quiet + 1 : 0;
    last = now;
  }
}

std::string load_average() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

// An Xvfb of its own on the first free display number, which it picks itself.
class Display {
 public:
  Display() {
    int fds[2];
    if (pipe(fds) != 0) fail("pipe");
    pid_ = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1024x768x24", "-nolisten",
                  "tcp", "-noreset"},
                 {});
    close(fds[1]);
    std::string number;
    char c;
    pollfd p{fds[0], POLLIN, 0};
    while (poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) fail("Xvfb did not start");
    name_ = ":" + number;
    connection_ = xcb_connect(name_.c_str(), nullptr);
    if (xcb_connection_has_error(connection_)) fail("cannot reach Xvfb on " + name_);
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection_);
  }
  ~Display() {
    xcb_disconnect(connection_);
    stop(pid_);
  }

  const std::string& name() const { return name_; }

  void drain() {
    while (xcb_generic_event_t* e = xcb_poll_for_event(connection_)) std::free(e);
  }

  // The next top-level window mapped, and when its map reached us; nullopt after the bound.
  std::optional<std::pair<xcb_window_t, Clock::time_point>> next_map(std::chrono::milliseconds bound) {
    const auto end = Clock::now() + bound;
    for (;;) {
      while (xcb_generic_event_t* e = xcb_poll_for_event(connection_)) {
        const auto type = e->response_type & 0x7F;
        if (type == XCB_MAP_NOTIFY) {
          const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(e);
          const xcb_window_t window = map->window;
          const bool top_level = map->event == root_ && !map->override_redirect;
          std::free(e);
          if (top_level) return std::make_pair(window, Clock::now());
        } else {
          std::free(e);
        }
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
      if (left <= 0 || xcb_connection_has_error(connection_)) return std::nullopt;
      pollfd p{xcb_get_file_descriptor(connection_), POLLIN, 0};
      poll(&p, 1, static_cast<int>(left));
    }
  }

  // Where the window's client area starts on the screen.
  std::pair<int, int> place_of(xcb_window_t window) {
    auto* reply = xcb_translate_coordinates_reply(
        connection_, xcb_translate_coordinates(connection_, window, root_, 0, 0), nullptr);
    if (reply == nullptr) fail("window gone");
    const std::pair<int, int> place{reply->dst_x, reply->dst_y};
    std::free(reply);
    return place;
  }

  // True when the screen's rectangle holds more than one colour.
  bool varied(int x, int y, int width, int height) {
    auto* reply = xcb_get_image_reply(
        connection_,
        xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, root_, static_cast<std::int16_t>(x),
                      static_cast<std::int16_t>(y), static_cast<std::uint16_t>(width),
                      static_cast<std::uint16_t>(height), ~0U),
        nullptr);
    if (reply == nullptr) return false;
    const auto* pixels = reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(reply));
    const int count = xcb_get_image_data_length(reply) / 4;
    bool any = false;
    for (int i = 1; i < count && !any; ++i) any = (pixels[i] ^ pixels[0]) & 0xFFFFFF;
    std::free(reply);
    return any;
  }

  void click(int x, int y) {
    const pid_t pid = spawn({"xdotool", "mousemove", std::to_string(x), std::to_string(y), "click", "1"},
                            {{"DISPLAY", name_}});
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) fail("xdotool failed");
  }

 private:
  pid_t pid_ = -1;
  std::string name_;
  xcb_connection_t* connection_ = nullptr;
  xcb_window_t root_ = 0;
};

// Answers every request on 127.0.0.1 with the same JPEG, one connection at a time.
class PictureServer {
 public:
  explicit PictureServer(const Bytes& body)
      : answer_(test::response("HTTP/1.1 200 OK",
                               {"Content-Type: image/jpeg", "Content-Length: " + std::to_string(body.size()),
                                "Connection: close"},
                               std::string(body.begin(), body.end()))),
        listener_([this](test::Connection& connection) { serve(connection); }) {}
  int port() const { return listener_.port(); }
  int answered() const { return answered_; }

 private:
  void serve(test::Connection& connection) {
    connection.read_request(5s);
    connection.send(answer_);
    ++answered_;
  }

  const std::string answer_;
  std::atomic<int> answered_{0};
  test::LoopbackListener listener_;  // last: it stops before the members above go
};

struct Figures {
  std::vector<double> startup_ms;
  std::vector<long> resident_kb;
};

// A Wine prefix for the run, drawing on the X display (scripts/wine-run's session prefix, whose
// null display driver is taken out); removed at the end.
class WinePrefix {
 public:
  WinePrefix() {
    char folder[] = "/tmp/miaohui-bench-wine.XXXXXX";
    if (mkdtemp(folder) == nullptr) fail("mkdtemp");
    folder_ = folder;
    if (test::run_command({wine_run, "--session-start", folder_}).status != 0) fail("cannot make a Wine prefix");
    test::run_command({wine_run, "reg", "delete", "HKCU\\Software\\Wine\\Drivers", "/v", "Graphics", "/f"},
                      {{"MIAOHUI_WINE_SESSION", folder_}});
    // The Wine server and its system processes kept for the whole run, as Windows is running
    // before a program starts. Left to itself the server ends a few seconds after its last
    // program, and the next start begins it again: some 70 ms that fell on some starts of each
    // program and not on others, as the seconds between starts fell.
    test::run_command({"wineserver", "-p"}, {{"WINEPREFIX", folder_ + "/prefix"}, {"HOME", folder_ + "/home"}});
  }
  ~WinePrefix() { test::run_command({wine_run, "--session-end", folder_}); }
  WinePrefix(const WinePrefix&) = delete;
  WinePrefix& operator=(const WinePrefix&) = delete;

  const std::string& folder() const { return folder_; }
  static constexpr const char* wine_run = MIAOHUI_SOURCE_DIR "/scripts/wine-run";

 private:
  std::string folder_;
};

// One start: the time to the first map and, once the process is quiet, its resident memory.
void start_once(Display& display, const std::string& program, Figures& figures, const WinePrefix* wine = nullptr) {
  display.drain();
  const auto spawned = Clock::now();
  const pid_t pid = wine ? spawn({WinePrefix::wine_run, program},
                                 {{"DISPLAY", display.name()}, {"MIAOHUI_WINE_SESSION", wine->folder()}})
                         : spawn({program}, {{"DISPLAY", display.name()}, {"QT_QPA_PLATFORM", "xcb"}});
  const auto mapped = display.next_map(30s);
  if (!mapped) fail(program + " showed no window");
  figures.startup_ms.push_back(std::chrono::duration<double, std::milli>(mapped->second - spawned).count());
  wait_quiet(pid);
  figures.resident_kb.push_back(resident_kb(pid));
  stop(pid);
}

// The program with the main window and a picture in its box: the memory a person's use takes.
long with_picture(Display& display, const std::string& program, PictureServer& server) {
  display.drain();
  const pid_t pid = spawn({program}, {{"DISPLAY", display.name()},
                                      {"QT_QPA_PLATFORM", "xcb"},
                                      {"http_proxy", "http://127.0.0.1:" + std::to_string(server.port())},
                                      {"no_proxy", ""},
                                      {"NO_PROXY", ""},
                                      {"all_proxy", ""}});
  const auto welcome = display.next_map(30s);
  if (!welcome) fail("no welcome window");
  wait_quiet(pid);
  auto [wx, wy] = display.place_of(welcome->first);
  display.click(wx + 232 + 44, wy + 144 + 20);  // 进入装逼
  const auto main = display.next_map(30s);
  if (!main) fail("no main window");
  wait_quiet(pid);
  auto [mx, my] = display.place_of(main->first);
  const int before = server.answered();
  display.click(mx + 592 + 44, my + 176 + 16);  // 楼宇表白
  const auto bound = Clock::now() + 30s;
  while (!(server.answered() > before && display.varied(mx + 8, my + 8, 576, 544)) && Clock::now() < bound)
    std::this_thread::sleep_for(50ms);
  if (Clock::now() >= bound) fail("the picture did not arrive in the box");
  wait_quiet(pid);
  const long kb = resident_kb(pid);
  stop(pid);
  return kb;
}

template <class T>
std::string json_list(const std::vector<T>& values) {
  std::ostringstream out;
  out << '[';
  for (std::size_t i = 0; i < values.size(); ++i) out << (i ? ", " : "") << values[i];
  out << ']';
  return out.str();
}

}  // namespace
}  // namespace miaohui::bench

int main(int argc, char** argv) {
  using namespace miaohui::bench;
  std::string program = MIAOHUI_PROGRAM, reference = MIAOHUI_REFERENCE;
  int runs = 10;
  std::string out_path;
  bool under_wine = false;
  for (int i = 1; i < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--wine") {
      under_wine = true;
      --i;
      continue;
    }
    if (i + 1 >= argc) {
      fail("usage: miaohui-process-bench [--runs N] [--out FILE] [--program PATH] [--reference PATH] [--wine]");
    }
    if (option == "--runs") runs = std::max(1, std::atoi(argv[i + 1]));
    else if (option == "--out") out_path = argv[i + 1];
    else if (option == "--program") program = argv[i + 1];
    else if (option == "--reference") reference = argv[i + 1];
    else fail("unknown option " + option);
  }
  signal(SIGPIPE, SIG_IGN);
  const std::string load_before = load_average();

  Display display;
  std::optional<WinePrefix> wine;
  if (under_wine) wine.emplace();
  const WinePrefix* prefix = wine ? &*wine : nullptr;
  const char* reference_name = under_wine ? "bare Win32" : "bare Qt";
  // One start of each first, not counted, so that both find their libraries and fonts cached.
  Figures ours, bare, warm;
  start_once(display, program, warm, prefix);
  start_once(display, reference, warm, prefix);
  // Alternating pairs, the order turning each time, so that a drift in the machine's load
  // falls on both alike.
  for (int i = 0; i < runs; ++i) {
    for (int k = 0; k < 2; ++k) {
      const bool program_turn = (i + k) % 2 == 0;
      start_once(display, program_turn ? program : reference, program_turn ? ours : bare, prefix);
      const auto& f = program_turn ? ours : bare;
      std::printf("%-10s start-up %6.1f ms, resident %6.1f MB\n", program_turn ? "miaohui" : reference_name,
                  f.startup_ms.back(), f.resident_kb.back() / 1024.0);
    }
  }

  PictureServer server(make_jpeg(1000, 750, 85));
  std::vector<long> picture_kb;
  for (int i = 0; i < 3 && !under_wine; ++i) {
    picture_kb.push_back(with_picture(display, program, server));
    std::printf("miaohui   main window with a 1000 x 750 picture: resident %6.1f MB\n", picture_kb.back() / 1024.0);
  }
  const std::string load_after = load_average();
  std::printf("load average before %s, after %s\n", load_before.c_str(), load_after.c_str());

  if (!out_path.empty()) {
    std::ofstream out(out_path);
    out << "{\n  \"startup_ms\": {\"miaohui\": " << json_list(ours.startup_ms)
        << ", \"reference\": " << json_list(bare.startup_ms) << "},\n"
        << "  \"resident_kb\": {\"miaohui_welcome\": " << json_list(ours.resident_kb)
        << ", \"miaohui_picture\": " << json_list(picture_kb) << ", \"reference\": " << json_list(bare.resident_kb)
        << "},\n  \"load_average\": {\"before\": \"" << load_before << "\", \"after\": \"" << load_after
        << "\"}\n}\n";
  }
  return 0;
}

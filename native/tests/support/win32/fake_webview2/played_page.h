#pragma once
// The page each web view plays (page_player.h), shared by the files of its
// scenes: the page itself and its bridge (page_player.cpp), the resources
// it asks for and what it probes (page_probes.cpp), the scenes of its
// window (page_window_scenes.cpp), of later starts (page_start_scenes.cpp)
// and of the program's end (page_end_scenes.cpp).
#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "page_player.h"
#include "session_end_play.h"

namespace qb_fake {

inline constexpr const wchar_t* kOrigin = L"http://quillbright.localhost";
using qb_play::kEndedBySystem;
using qb_play::kSystemEndLimitMs;

// Things the played pages share: which windows are gone, and what the
// scenario waits for.
struct Stage {
  bool splash_finished = false;   // splash invoked finish_splash
  bool main_closed_by_user = false;
  bool session_end_played = false;  // the log-off of "log-off-cancelled" has run
};
inline Stage stage;

// The page path of a web view's first document: "splash", "main" or "".
std::string label_of(const std::string& uri);

// A window of another program, shown at `at` and given the foreground.
HWND another_programs_window(const wchar_t* class_name, DWORD ex_style, DWORD style, const RECT& at);

// The process is ended `ms` from now if it still runs, as Windows (or an
// installer giving up on it) would; the log says why.
void end_process_after(DWORD ms, const char* why);

class Page : public std::enable_shared_from_this<Page> {
 public:
  explicit Page(Ref<FakeWebView> view) : view_(std::move(view)) {}

  void attach();

 private:
  using Done = std::function<void(bool ok, const std::string& text)>;
  struct Pending {
    std::string cmd;
    Done done;
  };

  // The page and its bridge (page_player.cpp).
  void loaded(int document);
  void received(const PagePost& post, int document);
  uint64_t invoke(const std::string& cmd, json args, Done done, const std::wstring& source = L"",
                  const std::string& token_override = "");
  void post_raw(const std::string& what, const std::string& message_json, bool as_string, const std::string& text);
  void after_check_admin();
  static bool splash_gone();
  void wait_until(std::function<bool()> ready, std::function<void()> then);
  void close_main();

  // What it asks for and what the host must refuse (page_probes.cpp).
  void ask_resources();
  void request_all(std::vector<std::pair<std::wstring, COREWEBVIEW2_WEB_RESOURCE_CONTEXT>> list, size_t i);
  void request(const std::wstring& path, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context,
               std::function<void(const Answer&)> next);
  void probe();

  // Its window (page_window_scenes.cpp).
  void hang_twice();
  void hide_and_show_again();
  void move_to_denser_monitor();
  void session(std::function<void()> then);
  void minimise_and_restore(std::function<void()> then);
  void focus_elsewhere_and_back(std::function<void()> then);
  void navigate_while_waiting(std::function<void()> then);
  void download_twice(std::function<void()> then);

  // Later starts of the program (page_start_scenes.cpp).
  void start_again(bool refused);
  void start_again_while_busy();
  void cover_splash_and_start_again();
  static void close_as_installer_does();

  // The program's end (page_end_scenes.cpp).
  void apply_profile_then(std::function<void()> then);
  static void close_console_as_windows_does();
  static void end_session_as_windows_does(bool cancelled);

  Ref<FakeWebView> view_;
  std::string label_;
  int document_ = 0;
  std::string token_;
  uint64_t next_id_ = 1;
  std::map<uint64_t, Pending> pending_;
  std::vector<std::pair<std::wstring, COREWEBVIEW2_WEB_RESOURCE_CONTEXT>> foreign_;
  bool played_ = false;
};

}  // namespace qb_fake

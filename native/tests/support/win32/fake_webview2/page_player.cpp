#include "page_player.h"

#include <bcrypt.h>

#include <map>
#include <memory>
#include <regex>
#include <set>
#include <vector>

#include "program_hooks.h"
#include "ui_queue.h"
#include "window_watch.h"

namespace qb_fake {

namespace {

constexpr const wchar_t* kOrigin = L"http://quillbright.localhost";
// The exit code of a process Windows ends under it (STATUS_CONTROL_C_EXIT).
constexpr UINT kEndedBySystem = 0xC000013A;
// What Windows grants a process after its console closes, and a program
// answering WM_ENDSESSION before it shows its "preventing sign-out" screen.
constexpr DWORD kSystemEndLimitMs = 5000;
// How long the installer waits for the program it closed to end.
constexpr DWORD kInstallerWaitMs = 30000;

// The profile applied while the session ends: its first tweak's value
// appears in the registry when its first change is held between its write
// and its history row (the test removes the value before the run).
constexpr const char* kProfileName = "Session end";
const std::vector<std::string> kProfileTweaks = {"startup-delay", "menu-show-delay", "mouse-hover-time",
                                                 "gamebar-tips",  "game-dvr",        "hung-app-timeout"};
bool first_change_written() {
  return RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Serialize",
                      L"StartupDelayInMSec", RRF_RT_ANY, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

// The program started again, as a user would, playing the hand-over should
// it get that far, so that it ends by itself. Its process, or null.
HANDLE start_program_again() {
  wchar_t path[MAX_PATH * 2] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH * 2);
  std::wstring command_line = L"\"" + std::wstring(path) + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  SetEnvironmentVariableW(L"QB_FAKE_WEBVIEW2_SCENARIO", L"handover");
  const bool started = CreateProcessW(path, command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                      &startup, &process) != FALSE;
  SetEnvironmentVariableW(L"QB_FAKE_WEBVIEW2_SCENARIO", to_wide(scenario().name()).c_str());
  if (!started) return nullptr;
  CloseHandle(process.hThread);
  return process.hProcess;
}

// The process is ended `ms` from now if it still runs, as Windows (or an
// installer giving up on it) would; the log says why.
void end_process_after(DWORD ms, const char* why) {
  struct Limit {
    DWORD ms;
    const char* why;
  };
  HANDLE thread = CreateThread(
      nullptr, 0,
      [](void* p) -> DWORD {
        const Limit limit = *static_cast<Limit*>(p);
        delete static_cast<Limit*>(p);
        Sleep(limit.ms);
        log_event("ended_by_system", {{"after", limit.why}});
        TerminateProcess(GetCurrentProcess(), kEndedBySystem);
        return 0;
      },
      new Limit{ms, why}, 0, nullptr);
  if (thread) CloseHandle(thread);
}

DWORD exit_code_of(HANDLE process) {
  DWORD code = 0;
  GetExitCodeProcess(process, &code);
  return code;
}

// Whether `over` lies above `window` in the z-order.
bool lies_above(HWND over, HWND window) {
  for (HWND w = GetWindow(window, GW_HWNDPREV); w; w = GetWindow(w, GW_HWNDPREV)) {
    if (w == over) return true;
  }
  return false;
}

std::string read_scenario() {
  wchar_t text[64] = {};
  const DWORD n = GetEnvironmentVariableW(L"QB_FAKE_WEBVIEW2_SCENARIO", text, 64);
  if (n == 0 || n >= 64) return "handover";
  const std::string name = to_utf8(text);
  bool known = false;
  for (std::string_view n : kScenarioNames) known = known || n == name;
  if (!known) log_event("fake_error", {{"what", "no such scenario in scenarios.json"}, {"scenario", name}});
  return name;
}

// The page path of a web view's first document: "/splash" or "/".
std::string label_of(const std::string& uri) {
  const std::string origin = to_utf8(kOrigin);
  if (uri.rfind(origin, 0) != 0) return "";
  const std::string path = uri.substr(origin.size());
  if (path == "/splash") return "splash";
  if (path == "/" || path.empty()) return "main";
  return "";
}

std::string random_token() {
  unsigned char bytes[16];
  BCryptGenRandom(nullptr, bytes, sizeof bytes, BCRYPT_USE_SYSTEM_PREFERRED_RNG);
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) {
    out += hex[b >> 4];
    out += hex[b & 15];
  }
  return out;
}

// Things the played pages share: which windows are gone, and what the
// scenario waits for.
struct Stage {
  bool splash_finished = false;   // splash invoked finish_splash
  bool main_closed_by_user = false;
  bool session_end_played = false;  // the log-off of "log-off-cancelled" has run
};
Stage stage;

class Page : public std::enable_shared_from_this<Page> {
 public:
  explicit Page(Ref<FakeWebView> view) : view_(std::move(view)) {}

  void attach() {
    std::weak_ptr<Page> weak = shared_from_this();
    view_->on_loaded = [weak](int document) {
      if (auto self = weak.lock()) self->loaded(document);
    };
    view_->on_post = [weak](const PagePost& post, int document) {
      if (auto self = weak.lock()) self->received(post, document);
    };
  }

 private:
  using Done = std::function<void(bool ok, const std::string& text)>;
  struct Pending {
    std::string cmd;
    Done done;
  };

  // A new document: new token, ids from 1 again, as the bridge script does.
  void loaded(int document) {
    document_ = document;
    token_ = random_token();
    next_id_ = 1;
    pending_.clear();
    if (label_.empty()) label_ = label_of(view_->source());
    log_event("page_loaded", {{"window", view_->window()}, {"label", label_}, {"document", document},
                              {"uri", view_->source()}});
    if (played_) return;
    played_ = true;
    auto self = shared_from_this();
    run_later(50, [self] { self->ask_resources(); });
    // The splash stays (the setup never ends): its page's calls are never
    // answered, so the scenario starts from its load.
    if (scenario() == "closed-in-splash" && label_ == "splash") {
      run_later(1500, [self] { self->cover_splash_and_start_again(); });
    }
  }

  // --- the host's side of the bridge, read as the page reads it ---
  void received(const PagePost& post, int document) {
    if (post.kind == PagePost::Kind::script) return;  // logged; the bridge reads messages only
    std::string data;
    if (post.kind == PagePost::Kind::string) {
      data = post.text;
    } else {
      // PostWebMessageAsJson: the page's event.data is the parsed value; the
      // bridge takes strings only.
      json value = json::parse(post.text, nullptr, false);
      if (!value.is_string()) {
        log_event("reply_ignored", {{"window", view_->window()}, {"reason", "not a string"}});
        return;
      }
      data = value.get<std::string>();
    }
    json answer = json::parse(data, nullptr, false);
    if (!answer.is_object() || !answer.contains("id") || !answer["id"].is_number()) {
      log_event("reply_ignored", {{"window", view_->window()}, {"reason", "not an answer"}});
      return;
    }
    const bool same_document = answer.value("doc", json()) == json(token_) && document == document_;
    const uint64_t id = answer["id"].get<uint64_t>();
    const bool ok = answer.value("ok", json()) == json(true);
    const std::string text = answer.contains("text") && answer["text"].is_string() ? answer["text"].get<std::string>()
                                                                                   : answer.value("text", json()).dump();
    auto it = pending_.find(id);
    log_event("reply", {{"window", view_->window()}, {"label", label_}, {"document", document}, {"id", id},
                        {"cmd", it == pending_.end() ? std::string() : it->second.cmd}, {"ok", ok}, {"text", text},
                        {"same_document", same_document}, {"expected", it != pending_.end()}});
    if (!same_document || it == pending_.end()) return;
    Done done = std::move(it->second.done);
    pending_.erase(it);
    if (done) done(ok, text);
  }

  // window.chrome.webview.postMessage(JSON.stringify({id, cmd, args, doc})).
  uint64_t invoke(const std::string& cmd, json args, Done done, const std::wstring& source = L"",
                  const std::string& token_override = "") {
    const uint64_t id = next_id_++;
    json message = {{"id", id}, {"cmd", cmd}, {"args", std::move(args)},
                    {"doc", token_override.empty() ? token_ : token_override}};
    const std::string text = message.dump();
    pending_[id] = {cmd, std::move(done)};
    const std::wstring from = source.empty() ? to_wide(view_->source()) : source;
    log_event("invoke", {{"window", view_->window()}, {"label", label_}, {"document", document_}, {"id", id},
                         {"cmd", cmd}, {"source", to_utf8(from)}});
    view_->post_from_page(from, json(text).dump(), true, text);
    return id;
  }

  void post_raw(const std::string& what, const std::string& message_json, bool as_string, const std::string& text) {
    log_event("post_raw", {{"window", view_->window()}, {"label", label_}, {"what", what}});
    view_->post_from_page(to_wide(view_->source()), message_json, as_string, text);
  }

  // --- step 1: resources ---
  void ask_resources() {
    auto self = shared_from_this();
    // The page shell first: the files it names are asked for after it.
    request(L"/", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_DOCUMENT, [self](const Answer& shell) {
      std::vector<std::pair<std::wstring, COREWEBVIEW2_WEB_RESOURCE_CONTEXT>> more = {
          {L"/splash", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_DOCUMENT},
          {L"/no-such-page", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_DOCUMENT},
          {L"/favicon.svg", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_IMAGE},
          {L"/assets/no-such-chunk.js", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_SCRIPT},
          {L"/%2e%2e/%2e%2e/quillbright.db", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_FETCH},
      };
      static const std::regex named(R"re((?:src|href)="(/assets/[^"?#]+\.(js|css))")re");
      for (std::sregex_iterator it(shell.body.begin(), shell.body.end(), named), end; it != end; ++it) {
        const bool script = (*it)[2] == "js";
        more.emplace_back(to_wide((*it)[1].str()),
                          script ? COREWEBVIEW2_WEB_RESOURCE_CONTEXT_SCRIPT : COREWEBVIEW2_WEB_RESOURCE_CONTEXT_STYLESHEET);
      }
      // Outside the own origin: what the page shell's font links would ask.
      self->foreign_.emplace_back(L"https://fonts.example.net/css2?family=Inter", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_STYLESHEET);
      if (scenario() == "engine-refuses") {
        // The engine cannot hand over the first request's object, nor make
        // a response with the second one's body.
        more.emplace_back(L"/refuse-request", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_FETCH);
        more.emplace_back(L"/refuse-response/index.js", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_SCRIPT);
      }
      self->request_all(std::move(more), 0);
    });
  }

  void request_all(std::vector<std::pair<std::wstring, COREWEBVIEW2_WEB_RESOURCE_CONTEXT>> list, size_t i) {
    auto self = shared_from_this();
    if (i == list.size()) {
      for (const auto& f : foreign_) {
        view_->request(f.first, f.second, [self, uri = f.first](const Answer& a) {
          json fields = a.to_json();
          fields["window"] = self->view_->window();
          fields["uri"] = to_utf8(uri);
          fields["foreign"] = true;
          log_event("resource", std::move(fields));
        });
      }
      // Requests of workers the page would start: a filter for documents
      // alone does not see them.
      for (auto source : {RequestSource::service_worker, RequestSource::shared_worker}) {
        const bool service = source == RequestSource::service_worker;
        const std::wstring path = service ? L"/service-worker-fetch" : L"/shared-worker-fetch";
        view_->request(kOrigin + path, COREWEBVIEW2_WEB_RESOURCE_CONTEXT_FETCH, [self, path, service](const Answer& a) {
          json fields = a.to_json();
          fields["window"] = self->view_->window();
          fields["uri"] = to_utf8(kOrigin + path);
          fields["worker"] = service ? "service" : "shared";
          log_event("resource", std::move(fields));
        }, source);
      }
      run_later(0, [self] { self->probe(); });
      return;
    }
    auto item = list[i];
    request(item.first, item.second, [self, list = std::move(list), i](const Answer&) mutable {
      self->request_all(std::move(list), i + 1);
    });
  }

  void request(const std::wstring& path, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context, std::function<void(const Answer&)> next) {
    auto self = shared_from_this();
    view_->request(kOrigin + path, context, [self, path, next](const Answer& a) {
      json fields = a.to_json();
      fields["window"] = self->view_->window();
      fields["label"] = self->label_;
      fields["path"] = to_utf8(path);
      log_event("resource", std::move(fields));
      next(a);
    });
  }

  // --- step 2: what the host must refuse ---
  void probe() {
    if (view_->closed()) return;
    static const wchar_t* navigations[] = {
        L"https://example.com/",
        L"http://quillbright.localhost.example.com/",
        L"http://quillbright.localhost:8080/",
        L"http://user@quillbright.localhost/",
        L"https://quillbright.localhost/",
        L"file:///C:/Windows/win.ini",
        L"data:text/html,<p>hi</p>",
        L"quillbright://localhost/",
        L"http://quillbright.localhost/dashboard",
        L"http://quillbright.localhost/settings?tab=1#top",
        L"about:blank",
    };
    for (bool frame : {false, true}) {
      for (const wchar_t* uri : navigations) {
        const int cancelled = view_->probe_navigation(uri, frame);
        log_event("navigation_probe", {{"window", view_->window()}, {"label", label_}, {"uri", to_utf8(uri)},
                                       {"frame", frame}, {"handler", cancelled >= 0}, {"cancelled", cancelled == 1}});
      }
    }
    for (const wchar_t* uri : {L"https://example.com/popup", L"http://quillbright.localhost/dashboard"}) {
      json fields = view_->probe_new_window(uri);
      fields["window"] = view_->window();
      fields["label"] = label_;
      fields["uri"] = to_utf8(uri);
      log_event("new_window_probe", std::move(fields));
    }
    for (auto kind : {COREWEBVIEW2_PERMISSION_KIND_CAMERA, COREWEBVIEW2_PERMISSION_KIND_GEOLOCATION,
                      COREWEBVIEW2_PERMISSION_KIND_CLIPBOARD_READ}) {
      json fields = view_->probe_permission(to_wide(view_->source()), kind);
      fields["window"] = view_->window();
      fields["label"] = label_;
      fields["kind"] = static_cast<int>(kind);
      log_event("permission_probe", std::move(fields));
    }

    // A document of another origin that learned the message form, the
    // document token included: only the sender's origin tells it apart.
    for (const wchar_t* source : {L"https://example.com/", L"http://quillbright.localhost.example.com/",
                                  L"quillbright://localhost/", L"http://quillbright.localhost:8080/", L""}) {
      const std::wstring from = *source ? std::wstring(source) : std::wstring(L"about:blank");
      const uint64_t id = invoke("check_admin", json::object(), nullptr, from);
      log_event("foreign_invoke", {{"window", view_->window()}, {"label", label_}, {"id", id},
                                   {"document", document_}, {"source", to_utf8(from)}});
    }

    // Malformed messages from the own origin: none may crash the host or
    // stop the next, well-formed one from being answered.
    post_raw("not JSON", json("this is not JSON").dump(), true, "this is not JSON");
    post_raw("not a string", json({{"id", 999}, {"cmd", "check_admin"}, {"args", json::object()}, {"doc", token_}}).dump(),
             false, "");
    post_raw("no id", json(json({{"cmd", "check_admin"}}).dump()).dump(), true, json({{"cmd", "check_admin"}}).dump());
    {
      std::string deep;
      for (int i = 0; i < 5000; ++i) deep += "[";
      for (int i = 0; i < 5000; ++i) deep += "]";
      const uint64_t id = next_id_;
      const std::string text = "{\"id\":" + std::to_string(id) + ",\"cmd\":\"check_admin\",\"doc\":\"" + token_ +
                               "\",\"args\":{\"deep\":" + deep + "}}";
      auto self = shared_from_this();
      next_id_++;
      pending_[id] = {"check_admin (deep)", nullptr};
      log_event("invoke", {{"window", view_->window()}, {"label", label_}, {"document", document_}, {"id", id},
                           {"cmd", "check_admin (deep)"}, {"source", view_->source()}});
      view_->post_from_page(to_wide(view_->source()), json(text).dump(), true, text);
    }
    invoke("plugin:dialog|message", {{"message", "hello"}}, nullptr);
    invoke("no_such_command", json::object(), nullptr);
    invoke("check_admin", json::object(), nullptr, L"", "../../not-a-token");

    auto self = shared_from_this();
    invoke("check_admin", json::object(), [self](bool, const std::string&) { self->after_check_admin(); });
  }

  // --- step 3: the scenario ---
  void after_check_admin() {
    const Scenario& plan = scenario();
    auto self = shared_from_this();
    if (plan != "silent" && label_ == "splash") {
      // Its answer has no page left to reach: the call closes the window
      // that made it.
      invoke("finish_splash", json::object(), nullptr);
      stage.splash_finished = true;
      return;
    }
    if (label_ != "main") return;
    if (plan == "handover") {
      // Once splash has handed over and is gone, the call again: it must
      // show main once more, find no splash and answer null.
      wait_until([] { return stage.splash_finished && splash_gone(); }, [self] {
        self->navigate_while_waiting([self] {
        self->download_twice([self] {
        self->session([self] {
          self->invoke("finish_splash", json::object(), [self](bool, const std::string&) { self->close_main(); });
        });
        });
        });
      });
      return;
    }
    auto main_up = [self] { return IsWindowVisible(self->view_->parent()) && splash_gone(); };
    if (plan == "renderer-fails") {
      // The page's process dies, and after the reload dies again.
      wait_until(main_up, [self] {
        self->view_->fail_process(COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED);
        run_later(1500, [self] {
          self->view_->fail_process(COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED);
          run_later(1500, [self] { self->close_main(); });
        });
      });
    } else if (plan == "page-hangs") {
      wait_until(main_up, [self] { self->hang_twice(); });
    } else if (plan == "visibility") {
      wait_until(main_up, [self] { self->hide_and_show_again(); });
    } else if (plan == "high-dpi") {
      wait_until(main_up, [self] { self->move_to_denser_monitor(); });
    } else if (plan == "browser-fails") {
      // The browser process takes every view with it; the program must end
      // by itself.
      wait_until(main_up, [] {
        for (const auto& v : all_web_views()) v->fail_process(COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED);
      });
    } else if (plan == "second-start") {
      wait_until(main_up, [self] { self->start_again(false); });
    } else if (plan == "foreground-refused") {
      wait_until(main_up, [self] { self->start_again(true); });
    } else if (plan == "copy-not-answering") {
      wait_until(main_up, [self] { self->start_again_while_busy(); });
    } else if (plan == "console-close" || plan == "log-off") {
      // A profile under way when the session ends under the program.
      wait_until(main_up, [self, console = plan == "console-close"] {
        self->apply_profile_then([console] {
          if (console) {
            close_console_as_windows_does();
          } else {
            end_session_as_windows_does(false);
          }
        });
      });
    } else if (plan == "log-off-cancelled") {
      if (!stage.session_end_played) {
        stage.session_end_played = true;
        wait_until(main_up, [] { end_session_as_windows_does(true); });
      } else {
        // The page came back on a new engine: a change is made again.
        wait_until(main_up, [self] {
          self->invoke("apply_tweak", {{"tweakId", "startup-delay"}}, [self](bool ok, const std::string& text) {
            log_event("change_after_cancel", {{"ok", ok}, {"text", text}});
            self->close_main();
          });
        });
      }
    } else if (plan == "keeps-running") {
      // Runs until something outside closes it (the package tests).
    } else if (plan == "console-end") {
      // Ctrl+C in the console the program was started from.
      wait_until(main_up, [] {
        const bool console = AllocConsole() != FALSE;
        const bool sent = GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0) != FALSE;
        log_event("console_end_requested", {{"console", console}, {"sent", sent}, {"error", GetLastError()}});
      });
    } else {
      wait_until(main_up, [self] { self->close_main(); });
    }
  }

  // main's page hangs, and the engine says so every 1.5 s, as the runtime
  // does while a hang lasts. The user waits (No); the page answers again;
  // it hangs a second time and the user reloads it (Yes).
  void hang_twice() {
    auto self = shared_from_this();
    // Only while the hang lasts.
    auto report = [self] {
      if (self->view_->hung()) self->view_->fail_process(COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE);
    };
    answer_next_box_with("No");
    view_->set_hung(true);
    for (unsigned at : {0u, 1500u, 3000u, 4500u}) run_later(at, report);
    run_later(5500, [self] { self->view_->set_hung(false); });
    run_later(6500, [self, report] {
      answer_next_box_with("Yes");
      self->view_->set_hung(true);
      report();
      // Again while the question is still open.
      run_later(100, report);
      run_later(2500, [self] { self->close_main(); });
    });
  }

  // Another program hides main and the program shows it again (its page
  // hands over once more): the view must draw again.
  void hide_and_show_again() {
    auto self = shared_from_this();
    HWND main = view_->parent();
    run_later(300, [self, main] {
      log_event("hidden_by_another_program", {{"window", window_name(main)}});
      ShowWindow(main, SW_HIDE);
      run_later(300, [self, main] {
        screenshot_views_of(main, "hidden");
        self->invoke("finish_splash", json::object(), [self](bool, const std::string&) {
          run_later(500, [self] { self->close_main(); });
        });
      });
    });
  }

  // The user starts the program again while it runs, with "main"
  // minimised: the running copy must come to the front and the new start
  // end at once, without an engine of its own. With `refused`, Windows'
  // foreground lock refuses the running copy the foreground meanwhile.
  void start_again(bool refused) {
    HWND main = view_->parent();
    ShowWindow(main, SW_MINIMIZE);
    auto self = shared_from_this();
    run_later(300, [self, main, refused] {
      if (refused) refuse_foreground(true);
      HANDLE child = start_program_again();
      log_event("second_start", {{"started", child != nullptr}, {"main_iconic", IsIconic(main) != FALSE},
                                 {"foreground_refused", refused}});
      if (!child) {
        refuse_foreground(false);
        self->close_main();
        return;
      }
      const ULONGLONG at = GetTickCount64();
      self->wait_until([child] { return WaitForSingleObject(child, 0) == WAIT_OBJECT_0; }, [self, main, child, at] {
        const DWORD code = exit_code_of(child);
        CloseHandle(child);
        const ULONGLONG took = GetTickCount64() - at;
        // The running copy brings "main" forward from its own loop.
        run_later(500, [self, main, code, took] {
          refuse_foreground(false);
          log_event("second_start_ended", {{"exit_code", code}, {"ms", took}, {"main_iconic", IsIconic(main) != FALSE},
                                           {"main_visible", IsWindowVisible(main) != FALSE},
                                           {"main_foreground", GetForegroundWindow() == main}});
          self->close_main();
        });
      });
    });
  }

  // The program is started again while the running copy's window thread
  // is held busy (a copy that does not answer): the later start must tell
  // the user in a box of its own, seen here from another thread, and end.
  void start_again_while_busy() {
    HANDLE child = start_program_again();
    log_event("second_start", {{"started", child != nullptr}});
    if (!child) {
      close_main();
      return;
    }
    HANDLE watched = nullptr;
    DuplicateHandle(GetCurrentProcess(), child, GetCurrentProcess(), &watched, 0, FALSE, DUPLICATE_SAME_ACCESS);
    HANDLE thread = CreateThread(
        nullptr, 0,
        [](void* p) -> DWORD {
          HANDLE process = static_cast<HANDLE>(p);
          const DWORD pid = GetProcessId(process);
          const ULONGLONG at = GetTickCount64();
          bool seen = false;
          while (WaitForSingleObject(process, 100) == WAIT_TIMEOUT) {
            if (seen) continue;
            HWND box = nullptr;
            for (HWND w = GetTopWindow(nullptr); w && !box; w = GetWindow(w, GW_HWNDNEXT)) {
              DWORD owner = 0;
              GetWindowThreadProcessId(w, &owner);
              wchar_t cls[32] = {};
              GetClassNameW(w, cls, 32);
              if (owner == pid && std::wstring(cls) == L"#32770" && IsWindowVisible(w)) box = w;
            }
            if (!box) continue;
            seen = true;
            wchar_t text[2048] = {};
            GetDlgItemTextW(box, 0xFFFF, text, 2048);
            log_event("second_start_box", {{"text", to_utf8(text)}, {"ms", GetTickCount64() - at}});
            PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
          }
          log_event("second_start_ended", {{"exit_code", exit_code_of(process)}, {"ms", GetTickCount64() - at},
                                           {"box_seen", seen}});
          CloseHandle(process);
          return 0;
        },
        watched, 0, nullptr);
    if (thread) CloseHandle(thread);
    // The running copy's loop does not run meanwhile.
    log_event("window_thread_busy", {{"ms", 10000}});
    Sleep(10000);
    log_event("window_thread_free");
    auto self = shared_from_this();
    wait_until([child] { return WaitForSingleObject(child, 0) == WAIT_OBJECT_0; }, [self, child] {
      CloseHandle(child);
      self->close_main();
    });
  }

  // While the setup never ends the splash is the program's only window:
  // another program's always-on-top window covers it and takes the focus,
  // and the program is started again; then the installer closes it.
  void cover_splash_and_start_again() {
    HWND splash = view_->parent();
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"QbFakeWebView2CoveringProgram";
    RegisterClassW(&wc);
    RECT r{};
    GetWindowRect(splash, &r);
    HWND other = CreateWindowExW(WS_EX_TOPMOST, wc.lpszClassName, L"Another program", WS_POPUP | WS_VISIBLE,
                                 r.left - 20, r.top - 20, r.right - r.left + 40, r.bottom - r.top + 40, nullptr,
                                 nullptr, wc.hInstance, nullptr);
    SetForegroundWindow(other);
    log_event("splash_covered", {{"other_above", lies_above(other, splash)},
                                 {"splash_foreground", GetForegroundWindow() == splash}});
    HANDLE child = start_program_again();
    log_event("second_start", {{"started", child != nullptr}});
    auto self = shared_from_this();
    const ULONGLONG at = GetTickCount64();
    wait_until([child] { return !child || WaitForSingleObject(child, 0) == WAIT_OBJECT_0; },
               [self, child, splash, other, at] {
      const DWORD code = child ? exit_code_of(child) : 0;
      if (child) CloseHandle(child);
      run_later(500, [self, code, splash, other, at] {
        log_event("second_start_ended", {{"exit_code", code}, {"ms", GetTickCount64() - at},
                                         {"splash_visible", IsWindowVisible(splash) != FALSE},
                                         {"splash_foreground", GetForegroundWindow() == splash},
                                         {"other_above", lies_above(other, splash)}});
        DestroyWindow(other);
        close_as_installer_does();
      });
    });
  }

  // The installer's close: WM_CLOSE to the running copy's window, then it
  // waits for the program to end; one that has not ended when it gives up
  // is ended here, so the test sees it.
  static void close_as_installer_does() {
    HWND running = FindWindowW(L"QuillbrightRunningCopy", nullptr);
    log_event("installer_closes", {{"found", running != nullptr}});
    if (running) PostMessageW(running, WM_CLOSE, 0, 0);
    end_process_after(kInstallerWaitMs, "the installer gave up waiting");
  }

  // A profile of several tweaks is created and applied; `then` runs once
  // its first change is held between its registry write and its row.
  void apply_profile_then(std::function<void()> then) {
    auto self = shared_from_this();
    json args = {{"name", kProfileName}, {"description", "Changes under way while the session ends"},
                 {"tweakIds", kProfileTweaks}};
    invoke("create_optimisation_profile", args, [self, then](bool, const std::string&) {
      self->invoke("get_optimisation_profiles", json::object(), [self, then](bool, const std::string& text) {
        std::string id;
        const json list = json::parse(text, nullptr, false);
        if (list.is_array()) {
          for (const json& p : list) {
            if (p.value("name", "") == kProfileName) id = p.value("id", "");
          }
        }
        self->invoke("apply_optimisation_profile", {{"profileId", id}}, nullptr);
        self->wait_until(first_change_written, [then] {
          log_event("first_change_written");
          then();
        });
      });
    });
  }

  // main is dragged onto a monitor of a higher scale: the system asks it to
  // take the same logical size there (WM_DPICHANGED with its suggestion).
  void move_to_denser_monitor() {
    auto self = shared_from_this();
    HWND main = view_->parent();
    run_later(300, [self, main] {
      const UINT from = GetDpiForWindow(main) ? GetDpiForWindow(main) : 96;
      const UINT to = from + 48;
      RECT now{};
      GetWindowRect(main, &now);
      RECT suggested{now.left, now.top, now.left + MulDiv(now.right - now.left, to, from),
                     now.top + MulDiv(now.bottom - now.top, to, from)};
      log_event("dpi_change_sent", {{"window", window_name(main)}, {"from", from}, {"to", to},
                                    {"suggested", json::array({suggested.left, suggested.top, suggested.right, suggested.bottom})}});
      SendMessageW(main, WM_DPICHANGED, MAKEWPARAM(to, to), reinterpret_cast<LPARAM>(&suggested));
      json facts = window_facts(main);
      facts["window"] = window_name(main);
      log_event("after_dpi_change", std::move(facts));
      run_later(300, [self] { self->close_main(); });
    });
  }

  // The console window closing, as Windows delivers it: the process's
  // handlers run on a thread of their own, and the process is ended as
  // soon as they return, whatever they answer.
  static void close_console_as_windows_does() {
    using Routine = DWORD(WINAPI*)(void*);
    HMODULE base = GetModuleHandleW(L"kernelbase.dll");
    auto routine = base ? reinterpret_cast<Routine>(reinterpret_cast<void*>(GetProcAddress(base, "CtrlRoutine"))) : nullptr;
    log_event("console_close_requested", {{"routine", routine != nullptr}});
    if (!routine) return;
    // Windows ends the process a few seconds after the close, whatever its
    // handlers do.
    end_process_after(kSystemEndLimitMs, "the time Windows grants a closed console");
    HANDLE thread = CreateThread(
        nullptr, 0,
        [](void* r) -> DWORD {
          reinterpret_cast<Routine>(r)(reinterpret_cast<void*>(static_cast<DWORD_PTR>(CTRL_CLOSE_EVENT)));
          log_event("ended_by_system", {{"after", "console handlers returned"}});
          TerminateProcess(GetCurrentProcess(), kEndedBySystem);
          return 0;
        },
        reinterpret_cast<void*>(routine), 0, nullptr);
    if (thread) CloseHandle(thread);
  }

  // A log-off, as Windows runs it for a program without a console: every
  // top-level window of the process is asked whether the session may end;
  // the engine's browser processes, asked too, end; then every window is
  // told that the session ends, or (`cancelled`) that another program
  // cancelled it. A program that holds the end up longer than Windows
  // grants meets its "preventing sign-out" screen, where the user signs out
  // anyway; the process may be ended as soon as the last message has
  // returned.
  static void end_session_as_windows_does(bool cancelled) {
    log_event("log_off_requested", {{"cancelled_by_another_program", cancelled}});
    HANDLE thread = CreateThread(
        nullptr, 0,
        [](void* p) -> DWORD {
          const bool cancelled = p != nullptr;
          std::vector<HWND> windows;
          EnumWindows(
              [](HWND w, LPARAM found) -> BOOL {
                DWORD process = 0;
                GetWindowThreadProcessId(w, &process);
                if (process == GetCurrentProcessId()) reinterpret_cast<std::vector<HWND>*>(found)->push_back(w);
                return TRUE;
              },
              reinterpret_cast<LPARAM>(&windows));
          for (HWND w : windows) {
            DWORD_PTR answer = 0;
            SendMessageTimeoutW(w, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_BLOCK, kSystemEndLimitMs, &answer);
          }
          log_event("session_end_asked", {{"windows", windows.size()}, {"block_reason", end_block_reason()}});
          HANDLE gone = CreateEventW(nullptr, TRUE, FALSE, nullptr);
          run_later(0, [gone] {
            for (const auto& v : all_web_views()) v->fail_process(COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED);
            SetEvent(gone);
          });
          WaitForSingleObject(gone, kSystemEndLimitMs);
          CloseHandle(gone);
          Sleep(300);
          if (cancelled) {
            log_event("log_off_cancelled");
            for (HWND w : windows) {
              DWORD_PTR answer = 0;
              if (IsWindow(w)) SendMessageTimeoutW(w, WM_ENDSESSION, FALSE, ENDSESSION_LOGOFF, SMTO_BLOCK, kSystemEndLimitMs, &answer);
            }
            log_event("session_end_cancel_told", {{"block_reason", end_block_reason()}});
            return 0;
          }
          const ULONGLONG at = GetTickCount64();
          bool held_up = false;
          for (HWND w : windows) {
            if (!IsWindow(w)) continue;
            const ULONGLONG spent = GetTickCount64() - at;
            DWORD_PTR answer = 0;
            // A window gone meanwhile (the program ending by itself) holds
            // nothing up; one that has not answered in time does.
            if (spent >= kSystemEndLimitMs ||
                (!SendMessageTimeoutW(w, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_BLOCK,
                                      static_cast<UINT>(kSystemEndLimitMs - spent), &answer) &&
                 GetLastError() == ERROR_TIMEOUT)) {
              held_up = true;
              break;
            }
          }
          if (held_up) {
            log_event("preventing_sign_out_screen", {{"block_reason", end_block_reason()}});
            log_event("ended_by_system", {{"after", "the user signed out anyway"}});
          } else {
            log_event("ended_by_system", {{"after", "session end messages returned"}, {"windows", windows.size()},
                                          {"ms", GetTickCount64() - at}, {"block_reason", end_block_reason()}});
          }
          TerminateProcess(GetCurrentProcess(), kEndedBySystem);
          return 0;
        },
        cancelled ? reinterpret_cast<void*>(1) : nullptr, 0, nullptr);
    if (thread) CloseHandle(thread);
  }

  // A failed download, a question, a minimise and restore, and the focus
  // going to another program and back, as a user's session would bring.
  void session(std::function<void()> then) {
    auto self = shared_from_this();
    view_->download_from_page(L"report-fails.json", "{}", [self, then](const std::wstring&) {
      run_later(300, [self, then] {
        self->view_->open_script_dialog(COREWEBVIEW2_SCRIPT_DIALOG_KIND_CONFIRM, L"Delete all optimisation history?",
                                        [self, then](const json& result) {
          json fields = result;
          fields["window"] = self->view_->window();
          log_event("script_dialog", std::move(fields));
          self->minimise_and_restore([self, then] { self->focus_elsewhere_and_back(then); });
        });
      });
    });
  }

  void minimise_and_restore(std::function<void()> then) {
    HWND main = view_->parent();
    log_event("user_minimises", {{"window", view_->window()}});
    ShowWindow(main, SW_MINIMIZE);
    run_later(300, [main, then] {
      screenshot_views_of(main, "minimised");
      log_event("user_restores", {{"window", window_name(main)}});
      ShowWindow(main, SW_RESTORE);
      run_later(300, [main, then] {
        screenshot_views_of(main, "restored");
        then();
      });
    });
  }

  void focus_elsewhere_and_back(std::function<void()> then) {
    HWND main = view_->parent();
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"QbFakeWebView2OtherProgram";
    RegisterClassW(&wc);
    HWND other = CreateWindowExW(0, wc.lpszClassName, L"Another program", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300,
                                 200, nullptr, nullptr, wc.hInstance, nullptr);
    SetForegroundWindow(other);
    log_event("focus_elsewhere", {{"active", GetActiveWindow() == other}});
    run_later(300, [main, other, then] {
      log_event("focus_back", {{"window", window_name(main)}});
      SetForegroundWindow(main);
      run_later(300, [other, then] {
        DestroyWindow(other);
        then();
      });
    });
  }

  // An invoke, then a navigation of the page before its answer can come
  // back: the answer belongs to the page that is gone and must not reach
  // the new one, which counts its ids from 1 again.
  void navigate_while_waiting(std::function<void()> then) {
    const uint64_t id = invoke("check_admin", json::object(), nullptr);
    log_event("left_behind",
              {{"window", view_->window()}, {"label", label_}, {"id", id}, {"document", document_}, {"token", token_}});
    view_->navigate_from_page(std::wstring(kOrigin) + L"/dashboard");
    run_later(1500, std::move(then));
  }

  // The same export twice, as a user saving it again: the second must not
  // replace the first.
  void download_twice(std::function<void()> then) {
    auto self = shared_from_this();
    const std::wstring name = L"hardware-info.json";
    view_->download_from_page(name, "{\"export\":1}", [self, name, then](const std::wstring& first) {
      self->view_->download_from_page(name, "{\"export\":2}", [self, first, then](const std::wstring& second) {
        std::string kept;
        if (!first.empty()) {
          HANDLE file = CreateFileW(first.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
          if (file != INVALID_HANDLE_VALUE) {
            char buf[256];
            DWORD got = 0;
            ReadFile(file, buf, sizeof buf, &got, nullptr);
            kept.assign(buf, got);
            CloseHandle(file);
          }
        }
        log_event("download_readback", {{"window", self->view_->window()}, {"first", to_utf8(first)},
                                        {"second", to_utf8(second)}, {"first_content", kept}});
        then();
      });
    });
  }

  static bool splash_gone() {
    for (const auto& v : all_web_views()) {
      if (label_of(v->source()) == "splash" && IsWindow(v->parent())) return false;
    }
    return true;
  }

  // Polls from the UI thread's loop; the test's own limit ends a wait that
  // never comes true.
  void wait_until(std::function<bool()> ready, std::function<void()> then) {
    if (ready()) {
      then();
      return;
    }
    run_later(100, [self = shared_from_this(), ready, then] { self->wait_until(ready, then); });
  }

  // As a user closes the window: the program should end once no window is left.
  void close_main() {
    if (stage.main_closed_by_user) return;
    stage.main_closed_by_user = true;
    HWND main = view_->parent();
    log_event("user_closes", {{"window", view_->window()}, {"label", label_}});
    run_later(300, [main] { PostMessageW(main, WM_CLOSE, 0, 0); });
  }

  Ref<FakeWebView> view_;
  std::string label_;
  int document_ = 0;
  std::string token_;
  uint64_t next_id_ = 1;
  std::map<uint64_t, Pending> pending_;
  std::vector<std::pair<std::wstring, COREWEBVIEW2_WEB_RESOURCE_CONTEXT>> foreign_;
  bool played_ = false;
};

std::vector<std::shared_ptr<Page>> pages;

}  // namespace

const Scenario& scenario() {
  static const Scenario current(read_scenario());
  return current;
}

void play_page(const Ref<FakeWebView>& view) {
  // The question about a start that does not end comes before any page
  // plays: the user gives up on it.
  static const bool quits = [] {
    if (scenario() == "setup-hangs") answer_next_box_with("No");
    return true;
  }();
  (void)quits;
  auto page = std::make_shared<Page>(view);
  page->attach();
  pages.push_back(page);
}

}  // namespace qb_fake

// The played page itself: its documents, its side of the bridge, and which
// scene each scenario plays once its first command has been answered.
#include <bcrypt.h>

#include "played_page.h"
#include "program_hooks.h"
#include "ui_queue.h"

namespace qb_fake {

namespace {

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

std::vector<std::shared_ptr<Page>> pages;

// The change made once a cancelled log-off has brought the page back.
constexpr const char* kChangeAfterCancel = "win32-priority-separation";

}  // namespace

std::string label_of(const std::string& uri) {
  const std::string origin = to_utf8(kOrigin);
  if (uri.rfind(origin, 0) != 0) return "";
  const std::string path = uri.substr(origin.size());
  if (path == "/splash") return "splash";
  if (path == "/" || path.empty()) return "main";
  return "";
}

void Page::attach() {
  std::weak_ptr<Page> weak = shared_from_this();
  view_->on_loaded = [weak](int document) {
    if (auto self = weak.lock()) self->loaded(document);
  };
  view_->on_post = [weak](const PagePost& post, int document) {
    if (auto self = weak.lock()) self->received(post, document);
  };
}

// A new document: new token, ids from 1 again, as the bridge script does.
void Page::loaded(int document) {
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
void Page::received(const PagePost& post, int document) {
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
uint64_t Page::invoke(const std::string& cmd, json args, Done done, const std::wstring& source,
                const std::string& token_override) {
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

void Page::post_raw(const std::string& what, const std::string& message_json, bool as_string, const std::string& text) {
  log_event("post_raw", {{"window", view_->window()}, {"label", label_}, {"what", what}});
  view_->post_from_page(to_wide(view_->source()), message_json, as_string, text);
}

// --- step 3: the scenario ---
void Page::after_check_admin() {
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
      wait_until(main_up, [self] { self->apply_profile_then([] { end_session_as_windows_does(true); }); });
    } else {
      // The page came back on a new engine: a change is made again, one the
      // profile holds no entry for.
      wait_until(main_up, [self] {
        self->invoke("apply_tweak", {{"tweakId", kChangeAfterCancel}}, [self](bool ok, const std::string& text) {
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

bool Page::splash_gone() {
  for (const auto& v : all_web_views()) {
    if (label_of(v->source()) == "splash" && IsWindow(v->parent())) return false;
  }
  return true;
}

// Polls from the UI thread's loop; the test's own limit ends a wait that
// never comes true.
void Page::wait_until(std::function<bool()> ready, std::function<void()> then) {
  if (ready()) {
    then();
    return;
  }
  run_later(100, [self = shared_from_this(), ready, then] { self->wait_until(ready, then); });
}

// As a user closes the window: the program should end once no window is left.
void Page::close_main() {
  if (stage.main_closed_by_user) return;
  stage.main_closed_by_user = true;
  HWND main = view_->parent();
  log_event("user_closes", {{"window", view_->window()}, {"label", label_}});
  run_later(300, [main] { PostMessageW(main, WM_CLOSE, 0, 0); });
}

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

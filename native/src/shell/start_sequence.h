#pragma once
// The program's start, the same for every window engine. The splash alone
// is on the critical path: its window and page start first. Once it has
// drawn its first frame (or after a time limit, so that a page that never
// says so cannot hold the program back) the program's setup starts on a
// worker thread, which keeps the loop drawing the splash while the database
// opens and the first readings are taken, and the hidden "main" is created
// meanwhile, laid out at its own size, so that it shows its finished page
// when the hand-over (or the watchdog the setup starts) shows it. The
// pages' calls wait at one gate until the setup has ended, since no command
// may run before the shared state exists. A failed setup is told to the
// user and ends the loop.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "shell/setup_step.h"
#include "shell/start_gate.h"
#include "shell/ui_thread_call.h"
#include "shell/window_host.h"

namespace qb {

// What the start asks of a window engine. Every call comes on the UI thread.
class StartEngine {
 public:
  virtual ~StartEngine() = default;
  // Creates and shows the windows visible at start and loads their pages.
  // Calls `first_frame` once, on the UI thread, when the first of them has
  // drawn its page (or when that page has gone without drawing); an engine
  // that cannot tell may never call it. False when no window is visible at
  // start.
  virtual bool open_shown_windows(std::function<void()> first_frame) = 0;
  // Creates the windows hidden at start, laid out at their own size, and
  // loads their pages.
  virtual void open_hidden_windows() = 0;
  // The setup failed: tells the user `report` (the fatal report, ready to
  // show) and ends the event loop with a failure.
  virtual void end_with_setup_failure(const std::string& report) = 0;
  // The setup has run for the setup time limit and has not ended; `running`
  // says what it is doing. True: go on waiting (asked again one time limit
  // after the answer). False: the user chose to quit, the engine has ended
  // its loop, and the setup is left to the end of the process.
  virtual bool setup_still_running(const std::string& running) {
    (void)running;
    return true;
  }
};

struct StartOptions {
  // Calls that may wait for the setup, per program run: far more than the
  // pages' start-up sequences send, far less than memory would mind.
  size_t max_early_calls = 256;
  // How long the rest of the start waits for the splash's first frame.
  std::chrono::milliseconds first_frame_limit{1500};
  // How long the setup may run before the user is asked whether to wait: a
  // database on a stalled disk must not leave the splash, which cannot be
  // closed, on screen for good.
  std::chrono::milliseconds setup_limit{30000};
  // How long the end waits for a setup still running once the windows
  // have closed: one about to end closes its database the proper way; a
  // longer one (a disk that never answers) has changed nothing yet and is
  // left to the end of the process.
  std::chrono::milliseconds setup_close_limit{2000};
  // What the setup is doing at the moment ("opening the database"); may be
  // empty. Any thread.
  std::function<std::string()> setup_running;
  // Receives "setup starting: <why>", "setup still running: <what>" and
  // "setup finished"; may be empty.
  std::function<void(const std::string&)> trace;
};

class StartSequence {
 public:
  // `setup` runs once, on a worker, with `windows`.
  StartSequence(std::shared_ptr<UiThread> ui, std::shared_ptr<WindowHost> windows, SetupStep setup,
                StartOptions options);
  // Finishes (below).
  ~StartSequence();
  StartSequence(const StartSequence&) = delete;
  StartSequence& operator=(const StartSequence&) = delete;

  // Where every page's call passes (receive_page_message_after_start). UI
  // thread only.
  StartGate& gate();

  // Opens the shown windows and starts the rest as described above. UI
  // thread, once; `engine` must outlive the event loop.
  void begin(StartEngine& engine);

  // Once the event loop has ended: stops the time limits and waits for the
  // setup (which touches no window) up to the setup's close limit, or the
  // system's deadline for the end when that comes first (end_request.h). A
  // setup the user gave up on is not waited for. Safe to call twice.
  void finish();

  // True when the setup was left running: the user chose to quit while it
  // still ran, or it had not ended when the windows had closed. It may
  // never end, so the process must end without it, and without the
  // program's state it may still use. Any thread.
  bool setup_abandoned() const;

 private:
  struct Shared;
  static void start_rest(const std::shared_ptr<Shared>& shared, const char* why);
  static void watch_setup(const std::shared_ptr<Shared>& shared);

  std::shared_ptr<Shared> shared_;
  std::thread limit_thread_;
};

}  // namespace qb

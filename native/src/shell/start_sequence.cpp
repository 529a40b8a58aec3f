#include "shell/start_sequence.h"

#include <utility>

#include "platform/end_request.h"

namespace qb {

struct StartSequence::Shared {
  std::shared_ptr<UiThread> ui;
  std::shared_ptr<WindowHost> windows;
  SetupStep setup;
  StartOptions options;
  StartGate gate;
  // UI thread only.
  StartEngine* engine = nullptr;
  bool rest_started = false;
  // Set once, on the UI thread, before the loop could end.
  std::thread setup_thread;
  std::thread setup_watch;

  // The time limit's wait, cut short when the rest has started or the
  // sequence finishes.
  std::mutex mutex;
  std::condition_variable wake;
  bool limit_over = false;
  // The setup's own time limit: whether the setup has ended, whether the
  // user has answered the question about it, whether they gave up on it.
  bool setup_over = false;
  bool answered = false;
  bool abandoned = false;
  bool finishing = false;

  Shared(std::shared_ptr<UiThread> u, std::shared_ptr<WindowHost> w, SetupStep s, StartOptions o)
      : ui(std::move(u)), windows(std::move(w)), setup(std::move(s)), options(std::move(o)),
        gate(options.max_early_calls) {}

  void trace(const std::string& line) const {
    if (options.trace) options.trace(line);
  }
  void end_limit() {
    {
      std::lock_guard lock(mutex);
      limit_over = true;
    }
    wake.notify_all();
  }
};

StartSequence::StartSequence(std::shared_ptr<UiThread> ui, std::shared_ptr<WindowHost> windows, SetupStep setup,
                             StartOptions options)
    : shared_(std::make_shared<Shared>(std::move(ui), std::move(windows), std::move(setup), std::move(options))) {}

StartSequence::~StartSequence() { finish(); }

StartGate& StartSequence::gate() { return shared_->gate; }

void StartSequence::begin(StartEngine& engine) {
  shared_->engine = &engine;
  std::weak_ptr<Shared> weak = shared_;
  const bool splash = engine.open_shown_windows([weak] {
    if (auto shared = weak.lock()) start_rest(shared, "first frame");
  });
  if (!splash) {
    start_rest(shared_, "no splash");
    return;
  }
  limit_thread_ = std::thread([weak, limit = shared_->options.first_frame_limit] {
    auto shared = weak.lock();
    if (!shared) return;
    {
      std::unique_lock lock(shared->mutex);
      if (shared->wake.wait_for(lock, limit, [&shared] { return shared->limit_over; })) return;
    }
    shared->ui->post([weak] {
      if (auto alive = weak.lock()) start_rest(alive, "time limit");
    });
  });
}

void StartSequence::start_rest(const std::shared_ptr<Shared>& shared, const char* why) {
  if (shared->rest_started) return;
  shared->rest_started = true;
  shared->end_limit();
  shared->trace(std::string("setup starting: ") + why);
  // The worker holds what it needs by share, not the sequence: its answer
  // may find the loop (and the sequence's owner) already gone.
  shared->setup_thread = std::thread([shared] {
    auto done = shared->setup(shared->windows);
    {
      std::lock_guard lock(shared->mutex);
      shared->setup_over = true;
    }
    shared->wake.notify_all();
    shared->ui->post([shared, done] {
      if (done) {
        shared->trace("setup finished");
        shared->gate.open();
        return;
      }
      if (shared->engine) shared->engine->end_with_setup_failure(done.error_text());
    });
  });
  shared->setup_watch = std::thread([shared] { watch_setup(shared); });
  shared->engine->open_hidden_windows();
}

void StartSequence::watch_setup(const std::shared_ptr<Shared>& shared) {
  const auto limit = shared->options.setup_limit;
  for (;;) {
    {
      std::unique_lock lock(shared->mutex);
      if (shared->wake.wait_for(lock, limit, [&shared] { return shared->setup_over || shared->finishing; })) return;
      shared->answered = false;
    }
    const std::string running = shared->options.setup_running ? shared->options.setup_running() : std::string();
    shared->trace("setup still running: " + running);
    std::weak_ptr<Shared> weak = shared;
    shared->ui->post([weak, running] {
      auto alive = weak.lock();
      if (!alive) return;
      bool over = false;
      {
        std::lock_guard lock(alive->mutex);
        over = alive->setup_over || alive->finishing;
      }
      const bool wait = over || !alive->engine || alive->engine->setup_still_running(running);
      {
        std::lock_guard lock(alive->mutex);
        alive->answered = true;
        if (!wait) alive->abandoned = true;
      }
      alive->wake.notify_all();
    });
    // The next period counts from the answer: a user who chose to wait is
    // not asked again at once.
    std::unique_lock lock(shared->mutex);
    shared->wake.wait(lock, [&shared] { return shared->answered || shared->setup_over || shared->finishing; });
    if (shared->abandoned || shared->setup_over || shared->finishing) return;
  }
}

bool StartSequence::setup_abandoned() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->abandoned;
}

void StartSequence::finish() {
  shared_->end_limit();
  {
    std::lock_guard lock(shared_->mutex);
    shared_->finishing = true;
  }
  shared_->wake.notify_all();
  if (limit_thread_.joinable()) limit_thread_.join();
  if (shared_->setup_watch.joinable()) shared_->setup_watch.join();
  if (!shared_->setup_thread.joinable()) return;
  {
    // A close during the setup (the installer's, the console's, the
    // session's) must end the process: nothing has been changed yet, and a
    // setup that never ends would keep the process, its mutex and its files
    // for good.
    std::unique_lock lock(shared_->mutex);
    if (!shared_->abandoned &&
        !shared_->wake.wait_until(lock, end_wait_until(shared_->options.setup_close_limit),
                                  [this] { return shared_->setup_over; })) {
      shared_->abandoned = true;
      lock.unlock();
      shared_->trace("setup left running: the program is closing");
    }
  }
  // Left to the end of the process, which holds a share of what it uses.
  if (setup_abandoned()) {
    shared_->setup_thread.detach();
  } else {
    shared_->setup_thread.join();
  }
}

}  // namespace qb

#include "shell/start_sequence.h"

#include <utility>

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

  // The time limit's wait, cut short when the rest has started or the
  // sequence finishes.
  std::mutex mutex;
  std::condition_variable wake;
  bool limit_over = false;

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
    shared->ui->post([shared, done] {
      if (done) {
        shared->trace("setup finished");
        shared->gate.open();
        return;
      }
      if (shared->engine) shared->engine->end_with_setup_failure(done.error_text());
    });
  });
  shared->engine->open_hidden_windows();
}

void StartSequence::finish() {
  shared_->end_limit();
  if (limit_thread_.joinable()) limit_thread_.join();
  if (shared_->setup_thread.joinable()) shared_->setup_thread.join();
}

}  // namespace qb

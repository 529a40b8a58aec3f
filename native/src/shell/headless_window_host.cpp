#include <map>
#include <mutex>

#include "shell/window_host.h"

namespace qb {

namespace {

class HeadlessHost;

class HeadlessWindow : public Window {
 public:
  HeadlessWindow(std::shared_ptr<std::mutex> m, std::shared_ptr<std::map<std::string, bool>> windows, std::string label)
      : mutex_(std::move(m)), windows_(std::move(windows)), label_(std::move(label)) {}
  Result<void> show() override { return set_visible(true); }
  Result<void> set_focus() override { return Result<void>(); }
  Result<bool> is_visible() override {
    std::lock_guard lock(*mutex_);
    auto it = windows_->find(label_);
    if (it == windows_->end()) return make_error(kWindowGoneText);
    return it->second;
  }
  Result<void> close() override {
    std::lock_guard lock(*mutex_);
    windows_->erase(label_);
    return Result<void>();
  }

 private:
  Result<void> set_visible(bool visible) {
    std::lock_guard lock(*mutex_);
    auto it = windows_->find(label_);
    if (it == windows_->end()) return make_error(kWindowGoneText);
    it->second = visible;
    return Result<void>();
  }
  std::shared_ptr<std::mutex> mutex_;
  std::shared_ptr<std::map<std::string, bool>> windows_;
  std::string label_;
};

class HeadlessHost : public WindowHost {
 public:
  HeadlessHost()
      : mutex_(std::make_shared<std::mutex>()),
        windows_(std::make_shared<std::map<std::string, bool>>(
            std::map<std::string, bool>{{kMainWindowLabel, false}, {kSplashWindowLabel, true}})) {}
  std::shared_ptr<Window> get_window(const std::string& label) override {
    std::lock_guard lock(*mutex_);
    if (!windows_->count(label)) return nullptr;
    return std::make_shared<HeadlessWindow>(mutex_, windows_, label);
  }

 private:
  std::shared_ptr<std::mutex> mutex_;
  std::shared_ptr<std::map<std::string, bool>> windows_;
};

}  // namespace

std::shared_ptr<WindowHost> make_headless_window_host() { return std::make_shared<HeadlessHost>(); }

}  // namespace qb

#include "support/platform_fakes.h"

#include <cstdio>

#include "platform/windows_error.h"
#include "util/text.h"

namespace qb::test {
namespace {

class FaultInjectingKey : public RegistryKey {
 public:
  FaultInjectingKey(std::shared_ptr<FaultInjectingRegistry> owner, std::unique_ptr<RegistryKey> target,
                    std::string path)
      : owner_(std::move(owner)), target_(std::move(target)), path_(std::move(path)) {}

  Result<RegistryValue> query_value(const std::string& name) override {
    if (auto e = owner_->take_fault(RegistryOp::QueryValue, path_)) return *e;
    return target_->query_value(name);
  }
  Result<void> set_value(const std::string& name, const RegistryValue& value) override {
    if (auto e = owner_->take_fault(RegistryOp::SetValue, path_)) return *e;
    return target_->set_value(name, value);
  }
  Result<void> delete_value(const std::string& name) override {
    if (auto e = owner_->take_fault(RegistryOp::DeleteValue, path_)) return *e;
    return target_->delete_value(name);
  }
  Result<std::vector<std::string>> sub_key_names() override {
    if (auto e = owner_->take_fault(RegistryOp::SubKeyNames, path_)) return *e;
    return target_->sub_key_names();
  }
  Result<std::vector<NamedRegistryValue>> values() override {
    if (auto e = owner_->take_fault(RegistryOp::Values, path_)) return *e;
    return target_->values();
  }

 private:
  std::shared_ptr<FaultInjectingRegistry> owner_;
  std::unique_ptr<RegistryKey> target_;
  std::string path_;
};

}  // namespace

void FaultInjectingRegistry::fail_next(RegistryOp op, Error error, std::string path_part) {
  std::lock_guard<std::mutex> lock(mutex_);
  faults_.push_back({op, std::move(error), ascii_lower(path_part)});
}

int FaultInjectingRegistry::calls(RegistryOp op) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = calls_.find(op);
  return it == calls_.end() ? 0 : it->second;
}

std::optional<Error> FaultInjectingRegistry::take_fault(RegistryOp op, const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  ++calls_[op];
  const std::string lower = ascii_lower(path);
  for (auto it = faults_.begin(); it != faults_.end(); ++it) {
    if (it->op == op && lower.find(it->path_part) != std::string::npos) {
      Error e = it->error;
      faults_.erase(it);
      return e;
    }
  }
  return std::nullopt;
}

Result<std::unique_ptr<RegistryKey>> FaultInjectingRegistry::open_key(RegistryHive hive, const std::string& path,
                                                                      RegistryAccess access) {
  if (auto e = take_fault(RegistryOp::OpenKey, path)) return *e;
  auto key = target_->open_key(hive, path, access);
  if (!key) return key.error();
  return std::unique_ptr<RegistryKey>(new FaultInjectingKey(shared_from_this(), std::move(*key), path));
}

Result<std::unique_ptr<RegistryKey>> FaultInjectingRegistry::create_key(RegistryHive hive, const std::string& path,
                                                                        RegistryAccess access) {
  if (auto e = take_fault(RegistryOp::CreateKey, path)) return *e;
  auto key = target_->create_key(hive, path, access);
  if (!key) return key.error();
  return std::unique_ptr<RegistryKey>(new FaultInjectingKey(shared_from_this(), std::move(*key), path));
}

void FakeProcessRunner::on(const std::string& program, Handler handler) {
  std::lock_guard<std::mutex> lock(mutex_);
  handlers_[ascii_lower(program)] = std::move(handler);
}

void FakeProcessRunner::fail_next(const std::string& program, Error error) {
  std::lock_guard<std::mutex> lock(mutex_);
  queued_[ascii_lower(program)].push_back(std::move(error));
}

void FakeProcessRunner::answer_next(const std::string& program, ProcessOutput output) {
  std::lock_guard<std::mutex> lock(mutex_);
  queued_[ascii_lower(program)].push_back(std::move(output));
}

std::vector<ProcessRequest> FakeProcessRunner::requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

Result<ProcessOutput> FakeProcessRunner::run(const ProcessRequest& request) {
  Handler handler;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.push_back(request);
    const std::string key = ascii_lower(request.program);
    auto q = queued_.find(key);
    if (q != queued_.end() && !q->second.empty()) {
      Result<ProcessOutput> answer = q->second.front();
      q->second.erase(q->second.begin());
      return answer;
    }
    auto h = handlers_.find(key);
    if (h != handlers_.end()) handler = h->second;
  }
  if (handler) return handler(request);
  if (target_) return target_->run(request);
  return windows_error(win_error::kFileNotFound);
}

std::chrono::system_clock::time_point FakeClock::utc_now() {
  std::lock_guard<std::mutex> lock(mutex_);
  return utc_;
}

uint64_t FakeClock::filetime_now() { return filetime_from_utc(utc_now()); }

std::chrono::steady_clock::time_point FakeClock::monotonic_now() {
  std::lock_guard<std::mutex> lock(mutex_);
  return mono_;
}

void FakeClock::sleep_for(std::chrono::milliseconds duration) {
  std::lock_guard<std::mutex> lock(mutex_);
  sleeps_.push_back(duration);
  utc_ += duration;
  mono_ += duration;
}

void FakeClock::advance(std::chrono::milliseconds by) {
  std::lock_guard<std::mutex> lock(mutex_);
  utc_ += by;
  mono_ += by;
}

void FakeClock::set_utc(std::chrono::system_clock::time_point utc) {
  std::lock_guard<std::mutex> lock(mutex_);
  utc_ = utc;
}

std::vector<std::chrono::milliseconds> FakeClock::sleeps() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return sleeps_;
}

std::string SequentialUuidGenerator::new_uuid_v4() {
  std::lock_guard<std::mutex> lock(mutex_);
  char buf[40];
  std::snprintf(buf, sizeof buf, "00000000-0000-4000-8000-%012llx", static_cast<unsigned long long>(next_++));
  return buf;
}

ProcessOutput printed(std::string out, uint32_t exit_code, std::string err) {
  ProcessOutput o;
  o.exit_code = exit_code;
  o.stdout_bytes = std::move(out);
  o.stderr_bytes = std::move(err);
  return o;
}

}  // namespace qb::test

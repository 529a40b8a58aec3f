#pragma once
// Fakes and forwarding wrappers for the platform interfaces. The forwarding
// ones pass every call to a real implementation (usually a simulated
// machine's) and let a test make exactly one chosen call fail.
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/process_runner.h"
#include "platform/registry.h"
#include "platform/uuid_generator.h"

namespace qb::test {

enum class RegistryOp { OpenKey, CreateKey, QueryValue, SetValue, DeleteValue, SubKeyNames, Values };

class FaultInjectingRegistry : public Registry, public std::enable_shared_from_this<FaultInjectingRegistry> {
 public:
  explicit FaultInjectingRegistry(std::shared_ptr<Registry> target) : target_(std::move(target)) {}

  // The next call of `op` whose key path contains `path_part` (any, when
  // empty; compared without case) fails with `error` and does nothing; later
  // calls pass through again.
  void fail_next(RegistryOp op, Error error, std::string path_part = "");
  // How many calls of `op` reached this wrapper (failed ones included).
  int calls(RegistryOp op) const;

  Result<std::unique_ptr<RegistryKey>> open_key(RegistryHive hive, const std::string& path,
                                                RegistryAccess access) override;
  Result<std::unique_ptr<RegistryKey>> create_key(RegistryHive hive, const std::string& path,
                                                  RegistryAccess access) override;

  // For the wrapped keys.
  std::optional<Error> take_fault(RegistryOp op, const std::string& path);

 private:
  struct Fault {
    RegistryOp op;
    Error error;
    std::string path_part;
  };
  std::shared_ptr<Registry> target_;
  mutable std::mutex mutex_;
  std::vector<Fault> faults_;
  std::map<RegistryOp, int> calls_;
};

// Records every request and answers it from a per-program function, from an
// injected one-off answer or error, or else from the wrapped runner (when
// there is none: the missing-program error 2).
class FakeProcessRunner : public ProcessRunner {
 public:
  using Handler = std::function<Result<ProcessOutput>(const ProcessRequest&)>;
  explicit FakeProcessRunner(std::shared_ptr<ProcessRunner> target = nullptr) : target_(std::move(target)) {}

  void on(const std::string& program, Handler handler);
  void fail_next(const std::string& program, Error error);
  void answer_next(const std::string& program, ProcessOutput output);

  std::vector<ProcessRequest> requests() const;
  Result<ProcessOutput> run(const ProcessRequest& request) override;

 private:
  std::shared_ptr<ProcessRunner> target_;
  mutable std::mutex mutex_;
  std::map<std::string, Handler> handlers_;
  std::map<std::string, std::vector<Result<ProcessOutput>>> queued_;
  std::vector<ProcessRequest> requests_;
};

// Time that moves only when told to; sleeping advances it at once.
class FakeClock : public Clock {
 public:
  explicit FakeClock(std::chrono::system_clock::time_point utc = std::chrono::system_clock::time_point{} +
                                                                 std::chrono::seconds(1704067200))  // 2024-01-01
      : utc_(utc) {}
  std::chrono::system_clock::time_point utc_now() override;
  uint64_t filetime_now() override;
  std::chrono::steady_clock::time_point monotonic_now() override;
  void sleep_for(std::chrono::milliseconds duration) override;

  void advance(std::chrono::milliseconds by);
  void set_utc(std::chrono::system_clock::time_point utc);
  std::vector<std::chrono::milliseconds> sleeps() const;

 private:
  mutable std::mutex mutex_;
  std::chrono::system_clock::time_point utc_;
  std::chrono::steady_clock::time_point mono_{};
  std::vector<std::chrono::milliseconds> sleeps_;
};

// "00000000-0000-4000-8000-000000000001", then ...02, and so on.
// What a tool printed and how it exited, as a fake runner answers.
ProcessOutput printed(std::string out, uint32_t exit_code = 0, std::string err = "");

class SequentialUuidGenerator : public UuidGenerator {
 public:
  std::string new_uuid_v4() override;

 private:
  std::mutex mutex_;
  uint64_t next_ = 1;
};

}  // namespace qb::test

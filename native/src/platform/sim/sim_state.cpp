#include "platform/sim/sim_state.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace qb {
namespace {

std::string errno_text(int err) { return std::string(std::strerror(err)) + " (os error " + std::to_string(err) + ")"; }

// Writes `text` to `path` so that a reader sees either the old file or the
// whole new one: a uniquely named temporary beside it, flushed, renamed.
Result<void> write_file_atomically(const std::filesystem::path& path, const std::string& text, bool sync) {
  static std::atomic<uint64_t> counter{0};
  const std::filesystem::path tmp =
      path.string() + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1));
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return Error("cannot write " + tmp.string() + ": " + errno_text(errno));
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      ::unlink(tmp.c_str());
      return Error("cannot write " + tmp.string() + ": " + errno_text(err));
    }
    done += static_cast<size_t>(n);
  }
  if ((sync && ::fsync(fd) != 0) || ::close(fd) != 0) {
    const int err = errno;
    ::unlink(tmp.c_str());
    return Error("cannot write " + tmp.string() + ": " + errno_text(err));
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    const int err = errno;
    ::unlink(tmp.c_str());
    return Error("cannot replace " + path.string() + ": " + errno_text(err));
  }
  return {};
}

// The process id in the name of a temporary file written above
// ("{area}.json.tmp-{pid}-{n}"), or 0 when the name is not one of those.
pid_t temporary_file_writer(const std::string& name) {
  const size_t mark = name.find(".json.tmp-");
  if (mark == std::string::npos || mark == 0) return 0;
  const std::string rest = name.substr(mark + 10);
  const size_t dash = rest.find('-');
  if (dash == 0 || dash == std::string::npos || dash > 9) return 0;
  if (rest.find_first_not_of("0123456789") != dash) return 0;
  if (dash + 1 == rest.size() || rest.find_first_not_of("0123456789", dash + 1) != std::string::npos) return 0;
  return static_cast<pid_t>(std::stol(rest.substr(0, dash)));
}

// A write cut short (the process killed between creating its temporary file
// and renaming it) leaves the temporary behind, and nothing else would ever
// remove it. Only files of writers that are gone are removed: a process
// still running may be about to rename its own.
void remove_stale_temporary_files(const std::filesystem::path& folder) {
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const pid_t writer = temporary_file_writer(it->path().filename().string());
    if (writer <= 0) continue;
    if (writer == ::getpid() || ::kill(writer, 0) == 0 || errno != ESRCH) continue;
    // Removes a link itself, never what it points to.
    std::error_code ignored;
    std::filesystem::remove(it->path(), ignored);
  }
}

}  // namespace

Result<std::shared_ptr<SimState>> SimState::open(const std::filesystem::path& folder, SimSeed seed,
                                                 bool sync_writes) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return Error("cannot create the simulated machine folder " + folder.string() + ": " + ec.message());
  remove_stale_temporary_files(folder);
  return std::shared_ptr<SimState>(new SimState(folder, seed, sync_writes));
}

Result<void> SimState::write_area_locked(const std::string& area, const json& doc) const {
  return write_file_atomically(folder_ / (area + ".json"), doc.dump(2, ' ', false, json::error_handler_t::replace) + "\n", sync_writes_);
}

Result<void> SimState::define_area(const std::string& area, const std::function<void(json&)>& seed) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (areas_.count(area)) return {};
  const auto path = folder_ / (area + ".json");
  std::error_code ec;
  if (std::filesystem::exists(path, ec)) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buf;
    buf << in.rdbuf();
    if (!in && !in.eof()) return Error("cannot read " + path.string());
    json doc = json::parse(buf.str(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
      return Error("the simulated machine state file " + path.string() + " is not a JSON object");
    }
    areas_.emplace(area, std::move(doc));
    return {};
  }
  json doc = json::object();
  if (seed_ == SimSeed::Defaults && seed) seed(doc);
  if (auto w = write_area_locked(area, doc); !w) return w;
  areas_.emplace(area, std::move(doc));
  return {};
}

bool SimState::has_area(const std::string& area) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return areas_.count(area) != 0;
}

json SimState::read(const std::string& area) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = areas_.find(area);
  return it == areas_.end() ? json::object() : it->second;
}

void SimState::view(const std::string& area, const std::function<void(const json&)>& fn) const {
  static const json kEmpty = json::object();
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = areas_.find(area);
  fn(it == areas_.end() ? kEmpty : it->second);
}

Result<void> SimState::update(const std::string& area, const std::function<void(json&)>& fn) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = areas_.find(area);
  if (it == areas_.end()) return Error("unknown simulated machine area " + area);
  json next = it->second;
  fn(next);
  if (next == it->second) return {};
  if (auto w = write_area_locked(area, next); !w) return w;
  it->second = std::move(next);
  return {};
}

}  // namespace qb

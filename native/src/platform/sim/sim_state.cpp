#include "platform/sim/sim_state.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/posix/posix_error.h"
#include "platform/posix/posix_regular_file.h"
#include "platform/regular_file.h"
#include "util/json_reader.h"

namespace qb {
namespace {

// Writes `text` to `path` so that a reader sees either the old file or the
// whole new one: a uniquely named temporary beside it, flushed, renamed. The
// new file is handed back open (see SimState::Area).
Result<UniqueFd> write_file_atomically(const std::filesystem::path& path, const std::string& text, bool sync) {
  static std::atomic<uint64_t> counter{0};
  const std::filesystem::path tmp =
      path.string() + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1));
  UniqueFd fd(::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (!fd.ok()) return posix_error(errno, "cannot write " + tmp.string() + ": ");
  const auto fail = [&](const std::string& what, int err) {
    ::unlink(tmp.c_str());
    return posix_error(err, what + ": ");
  };
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd.get(), text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail("cannot write " + tmp.string(), errno);
    }
    done += static_cast<size_t>(n);
  }
  if (sync && ::fsync(fd.get()) != 0) return fail("cannot write " + tmp.string(), errno);
  if (::rename(tmp.c_str(), path.c_str()) != 0) return fail("cannot replace " + path.string(), errno);
  return fd;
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

// Which file a path names at one moment: a file replaced by a rename has
// another inode; one rewritten in place another size or time.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = -1;
  int64_t modified_ns = 0;
  int64_t changed_ns = 0;

  static FileIdentity of(const struct stat& st) {
    return {st.st_dev, st.st_ino, st.st_size, st.st_mtim.tv_sec * 1000000000ll + st.st_mtim.tv_nsec,
            st.st_ctim.tv_sec * 1000000000ll + st.st_ctim.tv_nsec};
  }
  bool operator==(const FileIdentity&) const = default;
};

// The advisory lock on the state folder, held for one read or update.
class FolderLock {
 public:
  FolderLock(int fd, int how) : fd_(fd) {
    while (::flock(fd_, how) != 0) {
      if (errno != EINTR) {
        error_ = errno;
        return;
      }
    }
  }
  ~FolderLock() {
    if (error_ == 0) ::flock(fd_, LOCK_UN);
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  // 0, or the errno of a lock that could not be taken.
  int error() const { return error_; }

 private:
  int fd_;
  int error_ = 0;
};

std::string state_file_text(const std::filesystem::path& path) {
  return "the simulated machine state file " + path.string();
}

// The document in `text`, read from `path`, checked as define_area says.
Result<json> parse_state_file(const std::filesystem::path& path, const std::string& text, const SimShape& shape) {
  JsonReading reading = read_json(text);
  const std::string file = state_file_text(path);
  if (reading.too_deep) return Error(file + " is " + json_too_deep_text());
  // A file cut short or with a broken byte says where and why, so it can
  // be mended by hand.
  if (!reading.error.empty()) {
    return Error(file + " is not valid JSON at byte " + std::to_string(reading.error_byte) + ": " + reading.error);
  }
  json& doc = reading.value;
  if (!doc.is_object()) return Error(file + " is not a JSON object");
  if (auto fault = shape(doc, SimPath{})) return Error(file + " holds a value of the wrong kind at " + *fault);
  return std::move(doc);
}

}  // namespace

struct SimState::Area {
  json doc;
  SimShape shape;
  UniqueFd held;  // the file `doc` came from or went to
  FileIdentity identity;
};

SimState::SimState(std::filesystem::path folder, int folder_fd, SimSeed seed, bool sync_writes)
    : folder_(std::move(folder)), folder_fd_(folder_fd), seed_(seed), sync_writes_(sync_writes) {}

SimState::~SimState() {
  if (folder_fd_ >= 0) ::close(folder_fd_);
}

std::shared_ptr<SimState> SimState::in_memory(const std::filesystem::path& folder, SimSeed seed,
                                              std::map<std::string, std::string> files) {
  std::shared_ptr<SimState> state(new SimState(folder, -1, seed, false));
  state->memory_files_ = std::move(files);
  return state;
}

Result<std::shared_ptr<SimState>> SimState::open(const std::filesystem::path& folder, SimSeed seed,
                                                 bool sync_writes) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return Error("cannot create the simulated machine folder " + folder.string() + ": " + ec.message());
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return posix_error(errno, "cannot open the simulated machine folder " + folder.string() + ": ");
  {
    // Another process may be between writing a temporary file and renaming it.
    FolderLock lock(fd, LOCK_EX);
    remove_stale_temporary_files(folder);
  }
  return std::shared_ptr<SimState>(new SimState(folder, fd, seed, sync_writes));
}

Result<void> SimState::write_area_locked(const std::string& area, Area& into, json doc) const {
  auto written = write_file_atomically(folder_ / (area + ".json"),
                                       doc.dump(2, ' ', false, json::error_handler_t::replace) + "\n", sync_writes_);
  if (!written) return written.error();
  struct stat st {};
  into.identity = ::fstat(written->get(), &st) == 0 ? FileIdentity::of(st) : FileIdentity{};
  into.held = std::move(*written);
  into.doc = std::move(doc);
  return {};
}

// Reads the area's file whole; it must be a regular file within the bound.
Result<void> SimState::read_area_locked(const std::filesystem::path& path, Area& into) const {
  auto file = open_regular_file(path, kMaxKeptFileBytes);
  if (!file) {
    // The refusals name the file first; a failed read says which file.
    const bool names_file = file.error_text().rfind(path.string(), 0) == 0;
    return Error(names_file ? "the simulated machine state file " + file.error_text() : file.error_text());
  }
  auto doc = parse_state_file(path, file->text, into.shape);
  if (!doc) return doc.error();
  into.doc = std::move(*doc);
  into.identity = FileIdentity::of(file->info);
  into.held = std::move(file->fd);
  return {};
}

Result<void> SimState::refresh_locked(const std::string& area, Area& known) const {
  const auto path = folder_ / (area + ".json");
  struct stat st {};
  // A file removed meanwhile: the document stays as read last, and the next
  // update writes it again.
  if (::stat(path.c_str(), &st) != 0 && errno == ENOENT) return {};
  if (FileIdentity::of(st) == known.identity) return {};
  return read_area_locked(path, known);
}

Result<void> SimState::define_area(const std::string& area, const std::function<void(json&)>& seed,
                                   const SimShape& shape) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (areas_.count(area)) return {};
  if (memory_files_) return define_area_in_memory_locked(area, seed, shape);
  FolderLock folder_lock(folder_fd_, LOCK_EX);
  if (folder_lock.error()) return posix_error(folder_lock.error(), "cannot lock " + folder_.string() + ": ");
  const auto path = folder_ / (area + ".json");
  auto known = std::make_unique<Area>();
  known->shape = shape;
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0) {
    if (auto r = read_area_locked(path, *known); !r) return r;
  } else {
    json doc = json::object();
    if (seed_ == SimSeed::Defaults && seed) seed(doc);
    if (auto w = write_area_locked(area, *known, std::move(doc)); !w) return w;
  }
  areas_.emplace(area, std::move(known));
  return {};
}

Result<void> SimState::define_area_in_memory_locked(const std::string& area, const std::function<void(json&)>& seed,
                                                   const SimShape& shape) {
  auto known = std::make_unique<Area>();
  known->shape = shape;
  if (auto file = memory_files_->find(area); file != memory_files_->end()) {
    auto doc = parse_state_file(folder_ / (area + ".json"), file->second, shape);
    if (!doc) return doc.error();
    known->doc = std::move(*doc);
  } else {
    known->doc = json::object();
    if (seed_ == SimSeed::Defaults && seed) seed(known->doc);
  }
  areas_.emplace(area, std::move(known));
  return {};
}

bool SimState::has_area(const std::string& area) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return areas_.count(area) != 0;
}

json SimState::read(const std::string& area) const {
  json copy = json::object();
  view(area, [&](const json& doc) { copy = doc; });
  return copy;
}

void SimState::view(const std::string& area, const std::function<void(const json&)>& fn) const {
  static const json kEmpty = json::object();
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = areas_.find(area);
  if (it == areas_.end()) return fn(kEmpty);
  if (memory_files_) return fn(it->second->doc);
  FolderLock folder_lock(folder_fd_, LOCK_SH);
  // A file that cannot be read now was readable when the area was defined;
  // the reader goes on with that document, and the next update reports it.
  (void)refresh_locked(area, *it->second);
  fn(it->second->doc);
}

Result<void> SimState::update(const std::string& area, const std::function<void(json&)>& fn) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = areas_.find(area);
  if (it == areas_.end()) return Error("unknown simulated machine area " + area);
  if (memory_files_) {
    json next = it->second->doc;
    fn(next);
    it->second->doc = std::move(next);
    return {};
  }
  FolderLock folder_lock(folder_fd_, LOCK_EX);
  if (folder_lock.error()) return posix_error(folder_lock.error(), "cannot lock " + folder_.string() + ": ");
  Area& known = *it->second;
  if (auto r = refresh_locked(area, known); !r) return r;
  json next = known.doc;
  fn(next);
  if (next == known.doc) return {};
  return write_area_locked(area, known, std::move(next));
}

}  // namespace qb

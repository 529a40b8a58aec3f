/*
 * Runs a program as a child process and returns its standard output, standard error and exit code,
 * or ends it once the time limit passes. run prepares the spawn, starts the child, then closes its
 * own write ends. It then reads both pipes with poll until both end, and afterwards checks waitpid
 * until the child exits. Both phases share one deadline; when it passes, the whole process group
 * is killed and reaped.
 */
#include "platform/posix/posix_process_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "platform/posix/posix_error.h"
#include "platform/posix/unique_fd.h"

// Passed to spawn so that the child inherits this process's environment.
extern char** environ;

namespace qb {
namespace {

struct Pipe {
  UniqueFd read, write;
};

Result<void> make_pipe(Pipe& p) {
  int fds[2];
  // Close-on-exec keeps these ends out of other children; dup2 in the spawn gives this child
  // copies on 1 and 2 without the flag.
  if (::pipe2(fds, O_CLOEXEC) != 0) return posix_error(errno);
  p.read = UniqueFd(fds[0]);
  p.write = UniqueFd(fds[1]);
  return {};
}

class SpawnSetup {
 public:
  SpawnSetup() {
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawnattr_init(&attr);
  }
  ~SpawnSetup() {
    ::posix_spawn_file_actions_destroy(&actions);
    ::posix_spawnattr_destroy(&attr);
  }
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
};

uint32_t exit_code_of(int status) {
  if (WIFEXITED(status)) return static_cast<uint32_t>(WEXITSTATUS(status));
  // A child ended by a signal reports 128 plus the signal number, as shells do: SIGKILL (9) gives
  // 137.
  if (WIFSIGNALED(status)) return 128u + static_cast<uint32_t>(WTERMSIG(status));
  return 1;
}

void append_bounded(std::string& out, const char* data, size_t n) {
  // room is zero once out holds kMaxCapturedBytes, and the min keeps the subtraction from
  // wrapping. For example, with 10 bytes of room and 100 read, only 10 are kept.
  const size_t room = PosixProcessRunner::kMaxCapturedBytes - std::min(out.size(), PosixProcessRunner::kMaxCapturedBytes);
  out.append(data, std::min(n, room));
}

// Ends the child's process group and reaps the child.
void kill_group_and_reap(pid_t pid) {
  ::kill(-pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

Result<ProcessOutput> PosixProcessRunner::run(const ProcessRequest& request) {
  using clock = std::chrono::steady_clock;
  Pipe out, err;
  if (auto r = make_pipe(out); !r) return r.error();
  if (auto r = make_pipe(err); !r) return r.error();

  SpawnSetup setup;
  ::posix_spawn_file_actions_addopen(&setup.actions, 0, "/dev/null", O_RDONLY, 0);
  ::posix_spawn_file_actions_adddup2(&setup.actions, out.write.get(), 1);
  ::posix_spawn_file_actions_adddup2(&setup.actions, err.write.get(), 2);
  // With an empty mask the child starts with no signal blocked. SIGPIPE, SIGINT and SIGQUIT are
  // reset to their default actions even if this process ignores them. A process group of 0 makes
  // the child lead its own group, so kill(-pid) reaches it and what it started.
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGQUIT);
  ::posix_spawnattr_setsigmask(&setup.attr, &none);
  ::posix_spawnattr_setsigdefault(&setup.attr, &defaults);
  ::posix_spawnattr_setpgroup(&setup.attr, 0);
  ::posix_spawnattr_setflags(&setup.attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(request.program.c_str()));
  for (const auto& a : request.args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  pid_t pid = -1;
  int spawn_err = 0;
  // With no folder, posix_spawnp searches PATH.
  if (program_folder_.empty()) {
    spawn_err = ::posix_spawnp(&pid, request.program.c_str(), &setup.actions, &setup.attr, argv.data(), environ);
  } else if (request.program.find('/') != std::string::npos) {
    spawn_err = ENOENT;  // a path would leave the folder
  } else {
    const std::string path = program_folder_ + "/" + request.program;
    spawn_err = ::posix_spawn(&pid, path.c_str(), &setup.actions, &setup.attr, argv.data(), environ);
  }
  if (spawn_err != 0) return posix_error(spawn_err);
  // Without these closes, the parent's own write ends would keep the pipes open, read would never
  // return 0, and the loop would run until the deadline.
  out.write.reset();
  err.write.reset();

  const auto deadline = clock::now() + request.time_limit;
  auto remaining_ms = [&]() -> int {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
    // poll waits at most one second at a time and never past the deadline. For example, 2500 ms
    // left gives 1000.
    return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 1000));
  };

  ProcessOutput result;
  char buf[65536];
  bool out_open = true, err_open = true;
  while (out_open || err_open) {
    if (clock::now() >= deadline) {
      kill_group_and_reap(pid);
      return Error(process_time_limit_text(request.program, request.time_limit));
    }
    pollfd fds[2];
    nfds_t n = 0;
    if (out_open) fds[n++] = {out.read.get(), POLLIN, 0};
    if (err_open) fds[n++] = {err.read.get(), POLLIN, 0};
    const int ready = ::poll(fds, n, remaining_ms());
    if (ready < 0) {
      if (errno == EINTR) continue;
      const int e = errno;
      kill_group_and_reap(pid);
      return posix_error(e);
    }
    for (nfds_t i = 0; i < n; ++i) {
      if (fds[i].revents == 0) continue;
      // The pipe is told apart by its descriptor, because fds holds only the error pipe once
      // output has closed.
      const bool is_out = out_open && fds[i].fd == out.read.get();
      const ssize_t got = ::read(fds[i].fd, buf, sizeof buf);
      if (got > 0) {
        append_bounded(is_out ? result.stdout_bytes : result.stderr_bytes, buf, static_cast<size_t>(got));
      } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
        (is_out ? out_open : err_open) = false;
      }
    }
  }

  // Both pipes are closed; the program may still be running without them.
  int status = 0;
  for (;;) {
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) return posix_error(errno);
    if (clock::now() >= deadline) {
      kill_group_and_reap(pid);
      return Error(process_time_limit_text(request.program, request.time_limit));
    }
    // A short sleep between WNOHANG checks, instead of a blocking waitpid, so that the deadline
    // still ends a child that outlives its pipes.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  result.exit_code = exit_code_of(status);
  return result;
}

}  // namespace qb

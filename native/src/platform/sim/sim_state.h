#pragma once
// The persistent state of the simulated Windows machine: one JSON document
// per area ("registry", "machine", "power", ...), each kept in its own file
// `{area}.json` in the state folder and rewritten atomically (temporary file,
// flush, rename) after every change, so a crash leaves either the old or the
// new document and a reopened machine reads back what was written.
//
// Several processes use one machine at once (the app and the command-line
// tool on one data folder), as they would share one registry on Windows: an
// advisory lock on the state folder (flock) is held shared by every read and
// exclusive by every update, and each read or update first reads again an
// area whose file another process has replaced since. An update is therefore
// made to the newest document, and two processes changing different values
// lose neither change. Each process holds the file it last read open, so the
// file's identity (device, inode) cannot pass to a newer file meanwhile.
//
// Within the process one mutex guards every area: each read or update is one
// critical section. A function passed to view() or update() must not call
// back into SimState.
// Readers of a document treat a missing member as its default, because tests
// start areas empty (SimSeed::Empty).
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/sim/sim_shape.h"
#include "util/json_text.h"
#include "util/result.h"

namespace qb {

enum class SimSeed {
  Defaults,  // a new area starts as its seed function fills it (a realistic PC)
  Empty,     // a new area starts as an empty object; tests add what they need
};

class SimState {
 public:
  // Opens the state folder `folder` (creating it). No area is read yet.
  // `sync_writes` flushes each file to the disk before it replaces the old
  // one; tests turn it off for speed (the rename stays atomic).
  static Result<std::shared_ptr<SimState>> open(const std::filesystem::path& folder, SimSeed seed,
                                                bool sync_writes = true);

  // A state kept in memory alone: `files` (area -> text) stand for the area
  // files the folder holds at the start, read and checked as define_area
  // reads files; nothing is read from or written to the disk, and no other
  // process shares the state. For fuzzing, where writing files per input
  // would cost more than what is tested. `folder` only names the files in
  // errors and gives folder().
  static std::shared_ptr<SimState> in_memory(const std::filesystem::path& folder, SimSeed seed,
                                             std::map<std::string, std::string> files);

  const std::filesystem::path& folder() const { return folder_; }

  // Makes the area known. Its file is read when present; otherwise the area
  // starts from `seed` (or empty, under SimSeed::Empty) and is written at
  // once. A file that cannot be read, is not a regular file (a FIFO, a link
  // to a device or a folder), is larger than kMaxKeptFileBytes, is not a
  // JSON object, nests deeper than kMaxJsonDepth or does not fit `shape` is
  // an error naming the file (and the member at fault): the state is never
  // silently replaced, and the file is left as it is.
  // Defining an area twice keeps the first definition.
  Result<void> define_area(const std::string& area, const std::function<void(json&)>& seed,
                           const SimShape& shape = sim_shape::any());

  bool has_area(const std::string& area) const;

  // A copy of the area's document; an empty object for an unknown area.
  // Like view(), it sees what another process wrote last.
  json read(const std::string& area) const;

  // Calls `fn` with the area's newest document under the lock, without
  // copying. When another process left a file that can no longer be read,
  // `fn` sees the document as this process read it last.
  void view(const std::string& area, const std::function<void(const json&)>& fn) const;

  // Calls `fn` with a copy of the newest document; when `fn` returns
  // normally and changed it, the new document is written to disk and only
  // then replaces the old one. An exception from `fn` leaves the area
  // unchanged and propagates. An error when the area is unknown, when the
  // file another process left cannot be read (it is not written over), or
  // when the file cannot be written (the area then keeps its old document).
  Result<void> update(const std::string& area, const std::function<void(json&)>& fn);

  ~SimState();

 private:
  struct Area;
  SimState(std::filesystem::path folder, int folder_fd, SimSeed seed, bool sync_writes);
  Result<void> define_area_in_memory_locked(const std::string& area, const std::function<void(json&)>& seed,
                                           const SimShape& shape);
  Result<void> write_area_locked(const std::string& area, Area& into, json doc) const;
  Result<void> read_area_locked(const std::filesystem::path& path, Area& into) const;
  // Reads the area's file again when it is no longer the one read last.
  Result<void> refresh_locked(const std::string& area, Area& known) const;

  std::filesystem::path folder_;
  int folder_fd_;  // the folder, open for its advisory lock; -1 in memory
  // The texts standing for the files, in memory; none when on disk.
  std::optional<std::map<std::string, std::string>> memory_files_;
  SimSeed seed_;
  bool sync_writes_;
  mutable std::mutex mutex_;
  mutable std::map<std::string, std::unique_ptr<Area>> areas_;
};

}  // namespace qb

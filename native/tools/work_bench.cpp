// quillbright-work-bench: figures for the disk cleanup and the tokenizer,
// each beside its reference, for scripts/bench-work. Prints JSON; decides
// nothing.
//
//   quillbright-work-bench cleanup FOLDER FILES ROUNDS
//       per round: a tree of FILES files (about 6 per folder, 3 levels)
//       emptied by our cleanup, and an equal tree by `find -delete`, in turn
//       (which side goes first alternates); times, and the freed bytes
//       against the size measured before
//   quillbright-work-bench tree FOLDER FILES
//   quillbright-work-bench clean FOLDER
//       one tree made, or one folder emptied (freed bytes printed): for
//       counting the system calls of a cleanup from outside
//   quillbright-work-bench tokenize-first TOKENIZER.JSON TEXT SIZE IDS_OUT
//       one pass of a freshly loaded tokenizer over the whole of TEXT in
//       calls of SIZE bytes: nothing seen before, as a text met once is;
//       the ids go to IDS_OUT (32-bit, in this machine's byte order) to be
//       compared with another tokenizer's
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "ai/tokenizer/tokenizer.h"
#include "platform/posix/posix_file_system.h"
#include "system/directory_cleaner.h"
#include "util/json_text.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// A tree like a temporary folder's: folders of a few files, three levels,
// small files of varied lengths (written, so lengths are real).
uint64_t make_tree(const fs::path& root, size_t files) {
  fs::create_directories(root);
  uint64_t bytes = 0;
  const std::string payload(4096, 'x');
  size_t made = 0;
  for (size_t a = 0; made < files; ++a) {
    for (size_t b = 0; b < 8 && made < files; ++b) {
      for (size_t c = 0; c < 8 && made < files; ++c) {
        const fs::path dir = root / ("a" + std::to_string(a)) / ("b" + std::to_string(b)) / ("c" + std::to_string(c));
        fs::create_directories(dir);
        for (size_t f = 0; f < 6 && made < files; ++f, ++made) {
          const size_t length = (made * 131) % payload.size();
          const std::string name = (dir / ("f" + std::to_string(f) + ".tmp")).string();
          const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
          if (fd < 0 || ::write(fd, payload.data(), length) != static_cast<ssize_t>(length)) {
            std::perror(name.c_str());
            std::exit(1);
          }
          ::close(fd);
          bytes += length;
        }
      }
    }
  }
  return bytes;
}

double run_find_delete(const fs::path& root) {
  const auto start = Clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::execlp("find", "find", root.c_str(), "-mindepth", "1", "-delete", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::cerr << "find -delete failed" << std::endl;
    std::exit(1);
  }
  return seconds_since(start);
}

int cleanup(const fs::path& folder, size_t files, int rounds) {
  qb::PosixFileSystem posix;
  qb::json out = qb::json::array();
  for (int round = 0; round < rounds; ++round) {
    const fs::path ours = folder / "ours";
    const fs::path theirs = folder / "find";
    const uint64_t made = make_tree(ours, files);
    make_tree(theirs, files);
    ::sync();
    const uint64_t estimate = qb::directory_size(posix, ours.string());
    double ours_s = 0;
    double find_s = 0;
    qb::CleanedCount done;
    auto run_ours = [&] {
      const auto start = Clock::now();
      done = qb::clean_directories(posix, {ours.string()});
      ours_s = seconds_since(start);
    };
    if (round % 2 == 0) {
      run_ours();
      find_s = run_find_delete(theirs);
    } else {
      find_s = run_find_delete(theirs);
      run_ours();
    }
    out.push_back({{"ours_seconds", ours_s},
                   {"find_seconds", find_s},
                   {"files_made", files},
                   {"bytes_made", made},
                   {"estimate", estimate},
                   {"freed", done.bytes},
                   {"files_removed", done.files}});
    fs::remove_all(ours);
    fs::remove_all(theirs);
  }
  std::cout << out.dump() << std::endl;
  return 0;
}

// `text` cut into pieces of about `size` bytes, never inside a character.
std::vector<std::string> cut_text(const std::string& text, size_t size) {
  std::vector<std::string> pieces;
  for (size_t at = 0; at < text.size();) {
    size_t end = std::min(at + size, text.size());
    while (end > at && end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    if (end == at) end = std::min(at + size, text.size());
    pieces.push_back(text.substr(at, end - at));
    at = end;
  }
  return pieces;
}

int tokenize_first(const std::string& tokenizer_file, const std::string& text_file, size_t size,
                   const std::string& ids_file) {
  const auto load_start = Clock::now();
  auto tokenizer = qb::load_tokenizer_file(tokenizer_file);
  if (!tokenizer) {
    std::cerr << tokenizer.error_text() << std::endl;
    return 1;
  }
  const double load_s = seconds_since(load_start);
  std::ifstream in(text_file, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  const std::vector<std::string> pieces = cut_text(text, size);
  std::vector<std::uint32_t> all;
  all.reserve(text.size() / 2);
  const auto start = Clock::now();
  for (const auto& piece : pieces) {
    auto ids = tokenizer->encode(piece, false);
    if (!ids) {
      std::cerr << ids.error_text() << std::endl;
      return 1;
    }
    all.insert(all.end(), ids->begin(), ids->end());
  }
  const double s = seconds_since(start);
  std::ofstream out(ids_file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(all.data()), static_cast<std::streamsize>(all.size() * sizeof(all[0])));
  std::cout << qb::json{{"bytes", text.size()},   {"calls", pieces.size()},          {"tokens", all.size()},
                        {"seconds", s},            {"mb_per_second", text.size() / s / 1e6},
                        {"load_seconds", load_s}}
                   .dump()
            << std::endl;
  return out ? 0 : 1;
}

int usage() {
  std::cerr << "usage: quillbright-work-bench cleanup FOLDER FILES ROUNDS\n"
               "       quillbright-work-bench tree FOLDER FILES\n"
               "       quillbright-work-bench clean FOLDER\n"
               "       quillbright-work-bench tokenize-first TOKENIZER.JSON TEXT SIZE IDS_OUT\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 4 && args[0] == "cleanup") {
    return cleanup(args[1], std::stoul(args[2]), std::stoi(args[3]));
  }
  if (args.size() == 3 && args[0] == "tree") {
    std::cout << make_tree(args[1], std::stoul(args[2])) << std::endl;
    return 0;
  }
  if (args.size() == 2 && args[0] == "clean") {
    qb::PosixFileSystem posix;
    const qb::CleanedCount done = qb::clean_directories(posix, {args[1]});
    std::cout << qb::json{{"freed", done.bytes}, {"files_removed", done.files}}.dump() << std::endl;
    return 0;
  }
  if (args.size() == 5 && args[0] == "tokenize-first") {
    return tokenize_first(args[1], args[2], std::stoul(args[3]), args[4]);
  }
  return usage();
}

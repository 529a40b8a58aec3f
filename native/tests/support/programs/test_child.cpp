// qb-test-child: a program the process-runner tests start, doing what each
// case needs and nothing else. One mode per run:
//   print OUT ERR CODE     OUT on standard output, ERR on standard error, exit CODE
//   hex HEX                the bytes HEX spells on standard output
//   args ARG...            each argument as "[ARG]"
//   stdin                  "read N" once standard input ends after N bytes
//   flood OUT_BYTES ERR_BYTES  large output, alternating between the streams
//   hang PID_FILE          starts a sleeping copy of itself, writes "OWN CHILD"
//                          to PID_FILE, then sleeps for good
//   sleep                  sleeps for good
//   lock PATH READY_FILE   waits for the system's lock on PATH, then writes
//                          READY_FILE and sleeps for good, holding it
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "test_child.h"

namespace {

void write_all(std::FILE* stream, const std::string& bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stream);
  std::fflush(stream);
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

int flood(size_t out_bytes, size_t err_bytes) {
  // Chunks far smaller than a pipe buffer, alternating: a reader that waits
  // for one stream to end before reading the other stalls this writer.
  const std::string out_chunk(4096, 'a'), err_chunk(4096, 'b');
  while (out_bytes > 0 || err_bytes > 0) {
    const size_t o = out_bytes < out_chunk.size() ? out_bytes : out_chunk.size();
    const size_t e = err_bytes < err_chunk.size() ? err_bytes : err_chunk.size();
    std::fwrite(out_chunk.data(), 1, o, stdout);
    std::fflush(stdout);
    std::fwrite(err_chunk.data(), 1, e, stderr);
    std::fflush(stderr);
    out_bytes -= o;
    err_bytes -= e;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace qb::test_child;
  use_binary_streams();
  const std::vector<std::string> args = utf8_arguments(argc, argv);
  const std::string mode = args.empty() ? "" : args[0];
  if (mode == "print" && args.size() == 4) {
    write_all(stdout, args[1]);
    write_all(stderr, args[2]);
    return std::atoi(args[3].c_str());
  }
  if (mode == "hex" && args.size() == 2) {
    std::string bytes;
    for (const char* p = args[1].c_str(); p[0] && p[1]; p += 2) {
      bytes.push_back(static_cast<char>(hex_digit(p[0]) * 16 + hex_digit(p[1])));
    }
    write_all(stdout, bytes);
    return 0;
  }
  if (mode == "args") {
    std::string out;
    for (size_t i = 1; i < args.size(); ++i) out += "[" + args[i] + "]";
    write_all(stdout, out);
    return 0;
  }
  if (mode == "stdin") {
    size_t total = 0;
    char buf[4096];
    for (size_t got; (got = std::fread(buf, 1, sizeof buf, stdin)) > 0;) total += got;
    write_all(stdout, "read " + std::to_string(total));
    return 0;
  }
  if (mode == "flood" && args.size() == 3) {
    return flood(std::strtoull(args[1].c_str(), nullptr, 10), std::strtoull(args[2].c_str(), nullptr, 10));
  }
  if (mode == "hang" && args.size() == 2) {
    const uint64_t child = start_sleeping_copy(argv[0]);
    if (child == 0) return 3;
    std::FILE* f = std::fopen(args[1].c_str(), "wb");
    if (!f) return 4;
    std::fprintf(f, "%llu %llu\n", static_cast<unsigned long long>(own_process_id()),
                 static_cast<unsigned long long>(child));
    std::fclose(f);
    sleep_for_good();
  }
  if (mode == "sleep") sleep_for_good();
  if (mode == "lock" && args.size() == 3) {
    if (!hold_file_lock(args[1])) return 5;
    std::FILE* f = std::fopen(args[2].c_str(), "wb");
    if (!f) return 4;
    std::fclose(f);
    sleep_for_good();
  }
  write_all(stderr, "qb-test-child: unknown mode\n");
  return 2;
}

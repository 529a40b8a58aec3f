#include "platform/posix/linux_proc.h"

#include <cstdlib>

#include "util/unicode_text.h"

namespace qb {
namespace {

std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> out;
  size_t start = 0;
  while (start < text.size()) {
    size_t nl = text.find('\n', start);
    if (nl == std::string_view::npos) nl = text.size();
    out.push_back(text.substr(start, nl - start));
    start = nl + 1;
  }
  return out;
}

std::vector<std::string_view> fields_of(std::string_view line) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    const size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) out.push_back(line.substr(start, i - start));
  }
  return out;
}

uint64_t to_u64(std::string_view s) {
  uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') break;
    v = v * 10 + static_cast<uint64_t>(c - '0');
  }
  return v;
}

// "key<tab>: value" of /proc/cpuinfo.
bool split_key_value(std::string_view line, std::string_view& key, std::string_view& value) {
  const size_t colon = line.find(':');
  if (colon == std::string_view::npos) return false;
  key = trim_white_space(line.substr(0, colon));
  value = trim_white_space(line.substr(colon + 1));
  return true;
}

std::string unescape_octal(std::string_view s) {
  auto is_octal = [](char c) { return c >= '0' && c <= '7'; };
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 3 < s.size() && is_octal(s[i + 1]) && is_octal(s[i + 2]) && is_octal(s[i + 3])) {
      out.push_back(static_cast<char>((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0')));
      i += 3;
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

std::string unquote(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
    v = v.substr(1, v.size() - 2);
  }
  std::string out;
  for (size_t i = 0; i < v.size(); ++i) {
    if (v[i] == '\\' && i + 1 < v.size()) ++i;
    out.push_back(v[i]);
  }
  return out;
}

}  // namespace

std::vector<CpuTimes> parse_proc_stat(std::string_view text) {
  std::vector<CpuTimes> out;
  for (auto line : lines_of(text)) {
    if (line.size() < 4 || line.substr(0, 3) != "cpu" || line[3] < '0' || line[3] > '9') continue;
    const auto f = fields_of(line);
    auto at = [&](size_t i) { return i < f.size() ? to_u64(f[i]) : 0; };
    CpuTimes t;
    const uint64_t idle = at(4) + at(5);
    t.busy = at(1) + at(2) + at(3) + at(6) + at(7) + at(8);
    t.total = t.busy + idle;
    out.push_back(t);
  }
  return out;
}

float cpu_usage_percent(const CpuTimes& before, const CpuTimes& after) {
  if (after.total <= before.total || after.busy < before.busy) return 0.0f;
  const double total = static_cast<double>(after.total - before.total);
  const double busy = static_cast<double>(after.busy - before.busy);
  const double pct = busy / total * 100.0;
  return static_cast<float>(pct > 100.0 ? 100.0 : pct);
}

std::vector<CpuInfoEntry> parse_cpuinfo(std::string_view text) {
  std::vector<CpuInfoEntry> out;
  for (auto line : lines_of(text)) {
    std::string_view key, value;
    if (!split_key_value(line, key, value)) continue;
    if (key == "processor") {
      out.emplace_back();
    } else if (!out.empty() && (key == "model name" || key == "Processor" || key == "cpu model")) {
      out.back().brand = std::string(value);
    } else if (!out.empty() && key == "cpu MHz") {
      out.back().mhz = to_u64(value);
    }
  }
  return out;
}

MemoryReading parse_meminfo(std::string_view text) {
  MemoryReading m;
  uint64_t free = 0, buffers = 0, cached = 0;
  bool have_available = false;
  for (auto line : lines_of(text)) {
    std::string_view key, value;
    if (!split_key_value(line, key, value)) continue;
    const uint64_t bytes = to_u64(value) * 1024;
    if (key == "MemTotal") m.total_bytes = bytes;
    if (key == "MemAvailable") {
      m.available_bytes = bytes;
      have_available = true;
    }
    if (key == "MemFree") free = bytes;
    if (key == "Buffers") buffers = bytes;
    if (key == "Cached") cached = bytes;
  }
  if (!have_available) m.available_bytes = free + buffers + cached;
  if (m.available_bytes > m.total_bytes) m.available_bytes = m.total_bytes;
  return m;
}

std::vector<MountEntry> parse_mounts(std::string_view text) {
  std::vector<MountEntry> out;
  for (auto line : lines_of(text)) {
    const auto f = fields_of(line);
    if (f.size() < 3) continue;
    out.push_back({unescape_octal(f[0]), unescape_octal(f[1]), std::string(f[2])});
  }
  return out;
}

bool is_disk_file_system(std::string_view fs_type) {
  static const char* const kDisk[] = {"ext2", "ext3", "ext4", "xfs", "btrfs", "vfat", "exfat", "ntfs", "ntfs3",
                                      "fuseblk", "f2fs", "jfs", "reiserfs", "zfs", "hfsplus", "apfs"};
  for (const char* d : kDisk) {
    if (fs_type == d) return true;
  }
  return false;
}

OsRelease parse_os_release(std::string_view text) {
  OsRelease r;
  std::optional<std::string> name;
  for (auto line : lines_of(text)) {
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    const auto key = line.substr(0, eq);
    const std::string value = unquote(trim_white_space(line.substr(eq + 1)));
    if (key == "PRETTY_NAME") r.pretty_name = value;
    if (key == "NAME") name = value;
    if (key == "VERSION_ID") r.version_id = value;
  }
  if (!r.pretty_name) r.pretty_name = name;
  return r;
}

}  // namespace qb

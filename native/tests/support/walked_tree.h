#pragma once
// Lays out real folders for the file-system tests and records what a walk
// of them met.
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace qb::test {

inline void write_file(const std::filesystem::path& p, const std::string& content) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << content;
}

struct Seen {
  std::map<std::string, WalkItem> items;  // by path
  std::vector<std::string> order;
};

inline Seen walk(FileSystem& files, const std::string& root, WalkOptions options = {}) {
  Seen seen;
  files.walk(root, options, [&](const WalkItem& item) {
    seen.items[item.path] = item;
    seen.order.push_back(item.path);
  });
  return seen;
}

}  // namespace qb::test

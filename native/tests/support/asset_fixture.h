#pragma once
// Small asset tables for tests: plain bytes in, brotli-compressed table out.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "shell/asset_table.h"

namespace qb::testing {

std::string brotli_compress(const std::string& plain);

// `plain` maps keys to uncompressed bytes; `raw` maps keys to bytes stored
// as they are (to model entries that fail to decompress).
AssetTable make_asset_table(const std::map<std::string, std::string>& plain,
                            std::vector<std::string> script_hashes = {},
                            std::map<std::string, std::vector<std::string>> page_hashes = {},
                            const std::map<std::string, std::string>& raw = {}, std::int64_t changed_at = 0);

// "'sha256-<base64>'" of `bytes`, computed with OpenSSL as an independent
// reference for the build's hashes.
std::string sha256_source(const std::string& bytes);

}  // namespace qb::testing

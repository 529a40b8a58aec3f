#pragma once
// The built front end as it travels inside the executable: every file of the
// build output, brotli-compressed, keyed by its path ("/index.html",
// "/assets/..."), with the script hashes that join the security policy.
// Copies share what was worked out from an entry (its decoded bytes, its
// hash), which never changes.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "util/result.h"

namespace qb {

class AssetTable {
 public:
  AssetTable() = default;
  // `script_hashes` are "'sha256-<base64>'" texts; they are kept sorted in
  // ascending byte order whatever order they arrive in.
  // `changed_at`: when the embedded files last changed, in seconds since
  // 1970 (UTC); 0 when not known.
  AssetTable(std::unordered_map<std::string, std::string> compressed, std::vector<std::string> script_hashes,
             std::map<std::string, std::vector<std::string>> page_hashes, std::int64_t changed_at = 0);

  bool contains(std::string_view key) const;
  // The stored bytes of `key` decompressed; nullopt when the key is absent
  // or its bytes do not decompress.
  std::optional<std::string> get(std::string_view key) const;
  // The same, decompressed on the first call and kept for the table's life:
  // for a host whose engine cannot take the stored bytes as they are. Null
  // when absent or undecodable.
  const std::string* decoded(std::string_view key) const;
  // The same bytes, for an answer that may outlive the table's caller.
  std::shared_ptr<const std::string> decoded_shared(std::string_view key) const;
  // Whether the stored bytes of `key` decompress; checked once.
  bool decodes(std::string_view key) const;
  // The stored (brotli) bytes as they are; nullopt when the key is absent.
  std::optional<std::string_view> compressed(std::string_view key) const;
  // 16 hex digits that change whenever the stored bytes do; nullopt when
  // the key is absent. Worked out once per entry.
  std::optional<std::string> content_hash(std::string_view key) const;
  std::int64_t changed_at() const { return changed_at_; }

  // One hash per script chunk, ascending.
  const std::vector<std::string>& script_hashes() const { return script_hashes_; }
  // Hashes of the inline scripts of one HTML page; empty for any other key.
  const std::vector<std::string>& page_hashes(std::string_view key) const;

  size_t size() const { return entries_.size(); }
  std::vector<std::string> keys() const;

 private:
  struct Kept;
  struct Entry {
    std::string compressed;
    std::shared_ptr<Kept> kept;
  };
  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
  };
  const Entry* find(std::string_view key) const;

  std::unordered_map<std::string, Entry, KeyHash, std::equal_to<>> entries_;
  std::vector<std::string> script_hashes_;
  std::map<std::string, std::vector<std::string>, std::less<>> page_hashes_;
  std::int64_t changed_at_ = 0;
};

// Decodes a complete brotli stream; the error text says why it failed.
Result<std::string> brotli_decompress(std::string_view compressed);

// The table generated from the front end's build output when the program is
// built (empty when the front end was not built).
const AssetTable& embedded_assets();

}  // namespace qb

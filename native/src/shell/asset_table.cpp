#include "shell/asset_table.h"

#include <brotli/decode.h>

#include <algorithm>
#include <memory>
#include <mutex>

#include "util/text.h"

namespace qb {

namespace {

// Far above the largest asset of the front end; a stream that would grow
// past it is treated as corrupt.
constexpr size_t kMaxDecodedBytes = size_t{64} << 20;

const std::vector<std::string> kNoHashes;

}  // namespace

namespace {

// Decodes a whole brotli stream, handing the output to `sink` piece by
// piece; the error text says why it failed.
template <typename Sink>
Result<void> brotli_decode(std::string_view compressed, Sink&& sink) {
  std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> state(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
  if (!state) return make_error("brotli: out of memory");

  size_t total = 0;
  size_t avail_in = compressed.size();
  const uint8_t* next_in = reinterpret_cast<const uint8_t*>(compressed.data());
  uint8_t buffer[16384];
  for (;;) {
    size_t avail_out = sizeof buffer;
    uint8_t* next_out = buffer;
    BrotliDecoderResult r =
        BrotliDecoderDecompressStream(state.get(), &avail_in, &next_in, &avail_out, &next_out, nullptr);
    sink(reinterpret_cast<const char*>(buffer), sizeof buffer - avail_out);
    total += sizeof buffer - avail_out;
    if (total > kMaxDecodedBytes) return make_error("brotli: decoded data too large");
    switch (r) {
      case BROTLI_DECODER_RESULT_SUCCESS:
        if (avail_in != 0) return make_error("brotli: trailing data after stream");
        return {};
      case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
        continue;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:
        return make_error("brotli: truncated stream");
      case BROTLI_DECODER_RESULT_ERROR:
      default:
        return make_error(std::string("brotli: ") +
                          BrotliDecoderErrorString(BrotliDecoderGetErrorCode(state.get())));
    }
  }
}

}  // namespace

Result<std::string> brotli_decompress(std::string_view compressed) {
  std::string out;
  auto decoded = brotli_decode(compressed, [&](const char* data, size_t size) { out.append(data, size); });
  if (!decoded) return decoded.error();
  return out;
}

struct AssetTable::Kept {
  std::once_flag decode_once;
  std::optional<std::string> decoded;
  std::once_flag check_once;
  bool decodes = false;
  std::once_flag hash_once;
  std::string hash;
};

AssetTable::AssetTable(std::unordered_map<std::string, std::string> compressed, std::vector<std::string> script_hashes,
                       std::map<std::string, std::vector<std::string>> page_hashes, std::int64_t changed_at)
    : script_hashes_(std::move(script_hashes)), changed_at_(changed_at) {
  entries_.reserve(compressed.size());
  for (auto& [key, bytes] : compressed) entries_.emplace(key, Entry{std::move(bytes), std::make_shared<Kept>()});
  std::sort(script_hashes_.begin(), script_hashes_.end());
  for (auto& [key, hashes] : page_hashes) page_hashes_.emplace(key, std::move(hashes));
}

const AssetTable::Entry* AssetTable::find(std::string_view key) const {
  auto it = entries_.find(key);
  return it == entries_.end() ? nullptr : &it->second;
}

bool AssetTable::contains(std::string_view key) const { return find(key) != nullptr; }

std::optional<std::string> AssetTable::get(std::string_view key) const {
  const std::string* bytes = decoded(key);
  if (!bytes) return std::nullopt;
  return *bytes;
}

const std::string* AssetTable::decoded(std::string_view key) const {
  const Entry* entry = find(key);
  if (!entry) return nullptr;
  Kept& kept = *entry->kept;
  std::call_once(kept.decode_once, [&] {
    auto bytes = brotli_decompress(entry->compressed);
    if (bytes) kept.decoded = std::move(*bytes);
  });
  return kept.decoded ? &*kept.decoded : nullptr;
}

std::shared_ptr<const std::string> AssetTable::decoded_shared(std::string_view key) const {
  const std::string* bytes = decoded(key);
  if (!bytes) return nullptr;
  // Shares the ownership of what is kept for the entry.
  return std::shared_ptr<const std::string>(find(key)->kept, bytes);
}

bool AssetTable::decodes(std::string_view key) const {
  const Entry* entry = find(key);
  if (!entry) return false;
  Kept& kept = *entry->kept;
  std::call_once(kept.check_once, [&] {
    // Checked without keeping what comes out: a client that takes the
    // stored bytes never needs them decoded.
    kept.decodes = brotli_decode(entry->compressed, [](const char*, size_t) {}).ok();
  });
  return kept.decodes;
}

std::optional<std::string_view> AssetTable::compressed(std::string_view key) const {
  const Entry* entry = find(key);
  if (!entry) return std::nullopt;
  return std::string_view(entry->compressed);
}

std::optional<std::string> AssetTable::content_hash(std::string_view key) const {
  const Entry* entry = find(key);
  if (!entry) return std::nullopt;
  Kept& kept = *entry->kept;
  std::call_once(kept.hash_once, [&] {
    kept.hash = fnv1a_hex(entry->compressed);
  });
  return kept.hash;
}

const std::vector<std::string>& AssetTable::page_hashes(std::string_view key) const {
  auto it = page_hashes_.find(key);
  return it == page_hashes_.end() ? kNoHashes : it->second;
}

std::vector<std::string> AssetTable::keys() const {
  std::vector<std::string> keys;
  keys.reserve(entries_.size());
  for (const auto& entry : entries_) keys.push_back(entry.first);
  std::sort(keys.begin(), keys.end());
  return keys;
}

}  // namespace qb

#include "support/asset_fixture.h"

#include <brotli/encode.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <stdexcept>
#include <unordered_map>

namespace qb::testing {

std::string brotli_compress(const std::string& plain) {
  size_t size = BrotliEncoderMaxCompressedSize(plain.size());
  if (size == 0) size = plain.size() + 1024;
  std::string out(size, '\0');
  if (!BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, plain.size(),
                             reinterpret_cast<const uint8_t*>(plain.data()), &size,
                             reinterpret_cast<uint8_t*>(out.data()))) {
    throw std::runtime_error("brotli compression failed");
  }
  out.resize(size);
  return out;
}

AssetTable make_asset_table(const std::map<std::string, std::string>& plain, std::vector<std::string> script_hashes,
                            std::map<std::string, std::vector<std::string>> page_hashes,
                            const std::map<std::string, std::string>& raw, std::int64_t changed_at) {
  std::unordered_map<std::string, std::string> compressed;
  for (const auto& [key, bytes] : plain) compressed[key] = brotli_compress(bytes);
  for (const auto& [key, bytes] : raw) compressed[key] = bytes;
  return AssetTable(std::move(compressed), std::move(script_hashes), std::move(page_hashes), changed_at);
}

std::string sha256_source(const std::string& bytes) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
  unsigned char b64[4 * ((SHA256_DIGEST_LENGTH + 2) / 3) + 1];
  int n = EVP_EncodeBlock(b64, digest, SHA256_DIGEST_LENGTH);
  return "'sha256-" + std::string(reinterpret_cast<char*>(b64), n) + "'";
}

}  // namespace qb::testing

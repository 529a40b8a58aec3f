#pragma once
// The real LLaMA 2 and LLaMA 3 tokenizer files that scripts/bootstrap
// installs, for conformance and round-trip tests.
#include <filesystem>
#include <string>

#include "ai/tokenizer/tokenizer.h"
#include "util/json_text.h"

namespace qb::test {

// Loaded once per test process. Null, with the failure recorded, when the
// files are missing.
const Tokenizer* reference_tokenizer(const std::string& name);
std::filesystem::path reference_tokenizer_file(const std::string& name);

json read_json_file(const std::filesystem::path& path);

}  // namespace qb::test

#pragma once
// Words the catalogue search ignores, and the extra terms that words of a
// question call up.
#include <span>
#include <string_view>

namespace qb {

struct SearchSynonym {
  std::string_view trigger;
  std::string_view extra_term;
};

extern const std::span<const std::string_view> kSearchStopWords;
extern const std::span<const SearchSynonym> kSearchSynonyms;  // in test order

}  // namespace qb

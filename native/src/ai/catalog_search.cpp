#include "ai/catalog_search.h"

#include <algorithm>
#include <initializer_list>

#include "ai/search_words.h"
#include "util/unicode_text.h"
#include "util/text.h"

namespace qb {
namespace {

constexpr int32_t kNameHit = 4;
constexpr int32_t kBodyHit = 2;
constexpr int32_t kThreshold = 4;
constexpr std::size_t kMaxCatalogProposals = 4;

bool splits_terms(const DecodedChar& d) {
  if (d.code == '-') return false;
  return d.code < 0 || !is_alphanumeric(static_cast<char32_t>(d.code));
}

bool is_stop_word(std::string_view piece) {
  return std::find(kSearchStopWords.begin(), kSearchStopWords.end(), piece) !=
         kSearchStopWords.end();
}

std::string_view trim_trailing_s(std::string_view text) {
  while (!text.empty() && text.back() == 's') text.remove_suffix(1);
  return text;
}

// The piece's own filters; nothing when it does not become a term.
std::optional<std::string> term_from_piece(std::string_view piece) {
  if (piece.size() < 3 || is_stop_word(piece)) return std::nullopt;
  const std::string_view stem = trim_trailing_s(piece);
  if (stem.size() <= 2) return std::nullopt;
  return std::string(stem);
}

std::string joined_with_spaces(std::initializer_list<std::string_view> parts) {
  std::string out;
  bool first = true;
  for (std::string_view part : parts) {
    if (!first) out += ' ';
    out += part;
    first = false;
  }
  return out;
}

AIActionProposal proposal_for(const TweakDefinition& tweak) {
  AIActionProposal p;
  p.id = std::string("tweak-").append(tweak.id);
  p.action_type = "apply_tweak";
  p.title = std::string(tweak.name);
  p.description = joined_with_spaces({tweak.description, tweak.explanation});
  p.risk_level = std::string(tweak.risk_rating);
  p.requires_admin = tweak.requires_admin;
  p.tweak_id = std::string(tweak.id);
  p.estimated_impact = std::string(tweak.expected_benefit);
  return p;
}

}  // namespace

std::optional<std::string> next_search_term(SearchTermSplitter& state) {
  const std::string_view text = state.lower;
  while (state.next <= text.size()) {
    const std::size_t start = state.next;
    std::size_t end = start;
    std::size_t separator_size = 0;
    while (end < text.size()) {
      const DecodedChar d = decode_utf8_at(text, end);
      if (splits_terms(d)) {
        separator_size = d.size;
        break;
      }
      end += d.size;
    }
    // The piece after the last separator ends the text; stepping past the
    // end marks the text as used up.
    state.next = end < text.size() ? end + separator_size : text.size() + 1;
    if (auto term = term_from_piece(text.substr(start, end - start))) return term;
  }
  return std::nullopt;
}

std::vector<std::string> collect_search_terms(std::string_view lower) {
  std::vector<std::string> terms;
  SearchTermSplitter splitter{lower};
  while (auto term = next_search_term(splitter)) terms.push_back(std::move(*term));
  for (const SearchSynonym& synonym : kSearchSynonyms) {
    if (!contains(lower, synonym.trigger)) continue;
    std::string extra(trim_trailing_s(synonym.extra_term));
    if (std::find(terms.begin(), terms.end(), extra) == terms.end()) {
      terms.push_back(std::move(extra));
    }
  }
  return terms;
}

std::vector<ScoredTweakMatch> score_tweak_catalog(const std::vector<std::string>& terms,
                                                  const std::vector<TweakDefinition>& catalog) {
  std::vector<ScoredTweakMatch> matches;
  for (const TweakDefinition& tweak : catalog) {
    const std::string name = to_lower_full(tweak.name);
    const std::string body = to_lower_full(joined_with_spaces(
        {tweak.description, tweak.explanation, tweak.expected_benefit, tweak.category_id}));
    int32_t score = 0;
    for (const std::string& term : terms) {
      if (contains(name, term)) score += kNameHit;
      if (contains(body, term)) score += kBodyHit;
    }
    if (score >= kThreshold) matches.push_back(ScoredTweakMatch{score, tweak});
  }
  std::stable_sort(matches.begin(), matches.end(),
                   [](const ScoredTweakMatch& a, const ScoredTweakMatch& b) {
                     return a.score > b.score;
                   });
  return matches;
}

std::vector<AIActionProposal> search_tweak_catalog(std::string_view question,
                                                   const TweakCatalogSource& catalog) {
  const std::vector<std::string> terms = collect_search_terms(to_lower_full(question));
  if (terms.empty() || !catalog) return {};
  std::vector<ScoredTweakMatch> matches = score_tweak_catalog(terms, catalog());
  if (matches.size() > kMaxCatalogProposals) matches.resize(kMaxCatalogProposals);
  std::vector<AIActionProposal> proposals;
  proposals.reserve(matches.size());
  for (const ScoredTweakMatch& match : matches) proposals.push_back(proposal_for(match.tweak));
  return proposals;
}

}  // namespace qb

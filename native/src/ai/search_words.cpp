#include "ai/search_words.h"

namespace qb {

namespace {

constexpr std::string_view kStopWordTable[] = {
    "the", "a", "an", "and", "or", "but", "if", "then", "is", "are", "was", "were", "be",
    "been", "being", "to", "of", "in", "on", "at", "by", "for", "with", "about", "against",
    "between", "into", "through", "during", "before", "after", "above", "below", "from", "up",
    "down", "out", "off", "over", "under", "again", "further", "once", "here", "there", "when",
    "where", "why", "how", "all", "any", "both", "each", "few", "more", "most", "other", "some",
    "such", "no", "nor", "not", "only", "own", "same", "so", "than", "too", "very", "can",
    "will", "just", "should", "now", "i", "me", "my", "we", "our", "you", "your", "it", "its",
    "this", "that", "these", "those", "what", "which", "who", "whom", "does", "do", "did",
    "have", "has", "had", "make", "made", "get", "got", "set", "put", "use", "used", "using",
    "want", "wanted", "need", "needed", "please", "help", "turn", "disable", "enable", "stop",
    "start", "fix", "let", "would", "could", "like", "really", "much", "lot", "bit", "way",
    "thing", "things",
};

constexpr SearchSynonym kSynonymTable[] = {
    {"internet", "network"},
    {"wifi", "network"},
    {"wi-fi", "network"},
    {"ethernet", "network"},
    {"download", "network"},
    {"upload", "network"},
    {"bandwidth", "network"},
    {"aim", "mouse"},
    {"cursor", "mouse"},
    {"click", "mouse"},
    {"pointer", "mouse"},
    {"typing", "keyboard"},
    {"type", "keyboard"},
    {"keys", "keyboard"},
    {"keystrokes", "keyboard"},
    {"boot", "startup"},
    {"bootup", "startup"},
    {"login", "startup"},
    {"logon", "startup"},
    {"launch", "startup"},
    {"ssd", "storage"},
    {"hdd", "storage"},
    {"drive", "storage"},
    {"disk", "storage"},
    {"filesystem", "storage"},
    {"ntfs", "storage"},
    {"tracking", "privacy"},
    {"spyware", "privacy"},
    {"ads", "advertising"},
    {"advertising", "privacy"},
    {"telemetry", "privacy"},
    {"cpu", "performance"},
    {"processor", "performance"},
    {"responsive", "responsiveness"},
    {"snappy", "responsiveness"},
    {"stutter", "gaming"},
    {"stuttering", "gaming"},
    {"input lag", "network"},
    {"frame", "gaming"},
    {"frames", "gaming"},
    {"junk", "storage"},
    {"cache", "storage"},
    {"speed", "performance"},
    {"faster", "performance"},
    {"quicker", "performance"},
    {"smooth", "performance"},
};

}  // namespace

constinit const std::span<const std::string_view> kSearchStopWords = kStopWordTable;
constinit const std::span<const SearchSynonym> kSearchSynonyms = kSynonymTable;

}  // namespace qb

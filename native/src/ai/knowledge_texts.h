#pragma once
// The knowledge mode's fixed words and answer texts, in the order they are
// tested. Templates are split around their one placeholder.
#include <array>
#include <span>
#include <string_view>

#include "util/fixed_list.h"

namespace qb {

struct KnowledgeTopic {
  FixedList<std::string_view, 8> keywords;  // lower case, in test order
  std::string_view answer;
};

extern const std::array<std::string_view, 8> kGreetingWords;
extern const std::span<const KnowledgeTopic> kKnowledgeTopics;
extern const std::array<std::string_view, 4> kModelStatusKeywords;

extern const std::string_view kGreetingText;
extern const std::string_view kModelStatusBeforePath;
extern const std::string_view kModelStatusAfterPath;
extern const std::string_view kKnowledgeModeText;
extern const std::string_view kNoGuideBeforeQuestion;
extern const std::string_view kNoGuideAfterQuestion;
extern const std::string_view kIntroText;

}  // namespace qb

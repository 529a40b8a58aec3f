#include "ai/knowledge_answer.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "ai/knowledge_texts.h"

namespace qb {
namespace {

// Topic numbers as in the knowledge table, 1-based.
std::string topic_text(int number) {
  const auto index = static_cast<std::size_t>(number - 1);
  if (index >= kKnowledgeTopics.size()) throw std::out_of_range("no knowledge topic " + std::to_string(number));
  return std::string(kKnowledgeTopics[index].answer);
}

constexpr int kCpu = 1, kGpu = 2, kMemory = 3, kHeat = 4, kStorage = 5, kSlowdown = 6,
              kFullscreen = 7, kGaming = 8, kMouse = 9, kKeyboard = 10, kStartup = 11,
              kCleanup = 12, kPrivacy = 13, kNetwork = 14, kPower = 15, kUpdate = 16,
              kDrivers = 17, kSecurity = 18, kDebloat = 19, kRestore = 20, kProfiles = 21, kAdmin = 22;

ModelPathLookup no_model() {
  return [] { return std::optional<std::filesystem::path>(); };
}

std::string no_guide(const std::string& quoted) {
  return std::string(kNoGuideBeforeQuestion) + quoted + std::string(kNoGuideAfterQuestion);
}

struct AnswerCase {
  const char* question;
  std::string expected;
};

TEST(KnowledgeAnswer, AnswersTheExampleQuestions) {
  const std::string greeting(kGreetingText);
  const std::string intro(kIntroText);
  const AnswerCase cases[] = {
      // Greetings: trimmed, or with trailing marks removed.
      {"Hello!", greeting},
      {"HELLO", greeting},
      {"  hey  ", greeting},
      {"thank you!!", greeting},
      {"Good Morning.", greeting},
      {"yo", greeting},
      // Neither test removes a leading blank together with a trailing mark.
      {" hi!", intro},
      {"hi there", no_guide("hi there")},
      // Plain substring tests on the lower-cased text.
      {"my program crashes", topic_text(kMemory)},
      {"photo editing", topic_text(kHeat)},
      {"my pc keeps sleeping", topic_text(kNetwork)},
      {"the flag is wrong", topic_text(kSlowdown)},
      // Topic order decides.
      {"My GPU is hot", topic_text(kGpu)},
      {"cpu temperature", topic_text(kCpu)},
      {"update my driver", topic_text(kUpdate)},
      {"free up disk space", topic_text(kStorage)},
      {"my drive is full", topic_text(kStorage)},
      {"slow pc", topic_text(kSlowdown)},
      // A keyword that only begins a later topic's keyword does not count
      // there, but it still counts wherever it stands alone.
      {"my driver is old", topic_text(kDrivers)},
      {"my drive and its driver", topic_text(kStorage)},
      {"slow start every morning", topic_text(kStartup)},
      {"slow start, slow everything", topic_text(kSlowdown)},
      // One question per remaining topic, by a keyword of its own.
      {"turn off FSO", topic_text(kFullscreen)},
      {"more fps", topic_text(kGaming)},
      {"cursor jumps", topic_text(kMouse)},
      {"numlock is off", topic_text(kKeyboard)},
      {"bootup takes ages", topic_text(kStartup)},
      {"junk files", topic_text(kCleanup)},
      {"Telemetry", topic_text(kPrivacy)},
      {"hibernate?", topic_text(kPower)},
      {"is defender enough", topic_text(kSecurity)},
      {"bloatware", topic_text(kDebloat)},
      {"undo that", topic_text(kRestore)},
      {"profile", topic_text(kProfiles)},
      {"why admin", topic_text(kAdmin)},
      // " ai " needs its blanks, and no piece is longer than 3 bytes.
      {"are you an ai", intro},
      // Length rule in bytes.
      {"help", no_guide("help")},
      {"ok", intro},
      {"", intro},
      {"\xD0\xB4\xD0\xB0", no_guide("\xD0\xB4\xD0\xB0")},  // two Cyrillic letters, 4 bytes
      // The user's letters and case are kept; only outer blanks go.
      {"  Tell Me More  ", no_guide("Tell Me More")},
  };
  for (const AnswerCase& c : cases) {
    EXPECT_EQ(knowledge_answer(c.question, no_model()), c.expected) << '"' << c.question << '"';
  }
}

TEST(KnowledgeAnswer, EveryKeywordOnItsOwnReachesItsTopic) {
  // Includes "driver" and "slow start", which begin with keywords of earlier
  // topics ("drive", "slow") and would otherwise never answer.
  for (std::size_t t = 0; t < kKnowledgeTopics.size(); ++t) {
    for (std::string_view keyword : kKnowledgeTopics[t].keywords) {
      const std::string answer = knowledge_answer(keyword, no_model());
      std::size_t hit = kKnowledgeTopics.size();
      for (std::size_t k = 0; k < kKnowledgeTopics.size(); ++k) {
        if (kKnowledgeTopics[k].answer == answer) {
          hit = k;
          break;
        }
      }
      EXPECT_EQ(hit, t) << keyword;
    }
  }
}

// Only tweaks and the fullscreen switch are in the history; a restore point
// holds the catalogue's values and nothing else. No answer may promise more,
// and asked how to undo, the assistant says what cannot be undone.
TEST(KnowledgeAnswer, PromisesOnlyTheUndoThatExists) {
  std::vector<std::string> texts = {std::string(kGreetingText), no_guide("anything"), std::string(kIntroText),
                                    std::string(kKnowledgeModeText)};
  for (const KnowledgeTopic& topic : kKnowledgeTopics) texts.emplace_back(topic.answer);
  for (const std::string& text : texts) {
    for (const char* promise : {"reversible", "one-way", "always roll back", "full system snapshot",
                                "Create a restore point first"}) {
      EXPECT_EQ(text.find(promise), std::string::npos) << promise << " in: " << text.substr(0, 60);
    }
  }
  const std::string undo = knowledge_answer("undo what you did", no_model());
  EXPECT_EQ(undo, topic_text(kRestore));
  for (const char* named : {"fullscreen optimizations switch", "every catalogue tweak, nothing else", "cleanup",
                            "Recycle Bin", "are permanent", "DNS servers", "power plans", "services",
                            "startup entries", "no record in the history or in restore points"}) {
    EXPECT_NE(undo.find(named), std::string::npos) << named;
  }
  // Where the assistant offers a change the history does not keep, it says so.
  EXPECT_NE(topic_text(kNetwork).find("the change is not recorded"), std::string::npos);
  EXPECT_NE(topic_text(kPower).find("Plan changes are not recorded in the history"), std::string::npos);
  EXPECT_NE(topic_text(kCleanup).find("Cleanup is permanent"), std::string::npos);
}

TEST(KnowledgeAnswer, ModelQuestionsShowTheLoadedPathQuoted) {
  int lookups = 0;
  const ModelPathLookup loaded = [&] {
    ++lookups;
    return std::optional<std::filesystem::path>("C:\\models\\kesta-ai-model.gguf");
  };
  const std::string expected = std::string(kModelStatusBeforePath) +
                               "\"C:\\\\models\\\\kesta-ai-model.gguf\"" +
                               std::string(kModelStatusAfterPath);
  EXPECT_EQ(knowledge_answer("what model are you", loaded), expected);
  EXPECT_EQ(knowledge_answer("Is Kesta AI offline", loaded), expected);
  EXPECT_EQ(knowledge_answer("is the ai local", loaded), expected);
  EXPECT_EQ(lookups, 3);
}

TEST(KnowledgeAnswer, ModelQuestionsWithoutAModelGiveTheKnowledgeModeText) {
  const std::string answer = knowledge_answer("what model are you", no_model());
  EXPECT_EQ(answer, kKnowledgeModeText);
  // It must point at the folder that model discovery searches.
  EXPECT_NE(answer.find("%APPDATA%\\com.quillbright.desktop\\models"), std::string::npos);
}

TEST(KnowledgeAnswer, LooksUpTheModelOnlyForQuestionsAboutTheAssistant) {
  int lookups = 0;
  const ModelPathLookup counting = [&] {
    ++lookups;
    return std::optional<std::filesystem::path>();
  };
  for (const char* q : {"hello", "my cpu", "tell me something", "ok", "model gpu"}) {
    (void)knowledge_answer(q, counting);
  }
  EXPECT_EQ(lookups, 0);
}

TEST(KnowledgeAnswer, CollectsLongWordsByUtf8Length) {
  const std::string text = "hi there, \xC3\xA9t\xC3\xA9 is-good..x1234";
  const std::vector<std::string_view> words = collect_long_words(text);
  ASSERT_EQ(words.size(), 4u);
  EXPECT_EQ(words[0], "there");
  EXPECT_EQ(words[1], "\xC3\xA9t\xC3\xA9");  // 3 letters, 5 bytes
  EXPECT_EQ(words[2], "good");
  EXPECT_EQ(words[3], "x1234");
  EXPECT_TRUE(collect_long_words("a bb ccc").empty());
  EXPECT_TRUE(collect_long_words("").empty());
}

}  // namespace
}  // namespace qb

#include "ai/tokenizer/token_stream_decoder.h"

#include <gtest/gtest.h>

#include <string>

#include "support/reference_tokenizers.h"
#include "support/tokenizer_descriptions.h"
#include "util/unicode_text.h"

using namespace qb::test;
using qb::json;

TEST(TokenizerStreamDecoder, StepByStepTextEqualsTheWholeDecode) {
  const std::string texts[] = {
      "Hello world, how are you?",
      "Emoji 😀 and 👨‍👩‍👧‍👦 and 中文 text.",
      "  two leading spaces\tand\ttabs\n\nnew lines",
  };
  for (const std::string name : {"llama2", "llama3"}) {
    ASSERT_NE(reference_tokenizer(name), nullptr);
    const qb::Tokenizer& tokenizer = *reference_tokenizer(name);
    for (const auto& text : texts) {
      const auto ids = *tokenizer.encode(text, true);
      qb::TokenStreamDecoder stream(tokenizer, true);
      std::string streamed;
      for (const auto id : ids) {
        auto piece = stream.step(id);
        ASSERT_TRUE(piece.ok()) << piece.error_text();
        // Nothing half-made is ever handed out.
        EXPECT_TRUE(qb::is_valid_utf8(*piece));
        EXPECT_EQ(piece->find("\ufffd"), std::string::npos) << name << ": " << text;
        streamed += *piece;
      }
      streamed += *stream.finish();
      EXPECT_EQ(streamed, *tokenizer.decode(ids, true)) << name;
      EXPECT_EQ(streamed, text) << name;
    }
  }
}

TEST(TokenizerStreamDecoder, DecodingIdsOneByOneLosesWhatTheStreamKeeps) {
  // Why the stream decoder exists: LLaMA 2's decoder strips the leading space
  // of each separately decoded id, and byte tokens decode to replacements.
  ASSERT_NE(reference_tokenizer("llama2"), nullptr);
  const qb::Tokenizer& tokenizer = *reference_tokenizer("llama2");
  const auto ids = *tokenizer.encode("Hello world 😀", false);
  std::string one_by_one;
  for (const auto id : ids) one_by_one += *tokenizer.decode(std::span(&id, 1), true);
  EXPECT_NE(one_by_one, "Hello world 😀");
  EXPECT_NE(one_by_one.find("Helloworld"), std::string::npos) << one_by_one;
}

TEST(TokenizerStreamDecoder, FinishFlushesAnIncompleteCharacter) {
  ASSERT_NE(reference_tokenizer("llama2"), nullptr);
  const qb::Tokenizer& tokenizer = *reference_tokenizer("llama2");
  // A hieroglyph this vocabulary can only spell with four byte tokens.
  const auto ids = *tokenizer.encode("a \U00013000", false);
  ASSERT_GE(ids.size(), 4u);
  EXPECT_EQ(tokenizer.id_to_token(ids.back()).value_or("").rfind("<0x", 0), 0u);
  qb::TokenStreamDecoder stream(tokenizer, true);
  std::string streamed;
  // Stop one byte token short of the character.
  for (std::size_t i = 0; i + 1 < ids.size(); ++i) streamed += *stream.step(ids[i]);
  EXPECT_EQ(streamed, "a ");
  EXPECT_EQ(*stream.finish(), "\ufffd\ufffd\ufffd");
  EXPECT_EQ(*stream.finish(), "");
}

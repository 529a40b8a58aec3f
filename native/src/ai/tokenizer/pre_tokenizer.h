#pragma once
// Pre-tokenisers: split the normalised pieces into the words that the model
// encodes one by one (and may rewrite them, as ByteLevel and Metaspace do).
//
// Words go out one at a time: each step hands every word it makes straight
// to the next step and the last one to the caller, so a long text cut into
// a million words never has them all in hand, only the word on its way.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ai/tokenizer/text_piece.h"
#include "util/function_ref.h"
#include "util/json_text.h"

namespace qb {

// Receives each word; the text lives only during the call.
using WordSink = FunctionRef<void(std::string_view word, bool at_start)>;

// Room a step writes the words it rewrites into, kept from word to word.
struct WordScratch {
  std::string text;
  std::string word;
};

// One step: Split, ByteLevel, Metaspace or Digits.
class PreTokenizeStep {
 public:
  virtual ~PreTokenizeStep() = default;
  // Hands the words of `text` to `sink`, in order. A step that only
  // rewrites hands on exactly one word, even an empty one; a step that
  // splits drops empty parts.
  virtual void split(std::string_view text, bool at_start, WordScratch& scratch, WordSink sink) const = 0;
};

class PreTokenizer {
 public:
  // The steps in order, nested Sequences laid out flat: each step works on
  // every word of the one before on its own, so nesting changes nothing.
  explicit PreTokenizer(std::vector<std::unique_ptr<PreTokenizeStep>> steps);
  ~PreTokenizer();

  // One encode's walk: the steps' scratch, and the bytes each step has
  // handed on so far, bounded like a text that grows (a step may double
  // it, so a chain of them is bounded step by step). Use one per encode
  // and thread.
  class Pass {
   public:
    explicit Pass(const PreTokenizer& pre) : pre_(pre), scratch_(pre.steps_.size()), made_(pre.steps_.size()) {}
    // Throws TokenizerError when a step has made more than the working
    // limit over this pass.
    void words(std::string_view text, bool at_start, WordSink sink);

   private:
    void feed(std::size_t step, std::string_view text, bool at_start, WordSink sink);

    const PreTokenizer& pre_;
    std::vector<WordScratch> scratch_;
    std::vector<std::size_t> made_;
  };

  // Replaces every piece that is not an added token by its words.
  void pre_tokenize(std::vector<TextPiece>& pieces) const;

 private:
  std::vector<std::unique_ptr<PreTokenizeStep>> steps_;
};

// Throws TokenizerError naming an unsupported type or a malformed field.
std::unique_ptr<PreTokenizer> parse_pre_tokenizer(const json& node);

}  // namespace qb

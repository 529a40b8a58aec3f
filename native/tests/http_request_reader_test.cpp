#include "shell/http/http_request_reader.h"

#include <gtest/gtest.h>

namespace qb {
namespace {

using State = HeadReading::State;
using namespace std::string_literals;

TEST(HttpRequestReader, ReadsAHeadAndStopsAtItsBlankLine) {
  const std::string text =
      "POST /invoke?x=1 HTTP/1.1\r\nHost: 127.0.0.1:8\r\nContent-Length:  5 \r\nX-Empty:\r\n\r\nhello";
  const HeadReading r = read_request_head(text, HttpLimits{});
  ASSERT_EQ(r.state, State::complete) << r.refusal.text;
  EXPECT_EQ(r.head_bytes, text.size() - 5);
  EXPECT_EQ(r.head.method, "POST");
  EXPECT_EQ(r.head.target, "/invoke?x=1");
  EXPECT_EQ(r.head.path(), "/invoke");
  EXPECT_EQ(r.head.minor_version, 1);
  EXPECT_EQ(r.head.single("content-length"), "5");
  EXPECT_EQ(r.head.single("X-Empty"), "");
  EXPECT_FALSE(r.head.single("Origin"));

  // Bare line feeds end lines too, and a blank line before the request
  // (left over from a previous one) is skipped.
  const HeadReading lf = read_request_head("\r\nGET / HTTP/1.0\nHost: a\n\n", HttpLimits{});
  ASSERT_EQ(lf.state, State::complete);
  EXPECT_EQ(lf.head.minor_version, 0);
  EXPECT_EQ(lf.head.single("Host"), "a");
}

TEST(HttpRequestReader, EveryPrefixOfAHeadIsIncomplete) {
  const std::string text = "GET /a HTTP/1.1\r\nHost: h\r\nAccept: */*\r\n\r\n";
  for (size_t n = 0; n < text.size(); ++n) {
    EXPECT_EQ(read_request_head(text.substr(0, n), HttpLimits{}).state, State::incomplete) << n;
  }
  EXPECT_EQ(read_request_head(text, HttpLimits{}).state, State::complete);
}

TEST(HttpRequestReader, RefusesMalformedHeads) {
  struct Case {
    std::string text;
    int status;
  };
  const Case cases[] = {
      {"GET  / HTTP/1.1\r\n\r\n", 400},
      {"GET / HTTP/1.1 extra\r\n\r\n", 400},
      {"GET /\r\n\r\n", 400},
      {"G(T / HTTP/1.1\r\n\r\n", 400},
      {"GET /a\0b HTTP/1.1\r\n\r\n"s, 400},
      {"GET /\x7f HTTP/1.1\r\n\r\n", 400},
      {"GET / HTTP/2.0\r\n\r\n", 505},
      {"GET / http/1.1\r\n\r\n", 400},
      {"GET / HTTP/1.1\r\nHost : a\r\n\r\n", 400},
      {"GET / HTTP/1.1\r\nNoColon\r\n\r\n", 400},
      {"GET / HTTP/1.1\r\nA: b\r\n folded\r\n\r\n", 400},
      {"GET / HTTP/1.1\r\nA: b\0c\r\n\r\n"s, 400},
      {"GET / HTTP/1.1\r\nA: b\x1b[31m\r\n\r\n", 400},
      {"GET / HTTP/1.1\r\nA: b\rc\r\n\r\n", 400},
      {"\rGET / HTTP/1.1\r\n\r\n", 400},
  };
  for (const auto& c : cases) {
    const HeadReading r = read_request_head(c.text, HttpLimits{});
    EXPECT_EQ(r.state, State::refused) << c.text;
    EXPECT_EQ(r.refusal.status, c.status) << c.text;
  }
}

TEST(HttpRequestReader, HoldsTheHeadToItsLimits) {
  HttpLimits limits;
  limits.max_head_bytes = 64;
  limits.max_header_fields = 3;
  // Too large is known before the blank line comes: nothing waits for it.
  EXPECT_EQ(read_request_head("GET /" + std::string(80, 'a'), limits).refusal.status, 414);
  EXPECT_EQ(read_request_head("GET / HTTP/1.1\r\nA: " + std::string(60, 'a'), limits).refusal.status, 431);
  EXPECT_EQ(read_request_head("GET / HTTP/1.1\r\nA: 1\r\nB: 2\r\nC: 3\r\nD: 4\r\n\r\n", limits).refusal.status, 431);
  EXPECT_EQ(read_request_head("GET / HTTP/1.1\r\nA: 1\r\nB: 2\r\nC: 3\r\n\r\n", limits).state, State::complete);
  // The whole head at exactly the limit is fine.
  const std::string exact = "GET / HTTP/1.1\r\nA: " + std::string(64 - 23, 'x') + "\r\n\r\n";
  ASSERT_EQ(exact.size(), 64u);
  EXPECT_EQ(read_request_head(exact, limits).state, State::complete);
}

HttpRequestHead head_with(std::vector<std::pair<std::string, std::string>> fields, int minor = 1) {
  HttpRequestHead head;
  head.method = "POST";
  head.target = "/invoke";
  head.minor_version = minor;
  head.fields = std::move(fields);
  return head;
}

TEST(HttpRequestReader, BodiesNeedOnePlainLengthWithinTheLimit) {
  HttpLimits limits;
  limits.max_body_bytes = 1000;
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> fields;
    size_t length;
    int refusal;  // 0: accepted
  };
  const Case cases[] = {
      {"no length", {}, 0, 0},
      {"length", {{"Content-Length", "12"}}, 12, 0},
      {"at the limit", {{"content-length", "1000"}}, 1000, 0},
      {"beyond the limit", {{"Content-Length", "1001"}}, 0, 413},
      {"huge", {{"Content-Length", "99999999999999999"}}, 0, 413},
      {"too many digits", {{"Content-Length", "1234567890123456789012"}}, 0, 413},
      {"chunked", {{"Transfer-Encoding", "chunked"}}, 0, 411},
      {"chunked beside a length", {{"Content-Length", "5"}, {"Transfer-Encoding", "chunked"}}, 0, 411},
      {"any coding", {{"Transfer-Encoding", "identity"}}, 0, 411},
      {"two lengths", {{"Content-Length", "5"}, {"Content-Length", "5"}}, 0, 400},
      {"list", {{"Content-Length", "5, 5"}}, 0, 400},
      {"sign", {{"Content-Length", "+5"}}, 0, 400},
      {"negative", {{"Content-Length", "-1"}}, 0, 400},
      {"empty", {{"Content-Length", ""}}, 0, 400},
      {"hex", {{"Content-Length", "0x10"}}, 0, 400},
  };
  for (const auto& c : cases) {
    const BodyFraming f = request_body_framing(head_with(c.fields), limits);
    if (c.refusal == 0) {
      EXPECT_FALSE(f.refusal) << c.name;
      EXPECT_EQ(f.length, c.length) << c.name;
    } else {
      ASSERT_TRUE(f.refusal) << c.name;
      EXPECT_EQ(f.refusal->status, c.refusal) << c.name;
    }
  }
}

TEST(HttpRequestReader, KeepAliveAndContinue) {
  EXPECT_TRUE(request_keeps_alive(head_with({})));
  EXPECT_FALSE(request_keeps_alive(head_with({{"Connection", "keep-alive, Close"}})));
  EXPECT_FALSE(request_keeps_alive(head_with({{"Connection", "keep-alive"}}, 0)));
  EXPECT_TRUE(request_expects_continue(head_with({{"Expect", "100-Continue"}})));
  EXPECT_FALSE(request_expects_continue(head_with({{"Expect", "100-continue"}}, 0)));
  EXPECT_FALSE(request_expects_continue(head_with({})));
}

}  // namespace
}  // namespace qb

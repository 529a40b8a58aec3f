#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <set>

#include "commands/dispatcher.h"
#include "shell/http/http_host.h"
#include "shell/http/loopback_checks.h"
#include "support/asset_fixture.h"
#include "support/raw_http_client.h"

namespace qb {
namespace {

using ::testing::StartsWith;

const std::string kToken = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

class HttpHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    table_.add("echo_args", [](CommandContext& ctx) -> CommandResult {
      return reply(json{{"got", ctx.optional_json("value").value_or(json())}});
    });
    HttpHostOptions options;
    options.token = kToken;
    host_ = std::make_unique<HttpHost>(context_, dispatcher_.road(), options);
    auto port = host_->start();
    ASSERT_TRUE(port.ok()) << port.error_text();
    port_ = *port;
    host_header_ = "127.0.0.1:" + std::to_string(port_);
    origin_ = "http://" + host_header_;
  }
  void TearDown() override { host_->stop(); }

  // The sanitizer build on a loaded machine can take longer than the
  // client's 5 s default to read a large body; the test is about what is
  // answered, not how fast.
  httplib::Client client() {
    httplib::Client c("127.0.0.1", port_);
    c.set_read_timeout(60, 0);
    c.set_write_timeout(60, 0);
    return c;
  }

  httplib::Result post_invoke(const httplib::Headers& headers, const std::string& body) {
    auto c = client();
    return c.Post("/invoke", headers, body, "application/json");
  }

  httplib::Headers good_headers() const { return {{"X-Quillbright-Token", kToken}, {"Origin", origin_}}; }

  AppContext context_ = generated_context(testing::make_asset_table(
      {{"/index.html", "<!doctype html><html><head><title>t</title></head><body></body></html>"},
       {"/assets/index-abc.js", "console.log(1)"}},
      {"'sha256-A'"}));
  CommandTable table_;
  AppHandle app_ = std::make_shared<App>();
  Dispatcher dispatcher_{app_, table_};
  std::unique_ptr<HttpHost> host_;
  int port_ = 0;
  std::string host_header_;
  std::string origin_;
};

TEST_F(HttpHostTest, ServesThePageShellWithTheBridgeAndThePolicy) {
  auto c = client();
  auto res = c.Get("/dashboard");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(res->get_header_value("Content-Type"), "text/html");
  EXPECT_NE(res->get_header_value("Content-Security-Policy").find("'sha256-A'"), std::string::npos);
  const std::string tag_start = "<head><script src=\"";
  const size_t tag_at = res->body.find(tag_start);
  ASSERT_NE(tag_at, std::string::npos) << res->body;
  const size_t src_at = tag_at + tag_start.size();
  const std::string src = res->body.substr(src_at, res->body.find('"', src_at) - src_at);
  EXPECT_THAT(src, StartsWith("/__quillbright/bridge.js?v="));
  EXPECT_NE(res->body.find(src + "\"></script><title>"), std::string::npos) << res->body;

  auto script = c.Get("/assets/index-abc.js");
  ASSERT_TRUE(script);
  EXPECT_EQ(script->body, "console.log(1)");
  EXPECT_FALSE(script->has_header("Content-Security-Policy"));
  for (const auto* served : {&res, &script}) {
    EXPECT_EQ((*served)->get_header_value_count("X-Content-Type-Options"), 1u);
    EXPECT_EQ((*served)->get_header_value("X-Content-Type-Options"), "nosniff");
  }

  // Under the name the page carries, the bridge is kept for good, so a
  // reload does not wait on it; any other name is never kept, so a page
  // of an older program cannot run a bridge that is not this one's.
  auto bridge = c.Get(src);
  ASSERT_TRUE(bridge);
  EXPECT_EQ(bridge->get_header_value("Content-Type"), "text/javascript");
  EXPECT_EQ(bridge->get_header_value("Cache-Control"), "public, max-age=31536000, immutable");
  EXPECT_NE(bridge->body.find("\"transport\":\"http\""), std::string::npos);
  EXPECT_EQ(bridge->body.find(kToken), std::string::npos) << "the token never travels inside a served file";
  for (const char* other : {"/__quillbright/bridge.js", "/__quillbright/bridge.js?v=0000000000000000"}) {
    auto stale = c.Get(other);
    ASSERT_TRUE(stale) << other;
    EXPECT_EQ(stale->get_header_value("Cache-Control"), "no-store") << other;
    EXPECT_EQ(stale->body, bridge->body) << other;
  }
}

// One kept-alive connection, as a browser reloads: the script goes out as
// stored to a client that takes brotli and decoded to one that does not,
// and a copy still current is confirmed with a bare 304 (no length, no
// body) after which the connection carries the next request.
TEST_F(HttpHostTest, SendsStoredBrotliOrDecodedBytesAndConfirmsCurrentCopies) {
  test::RawHttpClient raw(port_);
  auto get = [&](const std::string& target, const std::string& fields) -> test::RawAnswer {
    EXPECT_TRUE(raw.send("GET " + target + " HTTP/1.1\r\nHost: " + host_header_ + "\r\n" + fields + "\r\n"));
    auto answer = raw.read_answer();
    EXPECT_TRUE(answer) << target;
    return answer.value_or(test::RawAnswer{});
  };
  auto field = [](const test::RawAnswer& a, const std::string& name) {
    const size_t at = a.head.find("\r\n" + name + ": ");
    if (at == std::string::npos) return std::string("(none)");
    const size_t from = at + name.size() + 4;
    return a.head.substr(from, a.head.find("\r\n", from) - from);
  };

  const auto encoded = get("/assets/index-abc.js", "Accept-Encoding: gzip, deflate, br\r\n");
  EXPECT_EQ(encoded.status, 200);
  EXPECT_EQ(field(encoded, "Content-Encoding"), "br");
  EXPECT_EQ(encoded.body, *context_.assets.compressed("/assets/index-abc.js"));
  EXPECT_EQ(*brotli_decompress(encoded.body), "console.log(1)");
  EXPECT_EQ(field(encoded, "Cache-Control"), "public, max-age=31536000, immutable");

  const auto plain = get("/assets/index-abc.js", "Accept-Encoding: gzip\r\n");
  EXPECT_EQ(field(plain, "Content-Encoding"), "(none)");
  EXPECT_EQ(plain.body, "console.log(1)");

  // Each tag confirms only its own form; the date confirms the plain one.
  const auto current = get("/assets/index-abc.js", "Accept-Encoding: br\r\nIf-None-Match: " +
                                                        field(encoded, "ETag") + "\r\n");
  EXPECT_EQ(current.status, 304);
  EXPECT_EQ(current.head.find("Content-Length"), std::string::npos) << current.head;
  EXPECT_EQ(current.head.find("\r\nContent-Type:"), std::string::npos) << current.head;
  EXPECT_TRUE(current.body.empty());
  EXPECT_EQ(field(current, "ETag"), field(encoded, "ETag"));
  EXPECT_EQ(get("/assets/index-abc.js", "If-None-Match: " + field(encoded, "ETag") + "\r\n").status, 200);

  // The shell: decoded whatever the client takes (the bridge goes into
  // it), asked about every time, and confirmed by its own tag.
  const auto shell = get("/", "Accept-Encoding: br\r\n");
  EXPECT_EQ(field(shell, "Content-Encoding"), "(none)");
  EXPECT_EQ(field(shell, "Cache-Control"), "no-cache");
  EXPECT_NE(shell.body.find("bridge.js"), std::string::npos);
  const auto shell_again = get("/settings", "Accept-Encoding: br\r\nIf-None-Match: " + field(shell, "ETag") + "\r\n");
  EXPECT_EQ(shell_again.status, 304);
  EXPECT_FALSE(shell_again.closed);

  // The connection is still in step after the bodiless answers.
  EXPECT_EQ(get("/assets/index-abc.js", "").body, "console.log(1)");
}

TEST_F(HttpHostTest, RefusesForeignHostNames) {
  const std::string port = std::to_string(port_);
  struct Case {
    std::string host;
    int status;
  };
  const Case cases[] = {
      {"127.0.0.1:" + port, 200}, {"localhost:" + port, 200},      {"evil.example:" + port, 403},
      {"127.0.0.1", 403},         {"localhost", 403},              {"127.0.0.1:1", 403},
      {"127.0.0.1:" + port + "x", 403}, {"LOCALHOST:" + port, 403}, {"", 403},
  };
  for (const auto& c : cases) {
    auto cl = client();
    auto res = cl.Get("/", httplib::Headers{{"Host", c.host}});
    ASSERT_TRUE(res) << c.host;
    EXPECT_EQ(res->status, c.status) << "Host: " << c.host;
  }
}

TEST_F(HttpHostTest, InvokeAnswersWithTheCommandOutcome) {
  auto ok = post_invoke(good_headers(), R"({"cmd":"echo_args","args":{"value":[1,"two"]}})");
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->status, 200);
  EXPECT_EQ(ok->get_header_value("X-Quillbright-Outcome"), "ok");
  EXPECT_EQ(ok->body, R"({"got":[1,"two"]})");

  struct Case {
    const char* body;
    const char* text;
  };
  const Case refusals[] = {
      {R"({"cmd":"plugin:dialog|message","args":{"message":"hi"}})", "Command plugin:dialog|message not allowed by ACL"},
      {R"({"cmd":"nope"})", "Command nope not found"},
  };
  for (const auto& c : refusals) {
    auto res = post_invoke(good_headers(), c.body);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->get_header_value("X-Quillbright-Outcome"), "error");
    EXPECT_EQ(res->body, c.text);
  }

  // Text after the message, a NUL included, is not a message: the reader
  // once stopped at the NUL and ran the command before it.
  using namespace std::string_literals;
  for (const std::string& body :
       {""s, "not json"s, "[]"s, R"({"args":{}})"s, R"({"cmd":7})"s, "{\"cmd\":\"echo_args\"}\0junk"s,
        "{\"cmd\":\"echo_args\"} {}"s}) {
    auto res = post_invoke(good_headers(), body);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 400) << body;
    EXPECT_EQ(res->body, "invoke body must be a JSON object with a command name") << body;
  }
}

// The first address carries the run's token; no answer may let the page
// hand its address on in a Referer, refusals and invoke answers included.
TEST_F(HttpHostTest, EveryAnswerTellsThePageToSendNoReferrer) {
  auto c = client();
  std::vector<std::pair<std::string, httplib::Result>> answers;
  answers.emplace_back("page", c.Get("/?token=" + kToken));
  answers.emplace_back("script", c.Get("/assets/index-abc.js"));
  answers.emplace_back("bridge", c.Get("/__quillbright/bridge.js"));
  answers.emplace_back("invoke", post_invoke(good_headers(), R"({"cmd":"echo_args"})"));
  answers.emplace_back("bad invoke", post_invoke(good_headers(), "[]"));
  answers.emplace_back("no token", post_invoke({{"Origin", origin_}}, R"({"cmd":"echo_args"})"));
  answers.emplace_back("foreign host", c.Get("/", {{"Host", "evil.example"}}));
  for (const auto& [name, res] : answers) {
    ASSERT_TRUE(res) << name;
    EXPECT_EQ(res->get_header_value_count("Referrer-Policy"), 1u) << name;
    EXPECT_EQ(res->get_header_value("Referrer-Policy"), "no-referrer") << name;
  }
}

// About 320 KB, well under the body limit: copying or writing out such a
// payload recursively overflows the server's stack.
TEST_F(HttpHostTest, ADeeplyNestedPayloadIsRefusedBeforeAnythingRuns) {
  int runs = 0;
  table_.add("count_runs", [&runs](CommandContext& ctx) -> CommandResult {
    ++runs;
    return reply(json{{"got", ctx.optional_json("value").value_or(json())}});
  });
  const size_t levels = 160000;
  const std::string deep = std::string(levels, '[') + std::string(levels, ']');
  auto refused = post_invoke(good_headers(), R"({"cmd":"count_runs","args":{"value":)" + deep + "}}");
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 400);
  EXPECT_EQ(refused->body, "invalid args for command `count_runs`: JSON nested deeper than 512 levels");
  EXPECT_EQ(runs, 0);

  // Nesting a page could plausibly send still goes through whole.
  const std::string fair = std::string(400, '[') + "1" + std::string(400, ']');
  auto echoed = post_invoke(good_headers(), R"({"cmd":"count_runs","args":{"value":)" + fair + "}}");
  ASSERT_TRUE(echoed);
  EXPECT_EQ(echoed->status, 200);
  EXPECT_EQ(echoed->body, R"({"got":)" + fair + "}");
  EXPECT_EQ(runs, 1);
}

TEST_F(HttpHostTest, InvokeNeedsTokenAndOwnOrigin) {
  const std::string port = std::to_string(port_);
  struct Case {
    const char* name;
    httplib::Headers headers;
    int status;
  };
  const Case cases[] = {
      {"token and origin", {{"X-Quillbright-Token", kToken}, {"Origin", origin_}}, 200},
      {"no token", {{"Origin", origin_}}, 403},
      {"empty token", {{"X-Quillbright-Token", ""}, {"Origin", origin_}}, 403},
      {"wrong token", {{"X-Quillbright-Token", kToken.substr(1) + "0"}, {"Origin", origin_}}, 403},
      {"token prefix", {{"X-Quillbright-Token", kToken.substr(0, 10)}, {"Origin", origin_}}, 403},
      {"token twice", {{"X-Quillbright-Token", kToken}, {"X-Quillbright-Token", kToken}, {"Origin", origin_}}, 403},
      {"no origin", {{"X-Quillbright-Token", kToken}}, 403},
      {"foreign origin", {{"X-Quillbright-Token", kToken}, {"Origin", "http://evil.example"}}, 403},
      {"null origin", {{"X-Quillbright-Token", kToken}, {"Origin", "null"}}, 403},
      {"https origin", {{"X-Quillbright-Token", kToken}, {"Origin", "https://" + host_header_}}, 403},
      {"other loopback name", {{"X-Quillbright-Token", kToken}, {"Origin", "http://localhost:" + port}}, 403},
      {"localhost throughout",
       {{"X-Quillbright-Token", kToken}, {"Origin", "http://localhost:" + port}, {"Host", "localhost:" + port}},
       200},
      {"rebound host name",
       {{"X-Quillbright-Token", kToken}, {"Origin", "http://evil.example:" + port}, {"Host", "evil.example:" + port}},
       403},
  };
  for (const auto& c : cases) {
    auto res = post_invoke(c.headers, R"({"cmd":"echo_args"})");
    ASSERT_TRUE(res) << c.name;
    EXPECT_EQ(res->status, c.status) << c.name;
    if (c.status == 403) {
      EXPECT_FALSE(res->has_header("X-Quillbright-Outcome")) << c.name;
    }
  }
}

TEST_F(HttpHostTest, RefusesOtherMethodsAndPaths) {
  auto c = client();
  auto put = c.Put("/invoke", good_headers(), R"({"cmd":"echo_args"})", "application/json");
  ASSERT_TRUE(put);
  EXPECT_EQ(put->status, 403);
  auto post_elsewhere = c.Post("/", good_headers(), R"({"cmd":"echo_args"})", "application/json");
  ASSERT_TRUE(post_elsewhere);
  EXPECT_EQ(post_elsewhere->status, 403);
  auto del = c.Delete("/index.html", good_headers());
  ASSERT_TRUE(del);
  EXPECT_EQ(del->status, 403);
  auto options = c.Options("/invoke", good_headers());
  ASSERT_TRUE(options);
  EXPECT_EQ(options->status, 403);
}

// A request is judged on its head: without the token or the page's origin
// nothing of its body is read, however large it claims to be, and a body of
// unknown length is never accepted. Only heads are sent here, so a server
// that waited for the body would never answer.
TEST_F(HttpHostTest, InvokeIsJudgedBeforeItsBodyIsRead) {
  const std::string host = "Host: " + host_header_ + "\r\n";
  const std::string token = "X-Quillbright-Token: " + kToken + "\r\n";
  const std::string origin = "Origin: " + origin_ + "\r\n";
  struct Case {
    const char* name;
    std::string fields;
    int status;
  };
  const Case cases[] = {
      {"no token, 1 GiB announced", host + origin + "Content-Length: 1073741824\r\n", 403},
      {"no token, chunked", host + origin + "Transfer-Encoding: chunked\r\n", 403},
      {"wrong origin, chunked", host + token + "Origin: http://evil.example\r\nTransfer-Encoding: chunked\r\n", 403},
      {"token, chunked", host + token + origin + "Transfer-Encoding: chunked\r\n", 411},
      {"token, beyond the limit", host + token + origin + "Content-Length: 1048577\r\n", 413},
  };
  for (const auto& c : cases) {
    test::RawHttpClient raw(port_);
    ASSERT_TRUE(raw.send("POST /invoke HTTP/1.1\r\n" + c.fields + "\r\n")) << c.name;
    auto answer = raw.read_answer();
    ASSERT_TRUE(answer) << c.name << ": no answer without the body";
    EXPECT_EQ(answer->status, c.status) << c.name;
    EXPECT_TRUE(raw.closed_by_server()) << c.name;
  }

  // At the limit, the body is read and the command runs.
  std::string body = R"({"cmd":"echo_args","args":{"value":")";
  body += std::string((size_t{1} << 20) - body.size() - 3, 'v') + "\"}}";
  ASSERT_EQ(body.size(), size_t{1} << 20);
  auto res = post_invoke(good_headers(), body);
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(res->get_header_value("X-Quillbright-Outcome"), "ok");
}

// Files are served to anyone with the right Host, so a fetch that announces
// a body would have the server read it, as slowly as it comes, from a
// client that never needed the token: it is refused from its head.
TEST_F(HttpHostTest, AFetchWithABodyIsRefusedFromItsHead) {
  const std::string host = "Host: " + host_header_ + "\r\n";
  struct Case {
    const char* name;
    std::string head;
    int status;
  };
  const Case cases[] = {
      {"GET, length", "GET / HTTP/1.1\r\n" + host + "Content-Length: 100000\r\n", 400},
      {"GET, length with case", "GET / HTTP/1.1\r\n" + host + "content-length: 1\r\n", 400},
      {"GET, chunked", "GET /index.html HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\n", 400},
      {"GET, length 0", "GET / HTTP/1.1\r\n" + host + "Content-Length: 0\r\nConnection: close\r\n", 200},
      {"GET, foreign host and length", "GET / HTTP/1.1\r\nHost: evil.example\r\nContent-Length: 9\r\n", 403},
  };
  for (const auto& c : cases) {
    test::RawHttpClient raw(port_);
    ASSERT_TRUE(raw.send(c.head + "\r\n")) << c.name;
    auto answer = raw.read_answer();
    ASSERT_TRUE(answer) << c.name << ": no answer without the body";
    EXPECT_EQ(answer->status, c.status) << c.name;
    EXPECT_TRUE(raw.closed_by_server()) << c.name;
  }
}

TEST_F(HttpHostTest, UrlNamesLoopbackPortAndToken) {
  EXPECT_EQ(host_->url(), "http://127.0.0.1:" + std::to_string(port_) + "/?token=" + kToken);
}

TEST(HttpHostStart, NeedsATokenAndAFreePort) {
  AppContext context = generated_context(AssetTable{});
  CommandTable table;
  Dispatcher dispatcher(std::make_shared<App>(), table);
  HttpHost tokenless(context, dispatcher.road(), HttpHostOptions{});
  EXPECT_FALSE(tokenless.start().ok());

  HttpHostOptions options;
  options.token = kToken;
  HttpHost first(context, dispatcher.road(), options);
  auto port = first.start();
  ASSERT_TRUE(port.ok());
  options.port = *port;
  HttpHost second(context, dispatcher.road(), options);
  auto taken = second.start();
  ASSERT_FALSE(taken.ok());
  // The system's reason follows the port.
  EXPECT_THAT(taken.error_text(), StartsWith("cannot listen on 127.0.0.1 port " + std::to_string(*port) + ": "));
}

TEST(LoopbackToken, IsFreshHexEveryTime) {
  std::set<std::string> seen;
  for (int i = 0; i < 4; ++i) {
    auto token = make_loopback_token();
    ASSERT_TRUE(token.ok());
    EXPECT_EQ(token->size(), 64u);
    EXPECT_EQ(token->find_first_not_of("0123456789abcdef"), std::string::npos);
    seen.insert(*token);
  }
  EXPECT_EQ(seen.size(), 4u);
}

TEST(LoopbackChecks, TokenComparison) {
  EXPECT_TRUE(token_matches("abc", "abc"));
  EXPECT_FALSE(token_matches("abd", "abc"));
  EXPECT_FALSE(token_matches("ab", "abc"));
  EXPECT_FALSE(token_matches("", "")) << "an empty expected token admits nobody";
}

}  // namespace
}  // namespace qb

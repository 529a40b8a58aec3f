#include "shell/asset_request.h"

#include <array>
#include <sstream>

namespace qb {

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A "%" not followed by two hex digits stays as it is.
std::string percent_decode(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] == '%' && i + 2 < in.size()) {
      int hi = hex_value(in[i + 1]);
      int lo = hex_value(in[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    out += in[i];
  }
  return out;
}

bool ends_with(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

std::vector<std::string> split_words(std::string_view text) {
  std::vector<std::string> words;
  std::istringstream in{std::string(text)};
  std::string word;
  while (in >> word) words.push_back(word);
  return words;
}

struct ContentTypeEntry {
  std::string_view extension;
  std::string_view type;
};

constexpr std::array<ContentTypeEntry, 18> kContentTypes{{
    {"html", "text/html"},
    {"htm", "text/html"},
    {"js", "text/javascript"},
    {"mjs", "text/javascript"},
    {"css", "text/css"},
    {"json", "application/json"},
    {"map", "application/json"},
    {"svg", "image/svg+xml"},
    {"png", "image/png"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"gif", "image/gif"},
    {"webp", "image/webp"},
    {"ico", "image/x-icon"},
    {"woff", "font/woff"},
    {"woff2", "font/woff2"},
    {"txt", "text/plain"},
    {"wasm", "application/wasm"},
}};

}  // namespace

std::string content_type_for_path(std::string_view path) {
  const size_t slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return "text/html";
  const std::string_view ext = name.substr(dot + 1);
  for (const auto& entry : kContentTypes) {
    if (entry.extension == ext) return std::string(entry.type);
  }
  return "text/html";
}

std::string html_security_policy(const std::string& csp, const std::vector<std::string>& script_hashes,
                                 const std::vector<std::string>& page_hashes) {
  struct Directive {
    std::string name;
    std::vector<std::string> sources;
  };
  std::vector<Directive> directives;
  std::string_view rest = csp;
  while (!rest.empty()) {
    const size_t semi = rest.find(';');
    auto words = split_words(rest.substr(0, semi));
    rest = semi == std::string_view::npos ? std::string_view{} : rest.substr(semi + 1);
    if (words.empty()) continue;
    Directive d{words.front(), std::vector<std::string>(words.begin() + 1, words.end())};
    directives.push_back(std::move(d));
  }

  Directive* script_src = nullptr;
  for (auto& d : directives) {
    if (d.name == "script-src") script_src = &d;
  }
  if (!script_src) {
    directives.push_back(Directive{"script-src", {}});
    script_src = &directives.back();
  }
  bool has_self = false;
  for (const auto& s : script_src->sources) has_self = has_self || s == "'self'";
  if (!has_self) script_src->sources.push_back("'self'");
  script_src->sources.insert(script_src->sources.end(), script_hashes.begin(), script_hashes.end());
  script_src->sources.insert(script_src->sources.end(), page_hashes.begin(), page_hashes.end());

  std::string header;
  for (const auto& d : directives) {
    if (!header.empty()) header += "; ";
    header += d.name;
    for (const auto& s : d.sources) header += " " + s;
  }
  return header;
}

AssetResponse handle_asset_request(const AppContext& context, std::string_view path) {
  const size_t cut = path.find_first_of("?#");
  std::string_view trimmed = path.substr(0, cut);
  if (!trimmed.empty() && trimmed.back() == '/') trimmed.remove_suffix(1);
  std::string key = percent_decode(trimmed);
  if (key.empty()) {
    key = "index.html";
  } else if (key.front() == '/') {
    key.erase(0, 1);
  }

  const std::array<std::string, 4> candidates{"/" + key, "/" + key + ".html", "/" + key + "/index.html",
                                              "/index.html"};
  for (const auto& candidate : candidates) {
    auto bytes = context.assets.get(candidate);
    if (!bytes) continue;  // absent or undecodable: try the next
    AssetResponse response;
    response.served_key = candidate;
    response.content_type = content_type_for_path(key);
    // The type sent is the one meant: a browser must not guess another
    // (a served text read as a script, say).
    response.headers.emplace_back("X-Content-Type-Options", "nosniff");
    if (ends_with(candidate, ".html")) {
      response.headers.emplace_back(
          "Content-Security-Policy",
          html_security_policy(context.csp, context.assets.script_hashes(), context.assets.page_hashes(candidate)));
    }
    response.body = std::move(*bytes);
    return response;
  }

  // Only reachable when the front end was not built into the program.
  AssetResponse missing;
  missing.status = 404;
  missing.content_type = "text/plain";
  missing.body = "Not found";
  return missing;
}

}  // namespace qb

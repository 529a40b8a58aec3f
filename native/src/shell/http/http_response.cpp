#include "shell/http/http_response.h"

#include "shell/http/http_request_reader.h"

namespace qb {

HttpResponse plain_response(int status, const std::string& text) {
  HttpResponse response;
  response.status = status;
  response.fields.emplace_back("Content-Type", "text/plain; charset=utf-8");
  response.body = text;
  return response;
}

size_t body_size(const HttpResponse& response) {
  return response.shared_body ? response.shared_body->size() : response.body.size();
}

std::string response_text(HttpResponse response, bool head_only, bool keep_alive, const HttpFields& common,
                          std::shared_ptr<const std::string>* body_apart, size_t apart_above) {
  std::string text = "HTTP/1.1 " + std::to_string(response.status) + " " +
                     std::string(http_reason_phrase(response.status)) + "\r\n";
  auto add = [&text](const std::string& name, const std::string& value) {
    text += name;
    text += ": ";
    text += value;
    text += "\r\n";
  };
  for (const auto& [name, value] : common) {
    bool overridden = false;
    for (const auto& field : response.fields) overridden = overridden || field.first == name;
    if (!overridden) add(name, value);
  }
  for (const auto& [name, value] : response.fields) add(name, value);
  // A 304 has no body and must not announce a length other than the full
  // answer's, so it announces none.
  const size_t size = body_size(response);
  if (response.status != 304) add("Content-Length", std::to_string(size));
  add("Connection", keep_alive ? "keep-alive" : "close");
  text += "\r\n";
  if (head_only) return text;
  if (body_apart && size > apart_above) {
    *body_apart = response.shared_body ? std::move(response.shared_body)
                                       : std::make_shared<const std::string>(std::move(response.body));
  } else {
    text += response.shared_body ? *response.shared_body : response.body;
  }
  return text;
}

}  // namespace qb

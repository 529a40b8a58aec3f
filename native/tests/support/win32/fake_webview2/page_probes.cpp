// The played page's first steps: the resources it asks for, and the
// navigations, windows, permissions and messages the host must refuse.
#include <regex>

#include "played_page.h"
#include "ui_queue.h"

namespace qb_fake {

// --- step 1: resources ---
void Page::ask_resources() {
  auto self = shared_from_this();
  // The page shell first: the files it names are asked for after it.
  request(L"/", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_DOCUMENT, [self](const Answer& shell) {
    std::vector<std::pair<std::wstring, COREWEBVIEW2_WEB_RESOURCE_CONTEXT>> more = {
        {L"/splash", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_DOCUMENT},
        {L"/no-such-page", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_DOCUMENT},
        {L"/favicon.svg", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_IMAGE},
        {L"/assets/no-such-chunk.js", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_SCRIPT},
        {L"/%2e%2e/%2e%2e/quillbright.db", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_FETCH},
    };
    static const std::regex named(R"re((?:src|href)="(/assets/[^"?#]+\.(js|css))")re");
    for (std::sregex_iterator it(shell.body.begin(), shell.body.end(), named), end; it != end; ++it) {
      const bool script = (*it)[2] == "js";
      more.emplace_back(to_wide((*it)[1].str()),
                        script ? COREWEBVIEW2_WEB_RESOURCE_CONTEXT_SCRIPT : COREWEBVIEW2_WEB_RESOURCE_CONTEXT_STYLESHEET);
    }
    // Outside the own origin: what the page shell's font links would ask.
    self->foreign_.emplace_back(L"https://fonts.example.net/css2?family=Inter", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_STYLESHEET);
    if (scenario() == "engine-refuses") {
      // The engine cannot hand over the first request's object, nor make
      // a response with the second one's body.
      more.emplace_back(L"/refuse-request", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_FETCH);
      more.emplace_back(L"/refuse-response/index.js", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_SCRIPT);
    }
    self->request_all(std::move(more), 0);
  });
}

void Page::request_all(std::vector<std::pair<std::wstring, COREWEBVIEW2_WEB_RESOURCE_CONTEXT>> list, size_t i) {
  auto self = shared_from_this();
  if (i == list.size()) {
    for (const auto& f : foreign_) {
      view_->request(f.first, f.second, [self, uri = f.first](const Answer& a) {
        json fields = a.to_json();
        fields["window"] = self->view_->window();
        fields["uri"] = to_utf8(uri);
        fields["foreign"] = true;
        log_event("resource", std::move(fields));
      });
    }
    // Requests of workers the page would start: a filter for documents
    // alone does not see them.
    for (auto source : {RequestSource::service_worker, RequestSource::shared_worker}) {
      const bool service = source == RequestSource::service_worker;
      const std::wstring path = service ? L"/service-worker-fetch" : L"/shared-worker-fetch";
      view_->request(kOrigin + path, COREWEBVIEW2_WEB_RESOURCE_CONTEXT_FETCH, [self, path, service](const Answer& a) {
        json fields = a.to_json();
        fields["window"] = self->view_->window();
        fields["uri"] = to_utf8(kOrigin + path);
        fields["worker"] = service ? "service" : "shared";
        log_event("resource", std::move(fields));
      }, source);
    }
    run_later(0, [self] { self->probe(); });
    return;
  }
  auto item = list[i];
  request(item.first, item.second, [self, list = std::move(list), i](const Answer&) mutable {
    self->request_all(std::move(list), i + 1);
  });
}

void Page::request(const std::wstring& path, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context, std::function<void(const Answer&)> next) {
  auto self = shared_from_this();
  view_->request(kOrigin + path, context, [self, path, next](const Answer& a) {
    json fields = a.to_json();
    fields["window"] = self->view_->window();
    fields["label"] = self->label_;
    fields["path"] = to_utf8(path);
    log_event("resource", std::move(fields));
    next(a);
  });
}

// --- step 2: what the host must refuse ---
void Page::probe() {
  if (view_->closed()) return;
  static const wchar_t* navigations[] = {
      L"https://example.com/",
      L"http://quillbright.localhost.example.com/",
      L"http://quillbright.localhost:8080/",
      L"http://user@quillbright.localhost/",
      L"https://quillbright.localhost/",
      L"file:///C:/Windows/win.ini",
      L"data:text/html,<p>hi</p>",
      L"quillbright://localhost/",
      L"http://quillbright.localhost/dashboard",
      L"http://quillbright.localhost/settings?tab=1#top",
      L"about:blank",
  };
  for (bool frame : {false, true}) {
    for (const wchar_t* uri : navigations) {
      const int cancelled = view_->probe_navigation(uri, frame);
      log_event("navigation_probe", {{"window", view_->window()}, {"label", label_}, {"uri", to_utf8(uri)},
                                     {"frame", frame}, {"handler", cancelled >= 0}, {"cancelled", cancelled == 1}});
    }
  }
  for (const wchar_t* uri : {L"https://example.com/popup", L"http://quillbright.localhost/dashboard"}) {
    json fields = view_->probe_new_window(uri);
    fields["window"] = view_->window();
    fields["label"] = label_;
    fields["uri"] = to_utf8(uri);
    log_event("new_window_probe", std::move(fields));
  }
  for (auto kind : {COREWEBVIEW2_PERMISSION_KIND_CAMERA, COREWEBVIEW2_PERMISSION_KIND_GEOLOCATION,
                    COREWEBVIEW2_PERMISSION_KIND_CLIPBOARD_READ}) {
    json fields = view_->probe_permission(to_wide(view_->source()), kind);
    fields["window"] = view_->window();
    fields["label"] = label_;
    fields["kind"] = static_cast<int>(kind);
    log_event("permission_probe", std::move(fields));
  }

  // A document of another origin that learned the message form, the
  // document token included: only the sender's origin tells it apart.
  for (const wchar_t* source : {L"https://example.com/", L"http://quillbright.localhost.example.com/",
                                L"quillbright://localhost/", L"http://quillbright.localhost:8080/", L""}) {
    const std::wstring from = *source ? std::wstring(source) : std::wstring(L"about:blank");
    const uint64_t id = invoke("check_admin", json::object(), nullptr, from);
    log_event("foreign_invoke", {{"window", view_->window()}, {"label", label_}, {"id", id},
                                 {"document", document_}, {"source", to_utf8(from)}});
  }

  // Malformed messages from the own origin: none may crash the host or
  // stop the next, well-formed one from being answered.
  post_raw("not JSON", json("this is not JSON").dump(), true, "this is not JSON");
  post_raw("not a string", json({{"id", 999}, {"cmd", "check_admin"}, {"args", json::object()}, {"doc", token_}}).dump(),
           false, "");
  post_raw("no id", json(json({{"cmd", "check_admin"}}).dump()).dump(), true, json({{"cmd", "check_admin"}}).dump());
  {
    std::string deep;
    for (int i = 0; i < 5000; ++i) deep += "[";
    for (int i = 0; i < 5000; ++i) deep += "]";
    const uint64_t id = next_id_;
    const std::string text = "{\"id\":" + std::to_string(id) + ",\"cmd\":\"check_admin\",\"doc\":\"" + token_ +
                             "\",\"args\":{\"deep\":" + deep + "}}";
    auto self = shared_from_this();
    next_id_++;
    pending_[id] = {"check_admin (deep)", nullptr};
    log_event("invoke", {{"window", view_->window()}, {"label", label_}, {"document", document_}, {"id", id},
                         {"cmd", "check_admin (deep)"}, {"source", view_->source()}});
    view_->post_from_page(to_wide(view_->source()), json(text).dump(), true, text);
  }
  invoke("plugin:dialog|message", {{"message", "hello"}}, nullptr);
  invoke("no_such_command", json::object(), nullptr);
  invoke("check_admin", json::object(), nullptr, L"", "../../not-a-token");

  auto self = shared_from_this();
  invoke("check_admin", json::object(), [self](bool, const std::string&) { self->after_check_admin(); });
}

}  // namespace qb_fake

#include "fake_settings.h"

namespace qb_fake {

HeaderList parse_header_block(const std::wstring& block) {
  HeaderList out;
  const std::string text = to_utf8(block);
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t colon = line.find(':');
    if (colon != std::string::npos) out.emplace_back(trimmed(line.substr(0, colon)), trimmed(line.substr(colon + 1)));
    start = end + 1;
  }
  return out;
}

const char* context_name(COREWEBVIEW2_WEB_RESOURCE_CONTEXT c) {
  switch (c) {
    case COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL: return "all";
    case COREWEBVIEW2_WEB_RESOURCE_CONTEXT_DOCUMENT: return "document";
    case COREWEBVIEW2_WEB_RESOURCE_CONTEXT_STYLESHEET: return "stylesheet";
    case COREWEBVIEW2_WEB_RESOURCE_CONTEXT_IMAGE: return "image";
    case COREWEBVIEW2_WEB_RESOURCE_CONTEXT_SCRIPT: return "script";
    case COREWEBVIEW2_WEB_RESOURCE_CONTEXT_FETCH: return "fetch";
    default: return "other";
  }
}

}  // namespace qb_fake

// The lookup that answers a window's or a browser's request for a path of
// the embedded front end: any request target, however encoded.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "shell/app_context.h"
#include "shell/asset_request.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const qb::AppContext context = qb::generated_context(qb::embedded_assets());
  const qb::AssetResponse response =
      qb::handle_asset_request(context, std::string_view(reinterpret_cast<const char*>(data), size));
  // An answer is either a stored asset, named by its key, or the one
  // "not found" answer of a program built without its front end.
  if (response.status == 200 && !context.assets.get(response.served_key)) __builtin_trap();
  if (response.status != 200 && response.status != 404) __builtin_trap();
  return 0;
}

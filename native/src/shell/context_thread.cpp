#include "shell/context_thread.h"

#include <exception>
#include <optional>
#include <string>

#include "platform/sized_thread.h"

namespace qb {

Result<void> run_on_own_thread(size_t stack_bytes, const char* name, const std::function<void()>& body,
                               const char* failure_text) {
  std::exception_ptr failure;
  auto started = run_on_sized_thread(stack_bytes, name, [&] {
    try {
      body();
    } catch (...) {
      failure = std::current_exception();
    }
  });
  if (!started) return make_error(kContextThreadFailedText);
  if (!failure) return Result<void>();
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    return make_error(std::string(failure_text) + ": " + e.what());
  } catch (...) {
    return make_error(failure_text);
  }
}

Result<AppContext> build_context_on_own_thread(AssetTable assets) {
  std::optional<AppContext> built;
  auto done = run_on_own_thread(
      kContextThreadStackBytes, kContextThreadName, [&] { built.emplace(generated_context(std::move(assets))); },
      kContextBuildFailedText);
  if (!done) return done.error();
  return std::move(*built);
}

}  // namespace qb

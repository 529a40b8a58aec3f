#include "ai/model_loading.h"

#include <system_error>

#include "ai/assistant_texts.h"
#include "ai/inference/gguf_table.h"
#include "ai/inference/model_file.h"
#include "ai/inference/processor_check.h"

namespace qb {

namespace {

bool is_model_extension(const std::filesystem::path& name) {
  const std::string ext = name.extension().string();
  if (ext.size() != kModelExtension.size() + 1 || ext[0] != '.') return false;
  for (size_t i = 0; i < kModelExtension.size(); ++i) {
    char c = ext[i + 1];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kModelExtension[i]) return false;
  }
  return true;
}

std::optional<std::filesystem::path> search_folders(const AssistantFolders& folders) {
  std::error_code ec;
  if (!folders.resource_dir.empty()) {
    const auto folder = folders.resource_dir / kModelsFolderName;
    if (std::filesystem::exists(folder, ec)) {
      if (auto found = find_model_file(folder)) return found;
    }
  }
  if (folders.data_dir.empty()) return std::nullopt;
  const auto folder = folders.data_dir / kModelsFolderName;
  std::filesystem::create_directories(folder, ec);  // a failure shows as "no model"
  return find_model_file(folder);
}

}  // namespace

std::optional<std::filesystem::path> find_model_file(const std::filesystem::path& folder) {
  std::error_code ec;
  const auto preferred = folder / kPreferredModelFileName;
  if (std::filesystem::symlink_status(preferred, ec).type() != std::filesystem::file_type::not_found && !ec)
    return preferred;

  std::filesystem::directory_iterator it(folder, ec);
  if (ec) return std::nullopt;
  for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    if (is_model_extension(it->path().filename())) return it->path();
  }
  return std::nullopt;
}

std::filesystem::path tokenizer_path_for_model(const std::filesystem::path& path) {
  return path.parent_path() / kTokenizerFileName;
}

std::string tokenizer_load_error(const std::filesystem::path& path, const std::string& reason) {
  return std::string(kTokenizerLoadFailedText) + path.string() + ": " + reason;
}

Result<LoadedModel> read_local_model(const std::filesystem::path& path, const WeightOptions& options) {
  // Before anything of the library runs: its CPU code may use instructions
  // this processor does not have.
  if (auto refusal = processor_refusal()) return Error(std::move(*refusal));
  auto file = ModelFile::open(path);
  if (!file) return file.error();
  auto table = read_gguf_table(file->get(), file->size());
  if (!table) return table.error();
  auto weights = build_model_weights(file->get(), *table, options);
  if (!weights) return weights.error();
  const auto tokenizer_path = tokenizer_path_for_model(path);
  auto tokenizer = load_tokenizer_file(tokenizer_path);
  if (!tokenizer) return Error(tokenizer_load_error(tokenizer_path, tokenizer.error_text()));
  return LoadedModel{std::move(*weights), std::move(*tokenizer)};
}

bool load_local_model(AiEngine& engine) {
  std::lock_guard one_load_at_a_time(engine.load_lock);

  const auto found = search_folders(engine.folders);
  if (!found) {
    engine.console->out(std::string(kNoModelLine));
    engine.ready.exchange(true);
    return false;
  }

  WeightOptions options;
  if (engine.available_memory) {
    // A load replaces the model in the slot, so what that one holds counts
    // as free: three loads run at start, and the later ones must not
    // refuse the model the first one loaded.
    if (const auto free = engine.available_memory()) options.memory_available = *free + engine.loaded_model_bytes.load();
  }
  auto loaded = read_local_model(*found, options);
  if (!loaded) {
    engine.console->err(std::string(kLoadFailedLine) + loaded.error_text());
    engine.ready.exchange(true);
    return false;
  }

  {
    auto slot = engine.model.lock();
    if (!slot) abort_on_broken_lock();
    engine.loaded_model_bytes.store(loaded->weights->memory_bytes());
    **slot = std::move(*loaded);  // the model it replaces is released here
  }
  {
    auto slot = engine.model_file.lock();
    if (!slot) abort_on_broken_lock();
    **slot = *found;
  }
  engine.ready.exchange(true);
  engine.console->out(std::string(kModelLoadedLine) + found->string());
  return true;
}

}  // namespace qb

// Catalogue, status, single apply and restore, history, and the fullscreen
// switch.
#include <optional>
#include <variant>
#include <vector>

#include "commands/command_table.h"
#include "tweaks/optimisation_history.h"
#include "tweaks/recorded_tweak_change.h"
#include "tweaks/tweak_catalog.h"
#include "tweaks/tweak_listing.h"

namespace qb {
namespace {

// A page of rows, or the counters of the whole history.
using HistoryReply = std::variant<std::vector<HistoryRecord>, HistoryCounts>;

Result<TweakOutcome> change_tweak(CommandContext& ctx, const std::string& id, TweakChange change,
                           std::optional<std::string> history_id = std::nullopt) {
  auto state = ctx.app().state;
  auto console = ctx.app().console;
  auto outcome = ctx.run_blocking([state, console, id, change, history_id] {
    const TweakWorkplace place{*state->machine, *state->db, *console, *state->changes};
    return history_id ? roll_back_history_row(place, id, *history_id) : change_tweak_recorded(place, id, change);
  });
  if (!outcome) return outcome.error();
  if (!*outcome) return outcome->error();
  return std::move(**outcome);
}

}  // namespace

void register_tweak_commands(CommandTable& table) {
  table.add("get_tweak_categories",
            [](CommandContext&) -> Result<std::vector<TweakCategory>> { return category_listing(); });

  table.add("get_available_tweaks", [](CommandContext& ctx) -> Result<std::vector<TweakListing>> {
    return available_tweaks(*ctx.machine().registry);
  });

  table.add("get_tweak_status", [](CommandContext& ctx) -> Result<TweakStatus> {
    const std::string id = ctx.text("tweakId");
    const std::optional<TweakDefinition> tweak = find_tweak(id);
    if (!tweak) return unknown_tweak_error(id);
    return tweak_status(*ctx.machine().registry, *tweak);
  });

  table.add("apply_tweak", [](CommandContext& ctx) -> Result<TweakOutcome> {
    const std::string id = ctx.text("tweakId");
    // Accepted for the front end's sake; the recommended value is always
    // what gets written.
    (void)ctx.optional_json("value");
    return change_tweak(ctx, id, TweakChange::Apply);
  });

  // Without `historyId` the tweak goes back to its Windows default; with it,
  // to the value that history row found before its change.
  table.add("restore_tweak", [](CommandContext& ctx) -> Result<TweakOutcome> {
    const std::string id = ctx.text("tweakId");
    return change_tweak(ctx, id, TweakChange::Restore, ctx.optional_text("historyId"));
  });

  // Without arguments: the 200 newest rows. `offset` pages further back;
  // `counts` answers the counters of the whole history instead of rows.
  table.add("get_optimisation_history",
            [](CommandContext& ctx) -> Result<HistoryReply> {
    const uint64_t offset = ctx.optional_count("offset").value_or(0);
    const bool counts = ctx.optional_flag("counts");
    // A change another process left half done (it ended, or its row could
    // not be written) shows once it is settled; never waits for a change
    // under way.
    settle_left_pending_now(
        TweakWorkplace{ctx.machine(), *ctx.state().db, *ctx.app().console, *ctx.state().changes});
    auto db = ctx.state().db->lock();
    if (!db) return db.error();
    if (counts) {
      auto totals = history_counts(**db);
      if (!totals) return totals.error();
      return HistoryReply(*totals);
    }
    auto rows = newest_history_rows(**db, offset);
    if (!rows) return rows.error();
    return HistoryReply(std::move(*rows));
  });

  table.add("clear_optimisation_history", [](CommandContext& ctx) -> Result<uint64_t> {
    auto db = ctx.state().db->lock();
    if (!db) return db.error();
    return clear_history(**db);
  });

  table.add("disable_fullscreen_optimizations", [](CommandContext& ctx) -> Result<std::string> {
    auto state = ctx.app().state;
    auto console = ctx.app().console;
    auto confirmation = ctx.run_blocking([state, console] {
      return disable_fullscreen_optimizations_recorded(
          TweakWorkplace{*state->machine, *state->db, *console, *state->changes});
    });
    if (!confirmation) return confirmation.error();
    return std::move(*confirmation);
  });
}

}  // namespace qb

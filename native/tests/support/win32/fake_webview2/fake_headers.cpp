/*
 * Selects the headers whose lower()-folded names are equal, keeping their order.
 */
#include "fake_headers.h"

namespace qb_fake {

HeaderList matching(const HeaderList& all, const std::string& name) {
  HeaderList out;
  for (const auto& h : all) {
    if (lower(h.first) == lower(name)) out.push_back(h);
  }
  return out;
}

}  // namespace qb_fake

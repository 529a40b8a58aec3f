#pragma once
// Fixed texts of the network adapter reading.

namespace qb::network_adapter_texts {

inline constexpr const char* kAdapterQueryNotObject =
    "network adapter query printed JSON that is not an object";
// The interface the DNS commands change when the reading names none.
inline constexpr const char* kFallbackInterface = "Ethernet";

}  // namespace qb::network_adapter_texts

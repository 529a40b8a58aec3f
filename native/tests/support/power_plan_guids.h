#pragma once
// The GUIDs of the three power plans every Windows install has.

namespace qb::test {

inline constexpr const char* kBalanced = "381b4222-f694-41f0-9685-ff5bb260df2e";
inline constexpr const char* kHigh = "8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c";
inline constexpr const char* kSaver = "a1841308-3541-4fab-bc81-f71556f20b4a";

}  // namespace qb::test

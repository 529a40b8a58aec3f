#pragma once
// Fixed texts of the DNS commands and the diagnostics (the adapter reading's
// own are in windows_tools/network_adapter_texts.h).

namespace qb::network_texts {

inline constexpr const char* kInvalidDnsAddressPrefix = "Invalid DNS server address: ";
inline constexpr const char* kUnusableInterfacePrefix = "Network adapter name cannot be passed to netsh: ";

// Diagnostics: the web host whose name is looked up and the public resolver
// that is pinged; the details texts name the same two.
inline constexpr const char* kProbeHost = "www.cloudflare.com";
inline constexpr const char* kProbePort = "443";
inline constexpr const char* kPublicResolver = "1.1.1.1";

inline constexpr const char* kCheckDns = "DNS resolution";
inline constexpr const char* kCheckGateway = "Default gateway";
inline constexpr const char* kCheckInternet = "Internet connectivity";
inline constexpr const char* kResolvedSuffix = " resolved";
inline constexpr const char* kLookupFailed = "DNS lookup failed";
inline constexpr const char* kNoGateway = "No default gateway found";
inline constexpr const char* kPingPrefix = "Ping ";
inline constexpr const char* kTimedOut = "Request timed out";
inline constexpr const char* kUnreachable = "unreachable";
inline constexpr const char* kTtlMark = "TTL=";

}  // namespace qb::network_texts

#pragma once
// The PowerShell query behind get_network_adapter_info: the first IPv4
// configuration whose adapter is up, printed as one compact JSON object, or
// nothing when no adapter is up.

namespace qb {

inline constexpr const char* kNetworkAdapterScript =
    "$a = Get-NetIPConfiguration | Where-Object { $_.NetAdapter.Status -eq 'Up' } | Select-Object -First 1; "
    "if ($a) { @{ adapter = $a.InterfaceAlias; ip = ($a.IPv4Address.IPAddress); "
    "gateway = ($a.IPv4DefaultGateway | Select-Object -First 1).NextHop; "
    "dns = @((Get-DnsClientServerAddress -InterfaceAlias $a.InterfaceAlias -AddressFamily IPv4).ServerAddresses) "
    "} | ConvertTo-Json -Compress }";

}  // namespace qb

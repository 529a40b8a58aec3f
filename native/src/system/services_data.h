#pragma once
// The PowerShell queries behind the service and scheduled-task lists, and
// the tool run behind each service action. Texts are what the tools expect,
// byte for byte.
#include <array>

namespace qb::services_data {

inline constexpr const char* kServiceListScript =
    "ConvertTo-Json -Compress -InputObject @(Get-CimInstance Win32_Service | Select-Object "
    "Name,DisplayName,StartMode,State)";

// Windows' own tasks live in the folder \Microsoft\ and below it; the query
// leaves them out itself. The pattern ends at the folder's backslash, so a
// folder that only begins with the word (\MicrosoftFans\) is listed.
// Microsoft's apps also put tasks in the root folder (browser and cloud-drive
// updaters), so each remaining task carries the company named in the file of
// its first action; the list then drops those by author or publisher.
// [char]34 stands for the double quote, which the command line would mangle.
inline constexpr const char* kScheduledTaskListScript =
    "ConvertTo-Json -Compress -InputObject @(Get-ScheduledTask | Where-Object { $_.TaskPath -notlike "
    "'\\Microsoft\\*' } | ForEach-Object { $exe = @($_.Actions | Where-Object { $_.Execute })[0].Execute; "
    "$pub = $null; if ($exe) { $file = [Environment]::ExpandEnvironmentVariables($exe.Trim([char]34)); "
    "if (Test-Path -LiteralPath $file -PathType Leaf) { $pub = (Get-Item -LiteralPath $file).VersionInfo.CompanyName } }; "
    "[pscustomobject]@{TaskName=$_.TaskName; TaskPath=$_.TaskPath; State=[int]$_.State; Author=$_.Author; "
    "Publisher=$pub} })";

// One page action: `net {verb} {name}` when `start_mode` is null, else
// `sc config {name} start= {start_mode}`.
struct ServiceAction {
  const char* action;
  const char* program;
  const char* verb;
  const char* start_mode;
};

inline constexpr std::array<ServiceAction, 5> kServiceActions = {{
    {"start", "net", "start", nullptr},
    {"stop", "net", "stop", nullptr},
    {"auto", "sc", "config", "auto"},
    {"manual", "sc", "config", "demand"},
    {"disable", "sc", "config", "disabled"},
}};

}  // namespace qb::services_data

#pragma once
// What a fresh Windows 11 Pro desktop runs: its services (in the order
// Win32_Service lists them) and its scheduled tasks, Windows' own under
// \Microsoft\ included so the list query has something to leave out.
#include <array>

namespace qb::sim_services_data {

struct SeedService {
  const char* name;
  const char* display_name;
  const char* start_mode;  // as Win32_Service reports it: Auto, Manual, Disabled
  const char* state;       // Running or Stopped
  bool stoppable;          // false for the services Windows refuses to stop
};

inline constexpr std::array<SeedService, 27> kServices = {{
    {"AppXSvc", "AppX Deployment Service (AppXSVC)", "Manual", "Stopped", true},
    {"AudioEndpointBuilder", "Windows Audio Endpoint Builder", "Auto", "Running", true},
    {"Audiosrv", "Windows Audio", "Auto", "Running", true},
    {"BITS", "Background Intelligent Transfer Service", "Manual", "Stopped", true},
    {"BthAvctpSvc", "AVCTP service", "Manual", "Running", true},
    {"CryptSvc", "Cryptographic Services", "Auto", "Running", true},
    {"DcomLaunch", "DCOM Server Process Launcher", "Auto", "Running", false},
    {"Dhcp", "DHCP Client", "Auto", "Running", true},
    {"DiagTrack", "Connected User Experiences and Telemetry", "Auto", "Running", true},
    {"Dnscache", "DNS Client", "Auto", "Running", false},
    {"DoSvc", "Delivery Optimization", "Auto", "Running", true},
    {"EventLog", "Windows Event Log", "Auto", "Running", true},
    {"Fax", "Fax", "Manual", "Stopped", true},
    {"LanmanServer", "Server", "Auto", "Running", true},
    {"LanmanWorkstation", "Workstation", "Auto", "Running", true},
    {"MapsBroker", "Downloaded Maps Manager", "Auto", "Stopped", true},
    {"PlugPlay", "Plug and Play", "Manual", "Running", false},
    {"Power", "Power", "Auto", "Running", false},
    {"RemoteRegistry", "Remote Registry", "Disabled", "Stopped", true},
    {"RpcSs", "Remote Procedure Call (RPC)", "Auto", "Running", false},
    {"Spooler", "Print Spooler", "Auto", "Running", true},
    {"SysMain", "SysMain", "Auto", "Running", true},
    {"Themes", "Themes", "Auto", "Running", true},
    {"W32Time", "Windows Time", "Manual", "Stopped", true},
    {"WinDefend", "Microsoft Defender Antivirus Service", "Auto", "Running", false},
    {"WSearch", "Windows Search", "Auto", "Running", true},
    {"wuauserv", "Windows Update", "Manual", "Stopped", true},
}};

struct SeedTask {
  const char* name;
  const char* path;
  int state;  // the task state enum as ConvertTo-Json writes it: 1 Disabled, 3 Ready, 4 Running
  const char* author;  // null: no author
  const char* publisher;  // the company of the file the task runs; null: none read
};

inline constexpr std::array<SeedTask, 9> kTasks = {{
    {"MicrosoftEdgeUpdateTaskMachineCore{3C8E5B1A-7F2D-4C19-9E6B-2A4D8F0C1B7E}", "\\", 3, nullptr,
     "Microsoft Corporation"},
    {"MicrosoftEdgeUpdateTaskMachineUA{9A1F4E2C-6B3D-4D8A-8C5E-7F0B2E1D3A6C}", "\\", 3, nullptr,
     "Microsoft Corporation"},
    {"NvDriverUpdateCheckDaily_{B2FE1952-0186-46C3-BAEC-A80AA35AC5B8}", "\\", 3, "NVIDIA Corporation",
     "NVIDIA Corporation"},
    {"NVIDIA GeForce Experience SelfUpdate_{B2FE1952-0186-46C3-BAEC-A80AA35AC5B8}", "\\", 1, "NVIDIA Corporation",
     "NVIDIA Corporation"},
    {"OneDrive Reporting Task-S-1-5-21-3623811015-3361044348-30300820-1001", "\\", 3, "Microsoft Corporation",
     "Microsoft Corporation"},
    {"OneDrive Standalone Update Task-S-1-5-21-3623811015-3361044348-30300820-1001", "\\", 3,
     "Microsoft Corporation", "Microsoft Corporation"},
    {"ScheduledDefrag", "\\Microsoft\\Windows\\Defrag\\", 3, "Microsoft Corporation", "Microsoft Corporation"},
    {"Scheduled Start", "\\Microsoft\\Windows\\WindowsUpdate\\", 3, "Microsoft Corporation", "Microsoft Corporation"},
    {"SilentCleanup", "\\Microsoft\\Windows\\DiskCleanup\\", 3, "Microsoft Corporation", "Microsoft Corporation"},
}};

}  // namespace qb::sim_services_data

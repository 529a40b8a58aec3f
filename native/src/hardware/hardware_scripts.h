#pragma once
// The PowerShell queries and the nvidia-smi arguments the hardware readings
// run, written once. The simulated machine answers these same texts.
#include <chrono>

namespace qb {

// Generous for a cold PowerShell and WMI start, far below the runner's
// default minute.
inline constexpr std::chrono::milliseconds kHardwareQueryTimeLimit{15000};

}  // namespace qb

namespace qb::hardware_scripts {

inline constexpr const char* kVideoControllers =
    "ConvertTo-Json -Compress -InputObject @(Get-CimInstance Win32_VideoController | Select-Object "
    "Name,DriverVersion,AdapterRAM)";

inline constexpr const char* kCpuCounts =
    "(Get-CimInstance Win32_Processor | Measure-Object -Property NumberOfCores -Sum).Sum; "
    "(Get-CimInstance Win32_Processor | Measure-Object -Property NumberOfLogicalProcessors -Sum).Sum";

inline constexpr const char* kThermalZone =
    "(Get-CimInstance -Namespace root/wmi -ClassName MSAcpi_ThermalZoneTemperature -ErrorAction SilentlyContinue | "
    "Select-Object -First 1).CurrentTemperature";

inline constexpr const char* kGpu3dCounter =
    "(Get-Counter '\\GPU Engine(*engtype_3D)\\Utilization Percentage' -ErrorAction SilentlyContinue).CounterSamples | "
    "Measure-Object CookedValue -Sum | Select-Object -ExpandProperty Sum";

inline constexpr const char* kNvidiaSmi = "nvidia-smi";
inline constexpr const char* kNvidiaSmiQuery = "--query-gpu=name,utilization.gpu,memory.used,temperature.gpu";
inline constexpr const char* kNvidiaSmiFormat = "--format=csv,noheader,nounits";

// Registry locations of the hardware descriptions (under HKEY_LOCAL_MACHINE).
inline constexpr const char* kDisplayAdapterClassKey =
    "SYSTEM\\CurrentControlSet\\Control\\Class\\{4d36e968-e325-11ce-bfc1-08002be10318}";
inline constexpr const char* kAdapterDescriptionValue = "DriverDesc";
inline constexpr const char* kAdapterMemorySizeValue = "HardwareInformation.qwMemorySize";
inline constexpr const char* kBiosKey = "HARDWARE\\DESCRIPTION\\System\\BIOS";

}  // namespace qb::hardware_scripts

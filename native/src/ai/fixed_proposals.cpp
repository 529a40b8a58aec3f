#include "ai/fixed_proposals.h"

namespace qb {
namespace {

// What a proposal says before its Confirm when Quillbright cannot undo it.
constexpr std::string_view kDnsNotRecorded =
    "Not undoable here: Quillbright keeps no record of the DNS servers this replaces, and Restore DNS sets "
    "automatic DNS from the network, not the servers you had. Note them before you confirm.";
constexpr std::string_view kDeletedForGood =
    "Permanent: the files are deleted for good. Quillbright keeps no copy and cannot bring them back.";

}  // namespace

const std::array<FixedProposalRow, 30> kFixedProposalRows = {{
    {"dns-cloudflare", "change_dns", "low", true, ProposalTarget::none, "",
     "Switch to Cloudflare DNS (1.1.1.1)",
     "Changes your DNS to Cloudflare's 1.1.1.1 for faster domain resolution and lower latency.",
     "Can reduce DNS lookup time by 10-50ms", kDnsNotRecorded},  // 1
    {"dns-google", "change_dns", "low", true, ProposalTarget::none, "",
     "Switch to Google DNS (8.8.8.8)",
     "Changes your DNS to Google's 8.8.8.8 for reliable domain resolution. Alternative to Cloudflare.",
     "Can reduce DNS lookup time by 10-50ms", kDnsNotRecorded},  // 2
    {"network-diagnostics", "run_diagnostics", "none", false, ProposalTarget::page, "network-optimiser",
     "Run Network Diagnostics",
     "Tests connectivity, measures latency to common endpoints, and identifies network issues.",
     "Identifies root cause of network issues"},  // 3
    {"game-mode", "apply_tweak", "low", false, ProposalTarget::tweak, "game-mode",
     "Enable Windows Game Mode",
     "Prioritizes CPU/GPU resources for the active game and prevents Windows Update from interrupting.",
     "Reduces background interference during gaming"},  // 4
    {"game-bar-tips", "apply_tweak", "low", false, ProposalTarget::tweak, "gamebar-tips",
     "Disable Game Bar Tips",
     "Stops Game Bar overlay tips from appearing mid-game and stealing focus.",
     "Eliminates mid-game popup distractions"},  // 5
    {"hags-page", "open_page", "low", false, ProposalTarget::page, "gaming-optimisation",
     "Hardware-Accelerated GPU Scheduling",
     "Opens Gaming Optimisation, which shows HAGS but cannot change it: turn it on in Windows Settings > System > "
     "Display > Graphics (Windows 10 2004+). The GPU then manages its own video memory, reducing latency.",
     "1-3% FPS improvement, lower latency"},  // 6
    {"mouse-accel", "apply_tweak", "low", false, ProposalTarget::tweak, "mouse-acceleration",
     "Disable Mouse Acceleration",
     "Removes Windows pointer acceleration for consistent 1:1 mouse movement — essential for FPS aim.",
     "Consistent aim, no acceleration curve"},  // 7
    {"disable-fullscreen-opt", "disable_fullscreen_optimizations", "low", false, ProposalTarget::none, "",
     "Turn Off Fullscreen Optimizations",
     "Disables Windows fullscreen optimizations for better FPS stability and reduced stuttering in borderless windowed games.",
     "More consistent FPS, less stuttering in fullscreen games"},  // 8
    {"high-performance-plan", "set_power_plan", "low", false, ProposalTarget::page, "power-management",
     "Open Power Management for High Performance",
     "Opens Power Management, where the High Performance plan can be made active: it keeps CPU frequencies high. "
     "Best for desktop gaming; increases power draw.",
     "Prevents CPU downclocking under load"},  // 9
    {"disable-fullscreen-opt", "disable_fullscreen_optimizations", "low", false, ProposalTarget::none, "",
     "Turn Off Fullscreen Optimizations",
     "Disables Windows fullscreen optimizations for better FPS stability and reduced stuttering in borderless windowed games.",
     "More consistent FPS, less stuttering in fullscreen games"},  // 10
    {"game-dvr-off", "apply_tweak", "low", false, ProposalTarget::tweak, "game-dvr",
     "Disable Game DVR Background Recording",
     "Stops Windows from recording gameplay in the background, freeing GPU and CPU cycles for the game itself.",
     "Direct FPS gain on many systems"},  // 11
    {"nvidia-low-latency", "open_page", "low", false, ProposalTarget::page, "gaming-optimisation",
     "Open Gaming Optimisation (NVIDIA Low Latency Mode)",
     "Opens Gaming Optimisation for the Windows gaming settings Quillbright can change. It cannot set NVIDIA's Low "
     "Latency Mode: turn that on in the NVIDIA Control Panel under Manage 3D settings.",
     "Windows gaming settings in one place"},  // 12
    {"startup-delay", "apply_tweak", "low", false, ProposalTarget::tweak, "startup-delay",
     "Remove Startup App Delay",
     "Eliminates the artificial delay Windows adds before launching startup apps after login.",
     "Startup apps launch immediately"},  // 13
    {"cleanup-temp", "run_cleanup", "low", false, ProposalTarget::cleanup, "temp_files",
     "Clean Temporary Files",
     "Removes the files in the temporary folders (TEMP, TMP and C:\\Windows\\Temp).",
     "Frees disk space, may improve I/O", kDeletedForGood},  // 14
    {"priority-separation", "apply_tweak", "low", true, ProposalTarget::tweak, "win32-priority-separation",
     "Optimize CPU Scheduling (Win32PrioritySeparation)",
     "Tunes the Windows scheduler to favor foreground apps for snappier response.",
     "Up to 10% faster foreground app response"},  // 15
    {"menu-delay", "apply_tweak", "low", false, ProposalTarget::tweak, "menu-show-delay",
     "Reduce Menu Show Delay",
     "Makes menus open at once instead of after 400 ms.",
     "UI feels more responsive"},  // 16
    {"virtual-memory", "open_page", "medium", false, ProposalTarget::page, "advanced-tweaks",
     "Page File: Set a Fixed Size in Windows",
     "",
     "Prevents memory-related stutters"},  // 17
    {"startup-manager", "open_page", "low", false, ProposalTarget::page, "clean-pc",
     "Manage Startup Apps",
     "Opens Clean PC, whose Startup Manager tab turns off apps that start with Windows, to free RAM and speed up "
     "startup.",
     "Frees RAM, faster boot times"},  // 18
    {"privacy-diagnostics", "apply_tweak", "low", true, ProposalTarget::tweak, "telemetry-level",
     "Set Diagnostic Data to Required Only",
     "Limits Windows telemetry to the minimum required level. Reduces data sent to Microsoft.",
     "Minimizes telemetry data collection"},  // 19
    {"privacy-advertising", "apply_tweak", "low", false, ProposalTarget::tweak, "advertising-id",
     "Disable Advertising ID",
     "Turns off the unique advertising ID used for personalized ads in apps.",
     "Stops personalized ad tracking"},  // 20
    {"privacy-tailored", "apply_tweak", "low", false, ProposalTarget::tweak, "tailored-experiences",
     "Disable Tailored Experiences",
     "Prevents Windows from using your activity data for personalized tips and recommendations.",
     "Stops activity-based personalization"},  // 21
    {"privacy-page", "open_page", "none", false, ProposalTarget::page, "privacy",
     "Open Privacy Dashboard",
     "View and configure all privacy settings in one place with detailed explanations.",
     "Full control over Windows privacy settings"},  // 22
    {"cleanup-temp", "run_cleanup", "low", false, ProposalTarget::cleanup, "temp_files",
     "Clean Temporary Files",
     "Removes the files in the temporary folders (TEMP, TMP and C:\\Windows\\Temp).",
     "Frees the space temporary files take", kDeletedForGood},  // 23
    {"cleanup-recycle", "run_cleanup", "low", false, ProposalTarget::cleanup, "recycle_bin",
     "Empty Recycle Bin",
     "Permanently deletes files in the Recycle Bin to reclaim space.",
     "Reclaims space from deleted files",
     "Permanent: the files in the Recycle Bin are deleted for good. Quillbright keeps no copy and cannot bring "
     "them back."},  // 24
    {"cleanup-thumbnails", "run_cleanup", "low", false, ProposalTarget::cleanup, "thumbnails",
     "Clear Thumbnail Cache",
     "Deletes cached image/video thumbnails. Windows will regenerate them as needed.",
     "Frees space, fixes corrupted thumbnails",
     "Permanent: the cached thumbnails are deleted, not kept. Windows makes new ones as they are needed."},  // 25
    {"cleanup-windows-update", "run_cleanup", "low", true, ProposalTarget::cleanup, "windows_update",
     "Clean Windows Update Files",
     "Removes the update installers Windows Update downloaded (C:\\Windows\\SoftwareDistribution\\Download).",
     "Can free several GB after major updates", kDeletedForGood},  // 26
    {"storage-analyzer", "open_page", "none", false, ProposalTarget::page, "clean-pc",
     "Open Storage Analyser",
     "Opens Clean PC, whose Storage Analyser tab shows how full each drive is.",
     "Shows which drives are filling up"},  // 27
    {"mouse-accel", "apply_tweak", "low", false, ProposalTarget::tweak, "mouse-acceleration",
     "Disable Mouse Acceleration",
     "Removes Windows pointer acceleration for consistent 1:1 mouse movement.",
     "Consistent aim, no acceleration curve"},  // 28
    {"mouse-settings", "open_page", "none", false, ProposalTarget::page, "mouse-keyboard",
     "Open Mouse & Keyboard Settings",
     "Fine-tune pointer speed, double-click speed, scroll lines, and gaming mouse settings.",
     "Full control over input settings"},  // 29
    {"power-plans", "open_page", "none", false, ProposalTarget::page, "power-management",
     "Open Power Management",
     "Switch power plans, create custom plans and turn battery saver on.",
     "Full power management control"},  // 30
}};

namespace {

constexpr RowCondition kAlways = RowCondition::always;

// Groups are independent: every triggered group appends its rows, so one
// question can list a proposal twice.
constexpr KeywordGroup kKeywordGroupTable[] = {
    {{"ping", "latency", "network", "lag"}, {{1, kAlways}, {2, kAlways}, {3, kAlways}}},
    {{"game", "fps", "gaming", "performance"},
     {{4, kAlways}, {5, kAlways}, {6, kAlways}, {7, kAlways}, {8, kAlways}, {9, kAlways}}},
    {{"windowed", "fullscreen", "full screen", "fso"}, {{10, kAlways}}},
    {{"fps", "frame rate", "frames"}, {{11, kAlways}, {12, RowCondition::nvidia_gpu}}},
    {{"slow", "sluggish", "speed up", "optimize", "optimise", "faster", "snappy", "responsive"},
     {{13, kAlways}, {14, kAlways}, {15, kAlways}, {16, kAlways}}},
    {{"ram", "memory"}, {{17, RowCondition::memory_below_16_gib}, {18, kAlways}}},
    {{"privacy", "telemetry", "tracking", "data collection"},
     {{19, kAlways}, {20, kAlways}, {21, kAlways}, {22, kAlways}}},
    {{"clean", "disk", "storage", "space", "junk"},
     {{23, kAlways}, {24, kAlways}, {25, kAlways}, {26, kAlways}, {27, kAlways}}},
    {{"mouse", "aim", "pointer", "sensitivity"}, {{28, kAlways}, {29, kAlways}}},
    {{"battery", "power"}, {{30, kAlways}}},
};

}  // namespace

constinit const std::span<const KeywordGroup> kKeywordGroups = kKeywordGroupTable;

const std::string_view kVirtualMemoryBeforeGib = "Your system has ";
// Quillbright cannot change the page file; the proposal opens Advanced
// Tweaks, and its words say both.
const std::string_view kVirtualMemoryAfterGib =
    " GB RAM. A fixed-size page file can prevent stuttering; Quillbright cannot set it: use Windows' Advanced "
    "system settings > Performance > Virtual memory. This opens Advanced Tweaks, with the memory settings "
    "Quillbright can change.";

const std::array<std::string_view, 3> kNvidiaNameMarks = {"nvidia", "geforce", "rtx"};
const std::string_view kUnknownGpuName = "Unknown";

const std::string_view kFoundActionsBeforeCount = "I found ";
const std::string_view kFoundActionsBeforeQuestion = " actions that can help with '";
const std::string_view kFoundOneActionBeforeQuestion = " action that can help with '";
const std::string_view kFoundActionsAfterQuestion =
    "'. Each requires your confirmation before applying:";

}  // namespace qb

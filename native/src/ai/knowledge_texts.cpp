#include "ai/knowledge_texts.h"

#include "util/product_identity.h"

namespace qb {

const std::array<std::string_view, 8> kGreetingWords = {
    "hi", "hello", "hey", "yo", "thanks", "thank you", "good morning", "good evening"};

namespace {

// First hit wins, so the order of topics and of keywords within a topic is
// part of the behaviour.
constexpr KnowledgeTopic kKnowledgeTopicTable[] = {
    // CPU
    {{"cpu", "processor"},
     "Your CPU is the brain of your computer. For optimization, make sure:\n1. High Performance power plan enabled\n2. Unnecessary background apps disabled\n3. Good cooling (watch temperatures live in System Monitor)\n4. Windows Game Mode on while gaming\n\nI can apply CPU-friendly tweaks like Win32PrioritySeparation or a High Performance power plan — just ask."},
    // GPU
    {{"gpu", "graphics", "video card"},
     "Your GPU handles graphics rendering. For best performance:\n1. Keep drivers updated (see Hardware Info)\n2. Set preferred GPU per app in Windows Graphics Settings\n3. Monitor temperatures during gaming\n4. Enable hardware-accelerated GPU scheduling (Windows 10 2004+)\n\nVisit Gaming Optimisation for game-specific settings — or ask me to propose them."},
    // Memory
    {{"ram", "memory"},
     "RAM affects multitasking and responsiveness:\n1. 16GB is the minimum for modern gaming, 32GB recommended\n2. Enable XMP/DOCP in BIOS for rated speeds\n3. Close unused browser tabs and apps\n4. Disable unnecessary startup apps to free RAM\n\nSystem Monitor shows real-time RAM usage. I can propose startup-app tweaks if you like."},
    // Heat
    {{"temperature", "heat", "hot", "fan", "throttl"},
     "Heat causes thermal throttling — when the CPU/GPU slows itself down to protect itself:\n1. Check live temperatures in System Monitor\n2. Clean dust from fans and heatsinks\n3. Repaste the CPU if it's a few years old\n4. Improve case airflow; keep laptops on hard surfaces\n5. A High Performance power plan won't help heat — use Balanced and fix cooling first\n\nIf temps are under ~85°C under load, you're fine."},
    // Storage
    {{"storage", "disk", "ssd", "hdd", "drive", "ntfs"},
     "Storage optimizations in Quillbright:\n1. NTFS memory usage — caches file system data in RAM for faster access\n2. NTFS last-access timestamp — skip a write on every file read\n3. Large system cache — better for heavy file I/O\n4. Never defrag an SSD (Windows handles TRIM automatically); HDDs can be defragged\n5. Keep 15%+ free space so the drive doesn't slow down\n\nAsk me to propose the NTFS tweaks and I'll offer them with one-click confirm."},
    // Slowdown
    {{"slow", "sluggish", "lag", "performance", "speed up", "optimize", "optimise", "faster"},
     "Common causes of slowdowns:\n1. Too many startup apps (CleanPC > Startup Manager)\n2. High background CPU/RAM usage (System Monitor)\n3. Junk files filling the drive (CleanPC)\n4. Power-saving mode (Power Management)\n5. Thermal throttling (temperatures)\n\nTell me what feels slow — boot, games, browsing, everything — and I'll propose the right tweaks. Or ask me to \"optimize everything safe\"."},
    // Fullscreen optimizations
    {{"windowed optimization", "fullscreen optimization", "full screen", "windowed", "fso", "borderless"},
     "Fullscreen optimizations (FSO) make fullscreen games render through the Desktop Window Manager as a borderless window. Some games get better frame pacing with it off.\n\nI can turn it off for you — confirm the proposal when I offer it. The change is recorded in the history, so Restore Centre can roll it back, and it needs no restart."},
    // Gaming
    {{"game", "fps", "gaming", "stutter"},
     "For gaming optimization:\n1. Enable Windows Game Mode\n2. Disable Game DVR background recording\n3. Set High Performance power plan\n4. Turn off fullscreen optimizations (I can do this)\n5. Disable mouse acceleration for raw aim\n6. Update GPU drivers\n\nAsk me for any of these and I'll propose them. Create a Gaming profile in Profiles for one-click switching."},
    // Mouse
    {{"mouse", "cursor", "pointer", "aim", "click"},
     "Mouse settings Quillbright can change:\n• Disable mouse acceleration (Enhance Pointer Precision) — raw 1:1 aim\n• Pointer speed, double-click speed, scroll lines\n• Hover time for tooltips, swap buttons for left-handers\n• Hide pointer while typing\n\nTell me what feels wrong and I'll propose the tweak. For gaming, disabling acceleration is the big one."},
    // Keyboard
    {{"keyboard", "typing", "key repeat", "sticky keys", "numlock"},
     "Keyboard settings Quillbright can change:\n• Key repeat rate & delay — faster response when holding keys\n• Disable Sticky Keys / Filter Keys / Toggle Keys popups\n• Num Lock state at startup\n\nTell me what annoys you and I'll propose the fix."},
    // Startup
    {{"startup", "boot", "bootup", "slow start"},
     "To speed up boot & startup:\n1. Remove the artificial startup delay Windows adds (I can do this)\n2. Disable unneeded startup apps in CleanPC > Startup Manager\n3. Keep the drive your Windows is on under 80% full\n\nWant me to propose the startup-delay tweak?"},
    // Cleanup
    {{"clean", "junk", "space", "cache"},
     "Safe cleanup options in CleanPC:\n1. Temporary files (Windows + apps)\n2. Recycle Bin\n3. Thumbnail cache\n4. Prefetch files\n5. Windows Update cleanup\n\nCleanup is permanent: deleted files, the Recycle Bin's included, are not kept anywhere and cannot be brought back. Never delete personal files, downloads, or game saves. Use Storage Analyser to find large folders — or ask me to run a cleanup."},
    // Privacy
    {{"privacy", "telemetry", "tracking", "spyware", "data collection"},
     "Windows privacy settings I can tighten for you:\n1. Diagnostic data → Required only\n2. Advertising ID → Off\n3. Tailored experiences → Off\n4. Plus location, camera, mic, activity history in the Privacy module\n\nThe first three are tweaks: each change is recorded in the history, and Restore Centre can roll it back. Just say the word."},
    // Network
    {{"network", "ping", "latency", "dns", "wifi", "wi-fi", "internet"},
     "Network optimization:\n1. Use wired Ethernet for gaming\n2. Alternative DNS (Cloudflare 1.1.1.1, Google 8.8.8.8) — I can switch it, but the change is not recorded: Quillbright cannot put your current servers back, so note them first\n3. Disable network throttling (I can do this)\n4. TCP autotuning tweaks for throughput\n5. QoS settings on your router\n\nRun Network Diagnostics to test connectivity — or ask me to propose the DNS change."},
    // Power
    {{"battery", "power plan", "power mode", "hibernate", "sleep"},
     "Power management:\n1. High Performance plan — best speed, more power draw\n2. Balanced — good default for laptops\n3. Battery Saver — extend runtime when unplugged\n4. Hibernation saves your session to disk and powers off fully\n\nOpen Power Management to switch plans, create custom ones or turn battery saver on — I can take you there. Plan changes are not recorded in the history, so Restore Centre cannot undo them."},
    // Windows Update
    {{"update", "windows update"},
     "Windows Update tips:\n1. Let security updates install — but schedule restarts outside gaming hours (Settings > Windows Update)\n2. CleanPC can remove old update files to free several GB after big updates\n3. Pause updates for up to 5 weeks if one is causing trouble\n\nQuillbright never blocks security updates — that's a safety risk."},
    // Drivers
    {{"driver"},
     "Driver advice:\n1. GPU drivers matter most for gaming — get them from NVIDIA/AMD/Intel directly\n2. Chipset drivers from your motherboard maker\n3. Avoid third-party 'driver updater' tools — they often cause problems\n\nHardware Info shows your current driver versions and hardware IDs."},
    // Security
    {{"security", "defender", "antivirus", "virus", "firewall", "password"},
     "Security guidance:\n1. Keep Microsoft Defender enabled — it's good protection with zero setup\n2. Never disable your antivirus to 'gain FPS' — the cost is tiny and the risk is real\n3. Use a strong, unique password + 2FA for important accounts\n4. Quillbright deliberately does NOT include tweaks that weaken security\n\nIf a scan finds something, let Defender remove it."},
    // Debloat
    {{"debloat", "bloatware", "uninstall", "remove apps"},
     "Debloating safely:\n1. Windows Debloat module lists preinstalled apps you can remove\n2. Uninstall via Settings > Apps for anything you don't use\n3. Careful with Microsoft Store apps games depend on (Xbox, etc.)\n4. A Quillbright restore point holds tweak values only: it cannot bring back a removed app (reinstall it from the Microsoft Store)\n\nAsk me to open Windows Debloat and I'll take you there."},
    // Restore
    {{"restore", "backup", "rollback", "undo"},
     "Every tweak Quillbright applies is recorded with its previous value, and so is the fullscreen optimizations switch:\n1. Restore Centre — roll back one change at a time, or put every tweak back from a restore point\n2. Restore points — the value of every catalogue tweak, nothing else (Windows may add a System Restore point of its own, which you restore from Windows)\n3. Optimisation History — see exactly what changed and when\n\nNot everything can be undone here: cleanup and emptying the Recycle Bin are permanent, and DNS servers, power plans, services and startup entries are changed directly, with no record in the history or in restore points."},
    // Profiles
    {{"profile"},
     "Profiles let you save a set of tweaks and apply them with one click:\n1. Create a 'Gaming' profile (Game Mode, DVR off, High Performance)\n2. Create a 'Battery' profile for laptops\n3. Create a 'Daily driver' profile for general speed\n\nOpen Profiles to build your own — or ask me what to include."},
    // Administrator rights
    {{"admin", "administrator"},
     "Quillbright requests administrator rights on launch because many Windows tweaks write to HKLM (machine-wide) registry keys. Values under HKCU (like fullscreen optimizations or mouse settings) only affect your user and don't need elevation."},
};

}  // namespace

constinit const std::span<const KnowledgeTopic> kKnowledgeTopics = kKnowledgeTopicTable;

// " ai " keeps its blanks so that words such as "said" or "maintain" do not
// count as a question about the assistant.
const std::array<std::string_view, 4> kModelStatusKeywords = {"model", " ai ", "kesta ai", "offline"};

const std::string_view kGreetingText =
    "Hey! I'm Kesta AI, your fully local PC optimization assistant. Tell me what you want to improve — for example \"make my games run faster\", \"turn off windowed optimizations\", \"my PC feels slow\", or \"stop Windows tracking me\" — and I'll propose changes for you to confirm. Tweaks are recorded, so Restore Centre can roll them back; I'll tell you before anything that cannot be undone.";

const std::string_view kModelStatusBeforePath = "Kesta AI is running locally with the model at ";
const std::string_view kModelStatusAfterPath =
    ". All inference happens on this PC — nothing is sent over the internet.";

// Names the folder that model discovery really searches: "models" under the
// application data folder, which is the roaming folder joined with the
// bundle identifier.
const std::string_view kKnowledgeModeText =
    "I'm Kesta AI, running in built-in knowledge mode — 100% local, no internet, no API keys. I answer from a built-in Windows optimization knowledge base and can propose concrete tweaks from Quillbright' catalog of safe, verified registry modifications. To upgrade me to a full local language model, place a GGUF model file in %APPDATA%\\" QB_APP_IDENTIFIER "\\models — Quillbright detects and loads it automatically.";

const std::string_view kNoGuideBeforeQuestion = "I don't have a dedicated guide for \"";
const std::string_view kNoGuideAfterQuestion =
    "\", but I can still help. Try describing the outcome you want — for example:\n• \"make my games run faster\"\n• \"turn off windowed optimizations\"\n• \"my PC boots slowly\"\n• \"stop Windows tracking me\"\n• \"free up disk space\"\n\nI'll search the full Quillbright catalog for anything matching your request and propose matching tweaks — you confirm each one before it's applied, and each is recorded so Restore Centre can roll it back.";

const std::string_view kIntroText =
    "I'm Kesta AI — ask me anything about your PC's performance and I'll answer or propose a safe tweak. For example: \"why is my PC slow?\", \"make games run better\", \"turn off windowed optimizations\", or \"stop Windows tracking me\".";

}  // namespace qb

#include "ai/inference/processor_check.h"

#include <cctype>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace qb {

std::vector<std::string_view> required_processor_features() {
#ifdef QB_INFERENCE_CPU_FEATURES
  // A comma-separated list from the build.
  std::vector<std::string_view> out;
  std::string_view list = QB_INFERENCE_CPU_FEATURES;
  while (!list.empty()) {
    const auto comma = list.find(',');
    const std::string_view name = list.substr(0, comma);
    if (!name.empty()) out.push_back(name);
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return out;
#else
  return {};
#endif
}

#if defined(__x86_64__) || defined(__i386__)
namespace {

struct CpuidBits {
  unsigned leaf1_ecx = 0;
  unsigned leaf7_ebx = 0;
  // Register state the system saves on a switch (XCR0); AVX code needs the
  // SSE and AVX bits, AVX-512 code three more.
  unsigned long long saved_state = 0;
};

CpuidBits read_cpuid() {
  CpuidBits bits;
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (__get_cpuid(1, &eax, &ebx, &ecx, &edx)) bits.leaf1_ecx = ecx;
  if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx)) bits.leaf7_ebx = ebx;
  if (bits.leaf1_ecx & (1u << 27)) {  // OSXSAVE: XGETBV may be executed
    unsigned lo = 0, hi = 0;
    __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
    bits.saved_state = (static_cast<unsigned long long>(hi) << 32) | lo;
  }
  return bits;
}

}  // namespace
#endif

bool processor_has_feature(std::string_view name) {
#if defined(__x86_64__) || defined(__i386__)
  static const CpuidBits bits = read_cpuid();
  const bool avx_state = (bits.saved_state & 0x6) == 0x6;
  const bool avx512_state = (bits.saved_state & 0xE6) == 0xE6;
  auto leaf1 = [&](int bit) { return (bits.leaf1_ecx & (1u << bit)) != 0; };
  auto leaf7 = [&](int bit) { return (bits.leaf7_ebx & (1u << bit)) != 0; };
  if (name == "sse4.2") return leaf1(20);
  if (name == "avx") return leaf1(28) && avx_state;
  if (name == "fma") return leaf1(12) && avx_state;
  if (name == "f16c") return leaf1(29) && avx_state;
  if (name == "avx2") return leaf7(5) && avx_state;
  if (name == "bmi2") return leaf7(8);
  if (name == "avx512f") return leaf7(16) && avx512_state;
#else
  (void)name;
#endif
  return false;
}

std::optional<std::string> processor_refusal(const std::vector<std::string_view>& required,
                                             const std::function<bool(std::string_view)>& has) {
  std::string missing;
  for (const std::string_view name : required) {
    if (has(name)) continue;
    if (!missing.empty()) missing += ", ";
    for (const char c : name) missing += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  if (missing.empty()) return std::nullopt;
  return "this processor lacks " + missing +
         ", which the local model needs; the assistant stays in its built-in knowledge mode";
}

std::optional<std::string> processor_refusal() {
  return processor_refusal(required_processor_features(), processor_has_feature);
}

}  // namespace qb

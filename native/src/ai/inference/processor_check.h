#pragma once
// The instruction sets the inference library's CPU code was built for, and
// whether this processor has them. The Windows build fixes one set
// (scripts/fetch-llama-windows) instead of the build machine's; running its
// code on a processor without it would end the program on the first
// instruction it lacks, so a load is refused before any call into the
// library. The Linux build compiles the library for the machine it runs on
// and requires nothing here.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qb {

// Names as the build gives them ("avx2", "fma", ...); empty where the
// library was built for the machine itself.
std::vector<std::string_view> required_processor_features();

// Whether this processor supports the named feature (CPUID), and for the
// AVX family whether the system also saves the wide registers (XGETBV): a
// processor with AVX under a system that does not save them cannot use it.
// False for names it does not know.
bool processor_has_feature(std::string_view name);

// The refusal for a processor that lacks any of `required`, naming what it
// lacks in upper case in the order given; none when nothing is missing.
std::optional<std::string> processor_refusal(const std::vector<std::string_view>& required,
                                             const std::function<bool(std::string_view)>& has);

// The refusal for this processor and this build.
std::optional<std::string> processor_refusal();

}  // namespace qb

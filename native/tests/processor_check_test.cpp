#include "ai/inference/processor_check.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(ProcessorCheck, NamesEveryMissingFeatureInTheBuildsOrder) {
  const std::vector<std::string_view> required = {"sse4.2", "avx", "avx2", "fma", "f16c"};
  const struct {
    std::set<std::string> present;
    const char* missing;  // null: no refusal
  } cases[] = {
      {{"sse4.2", "avx", "avx2", "fma", "f16c"}, nullptr},
      {{"sse4.2", "avx", "avx2", "fma", "f16c", "avx512f"}, nullptr},
      // An AVX-only processor of the first generation.
      {{"sse4.2", "avx"}, "AVX2, FMA, F16C"},
      {{"sse4.2", "avx", "avx2", "f16c"}, "FMA"},
      {{}, "SSE4.2, AVX, AVX2, FMA, F16C"},
  };
  for (const auto& c : cases) {
    const auto refusal =
        qb::processor_refusal(required, [&](std::string_view name) { return c.present.count(std::string(name)) > 0; });
    if (c.missing == nullptr) {
      EXPECT_FALSE(refusal.has_value()) << *refusal;
      continue;
    }
    ASSERT_TRUE(refusal.has_value()) << c.missing;
    EXPECT_EQ(*refusal, std::string("this processor lacks ") + c.missing +
                            ", which the local model needs; the assistant stays in its built-in knowledge mode");
  }
}

TEST(ProcessorCheck, NothingRequiredMeansNoRefusal) {
  EXPECT_FALSE(qb::processor_refusal({}, [](std::string_view) { return false; }).has_value());
}

TEST(ProcessorCheck, UnknownNamesAreNeverPresent) {
  EXPECT_FALSE(qb::processor_has_feature(""));
  EXPECT_FALSE(qb::processor_has_feature("AVX2"));  // names are lower case
  EXPECT_FALSE(qb::processor_has_feature("quantum"));
}

// The feature implications every processor keeps: a check that read the
// wrong register or bit would break one of them on some machine.
TEST(ProcessorCheck, ReadingsOfThisProcessorAreConsistent) {
  if (qb::processor_has_feature("avx2") || qb::processor_has_feature("fma") || qb::processor_has_feature("f16c")) {
    EXPECT_TRUE(qb::processor_has_feature("avx"));
  }
  if (qb::processor_has_feature("avx")) {
    EXPECT_TRUE(qb::processor_has_feature("sse4.2"));
  }
  if (qb::processor_has_feature("avx512f")) {
    EXPECT_TRUE(qb::processor_has_feature("avx2"));
  }
}

#ifdef _WIN32
// The Windows build's library is built for one fixed set, and a processor
// without it must be refused before the library runs.
TEST(ProcessorCheck, WindowsBuildRequiresItsBaseline) {
  const auto required = qb::required_processor_features();
  EXPECT_EQ(std::vector<std::string>(required.begin(), required.end()),
            (std::vector<std::string>{"sse4.2", "avx", "avx2", "fma", "f16c"}));
}
#else
// The Linux build's library is built for the machine it runs on.
TEST(ProcessorCheck, LinuxBuildRequiresNothing) {
  EXPECT_TRUE(qb::required_processor_features().empty());
  EXPECT_FALSE(qb::processor_refusal().has_value());
}
#endif

}  // namespace

#include "util/json_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace qb {
namespace {

// Floats (the assistant's confidence, the snapshot's readings) are written
// in the shortest form that reads back as the same float, with a fraction.
TEST(JsonText, FloatsKeepTheirShortestDecimalForm) {
  struct Case {
    float value;
    const char* text;
  };
  const Case cases[] = {
      {0.85f, "0.85"},  {0.1f, "0.1"},   {1.0f, "1.0"},     {-2.5f, "-2.5"},  {3.4028235e38f, "3.4028235e+38"},
      {0.0f, "0.0"},    {35.0f, "35.0"}, {25.1f, "25.1"},   {3.6f, "3.6"},    {27.9f, "27.9"},
      {100.0f, "100.0"}, {-5.5f, "-5.5"}, {std::nanf(""), "null"}, {-std::numeric_limits<float>::infinity(), "null"},
  };
  for (const Case& c : cases) EXPECT_EQ(to_json_text(float_to_json(c.value)), c.text) << c.value;
  EXPECT_EQ(static_cast<float>(json::parse(to_json_text(float_to_json(1e20f))).get<double>()), 1e20f);
}

TEST(JsonText, InvalidUtf8IsReplacedNotThrown) {
  EXPECT_EQ(to_json_text(json("Wi-Fi \xff")), "\"Wi-Fi \xEF\xBF\xBD\"");
  EXPECT_EQ(to_json_text(ordered_json("a\x01")), "\"a\\u0001\"");
}

}  // namespace
}  // namespace qb

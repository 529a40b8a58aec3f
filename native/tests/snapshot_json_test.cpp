// The snapshot's JSON form: key order, floats, nulls and escaping.
#include "hardware/snapshot_json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "util/json_text.h"

namespace qb {
namespace {

SystemInfo sample() {
  SystemInfo info;
  info.cpu = CpuInfo{"AMD Ryzen 7 7800X3D 8-Core Processor", 8, 16, 12.5f, 25.1f, 4.2f};
  GpuInfo gpu;
  gpu.name = "NVIDIA GeForce RTX 4070";
  gpu.vendor = "NVIDIA";
  gpu.memory_total = 12884901888ULL;
  gpu.memory_used = 2147483648ULL;
  gpu.usage = 35.0f;
  gpu.temperature = 61.0f;
  gpu.driver_version = "32.0.15.6094";
  info.gpu = {gpu};
  info.memory = MemoryInfo{34359738368ULL, 17179869184ULL, 17179869184ULL};
  info.storage = {StorageDevice{"C:\\", "Fixed", 1000, 400, 600}};
  info.os = OsInfo{"Windows 11 Pro", "11 (22631)", "22631", "x86_64"};
  info.motherboard = MotherboardInfo{"ASUSTeK COMPUTER INC.", "TUF GAMING B650-PLUS WIFI", "3024"};
  info.network = NetworkInfo{"Ethernet", "192.168.1.20", "192.168.1.1", {"192.168.1.1", "1.1.1.1"}, "Connected"};
  return info;
}

TEST(SnapshotJson, WritesEveryKeyInRecordOrderWithoutWhiteSpace) {
  EXPECT_EQ(record_text(sample()),
            "{\"cpu\":{\"name\":\"AMD Ryzen 7 7800X3D 8-Core Processor\",\"cores\":8,\"threads\":16,\"usage\":12.5,"
            "\"temperature\":25.1,\"clockSpeed\":4.2},"
            "\"gpu\":[{\"name\":\"NVIDIA GeForce RTX 4070\",\"vendor\":\"NVIDIA\",\"memoryTotal\":12884901888,"
            "\"memoryUsed\":2147483648,\"usage\":35.0,\"temperature\":61.0,\"clockSpeed\":null,"
            "\"driverVersion\":\"32.0.15.6094\"}],"
            "\"memory\":{\"total\":34359738368,\"used\":17179869184,\"available\":17179869184},"
            "\"storage\":[{\"name\":\"C:\\\\\",\"type\":\"Fixed\",\"total\":1000,\"used\":400,\"available\":600}],"
            "\"os\":{\"name\":\"Windows 11 Pro\",\"version\":\"11 (22631)\",\"build\":\"22631\","
            "\"architecture\":\"x86_64\"},"
            "\"motherboard\":{\"manufacturer\":\"ASUSTeK COMPUTER INC.\",\"model\":\"TUF GAMING B650-PLUS WIFI\","
            "\"biosVersion\":\"3024\"},"
            "\"network\":{\"adapter\":\"Ethernet\",\"ip\":\"192.168.1.20\",\"gateway\":\"192.168.1.1\","
            "\"dns\":[\"192.168.1.1\",\"1.1.1.1\"],\"status\":\"Connected\"}}");
}

TEST(SnapshotJson, AbsentAndNonFiniteValuesAreNullAndEmptyListsStay) {
  SystemInfo info = sample();
  info.cpu.temperature.reset();
  info.cpu.clock_speed.reset();
  info.gpu[0].usage = std::nanf("");
  info.gpu[0].temperature = std::numeric_limits<float>::infinity();
  info.gpu[0].driver_version = "";
  info.storage.clear();
  info.network.dns.clear();

  const json parsed = json::parse(record_text(info));
  EXPECT_TRUE(parsed["cpu"]["temperature"].is_null());
  EXPECT_TRUE(parsed["cpu"]["clockSpeed"].is_null());
  EXPECT_TRUE(parsed["gpu"][0]["usage"].is_null());
  EXPECT_TRUE(parsed["gpu"][0]["temperature"].is_null());
  EXPECT_EQ(parsed["gpu"][0]["driverVersion"], "");
  EXPECT_EQ(parsed["gpu"][0]["memoryUsed"], 2147483648ULL);
  EXPECT_EQ(parsed["storage"], json::array());
  EXPECT_EQ(parsed["network"]["dns"], json::array());

  info.gpu[0].driver_version.reset();
  EXPECT_TRUE(json::parse(record_text(info))["gpu"][0]["driverVersion"].is_null());
}

TEST(SnapshotJson, EscapesTextsSoTheReplyStaysValid) {
  SystemInfo info = sample();
  info.gpu[0].name = "Card \"Pro\" \\ x\n\t\x01";
  info.storage[0].name = "E:\\";
  info.network.adapter = std::string("Wi-Fi \xff");

  const std::string text = record_text(info);
  EXPECT_NE(text.find("\"Card \\\"Pro\\\" \\\\ x\\n\\t\\u0001\""), std::string::npos) << text;
  const json parsed = json::parse(text);
  EXPECT_EQ(parsed["gpu"][0]["name"], "Card \"Pro\" \\ x\n\t\x01");
  EXPECT_EQ(parsed["storage"][0]["name"], "E:\\");
  EXPECT_EQ(parsed["network"]["adapter"], "Wi-Fi \xEF\xBF\xBD");
}

}  // namespace
}  // namespace qb

// The registry's contract (platform/registry.h), held against the
// implementation of the system the tests run on: the simulated registry on
// Linux, the real one through the Win32 calls on Windows. The same tables run
// on both, so the simulation cannot drift from what Windows does.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/registry_value_text.h"
#include "platform/windows_error.h"
#include "support/native_platform.h"
#include "tweaks/registry_access.h"
#include "tweaks/tweak_definition.h"

namespace qb {
namespace {

constexpr RegistryHive kHives[] = {RegistryHive::CurrentUser, RegistryHive::LocalMachine};

class RegistryContract : public ::testing::Test {
 protected:
  Registry& reg() { return scratch_->registry(); }
  std::string key(const std::string& below) const { return scratch_->base() + "\\" + below; }

  std::unique_ptr<RegistryKey> create(RegistryHive hive, const std::string& path) {
    auto k = reg().create_key(hive, path, RegistryAccess::AllAccess);
    EXPECT_TRUE(k.ok()) << k.error_text();
    return k ? std::move(*k) : nullptr;
  }

  std::unique_ptr<test::ScratchRegistry> scratch_ = test::make_scratch_registry();
};

TEST_F(RegistryContract, EveryValueTypeComesBackWithItsTypeAndExactBytes) {
  struct Case {
    const char* name;
    RegistryValue value;
  };
  const Case cases[] = {
      {"Text", reg_sz("Quill \xE2\x9C\x93 ink")},
      {"Empty text", reg_sz("")},
      {"Expandable", reg_expand_sz("%SystemRoot%\\Temp")},
      {"Several", reg_multi_sz({"a", "b", ""})},
      {"Bytes", reg_binary({0, 1, 0xFE, 0xFF})},
      {"No bytes", reg_binary({})},
      {"All bits", reg_dword(0xFFFFFFFFu)},
      {"Big endian", {reg_type::kDwordBigEndian, {0x00, 0x00, 0x01, 0x02}}},
      {"Wide number", reg_qword(0x0123456789ABCDEFull)},
      {"Untyped", {reg_type::kNone, {7, 8}}},
      // Windows keeps whatever length it is given, also for a typed value.
      {"Odd text", {reg_type::kSz, {'a', 0, 'b'}}},
      {"Long DWORD", {reg_type::kDword, {1, 0, 0, 0, 0, 0, 0, 0}}},
      {"Large", reg_binary(std::vector<uint8_t>(70000, 0x5A))},
      {"", reg_sz("the key's default value")},
  };
  for (RegistryHive hive : kHives) {
    SCOPED_TRACE(registry_hive_name(hive));
    auto writer = create(hive, key("Types"));
    ASSERT_TRUE(writer);
    for (const Case& c : cases) ASSERT_TRUE(writer->set_value(c.name, c.value).ok()) << c.name;

    auto reader = reg().open_key(hive, key("Types"), RegistryAccess::Read);
    ASSERT_TRUE(reader.ok()) << reader.error_text();
    for (const Case& c : cases) {
      auto v = (*reader)->query_value(c.name);
      ASSERT_TRUE(v.ok()) << c.name << ": " << v.error_text();
      EXPECT_EQ(v->type, c.value.type) << c.name;
      EXPECT_EQ(v->data, c.value.data) << c.name;
    }
    auto listed = (*reader)->values();
    ASSERT_TRUE(listed.ok()) << listed.error_text();
    ASSERT_EQ(listed->size(), std::size(cases));
    for (const Case& c : cases) {
      const auto found = std::find_if(listed->begin(), listed->end(), [&](const auto& v) { return v.name == c.name; });
      ASSERT_NE(found, listed->end()) << c.name;
      EXPECT_EQ(found->value, c.value) << c.name;
    }
  }
}

TEST_F(RegistryContract, OverwriteDeleteAndAbsence) {
  for (RegistryHive hive : kHives) {
    SCOPED_TRACE(registry_hive_name(hive));
    auto k = create(hive, key("Life"));
    ASSERT_TRUE(k);
    ASSERT_TRUE(k->set_value("Level", reg_dword(2)).ok());
    ASSERT_TRUE(k->set_value("Level", reg_sz("38")).ok());
    EXPECT_EQ(*k->query_value("Level"), reg_sz("38"));  // the type changes with the data

    ASSERT_TRUE(k->delete_value("Level").ok());
    auto gone = k->query_value("Level");
    ASSERT_FALSE(gone.ok());
    EXPECT_EQ(gone.error().kind, ErrorKind::NotFound) << gone.error_text();
    auto again = k->delete_value("Level");
    ASSERT_FALSE(again.ok());
    EXPECT_EQ(again.error().kind, ErrorKind::NotFound) << again.error_text();
    auto never = k->query_value("Never written");
    ASSERT_FALSE(never.ok());
    EXPECT_EQ(never.error().kind, ErrorKind::NotFound);

    auto missing = reg().open_key(hive, key("No such key"), RegistryAccess::Read);
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().kind, ErrorKind::NotFound) << missing.error_text();
    // Opening does not create.
    EXPECT_FALSE(reg().open_key(hive, key("No such key"), RegistryAccess::Read).ok());
  }
}

TEST_F(RegistryContract, NamesIgnoreLetterCaseAndKeepTheirOwn) {
  auto k = create(RegistryHive::CurrentUser, key("Control Panel\\Desktop"));
  ASSERT_TRUE(k);
  ASSERT_TRUE(k->set_value("MenuShowDelay", reg_sz("400")).ok());
  ASSERT_TRUE(k->set_value("menushowdelay", reg_sz("0")).ok());
  auto other = reg().open_key(RegistryHive::CurrentUser, key("CONTROL PANEL\\desktop"), RegistryAccess::Read);
  ASSERT_TRUE(other.ok()) << other.error_text();
  EXPECT_EQ(*(*other)->query_value("MENUSHOWDELAY"), reg_sz("0"));
  auto values = (*other)->values();
  ASSERT_EQ(values->size(), 1u);
  EXPECT_EQ((*values)[0].name, "MenuShowDelay");
  auto parent = reg().open_key(RegistryHive::CurrentUser, key("control panel"), RegistryAccess::Read);
  ASSERT_TRUE(parent.ok());
  EXPECT_EQ(*(*parent)->sub_key_names(), std::vector<std::string>{"Desktop"});
}

TEST_F(RegistryContract, CreateMakesEveryMissingKeyAndSubKeysListWithoutRegardToCase) {
  for (const char* name : {"beta", "Alpha", "gamma", "ALPHA2"}) ASSERT_TRUE(create(RegistryHive::CurrentUser, key(std::string("Deep\\") + name + "\\Leaf")));
  auto deep = reg().open_key(RegistryHive::CurrentUser, key("Deep"), RegistryAccess::Read);
  ASSERT_TRUE(deep.ok());
  EXPECT_EQ(*(*deep)->sub_key_names(), (std::vector<std::string>{"Alpha", "ALPHA2", "beta", "gamma"}));
  EXPECT_TRUE(reg().open_key(RegistryHive::CurrentUser, key("Deep\\gamma\\Leaf"), RegistryAccess::Read).ok());
}

TEST_F(RegistryContract, AKeyRefusesWhatItsAccessDoesNotAllow) {
  ASSERT_TRUE(create(RegistryHive::CurrentUser, key("Guarded\\Child")));
  auto reader = reg().open_key(RegistryHive::CurrentUser, key("Guarded"), RegistryAccess::Read);
  ASSERT_TRUE(reader.ok());
  auto write = (*reader)->set_value("x", reg_dword(1));
  ASSERT_FALSE(write.ok());
  EXPECT_EQ(write.error().kind, ErrorKind::AccessDenied) << write.error_text();

  auto setter = reg().open_key(RegistryHive::CurrentUser, key("Guarded"), RegistryAccess::SetValue);
  ASSERT_TRUE(setter.ok());
  ASSERT_TRUE((*setter)->set_value("x", reg_dword(1)).ok());
  ASSERT_TRUE((*setter)->delete_value("x").ok());
  auto listing = (*setter)->sub_key_names();
  ASSERT_FALSE(listing.ok());
  EXPECT_EQ(listing.error().kind, ErrorKind::AccessDenied) << listing.error_text();
}

// The tweak engine's reads and writes, value texts in and out, over the same
// registry.
TEST_F(RegistryContract, TweakValueTextsRoundTrip) {
  struct Case {
    const char* type;
    const char* written;
    const char* read_back;
  };
  const Case cases[] = {
      {"REG_DWORD", "38", "38"},
      {"REG_DWORD", "+7", "7"},
      {"REG_DWORD", "4294967295", "4294967295"},
      {"REG_DWORD", "0x38", "56"},  // a leading 0x reads as hexadecimal
      {"REG_SZ", "400", "400"},
      {"REG_EXPAND_SZ", "%TEMP%", "%TEMP%"},  // stored as REG_SZ
      {"REG_SZ", "Caf\xC3\xA9", "Caf\xC3\xA9"},
  };
  for (const char* root : {"HKCU\\", "HKLM\\"}) {
    const std::string path = root + key("Tweaks");
    for (const Case& c : cases) {
      SCOPED_TRACE(path + " " + c.type + " " + c.written);
      ASSERT_TRUE(write_registry_value(reg(), path, "Value", c.type, c.written).ok());
      auto read = read_registry_value(reg(), path, "Value");
      ASSERT_TRUE(read.ok()) << read.error_text();
      EXPECT_EQ(*read, c.read_back);
    }
    auto k = reg().open_key(std::string(root) == "HKLM\\" ? RegistryHive::LocalMachine : RegistryHive::CurrentUser,
                            key("Tweaks"), RegistryAccess::Read);
    ASSERT_TRUE(k.ok());
    EXPECT_EQ((*k)->query_value("Value")->type, reg_type::kSz);  // the last case: a string type name

    auto refused = write_registry_value(reg(), path, "Number", "REG_DWORD", "4294967296");
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error_text(), "invalid DWORD value '4294967296': number too large to fit in target type");
    EXPECT_EQ(*read_registry_value(reg(), path, "Number"), kNotSet);

    ASSERT_TRUE(delete_registry_value(reg(), path, "Value").ok());
    EXPECT_EQ(*read_registry_value(reg(), path, "Value"), kNotSet);
    auto absent_key = read_registry_value(reg(), path + "\\Missing", "Value");
    ASSERT_FALSE(absent_key.ok());
    EXPECT_EQ(absent_key.error().kind, ErrorKind::NotFound);
  }
}

TEST_F(RegistryContract, ValuesThatAreNeitherNumberNorTextReadNotSet) {
  auto k = create(RegistryHive::CurrentUser, key("Odd"));
  ASSERT_TRUE(k);
  ASSERT_TRUE(k->set_value("Wide", reg_qword(5)).ok());
  ASSERT_TRUE(k->set_value("Bytes", reg_binary({1, 2})).ok());
  ASSERT_TRUE(k->set_value("Long DWORD", {reg_type::kDword, {1, 0, 0, 0, 0, 0, 0, 0}}).ok());
  ASSERT_TRUE(k->set_value("List", reg_multi_sz({"a", "b"})).ok());
  ASSERT_TRUE(k->set_value("Big", {reg_type::kDwordBigEndian, {0, 0, 1, 2}}).ok());
  const std::string path = "HKCU\\" + key("Odd");
  EXPECT_EQ(*read_registry_value(reg(), path, "Wide"), kNotSet);
  EXPECT_EQ(*read_registry_value(reg(), path, "Bytes"), kNotSet);
  EXPECT_EQ(*read_registry_value(reg(), path, "Long DWORD"), kNotSet);
  EXPECT_EQ(*read_registry_value(reg(), path, "List"), "a\nb");
  EXPECT_EQ(*read_registry_value(reg(), path, "Big"), "258");
}

}  // namespace
}  // namespace qb

#include "lookup/registry_value.h"

#include <climits>

#include <gtest/gtest.h>

#include "platform/host_world.h"

namespace tornquil {
namespace {

const char kKey[] = "Software\\Adobe\\Acrobat Reader\\4.0\\InstallPath";

class RegistryValueTest : public testing::Test {
 protected:
  void SetUp() override { host::ResetWorld(); }
  // Every read leaves no key open behind it, and closes only what it
  // opened.
  void TearDown() override {
    EXPECT_EQ(host::OpenKeyCount(), 0);
    EXPECT_EQ(host::StrayCloseCount(), 0);
  }
};

struct StoredCase {
  const char* name;
  DWORD type;
  std::string bytes;
  RegistryValue expected;
};

TEST_F(RegistryValueTest, TypesSizesAndTerminators) {
  const StoredCase cases[] = {
      {"string with terminator", REG_SZ, std::string("C:\\Reader\0", 10),
       std::string("C:\\Reader")},
      {"string without terminator keeps its last character", REG_SZ,
       "C:\\Reader", std::string("C:\\Reader")},
      {"one character without terminator", REG_SZ, "R", std::string("R")},
      {"terminator alone", REG_SZ, std::string(1, '\0'), std::string()},
      {"zero bytes", REG_SZ, "", RegistryValue()},
      {"zero byte inside ends the text", REG_SZ,
       std::string("C:\\A\0B\0", 7), std::string("C:\\A")},
      {"double-byte path survives whole", REG_SZ,
       std::string("C:\\\x95\x5C\\\x83\x41\0", 9),
       std::string("C:\\\x95\x5C\\\x83\x41")},
      {"integer", REG_DWORD, std::string("\x2a\0\0\0", 4), std::int32_t{42}},
      {"negative integer", REG_DWORD, "\xff\xff\xff\xff", std::int32_t{-1}},
      {"integer of 2 bytes", REG_DWORD, std::string("\x2a\0", 2),
       RegistryValue()},
      {"integer of 8 bytes", REG_DWORD, std::string(8, '\x01'),
       RegistryValue()},
      {"expandable string", host::REG_EXPAND_SZ,
       std::string("C:\\Reader\0", 10), RegistryValue()},
      {"multi-string", host::REG_MULTI_SZ, std::string("C:\\Reader\0\0", 11),
       RegistryValue()},
      {"binary", host::REG_BINARY, std::string("C:\\Reader\0", 10),
       RegistryValue()},
      {"big-endian integer", host::REG_DWORD_BIG_ENDIAN,
       std::string("\0\0\0\x2a", 4), RegistryValue()},
      {"64-bit integer", host::REG_QWORD, std::string("\x2a\0\0\0\0\0\0\0", 8),
       RegistryValue()},
  };
  // Whether the size probe is answered as Windows NT answers it or as
  // Windows 9x does, the read gives the same.
  for (bool windows9x : {false, true}) {
    for (const StoredCase& c : cases) {
      SCOPED_TRACE(std::string(c.name) +
                   (windows9x ? ", Windows 9x" : ", Windows NT"));
      host::ResetRegistry();
      host::AnswerProbesAsWindows9x(windows9x);
      host::SetValue(HKEY_CURRENT_USER, kKey, "", c.type, c.bytes);
      EXPECT_EQ(ReadUserValue(kKey, ""), c.expected);
    }
  }
}

TEST_F(RegistryValueTest, EachRootReadsOnlyItsOwnKey) {
  host::SetValue(HKEY_LOCAL_MACHINE, kKey, "", REG_SZ,
                 std::string("D:\\Machine\0", 11));
  EXPECT_EQ(ReadUserValue(kKey, ""), RegistryValue());
  EXPECT_EQ(ReadMachineValue(kKey, ""), RegistryValue(std::string("D:\\Machine")));
}

TEST_F(RegistryValueTest, MissingKeyOrValueIsEmpty) {
  EXPECT_EQ(ReadUserValue(kKey, ""), RegistryValue());
  host::AddKey(HKEY_CURRENT_USER, kKey);
  host::SetValue(HKEY_CURRENT_USER, kKey, "Version", REG_SZ,
                 std::string("4.0\0", 4));
  EXPECT_EQ(ReadUserValue(kKey, ""), RegistryValue());
  EXPECT_EQ(ReadUserValue(kKey, "version"), RegistryValue(std::string("4.0")));
}

TEST_F(RegistryValueTest, ReadOnlyKeyIsStillRead) {
  // A user without write rights on the key must still get its value.
  host::AddKey(HKEY_LOCAL_MACHINE, kKey, KEY_READ);
  host::SetValue(HKEY_LOCAL_MACHINE, kKey, "", REG_SZ,
                 std::string("D:\\Reader\0", 10));
  EXPECT_EQ(ReadMachineValue(kKey, ""),
            RegistryValue(std::string("D:\\Reader")));
}

// The size probed is not trusted: what the read itself stores decides.
TEST_F(RegistryValueTest, ValueChangingSizeAfterTheProbeIsEmpty) {
  const struct {
    const char* name;
    DWORD type;
    std::string probed, read;
  } cases[] = {
      {"string grown", REG_SZ, std::string("C:\\R\0", 5),
       std::string(64, 'x') + '\0'},
      {"integer shrunk to 2 bytes", REG_DWORD, std::string("\x2a\0\0\0", 4),
       std::string("\x2a\0", 2)},
      {"integer grown to 8 bytes", REG_DWORD, std::string("\x2a\0\0\0", 4),
       std::string(8, '\x01')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    host::ResetRegistry();
    host::SetValue(HKEY_CURRENT_USER, kKey, "", c.type, c.probed);
    host::ChangeValueAfterProbe(HKEY_CURRENT_USER, kKey, "", c.read);
    EXPECT_EQ(ReadUserValue(kKey, ""), RegistryValue());
  }
}

TEST_F(RegistryValueTest, ReadKeyValueOnAnOpenKey) {
  host::SetValue(HKEY_CURRENT_USER, kKey, "Path", REG_SZ,
                 std::string("C:\\Reader\0", 10));
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key),
            ERROR_SUCCESS);
  EXPECT_EQ(ReadKeyValue(key, "Path"), RegistryValue(std::string("C:\\Reader")));
  EXPECT_EQ(ReadKeyValue(key, "Other"), RegistryValue());
  RegCloseKey(key);
}

TEST(RegistryValueText, EachKindAsText) {
  EXPECT_EQ(ToText(RegistryValue()), "");
  EXPECT_EQ(ToText(std::string("C:\\Reader")), "C:\\Reader");
  EXPECT_EQ(ToText(std::int32_t{42}), "42");
  EXPECT_EQ(ToText(std::int32_t{-7}), "-7");
  EXPECT_EQ(ToText(std::int32_t{INT_MIN}), "-2147483648");
}

}  // namespace
}  // namespace tornquil
